#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/raster_dc.h"

namespace dc_drawing_test {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A 200 x 200 white back buffer and the pixels it holds.
class Canvas : public ::testing::Test {
  protected:
    void SetUp() override {
        dc = CreateRasterDC(200, 200);
        ASSERT_NE(dc, 0u);
    }
    void TearDown() override {
        for (HGDIOBJ object : made)
            DeleteObject(object);
        DeleteDC(dc);
    }
    // The colour of a pixel read straight from the buffer (whatever the clip).
    COLORREF At(int x, int y) const {
        const QImage* image = RasterDCImage(dc);
        const QRgb p = image->pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
    QImage Copy() const { return RasterDCImage(dc)->copy(); }
    HGDIOBJ Keep(HGDIOBJ object) {
        made.push_back(object);
        return object;
    }
    void UsePen(int style, int width, COLORREF colour) {
        SelectObject(dc, Keep(CreatePen(style, width, colour)));
    }
    void UseBrush(COLORREF colour) { SelectObject(dc, Keep(CreateSolidBrush(colour))); }
    int CountColour(COLORREF colour) const {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                n += At(x, y) == colour;
        return n;
    }

    HDC dc = 0;
    std::vector<HGDIOBJ> made;
};

TEST_F(Canvas, HorizontalLineLandsOnItsRowInPenColourAndWidth) {
    struct Case {
        int width;
        int firstRow;
        int lastRow;
    };
    for (const Case& c : {Case{0, 100, 100}, Case{1, 100, 100}, Case{3, 99, 101}, Case{5, 98, 102}}) {
        PatBlt(dc, 0, 0, 200, 200, WHITENESS);
        UsePen(PS_SOLID, c.width, kRed);
        MoveToEx(dc, 20, 100, nullptr);
        LineTo(dc, 180, 100);
        for (int y = 90; y <= 110; ++y) {
            const bool inside = y >= c.firstRow && y <= c.lastRow;
            EXPECT_EQ(At(100, y), inside ? kRed : kWhite) << "width " << c.width << " row " << y;
        }
        if (c.width <= 1) {
            // A thin line leaves out its last pixel, so consecutive lines never overlap.
            EXPECT_EQ(At(20, 100), kRed);
            EXPECT_EQ(At(179, 100), kRed);
            EXPECT_EQ(At(180, 100), kWhite);
        }
    }
}

TEST_F(Canvas, XorDrawnTwiceRestoresTheBufferExactly) {
    // A picture with several colours under the XOR drawing.
    UseBrush(RGB(12, 200, 77));
    const POINT box[4] = {{30, 30}, {150, 40}, {160, 170}, {20, 140}};
    Polygon(dc, box, 4);
    const QImage before = Copy();

    SetROP2(dc, R2_XORPEN);
    UsePen(PS_SOLID, 0, kWhite ^ kBlue);
    UseBrush(RGB(90, 33, 250));
    auto drawAll = [&] {
        const POINT band[5] = {{5, 5}, {190, 20}, {100, 180}, {10, 120}, {60, 60}};
        Polyline(dc, band, 5);
        MoveToEx(dc, 0, 199, nullptr);
        LineTo(dc, 199, 0);
        const POINT star[5] = {{100, 10}, {160, 190}, {10, 70}, {190, 70}, {40, 190}};
        Polygon(dc, star, 5);
        SetPixel(dc, 3, 3, kRed);
    };
    drawAll();
    EXPECT_NE(Copy(), before);
    drawAll();
    EXPECT_EQ(Copy(), before);
}

TEST_F(Canvas, XorOnTheBackgroundDrawsTheWantedColour) {
    SetROP2(dc, R2_XORPEN);
    UsePen(PS_SOLID, 0, kWhite ^ kBlue);
    MoveToEx(dc, 10, 50, nullptr);
    LineTo(dc, 100, 50);
    EXPECT_EQ(At(50, 50), kBlue);
}

TEST_F(Canvas, NotInvertsTheDestinationWhateverThePen) {
    UseBrush(RGB(10, 20, 30));
    PatBlt(dc, 0, 0, 100, 200, PATCOPY);
    SetROP2(dc, R2_NOT);
    UsePen(PS_SOLID, 0, kRed);
    MoveToEx(dc, 50, 80, nullptr);
    LineTo(dc, 150, 80);
    EXPECT_EQ(At(60, 80), RGB(245, 235, 225));
    EXPECT_EQ(At(140, 80), RGB(0, 0, 0));
    EXPECT_EQ(At(60, 81), RGB(10, 20, 30));
}

TEST_F(Canvas, EveryBinaryRasterOperationCombinesPenAndDestination) {
    const COLORREF d = RGB(0xF0, 0x0F, 0x55);
    const COLORREF p = RGB(0xCC, 0x33, 0xFF);
    struct Case {
        int rop;
        COLORREF expected;
    };
    const COLORREF m = 0xFFFFFF;
    const Case cases[] = {
        {R2_BLACK, 0},
        {R2_NOTMERGEPEN, ~(p | d) & m},
        {R2_MASKNOTPEN, ~p & d & m},
        {R2_NOTCOPYPEN, ~p & m},
        {R2_MASKPENNOT, p & ~d & m},
        {R2_NOT, ~d & m},
        {R2_XORPEN, p ^ d},
        {R2_NOTMASKPEN, ~(p & d) & m},
        {R2_MASKPEN, p & d},
        {R2_NOTXORPEN, ~(p ^ d) & m},
        {R2_NOP, d},
        {R2_MERGENOTPEN, (~p | d) & m},
        {R2_COPYPEN, p},
        {R2_MERGEPENNOT, (p | ~d) & m},
        {R2_MERGEPEN, p | d},
        {R2_WHITE, m},
    };
    for (const Case& c : cases) {
        SetROP2(dc, R2_COPYPEN);
        SetPixel(dc, 7, 7, d);
        SetROP2(dc, c.rop);
        SetPixel(dc, 7, 7, p);
        EXPECT_EQ(At(7, 7), c.expected) << "rop " << c.rop;
    }
}

TEST_F(Canvas, ClipRegionStopsDrawingAndCanBeRemoved) {
    const HRGN clip = CreateRectRgn(50, 50, 100, 100);
    EXPECT_EQ(SelectClipRgn(dc, clip), SIMPLEREGION);
    DeleteObject(clip); // the context keeps its own copy
    UsePen(PS_SOLID, 0, kRed);
    MoveToEx(dc, 0, 75, nullptr);
    LineTo(dc, 200, 75);
    EXPECT_EQ(At(49, 75), kWhite);
    EXPECT_EQ(At(50, 75), kRed);
    EXPECT_EQ(At(99, 75), kRed);
    EXPECT_EQ(At(100, 75), kWhite);
    EXPECT_FALSE(PtVisible(dc, 10, 10));
    EXPECT_TRUE(PtVisible(dc, 60, 60));
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 50);
    EXPECT_EQ(box.bottom, 100);
    EXPECT_EQ(GetPixel(dc, 10, 75), 0xFFFFFFFFu);

