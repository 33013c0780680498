/*
 * Checks that input waiting while a CEngineInputScope is alive can be seen without being
 * delivered. The tests put events in Qt's queue, and ViewPeekMessage answers whether one matches a
 * range of messages, for one window or, with id 0, without naming a window. What it takes from the
 * queue on the way is held back until the scope ends, and the event loop then delivers it in its
 * old order. The last test follows this through the drawing view, where a waiting move interrupts
 * a repaint and afterwards continues the drag.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <vector>

#include "cad/views/input_peek.h"
#include "cad/views/tests/view_fixture.h"
#include "platform/core/pointer_ids.h"

namespace input_peek_test {

namespace {

using viewtest::ViewTest;

constexpr uint32_t kWmMouseMove = 0x0200;

// A widget that lists the input it receives.
class Listener : public QWidget {
  public:
    std::vector<QEvent::Type> received;

  protected:
    void mouseMoveEvent(QMouseEvent*) override { received.push_back(QEvent::MouseMove); }
    void keyPressEvent(QKeyEvent*) override { received.push_back(QEvent::KeyPress); }
};

// Posts the move instead of sending it, so that it waits in the queue as real input would. The
// queue owns the event from here on and deletes it.
void PostMove(QWidget* target, QPoint at) {
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseMove, QPointF(at),
                                                        target->mapToGlobal(QPointF(at)), Qt::NoButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

TEST(InputPeek, AWaitingMoveIsSeenButHeldBackAndDeliveredInOrderAfterwards) {
    Listener widget;
    widget.resize(50, 50);
    widget.setMouseTracking(true);
    widget.show();
    {
        // The inner block ends the scope before the event loop runs; only then may the widget
        // receive the events.
        CEngineInputScope engine;
        QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        PostMove(&widget, {10, 10});
        const auto id = platform::PointerId(&widget);
        EXPECT_EQ(ViewPeekMessage(nullptr, id, kWmMouseMove, kWmMouseMove, 0), 1);
        // Nothing reached the widget while the engine runs.
        EXPECT_TRUE(widget.received.empty());
        // Both events are held, the key too, although the peek asked only for moves: letting the
        // key through or leaving it behind would change the order checked at the end.
        EXPECT_EQ(HeldInputCount(), 2);
        // Another window has nothing waiting.
        QWidget other;
        EXPECT_EQ(ViewPeekMessage(nullptr, platform::PointerId(&other), kWmMouseMove, kWmMouseMove, 0), 0);
    }
    EXPECT_EQ(HeldInputCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.received, (std::vector<QEvent::Type>{QEvent::KeyPress, QEvent::MouseMove}));
}

TEST(InputPeek, APostedWindowMessageWaitsForTheEngineToo) {
    struct Counter : CWnd {
        int seen = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_CAD_NOTIFY) ++seen;
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } window;
    {
        CEngineInputScope engine;
        window.PostMessage(WM_CAD_NOTIFY, 42, 0);
        // The peek looks at the queue while the message is waiting in it. Its answer does not
        // matter here, only that the message is not handled on the way.
        ViewPeekMessage(nullptr, 0, kWmMouseMove, kWmMouseMove, 0);
        EXPECT_EQ(window.seen, 0);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(window.seen, 1);
}

TEST(InputPeek, EscCountsAsAWaitingMove) {
    Listener widget;
    // Declared after the widget and so destroyed before it: the held key is given back while its
    // receiver still exists.
    CEngineInputScope engine;
    QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(ViewPeekMessage(nullptr, 0, kWmMouseMove, kWmMouseMove, 0), 1);
}

// With the range set to key presses, neither a move nor an ordinary key counts, but Esc does. The
// second scope repeats the peek with Esc added, so the different answer is due to that key.
TEST(InputPeek, AKeyFilterSeesEscButNoMove) {
    constexpr uint32_t kWmKeyDown = 0x0100;
    Listener widget;
    {
        CEngineInputScope engine;
        PostMove(&widget, {10, 10});
        QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        EXPECT_EQ(ViewPeekMessage(nullptr, 0, kWmKeyDown, kWmKeyDown, 0), 0);
    }
    CEngineInputScope engine;
    QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(ViewPeekMessage(nullptr, 0, kWmKeyDown, kWmKeyDown, 0), 1);
}

TEST_F(ViewTest, AMouseMoveWaitingDuringAPanRepaintStopsItAndReachesThePanJobAfterwards) {
    // 400 lines in five groups of 80 give the repaint enough objects to notice the waiting move
    // before it is finished.
    for (int i = 0; i < 400; ++i)
        AddLine(0.001 * (i % 80), 0.002 * (i / 80), 0.001 * (i % 80) + 0.01, 0.05);
    view->StartPanJob();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_EQ(view->panJob.GetFeedbackKind(), 2);
    // The move is posted and not sent, so it is still waiting when Repaint starts.
    PostMove(view, {130, 100});
    Repaint();
    EXPECT_EQ(view->drawingComplete, 0);
    // The drag has not seen the move yet, so the view's history has no record; it gets one when
    // the event loop delivers the move.
    EXPECT_FALSE(view->history.HasRecord());
    // The move comes after the repaint: the drag goes on.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->history.HasRecord());
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(130, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->drawingComplete, 1);
}

} // namespace

} // namespace input_peek_test
