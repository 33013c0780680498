#include <QImage>
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/curve_words.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/raster_dc.h"

namespace curve_words_test {

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The words of a picture open only where a thin solid pen through the copy operation would step
// every pixel of the rectangle inside the one visible rectangle: anything else is drawn the
// general way.
TEST(CurveWords, OpenOnlyForAThinSolidCopyPenWhollyInsideTheVisiblePart) {
    enum Clip { kNone, kOneRectangle, kTwoRectangles };
    struct Case {
        const char* name;
        int32_t penStyle, penWidth, rop;
        Clip clip;
        RECT rect; // left, top, right, bottom, edges inside
        bool open;
        bool visible; // whether OpenCurveWordsVisible opens the words, whatever the rectangle
    };
    const Case cases[] = {
        {"inside", PS_SOLID, 0, R2_COPYPEN, kNone, {10, 10, 50, 50}, true, true},
        {"one pixel wide pen", PS_SOLID, 1, R2_COPYPEN, kNone, {10, 10, 50, 50}, true, true},
        {"the whole surface", PS_SOLID, 0, R2_COPYPEN, kNone, {0, 0, 199, 149}, true, true},
        {"past the right edge", PS_SOLID, 0, R2_COPYPEN, kNone, {150, 10, 200, 20}, false, true},
        {"past the bottom edge", PS_SOLID, 0, R2_COPYPEN, kNone, {10, 140, 20, 150}, false, true},
        {"above the top", PS_SOLID, 0, R2_COPYPEN, kNone, {10, -1, 20, 5}, false, true},
        {"left of the surface", PS_SOLID, 0, R2_COPYPEN, kNone, {-3, 10, 20, 20}, false, true},
        {"turned inside out", PS_SOLID, 0, R2_COPYPEN, kNone, {50, 50, 40, 40}, false, true},
        {"dashed pen", PS_DASH, 0, R2_COPYPEN, kNone, {10, 10, 50, 50}, false, false},
        {"dotted pen", PS_DOT, 0, R2_COPYPEN, kNone, {10, 10, 50, 50}, false, false},
        {"null pen", PS_NULL, 0, R2_COPYPEN, kNone, {10, 10, 50, 50}, false, false},
        {"wide pen", PS_SOLID, 3, R2_COPYPEN, kNone, {10, 10, 50, 50}, false, false},
        {"xor", PS_SOLID, 0, R2_XORPEN, kNone, {10, 10, 50, 50}, false, false},
        {"merge", PS_SOLID, 0, R2_MERGEPEN, kNone, {10, 10, 50, 50}, false, false},
        {"inside one clip rectangle", PS_SOLID, 0, R2_COPYPEN, kOneRectangle, {20, 20, 119, 99}, true, true},
        {"across one clip rectangle", PS_SOLID, 0, R2_COPYPEN, kOneRectangle, {20, 20, 120, 99}, false, true},
        {"inside a clip of two rectangles", PS_SOLID, 0, R2_COPYPEN, kTwoRectangles, {22, 22, 30, 30}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HDC dc = CreateRasterDC(200, 150);
        const HPEN pen = CreatePen(c.penStyle, c.penWidth, kRed);
        const HGDIOBJ before = SelectObject(dc, pen);
        SetROP2(dc, c.rop);
        const HRGN region = CreateRectRgn(20, 20, 120, 100);
        if (c.clip == kTwoRectangles) {
            const HRGN other = CreateRectRgn(150, 110, 160, 120);
            CombineRgn(region, region, other, RGN_OR);
            DeleteObject(other);
        }
        if (c.clip != kNone) SelectClipRgn(dc, region);
        const QImage picture = RasterDCImage(dc)->copy();
        CurveWords words;
        EXPECT_EQ(OpenCurveWords(dc, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, kBlue, words),
                  c.open);
        CurveWords visible;
        EXPECT_EQ(OpenCurveWordsVisible(dc, kBlue, visible), c.visible);
        EXPECT_EQ(*RasterDCImage(dc), picture);
        SelectObject(dc, before);
        DeleteObject(pen);
        DeleteObject(region);
        DeleteDC(dc);
    }
}

// The visible rectangle of the words, in logical pixels: the surface, or the one clip rectangle,
// moved by the context's origin.
TEST(CurveWords, VisibleWordsTellTheVisibleRectangleInLogicalPixels) {
    struct Case {
        POINT origin;
        bool clip;
        RECT visible; // left, top, right, bottom, edges inside
    };
    const Case cases[] = {{{0, 0}, false, {0, 0, 199, 149}},
                          {{9, -4}, false, {-9, 4, 190, 153}},
                          {{0, 0}, true, {20, 20, 119, 99}},
                          {{-7, 6}, true, {27, 14, 126, 93}}};
    for (const Case& c : cases) {
        // The message and the comparison macros take references, and the packed records' fields
        // of a case may lie off their alignment: they are copied first.
        const int32_t x = c.origin.x, y = c.origin.y;
        SCOPED_TRACE(testing::Message() << x << "," << y << (c.clip ? " clip" : ""));
        const HDC dc = CreateRasterDC(200, 150);
        SetViewportOrgEx(dc, x, y, nullptr);
        const HPEN pen = CreatePen(PS_SOLID, 0, kRed);
        const HGDIOBJ before = SelectObject(dc, pen);
        const HRGN region = CreateRectRgn(20, 20, 120, 100);
        if (c.clip) SelectClipRgn(dc, region);
        CurveWords words;
        ASSERT_TRUE(OpenCurveWordsVisible(dc, kBlue, words));
        EXPECT_EQ(words.left, int32_t{c.visible.left});
        EXPECT_EQ(words.top, int32_t{c.visible.top});
        EXPECT_EQ(words.right, int32_t{c.visible.right});
        EXPECT_EQ(words.bottom, int32_t{c.visible.bottom});
        // The logical pixel (left, top) is the visible rectangle's first word.
        EXPECT_EQ(words.bits + words.origin + words.top * words.stride + words.left,
                  reinterpret_cast<uint32_t*>(RasterDCImage(dc)->bits()) + (c.clip ? 20 * words.stride + 20 : 0));
        SelectObject(dc, before);
        DeleteObject(pen);
        DeleteObject(region);
        DeleteDC(dc);
    }
}

// Pixels set through the words, at logical pixels of a context with an origin, are the pixels
// Polyline and SetPixel set there, in the pen's colour and the point colour given, and the back
// buffer's changed rectangle grows by the box reported.
TEST(CurveWords, WordsSetThePixelsOfPolylineAndSetPixelAtTheLogicalPixels) {
    const POINT line[] = {{30, 40}, {36, 43}};
    // The pixels of the line up to the one before its end, by the polyline's steps.
    const std::vector<POINT> stepped = {{30, 40}, {31, 40}, {32, 41}, {33, 41}, {34, 42}, {35, 42}};
    const POINT alone = {36, 43};
    const auto make = [](const POINT origin) {
        const HDC dc = CreateRasterDC(120, 90);
        SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
        SelectObject(dc, CreatePen(PS_SOLID, 0, kRed));
        TakeRasterDCDirtyRect(dc);
        return dc;
    };
    for (const POINT origin : {POINT{0, 0}, POINT{7, -3}}) {
        SCOPED_TRACE(testing::Message() << origin.x << "," << origin.y);
        const HDC drawn = make(origin), direct = make(origin);
        Polyline(drawn, line, 2);
        SetPixel(drawn, alone.x, alone.y, kBlue);
        CurveWords words;
        ASSERT_TRUE(OpenCurveWords(direct, 30, 40, 36, 43, kBlue, words));
        for (const POINT p : stepped)
            words.bits[words.origin + p.y * words.stride + p.x] = words.pen;
        words.bits[words.origin + alone.y * words.stride + alone.x] = words.point;
        CloseCurveWords(direct, 30, 40, 36, 43);
        EXPECT_EQ(*RasterDCImage(direct), *RasterDCImage(drawn));
        EXPECT_EQ(TakeRasterDCDirtyRect(direct), TakeRasterDCDirtyRect(drawn));
        for (const HDC dc : {drawn, direct}) {
            DeleteObject(SelectObject(dc, GetStockObject(BLACK_PEN)));
            DeleteDC(dc);
        }
    }
}

} // namespace

} // namespace curve_words_test
