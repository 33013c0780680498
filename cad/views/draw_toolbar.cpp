/*
 * Runs a toolbar whose buttons can open a floating grid of further commands, picked by dragging
 * onto one or by a second click. A left press caught by the event filter opens the flyout
 * registered for that button's command; moves then reach the flyout in its own coordinates to keep
 * one button hot, and the release either leaves it open or closes it and posts the hot command to
 * the frame. m_pFlyout is the state that ties this together: while it is set, the bar's mouse
 * handlers serve the flyout instead of the bar. Flyouts must be registered before the press that
 * needs them, and the layer box goes in after the buttons are loaded.
 */
#include "cad/views/draw_toolbar.h"

#include <QAction>
#include <QGridLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QToolButton>
#include <QWidgetAction>
#include <cmath>

#include "cad/views/cad_messages.h"
#include "cad/views/layer_box.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/menu.h"

namespace {

constexpr int kLayerGapWidth = 12;
constexpr int kLayerBoxWidth = 250;
constexpr int kLayerListHeight = 400;
constexpr int kFlyoutBorder = 2;
// The wParam with which WM_CAD_TOOLBARS asks a flyout for its hover count.
constexpr WPARAM kHoverCountRequest = 10;

} // namespace

// Picks the row count that brings n / (2 * rows) closest to 1.5, which is about three buttons to a
// row. Three and four are set apart because the search would give them a single row.
int32_t FlyoutRows(int32_t buttons) {
    if (buttons == 3 || buttons == 4) return 2;
    const double n = buttons;
    double d = n / 2;
    if (d < 1.5) return 1;
    int32_t j = 1;
    double f = 0;
    for (;; ++j) {
        // Here d is the ratio for j rows and f the one for j + 1, so the loop stops with 1.5
        // between them and the nearer wins, a tie going to fewer rows. For 8 buttons d = 2 at two
        // rows and f = 1.33 at three, giving 3; for 7 they are 1.75 and 1.17, giving 2.
        f = n / (2.0 * (j + 1));
        if (f < 1.5) break;
        d = f;
    }
    return j + (std::fabs(d - 1.5) > std::fabs(f - 1.5) ? 1 : 0);
}

// ---- the toolbar ----------------------------------------------------------------------------

CCADToolBar::CCADToolBar(CFrameWnd* frame, UINT barId) : CToolBar(frame, barId) {}

// The flyout is parented to the frame or above it, not to this bar, so Qt would not remove it
// along with the bar.
CCADToolBar::~CCADToolBar() {
    CloseFlyout();
}

// An unknown resource is refused before anything is touched, so the bar keeps its present buttons.
BOOL CCADToolBar::LoadToolBar(UINT resourceId) {
    if (!FindToolbarResource(resourceId)) return FALSE;
    CloseFlyout();
    // The gap and the layer box go with their places; the main window makes the box again.
    for (QAction* action : actions())
        if (qobject_cast<QWidgetAction*>(action)) delete action;
    // A QWidgetAction deletes its widget with itself, so the pointer would dangle; null also makes
    // CreateLayerCombo build a new box.
    m_pLayerBox = nullptr;
    CToolBar::LoadToolBar(resourceId);
    WatchButtons();
    return TRUE;
}

// Mouse events go to the button widgets, not to the bar, so the filter is what lets the bar see a
// press. It has to run again after each load to cover the new buttons; repeating it on the same
// button does not make the filter fire twice.
void CCADToolBar::WatchButtons() {
    for (QAction* action : actions())
        if (QWidget* button = widgetForAction(action)) button->installEventFilter(this);
}

void CCADToolBar::ClearFlyouts() {
    m_aFlyoutCommands.clear();
    m_aFlyoutResources.clear();
}

// The two lists run in parallel, one resource per command. If a command is added twice, the first
// entry is the one OpenFlyout finds.
void CCADToolBar::AddFlyout(UINT command, UINT resource) {
    m_aFlyoutCommands.push_back(command);
    m_aFlyoutResources.push_back(resource);
}

