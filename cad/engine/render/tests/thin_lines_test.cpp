#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include <vector>

#include "cad/services/message_peek.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "cad/engine/render/thin_lines.h"
#include "testsupport/fatal_recorder.h"

namespace thin_lines_test {

namespace {

using rendertest::Canvas;
using rendertest::Field;
using rendertest::MakeBox;
using rendertest::SetField;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class ThinLines : public Canvas {
  protected:
    void SetUp() override {
        Canvas::SetUp();
        SetModeDraw(grc, kModoOggetti);
        SetField<int32_t>(grc, kGRCColorePenna, 0);
        SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
        CreatePenLine(grc, pen);
    }
    void TearDown() override {
        DeletePenLine(grc, pen);
        Canvas::TearDown();
    }
    // Every pixel of the picture, row by row.
    std::vector<COLORREF> AllPixels() const {
        std::vector<COLORREF> pixels;
        for (int32_t y = 0; y < rendertest::kSide; ++y)
            for (int32_t x = 0; x < rendertest::kSide; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
    void Line(double x1, double y1, double x2, double y2) {
        const Vettore3 s[2] = {{x1, y1, 0}, {x2, y2, 0}};
        DrawLineCF(grc, s);
    }
    PennaLinea pen;
};

TEST_F(ThinLines, HorizontalLineLandsOnItsRow) {
    Line(10, 50, 150, 50);
    EXPECT_EQ(Pixel(10, 149), kBlack);
    EXPECT_EQ(Pixel(100, 149), kBlack);
    EXPECT_EQ(Pixel(100, 148), kWhite);
    EXPECT_EQ(Pixel(100, 150), kWhite);
    EXPECT_EQ(Pixel(9, 149), kWhite);
    EXPECT_EQ(Pixel(151, 149), kWhite);
}

TEST_F(ThinLines, XorDrawnTwiceRestoresTheBufferExactly) {
    Line(0, 100, 199, 100); // a black line under the rubber band
    const int32_t before = Inked();
    SetModeDraw(grc, kModoElasticoXor);
    PennaLinea xorPen;
    CreatePenLine(grc, xorPen);
    const Vettore3 band[4] = {{5, 5, 0}, {180, 120, 0}, {20, 190, 0}, {5, 5, 0}};
    DrawPolylineCF(grc, band, 4, 1);
    EXPECT_NE(Inked(), before);
    DrawPolylineCF(grc, band, 4, 1);
    EXPECT_EQ(Inked(), before);
    EXPECT_EQ(Pixel(50, 99), kBlack);
    DeletePenLine(grc, xorPen);
}

TEST_F(ThinLines, ClippingStopsAtTheViewBox) {
    SetBox(kGRCBoxVista, MakeBox(20, 20, 100, 100));
    Line(0, 60, 199, 60);
    Line(60, 0, 60, 199);
    EXPECT_EQ(Pixel(19, 139), kWhite);
    EXPECT_EQ(Pixel(20, 139), kBlack);
    EXPECT_EQ(Pixel(99, 139), kBlack);
    EXPECT_EQ(Pixel(101, 139), kWhite);
    EXPECT_EQ(Pixel(60, 98), kWhite); // world y 101
    EXPECT_EQ(Pixel(60, 180), kWhite);
}

TEST_F(ThinLines, SegmentsOutsideTheRepaintBoxAreNotDrawn) {
    SetBox(kGRCBoxRidisegno, MakeBox(0, 0, 50, 50));
    Line(100, 100, 150, 150);
    Line(10, 10, 40, 10);
    EXPECT_EQ(Pixel(120, 79), kWhite);
    EXPECT_EQ(Pixel(20, 189), kBlack);
}

// Segments reaching out of the view are clipped to the view box alone when the repaint box is
// the same box (the whole view repainted), and drawn as when the repaint box is a wider one,
// which they meet whenever they meet the view: lines and polylines, open and closed, crossing the
// edges at every slope, passing by a corner, missing the view and with far-away ends.
TEST_F(ThinLines, SegmentsReachingOutOfTheViewDrawAlikeUnderTheSameOrAWiderRepaintBox) {
    const std::vector<std::vector<Vettore3>> lines = {
        {{-30, 50, 0}, {230, 80, 0}},
        {{70, -40, 0}, {90, 250, 0}},
        {{150, 230, 0}, {230, 150, 0}},
        {{-10, 205, 0}, {12, 199, 0}},
        {{-50, -60, 0}, {-10, 230, 0}},
        {{-1e12, 17, 0}, {1e12, 83, 0}},
        {{20, 30, 0}, {60, -25, 0}, {110, 40, 0}, {250, 45, 0}, {180, 120, 0}, {180, 300, 0}},
        {{100, 100, 0}, {-60, 120, 0}, {100, 130, 0}, {110, 110, 0}},
    };
    const BoxQuattroAngoli vista = Field<BoxQuattroAngoli>(grc, kGRCBoxVista);
    ASSERT_EQ(std::memcmp(grc + kGRCBoxRidisegno, &vista, sizeof vista), 0);
    const auto draw = [&](const BoxQuattroAngoli& ridisegno) {
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        SetBox(kGRCBoxRidisegno, ridisegno);
        for (const std::vector<Vettore3>& line : lines) {
            const auto n = static_cast<int32_t>(line.size());
            if (n == 2) DrawLineCF(grc, {line[0], line[1]});
            DrawPolylineCF(grc, line.data(), n, n == 4 ? kPolilineaChiusa : 1);
        }
        return AllPixels();
    };
    const std::vector<COLORREF> same = draw(vista);
    EXPECT_GT(Inked(), 0);
    EXPECT_EQ(same, draw(MakeBox(-500, -500, 700, 700)));
}

// A polyline the view cuts through, drawn in runs, sets the pixels it sets when each segment is
// drawn on its own (as an interruptible repaint draws them): runs inside the view between
// segments wholly beyond each side of it, segments crossing its edges and its corners, open and
// closed, under the view box as repaint box and under a narrower one.
TEST_F(ThinLines, PolylinesCutByTheViewSetThePixelsOfTheirSegmentsDrawnOneByOne) {
    SetBox(kGRCBoxVista, MakeBox(40, 30, 160, 170));
    // A ring about the view's centre, its points swinging from well inside to well beyond it.
    const auto ring = [](double cx, double cy, double r, double swing, int32_t n) {
        std::vector<Vettore3> points;
        for (int32_t k = 0; k < n; ++k) {
            const double a = 2 * 3.141592653589793 * k / n, rk = r * (1 + swing * std::sin(5.3 * a));
            points.push_back({cx + rk * std::cos(a), cy + rk * std::sin(a), 0});
        }
        return points;
    };
    const std::vector<std::vector<Vettore3>> lines = {
        ring(100, 100, 75, 0.3, 60), ring(70, 120, 90, 0.6, 37), ring(100, 100, 80, 0.15, 80),
        ring(150, 40, 40, 0.4, 23),
        {{0, 100, 0}, {20, 100, 0}, {60, 100, 0}, {100, 10, 0}, {100, 20, 0}, {140, 180, 0}, {190, 150, 0},
         {180, 20, 0}, {150, 60, 0}, {30, 20, 0}}};
    for (const BoxQuattroAngoli& ridisegno : {MakeBox(40, 30, 160, 170), MakeBox(55, 0, 120, 150)}) {
        SetBox(kGRCBoxRidisegno, ridisegno);
        for (const int32_t closed : {1, kPolilineaChiusa})
            for (const std::vector<Vettore3>& line : lines) {
                SCOPED_TRACE(testing::Message() << line.size() << " points, closed " << closed);
                const auto draw = [&](int32_t interruption) {
                    PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
                    SetField<int32_t>(grc, kGRCInterruzione, interruption);
                    DrawPolylineCF(grc, line.data(), static_cast<int32_t>(line.size()), closed);
                    SetField<int32_t>(grc, kGRCInterruzione, 0);
                    return AllPixels();
                };
                const std::vector<COLORREF> oneByOne = draw(1);
                EXPECT_GT(Inked(), 0);
                EXPECT_EQ(draw(0), oneByOne);
            }
    }
}

// Points far beyond the integer pixel range, or not numbers at all, convert to defined pixels.
TEST_F(ThinLines, FarAndNonFinitePointsGiveDefinedPixels) {
    const double nan = std::nan("");
    const Vettore3 world[4] = {{1e300, -1e300, 0}, {-1e300, 1e300, 0}, {nan, nan, 0}, {10, 10, 0}};
    POINT pixels[4];
    TrasPuntiPixel(grc, world, pixels, 4);
    EXPECT_EQ(pixels[0].x, INT32_MAX);
    EXPECT_EQ(pixels[0].y, INT32_MAX);
    EXPECT_EQ(pixels[1].x, INT32_MIN);
    EXPECT_EQ(pixels[1].y, INT32_MIN);
    EXPECT_EQ(pixels[2].x, 0);
    POINT near[1];
    TrasPuntiPixel(grc, world + 3, near, 1);
    EXPECT_EQ(pixels[3].x, near[0].x);
}

TEST_F(ThinLines, ZeroLengthSegmentSetsOnePixel) {
    Line(30, 30, 30, 30);
    EXPECT_EQ(Pixel(30, 169), kBlack);
    EXPECT_EQ(Inked(), 1);
}

TEST_F(ThinLines, ClosedPolylineDrawsItsClosingSegment) {
    const Vettore3 square[4] = {{10, 10, 0}, {60, 10, 0}, {60, 60, 0}, {10, 60, 0}};
    DrawPolylineCF(grc, square, 4, 1);
    EXPECT_EQ(Pixel(10, 160), kWhite); // open: no left side
    DrawPolylineCF(grc, square, 4, kPolilineaChiusa);
    EXPECT_EQ(Pixel(10, 160), kBlack);
}

TEST_F(ThinLines, WaitingMouseMoveInterruptsTheLine) {
    const CADPeekMessageHook before =
        SetCADPeekMessageHook([](void*, uintptr_t, uint32_t, uint32_t, uint32_t) { return int32_t{1}; });
    SetField<int32_t>(grc, kGRCInterruzione, 1);
    Line(10, 50, 150, 50);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 1);
    EXPECT_EQ(Inked(), 0);
    SetCADPeekMessageHook(before);
}

TEST_F(ThinLines, PickPurposesAnswerThroughHitAndStop) {
    SetBox(kGRCBoxSelezione, MakeBox(40, 40, 60, 60));
    struct Case {
        int32_t scopo;
        Vettore3 a, b;
        int32_t colpito, stop;
    };
    const Case cases[] = {
        {2, {45, 45, 0}, {60, 60, 0}, 1, 0}, // inside, corner on the border
        {2, {45, 45, 0}, {61, 50, 0}, 0, 1}, // partly outside
        {3, {0, 50, 0}, {100, 50, 0}, 1, 1}, // crosses, no end point inside
        {3, {0, 61, 0}, {100, 61, 0}, 0, 0}, // passes above: nothing changes
        {3, {60, 0, 0}, {60, 100, 0}, 1, 1}, // runs along the right edge
        {3, {30, 30, 0}, {40, 40, 0}, 1, 1}, // ends on the corner
    };
    for (const Case& c : cases) {
        SetScopo(c.scopo);
        SetField<int32_t>(grc, kGRCColpito, 0);
        SetField<int32_t>(grc, kGRCStop, 0);
        const Vettore3 s[2] = {c.a, c.b};
        DrawLineCF(grc, s);
        EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), c.colpito) << c.scopo << " " << c.a.x << "," << c.a.y;
        EXPECT_EQ(Field<int32_t>(grc, kGRCStop), c.stop) << c.scopo << " " << c.a.x << "," << c.a.y;
    }
    EXPECT_EQ(Inked(), 0);
}

TEST_F(ThinLines, UnknownPurposeIsFatalAndDrawsNothing) {
    testsupport::FatalErrorRecorder fatal;
    SetScopo(5);
    Line(10, 50, 150, 50);
    EXPECT_EQ(fatal.last(), "DrawLineCF");
    const Vettore3 p[2] = {{0, 0, 0}, {10, 10, 0}};
    DrawPolylineCF(grc, p, 2, 1);
    EXPECT_EQ(fatal.last(), "DrawPolylineCF");
    EXPECT_EQ(Inked(), 0);
}

TEST(SegmentClip, CutsAtTheBoxEdgesAndKeepsInnerEnds) {
    const BoxQuattroAngoli box = MakeBox(0, 0, 10, 10);
    struct Case {
        Vettore3 a, b;
        int32_t flag;
        Vettore3 ca, cb;
    };
    const Case cases[] = {
        {{-5, 2, 0}, {-1, 8, 0}, 0, {-5, 2, 0}, {-1, 8, 0}},     // both left: rejected
        {{-5, -5, 7}, {15, 15, 7}, 1, {0, 0, 7}, {10, 10, 7}},   // diagonal: cut at both crossings
        {{5, 5, 1}, {15, 5, 2}, 1, {5, 5, 1}, {10, 5, 2}},       // starts inside
        {{2, 3, 0}, {4, 5, 0}, 1, {2, 3, 0}, {4, 5, 0}},         // inside: unchanged
        {{-5, 26, 0}, {26, -5, 0}, 0, {-5, 26, 0}, {26, -5, 0}}, // passes beyond the corner
        {{8, 8, 0}, {20, 20, 0}, 1, {8, 8, 0}, {10, 10, 0}},     // leaves through a corner
    };
    for (const Case& c : cases) {
        Vettore3 s[2] = {c.a, c.b};
        int32_t flag = -1;
        TestSegmentoBox(box, s, flag);
        EXPECT_EQ(flag, c.flag);
        ClipSegmentoBox(box, s, flag);
        EXPECT_EQ(flag, c.flag);
        EXPECT_NEAR(s[0].x, c.ca.x, 1e-12);
        EXPECT_NEAR(s[0].y, c.ca.y, 1e-12);
        EXPECT_EQ(s[0].z, c.ca.z);
        EXPECT_NEAR(s[1].x, c.cb.x, 1e-12);
        EXPECT_NEAR(s[1].y, c.cb.y, 1e-12);
        EXPECT_EQ(s[1].z, c.cb.z);
    }
}

TEST(PolygonClip, ClipsToTheBoxAndGrowsItsBlock) {
    const BoxQuattroAngoli box = MakeBox(0, 0, 10, 10);
    Vettore3* buffer = nullptr;
    int32_t size = 4 * static_cast<int32_t>(sizeof(Vettore3));
    Allocate(buffer, size);
    const Vettore3 square[4] = {{5, 5, 0}, {15, 5, 0}, {15, 15, 0}, {5, 15, 0}};
    std::copy(square, square + 4, buffer);
    int32_t n = 4;
    ClipPoligonoBox(box, buffer, size, n);
    ASSERT_EQ(n, 4);
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_GE(buffer[i].x, 5);
        EXPECT_LE(buffer[i].x, 10);
        EXPECT_LE(buffer[i].y, 10);
    }
    Deallocate(buffer);

