// The program at rest: with a drawing module window open and nothing to do, the idle work (menu and
// toolbar states, the idle prompt) must not make events of its own, or the event loop never sleeps.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include "cad/app/tests/app_test_support.h"

namespace idle_loop_test {

namespace {

using apptest::RunningApp;

// How often the loop went to sleep over a second of a program that had nothing to do, with the
// idle work hooked in as the program's own event loop hooks it.
int LoopPassesInASecond(RunningApp& run) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QObject hooks;
    int passes = 0;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &hooks, [&] {
        ++passes;
        run.app().RunIdle();
    });
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    return passes;
}

TEST(IdleLoop, AnOpenDrawingWindowLetsTheLoopSleep) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CCADFrame* frame = run.OpenModule("Pianta");
    ASSERT_NE(frame, nullptr);
    run.frame().show();
    // Whatever the opening left to do is done first.
    LoopPassesInASecond(run);
    const int passes = LoopPassesInASecond(run);
    // A few timers of the program and of Qt may wake it; an idle pass that makes events of its
    // own wakes it thousands of times.
    EXPECT_LT(passes, 60);
}

} // namespace

} // namespace idle_loop_test
