// The grid editor's commands on its selection: clipboard copy and paste, copies across rows and
// columns, series, symmetry, and the insertion and deletion of rows, with its context menu.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPoint>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/app/grid_mask_command_dialogs.h"
#include "analysis/app/grid_mask_dialog.h"
#include "analysis/app/mask_cell.h"
#include "analysis/app/shell_messages.h"
#include "analysis/app/wait_cursor.h"
#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/symmetry_command.h"
#include "analysis/services/engine_callbacks.h"
#include "platform/core/codepage.h"
#include "platform/ui/menu.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"

namespace {

constexpr int32_t kMsgTooFewRows = 20332;
constexpr int32_t kMsgTooFewValues = 20331;
constexpr int32_t kMsgSyntax = 20333;
constexpr int32_t kMsgTooManyRows = 20339;

// A selection in 0-based cells with both ends included: rows 2 to 4 count as 3. The defaults
// describe an empty selection, for which Rows and Columns give 0.
struct Selection {
    int32_t firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
    int32_t Rows() const { return lastRow - firstRow + 1; }
    int32_t Columns() const { return lastColumn - firstColumn + 1; }
};

Selection SelectionOf(CLVGridWnd* grid) {
    Selection s;
    grid->GetSelection(s.firstColumn, s.lastColumn, s.firstRow, s.lastRow);
    return s;
}

// A message whose text holds the 1-based line number of a pasted text.
void ShowLineMessage(int32_t id, int32_t line) {
    pxr::app::ShowShellText(pxr::app::ShellText(id).replace(QLatin1String("%d"), QString::number(line)));
}

} // namespace

// Decides whether values may be copied from one selected column into another. All columns need the
// same data type, because CopyCell moves raw bytes using the size and type of the target column.
// Text columns and check codes from 200 up are excluded; OnContextMenu uses the answer to gray the
// copy and series commands.
bool CDOCMaskInputDlg::AreColumnsCompatible(int32_t first, int32_t last) const {
    // The bounds come first, since the arrays of the descriptor are indexed by these columns
    // below.
    if (first < 0 || last >= std::min(m_descriptor.columns, kMaskSlots) || first > last) return false;
    const int32_t type = m_descriptor.dataTypes[first];
    for (int32_t c = first; c <= last; ++c) {
        const int32_t columnType = m_descriptor.dataTypes[c];
        if (m_descriptor.checkCodes[c] >= 200 || columnType == kMaskAnsiText || columnType == kMaskUtf16Text ||
            columnType != type)
            return false;
    }
    return true;
}

// Writes the cells as shown, with tabs between columns and a line end after every row, the last
// one included. OnEditPaste needs that final line end, as it does not accept a row without one.
void CDOCMaskInputDlg::OnEditCopy() {
    const Selection s = SelectionOf(m_pGrid);
    QString text;
    for (int32_t row = s.firstRow; row <= s.lastRow; ++row) {
        for (int32_t column = s.firstColumn; column <= s.lastColumn; ++column) {
            LVCellInfo info;
            info.row = row;
            info.column = column;
            CellText(info);
            if (column > s.firstColumn) text += QLatin1Char('\t');
            text += info.text;
        }
        text += QStringLiteral("\r\n");
    }
    QGuiApplication::clipboard()->setText(text);
}

// Unlike AreColumnsCompatible, this lets text columns through, as pasted values pass through
// StoreCellText as typed text and not as raw bytes.
bool CDOCMaskInputDlg::CanPaste() {
    const Selection s = SelectionOf(m_pGrid);
    if (s.Columns() < 1 || s.firstColumn < 0 || s.lastColumn >= std::min(m_descriptor.columns, kMaskSlots))
        return false;
    const int32_t type = m_descriptor.dataTypes[s.firstColumn];
    for (int32_t c = s.firstColumn; c <= s.lastColumn; ++c)
        if (m_descriptor.checkCodes[c] >= 200 || m_descriptor.dataTypes[c] != type) return false;
    return !QGuiApplication::clipboard()->text().isEmpty();
}

