/*
 * Turns an opaque window handle into a link once its magic matches, then forwards the call to the
 * link's callbacks; otherwise a message answers 0 and a box goes to the ordinary handler.
 */
#include "platform/core/window_link.h"

namespace platform {
namespace {

WindowLink* LiveLink(void* handle) {
    auto* link = static_cast<WindowLink*>(handle);
    return link != nullptr && link->magic == kWindowLinkMagic ? link : nullptr;
}

} // namespace

intptr_t SendWindowMessage(void* handle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    WindowLink* link = LiveLink(handle);
    return link != nullptr && link->send != nullptr ? link->send(*link, message, wParam, lParam) : 0;
}

int32_t ShowOwnedMessageBox(void* handle, const MessageBoxRequest& request) {
    WindowLink* link = LiveLink(handle);
    if (link != nullptr && link->messageBox != nullptr) return link->messageBox(*link, request);
    // The request is const, so the owner is cleared in a copy.
    MessageBoxRequest unowned = request;
    unowned.owner = nullptr;
    return ShowMessageBox(unowned);
}

} // namespace platform
