/*
 * Checks how LimitiToUCS maps a box through the instance frame held in a GRC. The fixture sets one
 * frame, and Level then decides whether it counts: at level 0 or -1 the box is copied, at 1 or 2
 * its two corners go through the matrix and the origin. Box and ExpectCorners build and compare
 * the boxes corner by corner.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cad/engine/database/extents.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/extents_compute.h"

namespace extents_ucs_test {

namespace {

template <class T>
void Put(uint8_t* grc, int32_t at, const T& v) {
    std::memcpy(grc + at, &v, sizeof v);
}

Limiti Box(int32_t tick, Vettore3 lo, Vettore3 hi) {
    Limiti b{};
    b.tick = tick;
    b.minimo[0] = lo.x;
    b.minimo[1] = lo.y;
    b.minimo[2] = lo.z;
    b.massimo[0] = hi.x;
    b.massimo[1] = hi.y;
    b.massimo[2] = hi.z;
    return b;
}

void ExpectCorners(const Limiti& b, Vettore3 lo, Vettore3 hi) {
    EXPECT_DOUBLE_EQ(b.minimo[0], lo.x);
    EXPECT_DOUBLE_EQ(b.minimo[1], lo.y);
    EXPECT_DOUBLE_EQ(b.minimo[2], lo.z);
    EXPECT_DOUBLE_EQ(b.massimo[0], hi.x);
    EXPECT_DOUBLE_EQ(b.massimo[1], hi.y);
    EXPECT_DOUBLE_EQ(b.massimo[2], hi.z);
}

// An instance frame turned a quarter turn about z, moved to (10, 20, 30).
class InstanceFrame : public testing::Test {
protected:
    void SetUp() override {
        CreateGRC(grc);
        const MatriceRotazione quarter{{0, 1, 0, -1, 0, 0, 0, 0, 1}}; // column by column
        // The frame is set whatever the level, so a plain copy at level 0 shows that the level
        // decides and not an identity frame.
        Put(grc, kGRCMatriceIstanza, quarter);
        Put(grc, kGRCOrigineIstanza, Vettore3{10, 20, 30});
    }
    void TearDown() override { TerminateGRC(grc); }
    void Level(int32_t level) { Put(grc, kGRCLivelloIstanza, level); }
    uint8_t* grc = nullptr;
};

TEST_F(InstanceFrame, OutsideAnInstanceTheBoxIsCopiedWithItsTick) {
    for (const int32_t level : {0, -1}) {
        Level(level);
        // The starting tick and corners differ from the source, so leftovers would show.
        Limiti result = Box(5, {0, 0, 0}, {0, 0, 0});
        LimitiToUCS(grc, result, Box(77, {1, 2, 3}, {4, 5, 6}));
        EXPECT_EQ(result.tick, 77);
        ExpectCorners(result, {1, 2, 3}, {4, 5, 6});
    }
}

TEST_F(InstanceFrame, InsideAnInstanceOnlyTheTwoCornersAreMappedAndNotResorted) {
    Level(1);
    Limiti result{};
    LimitiToUCS(grc, result, Box(9, {1, 2, 3}, {4, 5, 6}));
    EXPECT_EQ(result.tick, 9);
    // (x, y, z) -> (-y + 10, x + 20, z + 30): the minimum corner ends up with the larger x.
    ExpectCorners(result, {8, 21, 33}, {5, 24, 36});
}

TEST_F(InstanceFrame, ResultMayBeTheSourceItself) {
    Level(2);
    Limiti box = Box(3, {1, 2, 3}, {4, 5, 6});
    // Each new x needs the old y and the reverse: with x already overwritten by -2 + 10 = 8, y
    // would come out as 8 + 20 = 28 instead of 21.
    LimitiToUCS(grc, box, box);
    ExpectCorners(box, {8, 21, 33}, {5, 24, 36});
}

} // namespace

} // namespace extents_ucs_test
