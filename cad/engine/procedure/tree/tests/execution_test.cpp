// Runs of small procedures built in code, checked on the module's variables afterwards: loops with
// EXIT and CYCLE, IF chains, selectors, assignments of scalars and arrays, and run-time errors.
#include <gtest/gtest.h>

#include <climits>

#include "cad/engine/database/view_record.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"
#include "cad/services/message_peek.h"

namespace execution_test {

namespace {

using treetest::ProcedureTree;
using treetest::VariableEntry;

class Runs : public ProcedureTree {
  protected:
    void SetUp() override {
        ProcedureTree::SetUp();
        i = IntVariable(u"I");
        n = IntVariable(u"N");
        s = IntVariable(u"S");
    }
    // DO I = start, end, step with N = N + 1 and S = S + I in its body.
    CCADPBloccoDO* CountingLoop(const std::string& start, const std::string& end,
                                const std::string& step = "1") {
        CCADPBloccoDO* loop = Do(*root, i, start, end, step);
        Assign(*loop, n, "N + 1");
        Assign(*loop, s, "S + I");
        return loop;
    }
    int32_t i = 0, n = 0, s = 0;
};

TEST_F(Runs, DoLoopsLeaveTheLastCompletedPassInTheirVariable) {
    struct Row {
        const char* start;
        const char* end;
        const char* step;
        int32_t passes, sum, last;
    };
    const Row cases[] = {
        {"1", "3", "1", 3, 6, 3},     {"5", "1", "1", 0, 0, 0},
        {"1.9", "3.7", "1", 3, 6, 3}, // real bounds are truncated: 1, 2, 3
        {"1", "10", "4", 3, 15, 9},   {"-2", "0", "1", 3, -3, 0},
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(std::string(c.start) + ", " + c.end + ", " + c.step);
        root->ResetToEmpty();
        SetInt(n, 0);
        SetInt(s, 0);
        SetInt(i, 77);
        CountingLoop(c.start, c.end, c.step);
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Int(n), c.passes);
        EXPECT_EQ(Int(s), c.sum);
        EXPECT_EQ(Int(i), c.last);
    }
}

TEST_F(Runs, ExitAtTheThirdPassLeavesTheSecond) {
    CCADPBloccoDO* loop = CountingLoop("1", "10");
    CCADPIfThen* third = If(*loop, "I == 3");
    Make<CCADPBreakDO>(*third, kNodoBreakDO);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(i), 2);
    EXPECT_EQ(Int(n), 3);
}

TEST_F(Runs, CycleSkipsTheRestOfThePassAndKeepsCounting) {
    CCADPBloccoDO* loop = Do(*root, i, "1", "5");
    CCADPIfThen* even = If(*loop, "I / 2 * 2 == I");
    Make<CCADPCycleDO>(*even, kNodoCycleDO);
    Assign(*loop, s, "S + I");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(s), 1 + 3 + 5);
    EXPECT_EQ(Int(i), 5);
}

TEST_F(Runs, CycleInACaseInsideADoReachesTheLoop) {
    CCADPBloccoDO* loop = Do(*root, i, "1", "4");
    CCADPSelettore* selector = Selector(*loop, "I");
    CCADPCase* two = Case(*selector, {2});
    Make<CCADPCycleDO>(*two, kNodoCycleDO);
    Assign(*loop, s, "S + I");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(s), 1 + 3 + 4);
}

TEST_F(Runs, ABodyThatSetsTheVariablePastTheEndEndsTheLoop) {
    CCADPBloccoDO* loop = CountingLoop("1", "5");
    Assign(*loop, i, "10");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(n), 1);
    EXPECT_EQ(Int(i), 10);
}

TEST_F(Runs, ALoopEndingAtTheLargestIntegerEnds) {
    CountingLoop("2147483646", "2147483647");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(n), 2);
    EXPECT_EQ(Int(i), INT_MAX);
}

