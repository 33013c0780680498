// In-place editing: opening the editor over the current cell, committing its text to the owner
// (a refusal keeps the editor open with the wrong character selected), closing it, and the
// editor's moves between cells (Ctrl+arrows, Ctrl+Home/End, Enter, Esc).
#include <algorithm>

#include "platform/ui/beep.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_wnd.h"

// One editor widget is laid over the current cell, and m_editing says whether it is open.
// BeginEdit fills it from the owner and shows it, CommitEdit offers its text back, and HideEditor
// closes it without saving, so a caller that wants the text kept must commit first. OnMove strings
// these together: it commits, looks for the target cell, hides the editor, changes the current
// cell and opens the editor again there.
void CLVGridWnd::PlaceEditor() {
    QRect cell;
    GetCellRect(cell, m_currentRow, m_currentColumn);
    m_editor->setGeometry(cell);
}

// Does not test whether the cell may be edited: StartEdit, OnMove, OnChar and OnLButtonDblClk do
// so before they call it. When the owner gives no text the editor opens empty.
void CLVGridWnd::BeginEdit() {
    if (!m_created) return;
    m_editing = true;
    LVCellInfo info;
    info.row = m_currentRow;
    info.column = m_currentColumn;
    info.limit = 0;
    const QString text = AskCell(kLVCellText, info) ? info.text : QString();
    Ask(kLVEditorShown, 0);
    PlaceEditor();
    // The length limit must be set before the text: the limit left from the previous cell would
    // otherwise cut a longer value. A limit of 0 or less falls back to 32767.
    m_editor->setMaxLength(info.limit > 0 ? info.limit : 32767);
    m_editor->SetWholeValue(text);
    m_editor->raise();
    m_editor->show();
    m_editor->setFocus();
}

// Leaves the editor open even when the owner accepts; closing it is the caller's step. With no
// editor open there is nothing to refuse, so the answer is TRUE.
BOOL CLVGridWnd::CommitEdit(BOOL ownerRequest) {
    if (!m_editing) return TRUE;
    LVCellInfo info;
    info.row = m_currentRow;
    info.column = m_currentColumn;
    info.text = m_editor->text();
    // The alignment field serves as a flag here: 1 when the commit comes from ValidateEdit, 0 when
    // the grid itself commits.
    info.alignment = ownerRequest ? 1 : 0;
    info.limit = 0;
    if (AskCell(kLVCommitText, info)) return TRUE;
    m_editor->EndWholeValue();
    // On a refusal the owner's answer in limit is the index of the wrong character, or negative
    // for the whole text. An index past the end is clamped: 9 for a text of 4 characters becomes
    // 4, which puts the caret at the end.
    if (info.limit < 0)
        m_editor->selectAll();
    else
        m_editor->setSelection(std::min<int>(info.limit, static_cast<int>(m_editor->text().size())), 1);
    MessageBeep(MB_ICONEXCLAMATION);
    return FALSE;
}

void CLVGridWnd::HideEditor() {
    if (!m_editing) return;
    // Read before hide(), because Qt takes the focus away from a widget that is hidden.
    const bool hadFocus = m_editor->hasFocus();
    Ask(kLVEditorHidden, 0);
    m_editor->hide();
    InvalidateSelection();
    m_editing = false;
    if (hadFocus) m_client->setFocus();
}

BOOL CLVGridWnd::EndEdit() {
    if (!m_editing) return TRUE;
    if (CommitEdit(FALSE)) {
        HideEditor();
        m_client->setFocus();
    } else {
        m_editor->setFocus();
    }
    return m_editing ? FALSE : TRUE;
}

BOOL CLVGridWnd::ValidateEdit() {
    return CommitEdit(TRUE);
}

BOOL CLVGridWnd::StartEdit() {
    if (!CanEditCell(m_currentRow, m_currentColumn) || !Ask(kLVMayStartEdit, 2)) return FALSE;
    BeginEdit();
    return TRUE;
}

