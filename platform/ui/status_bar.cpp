/*
 * Lays out, fills and paints a row of panes kept in panes_. Positions are not stored: GetItemRect
 * works them out from the pane widths and the bar's width at each call, and both painting and the
 * partial repaint in SetPaneText rely on it. A change of style or width repaints the whole bar,
 * because other panes may move. OnUpdateCmdUI offers the pane ids, except separators, to the
 * frame's handlers and applies the answers through the same setters.
 */
#include "platform/ui/status_bar.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "platform/ui/frame_wnd.h"
#include "platform/ui/resource_strings.h"

CStatusBar::CStatusBar(QWidget* parent) : QStatusBar(parent), CMessageWnd(this) {
    setSizeGripEnabled(false);
}

CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    std::vector<Pane> panes;
    for (int i = 0; i < count; ++i) {
        Pane pane{ids[i], SBPS_NORMAL, 0, QString()};
        if (ids[i] == ID_SEPARATOR) {
            pane.style = SBPS_NOBORDERS | SBPS_STRETCH;
        } else {
            pane.text = platform::LoadResourceString(static_cast<int32_t>(ids[i]));
            pane.width = TextWidth(pane.text);
        }
        panes.push_back(pane);
    }
    panes_ = std::move(panes);
    update();
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT id) const {
    for (size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].id == id) return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int index) const {
    // 0 stands for an index out of range, but a separator has that id too.
    return index >= 0 && index < GetCount() ? panes_[index].id : 0;
}

QRect CStatusBar::GetItemRect(int index) const {
    if (index < 0 || index >= GetCount()) return {};
    int fixed = kBorder;
    int stretching = 0;
    for (const Pane& pane : panes_) {
        // A pane takes its width, a border on both sides of the text and a gap after it. A
        // stretching pane of width 0 and a pane of width 50 need 2 + 6 + 56 = 64, so a bar 200
        // wide has 136 to spare: the first lies at 2 with width 140, the second at 144 with width
        // 54, ending 2 before the edge.
        fixed += pane.width + 2 * kBorder + kBorder;
        if (pane.style & SBPS_STRETCH) ++stretching;
    }
    const int spare = std::max(0, width() - fixed);
    int x = kBorder;
    bool firstStretch = true;
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& pane = panes_[i];
        int w = pane.width + 2 * kBorder;
        // Only the first stretching pane grows; giving the spare room to a second one as well
        // would push panes past the right edge.
        if ((pane.style & SBPS_STRETCH) && firstStretch) {
            w += spare;
            firstStretch = false;
        }
        if (i == index) return QRect(x, kBorder, w, std::max(0, height() - 2 * kBorder));
        x += w + kBorder;
    }
    return {};
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
    // Out of range, the three outputs keep what the caller put in them.
    if (index < 0 || index >= GetCount()) return;
    id = panes_[index].id;
    style = panes_[index].style;
    width = panes_[index].width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
    if (index < 0 || index >= GetCount()) return;
    panes_[index].id = id;
    panes_[index].style = style;
    panes_[index].width = width;
    update();
}

UINT CStatusBar::GetPaneStyle(int index) const {
    return index >= 0 && index < GetCount() ? panes_[index].style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style) {
    if (index < 0 || index >= GetCount()) return;
    panes_[index].style = style;
    update();
}

QString CStatusBar::GetPaneText(int index) const {
    return index >= 0 && index < GetCount() ? panes_[index].text : QString();
}

BOOL CStatusBar::SetPaneText(int index, const QString& text) {
    if (index < 0 || index >= GetCount()) return FALSE;
    // An unchanged text causes no repaint, which matters because OnUpdateCmdUI may set the same
    // text many times. The pane's width does not follow the text.
    if (panes_[index].text != text) {
        panes_[index].text = text;
        update(GetItemRect(index));
    }
    return TRUE;
}

int CStatusBar::TextWidth(const QString& text) const {
    return QFontMetrics(font()).horizontalAdvance(text);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target) {
    if (!target) return;
    for (int i = 0; i < GetCount(); ++i) {
        const UINT id = panes_[i].id;
        if (id == ID_SEPARATOR) continue;
        CCmdUI ui(id);
        // A pane whose id gets no answer keeps its text and style.
        if (!target->OnCmdMsg(id, &ui)) continue;
        if (ui.m_bTextSet) SetPaneText(i, ui.m_strText);
        const UINT style =
            ui.m_bEnabled ? (panes_[i].style & ~SBPS_DISABLED) : (panes_[i].style | SBPS_DISABLED);
        // SetPaneStyle repaints the whole bar, so it is called for real changes only.
        if (style != panes_[i].style) SetPaneStyle(i, style);
    }
}

LRESULT CStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) {
        // A null lParam clears the text; without panes nothing changes, yet the answer is still
        // TRUE.
        SetPaneText(0, lParam ? QString::fromUtf8(reinterpret_cast<const char*>(lParam)) : QString());
        return TRUE;
    }
    return CMessageWnd::WindowProc(message, wParam, lParam);
}

QSize CStatusBar::sizeHint() const {
    // Four borders make 8 pixels: two lie outside the panes, and two inside them leave 2 pixels
    // above and below the text.
    const int h = QFontMetrics(font()).height() + 4 * kBorder;
    return QSize(200, h);
}

QSize CStatusBar::minimumSizeHint() const {
    return sizeHint();
}

bool CStatusBar::event(QEvent* event) {
    if (DispatchPostedMessage(event)) return true;
    return QStatusBar::event(event);
}

void CStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    for (int i = 0; i < GetCount(); ++i)
        DrawPane(painter, GetItemRect(i), i);
}

void CStatusBar::DrawPane(QPainter& painter, const QRect& rect, int index) {
    const Pane& pane = panes_[index];
    if (!(pane.style & SBPS_NOBORDERS)) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
    }
    painter.setPen(palette().color((pane.style & SBPS_DISABLED) ? QPalette::Disabled : QPalette::Active,
                                   QPalette::WindowText));
    painter.drawText(rect.adjusted(kBorder, 0, -kBorder, 0),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, pane.text);
}

void CStatusBar::mousePressEvent(QMouseEvent* event) {
    // These are the coordinates of GetItemRect, so a derived bar can test the point against a
    // pane's rectangle.
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) OnLButtonDown(point);
    if (event->button() == Qt::RightButton) OnRButtonDown(point);
}
