// A grid owner for tests and benchmarks: a table of rows x columns answered from memory through
// the grid protocol, with switches for what it allows and a log of what it was asked.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/ui/wnd.h"
#include "uilib/grid_protocol.h"

// Tests set the public fields and WindowProc reads them afresh at every query, so a changed field
// shows in the grid's next question without any call here. The owner itself also writes two of
// them: an accepted commit goes into texts and an accepted resize into widths, so later queries
// return what the grid stored.
class FakeGridOwner : public CWnd {
  public:
    // Gives every column 8 characters. widths is sized once, so a test that changes columns
    // afterwards sets widths too; a column beyond the vector answers width 0.
    FakeGridOwner(int32_t rowCount = 10000, int32_t columnCount = 20)
        : rows(rowCount), columns(columnCount), widths(static_cast<size_t>(columnCount), 8) {}

    // The table. A cell's text is "row:column" unless set; an empty text is an empty cell.
    int32_t rows;
    int32_t columns;
    std::vector<int32_t> widths;
    std::map<std::pair<int32_t, int32_t>, QString> texts;
    std::map<std::pair<int32_t, int32_t>, int32_t> alignments;
    // An entry {9999, 4} makes row 9999 end at column 4 while its neighbours keep columns - 1.
    std::map<int32_t, int32_t> lastColumns; // rows whose last column differs from columns - 1

    // What the owner allows. minimal: answers only codes 6, 7, 9, 10, 20 and 21.
    bool minimal = false;
    std::function<bool(int32_t, int32_t)> editable = [](int32_t, int32_t) { return true; };
    bool mayStartEdit = true;
    // Refuses a commit whose text holds refuseChar, reporting its position (or refusePosition
    // when set).
    QChar refuseChar = QChar(u'!');
    // -2 means not set, because -1 is an answer a test may want to give. The value counts only
    // when the text holds refuseChar.
    int32_t refusePosition = -2;
    bool appendButton = false;
    int32_t rowStripWidth = 40;
    int32_t columnHeaderHeight = 20;
    int32_t extraHeaderHeight = 18;
    bool resizable = true;
    bool acceptResize = true;
    // The number goes out in limit with the column header's text. The default puts all columns
    // into group 0.
    std::function<int32_t(int32_t)> group = [](int32_t) { return 0; };

    // What the owner was asked and told.
    std::map<int32_t, int> asked;
    std::vector<std::pair<int32_t, int32_t>> currentCells; // code 19
    std::vector<LVCellInfo> commits;                       // code 8
    std::vector<LVCellInfo> resizes;                       // code 24
    int appendClicks = 0;
    int contextMenus = 0;

    // Cell (2, 3) reads "2:3" until texts holds an entry for it; an entry with an empty QString
    // counts as set and makes the cell empty.
    QString Text(int32_t row, int32_t column) const {
        const auto found = texts.find({row, column});
        return found != texts.end() ? found->second
                                    : QString::number(row) + QLatin1Char(':') + QString::number(column);
    }
    int32_t LastColumn(int32_t row) const {
        const auto found = lastColumns.find(row);
        return found != lastColumns.end() ? found->second : columns - 1;
    }

    // Answers in two stages: the basic table queries first, then the optional ones, which a
    // minimal owner leaves at 0. Texts, alignments and limits travel back through the LVCellInfo
    // behind lParam, plain numbers through the return value.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND && LOWORD(wParam) == kLVAppendButtonId && HIWORD(wParam) == BN_CLICKED) {
            ++appendClicks;
            return 0;
        }
        if (message != WM_LVGRID_NOTIFY) return 0;
        const auto code = static_cast<int32_t>(wParam);
        // Counted before the minimal check, so codes that get no real answer are logged as well.
        ++asked[code];
        // lParam is a pointer for some codes and a plain column or row number for others, such as
        // kLVColumnWidth; info may be used only in the cases of the first sort.
        auto* info = reinterpret_cast<LVCellInfo*>(lParam);
        switch (code) {
        case kLVRowCount:
            return rows;
        case kLVColumnCount:
            return columns;
        // The column is checked against widths rather than columns, so a table whose two fields
        // disagree gets 0 instead of a read past the vector.
        case kLVColumnWidth:
            return lParam >= 0 && lParam < static_cast<LPARAM>(widths.size())
                       ? widths[static_cast<size_t>(lParam)]
                       : 0;
        case kLVLastRow:
            return rows - 1;
        case kLVLastColumn:
            return LastColumn(static_cast<int32_t>(lParam));
        case kLVCellText: {
            info->text = Text(info->row, info->column);
            const auto align = alignments.find({info->row, info->column});
            info->alignment = align != alignments.end() ? align->second : kLVAlignLeft;
            return info->text.isEmpty() ? 0 : 1;
        }
        default:
            break;
        }
        // Everything below is optional; 0 reads as "no", "no size" or "no text".
        if (minimal) return 0;
        switch (code) {
        case kLVCanEditCell:
            return editable(info->row, info->column);
        case kLVCommitText: {
            // Logged before the text is judged, so commits also holds refused ones. For "12.!5"
            // the reported position is 3 unless refusePosition overrides it.
            commits.push_back(*info);
            const qsizetype wrong = info->text.indexOf(refuseChar);
            if (wrong >= 0) {
                info->limit = refusePosition != -2 ? refusePosition : static_cast<int32_t>(wrong);
                return 0;
            }
            texts[{info->row, info->column}] = info->text;
            return 1;
        }
        case kLVRowHeaderText:
            info->text = QString::number(info->row + 1);
            info->alignment = kLVAlignRight;
            return 0;
        case kLVColumnHeaderText:
            info->text = QStringLiteral("Col %1\r\nunit").arg(info->column);
            info->alignment = kLVAlignCentre;
            info->limit = group(info->column);
            return 0;
        case kLVExtraHeaderText:
            info->text = QStringLiteral("Group %1").arg(info->column);
            return 0;
        case kLVContextMenu:
            ++contextMenus;
            return 0;
        case kLVRowStripWidth:
            return rowStripWidth;
        case kLVColumnHeaderHeight:
            return columnHeaderHeight;
        case kLVExtraHeaderHeight:
            return extraHeaderHeight;
        case kLVCurrentCellChanged:
            currentCells.emplace_back(info->row, info->column);
            return 0;
        case kLVMayStartEdit:
            return mayStartEdit;
        case kLVCanResizeColumn:
            return resizable;
        case kLVColumnResized:
            // Logged before acceptResize is looked at, so a refused width appears too. point.x
            // carries the new width in characters, not pixels.
            resizes.push_back(*info);
            if (!acceptResize) return 0;
            widths[static_cast<size_t>(info->column)] = info->point.x;
            return 1;
        case kLVHasAppendButton:
            return appendButton;
        default:
            return 0;
        }
    }
};
