// A host window as code outside the host's window layer sees it. The plug-ins are shared
// libraries with their own copy of this layer and no window code: the window handle the host
// hands them is the address of a WindowLink that the host made for one of its windows, and a
// plug-in sends messages and shows message boxes through it. Both sides compile this one layout,
// so nothing but the handle has to cross the library boundary.
#pragma once

#include <cstdint>

#include "platform/core/message_box.h"

namespace platform {

struct WindowLink {
    // kWindowLinkMagic while the link is alive; a handle that is not a link is never called.
    uint32_t magic = 0;
    // Delivers a message to the window synchronously and answers with its result.
    intptr_t (*send)(WindowLink& link, uint32_t message, uintptr_t wParam, intptr_t lParam) = nullptr;
    // Shows a modal message box owned by the window and answers the pressed button.
    int32_t (*messageBox)(WindowLink& link, const MessageBoxRequest& request) = nullptr;
    // The host's own window behind the link.
    void* window = nullptr;
};

inline constexpr uint32_t kWindowLinkMagic = 0x4B4E4C57; // "WLNK"

// Sends a message through the link a window handle stands for; 0 when the handle is null or
// not a live link.
intptr_t SendWindowMessage(void* handle, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Shows a message box owned by the window of the handle. Without a live link the box is shown
// without an owner through ShowMessageBox.
int32_t ShowOwnedMessageBox(void* handle, const MessageBoxRequest& request);

} // namespace platform
