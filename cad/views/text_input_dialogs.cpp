/*
 * Runs the dialogs that ask for a one-line string and for a multi-line text. On OK each one moves
 * the edit into its member, checks it and closes only if it is acceptable; otherwise the focus
 * returns to the edit. The one-line text is cut to its limit, while the multi-line text is refused
 * with the excess selected. The multi-line dialog also shows the style's font and keeps its
 * controls in place when resized, from distances measured as it opens.
 */
#include "cad/views/text_input_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextBlock>
#include <algorithm>

#include "cad/engine/database/text_lines.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/shell_message.h"
#include "platform/core/codepage.h"
#include "platform/ui/whole_chars_text.h"

namespace {

constexpr int32_t kMsgStringaVuota = 941;
constexpr int32_t kMsgSoloSpazi = 942;
// Counted in bytes of the ANSI form of the name, not in UTF-16 units.
constexpr int kMaxFaceName = 31;
constexpr int kAltezzaFont = 20;

void FocusEdit(QWidget* edit) {
    if (!edit) return;
    edit->setFocus();
    // Selecting everything lets the next key typed replace the refused text.
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->selectAll();
}

// Multi-line edits keep their text in a QPlainTextEdit, which data exchange reads as it is.
void LimitaTesto(QWidget* edit, int maximum) {
    LimitTextField(edit, maximum);
}

// Selects the characters of a multi-line edit from position from of its line (-1: of the whole
// text) to that line's end, with the focus in the edit, to show what a limit leaves out.
void SelezionaOltre(QWidget* edit, int line, int from) {
    auto* text = qobject_cast<QPlainTextEdit*>(edit);
    if (!text) return FocusEdit(edit);
    QTextCursor cursor(text->document());
    if (line < 0) {
        // characterCount includes the closing paragraph separator, so the last valid position is
        // one less: 10 for a text of 10 characters.
        cursor.setPosition(std::min(from, text->document()->characterCount() - 1));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    } else {
        const QTextBlock block = text->document()->findBlockByNumber(line);
        // A block's length includes its separator: "abc" has length 4 and ends 3 past its start.
        // The max covers a block that is not found, whose length is 0.
        const int end = block.position() + std::max(block.length() - 1, 0);
        cursor.setPosition(std::min(block.position() + from, end));
        // Moving with KeepAnchor leaves the anchor at the first excess character, which makes the
        // selection.
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    }
    text->setTextCursor(cursor);
    text->setFocus();
}

} // namespace

// Checks the whole text first, then each line, and stops at the first excess. Empty text passes
// here; OnOK has refused it earlier through TestoAccettabile.
bool LunghezzeTestoAccettabili(const QString& text, QWidget* edit) {
    if (!CheckTextFits(text.size(), kMaxCaratteriTesto)) {
        SelezionaOltre(edit, -1, kMaxCaratteriTesto);
        return false;
    }
    int line = 0;
    qsizetype length = 0; // characters of the current line, as its record counts them
    // Runs one step past the end so that a last line without a newline is checked too; the size
    // test comes first and keeps text[i] in range. "ab\r\ncd" gives two lines of length 2.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == QLatin1Char('\n')) {
            // A line of exactly the maximum length is accepted.
            if (length > kMaxCaratteriRigaTesto) {
                ShellMessageBox(ShellString(kMsgRigaTroppoLunga).arg(kMaxCaratteriRigaTesto),
                                platform::MessageIcon::Exclamation);
                SelezionaOltre(edit, line, kMaxCaratteriRigaTesto);
                return false;
            }
            ++line;
            length = 0;
        } else if (text[i] != QLatin1Char('\r')) {
            ++length;
        }
    }
    return true;
}

bool TestoAccettabile(const QString& text, QWidget* edit) {
    if (text.isEmpty()) {
        ShellMessageBox(kMsgStringaVuota, platform::MessageIcon::Exclamation);
        FocusEdit(edit);
        return false;
    }
    // Only the plain space counts as blank, so one other character, even a tab or newline, makes
    // the text acceptable.
    const auto visible = std::find_if(text.begin(), text.end(), [](QChar c) { return c != u' '; });
    if (visible == text.end()) {
        ShellMessageBox(kMsgSoloSpazi, platform::MessageIcon::Exclamation,
                        platform::MessageButtons::OkCancel);
        FocusEdit(edit);
        return false;
    }
    return true;
}

// ---- Inserisci scritta ----------------------------------------------------------------------------

BOOL CInsertStringDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    LimitaTesto(GetDlgItem(kEditScritta), kMaxCaratteriRigaScritta);
    return TRUE;
}

void CInsertStringDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, kEditScritta, m_strText);
    // Cut only on the way out of the control, so after UpdateData(TRUE) the member is within the
    // limit; text going into the control is not cut here.
    if (pDX->m_bSaveAndValidate) m_strText = platform::LeftWholeChars(m_strText, kMaxCaratteriRigaScritta);
}

