/*
 * Forwards the engine's message peeks to one replaceable hook.
 */
#include "cad/services/message_peek.h"

namespace {

CADPeekMessageHook g_peekHook = nullptr;

} // namespace

CADPeekMessageHook SetCADPeekMessageHook(CADPeekMessageHook hook) {
    const CADPeekMessageHook previous = g_peekHook;
    g_peekHook = hook;
    return previous;
}

int32_t CADPeekMessage(void* message, uintptr_t window, uint32_t filterMin, uint32_t filterMax,
                       uint32_t removeFlags) {
    // Without a hook the answer is 0 and the caller's message record stays unwritten.
    if (!g_peekHook) return 0;
    return g_peekHook(message, window, filterMin, filterMax, removeFlags);
}
