// Clipboard text of the variable grids, and cell texts stored as variable values.
#include "cad/procedure/grid_clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

#include "cad/engine/procedure/expression/var_value.h"
#include "platform/core/codepage.h"
#include "platform/core/message_box.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"

namespace {

// Moves text between a grid's selected cells and the clipboard, and stores the text of one cell in
// a variable's element. The grid supplies only the selection; the owner window supplies and stores
// the texts, asked one cell at a time with an LVCellInfo that carries the data both ways. A paste
// stops at the first problem with one message, and cells already accepted stay stored. The storing
// half checks the length against the element first and only then converts the text.
constexpr int32_t kStringValoriInsufficienti = 950;
constexpr int32_t kStringErroreSintassiRiga = 951;
constexpr int32_t kStringRigheInsufficienti = 952;

// A line of 0 means the message has no line number to fill in. The placeholder is filled while the
// text is still ANSI; the conversion to UTF-8 comes last, for the message box.
void Warn(CWnd* owner, int32_t id, int32_t line) {
    std::string text = LoadAnsiString(id);
    if (line > 0) text = FillPlaceholders(text, {std::to_string(line)});
    const std::string utf8 = platform::Utf16ToUtf8(platform::AnsiToUtf16(text));
    const std::string title = QGuiApplication::applicationDisplayName().toStdString();
    platform::ShowMessageBox(
        {utf8, title, platform::MessageButtons::Ok, platform::MessageIcon::Exclamation, owner});
}

// SendMessage returns only after the owner has handled the message, so the cell can live on the
// caller's stack and hold the answer afterwards.
LRESULT Ask(CWnd* owner, int32_t code, LVCellInfo& cell) {
    return ::SendMessage(owner, WM_LVGRID_NOTIFY, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(&cell));
}

} // namespace

void CopyGridSelectionToClipboard(CLVGridWnd& grid, CWnd* owner) {
    // The last indexes start below the first, so a selection left at these values gives no loop
    // pass and an empty text.
    int32_t firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
    grid.GetSelection(firstColumn, lastColumn, firstRow, lastRow);
    QString text;
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        for (int32_t column = firstColumn; column <= lastColumn; ++column) {
            if (column > firstColumn) text += QLatin1Char('\t');
            LVCellInfo cell;
            cell.row = row;
            cell.column = column;
            Ask(owner, kLVCellText, cell);
            text += cell.text;
        }
        // The last row gets its CR LF too: the paste recognises a line only by that ending.
        text += QStringLiteral("\r\n");
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

void PasteTextIntoGrid(const QString& text, CLVGridWnd& grid, CWnd* owner) {
    int32_t firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
    grid.GetSelection(firstColumn, lastColumn, firstRow, lastRow);
    qsizetype at = 0;
    int32_t line = 0;
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        const qsizetype end = text.indexOf(QStringLiteral("\r\n"), at);
        if (end < 0) {
            Warn(owner, kStringRigheInsufficienti, 0);
            break;
        }
        ++line;
        QString rest = text.mid(at, end - at);
        // Steps over both characters of the CR LF, so the next search starts at the next line.
        at = end + 2;
        bool stop = false;
        for (int32_t column = firstColumn; column <= lastColumn && !stop; ++column) {
            // An empty field counts as missing only at the end of a line. "5,,7" over three
            // columns hands over "5", an empty text and "7"; "5," over two columns stops at the
            // second with the message.
            if (rest.isEmpty()) {
                Warn(owner, kStringValoriInsufficienti, line);
                stop = true;
                break;
            }
            qsizetype cut = -1;
            // The last column is not split: "1,2,3" pasted over two columns gives "1" and "2,3".
            if (column < lastColumn) {
                const qsizetype comma = rest.indexOf(QLatin1Char(',')), tab = rest.indexOf(QLatin1Char('\t'));
                cut = comma < 0 ? tab : (tab < 0 ? comma : std::min(comma, tab));
            }
            LVCellInfo cell;
            cell.row = row;
            cell.column = column;
            cell.text = cut < 0 ? rest : rest.left(cut);
            cell.alignment = 1;
            rest = cut < 0 ? QString() : rest.mid(cut + 1);
            // An answer of 0 is the owner's refusal. The flag ends both loops, but the redraw
            // below still runs, so the cells stored before the refusal are shown.
            if (Ask(owner, kLVCommitText, cell) == 0) {
                Warn(owner, kStringErroreSintassiRiga, line);
                stop = true;
            }
        }
        if (stop) break;
    }
    grid.Refresh();
}

void PasteClipboardIntoGrid(CLVGridWnd& grid, CWnd* owner) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    PasteTextIntoGrid(clipboard ? clipboard->text() : QString(), grid, owner);
}

bool SetValueFromText(LVCellInfo& cell, CCADVarValue& variable, int32_t i1, int32_t i2, int32_t bound) {
    // The cell's UTF-16 text as it is: a text value keeps any script its element stores.
    const std::u16string_view text(reinterpret_cast<const char16_t*>(cell.text.utf16()),
                                   static_cast<size_t>(cell.text.size()));
    // A text longer than the element holds (a paste; typing stops at the editor's limit) is
    // refused rather than cut.
    const int32_t room = TextValueRoom(variable, bound);
    // A room of -1 means no length limit. Otherwise the limit returned is the index of the first
    // character that does not fit, the same kind of position a conversion error gives.
    if (room >= 0 && static_cast<int64_t>(text.size()) > room) {
        cell.limit = room;
        return false;
    }
    int32_t errorPos = 0;
    // Calls the overload that takes the text view, not this function again. The cell's limit is
    // touched only on a refusal.
    const bool stored = SetValueFromText(text, errorPos, variable, i1, i2);
    if (!stored) cell.limit = errorPos;
    return stored;
}

int32_t TextValueRoom(const CCADVarValue& variable, int32_t bound) {
    if (variable.entry.tipo != kVariabileTesto) return -1;
    // A length of 11 gives room for 10 characters, and a bound of 8 lowers that to 8. The floor of
    // 0 keeps a length of 0 from giving -1, which callers read as no limit.
    const int32_t room = std::max(0, variable.entry.lunghezzaTesto - 1);
    return bound >= 0 ? std::min(room, bound) : room;
}