// The selection fixes how much is read: one line per selected row and one field per selected
// column, with surplus lines and fields ignored. The first error ends the paste, and the cells
// stored before it keep their new values.
void CDOCMaskInputDlg::OnEditPaste() {
    if (!CanPaste() || !UpdateData(TRUE)) return;
    pxr::app::WaitCursor wait;
    const Selection s = SelectionOf(m_pGrid);
    const QString clipboard = QGuiApplication::clipboard()->text();
    const std::string text = platform::Utf16ToAnsi(clipboard.toStdU16String());
    size_t at = 0;
    int32_t line = 1;
    int32_t error = 0;
    int32_t limit = 0; // error 4: a field longer than its text cell keeps
    // A break skips the increment of line, so the number still names the failing line when the
    // message is shown: an error in the second line reports 2.
    for (int32_t row = s.firstRow; row <= s.lastRow && error == 0; ++row, ++line) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            error = 1;
            break;
        }
        const std::string fields = text.substr(at, end - at);
        at = end + 2;
        size_t from = 0;
        for (int32_t column = s.firstColumn; column <= s.lastColumn; ++column) {
            // After the last field, from is one past the end of the line. For three columns, "1,2"
            // gives starts 0, 2 and 4, and 4 exceeds the length 3, so a value is missing. In
            // "1,2," the third start equals the length 4 and counts as an empty field.
            if (from > fields.size()) {
                error = 2;
                break;
            }
            // A comma ends a field just as a tab does, so "3,5" fills two cells.
            const size_t separator = fields.find_first_of(",\t", from);
            const size_t stop = separator == std::string::npos ? fields.size() : separator;
            LVCellInfo info;
            info.row = row;
            info.column = column;
            info.text = QString::fromStdU16String(platform::AnsiToUtf16(fields.substr(from, stop - from)));
            from = stop + 1;
            // A text is refused whole rather than stored cut where the cell ends.
            limit = TextLimit(column);
            // A limit of 0 or below means that the column sets none.
            if (limit > 0 && info.text.size() > limit) {
                error = 4;
                break;
            }
            // MaskCellAddress counts rows and columns from 1, the grid from 0. The address is
            // tested first, so that StoreCellText is not called for a cell outside the table.
            if (!MaskCellAddress(m_descriptor, row + 1, column + 1) || !StoreCellText(info, false)) {
                error = 3;
                break;
            }
        }
        if (error != 0) break;
    }
    m_pGrid->Refresh();
    if (error == 1) pxr::app::ShowShellMessage(kMsgTooFewRows);
    if (error == 2) ShowLineMessage(kMsgTooFewValues, line);
    if (error == 3) ShowLineMessage(kMsgSyntax, line);
    if (error == 4) pxr::app::ShowShellFieldLimit(limit);
}

// Copies one cell to another, adding increment to integer and real values. The sum is built in a
// local buffer and the target written only once it has passed its range check, so a refused cell
// keeps its old value. The result is the refusal text; it is empty after a copy and also when
// either cell has no address. Source and target columns must have the same type and size, since
// only the target's are looked up.
std::string CDOCMaskInputDlg::CopyCell(int32_t sourceRow, int32_t sourceColumn, int32_t row, int32_t column,
                                       double increment) {
    const uint8_t* source = MaskCellAddress(m_descriptor, sourceRow + 1, sourceColumn + 1);
    uint8_t* target = MaskCellAddress(m_descriptor, row + 1, column + 1);
    if (!source || !target) return {};
    const int32_t type = m_descriptor.dataTypes[column];
    std::vector<uint8_t> value(source, source + std::max(0, m_descriptor.byteSizes[column]));
    if (increment != 0) {
        // Only whole steps are added to an integer. As the callers pass k times the increment, a
        // series from 10 with increment 0.5 gives 10, 10, 11, 11, 12.
        if (pxr::shell::IsMaskIntegerType(type)) {
            int32_t lowest = 0, highest = 0;
            pxr::shell::MaskIntegerRange(type, lowest, highest);
            // Summed as double, so that a value near the end of the range cannot overflow before
            // it is compared. The negated test also refuses a sum that is not a number.
            const double sum =
                double(pxr::shell::ReadMaskInteger(value.data(), type)) + std::trunc(increment);
            if (!(sum >= lowest && sum <= highest)) return pxr::shell::IntegerRefusalText(lowest, highest);
            pxr::shell::WriteMaskInteger(value.data(), type, static_cast<int32_t>(sum));
        } else if (pxr::shell::IsMaskRealType(type)) {
            // The increment is a difference of shown values: temperatures take it as it is.
            const int32_t code = m_descriptor.unitCodes[column];
            const pxr::shell::MaskColumnUnit unit = CellUnit(row, column);
            // With a unit factor of 100, a shown increment of 2 adds 200 to the stored value.
            const double stored = code == pxr::shell::kTemperatureUnit ? increment : increment * unit.factor;
            double sum = 0;
            if (type == kMaskFloat) {
                float read;
                std::memcpy(&read, value.data(), 4);
                sum = read + stored;
            } else {
                std::memcpy(&sum, value.data(), 8);
                sum += stored;
            }
            // The sum is kept only where a value typed into the cell would be.
            const double shown = pxr::shell::ToShownReal(sum, code, unit);
            const double largest = pxr::shell::LargestShownReal(type == kMaskFloat, code, unit);
            // The limit applies to the value in shown units, so the sum is converted first. For a
            // float this test comes before the narrowing below.
            if (!std::isfinite(sum) || !(std::fabs(shown) <= largest))
                return pxr::shell::RealRefusalText(true, largest);
            if (type == kMaskFloat) {
                const auto narrow = static_cast<float>(sum);
                std::memcpy(value.data(), &narrow, 4);
            } else {
                std::memcpy(value.data(), &sum, 8);
            }
        }
    }
    std::memcpy(target, value.data(), value.size());
    // The value written, increment included, is checked as a typed one.
    int32_t out = kFieldAccepted;
    InputControlField(m_descriptor, row + 1, column + 1, out);
    RowChanged(row);
    m_pGrid->InvalidateCellArea();
    return {};
}

