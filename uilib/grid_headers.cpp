// The header strips of the grid: laying out the row, column and extra header cells and the
// append button around the grid window, and answering the cells' questions.
#include <QFontMetrics>
#include <algorithm>

#include "uilib/grid_wnd.h"
#include "uilib/header_cell.h"

namespace {

using HeaderList = std::vector<QPointer<CLVLeftNumber>>;

// The cells are children of the owner, and the grid lays them out from its resize, which can come
// while the owner walks its own children: a page whose dialog opens shows its children one by one,
// and showing the grid resizes it. A cell deleted there would be left dangling in that walk, so a
// cell that goes is hidden at once (the walk then passes it over) and deleted once control is back
// in the event loop. Until then it answers to no control id.
void Retire(CLVLeftNumber* cell) {
    // A QPointer reads null once its widget has been deleted elsewhere, so a list may hold empty
    // entries.
    if (!cell) return;
    cell->SetDlgCtrlID(0);
    cell->hide();
    cell->deleteLater();
}

// The cells leave the list at once, although the widgets live until the event loop deletes them. A
// layout that follows therefore makes new cells and cannot pick up a retired one.
void Destroy(HeaderList& cells) {
    for (auto& cell : cells)
        Retire(cell.data());
    cells.clear();
}

// Keeps count cells, reusing those there are.
void Resize(HeaderList& cells, size_t count, CLVGridWnd* grid, int32_t kind, QWidget* owner,
            const QFont& font) {
    // Shrinks from the back, so the cells that stay keep their slots and with them their control
    // ids.
    while (cells.size() > count) {
        Retire(cells.back().data());
        cells.pop_back();
    }
    for (auto& cell : cells)
        if (!cell) cell = new CLVLeftNumber(grid, kind, owner);
    while (cells.size() < count) {
        auto* cell = new CLVLeftNumber(grid, kind, owner);
        cell->setFont(font);
        // Qt keeps a child made after its parent became visible hidden until it is shown.
        cell->show();
        cells.emplace_back(cell);
    }
}

} // namespace

void CLVGridWnd::DestroyHeaders() {
    // The grid goes: its cells go with it at once, as they call back into it.
    for (HeaderList* cells : {&m_rowHeaders, &m_columnHeaders, &m_extraHeaders}) {
        for (auto& cell : *cells)
            delete cell.data();
        cells->clear();
    }
}

// With rebuild every cell is made anew; without it the cells are reused and only get new texts,
// indexes and places, which is enough after scrolling.
void CLVGridWnd::LayoutRowHeaders(bool rebuild) {
    if (!m_created) return;
    if (rebuild) Destroy(m_rowHeaders);
    const int32_t strip = GetRowStripWidth();
    // Without the row header style the count is 0 and Resize retires all the cells. The max keeps
    // a negative row count from turning into a huge size_t.
    const size_t count = (m_style & kLVStyleRowHeaders) ? static_cast<size_t>(std::max(0, m_visibleRows)) : 0;
    Resize(m_rowHeaders, count, this, kLVRowHeader, m_owner, m_font);
    const int32_t clientBottom = ClientToOwner(QPoint(0, ClientSize().height())).y();
    for (size_t k = 0; k < count; ++k) {
        CLVLeftNumber* cell = m_rowHeaders[k];
        const int32_t row = m_firstRow + static_cast<int32_t>(k);
        LVCellInfo info;
        info.row = row;
        AskCell(kLVRowHeaderText, info);
        // The control id follows the slot on screen, m_index the row shown there: with m_firstRow
        // 20, slot 3 gets the first id plus 3 and row 23.
        cell->SetDlgCtrlID(kLVRowHeaderFirstId + static_cast<int>(k));
        cell->m_index = row;
        cell->m_alignment = info.alignment;
        cell->SetWindowText(info.text);
        const int32_t top = ClientToOwner(QPoint(0, static_cast<int32_t>(k) * m_rowHeight)).y();
        // The last cell is cut at the lower edge of the client area: with a row height of 20, a
        // top of 100 and an edge at 110 it is 10 high. A cell wholly below the edge gets height 0.
        const int32_t bottom = std::min(top + m_rowHeight, clientBottom);
        cell->setGeometry(m_placement.left(), top, strip, std::max(0, bottom - top));
        cell->update();
    }
    // Must come after Resize, as the button takes the slot after the last row header.
    PlaceAppendButton();
}

