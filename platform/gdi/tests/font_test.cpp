/*
 * Checks the font side of the GDI layer: which face a request finds, what the metric calls report,
 * and which outline bytes the glyph calls return. Most tests select a font through a fixture that
 * owns one context and one font, fetch a native outline in two calls, and parse the bytes into
 * contours of floating-point points. Those points are then held against the metrics returned with
 * them, against a glyph built directly from a freshly realized font, or drawn as polygons and
 * compared as pixels. A font has to be selected before glyphs are asked for, and deselected before
 * it is deleted.
 */
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/font_face.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_font.h"
#include "platform/gdi/raster_dc.h"

namespace font_test {

namespace {

// A positive height asks for the cell height, a negative one for the em height. The precision flag
// limits the choice to TrueType faces, which have the outlines these tests read.
HFONT MakeFont(int height, const char* face, int weight = FW_NORMAL) {
    return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS, 0, 0, 0, face);
}

// A context with a font of the given height and face selected.
class FontContext : public ::testing::Test {
  protected:
    // May be called again within a test, since the previous font is released first. A failed
    // assertion here leaves only this helper; the calling test goes on.
    void Use(int height, const char* face) {
        Release();
        font = MakeFont(height, face);
        ASSERT_NE(font, 0u);
        SelectObject(dc, font);
    }
    // The stock font is selected first because a font must not be deleted while a context still
    // has it selected. Clearing the handle makes a second call do nothing, so teardown can call
    // this whatever the test did.
    void Release() {
        if (font == 0) return;
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        font = 0;
    }
    void SetUp() override { dc = CreateRasterDC(200, 200); }
    // The font is released while the context still exists, because releasing it selects another
    // font into that context.
    void TearDown() override {
        Release();
        DeleteDC(dc);
    }
    // Fetches an outline in the two steps of the native protocol: a call without a buffer returns
    // the byte count, and a second call with exactly that many bytes fills them in. A glyph
    // without ink and a failed call both give an empty vector, but the failure is also reported as
    // a test failure.
    std::vector<uint8_t> Outline(UINT ch, GLYPHMETRICS& gm, const MAT2* matrix = nullptr) {
        const DWORD size = GetGlyphOutlineA(dc, ch, GGO_NATIVE, &gm, 0, nullptr, matrix);
        EXPECT_NE(size, GDI_ERROR);
        // GDI_ERROR is the largest DWORD value, so without this test a failure would be taken as a
        // request for about 4 GB.
        std::vector<uint8_t> buffer(size == GDI_ERROR ? 0 : size);
        if (!buffer.empty()) {
            EXPECT_EQ(GetGlyphOutlineA(dc, ch, GGO_NATIVE, &gm, size, buffer.data(), matrix), size);
        }
        return buffer;
    }