// Spreads the first selected column to the right, or the last one to the left, row by row. The
// results of CopyCell can be ignored here, because a copy with increment 0 is never refused.
void CDOCMaskInputDlg::CopyAcrossColumns(bool fromFirst) {
    const Selection s = SelectionOf(m_pGrid);
    const int32_t source = fromFirst ? s.firstColumn : s.lastColumn;
    for (int32_t row = s.firstRow; row <= s.lastRow; ++row)
        for (int32_t column = s.firstColumn; column <= s.lastColumn; ++column)
            if (column != source) CopyCell(row, source, row, column, 0);
    m_pGrid->Refresh();
}

// The same by rows: the first selected row is copied down, or the last one up, and the source row
// itself is skipped.
void CDOCMaskInputDlg::CopyAcrossRows(bool fromFirst) {
    const Selection s = SelectionOf(m_pGrid);
    const int32_t source = fromFirst ? s.firstRow : s.lastRow;
    for (int32_t column = s.firstColumn; column <= s.lastColumn; ++column)
        for (int32_t row = s.firstRow; row <= s.lastRow; ++row)
            if (row != source) CopyCell(source, column, row, column, 0);
    m_pGrid->Refresh();
}

// A series whose sums some cells could not keep (they keep their values) says so once.
void CDOCMaskInputDlg::SayRefusedSum(const std::string& refusal) {
    if (!refusal.empty()) DOCMessageBox(0, refusal.c_str(), "PXR", kMbOk | kMbIconExclamation);
}

// Each cell is computed from the first one as k times the increment, not from its neighbour.
// Rounding does not build up along the series, and a refused cell does not disturb those after it:
// from 10 with increment 2.5 come 12.5, 15 and 17.5.
void CDOCMaskInputDlg::OnSeries() {
    const Selection s = SelectionOf(m_pGrid);
    CMaskInputSerieDlg dialog(this);
    dialog.m_dIncrement = 1.0;
    // The longer side is proposed: 5 rows by 2 columns suggests going down the columns, and a
    // square selection going along the rows.
    dialog.m_nDirection = s.Rows() > s.Columns() ? 1 : 0;
    dialog.m_bRowsPossible = s.Columns() >= 2;
    dialog.m_bColumnsPossible = s.Rows() >= 2;
    if (dialog.DoModal() != IDOK) return;
    const double increment = dialog.m_dIncrement;
    std::string refusal;
    const auto copy = [&](int32_t sourceRow, int32_t sourceColumn, int32_t row, int32_t column, double step) {
        const std::string refused = CopyCell(sourceRow, sourceColumn, row, column, step);
        // The first refusal is kept and the series goes on, so the user sees one message at the
        // end however many cells were refused.
        if (refusal.empty()) refusal = refused;
    };
    if (dialog.m_nDirection == 1) {
        for (int32_t column = s.firstColumn; column <= s.lastColumn; ++column)
            for (int32_t k = 1; s.firstRow + k <= s.lastRow; ++k)
                copy(s.firstRow, column, s.firstRow + k, column, k * increment);
    } else {
        for (int32_t row = s.firstRow; row <= s.lastRow; ++row)
            for (int32_t k = 1; s.firstColumn + k <= s.lastColumn; ++k)
                copy(row, s.firstColumn, row, s.firstColumn + k, k * increment);
    }
    m_pGrid->Refresh();
    SayRefusedSum(refusal);
}

