// Vector operations.
#include "cad/engine/geometry/vector.h"

#include <gtest/gtest.h>

#include "cad/engine/geometry/angle.h"

namespace vector_test {

namespace {

void ExpectNear(const Vettore3& a, const Vettore3& b, double tolerance = 1e-15) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

} // namespace

// The reported length is that of the raw product even when the output is normalised: (2, 0, 0) ×
// (0, 3, 0) has length 6 while the vector becomes (0, 0, 1). Swapping the inputs flips the sign.
TEST(ProdottoVettoriale, CrossProductLengthAndUnitNormal) {
    struct Case {
        Vettore3 u, v;
        int32_t flag;
        Vettore3 out;
        double length;
    } cases[] = {
        {{2, 0, 0}, {0, 3, 0}, 0, {0, 0, 6}, 6},
        {{2, 0, 0}, {0, 3, 0}, 1, {0, 0, 1}, 6},
        {{0, 3, 0}, {2, 0, 0}, 1, {0, 0, -1}, 6},
        {{1, 2, 3}, {4, 5, 6}, 0, {-3, 6, -3}, 7.3484692283495345},
        {{1, 2, 3}, {2, 4, 6}, 1, {0, 0, 0}, 0}, // parallel: left unnormalised
        {{0, 0, 0}, {1, 1, 1}, 1, {0, 0, 0}, 0},
        {{1, 0, 0}, {0, 1, 0}, 2, {0, 0, 1}, 1}, // only flag 1 normalises
    };
    for (const Case& c : cases) {
        // Both outputs start with values no case expects, so a component or length left unwritten
        // shows up, above all in the cases whose answer is zero.
        Vettore3 out{9, 9, 9};
        double length = -1;
        ProdottoVettoriale(c.u, c.v, out, length, c.flag);
        ExpectNear(out, c.out);
        EXPECT_NEAR(length, c.length, 1e-15);
    }
}

TEST(ProdottoVettoriale, OutputMayBeAnInput) {
    Vettore3 u{2, 0, 0};
    double length;
    // The same vector serves as input and output, so the product must be complete before its first
    // component is stored. Both input positions are tried.
    ProdottoVettoriale(u, Vettore3{0, 3, 0}, u, length, 1);
    ExpectNear(u, {0, 0, 1});
    Vettore3 v{0, 3, 0};
    ProdottoVettoriale(Vettore3{2, 0, 0}, v, v, length, 0);
    ExpectNear(v, {0, 0, 6});
}

TEST(NormalizzaVettore, UnitVectorAndZeroGivesX) {
    Vettore3 out;
    NormalizzaVettore({3, 0, -4}, out);
    ExpectNear(out, {0.6, 0, -0.8});
    // A zero vector has no direction and yields the x axis exactly, which code that builds frames
    // or offsets may rely on. A length of 1e-9 still counts as a direction.
    NormalizzaVettore({0, 0, 0}, out);
    ExpectNear(out, {1, 0, 0}, 0);
    Vettore3 same{0, 1e-9, 0};
    NormalizzaVettore(same, same);
    ExpectNear(same, {0, 1, 0});
}

TEST(ModuloVettore, Length) {
    EXPECT_DOUBLE_EQ(ModuloVettore({2, -3, 6}), 7.0);
    EXPECT_EQ(ModuloVettore({0, 0, 0}), 0.0);
}

// The angle runs anticlockwise about n from 0 to just below a full turn, and the side is 1 below π
// and -1 above it. The side is 0 when the vectors are parallel or opposite, or when n lies in
// their plane; in that last case the plain angle between them is returned.
TEST(AngoloVettori, AngleAndSideAboutTheReferenceNormal) {
    const Vettore3 up{0, 0, 1};
    struct Case {
        const char* name;
        Vettore3 u, v, n;
        double angle;
        int32_t side;
    } cases[] = {
        {"clockwise quarter", {1, 0, 0}, {0, -1, 0}, up, 1.5 * kPi, -1},
        {"anticlockwise quarter", {1, 0, 0}, {0, 1, 0}, up, 0.5 * kPi, 1},
        {"same quarter seen from below", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1.5 * kPi, -1},
        {"parallel", {2, 0, 0}, {5, 0, 0}, up, 0, 0},
        {"opposite", {1, 1, 0}, {-2, -2, 0}, up, kPi, 0},
        {"normal in the plane of the vectors", {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 0.25 * kPi, 0},
        {"lengths do not matter", {10, 0, 0}, {-0.1, 0.1, 0}, up, 0.75 * kPi, 1},
        {"tiny anticlockwise angle", {1, 0, 0}, {1, 1e-9, 0}, up, 1e-9, 1},
        {"tiny clockwise angle", {1, 0, 0}, {1, -1e-9, 0}, up, kDuePi - 1e-9, -1},
    };
    // The tiny angles rule out a result taken from the cosine alone: the cosine of 1e-9 rounds to
    // 1 in double precision, which would give 0.
    for (const Case& c : cases) {
        double angle = -1;
        int32_t side = 9;
        AngoloVettori(c.u, c.v, c.n, angle, side);
        EXPECT_NEAR(angle, c.angle, 1e-15) << c.name;
        EXPECT_EQ(side, c.side) << c.name;
    }
}

} // namespace vector_test
