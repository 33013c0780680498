/*
 * Paints one header cell and turns mouse input on it into requests to the grid. The cell keeps no
 * selection state of its own: each paint asks the grid through WM_LVGRID_NOTIFY whether its row or
 * column is selected, and clicks go back the same way. A left press starts either a border drag,
 * which lasts while m_resizeColumn is 0 or more, or a selection, during which the grid may hold
 * the capture and gets the moves passed on. Both end in mouseReleaseEvent.
 */
#include "uilib/header_cell.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"

namespace {

// The 3-D colours of header cells: face, highlight (selected background, raised light edge) and
// shadow.
const QColor kFace(240, 240, 240);
const QColor kHighlight(255, 255, 255);
const QColor kShadow(160, 160, 160);

// Pixels either side of a column border in which a press starts a resize.
constexpr int kHotZone = 6;

} // namespace

CLVLeftNumber::CLVLeftNumber(CLVGridWnd* grid, int32_t kind, QWidget* parent)
    : CWnd(parent), m_kind(kind), m_grid(grid) {
    // Qt does not clear the background under this attribute, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CLVLeftNumber::~CLVLeftNumber() = default;

void CLVLeftNumber::SetWindowText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        update();
    }
}

void CLVLeftNumber::paintEvent(QPaintEvent*) {
    // Extra headers match neither branch below, so they keep 0 and are painted as not selected.
    LRESULT selected = 0;
    if (m_kind == kLVRowHeader)
        selected = m_grid->SendMessage(WM_LVGRID_NOTIFY, kLVIsRowSelected, m_index);
    else if (m_kind == kLVColumnHeader)
        selected = m_grid->SendMessage(WM_LVGRID_NOTIFY, kLVIsColumnSelected, m_index);
    const bool selectable = m_grid->SendMessage(WM_LVGRID_NOTIFY, kLVHeaderSelectable, m_kind) != 0;

    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, selected && selectable ? kHighlight : kFace);
    // Only a selectable, unselected cell looks raised; in the other states the two pens change
    // places and the cell looks pressed in.
    const bool raised = selectable && !selected;
    painter.setPen(raised ? kHighlight : kShadow);
    painter.drawLine(all.topLeft(), all.topRight());
    painter.drawLine(all.topLeft(), all.bottomLeft());
    painter.setPen(raised ? kShadow : kHighlight);
    painter.drawLine(all.bottomLeft(), all.bottomRight());
    painter.drawLine(all.topRight(), all.bottomRight());

    const QRect inner = all.adjusted(1, 1, -1, -1);
    painter.setClipRect(inner);
    painter.setFont(m_grid->GridFont());
    painter.setPen(Qt::black);
    const QFontMetrics metrics(m_grid->GridFont());
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // A line that ended in CR LF still carries its '\r' after the split; "Load\r" is drawn as
        // "Load".
        const qsizetype cr = line.indexOf(QLatin1Char('\r'));
        if (cr >= 0) line.truncate(cr);
        const int width = metrics.horizontalAdvance(line);
        int x = inner.left() + 1;
        // Centred text 30 wide in an inner width of 78 starts 24 pixels in; text wider than the
        // cell starts at the left edge instead of losing both ends.
        if (m_alignment == kLVAlignCentre)
            x = inner.left() + std::max(0, (inner.width() - width) / 2);
        else if (m_alignment == kLVAlignRight)
            x = inner.left() + inner.width() - width;
        const int y = inner.top() + 1 + static_cast<int>(i) * metrics.height();
        // drawText takes the baseline, hence the ascent added to the top of the line.
        painter.drawText(QPoint(x, y + metrics.ascent()), line);
    }
}

// In a cell 80 wide, x from 74 up means this column's border and x below 6 the border of the
// column before. The right zone is tested first, so it wins where the zones overlap in a cell
// narrower than 12, unless the grid refuses to resize this column.
int32_t CLVLeftNumber::HotColumn(int x) {
    if (!m_resizable || m_kind != kLVColumnHeader) return -1;
    if (x >= width() - kHotZone && m_grid->SendMessage(WM_LVGRID_NOTIFY, kLVCanResizeColumn, m_index))
        return m_index;
    if (x < kHotZone && m_index > 0 && m_grid->SendMessage(WM_LVGRID_NOTIFY, kLVCanResizeColumn, m_index - 1))
        return m_index - 1;
    return -1;
}

int32_t CLVLeftNumber::GridX(const QPoint& point) const {
    QWidget* client = m_grid->Client();
    return client->mapFromGlobal(mapToGlobal(point)).x();
}

// A drag sends each position twice, first to show the band and then to remove it, so the calls
// must stay paired.
void CLVLeftNumber::Band(int32_t x) {
    LVCellInfo info;
    info.point.x = x;
    m_grid->SendMessage(WM_LVGRID_NOTIFY, kLVTrackingBand, reinterpret_cast<LPARAM>(&info));
}

void CLVLeftNumber::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    // The border test comes first, so a press that starts a resize does not also select the
    // column.
    const int32_t column = HotColumn(point.x());
    if (column >= 0) {
        m_resizeColumn = column;
        m_dragStart = m_lastDrag = point;
        Band(GridX(point));
        return;
    }
    if (m_kind == kLVRowHeader)
        m_grid->SendMessage(WM_LVGRID_NOTIFY, kLVSelectRowHeader, m_index);
    else if (m_kind == kLVColumnHeader)
        m_grid->SendMessage(WM_LVGRID_NOTIFY, kLVSelectColumnHeader, m_index);
    update();
}

void CLVLeftNumber::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (m_resizeColumn >= 0) {
        Band(GridX(m_lastDrag));
        Band(GridX(point));
        m_lastDrag = point;
        return;
    }
    if (m_grid->HasCapture()) {
        // A header selection holds the mouse: dragging over the grid extends it.
        m_grid->OnMouseMove(m_grid->Client()->mapFromGlobal(mapToGlobal(point)));
        return;
    }
    setCursor(HotColumn(point.x()) >= 0 ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

void CLVLeftNumber::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    if (m_resizeColumn >= 0) {
        // The band goes before the owner decides, so a refused width leaves no trace.
        Band(GridX(m_lastDrag));
        LVCellInfo info;
        info.column = m_resizeColumn;
        // The drag distance, not a position: a press at 78 released at 98 sends 20, and a drag to
        // the left sends a negative number. point.y carries the release position as an x in the
        // grid.
        info.point.x = point.x() - m_dragStart.x();
        info.point.y = GridX(point);
        // Cleared before the message goes out, so that whatever is done in answer finds no drag
        // still under way.
        m_resizeColumn = -1;
        setCursor(Qt::ArrowCursor);
        m_grid->SendMessage(WM_LVGRID_NOTIFY, kLVColumnResized, reinterpret_cast<LPARAM>(&info));
        return;
    }
    if (m_grid->HasCapture()) m_grid->OnLButtonUp();
}