    // A polygon region intersected with the clip leaves only their common part.
    const POINT triangle[3] = {{0, 0}, {150, 0}, {0, 150}};
    const HRGN below = CreatePolygonRgn(triangle, 3, ALTERNATE);
    ExtSelectClipRgn(dc, below, RGN_AND);
    DeleteObject(below);
    UseBrush(kBlue);
    PatBlt(dc, 0, 0, 200, 200, PATCOPY);
    EXPECT_EQ(At(55, 55), kBlue);
    EXPECT_NE(At(98, 98), kBlue);

    SelectClipRgn(dc, 0);
    MoveToEx(dc, 0, 150, nullptr);
    LineTo(dc, 200, 150);
    EXPECT_EQ(At(10, 150), kRed);
}

TEST_F(Canvas, AComplexClipRegionLetsThroughExactlyItsPixels) {
    std::vector<POINT> circle;
    for (int i = 0; i < 90; ++i) {
        const double a = i * 4 * 3.14159265358979 / 180.0;
        circle.push_back(POINT{static_cast<int32_t>(100 + 70 * std::cos(a)),
                               static_cast<int32_t>(100 + 70 * std::sin(a))});
    }
    const HRGN region = CreatePolygonRgn(circle.data(), static_cast<int32_t>(circle.size()), ALTERNATE);
    SelectClipRgn(dc, region);
    UsePen(PS_SOLID, 0, kRed);
    for (int y = 0; y < 200; y += 2) {
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, 200, y);
    }
    UseBrush(kBlue);
    PatBlt(dc, 0, 1, 200, 1, PATCOPY);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool in = PtInRegion(region, x, y) != 0;
            const COLORREF drawn = y == 1 ? kBlue : y % 2 == 0 ? kRed : kWhite;
            ASSERT_EQ(At(x, y), in ? drawn : kWhite) << x << "," << y;
        }
    // Single pixels and visibility tests give the same answer.
    for (int x = 0; x < 200; ++x) {
        const bool in = PtInRegion(region, x, 3) != 0;
        EXPECT_EQ(PtVisible(dc, x, 3) != 0, in) << x;
        EXPECT_EQ(SetPixel(dc, x, 3, kBlue) != 0xFFFFFFFFu, in) << x;
        EXPECT_EQ(At(x, 3), in ? kBlue : kWhite) << x;
    }
    DeleteObject(region);
}

TEST_F(Canvas, PolygonFillModesDifferOnASelfIntersectingStar) {
    // A five-pointed star drawn in one stroke: its centre pentagon is wound twice.
    const POINT star[5] = {{100, 10}, {153, 180}, {15, 75}, {185, 75}, {47, 180}};
    SelectObject(dc, GetStockObject(NULL_PEN));
    UseBrush(kRed);
    EXPECT_EQ(SetPolyFillMode(dc, ALTERNATE), ALTERNATE);
    Polygon(dc, star, 5);
    EXPECT_EQ(At(100, 105), kWhite); // centre left empty by the alternate rule
    EXPECT_EQ(At(100, 30), kRed);    // a point of the star
    const int alternate = CountColour(kRed);

    PatBlt(dc, 0, 0, 200, 200, WHITENESS);
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, star, 5);
    EXPECT_EQ(At(100, 105), kRed);
    EXPECT_EQ(At(100, 30), kRed);
    EXPECT_GT(CountColour(kRed), alternate);

    // The region of the same points covers the same pixels as the fill.
    const HRGN region = CreatePolygonRgn(star, 5, WINDING);
    int inRegion = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool in = PtInRegion(region, x, y) != 0;
            inRegion += in;
            EXPECT_EQ(in, At(x, y) == kRed) << x << "," << y;
        }
    EXPECT_EQ(inRegion, CountColour(kRed));
    DeleteObject(region);
}

