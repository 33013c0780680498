// The grid's current cell and selection, and its keyboard, mouse and focus handling.
#include <QThread>
#include <algorithm>

#include "uilib/grid_edit.h"
#include "uilib/grid_wnd.h"
#include "uilib/header_cell.h"

// The selection is the current cell, which stays as the anchor, plus signed row and column extents
// and a mode that can widen it to whole rows or columns. Keys and mouse positions are turned into
// a target cell, which goes to SetCurrentCell or to one of the Extend methods. Mouse and header
// actions that leave the edited cell commit the open editor first, and a refusal stops them. A
// press sets m_capture and the drag cell, which later mouse moves compare against.
void CLVGridWnd::ResetSelectionMode() {
    m_selectionMode = (m_style & kLVStyleWholeRowSelection) ? kLVSelectRows : kLVSelectBlock;
}

// The row is clamped first because the last column depends on it. In an empty grid both become 0.
void CLVGridWnd::ClampedCell(int32_t& row, int32_t& column) {
    row = std::clamp(row, 0, std::max(0, GetLastRow()));
    column = std::clamp(column, 0, std::max(0, GetLastColumn(row)));
}

// Sent to the parent widget, also when a row or column selection grows while the current cell
// stays. The info lives on the stack, so the receiver must not keep the pointer.
void CLVGridWnd::NotifyCurrentCell() {
    LVCellInfo info;
    info.row = m_currentRow;
    info.column = m_currentColumn;
    ::SendMessage(parentWidget(), WM_LVGRID_NOTIFY, kLVCurrentCellChanged, reinterpret_cast<LPARAM>(&info));
}

void CLVGridWnd::InvalidateSelectedHeaders() {
    for (const auto& cell : m_rowHeaders)
        if (cell) cell->update();
    for (const auto& cell : m_columnHeaders)
        if (cell) cell->update();
}

BOOL CLVGridWnd::SetCurrentCell(int32_t row, int32_t column) {
    // Asking for the cell that is already current only scrolls it into view: extents and mode stay
    // and no notification goes out.
    if (row == m_currentRow && column == m_currentColumn) {
        EnsureVisible(row, column);
        return TRUE;
    }
    ClampedCell(row, column);
    EnsureVisible(row, column);
    // Invalidated before the change for the old selection and again after it for the new one;
    // leaving out either would leave a stale area on screen.
    InvalidateSelection();
    InvalidateSelectedHeaders();
    ResetSelectionMode();
    m_currentRow = row;
    m_currentColumn = column;
    m_rowExtent = m_columnExtent = 0;
    InvalidateSelection();
    InvalidateSelectedHeaders();
    NotifyCurrentCell();
    return TRUE;
}

// Neither scrolls nor invalidates, so the caller has to see to the painting. The owner is notified
// all the same, even when the cell did not change.
void CLVGridWnd::SetCurrentCellNoRedraw(int32_t row, int32_t column) {
    ResetSelectionMode();
    ClampedCell(row, column);
    m_currentRow = row;
    m_currentColumn = column;
    m_rowExtent = m_columnExtent = 0;
    NotifyCurrentCell();
}

BOOL CLVGridWnd::IsCurrentCell(int32_t row, int32_t column) const {
    return row == m_currentRow && column == m_currentColumn ? TRUE : FALSE;
}

void CLVGridWnd::GetSelection(int32_t& firstColumn, int32_t& lastColumn, int32_t& firstRow,
                              int32_t& lastRow) {
    const int32_t rows = GetRowCount();
    const int32_t columns = GetColumnCount();
    if (rows <= 0 || columns <= 0) {
        // An empty grid gives last below first, so loops from first to last do not run and
        // IsCellSelected finds nothing selected.
        firstColumn = firstRow = 0;
        lastColumn = lastRow = -1;
        return;
    }
    // Current row 5 with extent -2 gives rows 3 to 5. In the row and column modes the other
    // direction is then widened to the whole grid.
    firstRow = std::min(m_currentRow, m_currentRow + m_rowExtent);
    lastRow = std::max(m_currentRow, m_currentRow + m_rowExtent);
    firstColumn = std::min(m_currentColumn, m_currentColumn + m_columnExtent);
    lastColumn = std::max(m_currentColumn, m_currentColumn + m_columnExtent);
    if (m_selectionMode == kLVSelectRows) {
        firstColumn = 0;
        lastColumn = columns - 1;
    } else if (m_selectionMode == kLVSelectColumns) {
        firstRow = 0;
        lastRow = rows - 1;
    }
}