    // A 400-point zigzag across the box needs many more points than the block first held.
    const int32_t count = 400;
    size = count * static_cast<int32_t>(sizeof(Vettore3));
    Allocate(buffer, size);
    for (int32_t i = 0; i < count; ++i)
        buffer[i] = Vettore3{i % 2 ? -1.0 : 11.0, 10.0 * i / count, 0};
    n = count;
    ClipPoligonoBox(box, buffer, size, n);
    EXPECT_GT(n, count);
    EXPECT_GE(size, n * static_cast<int32_t>(sizeof(Vettore3)));
    Deallocate(buffer);

    // Wholly outside: nothing is left.
    size = 3 * static_cast<int32_t>(sizeof(Vettore3));
    Allocate(buffer, size);
    buffer[0] = {20, 20, 0}, buffer[1] = {30, 20, 0}, buffer[2] = {25, 30, 0};
    n = 3;
    ClipPoligonoBox(box, buffer, size, n);
    EXPECT_EQ(n, 0);
    Deallocate(buffer);
}

TEST(PolygonClip, RingsThatVanishAreDropped) {
    const BoxQuattroAngoli box = MakeBox(0, 0, 10, 10);
    const Vettore3 rings[7] = {{20, 20, 0}, {30, 20, 0}, {25, 30, 0}, {1, 1, 0},
                               {5, 1, 0},   {5, 5, 0},   {1, 5, 0}};
    Vettore3* buffer = nullptr;
    int32_t size = 7 * static_cast<int32_t>(sizeof(Vettore3));
    Allocate(buffer, size);
    std::copy(rings, rings + 7, buffer);
    int32_t counts[2] = {3, 4};
    int32_t n = 2;
    ClipPoliPoligonoBox(box, buffer, size, counts, n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(counts[0], 4);
    EXPECT_EQ(buffer[0].x, 1);
    Deallocate(buffer);
}

// Every ring kept survives the growth of the output (a glyph keeps its holes).
TEST(PolygonClip, AllKeptRingsSurviveTheGrowingOutput) {
    const BoxQuattroAngoli box = MakeBox(0, 0, 100, 100);
    std::vector<Vettore3> rings;
    for (int r = 0; r < 5; ++r) {
        const double o = 10.0 * r;
        rings.insert(rings.end(), {{o + 1, 1, 0}, {o + 5, 1, 0}, {o + 5, 5, 0}, {o + 1, 5, 0}});
    }
    Vettore3* buffer = nullptr;
    int32_t size = static_cast<int32_t>(rings.size() * sizeof(Vettore3));
    Allocate(buffer, size);
    std::copy(rings.begin(), rings.end(), buffer);
    int32_t counts[5] = {4, 4, 4, 4, 4};
    int32_t n = 5;
    ClipPoliPoligonoBox(box, buffer, size, counts, n);
    ASSERT_EQ(n, 5);
    int32_t at = 0;
    for (int r = 0; r < 5; ++r) {
        ASSERT_EQ(counts[r], 4);
        double minX = 1e300;
        for (int k = 0; k < 4; ++k)
            minX = std::min(minX, buffer[at + k].x);
        EXPECT_EQ(minX, 10.0 * r + 1) << "ring " << r;
        at += counts[r];
    }
    Deallocate(buffer);
}

TEST(PickWindow, TestsOfPointsPolylinesAndAreas) {
    const BoxQuattroAngoli pick = MakeBox(4, 4, 6, 6);
    int32_t flag = -1;
    // A long segment with the pick box between its end points.
    const Vettore3 line[2] = {{0, 5, 0}, {100, 5, 0}};
    TestPolilineaFinestra(pick, line, 2, flag, 1, kTestTocca);
    EXPECT_EQ(flag, 1);
    TestPolilineaFinestra(pick, line, 2, flag, 1, kTestInterno);
    EXPECT_EQ(flag, 0);
    // An open L misses; closed, its closing segment crosses the box.
    const Vettore3 l[3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    TestPolilineaFinestra(pick, l, 3, flag, 1, kTestTocca);
    EXPECT_EQ(flag, 0);
    TestPolilineaFinestra(pick, l, 3, flag, kPolilineaChiusa, kTestTocca);
    EXPECT_EQ(flag, 1);
    // The pick box wholly inside a large polygon.
    const Vettore3 big[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    TestPoligonoFinestra(pick, big, 4, flag, kTestTocca);
    EXPECT_EQ(flag, 1);
    TestPoliPoligonoBordo(pick, big, std::vector<int32_t>{4}.data(), 1, flag, kTestTocca);
    EXPECT_EQ(flag, 0);
    // Inside a hole: the two rings toggle twice.
    const Vettore3 holed[8] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0},
                               {2, 2, 0}, {8, 2, 0},   {8, 8, 0},     {2, 8, 0}};
    const int32_t counts[2] = {4, 4};
    TestPoliPoligonoFinestra(pick, holed, counts, 2, flag, kTestTocca);
    EXPECT_EQ(flag, 0);
    TestPoliPoligonoFinestra(pick, holed, counts, 1, flag, kTestTocca);
    EXPECT_EQ(flag, 1);
}

TEST(PickWindow, PointInPolygonOnVerticesAndRayLine) {
    const Vettore3 square[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    int32_t flag = -1;
    PuntoInternoPoligono(square, 4, {10, 10, 0}, flag);
    EXPECT_EQ(flag, 0);
    PuntoInternoPoligono(square, 4, {5, 5, 0}, flag);
    EXPECT_EQ(flag, 1);
    // The ray through a vertex of a diamond counts it once.
    const Vettore3 diamond[4] = {{5, 0, 0}, {10, 5, 0}, {5, 10, 0}, {0, 5, 0}};
    PuntoInternoPoligono(diamond, 4, {7, 5, 0}, flag);
    EXPECT_EQ(flag, 1);
    PuntoInternoPoligono(diamond, 4, {12, 5, 0}, flag);
    EXPECT_EQ(flag, 0);
    PuntoInBox(MakeBox(0, 0, 1, 1), {1, 1, 0}, flag);
    EXPECT_EQ(flag, 1);
    PuntiInBox(MakeBox(0, 0, 1, 1), square, 0, flag);
    EXPECT_EQ(flag, 0);
}

TEST_F(Canvas, PixelConversionRoundsAndMayOverwriteItsInput) {
    std::vector<Vettore3> points = {{0, 0, 0}, {2.5, 2.5, 0}, {-2.5, 199, 0}};
    auto* pixels = reinterpret_cast<POINT*>(points.data());
    TrasPuntiPixel(grc, points.data(), pixels, 3);
    EXPECT_EQ(pixels[0].x, 0);
    EXPECT_EQ(pixels[0].y, 199);
    EXPECT_EQ(pixels[1].x, 3);
    EXPECT_EQ(pixels[1].y, 196);
    EXPECT_EQ(pixels[2].x, -3);
    EXPECT_EQ(pixels[2].y, 0);
    const Vettore3 far{1e300, -1e300, 0};
    POINT p;
    TrasPuntiPixelLimitati(grc, &far, &p, 1);
    EXPECT_EQ(p.x, 2000000000);
}

TEST_F(Canvas, BoxGrowsByHalfTheWidth) {
    SetField(grc, kGRCSpessore, 4.0);
    BoxQuattroAngoli out;
    BoxSpessore(grc, MakeBox(0, 0, 10, 10), out);
    EXPECT_DOUBLE_EQ(out.angolo[0].x, -2);
    EXPECT_DOUBLE_EQ(out.angolo[1].y, -2);
    EXPECT_DOUBLE_EQ(out.angolo[2].x, 12);
    EXPECT_DOUBLE_EQ(out.angolo[3].y, 12);
    SetField<int32_t>(grc, kGRCSpessoriElemento, 1);
    SetField(grc, kGRCSpessoreFinale, 1e9);
    BoxSpessore(grc, MakeBox(0, 0, 10, 10), out);
    // Bounded by (32000 - window width) / scale.
    EXPECT_DOUBLE_EQ(out.angolo[2].x, 10 + (32000 - rendertest::kSide) / rendertest::kPixel);
}

} // namespace

} // namespace thin_lines_test