TEST_F(Canvas, RectanglePolygonCoversLeftAndTopEdgesOnly) {
    SelectObject(dc, GetStockObject(NULL_PEN));
    UseBrush(kRed);
    const POINT square[4] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    Polygon(dc, square, 4);
    EXPECT_EQ(CountColour(kRed), 100);
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(19, 19), kRed);
    EXPECT_EQ(At(20, 15), kWhite);
}

TEST_F(Canvas, PolygonsSharingAnEdgeCoverEveryPixelOnce) {
    // Two triangles that make a rectangle, filled in XOR: a pixel covered twice or missed would
    // keep the background colour.
    SelectObject(dc, GetStockObject(NULL_PEN));
    UseBrush(kWhite ^ kRed);
    SetROP2(dc, R2_XORPEN);
    const POINT first[3] = {{7, 3}, {160, 3}, {7, 170}};
    const POINT second[3] = {{160, 3}, {160, 170}, {7, 170}};
    Polygon(dc, first, 3);
    Polygon(dc, second, 3);
    EXPECT_EQ(CountColour(kRed), (160 - 7) * (170 - 3));
    EXPECT_EQ(At(7, 3), kRed);
    EXPECT_EQ(At(159, 169), kRed);
}

TEST_F(Canvas, PolyPolygonLeavesAHoleByTheAlternateRule) {
    const POINT rings[8] = {{20, 20}, {180, 20}, {180, 180}, {20, 180},
                            {80, 80}, {120, 80}, {120, 120}, {80, 120}};
    const int32_t counts[2] = {4, 4};
    UsePen(PS_SOLID, 0, kBlue);
    UseBrush(kRed);
    PolyPolygon(dc, rings, counts, 2);
    EXPECT_EQ(At(50, 50), kRed);
    EXPECT_EQ(At(100, 100), kWhite);
    EXPECT_EQ(At(20, 100), kBlue); // outline of the outer ring
    EXPECT_EQ(At(80, 100), kBlue); // outline of the hole
}

TEST_F(Canvas, DashedThinPenPaintsGapsOnlyWhenOpaque) {
    SetBkColor(dc, kBlue);
    UsePen(PS_DASH, 0, kRed);
    MoveToEx(dc, 0, 10, nullptr);
    LineTo(dc, 48, 10);
    EXPECT_EQ(At(0, 10), kRed);
    EXPECT_EQ(At(17, 10), kRed);
    EXPECT_EQ(At(18, 10), kBlue);
    EXPECT_EQ(At(24, 10), kRed);

    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, 0, 20, nullptr);
    LineTo(dc, 48, 20);
    EXPECT_EQ(At(18, 20), kWhite);
    EXPECT_EQ(At(30, 20), kRed);
}

TEST_F(Canvas, PatternBrushTilesTextAndBackgroundColours) {
    // Rows of a 2 x 2 checker, each padded to a 16-bit word.
    const uint8_t rows[16] = {0xCC, 0, 0xCC, 0, 0x33, 0, 0x33, 0, 0xCC, 0, 0xCC, 0, 0x33, 0, 0x33, 0};
    const HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, rows);
    const HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    SelectObject(dc, brush);
    SetTextColor(dc, kRed);
    SetBkColor(dc, kBlue);
    PatBlt(dc, 0, 0, 16, 16, PATCOPY);
    EXPECT_EQ(At(0, 0), kBlue); // bit 1
    EXPECT_EQ(At(2, 0), kRed);  // bit 0
    EXPECT_EQ(At(0, 2), kRed);
    EXPECT_EQ(At(8, 8), kBlue); // the tile repeats
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

TEST_F(Canvas, SaveAndRestoreBringBackPenRasterOperationAndClip) {
    const HPEN red = CreatePen(PS_SOLID, 0, kRed);
    SelectObject(dc, red);
    const int first = SaveDC(dc);
    EXPECT_EQ(first, 1);
    SetROP2(dc, R2_XORPEN);
    const HRGN clip = CreateRectRgn(0, 0, 10, 10);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_EQ(SaveDC(dc), 2);
    EXPECT_TRUE(RestoreDC(dc, first));
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), red);
    EXPECT_TRUE(PtVisible(dc, 100, 100));
    EXPECT_FALSE(RestoreDC(dc, -1)); // the states after the one restored are gone
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(red);
}

