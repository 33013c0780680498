// The question a document asks before it starts a program, opens a file with the desktop's
// program for it, or writes a file outside its own folder: it names the document, the program or
// file and the arguments, and the user allows or refuses. Refusing is the default answer.
#pragma once

#include <QMessageBox>

struct ActionRequest;
class QAbstractButton;

class CProgramConfirmDlg : public QMessageBox {
  public:
    explicit CProgramConfirmDlg(const ActionRequest& request, QWidget* parent = nullptr);

    QAbstractButton* AllowButton() const { return allow_; }
    QAbstractButton* RefuseButton() const { return refuse_; }
    // Shows the dialog modally; true when the user allowed.
    bool Ask();

  private:
    QAbstractButton* allow_ = nullptr;
    QAbstractButton* refuse_ = nullptr;
};

// Asks the user about request; true when allowed.
bool ConfirmProcedureAction(const ActionRequest& request, QWidget* parent);
