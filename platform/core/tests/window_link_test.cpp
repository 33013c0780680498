/*
 * Checks that messages and boxes reach a window only through a link with the right magic, and that
 * a box without one falls back to the ordinary handler. The callbacks are plain function pointers
 * without captures, so they record what they receive in globals that the test clears first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/window_link.h"

namespace window_link_test {

namespace {

struct Sent {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};
std::vector<Sent> g_sent;
std::vector<void*> g_boxOwners;

intptr_t Record(platform::WindowLink&, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    g_sent.push_back({message, wParam, lParam});
    // Any value but 0 would do, since 0 is the answer for a handle that reaches nothing.
    return 7;
}

int32_t OwnedBox(platform::WindowLink& link, const platform::MessageBoxRequest&) {
    g_boxOwners.push_back(link.window);
    // Cancel here and Ok in UnownedBox show by the answer alone which path a box took.
    return platform::kMessageCancel;
}

int32_t UnownedBox(const platform::MessageBoxRequest& request) {
    g_boxOwners.push_back(request.owner);
    return platform::kMessageOk;
}

TEST(WindowLink, MessagesAndBoxesGoThroughALiveLinkOnly) {
    g_sent.clear();
    g_boxOwners.clear();
    int window = 0;
    platform::WindowLink link{platform::kWindowLinkMagic, &Record, &OwnedBox, &window};
    EXPECT_EQ(platform::SendWindowMessage(&link, 1027, 1, 50), 7);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].message, 1027u);
    EXPECT_EQ(g_sent[0].lParam, 50);

    const platform::MessageBoxRequest request{"1 SPLINE\r\n", "Attenzione", platform::MessageButtons::Ok,
                                              platform::MessageIcon::None, nullptr};
    EXPECT_EQ(platform::ShowOwnedMessageBox(&link, request), platform::kMessageCancel);

    // A null handle, or one that is not a link (a stale or foreign value), reaches nothing; the
    // box is then shown without an owner.
    int notALink[8] = {};
    EXPECT_EQ(platform::SendWindowMessage(nullptr, 1027, 2, 0), 0);
    // The first word is 0 and not the magic, so the function pointers are not read.
    EXPECT_EQ(platform::SendWindowMessage(notALink, 1027, 2, 0), 0);
    EXPECT_EQ(g_sent.size(), 1u);
    const platform::MessageBoxHandler previous = platform::SetMessageBoxHandler(&UnownedBox);
    EXPECT_EQ(platform::ShowOwnedMessageBox(notALink, request), platform::kMessageOk);
    platform::SetMessageBoxHandler(previous);
    // One entry from the owned box, then a null owner from the fallback.
    const std::vector<void*> owners{&window, nullptr};
    EXPECT_EQ(g_boxOwners, owners);
}

} // namespace

} // namespace window_link_test