TEST_F(Canvas, MemoryContextDrawsIntoItsBitmapForBitBlt) {
    const HDC memory = CreateCompatibleDC(dc);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 20, 10);
    const HGDIOBJ original = SelectObject(memory, bitmap);
    EXPECT_NE(original, 0u);
    UseBrush(kRed);
    SelectObject(memory, GetCurrentObject(dc, OBJ_BRUSH));
    PatBlt(memory, 0, 0, 20, 10, PATCOPY);
    EXPECT_TRUE(BitBlt(dc, 50, 60, 20, 10, memory, 0, 0, SRCCOPY));
    EXPECT_EQ(At(50, 60), kRed);
    EXPECT_EQ(At(69, 69), kRed);
    EXPECT_EQ(At(70, 60), kWhite);
    EXPECT_TRUE(BitBlt(dc, 50, 60, 20, 10, memory, 0, 0, SRCINVERT));
    EXPECT_EQ(At(50, 60), RGB(0, 0, 0));
    SelectObject(memory, original);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

TEST_F(Canvas, DirtyRectangleHoldsExactlyThePixelsChanged) {
    TakeRasterDCDirtyRect(dc);
    UsePen(PS_SOLID, 0, kRed);
    MoveToEx(dc, 10, 20, nullptr);
    LineTo(dc, 50, 20);
    SetPixel(dc, 5, 30, kRed);
    EXPECT_EQ(TakeRasterDCDirtyRect(dc), QRect(QPoint(5, 20), QPoint(49, 30)));
    EXPECT_TRUE(TakeRasterDCDirtyRect(dc).isEmpty());
    // Nothing drawn outside the clip, nothing dirty.
    const HRGN clip = CreateRectRgn(100, 100, 110, 110);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 50, 0);
    EXPECT_TRUE(TakeRasterDCDirtyRect(dc).isEmpty());
}

// A solid polyline inside the surface is drawn by a walk with nothing to clip; under a clip of
// several rectangles (the surface but its corner pixel, which the line misses) it goes the
// clipping way. Both give the same
// pixels and the same dirty rectangle, copied or inverted, for segments of every direction and
// slope, one-pixel and repeated points included, for a ring whose last points repeat its first
// and one whose closing segment draws, and for lines of a few points.
// A 200 x 200 context clipped to all of it but the corner pixel: a clip of several rectangles,
// which lines cross by the general per-pixel way.
HDC ClippedButACorner() {
    const HDC clipped = CreateRasterDC(200, 200);
    const HRGN whole = CreateRectRgn(0, 0, 200, 200), corner = CreateRectRgn(0, 0, 1, 1);
    CombineRgn(whole, whole, corner, RGN_DIFF);
    SelectClipRgn(clipped, whole);
    DeleteObject(whole);
    DeleteObject(corner);
    return clipped;
}

TEST_F(Canvas, SolidLinesInsideTheSurfaceMatchTheClippedDrawing) {
    std::vector<POINT> star;
    for (int k = 0; k < 64; ++k) {
        const double a = 0.37 * k, r = (k % 5) * 17.3 + (k % 3);
        star.push_back(POINT{100 + static_cast<int32_t>(std::lround(r * std::cos(a))),
                             100 + static_cast<int32_t>(std::lround(r * std::sin(a)))});
    }
    star.push_back(star.back());
    // Ends at the rightmost pixel drawn, whose next pixel is left out.
    star.push_back(POINT{190, 100});
    star.push_back(POINT{191, 100});
    std::vector<POINT> ring(star.begin(), star.begin() + 64);
    ring.insert(ring.end(), 2, ring.front());
    const HDC clipped = ClippedButACorner();
    const HPEN pen = static_cast<HPEN>(Keep(CreatePen(PS_SOLID, 0, kBlue)));
    for (const int rop : {R2_COPYPEN, R2_XORPEN}) {
        for (const HDC target : {dc, clipped}) {
            SelectObject(target, pen);
            SelectObject(target, GetStockObject(NULL_BRUSH));
            SetROP2(target, rop);
            TakeRasterDCDirtyRect(target);
            Polyline(target, star.data(), static_cast<int32_t>(star.size()));
            Polygon(target, ring.data(), static_cast<int32_t>(ring.size()));
        }
        EXPECT_EQ(TakeRasterDCDirtyRect(dc), TakeRasterDCDirtyRect(clipped)) << rop;
        EXPECT_EQ(*RasterDCImage(dc), *RasterDCImage(clipped)) << rop;
        // The dirty rectangle of each of a few more on its own: rings whose closing segment draws
        // (the last point of one of them the farthest out) and lines of a few points.
        const POINT kite[5] = {{20, 20}, {40, 22}, {45, 40}, {30, 35}, {70, 90}};
        const auto each = [&](const auto& draw) {
            for (const HDC target : {dc, clipped})
                draw(target);
            EXPECT_EQ(TakeRasterDCDirtyRect(dc), TakeRasterDCDirtyRect(clipped)) << rop;
        };
        each([&](HDC target) { Polygon(target, star.data(), 63); });
        each([&](HDC target) { Polygon(target, kite, 5); });
        for (const int32_t n : {2, 3, 5})
            each([&](HDC target) { Polyline(target, star.data() + 20, n); });
        EXPECT_EQ(*RasterDCImage(dc), *RasterDCImage(clipped)) << rop;
    }
    DeleteDC(clipped);
}

