/*
 * Checks the colour table in both directions: from a packed colour to the nearest colour number,
 * and from a number to its packed colour. Fixed pairs pin down single rows, and a walk over 1 to
 * 255 ties the two functions together.
 */
#include <gtest/gtest.h>

#include "plugins/dxf/aci_palette.h"

namespace aci_palette_tests {

namespace {

// Packs red into the lowest byte: Rgb(10, 0, 76) is 10 + 65536 * 76 = 4980746.
int32_t Rgb(int32_t red, int32_t green, int32_t blue) {
    return red + 256 * green + 65536 * blue;
}

TEST(AciPalette, NearestAciPrefersTheLowestOfEqualRows) {
    struct Case {
        int32_t rgb;
        int32_t aci;
    };
    Case cases[] = {
        {Rgb(0, 0, 0), 7},       {Rgb(255, 255, 255), 255}, {Rgb(255, 0, 0), 1},
        {Rgb(128, 128, 128), 8}, {Rgb(84, 84, 84), 250},    {Rgb(0, 0, 255), 5},
        {Rgb(10, 0, 76), 186},   {Rgb(250, 2, 3), 1},       {Rgb(255, 255, 0), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestAci(c.rgb), c.aci) << std::hex << c.rgb;
}

TEST(AciPalette, AciToRgbGivesRedInTheLowByte) {
    EXPECT_EQ(AciToRgb(3), 65280);
    EXPECT_EQ(AciToRgb(7), 0);
    EXPECT_EQ(AciToRgb(1), 255);
    EXPECT_EQ(AciToRgb(5), 0xFF0000);
    EXPECT_EQ(AciToRgb(186), Rgb(10, 0, 76));
    EXPECT_EQ(AciToRgb(255), 0xFFFFFF);
}

// Colours are compared as well as numbers, because rows that share a colour give back the lowest
// of their numbers.
TEST(AciPalette, EveryAciIsItsOwnNearestUnlessAnEarlierRowHasItsColour) {
    for (int32_t aci = 1; aci <= 255; ++aci) {
        int32_t nearest = NearestAci(AciToRgb(aci));
        EXPECT_LE(nearest, aci);
        EXPECT_EQ(AciToRgb(nearest), AciToRgb(aci));
    }
}

} // namespace

} // namespace aci_palette_tests
