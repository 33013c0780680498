/*
 * Checks how numbers typed in the input bar become points, distances and scales of a running
 * command. A test sets a step with InputNumericSet, which proposes values and coordinate systems,
 * then plays the bar by writing its codes and numbers into the record and calling InputNumeric.
 * Results come back in the record's points and shown values, in the message, and in the remembered
 * values of the view's block, which outlive the step. Where a step names reference points they
 * must be in the point list first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cad/engine/commands/numeric_input.h"
#include "cad/engine/commands/tests/job_fixture.h"
#include "cad/engine/database/engine_values.h"
#include "testsupport/fatal_recorder.h"

namespace numeric_input_test {

namespace {

constexpr double kPi = std::numbers::pi;

class NumericInput : public jobtest::JobFixture {
  protected:
    // r1 and r2 number the entries of the point list from 1, with 0 where no reference is given.
    // The live flag is set by hand after the set-up, because InputNumeric leaves everything alone
    // without it.
    void Step(int32_t subMode, int32_t flags, int32_t r1 = 0, int32_t r2 = 0) {
        InputNumericSet(*module, record(), subMode, flags, r1, r2);
        record().numericInput = kNumericInputLive;
    }
    // What the bar does on a commit: the mode code and the typed values, then the engine.
    int32_t Commit(int32_t code, double t1, double t2 = 0, double t3 = 0) {
        record().barState = code;
        record().barSystem = code;
        record().numericValues[0] = t1;
        record().numericValues[1] = t2;
        record().numericValues[2] = t3;
        int32_t message = 0;
        InputNumeric(nullptr, grc, record(), message);
        return message;
    }
    // barState asks for the refresh and barSystem names the system to show the cursor in; on a
    // commit both carry the same code. message starts at -1 so that an answer of 0 must have been
    // written.
    int32_t Refresh(int32_t system) {
        record().barState = kBarAggiorna;
        record().barSystem = system;
        int32_t message = -1;
        InputNumeric(nullptr, grc, record(), message);
        return message;
    }
    // The Ctrl state lies in the engine values and not in the record, so a test that leaves it at
    // 1 could change the commits of a later one.
    void TearDown() override {
        ValoriPRO().ctrlPremuto = 0;
        JobFixture::TearDown();
    }
};

TEST_F(NumericInput, TypedValuesGiveTheCommandsPoints) {
    // The tens of the code choose the origin (1 the world, 2 reference 1, 3 reference 2) and the
    // units choose orthogonal or polar. Polar values are length, angle in the plane and elevation,
    // in radians: code 22 with 2 and pi gives 10 + 2 * cos(pi) = 8.
    struct Case {
        const char* name;
        int32_t code;
        double t1, t2, t3;
        Vettore3 expected;
    };
    // Entry 1 at (10, 0, 0) is reference point 1, entry 2 at (2, 3, 0) reference point 2.
    const Case cases[] = {
        {"general orthogonal", 11, 4, 5, 6, {4, 5, 6}},
        {"general polar", 12, 2, kPi / 2, 0, {0, 2, 0}},
        {"general polar upwards", 12, 3, 0, kPi / 2, {0, 0, 3}},
        {"relative orthogonal", 21, 5, 5, 0, {15, 5, 0}},
        {"relative polar", 22, 2, kPi, 0, {8, 0, 0}},
        {"incremental orthogonal", 31, 1, 1, 1, {3, 4, 1}},
        {"incremental polar", 32, 1, -kPi / 2, 0, {2, 2, 0}},
    };
    // The list is refilled for every row, since the references are positions in it. The third
    // entry is tentative, and its (7, 7, 0) must not show up in a result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record().pointCount = 0;
        AddPoint({10, 0, 0});
        AddPoint({2, 3, 0});
        AddPoint({7, 7, 0}, false);
        Step(100, 0x1407, 1, 2);
        EXPECT_EQ(Commit(c.code, c.t1, c.t2, c.t3), 0);
        // Sine and cosine of multiples of pi are not exact in doubles, hence the tolerance; the
        // shown value is the typed number itself and is compared exactly.
        EXPECT_NEAR(record().modelPoint.x, c.expected.x, 1e-12);
        EXPECT_NEAR(record().modelPoint.y, c.expected.y, 1e-12);
        EXPECT_NEAR(record().modelPoint.z, c.expected.z, 1e-12);
        EXPECT_NEAR(record().point.x, c.expected.x, 1e-12) << "a 2-D view shows the world point";
        EXPECT_EQ(record().shownPosition[0], c.t1) << "a commit shows the typed values";
    }
}

// Code 122 adds both numbers to reference 1: (10, 0) + (1, 2) = (11, 2). Code 121 carries one
// scalar and no position, so the point goes back from (11, 2) to the tentative entry at (4, 4).
TEST_F(NumericInput, ScalarValuesMoveFromReferenceOrKeepTheCursor) {
    AddPoint({10, 0, 0});
    AddPoint({4, 4, 0}, false);
    Step(200, 0x1220B, 1, 0);
    EXPECT_EQ(Commit(122, 1, 2, 0), 0);
    EXPECT_EQ(record().modelPoint.x, 11);
    EXPECT_EQ(record().modelPoint.y, 2);
    Step(300, 0x1220B, 1, 0);
    EXPECT_EQ(Commit(121, 2.5), 0);
    EXPECT_EQ(record().modelPoint.x, 4) << "a distance leaves the point at the cursor entry";
    EXPECT_EQ(record().modelPoint.y, 4);
}

// Distances must be above zero and scales within a range that excludes 1e-10 and 2e9. The NaN rows
// matter because NaN compares false with everything: a check written as "value <= 0" would accept
// it.
TEST_F(NumericInput, RefusedValuesChangeNothing) {
    struct Case {
        int32_t subMode;
        double typed;
        int32_t message;
    };
    const Case cases[] = {
        {300, 0.0, kMsgValoreNonPositivo},
        {301, -1.0, kMsgValoreNonPositivo},
        {600, 1e-10, kMsgScalaNonAmmessa},
        {700, 2e9, kMsgScalaNonAmmessa},
        {701, 0.0, kMsgScalaNonAmmessa},
        {600, std::nan(""), kMsgScalaNonAmmessa},
        {300, std::nan(""), kMsgValoreNonPositivo},
    };
    AddPoint({1, 1, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subMode);
        Step(c.subMode, 0x1220B, 1, 0);
        // 9 and 77 are marks that the commit would overwrite if it went on after refusing the
        // value.
        record().modelPoint = {9, 9, 9};
        record().shownPosition[0] = 77;
        const ValoriRicordati before = LeggiValoriRicordati(grc);
        EXPECT_EQ(Commit(121, c.typed), c.message);
        EXPECT_EQ(record().modelPoint.x, 9);
        EXPECT_EQ(record().shownPosition[0], 77);
        const ValoriRicordati after = LeggiValoriRicordati(grc);
        // Comparing the bytes covers all remembered slots at once, not just the one of this
        // sub-mode.
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    }
}

TEST_F(NumericInput, ACommitIsProposedToTheNextStepOfTheSameSubMode) {
    AddPoint({0, 0, 0});
    Step(300, 0x1220B, 1, 0);
    EXPECT_EQ(record().numericValues[0], 0) << "nothing remembered yet";
    // A refresh checks the proposed value just as a commit checks a typed one.
    EXPECT_EQ(Refresh(21), kMsgValoreNonPositivo) << "a proposed 0 is refused until a value is typed";
    Commit(121, 2.5);
    Step(300, 0x1220B, 1, 0);
    EXPECT_EQ(record().numericValues[0], 2.5);
    Step(301, 0x1220B, 1, 0);
    EXPECT_EQ(record().numericValues[0], 0);

    // Sub-mode 701 inverts on both ways: 4 is stored as 1 / 4 = 0.25 and proposed again as 1 /
    // 0.25 = 4. An empty slot has no reciprocal, so it needs the fallback of 1.
    Step(701, 0x1220B, 1, 0);
    EXPECT_EQ(record().numericValues[0], 1) << "an unset scale is proposed as 1";
    Commit(121, 4);
    EXPECT_EQ(LeggiValoriRicordati(grc).s701, 0.25) << "the zoom slot holds the reciprocal";
    Step(701, 0x1220B, 1, 0);
    EXPECT_EQ(record().numericValues[0], 4);

    Commit(11, 3, 0, 0); // a general point still remembers the typed scalar of 701
    Step(100, 0x1101);
    EXPECT_EQ(record().numericValues[0], 0) << "sub-mode 100 always starts at zero";
}

TEST_F(NumericInput, ProposedModeCodesAndSystemsFollowTheKeyFlags) {
    // The low byte of the flags is the mask of allowed systems. The hex digits above it build the
    // proposed code: the third from the right, 1, 2 or 4, gives tens of 1, 2 or 3, the fourth
    // gives the units and the fifth the hundreds. So 0x1240F gives 132 and mask 15.
    struct Case {
        int32_t flags, proposed, allowed;
    };
    const Case cases[] = {{0x1101, 11, 1}, {0x1203, 21, 3},    {0x1407, 31, 7},    {0x2203, 22, 3},
                          {0x2407, 32, 7}, {0x1120B, 121, 11}, {0x1220B, 122, 11}, {0x1240F, 132, 15}};
    for (const Case& c : cases) {
        Step(200, c.flags);
        EXPECT_EQ(record().proposedSystem, c.proposed) << std::hex << c.flags;
        EXPECT_EQ(record().allowedSystems, c.allowed) << std::hex << c.flags;
        EXPECT_EQ(record().barState, 0);
        EXPECT_EQ(record().numericMode, 200);
    }
}

TEST_F(NumericInput, RememberedScalesOutOfRangeAndDamagedValuesAreProposedSafely) {
    // Written straight into the view's block, as a commit would refuse such values. On proposal a
    // bad scale falls back to 1 and a bad coordinate to 0.
    ValoriRicordati v{};
    v.s600_700 = 0;
    v.s601 = 5e9;
    v.s200[0] = std::nan("");
    ScriviValoriRicordati(grc, v);
    Step(600, 0x1220B);
    EXPECT_EQ(record().numericValues[0], 1);
    Step(601, 0x1220B);
    EXPECT_EQ(record().numericValues[0], 1);
    Step(200, 0x1220B);
    EXPECT_EQ(record().numericValues[0], 0);
}

TEST_F(NumericInput, RefreshShowsTheCursorInTheBarsSystem) {
    AddPoint({1, 1, 0});
    AddPoint({4, 5, 0}, false);
    Step(100, 0x1407, 1, 0);
    Refresh(21);
    EXPECT_EQ(record().shownPosition[0], 3);
    EXPECT_EQ(record().shownPosition[1], 4);
    Refresh(22);
    EXPECT_DOUBLE_EQ(record().shownPosition[0], 5);
    EXPECT_DOUBLE_EQ(record().shownPosition[1], std::atan2(4.0, 3.0));

    // Moves the tentative entry, index 1 here but number 2 as a reference. The offset from (1, 1)
    // is now (2, 2), and sub-mode 400 shows the angle first and the length second.
    record().pointBuffer[1].puntoModello = {3, 3, 0};
    Step(400, 0x1220B, 1, 0);
    Refresh(21);
    EXPECT_DOUBLE_EQ(record().shownPosition[0], kPi / 4);
    EXPECT_DOUBLE_EQ(record().shownPosition[1], std::sqrt(8.0));
    EXPECT_EQ(LeggiValoriRicordati(grc).s400, 0) << "a refresh leaves the view's block alone";
}

// Without Ctrl the commit would give (1 + 3, 1 + 3) = (4, 4). With it the answer is still 0, but
// the point stays, and so do both copies of the remembered values, the record's and the view's.
TEST_F(NumericInput, CtrlHeldKeepsTheCursorAndRemembersNothing) {
    AddPoint({1, 1, 0});
    Step(100, 0x1407, 1, 0);
    Step(200, 0x1220B, 1, 0);
    record().modelPoint = {6, 6, 0};
    ValoriPRO().ctrlPremuto = 1;
    EXPECT_EQ(Commit(122, 3, 3, 0), 0);
    EXPECT_EQ(record().modelPoint.x, 6);
    EXPECT_EQ(record().rememberedValues.s200[0], 0);
    EXPECT_EQ(LeggiValoriRicordati(grc).s200[0], 0);
}

TEST_F(NumericInput, NothingHappensWhileNumbersAreNotLiveOrWithoutPoints) {
    Step(300, 0x1220B);
    record().numericInput = 0;
    int32_t message = -5;
    // A value that sub-mode 300 refuses when live, so an untouched message proves that not even
    // the check ran.
    record().numericValues[0] = -1;
    InputNumeric(nullptr, grc, record(), message);
    EXPECT_EQ(message, -5);
    record().numericInput = kNumericInputLive;
    EXPECT_EQ(Commit(121, -1), kMsgValoreNonPositivo) << "the checks run without points";
    EXPECT_EQ(Commit(121, 2), 0);
    EXPECT_EQ(LeggiValoriRicordati(grc).s300, 0) << "nothing remembered without points";
}

TEST_F(NumericInput, UnknownCodesGoToTheFatalPath) {
    // The recorder must exist before the first bad call. The three names tell apart an unknown
    // sub-mode, a scalar code given to sub-mode 100, and a code that fits no system.
    testsupport::FatalErrorRecorder fatal;
    Step(999, 0x1101);
    EXPECT_EQ(fatal.last(), "InputNumericSet2");
    AddPoint({0, 0, 0});
    Step(100, 0x1101);
    Commit(111, 1);
    EXPECT_EQ(fatal.last(), "InputNumeric2");
    Commit(55, 1);
    EXPECT_EQ(fatal.last(), "InputNumeric3");
}

} // namespace

} // namespace numeric_input_test
