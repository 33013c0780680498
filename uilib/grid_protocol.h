// The questions a grid asks its owner and the moves its in-place editor asks of the grid.
// The grid stores no data: counts, widths, texts, colours and permissions all come from the
// owner through WM_LVGRID_NOTIFY (wParam the code, lParam an LVCellInfo* or a plain integer),
// answered in the message's result. Header cells ask the grid with the same message.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/gdi/colorref.h"
#include "platform/gdi/point_rect.h"
#include "platform/ui/window_messages.h"

inline constexpr UINT WM_LVGRID_NOTIFY = WM_APP + 100; // 0x8064
inline constexpr UINT WM_LVGRID_MOVE = WM_APP + 101;   // 0x8065
static_assert(WM_LVGRID_NOTIFY == 0x8064 && WM_LVGRID_MOVE == 0x8065);

// Codes of WM_LVGRID_NOTIFY.
enum LVGridCode : int32_t {
    kLVCanEditCell = 1,        // record: row, column -> nonzero when editable
    kLVSelectRowHeader = 2,    // strip to grid: row index
    kLVSelectColumnHeader = 3, // strip to grid: column index
    kLVIsRowSelected = 4,      // strip to grid: row index
    kLVIsColumnSelected = 5,   // strip to grid: column index
    kLVRowCount = 6,
    kLVColumnCount = 7,
    kLVCommitText = 8,          // record: text, alignment = commit flag -> accepted; limit = wrong position
    kLVCellText = 9,            // record: colours preset -> nonzero with text, alignment, limit, colours
    kLVColumnWidth = 10,        // column index -> width in average characters
    kLVRowHeaderText = 11,      // record: row -> text, alignment
    kLVColumnHeaderText = 12,   // record: column -> text, alignment, limit = group number
    kLVContextMenu = 13,        // record: current cell, point = screen position
    kLVRowStripWidth = 14,      // pixels
    kLVColumnHeaderHeight = 15, // pixels
    kLVExtraHeaderText = 16,    // record: column = group number -> text, alignment
    kLVExtraHeaderHeight = 17,  // pixels
    kLVHeaderSelectable = 18,   // strip to grid: kind 0 row, 1 column, 2 extra
    kLVCurrentCellChanged = 19, // grid to parent: record with the current cell
    kLVLastRow = 20,
    kLVLastColumn = 21,      // row index -> last column of that row
    kLVMayStartEdit = 22,    // 0 typing, 1 double-click, 2 program request
    kLVCanResizeColumn = 23, // column index
    kLVColumnResized = 24,   // record: column, point.x = distance (strip) / new width (owner), point.y
    kLVTrackingBand = 25,    // strip to grid: record point.x
    kLVReadOnlyDoubleClick = 26,
    kLVEditorShown = 27,
    kLVEditorHidden = 28,
    kLVHasAppendButton = 29,
};

// Move codes of WM_LVGRID_MOVE (editor to grid); lParam counts cells for 1-4.
enum LVGridMove : int32_t {
    kLVMoveLeft = 1,
    kLVMoveRight = 2,
    kLVMoveDown = 3,
    kLVMoveUp = 4,
    kLVMoveFirst = 5,
    kLVMoveLast = 6,
    kLVMoveNextEditable = 7,
    kLVMoveCancel = 8,
};

// Alignments of texts.
inline constexpr int32_t kLVAlignLeft = 0;
inline constexpr int32_t kLVAlignCentre = 1;
inline constexpr int32_t kLVAlignRight = 2;

// The window colour that cell backgrounds are preset to, and the preset text colour.
inline constexpr COLORREF kLVWindowColour = RGB(255, 255, 255);
inline constexpr COLORREF kLVTextColour = RGB(0, 0, 0);

// The record of one cell question; built by the sender on its stack, filled, sent, read.
struct LVCellInfo {
    int32_t row = 0;
    int32_t column = 0;    // group number for code 16, resized column for code 24
    int32_t limit = 0;     // editor length (9), wrong position (8), group number (12)
    int32_t alignment = 0; // 0 left, 1 centre, 2 right; the commit flag for code 8
    QString text;
    POINT point{0, 0};
    COLORREF background = kLVWindowColour;
    COLORREF foreground = kLVTextColour;
};

// The control ids of the grid's own windows.
inline constexpr int kLVEditorId = 100;
inline constexpr int kLVAppendButtonId = 5;
inline constexpr int kLVColumnHeaderFirstId = 1000;
inline constexpr int kLVRowHeaderFirstId = 2000;
inline constexpr int kLVExtraHeaderFirstId = 3000;