void CDOCMaskInputDlg::OnInterleavedSeries() {
    const Selection s = SelectionOf(m_pGrid);
    // The largest step is the distance from the first selected row to the last, so that at least
    // one further row is reached.
    CMaskInputSerieIntercalataDlg dialog(this, s.firstColumn, s.lastColumn, s.lastRow - s.firstRow);
    if (dialog.DoModal() != IDOK) return;
    // A step below 1 would keep the loop from advancing.
    const int32_t step = std::max(1, dialog.m_nStep);
    int32_t k = 1;
    std::string refusal;
    // With rows 0 to 6 selected and a step of 3, row 3 gets the first row's values plus one
    // increment and row 6 plus two. The rows between are left alone.
    for (int32_t row = s.firstRow + step; row <= s.lastRow; row += step, ++k)
        for (int32_t column = s.firstColumn; column <= s.lastColumn; ++column) {
            // The increments are numbered from the first selected column, not from the first
            // column of the table.
            const std::string refused =
                CopyCell(s.firstRow, column, row, column,
                         k * dialog.m_increments[static_cast<size_t>(column - s.firstColumn)]);
            if (refusal.empty()) refusal = refused;
        }
    m_pGrid->Refresh();
    SayRefusedSum(refusal);
}

// Moves the selected rows to the top of the table, brings the table to the exact size the symmetry
// needs, and lets InputSimmetria work on it. Modes 1 and 2 need twice the selected rows, mode 3
// four times: 6 rows become 12 or 24.
void CDOCMaskInputDlg::ApplySymmetry(int32_t mode) {
    const Selection s = SelectionOf(m_pGrid);
    // Rows selected past the end of the table do not count: in a table of 10 rows, a selection of
    // rows 8 to 12 gives 2.
    const int32_t n = std::max(0, std::min(s.lastRow, m_descriptor.rows - 1) - s.firstRow + 1);
    if (n == 0) return;
    // Going upwards is safe although the ranges may overlap. Moving rows 2 to 4 to 0 to 2
    // overwrites row 2 only in the last pass, after it was read in the first.
    for (int32_t i = 0; i < n; ++i)
        if (s.firstRow + i != i)
            for (int32_t column = s.firstColumn; column <= s.lastColumn; ++column)
                CopyCell(s.firstRow + i, column, i, column, 0);
    const int32_t count = mode == 3 ? 4 * n : 2 * n;
    if (m_descriptor.maxRows > 0 && m_descriptor.maxRows < count) {
        pxr::app::ShowShellMessage(kMsgTooManyRows);
        m_pGrid->Refresh();
        return;
    }
    // Rows are removed and added at the end, so the moved rows at the top stay in place. Both
    // loops end only because DeleteRow and InsertRow change the descriptor's row count.
    while (m_descriptor.rows > count)
        DeleteRow(m_descriptor.rows - 1);
    while (m_descriptor.rows < count)
        InsertRow(m_descriptor.rows);
    InputSimmetria(m_descriptor, mode);
    ValuesChanged();
    // The number of rows may have changed, so the grid is laid out again before it is redrawn.
    m_pGrid->ResetGrid(m_gridRect);
    m_pGrid->Refresh();
}

void CDOCMaskInputDlg::OnInsertRow() {
    // The new row takes the index of the clicked one; a click below the last row is clamped to the
    // row count, which appends.
    if (MayAddRows()) InsertRow(std::clamp(m_nClickedRow, 0, m_descriptor.rows));
}

void CDOCMaskInputDlg::OnInsertRows() {
    if (!MayAddRows()) return;
    CDOCMaskAddrowDlg dialog(this);
    dialog.m_nRows = m_descriptor.rows;
    dialog.m_nMaximum = m_descriptor.maxRows;
    dialog.m_nCount = 1;
    // Turns the clicked 0-based row into the dialog's 1-based one and keeps it within the table:
    // row 12 clicked in a table of 10 proposes 10. An empty table proposes 1, the only value the
    // dialog accepts there.
    dialog.m_nFirstRow = std::max(1, std::min(m_nClickedRow, m_descriptor.rows - 1) + 1);
    if (dialog.DoModal() != IDOK) return;
    // First row 3 and count 2 insert at indexes 2 and 3, so the new rows stand together.
    // MayAddRows is asked again before each one, as every insertion uses up room.
    for (int32_t i = 0; i < dialog.m_nCount && MayAddRows(); ++i)
        InsertRow(dialog.m_nFirstRow - 1 + i);
}

void CDOCMaskInputDlg::OnDeleteSelectedRows() {
    if ((m_descriptor.options & kMaskFixedRows) != 0) return;
    const Selection s = SelectionOf(m_pGrid);
    // From the last row to the first, because a deletion moves the rows below it up: going the
    // other way would skip rows and delete some outside the selection.
    for (int32_t row = s.lastRow; row >= s.firstRow; --row)
        if (row >= 0 && row < m_descriptor.rows) DeleteRow(row);
}