// Needs at least three actions on the bar and otherwise does nothing. The list is copied first, so
// its indices still hold after the removals.
void CCADToolBar::CreateLayerCombo() {
    const QList<QAction*> buttons = actions();
    if (buttons.size() < 3) return;
    // Buttons 1 and 2 give way to a gap and to the box, in their places.
    QAction* next = buttons.size() > 3 ? buttons[3] : nullptr;
    removeAction(buttons[1]);
    removeAction(buttons[2]);
    auto* gap = new QWidget(this);
    gap->setFixedWidth(kLayerGapWidth);
    if (!m_pLayerBox) {
        m_pLayerBox = new CLayerBox(this);
        m_pLayerBox->onLayerChosen = [this](int32_t layer) {
            if (Frame()) Frame()->SendMessage(WM_CAD_NOTIFY, 55, layer);
        };
    }
    m_pLayerBox->setFont(font());
    m_pLayerBox->setFixedWidth(kLayerBoxWidth);
    // Turns the list height in pixels into rows: with a font height of 16 it is 400 / 18 = 22. The
    // lower bound of 1 keeps the divisor valid.
    m_pLayerBox->setMaxVisibleItems(kLayerListHeight / std::max(1, m_pLayerBox->fontMetrics().height() + 2));
    if (next) {
        // Both go in front of the same action, so the gap ends up left of the box (or above it).
        insertWidget(next, gap);
        insertWidget(next, m_pLayerBox);
    } else {
        addWidget(gap);
        addWidget(m_pLayerBox);
    }
    m_pLayerBox->show();
}

bool CCADToolBar::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QToolButton*>(watched);
    if (!button) return CToolBar::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) break;
        // While a flyout is open a button-down starts nothing.
        if (m_pFlyout) return true;
        m_pPressed = button;
        // The event still goes on to the button, so it looks pressed, and one without a flyout
        // clicks as usual.
        m_nPressedButton = static_cast<int>(actions().indexOf(button->defaultAction()));
        OpenFlyout(button);
        break;
    }
    case QEvent::MouseMove:
        // Qt keeps sending the moves of a drag to the button that was pressed, even when the
        // pointer is over the flyout, so they are passed on from here.
        if (m_pFlyout) ForwardMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::MouseButtonRelease:
        if (m_pFlyout && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The release is swallowed so that the button does not fire its own click; it
            // therefore has to be raised by hand.
            button->setDown(false);
            EndFlyout(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        break;
    default:
        break;
    }
    return CToolBar::eventFilter(watched, event);
}

void CCADToolBar::mousePressEvent(QMouseEvent* event) {
    if (m_pFlyout) return;
    CToolBar::mousePressEvent(event);
}

void CCADToolBar::mouseMoveEvent(QMouseEvent* event) {
    if (m_pFlyout) {
        ForwardMove(event->globalPosition().toPoint());
        return;
    }
    CToolBar::mouseMoveEvent(event);
}

void CCADToolBar::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pFlyout && event->button() == Qt::LeftButton) {
        EndFlyout(event->globalPosition().toPoint());
        return;
    }
    CToolBar::mouseReleaseEvent(event);
}

void CCADToolBar::OpenFlyout(QToolButton* button) {
    const UINT command = CommandIdOf(button->defaultAction());
    size_t entry = 0;
    while (entry < m_aFlyoutCommands.size() && m_aFlyoutCommands[entry] != command)
        ++entry;
    if (entry == m_aFlyoutCommands.size()) return; // a plain button
    // The flyout floats over the frame (over the frame's own parent when this bar floats).
    QWidget* parent = Frame();
    if (isFloating() && parent && parent->parentWidget()) parent = parent->parentWidget();
    auto* flyout = new CFlyoutToolBar(this);
    flyout->setParent(parent, Qt::Tool | Qt::FramelessWindowHint);
    // A flyout that fails to load is dropped before m_pFlyout is set, so the bar never counts it
    // as open.
    if (!flyout->LoadToolBar(m_aFlyoutResources[entry])) {
        delete flyout;
        return;
    }
    m_pFlyout = flyout;
    m_nFlyoutResource = m_aFlyoutResources[entry];
    PlaceFlyout(button);
    flyout->show();
    flyout->setFocus();
    flyout->UpdateButtons(Frame());
}