    HDC dc = 0;
    HFONT font = 0;
};

// Points in pixels with y growing upward from the baseline, as the native outline has them.
struct ParsedPoint {
    double x;
    double y;
};

// One closed ring: its start point, then its records, each with a primitive type and the points
// that follow. The start is not repeated in the records, and the side back to it may be left
// implied.
struct ParsedContour {
    ParsedPoint start;
    std::vector<std::pair<WORD, std::vector<ParsedPoint>>> records;
};

// A fixed-point number is a signed whole part plus an unsigned fraction in 65536ths.
ParsedPoint FromFx(const POINTFX& p) {
    return ParsedPoint{FixedToDouble(p.x), FixedToDouble(p.y)};
}

// Walks native outline records the way the text drawing does, checking every byte count.
std::vector<ParsedContour> Parse(const std::vector<uint8_t>& buffer) {
    std::vector<ParsedContour> contours;
    size_t at = 0;
    while (at < buffer.size()) {
        TTPOLYGONHEADER header;
        EXPECT_LE(at + sizeof header, buffer.size());
        // The structures are copied out because a byte buffer promises no alignment for them.
        std::memcpy(&header, buffer.data() + at, sizeof header);
        EXPECT_EQ(header.dwType, TT_POLYGON_TYPE);
        EXPECT_LE(at + header.cb, buffer.size());
        ParsedContour contour{FromFx(header.pfxStart), {}};
        size_t r = at + sizeof header;
        // The header's byte count covers the header and all records of the contour, so it also
        // marks where the records end.
        while (r < at + header.cb) {
            WORD head[2];
            std::memcpy(head, buffer.data() + r, sizeof head);
            r += sizeof head;
            std::vector<ParsedPoint> points;
            // The second word of a record head is its number of points. With 8 bytes a point, a
            // record of three points takes 4 + 3 * 8 = 28 bytes.
            for (WORD i = 0; i < head[1]; ++i, r += sizeof(POINTFX)) {
                POINTFX p;
                std::memcpy(&p, buffer.data() + r, sizeof p);
                points.push_back(FromFx(p));
            }
            contour.records.emplace_back(head[0], points);
        }
        // The records must fill the contour exactly; a remainder would put the next header at the
        // wrong place.
        EXPECT_EQ(r, at + header.cb);
        contours.push_back(contour);
        at += header.cb;
    }
    return contours;
}

TEST(FixedPoint, RoundsToTheNearestStepAndStaysInRange) {
    EXPECT_EQ(FixedToDouble(ToFixed(-0.5)), -0.5);
    EXPECT_EQ(FixedToDouble(ToFixed(12.25)), 12.25);
    EXPECT_EQ(ToFixed(-0.5).value, -1);
    // Negative numbers are stored with the whole part rounded down: -0.5 is -1 plus 0x8000 /
    // 65536, which is 0.5.
    EXPECT_EQ(ToFixed(-0.5).fract, 0x8000);
    // Numbers beyond the signed 16-bit whole part stop at its limits instead of wrapping round.
    EXPECT_EQ(ToFixed(1e9).value, 32767);
    EXPECT_EQ(ToFixed(-1e9).value, -32768);
}

TEST(FontResolution, WindowsFaceNamesFindMetricCompatibleFreeFaces) {
    struct Case {
        const char* face;
        const char* family; // nullptr: any scalable face
    };
    for (const Case& c : {Case{"Arial", "Liberation Sans"}, Case{"Times New Roman", "Liberation Serif"},
                          Case{"MS Sans Serif", nullptr}}) {
        LOGFONTA lf{};
        lf.lfHeight = 200;
        // The record starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
        // stays terminated.
        std::strncpy(lf.lfFaceName, c.face, LF_FACESIZE - 1);
        auto font = gdi::RealizeFont(lf);
        ASSERT_NE(font, nullptr) << c.face;
        if (c.family) {
            EXPECT_EQ(font->family, c.family) << c.face;
        }
        EXPECT_FALSE(font->file.empty());
    }
}

TEST_F(FontContext, OutlineOfCapitalIIsOneClosedStraightContourInsideItsBlackBox) {
    Use(200, "Arial");
    GLYPHMETRICS gm{};
    const auto buffer = Outline('I', gm);
    ASSERT_FALSE(buffer.empty());
    const auto contours = Parse(buffer);
    ASSERT_EQ(contours.size(), 1u);
    // The box starts from the start point, which the records do not contain. For the same reason
    // the count of points starts at one.
    double xMin = contours[0].start.x, xMax = xMin, yMin = contours[0].start.y, yMax = yMin;
    int points = 1;
    for (const auto& [type, list] : contours[0].records) {
        EXPECT_EQ(type, TT_PRIM_LINE);
        for (const ParsedPoint& p : list) {
            xMin = std::min(xMin, p.x);
            xMax = std::max(xMax, p.x);
            yMin = std::min(yMin, p.y);
            yMax = std::max(yMax, p.y);
            ++points;
        }
    }
    EXPECT_EQ(points, 4); // a bar: the closing side back to the start is implied
    // The black box is the outline's box rounded outward to whole pixels, with its origin at the
    // top left. An outline from x = 18.3 to 37.6 would have its origin at 18 and a width of 38 -
    // 18 = 20.
    EXPECT_EQ(gm.gmptGlyphOrigin.x, static_cast<int>(std::floor(xMin)));
    EXPECT_EQ(gm.gmptGlyphOrigin.y, static_cast<int>(std::ceil(yMax)));
    EXPECT_EQ(static_cast<int>(gm.gmBlackBoxX), static_cast<int>(std::ceil(xMax) - std::floor(xMin)));
    EXPECT_EQ(static_cast<int>(gm.gmBlackBoxY), static_cast<int>(std::ceil(yMax) - std::floor(yMin)));
    EXPECT_NEAR(yMin, 0.0, 0.5); // stands on the baseline
    EXPECT_GT(yMax, 100.0);      // a capital of a 200-pixel cell
    EXPECT_GT(gm.gmCellIncX, static_cast<int16_t>(xMax));
}

TEST_F(FontContext, EveryAnsiGlyphOfTheUsualFacesIsWellFormed) {
    for (const char* face : {"Arial", "Times New Roman", "MS Sans Serif"}) {
        Use(200, face);
        for (UINT ch = 0x21; ch <= 0xFF; ++ch) {
            // Five of these codes have no character in Windows-1252, and 0xA0 is the no-break
            // space, which has no ink to check.
            if (ch == 0x81 || ch == 0x8D || ch == 0x8F || ch == 0x90 || ch == 0x9D || ch == 0xA0) continue;
            GLYPHMETRICS gm{};
            const auto contours = Parse(Outline(ch, gm));
            const double left = gm.gmptGlyphOrigin.x;
            const double top = gm.gmptGlyphOrigin.y;
            const double right = left + gm.gmBlackBoxX;
            // y grows upward in glyph coordinates, so the bottom is the origin less the height.
            const double bottom = top - gm.gmBlackBoxY;
            // On-curve points (starts and ends of records) lie in the black box.
            for (const ParsedContour& contour : contours) {
                auto inside = [&](ParsedPoint p) {
                    return p.x >= left - 1e-3 && p.x <= right + 1e-3 && p.y >= bottom - 1e-3 &&
                           p.y <= top + 1e-3;
                };
                EXPECT_TRUE(inside(contour.start)) << face << " " << ch;
                for (const auto& [type, list] : contour.records) {
                    ASSERT_TRUE(type == TT_PRIM_LINE || type == TT_PRIM_QSPLINE) << face << " " << ch;
                    // Only the last point is tested: in a spline record the points before it are
                    // control points, which may lie outside the ink.
                    EXPECT_TRUE(inside(list.back())) << face << " " << ch;
                }
            }
        }
    }
}

TEST_F(FontContext, CurvedGlyphsKeepTheirQuadraticPoints) {
    Use(200, "Arial");
    GLYPHMETRICS gm{};
    const auto contours = Parse(Outline('O', gm));
    ASSERT_EQ(contours.size(), 2u); // outer ring and counter
    int splines = 0;
    for (const auto& contour : contours)
        for (const auto& [type, list] : contour.records) {
            EXPECT_TRUE(type == TT_PRIM_LINE || type == TT_PRIM_QSPLINE);
            EXPECT_FALSE(list.empty());
            if (type == TT_PRIM_QSPLINE) {
                // A spline record needs at least one control point and the end point.
                EXPECT_GE(list.size(), 2u);
                ++splines;
            }
        }
    EXPECT_GT(splines, 0);
}

TEST_F(FontContext, AbcWidthsAddUpToTheAdvance) {
    Use(200, "Arial");
    // 0x20 to 0x7E are 95 characters, stored from index 0, so the character ch is found at ch -
    // 0x20.
    ABC abc[95];
    ASSERT_TRUE(GetCharABCWidthsA(dc, 0x20, 0x7E, abc));
    // The blank is left out of the loop because it has no ink; its advance is checked on its own
    // below.
    for (UINT ch = 0x21; ch <= 0x7E; ++ch) {
        const ABC& w = abc[ch - 0x20];
        GLYPHMETRICS gm{};
        // With GGO_METRICS there are no outline bytes to count: success is 0, and the metrics are
        // filled in all the same.
        ASSERT_EQ(GetGlyphOutlineA(dc, ch, GGO_METRICS, &gm, 0, nullptr, nullptr), 0u);
        EXPECT_GT(w.abcB, 0) << ch;
        // A is the space before the ink, B the width of the ink and C the space after it. Both
        // calls must agree on where the ink starts and how far the pen moves.
        EXPECT_EQ(w.abcA + w.abcB + w.abcC, gm.gmCellIncX) << ch;
        EXPECT_EQ(w.abcA, gm.gmptGlyphOrigin.x) << ch;
    }
    EXPECT_GT(abc[0].abcA + abc[0].abcB + abc[0].abcC, 0); // the blank still advances
    // A range whose first character comes after its last is refused.
    EXPECT_FALSE(GetCharABCWidthsA(dc, 'b', 'a', abc));
}

TEST_F(FontContext, TextMetricsOfATwentyPixelFontAddUp) {
    Use(20, "Arial");
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_GT(tm.tmAscent, tm.tmDescent);
    EXPECT_GT(tm.tmDescent, 0);
    EXPECT_GE(tm.tmInternalLeading, 0);
    EXPECT_GT(tm.tmAveCharWidth, 4);
    EXPECT_LT(tm.tmAveCharWidth, 15);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);