BOOL CLVGridWnd::IsCellSelected(int32_t row, int32_t column) {
    int32_t c1, c2, r1, r2;
    GetSelection(c1, c2, r1, r2);
    return row >= r1 && row <= r2 && column >= c1 && column <= c2 ? TRUE : FALSE;
}

// ---- extending the selection ------------------------------------------------------------------

BOOL CLVGridWnd::ExtendSelection(int32_t row, int32_t column) {
    const int32_t rowExtent = row - m_currentRow;
    const int32_t columnExtent = column - m_currentColumn;
    // The result tells whether the grid scrolled, not whether the selection changed, so an
    // unchanged extent answers FALSE.
    if (rowExtent == m_rowExtent && columnExtent == m_columnExtent) return FALSE;
    InvalidateSelection();
    m_rowExtent = rowExtent;
    m_columnExtent = columnExtent;
    const BOOL scrolled = EnsureVisible(row, column);
    InvalidateSelection();
    return scrolled;
}

// Unlike the block selection, this one shows in the row headers, so they are repainted too, and
// the owner is notified.
BOOL CLVGridWnd::ExtendRowSelection(int32_t row) {
    const int32_t rowExtent = row - m_currentRow;
    if (rowExtent == m_rowExtent) return FALSE;
    InvalidateSelection();
    m_rowExtent = rowExtent;
    const BOOL scrolled = EnsureVisible(row, m_currentColumn);
    InvalidateSelection();
    InvalidateSelectedHeaders();
    NotifyCurrentCell();
    return scrolled;
}

BOOL CLVGridWnd::ExtendColumnSelection(int32_t column) {
    const int32_t columnExtent = column - m_currentColumn;
    if (columnExtent == m_columnExtent) return FALSE;
    InvalidateSelection();
    m_columnExtent = columnExtent;
    const BOOL scrolled = EnsureVisible(m_currentRow, column);
    InvalidateSelection();
    InvalidateSelectedHeaders();
    NotifyCurrentCell();
    return scrolled;
}

// ---- keyboard ---------------------------------------------------------------------------------

bool CLVGridWnd::OnKeyDown(int key, int repeat, bool shift) {
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // With Shift only the arrows are taken, one cell at a time whatever the repeat count. False
    // hands the key back to the caller. An arrow across the direction of a row or column selection
    // is consumed without effect.
    if (shift) {
        if (!arrow) return false;
        int32_t rowExtent = m_rowExtent;
        int32_t columnExtent = m_columnExtent;
        if ((key == Qt::Key_Left || key == Qt::Key_Right) && m_selectionMode != kLVSelectRows) {
            columnExtent += key == Qt::Key_Left ? -1 : 1;
            // The bounds are relative to the anchor: with current column 3 and last column 9 the
            // extent stays between -3 and 6.
            columnExtent =
                std::clamp(columnExtent, -m_currentColumn, std::max(0, GetLastColumn(0)) - m_currentColumn);
        } else if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_selectionMode != kLVSelectColumns) {
            rowExtent += key == Qt::Key_Up ? -1 : 1;
            rowExtent = std::clamp(rowExtent, -m_currentRow, std::max(0, GetLastRow()) - m_currentRow);
        }
        if (rowExtent != m_rowExtent || columnExtent != m_columnExtent) {
            if (m_selectionMode == kLVSelectRows)
                ExtendRowSelection(m_currentRow + rowExtent);
            else if (m_selectionMode == kLVSelectColumns)
                ExtendColumnSelection(m_currentColumn + columnExtent);
            else
                ExtendSelection(m_currentRow + rowExtent, m_currentColumn + columnExtent);
        }
        return true;
    }
    int32_t row = m_currentRow;
    int32_t column = m_currentColumn;
    const int32_t lastRow = std::max(0, GetLastRow());
    switch (key) {
    case Qt::Key_PageUp:
        // A page is the number of visible rows: from row 15 with 10 visible and last row 19, Page
        // Down stops at 19.
        row = std::max(0, row - m_visibleRows);
        break;
    case Qt::Key_PageDown:
        row = std::min(row + m_visibleRows, lastRow);
        break;
    case Qt::Key_Home:
        row = column = 0;
        break;
    case Qt::Key_End:
        row = lastRow;
        column = std::max(0, GetLastColumn(row));
        break;
    case Qt::Key_Left:
        column = std::max(0, column - repeat);
        break;
    case Qt::Key_Right:
        column = std::min(column + repeat, std::max(0, GetLastColumn(row)));
        break;
    case Qt::Key_Up:
        row = std::max(0, row - repeat);
        break;
    case Qt::Key_Down:
        row = std::min(row + repeat, lastRow);
        break;
    default:
        return false;
    }
    if (row != m_currentRow || column != m_currentColumn) SetCurrentCell(row, column);
    return true;
}

