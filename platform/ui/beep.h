// The warning sound of a refused input (a wrong character in an edit, a refused command).
#pragma once

#include <cstdint>

#include "platform/ui/window_messages.h"

// Sounds the bell of the window system. The kind (MB_ICONEXCLAMATION, ...) is kept for callers;
// every kind gives the same sound here.
void MessageBeep(UINT kind);

namespace platform {
// Beeps since the process started; tests read it to see that a refusal was signalled.
int64_t MessageBeepCount();
} // namespace platform