    // A negative height is the em: the cell is larger by the internal leading.
    Use(-20, "Arial");
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    // Cell height less internal leading is the em height, which is what a request of -20 fixes;
    // one pixel is left for rounding.
    EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 20, 1);
    EXPECT_GT(tm.tmHeight, 20);
}

TEST_F(FontContext, BufferQueriesAndFailuresFollowTheNativeProtocol) {
    Use(200, "Arial");
    GLYPHMETRICS gm{};
    const DWORD size = GetGlyphOutlineA(dc, 'A', GGO_NATIVE, &gm, 0, nullptr, nullptr);
    ASSERT_NE(size, GDI_ERROR);
    ASSERT_GT(size, sizeof(TTPOLYGONHEADER));
    // A buffer one byte too short must be refused as a whole, not filled as far as it goes.
    std::vector<uint8_t> small(size - 1);
    EXPECT_EQ(GetGlyphOutlineA(dc, 'A', GGO_NATIVE, &gm, size - 1, small.data(), nullptr), GDI_ERROR);
    // Zero here means a glyph without outline, not a failure: the advance is still reported.
    EXPECT_EQ(GetGlyphOutlineA(dc, ' ', GGO_NATIVE, &gm, 0, nullptr, nullptr), 0u);
    EXPECT_GT(gm.gmCellIncX, 0);
    // A blank fetched into a buffer writes nothing and says so.
    std::vector<uint8_t> blank(16, 0xAB);
    EXPECT_EQ(GetGlyphOutlineA(dc, ' ', GGO_NATIVE, &gm, 16, blank.data(), nullptr), 0u);
    // The fill value is still there, so the call left the buffer alone.
    EXPECT_EQ(blank[0], 0xAB);
    EXPECT_EQ(GetGlyphOutlineA(dc, 'A', 1 /* bitmap */, &gm, 0, nullptr, nullptr), GDI_ERROR);
}

