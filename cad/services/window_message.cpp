/*
 * Keeps one delivering hook in a global and forwards messages to it; window id 0 is answered with
 * 0 without reaching the hook.
 */
#include "cad/services/window_message.h"

namespace {

CADWindowMessageHook g_windowMessageHook = nullptr;

} // namespace

CADWindowMessageHook SetCADWindowMessageHook(CADWindowMessageHook hook) {
    const CADWindowMessageHook previous = g_windowMessageHook;
    g_windowMessageHook = hook;
    return previous;
}

intptr_t CADSendWindowMessage(uint32_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!g_windowMessageHook || window == 0) return 0;
    return g_windowMessageHook(window, message, wParam, lParam);
}
