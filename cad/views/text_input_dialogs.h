// The dialogs in which an insertion command gets its text: "Inserisci scritta" (141) for one line
// and "Inserisci testo" (188) for several lines, shown in the font of the view's current text
// style. "OK" keeps the text as typed unless it is empty or only blanks, or (Inserisci testo)
// longer than a text keeps; the opener reads m_strText after DoModal answered IDOK.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include "cad/engine/database/style_record.h"
#include "cad/views/value_dialogs.h"
#include "platform/ui/dialog.h"

inline constexpr int kEditScritta = 1069;
inline constexpr int kEditTesto = 1351;
inline constexpr int kTextCarattere = 1513;
inline constexpr int kMaxCaratteriRigaScritta = 255;
inline constexpr int kMaxCaratteriTesto = 32000;
// "ATTENZIONE! Una riga del testo accetta al massimo %1 caratteri." (a text line typed in the
// dialog or over the view beyond kMaxCaratteriRigaTesto)
inline constexpr int32_t kMsgRigaTroppoLunga = 14752;

// The checks of "OK" shared by both dialogs: an empty text (941) or a text of blanks only (942,
// whose "OK" or "Annulla" both leave the dialog open) keep the dialog, with the focus back in the
// edit. True when the text may be handed to the command.
bool TestoAccettabile(const QString& text, QWidget* edit);
// The lengths "Inserisci testo" keeps: at most kMaxCaratteriTesto characters (14743) and lines of
// at most kMaxCaratteriRigaTesto, what a text object's line record holds (14752). A text beyond
// either is refused with its message, the characters left out selected in the edit.
bool LunghezzeTestoAccettabili(const QString& text, QWidget* edit);

class CInsertStringDlg : public CDialog {
  public:
    explicit CInsertStringDlg(QWidget* parent = nullptr) : CDialog(CadTemplate(141), parent) {}
    QString m_strText;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

class CInsertTestoDlg : public CDialog {
  public:
    explicit CInsertTestoDlg(QWidget* parent = nullptr) : CDialog(CadTemplate(188), parent) {}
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
