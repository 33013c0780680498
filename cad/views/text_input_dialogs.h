// The dialogs in which an insertion command gets its text: "Inserisci scritta" (141) for one line
// and "Inserisci testo" (188) for several lines, shown in the font of the view's current text
// style. "OK" keeps the text as typed unless it is empty or only blanks; the opener reads
// m_strText after DoModal answered IDOK.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include "cad/engine/database/style_record.h"
#include "platform/ui/dialog.h"

inline constexpr int kEditScritta = 1069;
inline constexpr int kEditTesto = 1351;
inline constexpr int kTextCarattere = 1513;
inline constexpr int kMaxCaratteriRigaScritta = 255;
inline constexpr int kMaxCaratteriTesto = 32000;

// The checks of "OK" shared by both dialogs: an empty text (941) or a text of blanks only (942,
// whose "OK" or "Annulla" both leave the dialog open) keep the dialog, with the focus back in the
// edit. True when the text may be handed to the command.
bool TestoAccettabile(const QString& text, QWidget* edit);

class CInsertStringDlg : public CDialog {
  public:
    explicit CInsertStringDlg(QWidget* parent = nullptr) : CDialog(141, parent) {}
    QString m_strText;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

class CInsertTestoDlg : public CDialog {
  public:
    explicit CInsertTestoDlg(QWidget* parent = nullptr) : CDialog(188, parent) {}
    QString m_strText;
    // The current text style, filled by the opener: its switches and face name make the font.
    RecordStileTesto m_style{};

    // The font of the edit: the face name in the single-byte code page (at most 31 characters),
    // 20 pixels high, bold and italic by the style's switches.
    static QFont FontOfStyle(const RecordStileTesto& style);

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Layout();
    QSize m_initialSize;
    int m_okFromBottom = 0;      // the "OK" button's top from the client bottom
    double m_okLeftFraction = 0; // the "OK" button's left edge as a fraction of the client width
    int m_editRightMargin = 0;
    int m_editBottomMargin = 0;
    bool m_laidOut = false;
};
