// Where a window stands: its show state and its normal (restored) rectangle, read from and
// applied to a widget. Rectangles are the widget's geometry in screen coordinates (top-level
// windows) or parent coordinates (child windows), right and bottom exclusive.
// Window systems that do not let a program place its top-level windows (Wayland) keep their
// own choice of position: size and show state are still applied there.
#pragma once

#include <QRect>
#include <cstddef>
#include <cstdint>

class QWidget;

#include "platform/gdi/point_rect.h"

#pragma pack(push, 1)
struct WINDOWPLACEMENT {
    uint32_t length;
    uint32_t flags;
    uint32_t showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
#pragma pack(pop)
static_assert(sizeof(WINDOWPLACEMENT) == 44);
static_assert(offsetof(WINDOWPLACEMENT, showCmd) == 8);
static_assert(offsetof(WINDOWPLACEMENT, rcNormalPosition) == 28);

// Fills showCmd (SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED) and
// rcNormalPosition; flags and the minimised and maximised positions are 0 and -1.
bool GetWindowPlacement(const QWidget* window, WINDOWPLACEMENT* placement);
// Gives the window its normal rectangle and show state.
bool SetWindowPlacement(QWidget* window, const WINDOWPLACEMENT* placement);
// Moves a window keeping its size, its geometry's corner to (left, top) as GetWindowPlacement
// gives it (for a top-level window the inside, below its title bar, kept inside the screen as
// far as it fits); nothing for top-level windows where the window system decides.
void MoveWindowTo(QWidget* window, int32_t left, int32_t top);
// Shows, hides, minimises or maximises a window by show command.
void ShowWindow(QWidget* window, int32_t showCmd);

namespace platform {
// The primary screen from (0, 0), as wide and high as it is; 1024 x 768 when no screen is known.
QRect PrimaryScreenRect();
// Whether the window system lets a program place its top-level windows.
bool CanPlaceTopLevelWindows();
} // namespace platform
