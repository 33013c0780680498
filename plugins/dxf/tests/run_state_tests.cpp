/*
 * Checks the one global runState and the functions that work on it: the tally of unsupported
 * kinds, the handle counter, the progress sender and the text form of reals. Every test reads or
 * changes the same object, so those that change it put the touched fields back before they end.
 * Without that the result of one test would depend on which ran before it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "plugins/dxf/number_text.h"
#include "plugins/dxf/run_state.h"

namespace run_state_tests {

TEST(RunState, CountUnsupportedKeepsFirstSeenOrderAndCase) {
    ClearUnsupported();
    for (int i = 0; i < 3; ++i)
        CountUnsupported("SPLINE");
    CountUnsupported("IMAGE");
    CountUnsupported("spline");
    ASSERT_EQ(runState.unsupportedKinds.count, 3);
    EXPECT_STREQ(runState.unsupportedKinds[0].Text(), "SPLINE");
    // The counts run parallel to the kinds by index: three calls with the same text make one entry
    // with count 3, while "spline" differs in case and opens a third entry.
    EXPECT_EQ(runState.unsupportedCounts[0], 3);
    EXPECT_STREQ(runState.unsupportedKinds[1].Text(), "IMAGE");
    EXPECT_EQ(runState.unsupportedCounts[1], 1);
    EXPECT_STREQ(runState.unsupportedKinds[2].Text(), "spline");
    ClearUnsupported();
    EXPECT_EQ(runState.unsupportedKinds.count, 0);
    EXPECT_EQ(runState.unsupportedCounts.count, 0);
}

TEST(RunState, HandlesCountUpFromTheCounter) {
    runState.handleCounter = 0;
    EXPECT_EQ(NextHandle(), 1);
    EXPECT_EQ(NextHandle(), 2);
    runState.handleCounter = 0;
}

TEST(RunState, StartsWithItsDefaults) {
    EXPECT_EQ(runState.importScale, 1.0);
    EXPECT_EQ(runState.unitScale, 1.0);
    EXPECT_EQ(runState.importFlags, 0);
    EXPECT_EQ(runState.messageWindow, nullptr);
}

TEST(RunState, ProgressReachesTheSenderOnlyWithAWindow) {
    // The lambda captures nothing and reaches these through static storage; calls is set again
    // below because statics outlive one run of the test.
    static int calls;
    static intptr_t lastW;
    static intptr_t lastL;
    calls = 0;
    runState.sender = [](void*, uint32_t message, intptr_t w, intptr_t l) {
        EXPECT_EQ(message, 1027u);
        ++calls;
        lastW = w;
        lastL = l;
    };
    int window = 0;
    SendProgress(nullptr, 0, 5);
    SendProgress(&window, 1, 42);
    runState.sender = nullptr;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastW, 1);
    EXPECT_EQ(lastL, 42);
}

// The width-16 format with eight significant digits turned 123456.78901 (a point 123 km away,
// to the centimetre) into 123456.79: coordinates changed on every round trip.
TEST(RunState, RealsReadBackExactlyBeyondEightDigits) {
    CCADString saved = runState.numberFormat;
    runState.numberFormat.Format("%%%d.%dg", 16, 8);
    double values[] = {123456.78901, 100000.01, -0.1, 1e-7, 6378137.123456789, 0.0, 1.0 / 3.0};
    for (double value : values) {
        CCADString text = FormatReal(value);
        // The width is a minimum, so longer numbers may exceed 16 characters, but shorter ones are
        // padded.
        EXPECT_GE(text.Length(), 16) << text.Text();
        // Exact equality is meant: both the plug-in's parser and strtod must return the very same
        // double.
        EXPECT_EQ(dxf::TextToReal(text.Text()), value) << text.Text();
        EXPECT_EQ(std::strtod(text.Text(), nullptr), value) << text.Text();
    }
    EXPECT_STREQ(FormatReal(2.5).Text(), "             2.5");
    runState.numberFormat = saved;
}

TEST(RunState, DefaultFormatHasNoFieldWidth) {
    CCADString saved = runState.numberFormat;
    runState.numberFormat = CCADString("%g");
    // Plain %g stops at six significant digits and would give 123457 for the second value, so the
    // expected text shows that more digits are taken when the value needs them.
    EXPECT_STREQ(FormatReal(0.01).Text(), "0.01");
    EXPECT_STREQ(FormatReal(123456.78901).Text(), "123456.78901");
    runState.numberFormat = saved;
}

} // namespace run_state_tests
