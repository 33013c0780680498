/*
 * Checks how messages reach a window: a direct send runs the target before it returns, while a
 * posted one waits for the event loop. A recording window stores what it receives, so the tests
 * can compare both the moment and the order of arrival.
 */
#include "platform/ui/wnd.h"

#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>
#include <vector>

namespace wnd_test {

namespace {

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingWnd : public CWnd {
  public:
    using CWnd::CWnd;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        received.push_back({message, wParam, lParam});
        // The answer follows the message, so a sender returning a fixed value would fail: WM_APP +
        // 100 must come back as WM_APP + 101.
        return static_cast<LRESULT>(message) + 1;
    }
    std::vector<Received> received;
};

TEST(Wnd, SendMessageRunsTheTargetAtOnceAndReturnsItsAnswer) {
    RecordingWnd target;
    EXPECT_EQ(target.SendMessage(WM_APP + 100, 7, -3), WM_APP + 101);
    ASSERT_EQ(target.received.size(), 1u);
    EXPECT_EQ(target.received[0].wParam, 7u);
    EXPECT_EQ(target.received[0].lParam, -3);
}

TEST(Wnd, PostMessageArrivesFromTheEventLoopInOrder) {
    RecordingWnd target;
    PostMessage(&target, WM_USER + 3, 1, 10);
    PostMessage(&target, WM_USER + 3, 2, 20);
    EXPECT_TRUE(target.received.empty());
    // Delivers what waits for this target alone, without a running event loop.
    QCoreApplication::sendPostedEvents(&target);
    ASSERT_EQ(target.received.size(), 2u);
    EXPECT_EQ(target.received[0].wParam, 1u);
    EXPECT_EQ(target.received[1].lParam, 20);
}

TEST(Wnd, PlainWidgetsAnswerZeroAndFindChildrenByControlId) {
    RecordingWnd parent;
    auto* button = new QPushButton("+", &parent);
    SetDlgCtrlID(button, 5);
    EXPECT_EQ(parent.GetDlgItem(5), button);
    EXPECT_EQ(parent.GetDlgItem(6), nullptr);
    EXPECT_EQ(SendMessage(button, WM_COMMAND, 0, 0), 0);
    EXPECT_EQ(PostMessage(button, WM_COMMAND, 0, 0), FALSE);
    EXPECT_EQ(MAKEWPARAM(5, BN_CLICKED), 5u);
    // The 3 sits above the low 16 bits, which hold the 5.
    EXPECT_EQ(HIWORD(MAKEWPARAM(5, 3)), 3u);
}

} // namespace

} // namespace wnd_test
