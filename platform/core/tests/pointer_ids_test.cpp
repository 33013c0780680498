/*
 * Checks the two-way table between addresses and 32-bit ids: an address keeps one id until it is
 * released, and 0 stands for null both ways. The table outlives each test, so the tests release
 * the ids they take.
 */
#include <gtest/gtest.h>

#include "platform/core/pointer_ids.h"

namespace pointer_ids_test {

namespace {

TEST(PointerIds, SameAddressKeepsItsIdAndNullIsZero) {
    int a = 0, b = 0;
    const uint32_t ia = platform::PointerId(&a);
    const uint32_t ib = platform::PointerId(&b);
    EXPECT_NE(ia, 0u);
    EXPECT_NE(ia, ib);
    EXPECT_EQ(platform::PointerId(&a), ia);
    EXPECT_EQ(platform::PointerFromId(ia), &a);
    EXPECT_EQ(platform::PointerFromId(ib), &b);
    EXPECT_EQ(platform::PointerId(nullptr), 0u);
    EXPECT_EQ(platform::PointerFromId(0), nullptr);
    // An id that was not handed out here must answer null like a released one.
    EXPECT_EQ(platform::PointerFromId(0xFFFFFFF0u), nullptr);
    platform::ReleasePointerId(ia);
    platform::ReleasePointerId(ib);
}

TEST(PointerIds, ReleasedIdFindsNothingAndItsSlotIsReused) {
    int a = 0, c = 0;
    const uint32_t ia = platform::PointerId(&a);
    platform::ReleasePointerId(ia);
    EXPECT_EQ(platform::PointerFromId(ia), nullptr);
    platform::ReleasePointerId(ia); // twice is harmless
    const uint32_t ic = platform::PointerId(&c);
    // A freed id goes to the next new address, so an id kept after its release may find another
    // object.
    EXPECT_EQ(ic, ia);
    EXPECT_EQ(platform::PointerFromId(ic), &c);
    platform::ReleasePointerId(ic);
}

} // namespace

} // namespace pointer_ids_test
