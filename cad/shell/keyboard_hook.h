// The program's keyboard hook: it tells the engine whether the Ctrl key is held (program value
// 71), which the drawing commands read while the mouse moves.
#pragma once

#include "platform/ui/window_messages.h"

class QObject;

inline constexpr WPARAM VK_CONTROL = 0x11;
inline constexpr int HC_ACTION = 0;

// One key event: code HC_ACTION, the virtual key, and the key data (bits 0-15 repeat count,
// bit 30 the key was down before, bit 31 the key is going up). For VK_CONTROL it stores 1 into
// program value 71 when the key goes down and 0 when it goes up. The event always goes on to
// its window; the result is 0.
LRESULT KeyboardHookProc(int code, WPARAM key, LPARAM keyData);

// Sets program value 71 from the keyboard as it is now. A key that goes up while a window of
// another program has the keyboard (a system file prompt, say) never reaches the hook, so the
// value is brought back in line when a command starts and when a window of the program is
// activated again.
void SyncCtrlKey();

// The hook installed for the user-interface thread, or nullptr before InstallKeyboardHook.
extern QObject* g_hKeyboardHook;

// Installs the hook on the application object: every key event of the program's windows
// reaches KeyboardHookProc before its window, and the activation of any of its windows brings
// program value 71 in line with the keyboard (SyncCtrlKey). Called once at start-up, after the application
// object exists; it stays until the program ends.
void InstallKeyboardHook();
