/*
 * Checks how the message box handler is swapped and what answers when none is installed. The
 * handler is process-wide, so the test keeps the one it found and works through install, show and
 * uninstall in that order.
 */
#include <gtest/gtest.h>

#include "platform/core/message_box.h"

namespace message_box_test {

namespace {

int32_t AnswerCancel(const platform::MessageBoxRequest&) {
    return platform::kMessageCancel;
}

TEST(MessageBox, InstalledHandlerAnswersAndDefaultIsRestored) {
    const platform::MessageBoxHandler previous = platform::SetMessageBoxHandler(&AnswerCancel);
    // OkCancel tells the two paths apart: the handler answers Cancel, the default Ok.
    const platform::MessageBoxRequest request{"Testo", "Titolo", platform::MessageButtons::OkCancel,
                                              platform::MessageIcon::None, nullptr};
    EXPECT_EQ(platform::ShowMessageBox(request), platform::kMessageCancel);
    EXPECT_EQ(platform::SetMessageBoxHandler(previous), &AnswerCancel);
    platform::SetMessageBoxHandler(nullptr);
    // Without a window layer the box is written to stderr and answered with its first button.
    EXPECT_EQ(platform::ShowMessageBox(request), platform::kMessageOk);
    // A second button set shows that the default follows the request and is not a fixed Ok.
    EXPECT_EQ(platform::ShowMessageBox({"Domanda", "Titolo", platform::MessageButtons::YesNo,
                                        platform::MessageIcon::Question, nullptr}),
              platform::kMessageYes);
}

} // namespace

} // namespace message_box_test
