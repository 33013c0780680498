/*
 * Draws engine samples into cells of Qt lists and runs a list that shows several numbered shapes
 * per row. The list's delegate passes each row to the owner object, which frames the cells and has
 * the drawShape callback fill them through a temporary raster. Clicks are caught on the viewport
 * and reported as a row and column, and the chosen cell moves only when Select is called. The cell
 * sizes start at zero, so the owner has to set them for rows and clicks to work.
 */
#include "cad/views/style_samples.h"

#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <QPainter>
#include <QWidget>

#include "cad/engine/database/view_record.h"
#include "cad/views/view_scale.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/raster_dc.h"
#include "platform/ui/dialog_template.h"

void DrawEngineCell(QPainter* painter, QWidget* viewport, const QRect& cell,
                    const std::function<void(uint8_t* grc, HDC dc, const RECT& rect)>& draw) {
    if (cell.width() <= 0 || cell.height() <= 0) return;
    HDC dc = CreateRasterDC(viewport->width(), viewport->height(), ScreenDotsPerInch());
    if (!dc) return;
    // QRect's right and bottom are the last pixels inside, while the region's are the first
    // outside: a cell at 10 and 20 wide has right() 29 and a region ending at 30.
    HRGN clip = CreateRectRgn(cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    uint8_t* grc = nullptr;
    CreateGRC(grc);
    if (grc) {
        SetDeviceGRC(grc, dc, 0);
        SetViewDeviceScale(viewport, viewport->rect(), grc, dc);
        draw(grc, dc, RECT{cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1});
        TerminateGRC(grc);
    }
    // The raster shares the viewport's coordinates, so the cell serves as source rectangle too and
    // its neighbours stay untouched.
    if (QImage* image = RasterDCImage(dc)) painter->drawImage(cell.topLeft(), *image, cell);
    DeleteDC(dc);
}

QRect DrawItemFrame(QPainter* painter, const QRect& cell) {
    const QRect frame = cell.adjusted(2, 2, -2, -2);
    painter->setPen(Qt::black);
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel larger than its size, hence the -1. A cell of 40
    // by 30 gets a frame of 36 by 26 and returns an inside of 34 by 24.
    painter->drawRect(frame.adjusted(0, 0, -1, -1));
    return frame.adjusted(1, 1, -1, -1);
}

// ---- shape lists ------------------------------------------------------------------------------------

namespace {

constexpr COLORREF kChosenFrame = 0x00AC00; // RGB(0,172,0)

class ShapeRowDelegate : public QStyledItemDelegate {
  public:
    explicit ShapeRowDelegate(CStyleShapeList* owner) : QStyledItemDelegate(owner), owner_(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        owner_->DrawRow(painter, option.rect, index.row());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {owner_->List()->viewport()->width(), std::max(1, owner_->m_nCellHeight)};
    }

  private:
    CStyleShapeList* owner_;
};

} // namespace

// At least one column is enforced because the rows are computed by dividing by it. The list is the
// parent and so deletes this object with itself.
CStyleShapeList::CStyleShapeList(QListWidget* list, int32_t columns, int32_t shapes)
    : QObject(list), m_nColumns(std::max(1, columns)), m_nShapes(shapes), m_pList(list) {
    list->setItemDelegate(new ShapeRowDelegate(this));
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->viewport()->installEventFilter(this);
}

void CStyleShapeList::Fill() {
    // Signals are blocked so that handlers on the list do not take the rebuild for a user's
    // choice. The earlier blocking state is put back, which respects a caller that had already
    // blocked them.
    const bool blocked = m_pList->blockSignals(true);
    m_pList->clear();
    // Ten shapes in four columns make three rows, starting at shapes 1, 5 and 9.
    for (int32_t first = 1; first <= m_nShapes; first += m_nColumns) {
        auto* item = new QListWidgetItem(m_pList);
        item->setData(Qt::UserRole, first);
    }
    m_pList->setCurrentRow(m_nRow >= 0 && m_nRow < m_pList->count() ? m_nRow : -1);
    m_pList->blockSignals(blocked);
}

void CStyleShapeList::Select(int32_t shape) {
    shape = std::clamp(shape, 1, std::max(1, m_nShapes));
    // Shape 7 in four columns is row 1, column 2, and Shape() turns that back into 1 * 4 + 2 + 1 =
    // 7.
    m_nRow = (shape - 1) / m_nColumns;
    m_nColumn = (shape - 1) % m_nColumns;
    const bool blocked = m_pList->blockSignals(true);
    m_pList->setCurrentRow(m_nRow < m_pList->count() ? m_nRow : -1);
    m_pList->blockSignals(blocked);
    // A move within the same row leaves the current row unchanged, so the repaint is asked for
    // explicitly.
    m_pList->viewport()->update();
}

void CStyleShapeList::DrawRow(QPainter* painter, const QRect& rect, int32_t row) {
    painter->fillRect(rect, m_pList->viewport()->palette().color(QPalette::Base));
    for (int32_t column = 0; column < m_nColumns; ++column) {
        const int32_t shape = row * m_nColumns + column + 1;
        if (shape > m_nShapes) break;
        const QRect cell(rect.left() + column * m_nCellWidth, rect.top(), m_nCellWidth, rect.height());
        const QRect inner = DrawItemFrame(painter, cell);
        if (drawShape)
            DrawEngineCell(painter, m_pList->viewport(), inner,
                           [this, shape](uint8_t* grc, HDC, const RECT& r) { drawShape(grc, r, shape); });
        if (row == m_nRow && column == m_nColumn) {
            painter->setPen(QColor(GetRValue(kChosenFrame), GetGValue(kChosenFrame), GetBValue(kChosenFrame)));
            painter->setBrush(Qt::NoBrush);
            // Two nested rectangles fill the two-pixel margin that DrawItemFrame leaves free, so
            // the green never covers the black frame.
            painter->drawRect(cell.adjusted(0, 0, -1, -1));
            painter->drawRect(cell.adjusted(1, 1, -2, -2));
        }
    }
}

bool CStyleShapeList::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !m_pList->isEnabled()) return false;
    const QModelIndex index = m_pList->indexAt(mouse->position().toPoint());
    // The press is consumed even where no row lies, so the list's own selection does not react to
    // it.
    if (!index.isValid() || m_nCellWidth <= 0) return true;
    const int32_t row = index.row();
    // A click right of the row's last shape takes that shape.
    const int32_t inRow = std::min(m_nColumns, m_nShapes - row * m_nColumns);
    // With ten shapes in four columns the last row holds two, so a click over its fourth column
    // gives column 1.
    const int32_t column = std::clamp(static_cast<int32_t>(mouse->position().x()) / m_nCellWidth, 0, inRow - 1);
    if (picked) picked(row, column);
    return true;
}
