/*
 * Checks the conversions between RGB and HLS colours, and the channel function ValoreHLS, against
 * known values. Hue is in degrees; RGB, lightness and saturation run from 0 to 100. Tables pin
 * each direction separately, so that two errors cancelling out in the round trip would still show.
 */
#include <gtest/gtest.h>

#include <limits>

#include "cad/engine/render/colour_models.h"

namespace colour_models_test {

namespace {

// Holds either red, green, blue or hue, lightness, saturation, in that order: lightness comes
// before saturation.
struct Triple {
    float a, b, c;
};

TEST(ColourModels, RGBToHLSGivesKnownTriples) {
    struct Case {
        Triple rgb, hls;
    };
    // For (20, 10, 0) the lightness is (20 + 0) / 2 = 10, the saturation 20 / 20 = 100 % and the
    // hue 60 * 10 / 20 = 30. Greys have no hue, and 0 is expected for it.
    const Case cases[] = {
        {{100, 0, 0}, {0, 50, 100}},    {{0, 100, 0}, {120, 50, 100}},  {{0, 0, 100}, {240, 50, 100}},
        {{100, 100, 0}, {60, 50, 100}}, {{100, 0, 100}, {300, 50, 100}}, {{40, 40, 40}, {0, 40, 0}},
        {{0, 0, 0}, {0, 0, 0}},         {{100, 100, 100}, {0, 100, 0}},  {{100, 50, 50}, {0, 75, 100}},
        {{20, 10, 0}, {30, 10, 100}},
    };
    for (const Case& c : cases) {
        // No expected value is negative, so an output left unwritten fails.
        float h = -1, l = -1, s = -1;
        RGBToHLS(c.rgb.a, c.rgb.b, c.rgb.c, h, l, s);
        EXPECT_NEAR(h, c.hls.a, 1e-3) << c.rgb.a << " " << c.rgb.b << " " << c.rgb.c;
        EXPECT_NEAR(l, c.hls.b, 1e-3) << c.rgb.a << " " << c.rgb.b << " " << c.rgb.c;
        EXPECT_NEAR(s, c.hls.c, 1e-3) << c.rgb.a << " " << c.rgb.b << " " << c.rgb.c;
    }
}

TEST(ColourModels, HLSToRGBGivesKnownTriples) {
    struct Case {
        Triple hls, rgb;
    };
    // For (180, 50, 50) the channel levels are 50 * 1.5 = 75 and 100 - 75 = 25.
    const Case cases[] = {
        {{0, 50, 100}, {100, 0, 0}},   {{120, 50, 100}, {0, 100, 0}}, {{240, 50, 100}, {0, 0, 100}},
        {{0, 75, 100}, {100, 50, 50}}, {{60, 25, 100}, {50, 50, 0}},  {{180, 50, 50}, {25, 75, 75}},
        // A hue outside 0..360 comes back into it: -30 is 330, 480 is 120.
        {{-30, 50, 100}, {100, 0, 50}}, {{480, 50, 100}, {0, 100, 0}},
    };
    for (const Case& c : cases) {
        float r = -1, g = -1, b = -1;
        HLSToRGB(c.hls.a, c.hls.b, c.hls.c, r, g, b);
        EXPECT_NEAR(r, c.rgb.a, 1e-3) << c.hls.a;
        EXPECT_NEAR(g, c.rgb.b, 1e-3) << c.hls.a;
        EXPECT_NEAR(b, c.rgb.c, 1e-3) << c.hls.a;
    }
}

TEST(ColourModels, ZeroSaturationGivesTheLightnessWhateverTheHue) {
    for (float hue : {0.0f, 45.0f, 200.0f, 359.0f, -100.0f, 720.0f}) {
        float r, g, b;
        HLSToRGB(hue, 37.5f, 0.0f, r, g, b);
        EXPECT_FLOAT_EQ(r, 37.5f) << hue;
        EXPECT_FLOAT_EQ(g, 37.5f) << hue;
        EXPECT_FLOAT_EQ(b, 37.5f) << hue;
    }
}

TEST(ColourModels, RoundTripKeepsColours) {
    for (int r = 0; r <= 100; r += 20)
        for (int g = 0; g <= 100; g += 25)
            for (int b = 0; b <= 100; b += 10) {
                float h, l, s, r2, g2, b2;
                RGBToHLS(float(r), float(g), float(b), h, l, s);
                HLSToRGB(h, l, s, r2, g2, b2);
                // Compares colours, not hues, since black and white have no hue to recover.
                EXPECT_NEAR(r2, r, 1e-3) << r << " " << g << " " << b;
                EXPECT_NEAR(g2, g, 1e-3) << r << " " << g << " " << b;
                EXPECT_NEAR(b2, b, 1e-3) << r << " " << g << " " << b;
            }
}

TEST(ColourModels, ChannelKeepsThreeSixtyAndWrapsBeyond) {
    // 360 stays 360 (the last sector: m1); 420 is 60 (the flat top: m2); -300 is 60 too.
    EXPECT_FLOAT_EQ(ValoreHLS(0.2f, 0.8f, 360.0f), 0.2f);
    EXPECT_FLOAT_EQ(ValoreHLS(0.2f, 0.8f, 420.0f), 0.8f);
    EXPECT_FLOAT_EQ(ValoreHLS(0.2f, 0.8f, -300.0f), 0.8f);
    // On the rising edge, 0.2 + 0.6 * 30 / 60 = 0.5.
    EXPECT_FLOAT_EQ(ValoreHLS(0.2f, 0.8f, 30.0f), 0.5f);
    // On the falling edge, 0.2 + 0.6 * (240 - 210) / 60 = 0.5.
    EXPECT_FLOAT_EQ(ValoreHLS(0.2f, 0.8f, 210.0f), 0.5f);
    // A hue that is not a number gives a channel instead of never ending.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(ValoreHLS(0.2f, 0.8f, nan), 0.2f);
}

} // namespace

} // namespace colour_models_test