// Solid lines reaching out of the surface set only the pixels of their steps that lie in it, as
// the clipping way (under a clip of several rectangles, the surface but its corner pixel, which
// no line here comes near) sets them: lines crossing the surface at every kind of slope and in
// both directions, along its last row and column, entering and leaving it, passing by a corner,
// with far-away ends, and polylines whose segments in turn lie inside and cross the edges (the
// last inside segment of a run ending at a repeated point, or at the last point), open and
// closed. Each gives the same pixels and the same dirty rectangle, copied or inverted.
TEST_F(Canvas, SolidLinesLeavingTheSurfaceMatchTheClippedDrawing) {
    struct Case {
        std::vector<POINT> points;
        bool closed;
    };
    const std::vector<Case> cases = {
        {{{-30, 50}, {230, 80}}, false},
        {{{70, -40}, {90, 250}}, false},
        {{{230, 140}, {-30, 20}}, false},
        {{{120, 260}, {60, -60}}, false},
        {{{-41, 10}, {41, 51}}, false},
        {{{150, 230}, {230, 150}}, false},
        {{{170, -10}, {215, 8}}, false},
        {{{-10, 205}, {10, 199}}, false},
        {{{50, 150}, {250, 260}}, false},
        {{{150, 20}, {260, 230}}, false},
        {{{60, 180}, {-50, 40}}, false},
        {{{150, 40}, {-50, -60}}, false},
        {{{-20, 199}, {220, 199}}, false},
        {{{199, -20}, {199, 220}}, false},
        {{{-2000000000, 17}, {2000000000, 83}}, false},
        {{{13, -1000000000}, {187, 1000000000}}, false},
        {{{20, 30}, {60, -25}, {110, 40}, {150, 42}, {250, 45}, {180, 120}, {180, 300}}, false},
        {{{30, 100}, {60, 110}, {90, 90}, {90, 90}, {-40, 150}, {50, 160}, {70, 180}}, false},
        {{{199, 50}, {199, 50}, {260, 70}, {150, 60}, {120, 75}}, false},
        {{{40, 40}, {160, 30}, {230, 100}, {160, 170}, {40, 160}}, true},
        {{{100, 100}, {-60, 120}, {100, 130}, {110, 110}}, true},
    };
    const HDC clipped = ClippedButACorner();
    const HPEN pen = static_cast<HPEN>(Keep(CreatePen(PS_SOLID, 0, kBlue)));
    for (const int rop : {R2_COPYPEN, R2_XORPEN}) {
        for (const HDC target : {dc, clipped}) {
            SelectObject(target, pen);
            SelectObject(target, GetStockObject(NULL_BRUSH));
            SetROP2(target, rop);
            TakeRasterDCDirtyRect(target);
        }
        for (size_t k = 0; k < cases.size(); ++k) {
            const Case& c = cases[k];
            const auto n = static_cast<int32_t>(c.points.size());
            for (const HDC target : {dc, clipped}) {
                if (c.closed)
                    Polygon(target, c.points.data(), n);
                else
                    Polyline(target, c.points.data(), n);
            }
            EXPECT_EQ(TakeRasterDCDirtyRect(dc), TakeRasterDCDirtyRect(clipped)) << rop << " case " << k;
            EXPECT_EQ(*RasterDCImage(dc), *RasterDCImage(clipped)) << rop << " case " << k;
        }
    }
    EXPECT_EQ(At(0, 0), kWhite);
    DeleteDC(clipped);
}

// Steep solid lines (a step a row) of many lengths, from a few rows to the whole height, at
// slopes from upright to nearly diagonal and in all four directions, set the pixels and dirty
// rectangle the clipping way sets: drawn alone inside the surface, as an inside segment of a
// polyline that also leaves the surface, and running out of the surface at the top or bottom.
TEST_F(Canvas, SteepSolidLinesOfManyLengthsMatchTheClippedDrawing) {
    const HDC clipped = ClippedButACorner();
    const HPEN pen = static_cast<HPEN>(Keep(CreatePen(PS_SOLID, 0, kBlue)));
    for (const HDC target : {dc, clipped}) {
        SelectObject(target, pen);
        SelectObject(target, GetStockObject(NULL_BRUSH));
        SetROP2(target, R2_XORPEN);
        TakeRasterDCDirtyRect(target);
    }
    const auto same = [&](const std::vector<POINT>& points, const char* what, int32_t rows, int32_t across) {
        for (const HDC target : {dc, clipped})
            Polyline(target, points.data(), static_cast<int32_t>(points.size()));
        EXPECT_EQ(TakeRasterDCDirtyRect(dc), TakeRasterDCDirtyRect(clipped))
            << what << " " << rows << " " << across;
        EXPECT_EQ(*RasterDCImage(dc), *RasterDCImage(clipped)) << what << " " << rows << " " << across;
    };
    for (const int32_t rows : {2, 3, 15, 16, 17, 31, 32, 33, 34, 47, 48, 49, 64, 150, 197}) {
        for (const int32_t across : {0, 1, rows / 3, rows - 1}) {
            for (const int32_t sx : {1, -1}) {
                for (const int32_t sy : {1, -1}) {
                    const int32_t dx = sx * across, dy = sy * rows;
                    const POINT a{100 - dx / 2, 100 - dy / 2}, b{a.x + dx, a.y + dy};
                    same({a, b}, "inside", rows, across);
                    same({POINT{a.x, sy > 0 ? -30 : 230}, a, b, POINT{b.x + 5, sy > 0 ? 230 : -30}},
                         "polyline", rows, across);
                    const POINT c{100 - dx, sy > 0 ? 199 - rows / 2 : rows / 2};
                    same({c, POINT{c.x + dx, c.y + dy}}, "leaving", rows, across);
                }
            }
        }
    }
    DeleteDC(clipped);
}