TEST_F(Runs, AStepThatNeverReachesTheEndIsAnIntegerOverflowBeforeTheFirstPass) {
    for (const char* step : {"0", "-1"}) {
        SCOPED_TRACE(step);
        root->ResetToEmpty();
        SetInt(n, 0);
        SetInt(i, 77);
        CountingLoop("1", "3", step);
        EXPECT_EQ(Run(), kRunOverflowIntero);
        EXPECT_EQ(Int(n), 0);
        EXPECT_EQ(Int(i), 77);
    }
    // Counting down from a start above the end simply does not run.
    root->ResetToEmpty();
    CountingLoop("3", "1", "-1");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(n), 0);
}

TEST_F(Runs, ALoopOverAnArrayCountsInAnElementThatExists) {
    // Bounds 0..2 hold element 0; bounds 3..5 do not, so the lower bound's element counts.
    const int32_t zero = Variable(VariableEntry(kVariabileIntera, 1, 0, 2), u"Z");
    const int32_t high = Variable(VariableEntry(kVariabileIntera, 1, 3, 5), u"H");
    CCADPBloccoDO* outer = Do(*root, zero, "1", "2");
    Do(*outer, high, "4", "6");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(zero, 0), 2);
    EXPECT_EQ(Int(zero, 1), 0);
    EXPECT_EQ(Int(high, 0), 6);
    EXPECT_EQ(Int(high, 1), 0);
    EXPECT_EQ(Int(high, 2), 0);
}

TEST_F(Runs, EscOrTheDrawingInterruptionStopsALoopRunWithoutAWindow) {
    CountingLoop("1", "1000000");
    const CADPeekMessageHook before = SetCADPeekMessageHook(
        [](void*, uintptr_t, uint32_t low, uint32_t, uint32_t) { return int32_t{low == 0x0100}; });
    EXPECT_EQ(Run(), kRunInterrotto);
    SetCADPeekMessageHook(before);
    EXPECT_EQ(Int(n), 0);

    int32_t stop = 1;
    StoreValueGRC(*module, &stop, kGRCValoreStop);
    EXPECT_EQ(Run(), kRunInterrotto);
    EXPECT_EQ(Int(n), 1);
}

TEST_F(Runs, ABlockWhoseVariableIsGoneEndsTheRunWithSymbolNotFound) {
    CCADPAssegnazione* assignment = Assign(*root, n, "1");
    assignment->varCode = 999;
    EXPECT_EQ(Run(), kRunSimboloNonTrovato);
    root->ResetToEmpty();
    CCADPBloccoDO* loop = Do(*root, i, "1", "2");
    loop->varCode = 0;
    EXPECT_EQ(Run(), kRunSimboloNonTrovato);
}

TEST_F(Runs, AssignmentsConvertToTheTargetType) {
    const int32_t real = Variable(VariableEntry(kVariabileReale), u"R");
    const int32_t logical = Variable(VariableEntry(kVariabileLogica), u"L");
    const int32_t text = Variable(VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 3), u"T");
    Assign(*root, n, "2.9");
    Assign(*root, real, "2.9");
    Assign(*root, text, "\"abcdef\"");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(n), 2);
    EXPECT_EQ(Real(real), 2.9);
    EXPECT_EQ(std::memcmp(Value(text), u"abc", 6), 0);

    root->ResetToEmpty();
    Assign(*root, logical, "2.9");
    EXPECT_EQ(Run(), kRunTipiIncompatibili);
}

TEST_F(Runs, AnAssignmentToAMatrixElementStoresFirstIndexFastest) {
    const int32_t a = Variable(VariableEntry(kVariabileIntera, 2, 1, 3, 1, 4), u"A");
    Assign(*root, a, "7", "2", "3");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(a, (3 - 1) * 3 + (2 - 1)), 7);

    root->ResetToEmpty();
    Assign(*root, a, "7", "4", "1");
    EXPECT_EQ(Run(), kRunIndiceFuoriLimiti);
    root->ResetToEmpty();
    Assign(*root, a, "7", "1");
    EXPECT_EQ(Run(), kRunDichiarazioneArray);
}