bool CLVGridWnd::OnChar(char32_t character) {
    // Any printable character starts editing, in whatever script it is typed; control and
    // format characters (Backspace, Esc, Delete, ...) do not.
    if (!QChar::isPrint(character)) return false;
    // A character the cell cannot take still counts as handled.
    if (!CanEditCell(m_currentRow, m_currentColumn) || !Ask(kLVMayStartEdit, 0)) return true;
    BeginEdit();
    // BeginEdit has just marked the old value as selected whole; that has to end here, or a click
    // into the text would select it all again instead of placing the caret.
    m_editor->EndWholeValue();
    // Space opens the present value with the caret at its end, or at position 100 in a longer
    // text. Any other character replaces the value.
    if (character == U' ') {
        m_editor->deselect();
        m_editor->setCursorPosition(std::min(100, static_cast<int>(m_editor->text().size())));
    } else {
        const QString typed = QString::fromUcs4(&character, 1);
        m_editor->setText(typed);
        // A character beyond U+FFFF takes two QChars, so the caret goes after typed.size() and not
        // after 1.
        m_editor->setCursorPosition(static_cast<int>(typed.size()));
    }
    return true;
}

// ---- mouse ------------------------------------------------------------------------------------

void CLVGridWnd::HitTest(const QPoint& point, int32_t& row, int32_t& column) {
    const int32_t y = point.y();
    // Rounds down above the top edge too: with rows 20 high, y from -1 to -20 gives -1 and -21
    // gives -2. Plain division would give 0 for -1, and a drag just above the grid would not reach
    // the row before.
    const int32_t steps =
        m_rowHeight > 0 ? (y >= 0 ? y / m_rowHeight : -((-y + m_rowHeight - 1) / m_rowHeight)) : 0;
    row = m_firstRow + steps;
    const int32_t columns = GetColumnCount();
    column = m_firstColumn;
    int32_t x = point.x();
    if (x >= 0) {
        // Takes off one column width after the other: with widths 50 and 70, x 100 leaves 50 and
        // lands in the second column. A point right of the last column counts as that column.
        for (;;) {
            const int32_t width = ColumnPixels(GetColumnWidth(column));
            if (x < width || column >= columns - 1) break;
            x -= width;
            ++column;
        }
    } else {
        while (x < 0 && column > 0) {
            --column;
            x += ColumnPixels(GetColumnWidth(column));
        }
    }
    ClampedCell(row, column);
}

void CLVGridWnd::OnLButtonDown(const QPoint& point) {
    m_client->setFocus();
    int32_t row, column;
    HitTest(point, row, column);
    if (m_editing) {
        // The text belongs to the cell that is still current, so it is committed before the click
        // moves on. After a refusal the editor gets the focus back and the click has no further
        // effect.
        if (!CommitEdit(FALSE)) {
            m_editor->setFocus();
            return;
        }
        HideEditor();
    }
    SetCurrentCell(row, column);
    if (m_style & kLVStyleHeaderClickSelect) {
        m_capture = true;
        m_dragRow = m_currentRow;
        m_dragColumn = m_currentColumn;
    }
}

