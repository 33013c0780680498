// Engine-drawn samples inside Qt item views: the style tables' own lists (symbol grids, colour
// swatches, hatch and mark choosers) draw each cell through a view record bound to a raster
// device context as big as the list's viewport, so the cell's pixels map where the list shows
// them.
#pragma once

#include <QObject>
#include <QRect>
#include <cstdint>
#include <functional>

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/point_rect.h"

class QPainter;
class QWidget;

// Calls draw with a view record and the cell's rectangle (clipped to it) and paints the result
// into the cell through painter.
void DrawEngineCell(QPainter* painter, QWidget* viewport, const QRect& cell,
                    const std::function<void(uint8_t* grc, HDC dc, const RECT& rect)>& draw);
// The black frame of a style list item around the cell shrunk by 2 pixels; returns the inside.
QRect DrawItemFrame(QPainter* painter, const QRect& cell);

class QListWidget;

// A list of drawn shapes, several per row (the point symbols, the dimension marks): one list
// item per row (item data: the row's first shape number), each cell framed like a style list
// item with its shape drawn by the engine, the chosen one framed in green. A click picks the row
// and the column under the pointer, limited to the shapes of that row.
class CStyleShapeList : public QObject {
  public:
    CStyleShapeList(QListWidget* list, int32_t columns, int32_t shapes);
    QListWidget* List() const { return m_pList; }
    // One item per row.
    void Fill();
    // The shape chosen (1 to the number of shapes) and choosing one.
    int32_t Shape() const { return m_nRow * m_nColumns + m_nColumn + 1; }
    void Select(int32_t shape);
    void DrawRow(QPainter* painter, const QRect& rect, int32_t row);

    // Draws shape into the cell's view record; called for every cell painted.
    std::function<void(uint8_t* grc, const RECT& rect, int32_t shape)> drawShape;
    // The user picked a cell (the choice is not made yet: the owner decides).
    std::function<void(int32_t row, int32_t column)> picked;

    int32_t m_nColumns;
    int32_t m_nShapes;
    int32_t m_nCellWidth = 0;
    int32_t m_nCellHeight = 0;
    int32_t m_nRow = -1;
    int32_t m_nColumn = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QListWidget* m_pList;
};