TEST_F(Runs, IfChainsRunTheFirstBranchThatHolds) {
    struct Row {
        int32_t x;
        int32_t branch;
    };
    for (const Row& c : {Row{1, 1}, Row{2, 2}, Row{3, 3}}) {
        SCOPED_TRACE(c.x);
        root->ResetToEmpty();
        SetInt(i, c.x);
        Assign(*If(*root, "I == 1"), n, "1");
        Assign(*ElseIf(*root, "I == 2"), n, "2");
        Assign(*Else(*root), n, "3");
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Int(n), c.branch);
    }
}

TEST_F(Runs, ATrueIfLeavesTheElseIfConditionUnevaluated) {
    // The ELSE IF's condition would divide by zero.
    Assign(*If(*root, "1"), n, "1");
    Assign(*ElseIf(*root, "1 / 0 == 1"), n, "2");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(n), 1);
}

TEST_F(Runs, ADisabledIfCountsAsFalse) {
    CCADPIfThen* branch = If(*root, "1");
    Assign(*branch, n, "1");
    branch->flags |= kFlagNodoDisabilitato;
    Assign(*Else(*root), n, "3");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(n), 3);
}

TEST_F(Runs, NestedIfsAndRealConditions) {
    CCADPIfThen* outer = If(*root, "I == 0");
    CCADPIfThen* inner = If(*outer, "N == 0");
    Assign(*inner, s, "5");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(s), 5);
    root->ResetToEmpty();
    If(*root, "2.5");
    EXPECT_EQ(Run(), kRunTipiIncompatibili);
}

TEST_F(Runs, SelectorsRunTheCaseThatListsTheValueElseTheDefault) {
    struct Row {
        const char* value;
        int32_t ran;
    };
    const Row cases[] = {{"3", 3}, {"4", 9}, {"3.8", 3}, {"2", 1}};
    for (const Row& c : cases) {
        SCOPED_TRACE(c.value);
        root->ResetToEmpty();
        SetInt(n, 0);
        CCADPSelettore* selector = Selector(*root, c.value);
        Assign(*Case(*selector, {1, 2}), n, "1");
        Assign(*Case(*selector, {3}), n, "3");
        Assign(*Case(*selector, {}), n, "9");
        Assign(*Case(*selector, {2}), n, "2");
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Int(n), c.ran);
        EXPECT_EQ(selector->HasDefaultCase(), 1);
    }
}

TEST_F(Runs, ADisabledMatchingCaseRunsNothing) {
    CCADPSelettore* selector = Selector(*root, "1");
    CCADPCase* one = Case(*selector, {1});
    Assign(*one, n, "1");
    one->flags |= kFlagNodoDisabilitato;
    Assign(*Case(*selector, {}), n, "9");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(n), 0);
    root->ResetToEmpty();
    Selector(*root, "\"x\"");
    EXPECT_EQ(Run(), kRunTipiIncompatibili);
}

TEST_F(Runs, AnExitOutsideAnyLoopEndsTheRun) {
    Make<CCADPBreakDO>(*root, kNodoBreakDO);
    Assign(*root, n, "1");
    EXPECT_EQ(Run(), kRunExit);
    EXPECT_EQ(Int(n), 0);
}

TEST_F(Runs, AnErrorEndsTheRunAndKeepsWhatWasStoredBefore) {
    Assign(*root, n, "4");
    Assign(*root, s, "1 / 0");
    Assign(*root, i, "5");
    EXPECT_EQ(Run(), kRunDivisioneZero);
    EXPECT_EQ(Int(n), 4);
    EXPECT_EQ(Int(i), 0);
}

} // namespace

} // namespace execution_test