TEST_F(FontContext, AnsiCodesAreWindows1252Characters) {
    Use(200, "Arial");
    GLYPHMETRICS euroA{}, euroW{};
    // In Windows-1252 the code 0x80 is the euro sign, U+20AC. The ANSI call has to convert the
    // code before it looks up the glyph, and then gives the same bytes as the wide call.
    const auto a = Outline(0x80, euroA);
    const DWORD size = GetGlyphOutlineW(dc, 0x20AC, GGO_NATIVE, &euroW, 0, nullptr, nullptr);
    std::vector<uint8_t> w(size);
    GetGlyphOutlineW(dc, 0x20AC, GGO_NATIVE, &euroW, size, w.data(), nullptr);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, w);
    EXPECT_EQ(euroA.gmCellIncX, euroW.gmCellIncX);
}

// A character the chosen face lacks comes from an installed face that has it, at the size of its
// neighbours; only a character no installed face has is the missing-glyph box.
TEST_F(FontContext, ACharacterTheFaceLacksIsDrawnFromAFaceThatHasIt) {
    Use(200, "Arial");
    // The same two-step fetch as the fixture's, but through the wide call, which takes Unicode
    // code points.
    auto wide = [&](UINT ch, GLYPHMETRICS& gm) {
        const DWORD size = GetGlyphOutlineW(dc, ch, GGO_NATIVE, &gm, 0, nullptr, nullptr);
        std::vector<uint8_t> buffer(size == GDI_ERROR ? 0 : size);
        if (!buffer.empty())
            EXPECT_EQ(GetGlyphOutlineW(dc, ch, GGO_NATIVE, &gm, size, buffer.data(), nullptr), size);
        return buffer;
    };
    GLYPHMETRICS h{}, missing{}, east{};
    Outline('H', h);
    // No installed face has a glyph for the last private code point.
    const auto box = wide(0x10FFFD, missing);
    const auto glyph = wide(0x6771, east);
    ASSERT_FALSE(glyph.empty());
    EXPECT_NE(glyph, box);
    // The character's strokes, not the box's two rings.
    EXPECT_GT(Parse(glyph).size(), 4u);
    // A capital of the chosen face is the yardstick. If H were 143 pixels high, the substitute
    // would have to be more than 107 and less than 214, so a glyph left at another face's scale is
    // noticed.
    EXPECT_GT(east.gmBlackBoxY, h.gmBlackBoxY * 3 / 4);
    EXPECT_LT(east.gmBlackBoxY, h.gmBlackBoxY * 3 / 2);
    EXPECT_GT(east.gmCellIncX, 0);
    ABC abc{};
    ASSERT_TRUE(GetCharABCWidthsW(dc, 0x6771, 0x6771, &abc));
    // B is unsigned. The cast keeps the sum signed even when a bearing is negative.
    EXPECT_EQ(abc.abcA + static_cast<int32_t>(abc.abcB) + abc.abcC, east.gmCellIncX);
}

