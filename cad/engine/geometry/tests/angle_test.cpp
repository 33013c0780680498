// Reduction of angles and curve parameters, and the scale command's factor.
#include "cad/engine/geometry/angle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace angle_test {

// A tolerance of 0 makes EXPECT_NEAR demand the exact double. Whole turns reduce to one turn and
// not to 0, so a full circle's sweep survives: 2 turns give 2 pi, while 7 pi gives pi. Within 1e-8
// of a turn the result snaps to the turn; 2e-8 beyond it leaves the remainder 2e-8.
TEST(NormalizzaAngolo, ReducesToOneTurnKeepingSignAndWholeTurns) {
    struct Case {
        const char* name;
        double x, result, tolerance;
    } cases[] = {
        {"one turn stays one turn", kDuePi, kDuePi, 0},
        {"minus one turn", -kDuePi, -kDuePi, 0},
        {"negative three quarters keep their sign", -1.5 * kPi, -1.5 * kPi, 0},
        {"below the zero tolerance", 5e-9, 5e-9, 0},
        {"exactly the zero tolerance", 1e-8, 1e-8, 0},
        {"minus the zero tolerance", -1e-8, -1e-8, 0},
        {"just above the zero tolerance", 1.5e-8, 1.5e-8, 0},
        {"zero", 0.0, 0.0, 0},
        {"seven half turns", 7 * kPi, kPi, 1e-14},
        {"two turns", 2 * kDuePi, kDuePi, 0},
        {"just over a turn snaps to the turn", kDuePi + 0.5e-8, kDuePi, 0},
        {"just under minus a turn snaps", -kDuePi - 0.5e-8, -kDuePi, 0},
        {"beyond the turn tolerance", kDuePi + 2e-8, 2e-8, 1e-15},
        {"just under a turn is not reduced", kDuePi - 0.5e-8, kDuePi - 0.5e-8, 0},
        {"many turns", 100 * kDuePi + 1.0, 1.0, 1e-12},
        {"many negative turns", -100 * kDuePi - 1.0, -1.0, 1e-12},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NormalizzaAngolo(c.x), c.result, c.tolerance) << c.name;
}

TEST(NormalizzaAngolo, ResultStaysWithinATurnWithTheSignOfX) {
    // The step runs through almost eight turns on each side of zero and does not land on 0 itself,
    // where the sign would be ambiguous.
    for (double x = -50.0; x <= 50.0; x += 0.0137) {
        const double r = NormalizzaAngolo(x);
        EXPECT_LE(std::fabs(r), kDuePi) << x;
        EXPECT_EQ(std::signbit(r), std::signbit(x)) << x;
        // std::remainder measures the distance to the nearest multiple of a turn, so r may differ
        // from x by whole turns without counting as an error.
        EXPECT_NEAR(std::remainder(r - x, kDuePi), 0.0, 1e-12) << x;
    }
}

// Mode 0 adds a turn to negative angles and mode 1 subtracts one from positive angles; modes 2 and
// 7 only reduce. Tiny angles are not snapped to zero here: -5e-9 in mode 0 becomes 2 pi - 5e-9.
TEST(NormalizzaAngoloSegno, IntoThePositiveOrNegativeTurn) {
    struct Case {
        double x;
        int32_t mode;
        double result;
    } cases[] = {
        {-0.5 * kPi, 0, 1.5 * kPi}, {-kDuePi, 0, 0.0},        {kDuePi, 0, kDuePi},
        {0.5 * kPi, 1, -1.5 * kPi}, {kDuePi, 1, 0.0},         {-kDuePi, 1, -kDuePi},
        {-5e-9, 0, kDuePi - 5e-9},  {5e-9, 1, 5e-9 - kDuePi}, {-0.5 * kPi, 2, -0.5 * kPi},
        {2.5 * kPi, 7, 0.5 * kPi},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(NormalizzaAngoloSegno(c.x, c.mode), c.result, 1e-15) << c.x << " mode " << c.mode;
    }
}

// The sign of the sweep selects the turn, and a zero sweep keeps the sign of the angle. Three
// turns with sweep -2 reduce to 2 pi first and then drop by a turn to 0.
TEST(NormalizzaAngoloArco, IntoTheTurnOfTheSweep) {
    struct Case {
        double angle, sweep, result;
    } cases[] = {
        {-0.5 * kPi, 1.0, 1.5 * kPi}, {0.5 * kPi, -1.0, -1.5 * kPi}, {0.5 * kPi, 1.0, 0.5 * kPi},
        {2.5 * kPi, 0.0, 0.5 * kPi},  {-2.5 * kPi, 0.0, -0.5 * kPi}, {-kDuePi, 2.0, 0.0},
        {3 * kDuePi, -2.0, 0.0},
    };
    for (const Case& c : cases) {
        // The angle is normalised in place, so the constant table entry is copied first.
        double angle = c.angle;
        NormalizzaAngoloArco(angle, c.sweep);
        EXPECT_NEAR(angle, c.result, 1e-14) << c.angle << " sweep " << c.sweep;
    }
}

// A parameter moves to 0 or 1 when it is less than 1e-6 away: 0.999e-6 becomes 0, but 1e-6 itself
// stays.
TEST(ArrotondaParametro, SnapsStrictlyWithinTheTolerance) {
    struct Case {
        double t, result;
    } cases[] = {
        {0.9999995, 1.0}, {1e-7, 0.0},    {-0.5, -0.5},    {-1e-7, 0.0},         {1.0000005, 1.0},
        {1e-6, 1e-6},     {-1e-6, -1e-6}, {0.999e-6, 0.0}, {0.999998, 0.999998}, {0.5, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArrotondaParametro(c.t), c.result) << c.t;
}

TEST(FattoreScalaPunti, DragLengthOverScalingDistance) {
    // A 3-4-5 drag at scale 0.01 is 0.05 on paper: factor 0.05 / 0.03.
    EXPECT_NEAR(FattoreScalaPunti(0.01, 0.0002, 0.03, 3.0, 4.0), 0.05 / 0.03, 1e-15);
    // A drag shorter than a pixel counts as one pixel.
    EXPECT_NEAR(FattoreScalaPunti(0.01, 0.0002, 0.03, 0.001, 0.0), 0.0002 / 0.03, 1e-15);
    // Even a zero drag counts as one pixel, so the factor stays at 0.0002 / 0.03, about 0.0067,
    // and does not collapse the object to nothing.
    EXPECT_NEAR(FattoreScalaPunti(1.0, 0.0002, 0.03, 0.0, 0.0), 0.0002 / 0.03, 1e-15);
}

} // namespace angle_test