// A thin line that crosses an edge of the surface sets, inside the surface, the pixels the same
// line sets when it lies wholly on a larger surface: slopes from flat to steep, entering and
// leaving through every edge, drawn plainly and through a clip region of several rectangles, with
// the solid pen and a dashed one. A flat line entering through the top or bottom edge (or a steep
// one through a side) keeps the pixels of its first steps there.
TEST_F(Canvas, LinesCrossingAnEdgeKeepThePixelsOfTheWholeLine) {
    const HDC clipped = ClippedButACorner();
    // The same lines on a 600 x 600 surface, 200 pixels further along each axis: wholly inside.
    const HDC whole = CreateRasterDC(600, 600);
    SetViewportOrgEx(whole, 200, 200, nullptr);
    for (const int style : {PS_SOLID, PS_DASH}) {
        const HPEN pen = static_cast<HPEN>(Keep(CreatePen(style, 0, kBlue)));
        for (const HDC target : {dc, clipped, whole}) {
            SelectObject(target, pen);
            PatBlt(target, -200, -200, 600, 600, WHITENESS);
        }
        const auto draw = [&](POINT a, POINT b) {
            for (const HDC target : {dc, clipped, whole}) {
                MoveToEx(target, a.x, a.y, nullptr);
                LineTo(target, b.x, b.y);
            }
        };
        // Through the top and bottom edges at slopes 0 .. 11/12 (7 rows a twelfth), both ways, and
        // the same turned through the sides; and lines that start outside by the bottom or top
        // edge and run back towards the left.
        for (int32_t minor = 0; minor <= 11; ++minor)
            for (const int32_t sign : {1, -1}) {
                const int32_t major = 12 * 7, along = 20 + 13 * minor + (sign > 0 ? 0 : 3);
                const int32_t outside = sign > 0 ? -3 : 202, back = sign > 0 ? 201 : -2;
                draw({along, outside}, {along + major, outside + sign * minor * 7});
                draw({outside, along}, {outside + sign * minor * 7, along + major});
                draw({along + major, back}, {along, back - sign * minor * 7});
            }
        const QImage reference = RasterDCImage(whole)->copy(200, 200, 200, 200);
        EXPECT_EQ(*RasterDCImage(dc), reference) << "style " << style;
        QImage expected = reference;
        expected.setPixel(0, 0, RasterDCImage(clipped)->pixel(0, 0));
        EXPECT_EQ(*RasterDCImage(clipped), expected) << "style " << style;
    }
    DeleteDC(whole);
    DeleteDC(clipped);
}

TEST_F(Canvas, ALineOfOneRepeatedPointDrawsNothing) {
    // The drawing code sets such a pixel itself; the platform line leaves out its last pixel.
    UsePen(PS_SOLID, 0, kRed);
    const POINT same[2] = {{40, 40}, {40, 40}};
    Polyline(dc, same, 2);
    MoveToEx(dc, 60, 60, nullptr);
    LineTo(dc, 60, 60);
    EXPECT_EQ(CountColour(kRed), 0);
}

TEST_F(Canvas, FarAwayEndPointsDrawOnlyTheVisiblePart) {
    UsePen(PS_SOLID, 0, kRed);
    MoveToEx(dc, -2000000000, 100, nullptr);
    LineTo(dc, 2000000000, 100);
    EXPECT_EQ(At(0, 100), kRed);
    EXPECT_EQ(At(199, 100), kRed);
    MoveToEx(dc, -2000000000, -2000000000, nullptr);
    LineTo(dc, 2000000000, 2000000000);
    EXPECT_EQ(At(50, 50), kRed);
}

TEST_F(Canvas, ViewportOriginShiftsDrawingAndConversions) {
    SetViewportOrgEx(dc, 10, 20, nullptr);
    SetPixel(dc, 5, 5, kRed);
    EXPECT_EQ(At(15, 25), kRed);
    POINT p{5, 5};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 25);
    DPtoLP(dc, &p, 1);
    EXPECT_EQ(p.x, 5);
}

