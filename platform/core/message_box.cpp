/*
 * Forwards message-box requests to one replaceable handler, so callers get an answer even before a
 * program installs its own. The pointer starts at the default and never becomes null.
 */
#include "platform/core/message_box.h"

#include <cstdio>

namespace platform {
namespace {

int32_t DefaultHandler(const MessageBoxRequest& request) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(request.title.size()), request.title.data(),
                 static_cast<int>(request.text.size()), request.text.data());
    // OkCancel falls under the second case, since its first button is also OK.
    return request.buttons == MessageButtons::YesNo || request.buttons == MessageButtons::YesNoCancel
               ? kMessageYes
               : kMessageOk;
}

MessageBoxHandler g_handler = &DefaultHandler;

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler previous = g_handler;
    g_handler = handler ? handler : &DefaultHandler;
    return previous;
}

int32_t ShowMessageBox(const MessageBoxRequest& request) {
    return g_handler(request);
}

} // namespace platform
