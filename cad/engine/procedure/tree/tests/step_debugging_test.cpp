// Runs of a tree shown in a procedure window: where the debugger pauses when stepping, what Go,
// Step and Stop do, Esc, the stop block, and a second run started while one is paused.
#include <gtest/gtest.h>

#include "cad/engine/procedure/tree/tests/tree_fixture.h"

namespace step_debugging_test {

namespace {

using treetest::ProcedureTree;
using treetest::ScriptedFrame;

class Debugging : public ProcedureTree {
  protected:
    void SetUp() override {
        ProcedureTree::SetUp();
        i = IntVariable(u"I");
        n = IntVariable(u"N");
        frame = std::make_unique<ScriptedFrame>(*module);
    }
    // Links the tree to the current frame on each call, because a test may have replaced the frame
    // since the last run.
    int32_t RunShown(int32_t state) {
        treetest::ShowIn(*root, frame.get());
        frame->debugState = state;
        return Run();
    }
    int32_t i = 0, n = 0;
    std::unique_ptr<ScriptedFrame> frame;
};

TEST_F(Debugging, SteppingAnEmptyProcedurePausesOnceAtItsEnd) {
    frame->script = {kDebugStep};
    EXPECT_EQ(RunShown(kDebugStep), 0);
    ASSERT_EQ(frame->pauses.size(), 1u);
    EXPECT_EQ(frame->pauses[0], root->children.back());
    // Each pause is announced to the frame, and so is the resumption after it.
    EXPECT_EQ(frame->notices, (std::vector<int32_t>{kDebugNotificaPausa, kDebugNotificaRiprende}));
}

TEST_F(Debugging, SteppingALoopPausesAtEveryBlockOfEveryPass) {
    CCADPBloccoDO* loop = Do(*root, i, "1", "3");
    CCADPAssegnazione* body = Assign(*loop, n, "N + 1");
    CCADPNode* loopEnd = loop->children.back();
    // More steps than the eight pauses need, so the script cannot run out before the loop ends.
    frame->script.assign(20, kDebugStep);
    EXPECT_EQ(RunShown(kDebugStep), 0);
    // The DO itself is paused at once, before the first pass; each of the three passes then pauses
    // at the body and at the loop's end: 1 + 3 * 2 + 1 = 8.
    const std::vector<CCADPNode*> expected = {loop,    body, loopEnd, body,
                                              loopEnd, body, loopEnd, root->children.back()};
    EXPECT_EQ(frame->pauses, expected);
    EXPECT_EQ(Int(n), 3);
}

TEST_F(Debugging, GoRunsToTheEndAndStopEndsTheRun) {
    CCADPBloccoDO* loop = Do(*root, i, "1", "3");
    Assign(*loop, n, "N + 1");
    frame->script = {kDebugGo};
    EXPECT_EQ(RunShown(kDebugStep), 0);
    EXPECT_EQ(frame->pauses.size(), 1u);
    EXPECT_EQ(Int(n), 3);

    SetInt(n, 0);
    // A new frame starts with no pauses recorded, so the count below belongs to this run alone.
    frame = std::make_unique<ScriptedFrame>(*module);
    frame->script = {kDebugStep, kDebugInattivo};
    EXPECT_EQ(RunShown(kDebugStep), kRunInterruzioneDebug);
    EXPECT_EQ(frame->pauses.size(), 2u);
    // The second pause is at the assignment and comes before it runs, so stopping there leaves N
    // at 0.
    EXPECT_EQ(Int(n), 0);
}

TEST_F(Debugging, ADisabledBlockIsPausedAtButDoesNothing) {
    CCADPAssegnazione* off = Assign(*root, n, "5");
    off->flags |= kFlagNodoDisabilitato;
    frame->script.assign(5, kDebugStep);
    EXPECT_EQ(RunShown(kDebugStep), 0);
    // The two pauses are at the disabled block and at the procedure's end.
    ASSERT_EQ(frame->pauses.size(), 2u);
    EXPECT_EQ(frame->pauses[0], off);
    EXPECT_EQ(Int(n), 0);
}

TEST_F(Debugging, AnIdleFrameNeverPausesButEscEndsTheRun) {
    Assign(*root, n, "5");
    EXPECT_EQ(RunShown(kDebugInattivo), 0);
    EXPECT_TRUE(frame->pauses.empty());
    EXPECT_EQ(frame->lastNode, root->children.back());
    frame->escape = true;
    SetInt(n, 0);
    EXPECT_EQ(RunShown(kDebugInattivo), kRunInterrotto);
    // Esc is noticed before the assignment runs, even though the frame is not debugging.
    EXPECT_EQ(Int(n), 0);
}

TEST_F(Debugging, TheStopBlockEndsTheRunBeforeItRuns) {
    Assign(*root, n, "5");
    CCADPAssegnazione* stop = Assign(*root, i, "7");
    frame->stopNode = stop;
    EXPECT_EQ(RunShown(kDebugInattivo), kRunStopBlocco);
    EXPECT_EQ(Int(n), 5);
    EXPECT_EQ(Int(i), 0);
}

TEST_F(Debugging, ARunStartedWhilePausedLeavesThePausedRunsValues) {
    CCADPBloccoDO* loop = Do(*root, i, "1", "3");
    Assign(*loop, n, "N + 1");
    int32_t seenI = -1, seenN = -1;
    // A repaint from the paused run's message loop runs the same tree to its end.
    frame->onPause = [&] {
        // seenI starts at -1 and is set after the inner run, so a later pause does not start
        // another.
        if (seenI >= 0) return;
        EXPECT_EQ(Run(), 0);
        seenI = Int(i);
        seenN = Int(n);
    };
    frame->script = {kDebugGo};
    EXPECT_EQ(RunShown(kDebugStep), 0);
    // Paused at the DO, before its first pass: the repaint's passes are undone.
    EXPECT_EQ(seenI, 0);
    EXPECT_EQ(seenN, 0);
    // The inner run counted N up to 3 and was undone; had its values stayed, the paused run would
    // have gone on to 6.
    EXPECT_EQ(Int(n), 3);
    EXPECT_EQ(Int(i), 3);
}

} // namespace

} // namespace step_debugging_test