TEST_F(Canvas, GeometricPensDrawTheirEndCapsAndJoins) {
    struct Case {
        int cap;
        COLORREF beforeStart; // 3 pixels before the first point, on the line
    };
    for (const Case& c :
         {Case{PS_ENDCAP_FLAT, kWhite}, Case{PS_ENDCAP_SQUARE, kRed}, Case{PS_ENDCAP_ROUND, kRed}}) {
        PatBlt(dc, 0, 0, 200, 200, WHITENESS);
        const LOGBRUSH red{BS_SOLID, kRed, 0};
        SelectObject(
            dc, Keep(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | c.cap | PS_JOIN_MITER, 10, &red, 0, nullptr)));
        MoveToEx(dc, 50, 100, nullptr);
        LineTo(dc, 150, 100);
        EXPECT_EQ(At(47, 100), c.beforeStart) << c.cap;
        EXPECT_EQ(At(100, 96), kRed);
        EXPECT_EQ(At(100, 106), kWhite);
    }
    // At a right-angle corner a mitre fills the outer corner, a bevel cuts it off.
    for (const int join : {PS_JOIN_MITER, PS_JOIN_BEVEL}) {
        PatBlt(dc, 0, 0, 200, 200, WHITENESS);
        const LOGBRUSH red{BS_SOLID, kRed, 0};
        SelectObject(
            dc, Keep(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | join, 20, &red, 0, nullptr)));
        const POINT corner[3] = {{40, 150}, {150, 150}, {150, 40}};
        Polyline(dc, corner, 3);
        EXPECT_EQ(At(158, 158), join == PS_JOIN_MITER ? kRed : kWhite) << join;
        EXPECT_EQ(At(145, 145), kRed);
    }
}

TEST_F(Canvas, RegionsOfFarAwayPointsAreMadeQuickly) {
    const POINT far[4] = {{-2000000000, -2000000000},
                          {2000000000, -2000000000},
                          {2000000000, 2000000000},
                          {-2000000000, 2000000000}};
    const HRGN region = CreatePolygonRgn(far, 4, ALTERNATE);
    ASSERT_NE(region, 0u);
    EXPECT_TRUE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, -30000, 30000));
    SelectClipRgn(dc, region);
    DeleteObject(region);
    EXPECT_TRUE(PtVisible(dc, 199, 199));
}

TEST(GdiHandles, ADeletedHandleStaysStaleThroughManyCreations) {
    const HPEN old = CreatePen(PS_SOLID, 0, kRed);
    DeleteObject(old);
    for (int i = 0; i < 20000; ++i) {
        const HBRUSH brush = CreateSolidBrush(RGB(i & 0xFF, 0, 0));
        ASSERT_NE(brush, old);
        DeleteObject(brush);
    }
    EXPECT_EQ(GetObjectType(old), 0u);
}

TEST(GdiHandles, StaleAndWrongKindHandlesAreRefused) {
    const HPEN pen = CreatePen(PS_SOLID, 0, kRed);
    EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_FALSE(DeleteObject(pen));
    const HPEN next = CreatePen(PS_SOLID, 0, kBlue); // may reuse the slot, never the handle
    EXPECT_NE(next, pen);
    EXPECT_FALSE(DeleteDC(next));
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(SelectObject(0, next), 0u);
    DeleteObject(next);
}

// A context just drawn on and then deleted is refused like any stale handle, also when it was
// the last one used; pens and brushes selected in turn, as drawing code does around each object,
// are the ones in use, and the one a deleted handle named is refused.
TEST(GdiHandles, ContextsAndObjectsSelectedInTurnStayExact) {
    const HDC dc = CreateRasterDC(20, 20);
    const HPEN red = CreatePen(PS_SOLID, 0, kRed), blue = CreatePen(PS_SOLID, 0, kBlue);
    const HBRUSH brush = CreateSolidBrush(kRed);
    const HGDIOBJ original = SelectObject(dc, red);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SelectObject(dc, blue), red);
        EXPECT_EQ(SelectObject(dc, brush) != 0, true);
        EXPECT_EQ(SelectObject(dc, red), blue);
    }
    const POINT line[2] = {{2, 5}, {10, 5}};
    EXPECT_TRUE(Polyline(dc, line, 2));
    EXPECT_EQ(GetPixel(dc, 2, 5), kRed);
    EXPECT_EQ(SelectObject(dc, blue), red);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_EQ(SelectObject(dc, red), 0u); // the pen given up last, but its handle is dead
    EXPECT_TRUE(Polyline(dc, line, 2));
    EXPECT_EQ(GetPixel(dc, 2, 5), kBlue);
    SelectObject(dc, original);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(Polyline(dc, line, 2));
    EXPECT_EQ(SelectObject(dc, blue), 0u);
    EXPECT_EQ(GetROP2(dc), 0);
    EXPECT_FALSE(DeleteDC(dc));
    const HDC next = CreateRasterDC(20, 20);
    EXPECT_NE(next, dc);
    EXPECT_EQ(GetROP2(next), R2_COPYPEN);
    DeleteDC(next);
    DeleteObject(blue);
    DeleteObject(brush);
}

