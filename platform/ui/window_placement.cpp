#include "platform/ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/ui/window_messages.h"

namespace {

QRect NormalRect(const QWidget* window) {
    if (window->isWindow() && (window->isMaximized() || window->isMinimized() || window->isFullScreen())) {
        const QRect normal = window->normalGeometry();
        if (normal.isValid()) return normal;
    }
    return window->geometry();
}

} // namespace

bool GetWindowPlacement(const QWidget* window, WINDOWPLACEMENT* placement) {
    if (!window || !placement) return false;
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = 0;
    if (window->isMinimized())
        placement->showCmd = SW_SHOWMINIMIZED;
    else if (window->isMaximized())
        placement->showCmd = SW_SHOWMAXIMIZED;
    else
        placement->showCmd = SW_SHOWNORMAL;
    placement->ptMinPosition = {-1, -1};
    placement->ptMaxPosition = {-1, -1};
    const QRect normal = NormalRect(window);
    placement->rcNormalPosition = {normal.left(), normal.top(), normal.left() + normal.width(),
                                   normal.top() + normal.height()};
    return true;
}

void MoveWindowTo(QWidget* window, int32_t left, int32_t top) {
    if (!window || (window->isWindow() && !platform::CanPlaceTopLevelWindows())) return;
    // The position is the geometry's, as GetWindowPlacement gives it: for a top-level window the
    // inside below its title bar. Moving the window itself would put its frame there, and every
    // stored and restored position would come back one title bar lower.
    // A top-level window stays inside the screen as far as it fits.
    if (window->isWindow()) {
        const QRect screen = platform::PrimaryScreenRect();
        const QSize size = window->size();
        left = std::max(screen.left(), std::min(left, screen.left() + screen.width() - size.width()));
        top = std::max(screen.top(), std::min(top, screen.top() + screen.height() - size.height()));
        window->setGeometry(QRect(QPoint(left, top), size));
    } else
        window->move(left, top);
}

void ShowWindow(QWidget* window, int32_t showCmd) {
    if (!window) return;
    switch (showCmd) {
    case SW_HIDE:
        window->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        window->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        window->showMaximized();
        break;
    default:
        window->showNormal();
        break;
    }
}

bool SetWindowPlacement(QWidget* window, const WINDOWPLACEMENT* placement) {
    if (!window || !placement) return false;
    const RECT& r = placement->rcNormalPosition;
    const int width = std::max(0, r.right - r.left);
    const int height = std::max(0, r.bottom - r.top);
    const bool maximized = window->isMaximized();
    if (maximized) window->showNormal();
    if (window->isWindow() && !platform::CanPlaceTopLevelWindows())
        window->resize(width, height);
    else
        window->setGeometry(r.left, r.top, width, height);
    const auto showCmd = static_cast<int32_t>(placement->showCmd);
    if (showCmd == SW_HIDE) {
        window->hide();
        return true;
    }
    // A window not yet shown takes its state when its owner shows it; only a maximised or
    // minimised state is noted now.
    if (!window->isVisible() && window->isWindow()) {
        Qt::WindowStates state = window->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
        if (showCmd == SW_SHOWMAXIMIZED)
            state |= Qt::WindowMaximized;
        else if (showCmd == SW_SHOWMINIMIZED || showCmd == SW_MINIMIZE)
            state |= Qt::WindowMinimized;
        window->setWindowState(state);
        return true;
    }
    ShowWindow(window, showCmd);
    return true;
}

namespace platform {

QRect PrimaryScreenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize();
    if (size.width() <= 0 || size.height() <= 0) return QRect(0, 0, 1024, 768);
    return QRect(QPoint(0, 0), size);
}

bool CanPlaceTopLevelWindows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
}

} // namespace platform