// Remembers the clicked cell, from which OnInsertRow and OnInsertRows later take their position,
// and builds the menu afresh from the options of the table. The command ids must match those in
// RunGridCommand.
void CDOCMaskInputDlg::OnContextMenu(int32_t row, int32_t column, const QPoint& screenPoint) {
    m_nClickedRow = row;
    m_nClickedColumn = column;
    const Selection s = SelectionOf(m_pGrid);
    const bool compatible = AreColumnsCompatible(s.firstColumn, s.lastColumn);
    const int32_t options = m_descriptor.options;
    QMenu popup(this);
    CMenu menu(&popup);
    menu.AppendMenu(MF_STRING, 57634, QStringLiteral("&Copia\tCtrl+C"));
    menu.AppendMenu(MF_STRING, 57637, QStringLiteral("&Incolla\tCtrl+V"));
    menu.EnableMenuItem(57637, CanPaste());
    if (options & kMaskCopyCommands) {
        menu.AppendMenu(MF_SEPARATOR);
        CMenu copies = menu.AppendPopup(QStringLiteral("&Ricopia"));
        copies.AppendMenu(MF_STRING, 21106, QStringLiteral("In &basso"));
        copies.AppendMenu(MF_STRING, 21104, QStringLiteral("A &destra"));
        copies.AppendMenu(MF_STRING, 21107, QStringLiteral("In al&to"));
        copies.AppendMenu(MF_STRING, 21105, QStringLiteral("A &sinistra"));
        copies.AppendMenu(MF_SEPARATOR);
        copies.AppendMenu(MF_STRING, 21108, QStringLiteral("Se&rie"));
        copies.AppendMenu(MF_STRING, 21109, QStringLiteral("Serie &Intercalata"));
        // Copies to the right or left need two columns, copies up or down two rows. The
        // interleaved series runs down the rows and follows the second rule, while the plain
        // series can run either way and needs only one of them.
        const bool columns = s.Columns() >= 2 && compatible;
        const bool rows = s.Rows() >= 2 && compatible;
        for (UINT id : {21104u, 21105u}) copies.EnableMenuItem(id, columns);
        for (UINT id : {21106u, 21107u, 21109u}) copies.EnableMenuItem(id, rows);
        copies.EnableMenuItem(21108, columns || rows);
    }
    if (options & kMaskInsertRows) {
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, 21102, QStringLiteral("&Inserisce riga"));
        menu.AppendMenu(MF_STRING, 21103, QStringLiteral("Inserisce alcune righe..."));
        for (UINT id : {21102u, 21103u}) menu.EnableMenuItem(id, MayAddRows());
    }
    if (options & kMaskDeleteRows) {
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, 21100, QStringLiteral("&Elimina righe selezionate"));
        menu.EnableMenuItem(21100, (options & kMaskFixedRows) == 0 && row >= 0 && row < m_descriptor.rows);
    }
    if (options & kMaskSymmetry) {
        menu.AppendMenu(MF_SEPARATOR);
        CMenu symmetry = menu.AppendPopup(QStringLiteral("&Simmetria"));
        symmetry.AppendMenu(MF_STRING, 21135, QStringLiteral("Asse &x"));
        symmetry.AppendMenu(MF_STRING, 21136, QStringLiteral("Asse &y"));
        symmetry.AppendMenu(MF_STRING, 21137, QStringLiteral("&Asse xy"));
    }
    menu.TrackPopupMenu(screenPoint, Wnd());
}

// Maps a command id to its method. False means that the id is not a grid command, so that the
// caller can tell it was not handled here.
bool CDOCMaskInputDlg::RunGridCommand(int id) {
    switch (id) {
    case 57634: OnEditCopy(); return true;
    case 57637: OnEditPaste(); return true;
    case 21100: OnDeleteSelectedRows(); return true;
    case 21102: OnInsertRow(); return true;
    case 21103: OnInsertRows(); return true;
    case 21104: CopyAcrossColumns(true); return true;
    case 21105: CopyAcrossColumns(false); return true;
    case 21106: CopyAcrossRows(true); return true;
    case 21107: CopyAcrossRows(false); return true;
    case 21108: OnSeries(); return true;
    case 21109: OnInterleavedSeries(); return true;
    case 21135: ApplySymmetry(1); return true;
    case 21136: ApplySymmetry(2); return true;
    case 21137: ApplySymmetry(3); return true;
    default: return false;
    }
}