// Works in global coordinates, since the flyout is a window of its own. It is sized first because
// opening upwards or to the left subtracts its height or width. A floating bar always gets it
// directly below the button.
void CCADToolBar::PlaceFlyout(QToolButton* button) {
    CFlyoutToolBar* flyout = m_pFlyout;
    const QSize size = flyout->sizeHint();
    flyout->resize(size);
    const QRect pressed(button->mapToGlobal(QPoint(0, 0)), button->size());
    QPoint at(pressed.left(), pressed.bottom() + 1);
    QWidget* frame = Frame();
    if (!isFloating() && frame) {
        const QRect client(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        const QRect bar(mapToGlobal(QPoint(0, 0)), this->size());
        if (orientation() == Qt::Horizontal) {
            // Downwards from a bar in the upper half of the frame, upwards from one in the lower.
            const bool nearTop = bar.top() - client.top() < client.bottom() - bar.bottom();
            // bottom() is the last pixel row of the button, hence the + 1. Upwards, a button at
            // 900 and a flyout 60 high give 836, which leaves four free rows between them.
            at = QPoint(pressed.left(), nearTop ? pressed.bottom() + 1 : pressed.top() - size.height() - 4);
        } else {
            const bool nearLeft = bar.left() - client.left() < client.right() - bar.right();
            at = QPoint(nearLeft ? pressed.right() + 1 : pressed.left() - size.width() - 8, pressed.top());
        }
    }
    flyout->move(at);
}

void CCADToolBar::ForwardMove(const QPoint& globalPoint) {
    if (!m_pFlyout) return;
    m_pFlyout->setFocus();
    m_pFlyout->OnMouseMove(m_pFlyout->mapFromGlobal(globalPoint));
}

// Decides what a left release means, whether it comes from the button, the bar or the flyout. Over
// the pressed button the flyout stays open; elsewhere it closes, and a command runs if one is hot.
void CCADToolBar::EndFlyout(const QPoint& globalPoint) {
    if (!m_pFlyout) return;
    if (m_pPressed && QRect(m_pPressed->mapToGlobal(QPoint(0, 0)), m_pPressed->size()).contains(globalPoint)) {
        // A click without a drag: the flyout stays and this bar keeps the mouse, so that the
        // next click picks in the flyout; moves without a button reach it too.
        setMouseTracking(true);
        grabMouse();
        return;
    }
    // Read before closing, which clears m_pFlyout. The command is posted, not sent, so it runs
    // after this mouse event has been dealt with.
    const UINT command = m_pFlyout->HotCommand();
    CloseFlyout();
    if (command >= 1 && Frame()) Frame()->PostMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

// May be called with no flyout open. The mouse is released only if this bar holds it, and the
// pointer is cleared before hiding so that anything the hiding sets off finds no open flyout.
void CCADToolBar::CloseFlyout() {
    if (!m_pFlyout) return;
    if (QWidget::mouseGrabber() == this) releaseMouse();
    setMouseTracking(false);
    CFlyoutToolBar* flyout = m_pFlyout;
    m_pFlyout = nullptr;
    m_nFlyoutResource = 0;
    flyout->hide();
    // The flyout may be in the middle of its own event: it goes once that is over.
    flyout->deleteLater();
}

// ---- the flyout -----------------------------------------------------------------------------

CFlyoutToolBar::CFlyoutToolBar(CCADToolBar* owner) : m_pOwner(owner) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("flyout"));
}

