/*
 * Checks the gas temperature rise that GetTempCurva gives for fire curves 1 to 8 over time in
 * minutes. The values are rises above a start of 20 °C, so 580 °C of gas reads as 560. Starting
 * values, points on the branches, the floor at zero and the refusal of other curve numbers are
 * covered in turn.
 */
#include "analysis/engine/calc/fire_curves.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testsupport/fatal_recorder.h"

namespace fire_curves_test {

namespace {

double Rise(double t, int32_t curve) {
    // Starts at -1, so a call that writes nothing cannot pass for a zero rise.
    double rise = -1;
    GetTempCurva(rise, t, curve);
    return rise;
}

TEST(FireCurves, EveryCurveStartsWithoutRise) {
    for (int32_t curve = 1; curve <= 8; ++curve)
        EXPECT_NEAR(Rise(0.0, curve), 0.0, 1e-9) << curve;
}

TEST(FireCurves, GiveTheirValuesAtKnownTimes) {
    struct Case {
        int32_t curve;
        double t;
        double rise;
    } cases[] = {
        {1, 60.0, 345.0 * std::log10(481.0)}, // ≈ 925.34
        {1, 90.0, 345.0 * std::log10(721.0)},
        {2, 1000.0, 1080.0},
        {3, 1000.0, 660.0},
        {8, 1000.0, 1280.0},
        {4, 2.5, 560.0},   // halfway between 20 and 1140 °C
        {4, 62.5, 1327.5}, // between 1345 and 1350 °C
        {4, 120.0, 1180.0},
        {4, 500.0, 1180.0},
        {7, 4.0, 995.0},
        {7, 45.0, 1305.0},
        {7, 180.0, 1180.0},
        {7, 200.0, 1180.0},
        {5, 2.5, 580.0},
        {5, 30.0, 1180.0},
        {5, 115.0, 580.0},
        {6, 85.0, 580.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Rise(c.t, c.curve), c.rise, 1e-9) << c.curve << " at " << c.t;
    EXPECT_NEAR(Rise(60.0, 1), 925.34, 0.005);
}

TEST(FireCurves, TunnelCurvesNeverCoolBelowTheStart) {
    // After the cooling branch the gas is back at its initial temperature, not 20 °C below it.
    const struct {
        int32_t curve;
        double t;
    } cases[] = {{5, 170.0}, {5, 169.0},  {5, 300.0}, {6, 140.0},
                 {6, 139.5}, {6, 1000.0}, {5, 0.05},  {6, 0.01}};
    // Compared exactly: the rise is held at zero, both in the first moments and after cooling.
    for (const auto& c : cases)
        EXPECT_EQ(Rise(c.t, c.curve), 0.0) << c.curve << " at " << c.t;
}

TEST(FireCurves, UnknownCurveIsFatal) {
    // Must be in place before the calls, and is cleared for each curve so that the name found
    // belongs to that call.
    testsupport::FatalErrorRecorder recorder;
    for (int32_t curve : {0, 9, -1}) {
        recorder.clear();
        Rise(10.0, curve);
        EXPECT_EQ(recorder.last(), "GetTempCurva") << curve;
    }
}

} // namespace

} // namespace fire_curves_test
