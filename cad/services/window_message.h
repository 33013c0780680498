// Synchronous messages from the engine to a window of the program, for the few places where the
// engine asks a window for something (the picture painter asks the view for its decoded pictures).
// Windows are named by the 32-bit id the view record keeps. The user interface installs the
// routine that delivers them; without one every message answers 0.
#pragma once

#include <cstdint>

using CADWindowMessageHook = intptr_t (*)(uint32_t window, uint32_t message, uintptr_t wParam,
                                          intptr_t lParam);

// Installs the delivering routine and returns the one installed before (nullptr: none).
CADWindowMessageHook SetCADWindowMessageHook(CADWindowMessageHook hook);

// Sends the message to the window and returns its answer; 0 when nothing delivers it.
intptr_t CADSendWindowMessage(uint32_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);
