// The program-wide message-box hook. Engine and shell code ask for a modal message box here;
// the program installs the handler that shows it (the window layer), tests install an observer
// that records the request and answers with a preset button.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Button sets and icons keep the numbers of the message-box flags the engines were written for.
enum class MessageButtons : int32_t { Ok = 0, OkCancel = 1, YesNoCancel = 3, YesNo = 4 };
enum class MessageIcon : int32_t {
    None = 0,
    Error = 0x10,
    Question = 0x20,
    Exclamation = 0x30,
    Information = 0x40
};

// The pressed button.
inline constexpr int32_t kMessageOk = 1;
inline constexpr int32_t kMessageCancel = 2;
inline constexpr int32_t kMessageYes = 6;
inline constexpr int32_t kMessageNo = 7;

struct MessageBoxRequest {
    std::string_view text;  // UTF-8
    std::string_view title; // UTF-8
    MessageButtons buttons;
    MessageIcon icon;
    void* owner; // owner window, or nullptr
};

// Shows the box and returns the pressed button.
using MessageBoxHandler = int32_t (*)(const MessageBoxRequest& request);

// Installs a handler and returns the previous one. nullptr restores the default handler, which
// writes title and text to stderr and answers with the first button of the set.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

int32_t ShowMessageBox(const MessageBoxRequest& request);

} // namespace platform