void CLVGridWnd::FocusGrid() {
    if (m_editing)
        m_editor->setFocus();
    else if (m_client)
        m_client->setFocus();
}

LRESULT CLVGridWnd::OnMove(int32_t code, int32_t count) {
    if (code == kLVMoveCancel) {
        HideEditor();
        InvalidateCell(m_currentRow, m_currentColumn);
        m_client->setFocus();
        return 0;
    }
    if (code < kLVMoveLeft || code > kLVMoveNextEditable) return 0;
    if (m_editing && !CommitEdit(FALSE)) return 0;

    const int32_t r = m_currentRow;
    const int32_t c = m_currentColumn;
    // At least 1, as a count of 0 would keep the walks below on the same cell for ever when it
    // cannot be edited.
    const int32_t step = std::max(1, count);
    int32_t row = r;
    int32_t column = c;
    bool close = false;
    switch (code) {
    case kLVMoveLeft:
        // Moves once, then on over cells that cannot be edited. It may stop at column 0 on such a
        // cell; the test after the switch then leaves the editor where it was. The other three
        // arrows work alike.
        do
            column = std::max(0, column - step);
        while (!CanEditCell(row, column) && column > 0);
        break;
    case kLVMoveUp:
        do
            row = std::max(0, row - step);
        while (!CanEditCell(row, column) && row > 0);
        break;
    case kLVMoveRight: {
        const int32_t last = std::max(0, GetLastColumn(row));
        do
            column = std::min(column + step, last);
        while (!CanEditCell(row, column) && column < last);
        break;
    }
    case kLVMoveDown: {
        const int32_t last = std::max(0, GetLastRow());
        do
            row = std::min(row + step, last);
        while (!CanEditCell(row, column) && row < last);
        break;
    }
    case kLVMoveFirst:
        row = column = 0;
        break;
    case kLVMoveLast:
        row = std::max(0, GetLastRow());
        column = std::max(0, GetLastColumn(row));
        break;
    case kLVMoveNextEditable: {
        const bool alongRows = m_style & kLVStyleEnterAlongRows;
        const int32_t lastRow = std::max(0, GetLastRow());
        for (;;) {
            // Read again in each round, since the last column depends on the row. With last row 4,
            // going down the columns leads from row 4, column 1 to row 0, column 2.
            const int32_t lastColumn = std::max(0, GetLastColumn(row));
            int32_t nextRow = row;
            int32_t nextColumn = column;
            if (alongRows) {
                if (column < lastColumn)
                    ++nextColumn;
                else if (row < lastRow) {
                    ++nextRow;
                    nextColumn = 0;
                }
            } else {
                if (row < lastRow)
                    ++nextRow;
                else if (column < lastColumn) {
                    nextRow = 0;
                    nextColumn = std::min(column + 1, std::max(0, GetLastColumn(0)));
                }
            }
            // The walk ends where the clamps keep it from advancing: at the last cell, or down a
            // column when row 0 is too short to lead to the next column. Arriving back at the
            // starting cell that way closes the editor too.
            const bool stuck = (nextRow == row && nextColumn == column) ||
                               (!alongRows && nextRow == 0 && row != 0 && nextColumn == column);
            if (stuck) {
                row = r;
                column = c;
                close = true;
                break;
            }
            row = nextRow;
            column = nextColumn;
            if (CanEditCell(row, column)) {
                close = row == r && column == c;
                break;
            }
        }
        break;
    }
    default:
        break;
    }

    if ((row != r || column != c) && CanEditCell(row, column)) {
        // The editor is closed while the current cell is still the old one, and the selection is
        // invalidated on both sides of the change so that both places are repainted.
        HideEditor();
        EnsureVisible(row, column);
        InvalidateSelection();
        m_currentRow = row;
        m_currentColumn = column;
        InvalidateSelection();
        BeginEdit();
    } else if (close) {
        HideEditor();
        InvalidateSelection();
    }
    return 0;
}
