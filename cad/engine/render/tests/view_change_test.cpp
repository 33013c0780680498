/*
 * Checks how a view's origin, scale and window size are turned into the world window, the view and
 * repaint boxes, and the conversions between pixels and world points. The state lives in one raw
 * block, read back by field offset, so each expectation compares stored numbers with arithmetic on
 * the window size. Tests first place the view at a known origin and scale, then send SetVistaGRC
 * an operation code with an untyped data block whose layout depends on that code. The window size
 * has to be set before the view, because the world window is paper size divided by scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cad/engine/database/view_record.h"
#include "cad/engine/render/tests/render_fixture.h"

namespace view_change_test {

namespace {

using rendertest::Field;
using rendertest::kPixel;
using rendertest::Stored;

// Gives each test a fresh block with a 201 by 101 pixel window. Sizes count the steps between
// pixels, so the window spans 200 by 100 steps and the expected values stay round.
class ViewChange : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateGRC(grc);
        rendertest::SetWindow(grc, 201, 101);
    }
    void TearDown() override { TerminateGRC(grc); }
    double OriginX() const { return Field<double>(grc, Stored(kGRCOriginX)); }
    double OriginY() const { return Field<double>(grc, Stored(kGRCOriginY)); }
    double Scale() const { return Field<double>(grc, Stored(kGRCScale)); }
    double WorldX() const { return Field<double>(grc, Stored(kGRCMondoX)); }
    // Operation 11 reads three doubles: the lower left origin in world units, then the scale. The
    // scale is still clamped, so a huge value is not stored as given.
    void Place(double x, double y, double s) {
        const double v[3] = {x, y, s};
        SetVistaGRC(grc, v, 11);
    }
    // Corner 0 is the lower left and corner 2 the upper right, so these two are enough to check a
    // box's extent.
    BoxQuattroAngoli Box(int32_t at) const { return Field<BoxQuattroAngoli>(grc, at); }
    uint8_t* grc = nullptr;
};

TEST_F(ViewChange, WindowSetsPaperSizeAndLowerLeftPixelIsTheOrigin) {
    Place(3, 4, 0.5);
    EXPECT_DOUBLE_EQ(Field<double>(grc, kGRCCartaX), 200 * kPixel);
    EXPECT_DOUBLE_EQ(Field<double>(grc, kGRCCartaY), 100 * kPixel);
    EXPECT_DOUBLE_EQ(WorldX(), 200 * kPixel / 0.5);
    double world[3];
    // Pixel rows count downwards while world y grows upwards, so the lower left pixel is row 101 -
    // 1 = 100.
    TrasPixelMondo(grc, world, {0, 100});
    EXPECT_DOUBLE_EQ(world[0], 3);
    EXPECT_DOUBLE_EQ(world[1], 4);
    // The view box lies 1% of the world window outside it, the repaint box is its copy.
    const BoxQuattroAngoli vista = Box(kGRCBoxVista);
    EXPECT_DOUBLE_EQ(vista.angolo[0].x, 3 - 0.01 * WorldX());
    EXPECT_DOUBLE_EQ(vista.angolo[2].x, 3 + 1.01 * WorldX());
    EXPECT_EQ(std::memcmp(grc + kGRCBoxVista, grc + kGRCBoxRidisegno, 96), 0);
}

TEST_F(ViewChange, WorldAndPixelRoundTrip) {
    Place(-10, 20, kPixel / 0.25); // four pixels per world unit
    for (const int32_t px : {0, 1, 57, 200})
        for (const int32_t py : {0, 33, 100}) {
            double world[3];
            TrasPixelMondo(grc, world, {px, py});
            int32_t back[2];
            TrasMondoPixel(grc, back, world);
            EXPECT_EQ(back[0], px);
            EXPECT_EQ(back[1], py);
            // The Su pair keeps y pointing up instead of flipping it, so its two functions must be
            // used together; mixing them with the flipped pair would mirror the point.
            TrasPixelMondoSu(grc, world, {px, py});
            TrasMondoPixelSu(grc, back, world);
            EXPECT_EQ(back[0], px);
            EXPECT_EQ(back[1], py);
        }
}

TEST_F(ViewChange, PixelsRoundHalfAwayFromZeroAndClampBeforeTheFlip) {
    Place(0, 0, kPixel); // one world unit per pixel
    int32_t p[2];
    TrasMondoPixelSu(grc, p, {2.5, -2.5, 0});
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], -3);
    // The clamp to 32767 comes before the flip, so the row becomes 101 - 32767 - 1 = -32667,
    // outside the clamp range itself.
    TrasMondoPixel(grc, p, {1e9, 1e9, 0});
    EXPECT_EQ(p[0], 32767);
    EXPECT_EQ(p[1], 101 - 32767 - 1);
    TrasMondoPixel(grc, p, {-1e9, -1e9, 0});
    EXPECT_EQ(p[0], -32767);
    EXPECT_EQ(p[1], 101 + 32767 - 1);
}

TEST_F(ViewChange, ZoomAboutAPointClampsTheFactor) {
    struct Case {
        double factor, expected;
    };
    for (const Case c : {Case{2, 2}, Case{1000, 100}, Case{0.001, 0.01}}) {
        Place(0, 0, 1);
        // The layout must match what operation 3 reads: two 32-bit pixel coordinates followed
        // directly by the double factor.
        struct {
            int32_t x, y;
            double factor;
        } data{100, 50, c.factor};
        double before[3];
        TrasPixelMondo(grc, before, {100, 50});
        SetVistaGRC(grc, &data, 3);
        EXPECT_DOUBLE_EQ(Scale(), c.expected);
        // The zoomed point is the centre of the new window.
        EXPECT_NEAR(OriginX() + WorldX() / 2, before[0], 1e-12);
    }
}

TEST_F(ViewChange, ZoomToRectangleAndRepaintBoxWidenAOnePixelRectangle) {
    Place(0, 0, 1);
    // Both corners are the same pixel. Without widening, the zoom would divide by a zero extent;
    // widened, the height allows 100 and the width 200, and the smaller scale wins.
    const int32_t same[4] = {20, 30, 20, 30};
    SetVistaGRC(grc, same, 2);
    EXPECT_TRUE(std::isfinite(Scale()));
    EXPECT_NEAR(Scale(), 100, 1e-9); // one pixel of world spans the 100-pixel height
    Place(0, 0, 1);
    SetVistaGRC(grc, same, 14);
    const BoxQuattroAngoli r = Box(kGRCBoxRidisegno);
    // One pixel is kPixel world units at scale 1, and the margin adds 1% of the world window on
    // each side.
    EXPECT_NEAR(r.angolo[2].x - r.angolo[0].x, kPixel + 0.02 * WorldX(), 1e-15);
    // The view box and the origin are untouched by operation 14.
    EXPECT_DOUBLE_EQ(OriginX(), 0);
    EXPECT_DOUBLE_EQ(Box(kGRCBoxVista).angolo[0].x, -0.01 * WorldX());
}

TEST_F(ViewChange, ZoomToPixelRectangleShowsIt) {
    Place(0, 0, kPixel);
    const int32_t rect[4] = {10, 90, 60, 40}; // world x 10..60, y 10..60
    SetVistaGRC(grc, rect, 2);
    EXPECT_DOUBLE_EQ(OriginX(), 10);
    EXPECT_DOUBLE_EQ(OriginY(), 10);
    // The 50-unit square would fit 4 times kPixel across but only 2 times in height, so height
    // decides. The window then shows 100 units across, starting at the rectangle's left edge
    // rather than centred on it.
    EXPECT_DOUBLE_EQ(Scale(), 100 * kPixel / 50);
}

TEST_F(ViewChange, PanMovesTheDrawingFromAToB) {
    Place(0, 0, kPixel);
    // Holds point A (10, 10) and point B (30, 50). The drawing moves 20 pixels right and 40 down,
    // so the origin goes to (-20, 40); operation 5 with the same data takes it back.
    const int32_t ab[4] = {10, 10, 30, 50};
    double under[3];
    TrasPixelMondo(grc, under, {10, 10});
    SetVistaGRC(grc, ab, 4);
    int32_t now[2];
    TrasMondoPixel(grc, now, under);
    EXPECT_EQ(now[0], 30);
    EXPECT_EQ(now[1], 50);
    SetVistaGRC(grc, ab, 5);
    EXPECT_NEAR(OriginX(), 0, 1e-12);
    EXPECT_NEAR(OriginY(), 0, 1e-12);
}

TEST_F(ViewChange, FitCentreOriginAndPixelOrigin) {
    Place(0, 0, 1);
    // A box from x 5 to x 5 has no width to fit, so operation 12 leaves scale and origin as they
    // were.
    const double flat[4] = {5, 5, 5, 9};
    SetVistaGRC(grc, flat, 12);
    EXPECT_DOUBLE_EQ(Scale(), 1);
    EXPECT_DOUBLE_EQ(OriginX(), 0);

    const double centre[3] = {100, 200, 0.5};
    SetVistaGRC(grc, centre, 15);
    EXPECT_DOUBLE_EQ(Scale(), 0.5);
    EXPECT_DOUBLE_EQ(OriginX() + WorldX() / 2, 100);

    Place(0, 0, 0.01);
    SetVistaGRC(grc, nullptr, 10);
    EXPECT_DOUBLE_EQ(OriginX(), -1);
    EXPECT_DOUBLE_EQ(OriginY(), -1);

    Place(0, 0, kPixel);
    const struct {
        int32_t x, y;
        double factor;
    } six{20, 100, 3};
    // Pixel (20, 100) lies at world (20, 0), which becomes the new origin, while the factor
    // multiplies the current scale.
    SetVistaGRC(grc, &six, 6);
    EXPECT_DOUBLE_EQ(OriginX(), 20);
    EXPECT_DOUBLE_EQ(OriginY(), 0);
    EXPECT_DOUBLE_EQ(Scale(), 3 * kPixel);

    SetOrigineVista(grc, 7, 8);
    // Moving the origin directly also rebuilds the repaint box, with its 1% margin.
    EXPECT_DOUBLE_EQ(Box(kGRCBoxRidisegno).angolo[0].x, 7 - 0.01 * WorldX());
}

TEST_F(ViewChange, ScalesStayWithinLimitsAndUnknownCodesDoNothing) {
    double s = 0;
    LimitaScala(s);
    EXPECT_EQ(s, 1e-9);
    s = 1e12;
    LimitaScala(s);
    EXPECT_EQ(s, 1e9);
    Place(1, 2, 1e20);
    EXPECT_EQ(Scale(), 1e9);
    uint8_t before[kSizeGRC];
    // The snapshot is taken after Place, so the comparison covers the whole block and would show a
    // change to any field.
    std::memcpy(before, grc, kSizeGRC);
    const double any[4] = {1, 2, 3, 4};
    for (const int32_t code : {0, 7, 8, 9, 16, -1})
        SetVistaGRC(grc, any, code);
    EXPECT_EQ(std::memcmp(before, grc, kSizeGRC), 0);
}

// The print settings block as operation 13 reads it.
#pragma pack(push, 1)
struct Stampa {
    // x0, y0 is the page's lower left corner in world units, x1 to y2 the window to print, and
    // larghezza and altezza the paper size in metres. Field order and packing are part of the
    // contract with operation 13.
    double x0, y0;
    int32_t sfondo, colori, spessori, dimensioni;
    double scala;
    double x1, y1, x2, y2;
    double larghezza, altezza;
};
#pragma pack(pop)

TEST_F(ViewChange, PrintPageCutsTheWindowToThePageAndToTwoMetres) {
    // Scale 0.01: the 3 x 1 m page holds 300 x 100 world units; 2 m of paper is 200 units.
    Stampa page{10, 20, 0x123456, 0, 2, 0, 0.01, -50, -50, 1000, 1000, 3.0, 1.0};
    SetVistaGRC(grc, &page, 13);
    const BoxQuattroAngoli r = Box(kGRCBoxRidisegno);
    EXPECT_DOUBLE_EQ(r.angolo[0].x, 10);
    EXPECT_DOUBLE_EQ(r.angolo[0].y, 20);
    EXPECT_DOUBLE_EQ(r.angolo[2].x, 210); // the 2 m limit, not the 300-unit page
    EXPECT_DOUBLE_EQ(r.angolo[2].y, 120); // the page
    const BoxQuattroAngoli v = Box(kGRCBoxVista);
    // In print the view box margin is 0.1 units, not the 1% of the world window used on screen,
    // which would be 3 units here; the repaint box has no margin.
    EXPECT_DOUBLE_EQ(v.angolo[0].x, 10 - 0.1);
    EXPECT_DOUBLE_EQ(v.angolo[2].y, 120 + 0.1);
    EXPECT_DOUBLE_EQ(Scale(), 0.01);
    // The world width follows the full page, 3.0 / 0.01 = 300, even though the repaint box stops
    // at 200 units.
    EXPECT_DOUBLE_EQ(WorldX(), 300);
    EXPECT_EQ(Field<int32_t>(grc, Stored(kGRCColoreSfondo)), 0x123456);
    EXPECT_EQ(Field<int32_t>(grc, Stored(kGRCRegolaColori)), 0);
    EXPECT_EQ(Field<int32_t>(grc, Stored(kGRCRegolaSpessori)), 2);

    // A print window wholly left of the page: zero width at the page's left edge.
    Stampa left = page;
    // Both x limits fall left of the page edge at 10 and are pulled to it, so the box collapses to
    // zero width instead of turning inside out.
    left.x1 = -100, left.x2 = -50;
    SetVistaGRC(grc, &left, 13);
    const BoxQuattroAngoli z = Box(kGRCBoxRidisegno);
    EXPECT_DOUBLE_EQ(z.angolo[0].x, 10);
    EXPECT_DOUBLE_EQ(z.angolo[2].x, 10);
}

} // namespace

} // namespace view_change_test
