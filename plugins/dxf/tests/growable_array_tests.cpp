/*
 * Checks how the growable arrays change count, capacity and contents, and how BulgeArc converts
 * between an arc and a chord with a bulge. The Grow functions set the element count and enlarge
 * the buffer only when it is too small. Each array test gives its buffer up at the end, by a free
 * or destroy call or by growing to 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "plugins/dxf/growable_array.h"

namespace growable_array_tests {

TEST(GrowableArray, GrowsByFourThenAnEighthThenAtMost1024) {
    IntArray array;
    // Starting with one element makes each value i added below land at index i, which the later
    // content check relies on.
    GrowIntArray(array, 1);
    std::vector<int32_t> capacities{array.capacity};
    int32_t previous = array.capacity;
    int32_t stepAt40 = 0;
    int32_t stepAt8192 = 0;
    for (int32_t i = 1; i < 12000; ++i) {
        // The step depends on the count at the moment of growth, so it is read before the add: 40
        // / 8 gives 5, and 8192 / 8 gives exactly the limit of 1024.
        int32_t countBefore = array.count;
        IntArrayAdd(array, i);
        if (array.capacity != previous) {
            if (capacities.size() < 4) capacities.push_back(array.capacity);
            if (countBefore >= 40 && stepAt40 == 0) stepAt40 = array.capacity - previous;
            if (countBefore >= 8192 && stepAt8192 == 0) stepAt8192 = array.capacity - previous;
            previous = array.capacity;
        }
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 5, 9, 13}));
    EXPECT_GE(stepAt40, 5);
    EXPECT_EQ(stepAt8192, 1024);
    for (int32_t i = 1; i < 12000; ++i)
        ASSERT_EQ(array[i], i);
    FreeArrayBuffer(array);
    EXPECT_EQ(array.items, nullptr);
    EXPECT_EQ(array.capacity, 0);
}

TEST(GrowableArray, FixedStepGrowsByExactlyThatStep) {
    RealArray array;
    array.growthStep = 500;
    GrowRealArray(array, 3);
    GrowRealArray(array, 4);
    // The first growth takes just the 3 elements asked for. The fourth no longer fits and adds the
    // fixed step: 3 + 500 = 503.
    EXPECT_EQ(array.capacity, 503);
    FreeArrayBuffer(array);
}

TEST(GrowableArray, ShrinkKeepsCapacityAndRegrowZeroes) {
    IntArray array;
    for (int32_t i = 1; i <= 6; ++i)
        IntArrayAdd(array, i);
    int32_t capacity = array.capacity;
    GrowIntArray(array, 2);
    EXPECT_EQ(array.capacity, capacity);
    // Slots 2 to 5 still held 3 to 6 before the shrink, so regrowing within the same capacity must
    // clear them.
    GrowIntArray(array, 6);
    EXPECT_EQ(array[1], 2);
    for (int32_t i = 2; i < 6; ++i)
        EXPECT_EQ(array[i], 0);
    GrowIntArray(array, 0);
    EXPECT_EQ(array.items, nullptr);
    EXPECT_EQ(array.count, 0);
}

TEST(GrowableArray, StringArrayOwnsAndDestroysItsStrings) {
    StringArray array;
    GrowStringArray(array, 3);
    array[0] = CCADString("a");
    array[2] = CCADString("c");
    // Fifty single steps force the buffer to be enlarged repeatedly, and the strings set before
    // must survive each move.
    for (int32_t i = 0; i < 50; ++i) {
        GrowStringArray(array, array.count + 1);
        array[array.count - 1] = CCADString("more");
    }
    EXPECT_STREQ(array[0].Text(), "a");
    EXPECT_TRUE(array[1].IsEmpty());
    EXPECT_STREQ(array[2].Text(), "c");
    GrowStringArray(array, 1);
    EXPECT_EQ(array.count, 1);
    GrowStringArray(array, 2);
    EXPECT_TRUE(array[1].IsEmpty());
    DestroyStringArray(array);
    EXPECT_EQ(array.items, nullptr);
}

TEST(GrowableArray, PointerArrayAddReturnsIndexes) {
    GrowableArray<int*> array;
    int values[3] = {1, 2, 3};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(PointerArrayAdd(array, &values[i]), i);
    EXPECT_EQ(*array[2], 3);
    GrowPointerArray(array, 0);
}

namespace {

struct Arc {
    double cx = 0, cy = 0, r = 0, start = 0, sweep = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, bulge = 0;
};

// Direction -1 computes centre, radius, start and sweep from the end points and bulge, and 1 goes
// the other way. The arguments are references, so the results land in the same Arc.
void Convert(Arc& a, int32_t direction) {
    BulgeArc(a.cx, a.cy, a.r, a.start, a.sweep, a.x1, a.y1, a.x2, a.y2, a.bulge, direction);
}

TEST(BulgeArc, BulgeGivesCentreRadiusStartAndSweep) {
    constexpr double pi = std::numbers::pi;
    struct Case {
        double bulge, cx, cy, r, start, sweep;
    };
    // A bulge is the tangent of a quarter of the sweep, so 1 gives 4 * atan(1) = pi. The chord
    // from (0, 0) to (2, 0) is then a diameter, with centre (1, 0) and radius 1.
    Case cases[] = {{1.0, 1.0, 0.0, 1.0, -pi, pi}, {-1.0, 1.0, 0.0, 1.0, pi, -pi}};
    for (const Case& c : cases) {
        Arc a;
        a.x2 = 2.0;
        a.bulge = c.bulge;
        Convert(a, -1);
        EXPECT_NEAR(a.cx, c.cx, 1e-12);
        EXPECT_NEAR(a.cy, c.cy, 1e-12);
        EXPECT_NEAR(a.r, c.r, 1e-12);
        EXPECT_NEAR(a.start, c.start, 1e-12);
        EXPECT_NEAR(a.sweep, c.sweep, 1e-12);
    }
}

TEST(BulgeArc, ZeroBulgeGivesZeroSweepAndUnitRadius) {
    Arc a;
    a.x2 = 5.0;
    Convert(a, -1);
    // A straight segment is recognised by its zero sweep; the radius of 1 says nothing about the
    // chord of length 5.
    EXPECT_EQ(a.sweep, 0.0);
    EXPECT_EQ(a.r, 1.0);
}

TEST(BulgeArc, ArcToBulgeAndBackKeepsTheArc) {
    Arc a;
    a.cx = 3.0;
    a.cy = -2.0;
    a.r = 2.5;
    a.start = 0.7;
    a.sweep = -2.1;
    Convert(a, 1);
    Arc b;
    b.x1 = a.x1;
    b.y1 = a.y1;
    b.x2 = a.x2;
    b.y2 = a.y2;
    b.bulge = a.bulge;
    Convert(b, -1);
    EXPECT_NEAR(b.cx, 3.0, 1e-9);
    EXPECT_NEAR(b.cy, -2.0, 1e-9);
    EXPECT_NEAR(b.r, 2.5, 1e-9);
    EXPECT_NEAR(b.sweep, -2.1, 1e-9);
    // The start angle may come back shifted by whole turns, so only the distance to the nearest
    // whole number of turns is checked.
    double turns = (b.start - 0.7) / (2.0 * std::numbers::pi);
    EXPECT_NEAR(turns, std::round(turns), 1e-9);
}

TEST(BulgeArc, OtherDirectionChangesNothing) {
    Arc a;
    a.bulge = 0.5;
    a.x2 = 1.0;
    Convert(a, 0);
    EXPECT_EQ(a.r, 0.0);
    EXPECT_EQ(a.cx, 0.0);
}

} // namespace

} // namespace growable_array_tests
