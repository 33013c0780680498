// Painting of the grid's cells: texts from the owner (spilling over empty neighbours), grid
// lines, the current-cell mark and the inverted selection, and the tracking bands of a column
// border drag.
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "uilib/grid_wnd.h"

namespace {

QColor ToColour(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Inverts every pixel of a rectangle (a rectangle drawn with the "not" raster operation).
void Invert(QPainter& painter, const QRect& rect) {
    if (rect.isEmpty()) return;
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(rect, Qt::black);
    painter.restore();
}

constexpr COLORREF kGridLineColour = RGB(196, 196, 196);

} // namespace

int32_t CLVGridWnd::PixelRow(int32_t visibleRow) const {
    // Far-off rows stay far off without overflowing the pixel arithmetic.
    const int64_t y = static_cast<int64_t>(visibleRow) * m_rowHeight;
    // The product is taken in 64 bits and cut to 2^28 either way, which leaves an int room for the
    // row height to be added later. With a row height of 20, visible row 20,000,000 would lie at
    // 400,000,000 and comes back as 268,435,456.
    return static_cast<int32_t>(std::clamp<int64_t>(y, -(int64_t{1} << 28), int64_t{1} << 28));
}

bool CLVGridWnd::MarksShown() const {
    return m_flavour == LVGridFlavour::Cad || (m_client && m_client->hasFocus());
}

// The order of the steps matters: background, cells, current-cell mark, grid lines, selection,
// bands. The later steps flip pixels that the earlier ones have left, so moving one changes the
// picture. Rows and columns come from the counts that CountVisible stored, so those must be up to
// date before a repaint.
void CLVGridWnd::Draw(QPainter& painter, const QRect& clip, bool printing) {
    painter.fillRect(clip, ToColour(kLVWindowColour));
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font);
    const int32_t rows = GetRowCount();
    const int32_t columns = GetColumnCount();
    const QSize client = ClientSize();
    const bool marks = !printing && MarksShown();

    for (int32_t vr = 0; vr < m_visibleRows; ++vr) {
        const int32_t row = m_firstRow + vr;
        if (row >= rows) break;
        int32_t lastColumn = -1; // asked once per row, only when a text spills
        for (int32_t vc = 0; vc < m_visibleColumns; ++vc) {
            const int32_t column = m_firstColumn + vc;
            if (column >= columns) break;
            QRect cell;
            GetVisibleCellRect(cell, vr, vc);
            if (!cell.intersects(clip)) continue;
            LVCellInfo info;
            info.row = row;
            info.column = column;
            // A zero answer means an empty cell: nothing is drawn in it, so a text that has
            // spilled over it from the left stays whole.
            if (!AskCell(kLVCellText, info)) continue;
            QRect area = cell;
            const int32_t textWidth = metrics.horizontalAdvance(info.text);
            // The 4 is the 2-pixel margin on both sides that textRect takes off below: a cell 60
            // pixels wide holds a text of 56. Centred texts do not spill and are cut at their own
            // cell.
            if (textWidth > area.width() - 4 && info.alignment != kLVAlignCentre) {
                if (lastColumn < 0) lastColumn = GetLastColumn(row);
                if (info.alignment == kLVAlignLeft) {
                    // Takes in empty cells to the right until the text fits. With cells of 40
                    // pixels and a text of 100, the area grows from 40 to 80 to 120 and stops, as
                    // 116 is enough. A neighbour with a text, the row's last column or the end of
                    // the visible columns ends it sooner.
                    for (int32_t next = vc + 1; textWidth > area.width() - 4 && next < m_visibleColumns;
                         ++next) {
                        const int32_t nextColumn = m_firstColumn + next;
                        if (nextColumn >= lastColumn) break;
                        LVCellInfo neighbour;
                        neighbour.row = row;
                        neighbour.column = nextColumn;
                        if (AskCell(kLVCellText, neighbour)) break;
                        QRect nextCell;
                        GetVisibleCellRect(nextCell, vr, next);
                        area.setRight(nextCell.right());
                    }
                } else {
                    // A right-aligned text grows to the left and may run past the first visible
                    // column down to column 0. Those columns have no entry in m_visibleWidths, so
                    // their widths are asked from the owner and the left edge may become negative.
                    for (int32_t previous = column - 1; textWidth > area.width() - 4 && previous >= 0;
                         --previous) {
                        LVCellInfo neighbour;
                        neighbour.row = row;
                        neighbour.column = previous;
                        if (AskCell(kLVCellText, neighbour)) break;
                        area.setLeft(area.left() - ColumnPixels(GetColumnWidth(previous)));
                    }
                }
            }
            // Filled over the grown area, so a coloured background spreads together with its text.
            // The preset colour needs no fill, as the whole clip already has it.
            if (info.background != kLVWindowColour) painter.fillRect(area, ToColour(info.background));
            const Qt::Alignment align = info.alignment == kLVAlignCentre  ? Qt::AlignHCenter
                                        : info.alignment == kLVAlignRight ? Qt::AlignRight
                                                                          : Qt::AlignLeft;
            const QRect textRect = area.adjusted(2, 2, -2, -2);
            painter.save();
            // The text is held inside both its margins and the area being repainted. The restore
            // after it lifts this clip again; without that the next cell's background would be cut
            // to this text's rectangle.
            painter.setClipRect(textRect.intersected(clip));
            painter.setPen(ToColour(info.foreground));
            if (info.text.contains(QLatin1Char('\n')) || info.text.contains(QLatin1Char('\r'))) {
                painter.drawText(textRect, static_cast<int>(align | Qt::AlignTop), info.text);
            } else {
                // One line: placed by hand, which spares the text layout machinery on every cell.
                int x = textRect.left();
                // A text wider than its room gives a negative offset: 80 pixels in 56 start 12 to
                // the left, so both ends are cut alike. A right-aligned text keeps its end in
                // sight instead.
                if (info.alignment == kLVAlignCentre)
                    x += (textRect.width() - textWidth) / 2;
                else if (info.alignment == kLVAlignRight)
                    x = textRect.left() + textRect.width() - textWidth;
                painter.drawText(QPoint(x, textRect.top() + metrics.ascent()), info.text);
            }
            painter.restore();
        }
    }
    if (marks && rows > 0 && columns > 0) {
        QRect current;
        GetCellRect(current, m_currentRow, m_currentColumn);
        // Only the inside of the cell is flipped here. The selection, which takes in the current
        // cell, flips it a second time below and so restores it, leaving a 2-pixel inverted frame
        // around the current cell. A current column out of view has no width, and Invert then does
        // nothing.
        Invert(painter, current.adjusted(2, 2, -2, -2));
    }