void CLVGridWnd::PlaceAppendButton() {
    if (!m_appendButton) return;
    if (!HasAppendButton()) {
        m_appendButton->hide();
        return;
    }
    // With 5 row headers and a row height of 20 the button starts 100 pixels below the top of the
    // client area.
    const int32_t slot = static_cast<int32_t>(m_rowHeaders.size());
    const int32_t clientBottom = ClientToOwner(QPoint(0, ClientSize().height())).y();
    const int32_t top = ClientToOwner(QPoint(0, slot * m_rowHeight)).y();
    const int32_t bottom = std::min(top + m_rowHeight, clientBottom);
    m_appendButton->setGeometry(m_placement.left(), top, GetRowStripWidth(), std::max(0, bottom - top));
    m_appendButton->show();
}

void CLVGridWnd::LayoutColumnHeaders(bool rebuild) {
    if (!m_created) return;
    if (rebuild) {
        Destroy(m_columnHeaders);
        Destroy(m_extraHeaders);
    }
    const bool columnStrip = m_style & kLVStyleColumnHeaders;
    // The extra headers stand above the column headers and are laid out only together with them.
    const bool extraStrip = columnStrip && (m_style & kLVStyleExtraHeaders);
    const int32_t headerHeight = columnStrip ? GetColumnHeaderHeight() : 0;
    const int32_t extraHeight = extraStrip ? GetExtraHeaderHeight() : 0;
    const size_t count = columnStrip ? static_cast<size_t>(std::max(0, m_visibleColumns)) : 0;
    Resize(m_columnHeaders, count, this, kLVColumnHeader, m_owner, m_font);
    const int32_t clientRight = ClientToOwner(QPoint(ClientSize().width(), 0)).x();

    // A run of neighbouring columns under one extra header: the number they share and the left and
    // right edges of the run in owner coordinates.
    struct Group {
        int32_t number;
        int32_t left;
        int32_t right;
    };
    std::vector<Group> groups;
    for (size_t c = 0; c < count; ++c) {
        CLVLeftNumber* cell = m_columnHeaders[c];
        const int32_t column = m_firstColumn + static_cast<int32_t>(c);
        LVCellInfo info;
        info.column = column;
        AskCell(kLVColumnHeaderText, info);
        cell->SetDlgCtrlID(kLVColumnHeaderFirstId + static_cast<int>(c));
        cell->m_index = column;
        cell->m_alignment = info.alignment;
        cell->SetWindowText(info.text);
        cell->m_resizable = m_style & kLVStyleColumnResize;
        // Without tracking, Qt sends a widget mouse moves only while a button is held.
        cell->setMouseTracking(cell->m_resizable);
        QRect area;
        GetVisibleCellRect(area, 0, static_cast<int32_t>(c));
        const int32_t left = ClientToOwner(QPoint(area.left(), 0)).x();
        const int32_t right = std::min(left + area.width(), clientRight);
        cell->setGeometry(left, m_placement.top() + extraHeight, std::max(0, right - left), headerHeight);
        cell->update();
        // The owner returns a column's group number in limit. Only neighbours are joined: numbers
        // 1, 1, 2 over columns 60 wide give one group from 0 to 120 and one from 120 to 180, while
        // 1, 2, 1 gives three groups.
        if (!groups.empty() && groups.back().number == info.limit)
            groups.back().right = right;
        else
            groups.push_back({info.limit, left, right});
    }

    // The groups are gathered in any case; emptying them here makes the Resize below retire the
    // extra headers when their strip is off.
    if (!extraStrip) groups.clear();
    Resize(m_extraHeaders, groups.size(), this, kLVExtraHeader, m_owner, m_font);
    for (size_t j = 0; j < groups.size(); ++j) {
        CLVLeftNumber* cell = m_extraHeaders[j];
        LVCellInfo info;
        // For this question the column field carries the group number, not a column index. The
        // cell's own m_index is its position in the strip.
        info.column = groups[j].number;
        AskCell(kLVExtraHeaderText, info);
        cell->SetDlgCtrlID(kLVExtraHeaderFirstId + static_cast<int>(j));
        cell->m_index = static_cast<int32_t>(j);
        cell->m_alignment = info.alignment;
        cell->SetWindowText(info.text);
        int32_t right = groups[j].right;
        // A single group covers the full width of the placement, past the last column, unless
        // columns can be selected from their headers.
        if (groups.size() == 1 && !(m_style & kLVStyleColumnHeaderSelect))
            right = m_placement.left() + m_placement.width();
        cell->setGeometry(groups[j].left, m_placement.top(), std::max(0, right - groups[j].left),
                          extraHeight);
        cell->update();
    }
}

