// CSelectListDlg: the list choice the engine asks for (DOCSelectList): a caption, the list of
// items and OK / "Annulla".
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;

namespace pxr::app {

class CSelectListDlg : public QDialog {
  public:
    CSelectListDlg(const QString& caption, const QStringList& items, int selected, QWidget* parent = nullptr);

    // The 0-based row chosen, -1 for none.
    int Selected() const;
    QListWidget* List() const { return list_; }

  private:
    QListWidget* list_;
};

// Shows the dialog modally: the 0-based row chosen with OK, -1 on "Annulla" or no choice.
int RunSelectList(const QString& caption, const QStringList& items, int selected);

} // namespace pxr::app