    if ((m_style & kLVStyleGridLines) && !printing) {
        painter.setPen(ToColour(kGridLineColour));
        int32_t right = 0;
        for (int32_t vc = 0; vc < m_visibleColumns; ++vc)
            right += ColumnPixels(m_visibleWidths[static_cast<size_t>(vc)]);
        const int32_t bottom = std::min(m_visibleRows * m_rowHeight, client.height());
        painter.drawLine(0, 0, 0, bottom - 1);
        int32_t x = 0;
        for (int32_t vc = 0; vc < m_visibleColumns; ++vc) {
            x += ColumnPixels(m_visibleWidths[static_cast<size_t>(vc)]);
            painter.drawLine(x - 1, 0, x - 1, bottom - 1);
        }
        const int32_t lineRight = std::min(right, client.width());
        // m_whollyVisibleRows is what the height can hold, not what the table has, so it is
        // limited by the rows left. With room for 10 rows, 25 rows and first row 20, 5 lines are
        // drawn.
        const int32_t lines = std::min(m_whollyVisibleRows, std::max(0, rows - m_firstRow));
        for (int32_t vr = 1; vr <= lines; ++vr)
            painter.drawLine(0, vr * m_rowHeight - 1, lineRight - 1, vr * m_rowHeight - 1);
    }

    if (marks && rows > 0 && columns > 0) {
        QRect selection;
        GetSelectionRect(selection);
        Invert(painter, selection);
    }

    for (int32_t x : m_bands) {
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // A band is 6 pixels wide around x. Combining a white pattern by exclusive-or flips only
        // the pattern's pixels, so the band shows on light and dark cells alike.
        painter.fillRect(QRect(x - 3, 0, 6, client.height()), QBrush(Qt::white, Qt::Dense4Pattern));
        painter.restore();
    }
}