// The header cells send their clicks and questions here, and the result is the answer. What lParam
// holds depends on the code: a row or column index, a kind of header, or a pointer to an
// LVCellInfo.
LRESULT CLVGridWnd::OnHeaderNotify(int32_t code, LPARAM lParam) {
    switch (code) {
    case kLVSelectRowHeader:
        SelectFromHeader(kLVRowHeader, static_cast<int32_t>(lParam));
        return 0;
    case kLVSelectColumnHeader:
        SelectFromHeader(kLVColumnHeader, static_cast<int32_t>(lParam));
        return 0;
    case kLVIsRowSelected: {
        const auto row = static_cast<int32_t>(lParam);
        // The extent is signed, so the range is put in order first: current row 5 with extent -2
        // covers rows 3 to 5. In the other selection modes no row header counts as selected.
        return m_selectionMode == kLVSelectRows &&
               row >= std::min(m_currentRow, m_currentRow + m_rowExtent) &&
               row <= std::max(m_currentRow, m_currentRow + m_rowExtent);
    }
    case kLVIsColumnSelected: {
        const auto column = static_cast<int32_t>(lParam);
        return m_selectionMode == kLVSelectColumns &&
               column >= std::min(m_currentColumn, m_currentColumn + m_columnExtent) &&
               column <= std::max(m_currentColumn, m_currentColumn + m_columnExtent);
    }
    case kLVHeaderSelectable:
        switch (lParam) {
        case kLVRowHeader:
            return (m_style & kLVStyleRowHeaderSelect) != 0;
        case kLVColumnHeader:
            return (m_style & kLVStyleColumnHeaderSelect) != 0;
        default:
            return (m_style & kLVStyleHeaderClickSelect) != 0;
        }
    case kLVCanResizeColumn:
        return Ask(kLVCanResizeColumn, lParam);
    case kLVColumnResized: {
        const auto* request = reinterpret_cast<const LVCellInfo*>(lParam);
        if (!request) return 0;
        LVCellInfo info = *request;
        // The request gives pixels, the owner gets whole character widths: a column of 80 pixels
        // with point.x 24 comes to 100, and with characters 8 wide that is 12. The division rounds
        // down, and the max keeps the width from going negative.
        const int32_t pixels = ColumnPixels(GetColumnWidth(info.column)) + request->point.x - 4;
        info.point.x = std::max(0, pixels) / m_charWidth;
        const LRESULT accepted = AskCell(kLVColumnResized, info);
        // A refused width changes nothing in the grid. After an accepted one the total is summed
        // again before the scroll bars, headers and cells are refreshed.
        if (accepted) {
            m_totalWidth = SumColumnWidths(0, GetColumnCount());
            UpdateScrollBars();
            LayoutColumnHeaders(false);
            m_client->update();
        }
        return accepted;
    }
    case kLVTrackingBand: {
        const auto* request = reinterpret_cast<const LVCellInfo*>(lParam);
        if (!request) return 0;
        const int32_t x = request->point.x;
        // Sending the same x twice adds the band and takes it away again, so a band is moved by
        // sending its old x and then its new one. Only a strip 6 pixels wide around x is
        // repainted.
        const auto found = std::find(m_bands.begin(), m_bands.end(), x);
        if (found != m_bands.end())
            m_bands.erase(found);
        else
            m_bands.push_back(x);
        m_client->update(QRect(x - 3, 0, 6, m_client->height()));
        return 0;
    }
    default:
        return 0;
    }
}