void CInsertStringDlg::OnOK() {
    // The member holds the old text until UpdateData has copied the edit, so the check must come
    // after it.
    if (!UpdateData(TRUE)) return;
    if (!TestoAccettabile(m_strText, GetDlgItem(kEditScritta))) return;
    EndDialog(IDOK);
}

// ---- Inserisci testo --------------------------------------------------------------------------------

QFont CInsertTestoDlg::FontOfStyle(const RecordStileTesto& style) {
    // The stored length is clamped before it is used as a range, since a negative or too large NN
    // would give a wrong end pointer.
    const int units = std::clamp<int>(style.NN, 0, kMaxNomeFont);
    std::u16string name(style.NF, style.NF + units);
    // The name also ends at the first NUL: a length of 8 over "Arial", NUL and two more units
    // gives "Arial".
    if (const size_t end = name.find(u'\0'); end != std::u16string::npos) name.resize(end);
    std::string ansi = platform::Utf16ToAnsi(name);
    if (ansi.size() > static_cast<size_t>(kMaxFaceName)) ansi.resize(kMaxFaceName);
    const std::u16string face = platform::AnsiToUtf16(ansi);
    QFont font(QString::fromStdU16String(face));
    // A fixed pixel height is used: the preview shows the face and its style, not the height of
    // the text.
    font.setPixelSize(kAltezzaFont);
    // Bit 1 of TY means bold and bit 2 italic, so 3 gives both.
    font.setWeight((style.TY & 1) ? QFont::Bold : QFont::Normal);
    font.setItalic((style.TY & 2) != 0);
    return font;
}

BOOL CInsertTestoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    setSizeGripEnabled(true);
    m_initialSize = size();
    const QRect client = rect();
    if (QWidget* ok = GetDlgItem(IDOK)) {
        // Distances are taken from the size at opening and reused by Layout: with a height of 300
        // and OK at 260 the value is 40, which puts the button at 460 when the height becomes 500.
        m_okFromBottom = client.height() - ok->geometry().top();
        m_okLeftFraction =
            client.width() > 0 ? static_cast<double>(ok->geometry().left()) / client.width() : 0;
    }
    if (QWidget* edit = GetDlgItem(kEditTesto)) {
        // right() is the last pixel inside the rectangle, not one past it. Layout uses setRight
        // with the same convention, so the original size gives back the original geometry.
        m_editRightMargin = client.width() - edit->geometry().right();
        m_editBottomMargin = client.height() - edit->geometry().bottom();
        const QFont font = FontOfStyle(m_style);
        edit->setFont(font);
        if (auto* label = qobject_cast<QLabel*>(GetDlgItem(kTextCarattere)))
            label->setText(label->text().replace(QStringLiteral("%s"), font.family()));
    }
    // The dialog cannot be made smaller than it opens.
    setMinimumSize(m_initialSize);
    // Set last, because resize events can arrive before the distances are known and resizeEvent
    // must not lay out with them until then.
    m_laidOut = true;
    return TRUE;
}

void CInsertTestoDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, kEditTesto, m_strText);
}

void CInsertTestoDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (!TestoAccettabile(m_strText, GetDlgItem(kEditTesto))) return;
    // Refused rather than cut: the text may be an object's own, opened from Proprietà.
    if (!LunghezzeTestoAccettabili(m_strText, GetDlgItem(kEditTesto))) return;
    EndDialog(IDOK);
}

void CInsertTestoDlg::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    if (m_laidOut) Layout();
}

void CInsertTestoDlg::Layout() {
    const QRect client = rect();
    QWidget* edit = GetDlgItem(kEditTesto);
    QWidget* ok = GetDlgItem(IDOK);
    QWidget* cancel = GetDlgItem(IDCANCEL);
    if (edit) {
        // Only the right and bottom edges move; the top left corner stays where the dialog
        // template put it.
        QRect g = edit->geometry();
        g.setRight(client.width() - m_editRightMargin);
        g.setBottom(client.height() - m_editBottomMargin);
        edit->setGeometry(g);
    }
    if (ok && cancel) {
        const int top = client.height() - m_okFromBottom;
        // OK keeps its share of the width, rounded to the nearest pixel: 0.25 of 500 is 125.
        const int left = static_cast<int>(m_okLeftFraction * client.width() + 0.5);
        ok->move(left, top);
        // "Annulla" as far from the right edge as "OK" is from the left.
        cancel->move(client.width() - left - cancel->width(), top);
    }
    // Must follow the move of OK, since the label is placed 4 pixels above the button's new
    // position.
    if (QWidget* label = GetDlgItem(kTextCarattere); label && ok)
        label->move(label->x(), ok->y() - label->height() - 4);
}
