// The engine's look at the message queue during long loops (a waiting mouse move stops a repaint,
// Esc ends a long fill). The user interface installs the routine that answers it; until then no
// message is ever waiting. Tests install their own.
#pragma once

#include <cstdint>

// Answers whether a message of window (0 = any) with an id in filterMin..filterMax (both 0 = any)
// is waiting, filling the caller's message record when one is; removeFlags says whether it is
// taken from the queue. Nonzero when a message is waiting.
using CADPeekMessageHook = int32_t (*)(void* message, uintptr_t window, uint32_t filterMin,
                                       uint32_t filterMax, uint32_t removeFlags);

// Installs the routine CADPeekMessage calls and returns the one installed before; nullptr brings
// back the default, which answers 0.
CADPeekMessageHook SetCADPeekMessageHook(CADPeekMessageHook hook);

// The five arguments of the platform's message peek, passed to the installed routine unchanged.
int32_t CADPeekMessage(void* message, uintptr_t window, uint32_t filterMin, uint32_t filterMax,
                       uint32_t removeFlags);
