#include "analysis/app/text_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <iterator>
#include <string>
#include <unistd.h>

#include "analysis/engine/output/report_writer.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/services/shell_text.h"
#include "platform/core/codepage.h"
#include "platform/gdi/font_records.h"
#include "platform/ui/ansi_text.h"
#include "platform/ui/window_title_width.h"
#include "uilib/window_placement.h"

namespace pxr::app {
namespace {

constexpr uint32_t kTextDialogChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTextDialogDefButton = kTextDialogChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP;
constexpr uint32_t kTextDialogButton = kTextDialogChild | BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP;
constexpr uint32_t kPlaceholder = kTextDialogChild | WS_BORDER | ES_MULTILINE | WS_TABSTOP;

constexpr int32_t kEditTextTemplate = 131;
constexpr int32_t kEditTextPlaceholder = 1001;
constexpr int32_t kErrorTemplate = 20008;
constexpr int32_t kErrorPlaceholder = 1006;
// Room a user may add to a print text beyond the file's own length.
constexpr int kExtraCharacters = 5000;

constexpr DialogItemTemplate kEditTextItems[] = {
    {kTextDialogDefButton, IDOK, 80, 226, 50, 14, kClassButton, nullptr, "OK"},
    {kTextDialogButton, IDCANCEL, 180, 226, 50, 14, kClassButton, nullptr, "Annulla"},
    {kPlaceholder, kEditTextPlaceholder, 7, 7, 296, 212, kClassEdit, nullptr, ""},
};
constexpr DialogItemTemplate kErrorItems[] = {
    {kTextDialogDefButton, IDOK, 130, 186, 50, 14, kClassButton, nullptr, "OK"},
    {kPlaceholder, kErrorPlaceholder, 7, 7, 296, 174, kClassEdit, nullptr, ""},
};
constexpr DialogTemplate kTextDialogTemplates[] = {
    {kEditTextTemplate, DS_SETFONT, 310, 247, "Modifica file di stampa", 8, "MS Sans Serif", kEditTextItems,
     std::size(kEditTextItems)},
    {kErrorTemplate, DS_SETFONT, 310, 207, "Errore!", 8, "MS Sans Serif", kErrorItems,
     std::size(kErrorItems)},
};

} // namespace

void RegisterTextTemplates() {
    static const bool registered = [] {
        RegisterDialogTemplates(kTextDialogTemplates);
        return true;
    }();
    (void)registered;
}

namespace {

// Plain text from the file's bytes, line by line as the report writes them (the code page, or
// UTF-8 for a line with a character the code page lacks), lines ended by CR LF or LF.
QString TextOfBytes(const std::string& bytes) {
    QString text;
    size_t start = 0;
    for (;;) {
        const size_t end = bytes.find('\n', start);
        text += QString::fromStdU16String(PrintLineText(
            std::string_view(bytes).substr(start, end == std::string::npos ? end : end - start)));
        if (end == std::string::npos) break;
        text += QLatin1Char('\n');
        start = end + 1;
    }
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The whole text as it goes back to a print file: each line as the report writes it, CR LF line
// ends.
QByteArray BytesOfText(const QString& text) {
    QByteArray bytes;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) bytes += "\r\n";
        const std::string line = PrintLineBytes(lines[i].toStdU16String());
        bytes += QByteArray(line.data(), static_cast<qsizetype>(line.size()));
    }
    return bytes;
}

// Reads what a file descriptor holds from its current position; a read error ends the stream
// keeping what came before it.
std::string ReadFromPosition(int fd) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

// The editor of both windows: its text sits 10 pixels in from the left edge and 3 from the top.
class TextEditor : public QPlainTextEdit {
  public:
    explicit TextEditor(QWidget* parent) : QPlainTextEdit(parent) { setViewportMargins(10, 3, 0, 0); }
};

// Keeps the editor's text to at most limit characters: what an edit adds beyond it is dropped.
void LimitLength(QPlainTextEdit* editor, int limit) {
    QTextDocument* document = editor->document();
    QObject::connect(document, &QTextDocument::contentsChange, editor, [document, limit](int at, int, int added) {
        const int excess = document->characterCount() - 1 - limit;
        if (excess <= 0 || added <= 0) return;
        QTextCursor cursor(document);
        cursor.setPosition(at + added - std::min(excess, added));
        cursor.setPosition(at + added, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });
}

} // namespace

int32_t PrintFontPixelHeight(int32_t tenthsOfPoint, int32_t dotsPerInch) {
    // Rounded half away from zero, as an integer multiply-divide does.
    const int64_t product = static_cast<int64_t>(tenthsOfPoint) * dotsPerInch;
    const int64_t rounded = (product >= 0 ? product + 360 : product - 360) / 720;
    return -static_cast<int32_t>(rounded);
}

CTextWindowDlg::CTextWindowDlg(int32_t templateId, int32_t placeholderId, const char* section, QWidget* parent)
    : CDialog((RegisterTextTemplates(), templateId), parent), m_nPlaceholderId(placeholderId), m_pSection(section) {}

void CTextWindowDlg::CreateEditor() {
    QWidget* placeholder = GetDlgItem(m_nPlaceholderId);
    const QRect area = placeholder ? placeholder->geometry() : QRect(10, 10, 200, 200);
    m_nMargin = area.left();
    m_nBottomBand = height() - (area.top() + area.height());
    if (placeholder) placeholder->hide();
    m_pEditor = new TextEditor(Wnd());
    m_pEditor->setObjectName(QStringLiteral("editor"));
    m_pEditor->setGeometry(area);
    m_pEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pEditor->show();
    m_pEditor->setFocus(Qt::OtherFocusReason);
    setMinimumSize(QSize(120, 100));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void CTextWindowDlg::RestorePlacement() {
    LVWindowPlacement placement;
    const QRect start = geometry();
    placement.showCmd = 5;
    placement.flags = 0;
    placement.rcNormalPosition = {start.left(), start.top(), start.right() + 1, start.bottom() + 1};
    LVRestoreDialogPlacement(placement, QString::fromLatin1(m_pSection), this, FALSE);
}

void CTextWindowDlg::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    Wnd()->setGeometry(rect());
    if (m_pEditor) LayOut();
}

void CTextWindowDlg::done(int result) {
    LVSaveWindowPlacement(QString::fromLatin1(m_pSection), this);
    CDialog::done(result);
}

CEditTextDlg::CEditTextDlg() : CTextWindowDlg(kEditTextTemplate, kEditTextPlaceholder, kEditTextSection, nullptr) {}

int CEditTextDlg::DoModal() {
    if (!m_bNoEditor) {
        // A print text that cannot be read is not offered for editing.
        QFile file(m_strPath);
        if (!file.open(QIODevice::ReadOnly)) return IDCANCEL;
        m_loaded = file.readAll();
    }
    return CDialog::DoModal();
}

BOOL CEditTextDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    setWindowTitle(m_strTitle);
    CreateEditor();
    if (m_bNoEditor) {
        m_pEditor->hide();
    } else {
        LOGFONTA record{};
        int32_t code = kValuePrintFont;
        GetValueGV(&record, code);
        QFont font(QString::fromLatin1(record.lfFaceName));
        const int32_t height = PrintFontPixelHeight(record.lfHeight, ScreenDotsPerInch());
        if (height != 0) font.setPixelSize(-height);
        m_pEditor->setFont(font);
        m_pEditor->setPlainText(TextOfBytes(std::string(m_loaded.constData(), static_cast<size_t>(m_loaded.size()))));
        LimitLength(m_pEditor, static_cast<int>(m_loaded.size()) + kExtraCharacters);
        m_loaded.clear();
    }
    RestorePlacement();
    LayOut();
    return TRUE;
}

void CEditTextDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (!m_bNoEditor) {
        QFile file(m_strPath);
        const QByteArray bytes = BytesOfText(m_pEditor->toPlainText());
        bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        written = written && file.write(bytes) == bytes.size();
        written = file.flush() && written;
        if (!written) {
            // The edits stay in the editor, so the user can free the file and try again.
            QMessageBox::warning(this, QStringLiteral("Errore"),
                                 QStringLiteral("Impossibile scrivere il file\n%1").arg(m_strPath));
            return;
        }
    }
    EndDialog(IDOK);
}

void CEditTextDlg::LayOut() {
    const int m = m_nMargin;
    m_pEditor->setGeometry(m, m, width() - 2 * m, height() - m_nBottomBand - m);
    const int top = height() - m_nBottomBand + m;
    if (QWidget* ok = GetDlgItem(IDOK)) ok->move(width() / 3 - ok->width() / 2, top);
    if (QWidget* cancel = GetDlgItem(IDCANCEL)) cancel->move(2 * width() / 3 - cancel->width() / 2, top);
}

CErrorMessageDlg::CErrorMessageDlg(QWidget* parent)
    : CTextWindowDlg(kErrorTemplate, kErrorPlaceholder, kErrorWndSection, parent) {}

BOOL CErrorMessageDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CreateEditor();
    setWindowTitle(platform::AnsiToQString(DOCLoadString(m_nTitleId)));
    // Never narrower than its title, also when the user made it narrower for another title.
    setMinimumWidth(WindowTitleWidth(windowTitle()));
    if (width() < minimumWidth()) resize(minimumWidth(), height());
    QFont font(QStringLiteral("Courier New"), 8);
    font.setStyleHint(QFont::TypeWriter);
    m_pEditor->setFont(font);
    // A list to read, select and copy, never to edit: typing changes nothing, and Return goes to
    // the dialog, whose default OK closes it.
    m_pEditor->setReadOnly(true);
    m_pEditor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (m_nMode == 2) {
        m_pEditor->setPlainText(TextOfBytes(ReadFromPosition(m_nFile - 1)));
    } else if (QFile file(m_strPath); file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        m_pEditor->setPlainText(TextOfBytes(std::string(bytes.constData(), static_cast<size_t>(bytes.size()))));
    }
    RestorePlacement();
    LayOut();
    return TRUE;
}

void CErrorMessageDlg::LayOut() {
    const int m = m_nMargin;
    m_pEditor->setGeometry(m, m, width() - 2 * m, height() - m_nBottomBand);
    // OK in the middle of the band below the editor, whole inside the window at any size.
    if (QWidget* ok = GetDlgItem(IDOK)) {
        const int below = height() - m_nBottomBand + m;
        ok->move((width() - ok->width()) / 2, below + std::max(0, (height() - below - ok->height()) / 2));
    }
}

void ShowErrorFile(QWidget* owner, int32_t file, int32_t titleId) {
    if (QWidget* modal = QApplication::activeModalWidget()) owner = modal;
    CErrorMessageDlg dialog(owner);
    dialog.m_nMode = 2;
    dialog.m_nFile = file;
    dialog.m_nTitleId = titleId;
    dialog.DoModal();
}

} // namespace pxr::app