TEST_F(FontContext, MatrixScalesTheOutline) {
    Use(100, "Arial");
    GLYPHMETRICS plain{}, doubled{};
    Outline('H', plain);
    const MAT2 twice{ToFixed(2.0), ToFixed(0.0), ToFixed(0.0), ToFixed(2.0)};
    Outline('H', doubled, &twice);
    // Both boxes are rounded outward to whole pixels, so twice the plain box matches the doubled
    // one only to within a few pixels.
    EXPECT_NEAR(static_cast<double>(doubled.gmBlackBoxX), 2.0 * plain.gmBlackBoxX, 2.0);
    EXPECT_NEAR(doubled.gmCellIncX, 2 * plain.gmCellIncX, 1);
}

// Glyphs are kept per realized font, and fonts made from the same record share one: whatever
// was asked before, each answer must be the glyph of its own font, character and matrix, as a
// font realized afresh builds it.
TEST_F(FontContext, KeptGlyphsAnswerForTheirOwnFontCharacterAndMatrix) {
    // The fraction comes first in this structure, so {0, 1} is 1.0 and the matrix is the identity.
    // The one after it is a quarter turn.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const MAT2 turned{ToFixed(0.0), ToFixed(1.0), ToFixed(-1.0), ToFixed(0.0)};
    struct Case {
        int height;
        const char* face;
        int weight;
        UINT ch;
        const MAT2* matrix;
    };
    // Neighbouring cases mostly differ in one property, such as matrix, height, weight, face or
    // character, so an answer kept under too few of them shows up as a wrong glyph. The first case
    // comes back twice, after others have been asked.
    const Case cases[] = {
        {200, "Arial", FW_NORMAL, 'P', &identity},
        {200, "Arial", FW_NORMAL, 'P', nullptr},
        {200, "Arial", FW_NORMAL, 'P', &turned},
        {200, "Arial", FW_NORMAL, 'P', &identity},
        {100, "Arial", FW_NORMAL, 'P', &identity},
        {200, "Arial", FW_BOLD, 'P', &identity},
        {200, "Times New Roman", FW_NORMAL, 'P', &identity},
        {200, "Arial", FW_NORMAL, 'q', &identity},
        {200, "Arial", FW_NORMAL, 'P', &identity},
    };
    // In the second pass all the cases have been asked before, so even the first ones can be
    // answered from kept glyphs.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height) + " " +
                         std::to_string(c.weight) + " '" + static_cast<char>(c.ch) + "'" +
                         (c.matrix == &turned ? " turned" : ""));
            Release();
            font = MakeFont(c.height, c.face, c.weight);
            ASSERT_NE(font, 0u);
            SelectObject(dc, font);
            GLYPHMETRICS gm{};
            const std::vector<uint8_t> kept = Outline(c.ch, gm, c.matrix);

            // The record repeats what MakeFont passes on; a field that differed could realize
            // another font and spoil the comparison.
            LOGFONTA lf{};
            lf.lfHeight = c.height;
            lf.lfWeight = c.weight;
            lf.lfCharSet = DEFAULT_CHARSET;
            lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
            std::strncpy(lf.lfFaceName, c.face, LF_FACESIZE - 1);
            const auto fresh = gdi::RealizeFont(lf);
            ASSERT_NE(fresh, nullptr);
            GLYPHMETRICS expectedMetrics{};
            std::vector<uint8_t> expected;
            ASSERT_TRUE(gdi::BuildGlyph(*fresh, c.ch, c.matrix, expectedMetrics, &expected));
            EXPECT_EQ(kept, expected);
            // Both structures start zeroed and are compared byte for byte, so the origin, box and
            // advance must all agree.
            EXPECT_EQ(std::memcmp(&gm, &expectedMetrics, sizeof gm), 0);
        }
    }
}