void CLVGridWnd::ExtendToDragCell(int32_t row, int32_t column) {
    // Moves within the same cell end here, so the selection is extended only when the mouse enters
    // another one.
    if (row == m_dragRow && column == m_dragColumn) return;
    m_dragRow = row;
    m_dragColumn = column;
    BOOL scrolled = FALSE;
    if (m_selectionMode == kLVSelectRows)
        scrolled = ExtendRowSelection(row);
    else if (m_selectionMode == kLVSelectColumns)
        scrolled = ExtendColumnSelection(column);
    else
        scrolled = ExtendSelection(row, column);
    // The headers show the rows and columns in view, so they need a new layout only after a
    // scroll.
    if (scrolled) {
        LayoutRowHeaders(false);
        LayoutColumnHeaders(false);
        // Paces the automatic scrolling while the mouse is held outside the grid.
        QThread::msleep(150);
    }
}

void CLVGridWnd::OnMouseMove(const QPoint& point) {
    if (!m_capture) return;
    m_client->setCursor(Qt::ArrowCursor);
    int32_t row, column;
    HitTest(point, row, column);
    ExtendToDragCell(row, column);
}

void CLVGridWnd::OnLButtonUp() {
    m_capture = false;
}

// Works on the current cell without a hit test, as Qt delivers the first press of a double click
// before it.
void CLVGridWnd::OnLButtonDblClk(const QPoint& point) {
    m_client->setFocus();
    if (m_editing) return;
    if (!CanEditCell(m_currentRow, m_currentColumn)) {
        Ask(kLVReadOnlyDoubleClick, 0);
        return;
    }
    if (!Ask(kLVMayStartEdit, 1)) return;
    // A double click edits the value where it was clicked; a single click and typing replace it.
    BeginEdit();
    // Needs the geometry BeginEdit has just given the editor: the point is in client coordinates
    // and must be turned into the editor's own.
    m_editor->EditAt(m_editor->mapFrom(m_client, point));
}

void CLVGridWnd::OnContextMenu(const QPoint& screenPoint) {
    m_client->setFocus();
    if (m_editing) {
        if (!CommitEdit(FALSE)) {
            m_editor->setFocus();
            return;
        }
        HideEditor();
    }
    // The menu is asked for the current cell, not for the one under the pointer; point only tells
    // where on the screen it was called.
    LVCellInfo info;
    info.row = m_currentRow;
    info.column = m_currentColumn;
    info.point = {screenPoint.x(), screenPoint.y()};
    AskCell(kLVContextMenu, info);
}

void CLVGridWnd::OnSetFocus() {
    if (!m_created) return;
    // An open editor takes over the focus whenever the grid receives it.
    if (m_editing)
        m_editor->setFocus();
    else if (m_flavour == LVGridFlavour::Analysis)
        InvalidateSelection();
}

void CLVGridWnd::OnKillFocus() {
    if (m_created && m_flavour == LVGridFlavour::Analysis) InvalidateSelection();
}

// ---- header selection (codes 2 and 3 from the header cells) -----------------------------------

void CLVGridWnd::SelectFromHeader(int32_t kind, int32_t index) {
    // Either style is enough: the general one for clicks on headers or the one for this kind of
    // header.
    const uint32_t allowed = kLVStyleHeaderClickSelect |
                             (kind == kLVRowHeader ? kLVStyleRowHeaderSelect : kLVStyleColumnHeaderSelect);
    if (!(m_style & allowed)) return;
    // Ends editing before anything changes, so a refused value keeps both the editor and the
    // selection as they are.
    if (!EndEdit()) return;
    InvalidateSelection();
    InvalidateSelectedHeaders();
    if (kind == kLVRowHeader) {
        m_selectionMode = kLVSelectRows;
        m_currentRow = index;
    } else {
        m_selectionMode = kLVSelectColumns;
        m_currentColumn = index;
    }
    m_rowExtent = m_columnExtent = 0;
    InvalidateSelection();
    InvalidateSelectedHeaders();
    // From here a drag extends the selection by whole rows or columns. The drag cell starts at the
    // current one, so a move that stays on it does nothing.
    if (!(m_style & kLVStyleWholeRowSelection)) {
        m_capture = true;
        m_dragRow = m_currentRow;
        m_dragColumn = m_currentColumn;
    }
    NotifyCurrentCell();
}
