/*
 * Checks how line, text and colour styles are adapted to a view, and how StepValore moves a number
 * along its scale. The view is a raw block of bytes whose fields are reached by offset through Put
 * and Get. A style test first sets the fields it depends on, such as switches or colours, then
 * passes a style record to a conversion that changes it in place. Paper sizes are divided by the
 * scale, so 0.0005 at scale 0.01 becomes 0.05 in the drawing.
 */
#include "cad/engine/database/view_styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "testsupport/fatal_recorder.h"

namespace view_styles_test {

namespace {

// T comes from the argument and sets how many bytes are written, so a real field needs a double
// and an integer field an int32_t.
template <class T>
void Put(uint8_t* grc, int32_t at, T v) {
    std::memcpy(grc + at, &v, sizeof v);
}
template <class T>
T Get(const uint8_t* grc, int32_t at) {
    T v;
    std::memcpy(&v, grc + at, sizeof v);
    return v;
}

// A view at scale 1:100 (scale 0.01), pixels of 0.25 mm, drawing thick continuous lines.
struct View {
    View() {
        // CreateGRC has to come first: grc is null until it supplies the block that the later
        // lines write into.
        CreateGRC(grc);
        SetDefaultGRC(grc);
        Put(grc, kGRCStoredOffset + kGRCScale, 0.01);
        Put(grc, kGRCPixelX, 0.00025);
        Put(grc, kGRCPixelY, 0.0003);
        Put<int32_t>(grc, kGRCTipoLinea, 2);
        Switches(1, 1, 0);
    }
    ~View() { TerminateGRC(grc); }
    void Switches(int32_t colours, int32_t widths, int32_t zoom) {
        Put(grc, kGRCAttributoColori, colours);
        Put(grc, kGRCAttributoSpessori, widths);
        Put(grc, kGRCAttributoDimensioni, zoom);
    }
    uint8_t* grc = nullptr;
};

RecordStileLinea Line(double sp, double lc, uint8_t md) {
    RecordStileLinea r;
    InitStileLinea(r);
    r.sp = sp;
    r.lc = lc;
    r.MD = md;
    return r;
}

// A step is one unit of the leading digit: 0.05 goes up to 0.06 and 1 goes down to 0.9. Direction
// 0 only rounds, 250 to 300, and 5 gives 0. Extreme values are pulled in first, so 1e-300 steps up
// to 2e-100.
TEST(ViewStyles, StepValoreWalksTheOneToTenScale) {
    struct Case {
        double value;
        int32_t direction;
        double expected;
    } cases[] = {{3, 1, 4},     {9.7, 1, 20},  {10, 1, 20},     {1, -1, 0.9},   {0.05, 1, 0.06},
                 {250, 0, 300}, {-3, 1, -2},   {0, 1, 1},       {0, -1, 0},     {0, 0, 0},
                 {7, 5, 0},     {1e-300, 1, 2e-100}, {3e200, -1, 9e99}};
    for (const Case& c : cases) {
        double v = c.value;
        int32_t d = c.direction;
        // The tolerance is relative, so an expected 0 must be met exactly. The message prints the
        // case's own fields because the call changes v and d.
        EXPECT_NEAR(StepValore(v, d), c.expected, std::abs(c.expected) * 1e-12) << c.value << " " << c.direction;
    }
    // A negative value is stepped by its magnitude with the direction reversed: 3 goes down to 2,
    // which is returned as -2.
    double v = -3;
    int32_t d = 1;
    StepValore(v, d);
    EXPECT_EQ(v, 3); // the caller's arguments change too
    EXPECT_EQ(d, -1);
    v = std::numeric_limits<double>::quiet_NaN();
    d = 1;
    EXPECT_TRUE(std::isnan(StepValore(v, d)));
}

TEST(ViewStyles, LineStylesBecomeDrawingSizesUnlessZoomKeepsThem) {
    View view;
    RecordStileLinea r = Line(0.0005, 0.01, 0);
    StileLineaToGRC(view.grc, r);
    EXPECT_DOUBLE_EQ(r.sp, 0.05);
    EXPECT_DOUBLE_EQ(r.lc, 1.0);

    view.Switches(1, 1, 1);
    // With zoom on, bit 0x01 keeps sp and bit 0x10 keeps lc. The next record has 0x01 alone, so
    // its lc is still divided by the scale.
    r = Line(0.05, 0.01, 0x11);
    StileLineaToGRC(view.grc, r);
    EXPECT_DOUBLE_EQ(r.sp, 0.05); // kept as a drawing size: 0.5 mm on paper
    EXPECT_DOUBLE_EQ(r.lc, 0.01);
    r = Line(0.0005, 0.01, 0x01); // kept, but 0.005 mm on paper is below a pixel
    StileLineaToGRC(view.grc, r);
    EXPECT_EQ(r.sp, 0.0);
    EXPECT_DOUBLE_EQ(r.lc, 1.0);
}

TEST(ViewStyles, WidthsVanishBelowAPixelOrWhenTheViewDrawsNone) {
    View view;
    RecordStileLinea r = Line(0.0001, 0.0, 0); // 0.1 mm on paper, pixel 0.25 mm
    StileLineaToGRC(view.grc, r);
    EXPECT_EQ(r.sp, 0.0);
    EXPECT_EQ(r.lc, 1.0); // a dash cycle of 0 becomes 1.0

    view.Switches(1, 0, 0);
    r = Line(0.002, -4, 0);
    StileLineaToGRC(view.grc, r);
    EXPECT_EQ(r.sp, 0.0);
    EXPECT_EQ(r.lc, 1.0);

    // Line kinds 5-7 never count as below a pixel.
    view.Switches(1, 1, 0);
    Put<int32_t>(view.grc, kGRCTipoLinea, 6);
    r = Line(0.0001, 0.01, 0);
    StileLineaToGRC(view.grc, r);
    EXPECT_DOUBLE_EQ(r.sp, 0.01);
}

TEST(ViewStyles, TextHeightScalesAndThinStrokesVanish) {
    View view;
    RecordStileTesto t;
    InitStileTesto(t);
    t.hc = 0.005;
    t.FS = 40; // 1% of the height
    t.MD = 0;
    StileTestoToGRC(view.grc, t, 2.0);
    EXPECT_DOUBLE_EQ(t.hc, 1.0);
    EXPECT_EQ(t.FS, 0); // 40 * 1.0 * 0.00025 = 0.01 drawing = 0.1 mm paper, below a pixel

    t.hc = 0.005;
    t.FS = 200;
    t.MD = 0x01;
    view.Switches(1, 1, 1);
    StileTestoToGRC(view.grc, t, 1.0);
    EXPECT_DOUBLE_EQ(t.hc, 0.005);
    EXPECT_EQ(t.FS, 0); // 200 * 0.005 * 0.00025 drawing, far below a pixel

    // At this height the stroke would be 200 * 1000 * 0.00025 = 50 in the drawing, or 0.5 on
    // paper, so the width switch is what removes it.
    t.FS = 200;
    t.hc = 10.0;
    t.MD = 0;
    view.Switches(1, 0, 0);
    StileTestoToGRC(view.grc, t, 1.0);
    EXPECT_EQ(t.FS, 0);
}

TEST(ViewStyles, ColourSwitchChoosesInverseOwnOrLayerColours) {
    View view;
    Put<int32_t>(view.grc, kGRCStoredOffset + kGRCColoreSfondo, 0x00FFFFFF);
    Put<int32_t>(view.grc, kGRCColoreLayer, 0x00123456);
    struct Case {
        int32_t sw, c1, c2;
    } cases[] = {{0, 0, 0}, {1, 0x0A, 0x0B}, {2, 0x00123456, 0x00123456}, {3, 0x0A, 0x0B}};
    // Switch 0 gives the inverse of the background, here white to 0, and 2 gives the layer colour
    // for both. Switch 3 leaves the pair as it was, like 1.
    for (const Case& c : cases) {
        view.Switches(c.sw, 1, 0);
        RecordStileColore pair{0x0A, 0x0B};
        ColoreModoGRC(view.grc, pair);
        EXPECT_EQ(pair.C1, c.c1) << c.sw;
        EXPECT_EQ(pair.C2, c.c2) << c.sw;
    }
    Put<int32_t>(view.grc, kGRCStoredOffset + kGRCColoreSfondo, 0x000000FF);
    view.Switches(0, 1, 0);
    RecordStileColore pair{1, 2};
    ColoreModoGRC(view.grc, pair);
    EXPECT_EQ(pair.C1, 0x00FFFF00);

    SetColoreGRC(view.grc, RecordStileColore{0x111111, 0x222222});
    EXPECT_EQ(Get<int32_t>(view.grc, kGRCColorePenna), 0x111111);
    EXPECT_EQ(Get<int32_t>(view.grc, kGRCColoreBordo), 0x222222);
}

} // namespace

} // namespace view_styles_test