// Selecting the pen or brush already selected returns it and changes nothing; once its handle
// was deleted while selected, the handle is refused and the context draws on with the pen.
TEST(GdiHandles, SelectingTheCurrentPenOrBrushKeepsItInUse) {
    const HDC dc = CreateRasterDC(20, 20);
    const HPEN red = CreatePen(PS_SOLID, 0, kRed);
    const HBRUSH brush = CreateSolidBrush(kBlue);
    const HGDIOBJ originalPen = SelectObject(dc, red);
    const HGDIOBJ originalBrush = SelectObject(dc, brush);
    EXPECT_EQ(SelectObject(dc, red), red);
    EXPECT_EQ(SelectObject(dc, brush), brush);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), red);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    const POINT line[2] = {{2, 5}, {10, 5}};
    EXPECT_TRUE(Polyline(dc, line, 2));
    EXPECT_EQ(GetPixel(dc, 2, 5), kRed);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_EQ(SelectObject(dc, red), 0u);
    const POINT below[2] = {{2, 7}, {10, 7}};
    EXPECT_TRUE(Polyline(dc, below, 2));
    EXPECT_EQ(GetPixel(dc, 2, 7), kRed);
    EXPECT_EQ(SelectObject(dc, originalPen), red);
    EXPECT_EQ(SelectObject(dc, originalBrush), brush);
    DeleteObject(brush);
    DeleteDC(dc);
}

// A pen and a brush selected in one call give what two SelectObject calls give, in turn and
// without a brush; a dead handle or one of the wrong kind selects neither, and without a context
// the call still tells whether both handles live.
TEST(GdiHandles, PenAndBrushSelectedInOneCallAsByTwoOrNotAtAll) {
    const HDC dc = CreateRasterDC(20, 20);
    const HPEN red = CreatePen(PS_SOLID, 0, kRed), blue = CreatePen(PS_SOLID, 0, kBlue);
    const HBRUSH brush = CreateSolidBrush(kBlue), dead = CreateSolidBrush(kRed);
    DeleteObject(dead);
    const HGDIOBJ pen0 = GetCurrentObject(dc, OBJ_PEN), brush0 = GetCurrentObject(dc, OBJ_BRUSH);
    HGDIOBJ pen = 7, fill = 7;
    ASSERT_TRUE(SelectPenAndBrush(dc, red, brush, &pen, &fill));
    EXPECT_EQ(pen, pen0);
    EXPECT_EQ(fill, brush0);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), red);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    ASSERT_TRUE(SelectPenAndBrush(dc, pen0, brush0, &pen, &fill));
    EXPECT_EQ(pen, red);
    EXPECT_EQ(fill, brush);
    fill = 7;
    ASSERT_TRUE(SelectPenAndBrush(dc, blue, 0, &pen, &fill));
    EXPECT_EQ(pen, pen0);
    EXPECT_EQ(fill, 7u);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush0);
    const POINT line[2] = {{2, 5}, {10, 5}};
    EXPECT_TRUE(Polyline(dc, line, 2));
    EXPECT_EQ(GetPixel(dc, 2, 5), kBlue);
    struct Refused {
        HGDIOBJ pen, brush;
    };
    for (const Refused r : {Refused{red, dead}, Refused{dead, 0}, Refused{brush, 0}, Refused{red, blue}}) {
        pen = fill = 7;
        EXPECT_FALSE(SelectPenAndBrush(dc, r.pen, r.brush, &pen, &fill));
        EXPECT_FALSE(SelectPenAndBrush(0, r.pen, r.brush, &pen, &fill));
        EXPECT_EQ(pen, 7u);
        EXPECT_EQ(fill, 7u);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), blue);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush0);
    }
    ASSERT_TRUE(SelectPenAndBrush(0, red, brush, &pen, &fill));
    EXPECT_EQ(pen, 0u);
    EXPECT_EQ(fill, 0u);
    SelectObject(dc, pen0);
    DeleteDC(dc);
    for (HGDIOBJ object : {red, blue, brush})
        DeleteObject(object);
}

// The hint before drawing changes no pixel and no dirty rectangle, whatever the rectangle, and
// refuses nothing: a dead context or one without a picture is left alone.
TEST_F(Canvas, PrefetchingARectangleChangesNothing) {
    TakeRasterDCDirtyRect(dc);
    const QImage before = Copy();
    const RECT cases[] = {{10, 10, 20, 20}, {-50, -50, 500, 500}, {150, 190, 260, 260}, {30, 30, 20, 20}};
    for (const RECT& r : cases)
        PrefetchRect(dc, r.left, r.top, r.right, r.bottom);
    SetViewportOrgEx(dc, -300, -300, nullptr);
    PrefetchRect(dc, 0, 0, 10, 10);
    EXPECT_EQ(Copy(), before);
    EXPECT_TRUE(TakeRasterDCDirtyRect(dc).isEmpty());
    const HDC memory = CreateCompatibleDC(dc);
    PrefetchRect(memory, 0, 0, 5, 5);
    DeleteDC(memory);
    PrefetchRect(memory, 0, 0, 5, 5);
}

TEST(GdiHandles, DeviceCapsDescribeTheBackBuffer) {
    const HDC dc = CreateRasterDC(300, 150);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 300);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 150);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_TRUE(ResizeRasterDC(dc, 400, 100));
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 400);
    EXPECT_EQ(CreateRasterDC(0, 10), 0u);
    DeleteDC(dc);
}

} // namespace

} // namespace dc_drawing_test