// Fills a fresh flyout; OpenFlyout makes a new one each time, so the layout and the lists start
// empty.
BOOL CFlyoutToolBar::LoadToolBar(UINT resourceId) {
    const ToolbarResourceDef* resource = FindToolbarResource(resourceId);
    if (!resource) return FALSE;
    std::vector<const ToolbarButtonDef*> buttons;
    // Entries with id 0 carry no command and take no cell, which also leaves 0 free to mean
    // "nothing hot" in HotCommand.
    for (int i = 0; i < resource->count; ++i)
        if (resource->buttons[i].id != 0) buttons.push_back(&resource->buttons[i]);
    m_nRows = FlyoutRows(static_cast<int32_t>(buttons.size()));
    // Rounds up so that every button has a cell: 7 buttons in 2 rows give 4 columns, filled row by
    // row.
    const int columns = std::max<int>(1, static_cast<int>((buttons.size() + m_nRows - 1) / m_nRows));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kFlyoutBorder, kFlyoutBorder, kFlyoutBorder, kFlyoutBorder);
    grid->setSpacing(0);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const QString tip = ToolbarButtonTip(*buttons[i]);
        auto* button = new QToolButton(this);
        const QIcon icon = CommandIcon(buttons[i]->id);
        button->setIcon(icon.isNull() ? ToolbarButtonGlyph(tip, resource->buttonSize) : icon);
        button->setIconSize(QSize(resource->buttonSize, resource->buttonSize));
        button->setToolTip(tip);
        button->setAutoRaise(true);
        button->setCheckable(true);
        // The flyout itself follows the mouse; its buttons only show the highlight.
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        grid->addWidget(button, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
        m_aButtons.push_back(button);
        m_aCommands.push_back(buttons[i]->id);
    }
    adjustSize();
    return TRUE;
}

void CFlyoutToolBar::UpdateButtons(CFrameWnd* target) {
    for (size_t i = 0; i < m_aButtons.size(); ++i) {
        CCmdUI ui(m_aCommands[i]);
        m_aButtons[i]->setEnabled(QueryCommandUI(target, m_aCommands[i], ui));
    }
}

// Gives -1 outside the flyout, the index on a button and the button count on the border;
// OnMouseMove treats the first and last alike.
int CFlyoutToolBar::ButtonAt(const QPoint& point) const {
    if (!rect().contains(point)) return -1;
    for (size_t i = 0; i < m_aButtons.size(); ++i)
        if (m_aButtons[i]->geometry().contains(point)) return static_cast<int>(i);
    // Inside the bar but on no button (its border): past the last button.
    return static_cast<int>(m_aButtons.size());
}

void CFlyoutToolBar::OnMouseMove(const QPoint& point) {
    // Counts the moves in a row that fell inside; one outside starts it again from 0.
    m_nHoverCount = rect().contains(point) ? m_nHoverCount + 1 : 0;
    const int index = ButtonAt(point);
    // Stopping here while the pointer stays on one button means its prompt is sent once per entry,
    // not at each move.
    if (index == m_nHotButton) return;
    if (m_nHotButton >= 0) m_aButtons[static_cast<size_t>(m_nHotButton)]->setChecked(false);
    if (index < 0 || index >= ButtonCount()) {
        // Off the buttons nothing is picked, so a release there runs nothing.
        m_nHotButton = -1;
        return;
    }
    m_nHotButton = index;
    QToolButton* button = m_aButtons[static_cast<size_t>(index)];
    // A disabled button becomes hot and shows its prompt, but is not highlighted.
    if (button->isEnabled()) button->setChecked(true);
    // The status bar shows the command's prompt.
    if (CFrameWnd* frame = m_pOwner ? m_pOwner->Frame() : nullptr)
        frame->SendMessage(WM_SETMESSAGESTRING, m_aCommands[static_cast<size_t>(index)], 0);
}

UINT CFlyoutToolBar::HotCommand() const {
    if (m_nHotButton < 0 || m_nHotButton >= ButtonCount()) return 0;
    return m_aCommands[static_cast<size_t>(m_nHotButton)];
}

LRESULT CFlyoutToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CAD_TOOLBARS) return wParam == kHoverCountRequest ? m_nHoverCount : 0;
    return CWnd::WindowProc(message, wParam, lParam);
}

void CFlyoutToolBar::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->position().toPoint());
}

// The base class goes first because EndFlyout may hide this flyout and schedule its deletion.
void CFlyoutToolBar::mouseReleaseEvent(QMouseEvent* event) {
    CWnd::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_pOwner) m_pOwner->EndFlyout(event->globalPosition().toPoint());
}

// Once the pointer has left, no further move may arrive here to reset the count.
void CFlyoutToolBar::leaveEvent(QEvent* event) {
    m_nHoverCount = 0;
    CWnd::leaveEvent(event);
}