// Draws a glyph from its outline the way the text drawing does: control points become quadratic
// pieces, each contour a ring of one poly-polygon.
void DrawGlyph(HDC dc, const std::vector<uint8_t>& buffer, int originX, int originY) {
    std::vector<POINT> points;
    std::vector<int32_t> counts;
    // Outline y grows upward and device y downward, hence the subtraction from the baseline.
    auto put = [&](ParsedPoint p) {
        points.push_back(POINT{originX + static_cast<int32_t>(std::lround(p.x)),
                               originY - static_cast<int32_t>(std::lround(p.y))});
    };
    for (const ParsedContour& contour : Parse(buffer)) {
        const size_t first = points.size();
        // The current point on the curve, from which the next piece starts.
        ParsedPoint last = contour.start;
        put(last);
        for (const auto& [type, list] : contour.records) {
            if (type == TT_PRIM_LINE) {
                for (const ParsedPoint& p : list)
                    put(last = p);
                continue;
            }
            // A spline record of n points holds n - 1 quadratic pieces, each with list[j] as its
            // control point. The last piece ends at the last point of the record. The others end
            // halfway between two neighbouring control points: controls (0, 10) and (10, 10) meet
            // at (5, 10).
            for (size_t j = 0; j + 1 < list.size(); ++j) {
                const ParsedPoint b = list[j];
                const ParsedPoint c = j + 2 == list.size() ? list[j + 1]
                                                           : ParsedPoint{(list[j].x + list[j + 1].x) / 2,
                                                                         (list[j].y + list[j + 1].y) / 2};
                // Six chords stand for one piece. t = 0 is left out because that point is already
                // in the ring, and k = 6 gives t = 1, exactly the end point.
                for (int k = 1; k <= 6; ++k) {
                    const double t = k / 6.0, u = 1 - t;
                    put(ParsedPoint{u * u * last.x + 2 * t * u * b.x + t * t * c.x,
                                    u * u * last.y + 2 * t * u * b.y + t * t * c.y});
                }
                last = c;
            }
        }
        counts.push_back(static_cast<int32_t>(points.size() - first));
    }
    PolyPolygon(dc, points.data(), counts.data(), static_cast<int32_t>(counts.size()));
}

TEST_F(FontContext, GlyphsDrawnFromOutlinesInXorVanishWhenDrawnAgain) {
    Use(100, "Times New Roman");
    // XOR with white is undone by the white background: the brush and pen colour is yellow, and
    // yellow over white comes out blue.
    const HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255) ^ RGB(255, 255, 255));
    const HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 255) ^ RGB(255, 255, 255));
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    SetROP2(dc, R2_XORPEN);
    GLYPHMETRICS gm{};
    const auto o = Outline('O', gm);
    // A copy is needed because the context goes on drawing into its own image.
    const QImage before = RasterDCImage(dc)->copy();
    DrawGlyph(dc, o, 20, 150);
    const QImage drawn = RasterDCImage(dc)->copy();
    // The ring of the letter is blue, its counter is not.
    const int middle = 20 + gm.gmptGlyphOrigin.x + static_cast<int>(gm.gmBlackBoxX) / 2;
    // Half the box height below its top, turned into device rows: with an origin of 68 and a
    // height of 70 the centre is 150 - (68 - 35) = 117.
    const int centreY = 150 - (gm.gmptGlyphOrigin.y - static_cast<int>(gm.gmBlackBoxY) / 2);
    EXPECT_EQ(drawn.pixel(middle, centreY), qRgb(255, 255, 255));
    // Three rows below the top of the box lies within the stroke of the letter.
    EXPECT_EQ(drawn.pixel(middle, 150 - gm.gmptGlyphOrigin.y + 3), qRgb(0, 0, 255));
    DrawGlyph(dc, o, 20, 150);
    // Applying the same XOR twice gives back the first value. A pixel touched an odd number of
    // times in one drawing is restored as well, since the second drawing touches it just as often.
    EXPECT_EQ(*RasterDCImage(dc), before);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(brush);
    DeleteObject(pen);
}

TEST_F(FontContext, NoFontFileMeansFailureNotACrash) {
    EXPECT_FALSE(GetTextMetricsA(0, nullptr));
    TEXTMETRICA tm{};
    // A number that is no context handle is refused just like handle 0, with the failure value of
    // the call in question.
    EXPECT_FALSE(GetTextMetricsA(12345, &tm));
    GLYPHMETRICS gm{};
    EXPECT_EQ(GetGlyphOutlineA(0, 'A', GGO_NATIVE, &gm, 0, nullptr, nullptr), GDI_ERROR);
}

} // namespace

} // namespace font_test