// Columns are placed by adding up the measured widths before them. For pixel widths 50, 70 and 60,
// column 1 gets left 50 and width 70, while column 5 gets left 180 and width 0. A negative column
// gets left 0 and width 0. Callers use the zero width as the sign of a column out of view.
QRect& CLVGridWnd::GetVisibleCellRect(QRect& rect, int32_t visibleRow, int32_t visibleColumn) const {
    int32_t left = 0;
    int32_t width = 0;
    if (visibleColumn >= 0) {
        const int32_t shown = std::min<int32_t>(visibleColumn, static_cast<int32_t>(m_visibleWidths.size()));
        for (int32_t k = 0; k < shown; ++k)
            left += ColumnPixels(m_visibleWidths[static_cast<size_t>(k)]);
        if (visibleColumn < static_cast<int32_t>(m_visibleWidths.size()))
            width = ColumnPixels(m_visibleWidths[static_cast<size_t>(visibleColumn)]);
    }
    rect = QRect(left, PixelRow(visibleRow), width, m_rowHeight);
    return rect;
}

QRect& CLVGridWnd::GetCellRect(QRect& rect, int32_t row, int32_t column) const {
    return GetVisibleCellRect(rect, row - m_firstRow, column - m_firstColumn);
}

// The extents are signed and both ends belong to the selection: current row 5 with extent -2
// covers rows 3 to 5. The rectangle is cut to the measured columns, but its rows may reach outside
// the window.
QRect& CLVGridWnd::GetSelectionRect(QRect& rect) const {
    const int32_t r1 = std::min(m_currentRow, m_currentRow + m_rowExtent);
    const int32_t r2 = std::max(m_currentRow, m_currentRow + m_rowExtent);
    const int32_t c1 = std::min(m_currentColumn, m_currentColumn + m_columnExtent);
    const int32_t c2 = std::max(m_currentColumn, m_currentColumn + m_columnExtent);
    int32_t allRight = 0;
    for (int32_t width : m_visibleWidths)
        allRight += ColumnPixels(width);
    auto columnLeft = [&](int32_t column) {
        QRect cell;
        GetCellRect(cell, m_firstRow, std::max(column, m_firstColumn));
        return cell.left();
    };
    // Gives the edge just after the column: 0 for one scrolled off to the left, allRight for one
    // beyond the measured columns.
    auto columnRight = [&](int32_t column) {
        if (column < m_firstColumn) return 0;
        QRect cell;
        GetCellRect(cell, m_firstRow, column);
        return cell.width() > 0 ? cell.left() + cell.width() : allRight;
    };
    auto rowTop = [&](int32_t row) { return PixelRow(row - m_firstRow); };
    switch (m_selectionMode) {
    case kLVSelectRows:
        rect = QRect(QPoint(0, rowTop(r1)), QPoint(allRight - 1, rowTop(r2 + 1) - 1));
        break;
    case kLVSelectColumns:
        rect = QRect(QPoint(columnLeft(c1), 0), QPoint(columnRight(c2) - 1, m_visibleRows * m_rowHeight - 1));
        break;
    default:
        rect = QRect(QPoint(columnLeft(c1), rowTop(r1)), QPoint(columnRight(c2) - 1, rowTop(r2 + 1) - 1));
        break;
    }
    // A selection wholly to the left has its left edge at 0 and its right at -1, thus a width of
    // 0. Such cases become one null rectangle, which Invert skips.
    if (rect.width() <= 0 || rect.height() <= 0) rect = QRect();
    return rect;
}

void CLVGridWnd::InvalidateCell(int32_t row, int32_t column) {
    if (!m_client) return;
    QRect cell;
    m_client->update(GetCellRect(cell, row, column));
}

void CLVGridWnd::InvalidateRow(int32_t row) {
    if (m_client) m_client->update(QRect(0, PixelRow(row - m_firstRow), m_client->width(), m_rowHeight));
}

void CLVGridWnd::InvalidateColumn(int32_t column) {
    if (!m_client) return;
    QRect cell;
    GetCellRect(cell, m_firstRow, column);
    m_client->update(QRect(cell.left(), 0, cell.width(), m_client->height()));
}

// The whole cell area: owners call it after changing cells, which may lie outside the selection.
void CLVGridWnd::InvalidateCellArea() {
    if (m_client) m_client->update();
}

// Works from the selection as it stands at the call, so a change of selection has to be covered
// both before and after it. If the selection is out of view, the union is just the current cell's
// rectangle.
void CLVGridWnd::InvalidateSelection() {
    if (!m_client) return;
    QRect selection;
    GetSelectionRect(selection);
    QRect current;
    GetCellRect(current, m_currentRow, m_currentColumn);
    m_client->update(selection.united(current));
}
