/*
 * Draws small previews of line, point, mark, text, fill and dimension styles on a bitmap canvas
 * and judges them by the pixels left behind and by the scale each call hands back. A test fills a
 * style record, passes it with a rectangle, a scale taken by reference and variant flags to a
 * drawing routine, then reads the canvas through the fixture's pixel scans. The canvas keeps its
 * ink between calls, so a test that measures several pictures has to wipe it in between. Rejected
 * flags or types are caught by a fatal error recorder and looked up by routine name. The last
 * tests need no canvas: they check clearances and size-field masks as plain numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/dimension_marks.h"
#include "cad/engine/render/style_previews.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace style_previews_test {

namespace {

using rendertest::kPixel;
using rendertest::kSide;

constexpr COLORREF kWhite = RGB(255, 255, 255);
// Pixels are matched to this exact value, so a style drawn in the same grey would be taken for a
// guide and left out of Ink().
constexpr COLORREF kGrey = RGB(192, 192, 192);
// 160 x 120 pixels: Wp = 160 px, Hp = 120 px of paper.
constexpr RettangoloPixel kRect{20, 40, 180, 160};

// Starts inside out, so the first pixel sets all four sides through min and max: a lone pixel at
// (30, 50) gives x0 = x1 = 30 and y0 = y1 = 50. The corners mean nothing while count is 0. As both
// ends are inclusive, a height is y1 - y0 + 1.
struct Riquadro {
    int32_t x0 = kSide, y0 = kSide, x1 = -1, y1 = -1; // inclusive
    int32_t count = 0;
    bool Vuoto() const { return count == 0; }
};

// A preview window: a view record with origin (0, 0) and scale 1 over the 200 x 200 canvas.
class Preview : public rendertest::Canvas {
  protected:
    void SetUp() override {
        Canvas::SetUp();
        // The third number is the scale, not a z coordinate. With origin 0 and scale 1 the
        // expected positions can be written directly as canvas pixels.
        const double origin[3] = {0.0, 0.0, 1.0};
        SetVistaGRC(grc, origin, 11);
    }
    // The box of the pixels that are neither white nor (unless asked) the grey of the guides.
    Riquadro Ink(bool withGrey = false) const {
        Riquadro r;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                const COLORREF c = Pixel(x, y);
                // Any colour other than exact white or the guide grey counts as ink, whatever its
                // shade.
                if (c == kWhite || (!withGrey && c == kGrey)) continue;
                r.x0 = std::min(r.x0, x);
                r.y0 = std::min(r.y0, y);
                r.x1 = std::max(r.x1, x);
                r.y1 = std::max(r.y1, y);
                ++r.count;
            }
        return r;
    }
    int32_t Count(COLORREF colour) const {
        int32_t n = 0;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                if (Pixel(x, y) == colour) ++n;
        return n;
    }
    // The emptiness check has to come first: an empty box is (200, 200, -1, -1) on this canvas and
    // would pass all four comparisons. A pixel on the right or bottom side itself, such as x =
    // 180, is accepted. The ASSERT leaves this helper only; the calling test goes on.
    static void ExpectInside(const Riquadro& r, const RettangoloPixel& rect = kRect) {
        ASSERT_FALSE(r.Vuoto());
        EXPECT_GE(r.x0, rect.left);
        EXPECT_LE(r.x1, rect.right);
        EXPECT_GE(r.y0, rect.top);
        EXPECT_LE(r.y1, rect.bottom);
    }
    // Ink() and Count() scan the whole canvas, so without this a second measurement would include
    // the first picture. It resets pixels only; the scale and the style record stay as the last
    // call left them.
    void Clear() {
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) SetPixel(dc, x, y, kWhite);
    }
};

// Tests vary the type, the width sp and the dash unit lc, both lengths in metres (0.002 is 2 mm).
// The dash pattern in P is fixed, and the other fields keep what InitStileLinea gives them.
RecordStileLinea Linea(uint8_t ty, double sp, double lc) {
    RecordStileLinea s;
    InitStileLinea(s);
    s.TY = ty;
    s.sp = sp;
    s.lc = lc;
    s.P[0] = 100;
    s.P[1] = 50;
    s.P[2] = 0;
    s.P[3] = 50;
    return s;
}

// Looks through all recorded names for an exact match, so it still finds the routine when other
// errors were recorded before or after it.
bool Saw(const testsupport::FatalErrorRecorder& fatal, const std::string& routine) {
    return std::find(fatal.names().begin(), fatal.names().end(), routine) != fatal.names().end();
}

// ---- line styles -------------------------------------------------------------------------------

TEST_F(Preview, LineListChoosesThreeDashLengthsAcrossAndDrawsInTheMiddleRows) {
    // Without kPreviewScalaFissa the routine picks the scale and writes it back here. At 96 dots
    // per inch 160 pixels are 0.0423 m and 120 pixels 0.03175 m of paper. The chosen scales in
    // these tests are the computed ratio rounded to one significant digit: 0.709 gives 0.7, 0.354
    // gives 0.4 and 1575 gives 2000.
    double scale = 0;
    // 3 x 0.01 / (160 px of paper) = 0.709 -> 0.7
    DrawStileLinea(grc, Linea(2, 0, 0.01), kRect, scale, kPreviewLista | kPreviewLinea);
    EXPECT_DOUBLE_EQ(scale, 0.7);
    const Riquadro r = Ink();
    ASSERT_FALSE(r.Vuoto());
    // One middle line starting at the left edge; it runs on past the right edge to a whole odd
    // number of dash units, which the preview window clips.
    EXPECT_EQ(r.y0, r.y1);
    // The middle row is (40 + 160) / 2 = 100; one pixel of rounding is allowed either way.
    EXPECT_NEAR(r.y0, (kRect.top + kRect.bottom) / 2, 1);
    EXPECT_NEAR(r.x0, kRect.left, 1);
    EXPECT_EQ(Count(kGrey), 0) << "no guides outside dialog mode";
}

TEST_F(Preview, LineListShowsAWideStyleHalfAMillimetreWideAndKeepsAThinOneThin) {
    double scale = 0;
    DrawStileLinea(grc, Linea(1, 0, 0.01), kRect, scale, kPreviewLista | kPreviewLinea);
    const Riquadro thin = Ink();
    ASSERT_FALSE(thin.Vuoto());
    EXPECT_EQ(thin.y1 - thin.y0, 0);
    // The thin line would otherwise stay in the picture and be measured as part of the wide one.
    Clear();
    scale = 0;
    DrawStileLinea(grc, Linea(1, 0.002, 0.01), kRect, scale, kPreviewLista | kPreviewLinea);
    const Riquadro wide = Ink();
    ASSERT_FALSE(wide.Vuoto());
    // 0.5 mm of paper is 1.9 pixels at 96 dots per inch (2 mm would be 7.6).
    EXPECT_GE(wide.y1 - wide.y0 + 1, 2);
    EXPECT_LE(wide.y1 - wide.y0 + 1, 4);
    // The right side is replaced by the rectangle's own, because a line may run on past it; the
    // left, top and bottom are really tested. The count of 1 just makes the box non-empty.
    ExpectInside({wide.x0, wide.y0, kRect.right, wide.y1, 1});
}

TEST_F(Preview, LineDialogDrawsGreyUnitGuidesOnlyForDashedStyles) {
    // With kPreviewScalaFissa this is an input: the routine works at the caller's scale and hands
    // it back unchanged, as the last check of the test confirms.
    double scale = 1;
    DrawStileLinea(grc, Linea(1, 0, 0.01), kRect, scale, kPreviewDialogo | kPreviewLinea | kPreviewScalaFissa);
    EXPECT_EQ(Count(kGrey), 0);
    EXPECT_GT(Ink().count, 0);
    Clear();
    scale = 1;
    DrawStileLinea(grc, Linea(2, 0, 0.01), kRect, scale, kPreviewDialogo | kPreviewLinea | kPreviewScalaFissa);
    EXPECT_GT(Count(kGrey), 0);
    // The guides are included here, so they too must keep within the rectangle's height.
    const Riquadro all = Ink(true);
    EXPECT_GE(all.y0, kRect.top);
    EXPECT_LE(all.y1, kRect.bottom);
    EXPECT_DOUBLE_EQ(scale, 1.0);
}

TEST_F(Preview, LineFlagsWithoutTheLineBitsOrWithMixedVariantsAreFatal) {
    // In order: a variant with no line bits, a variant with the bare value 32 in place of
    // kPreviewLinea, two variants at once, and the line bits with no variant.
    for (int32_t flags : {kPreviewLista, kPreviewLista | 32, kPreviewLista | kPreviewDialogo | kPreviewLinea,
                          kPreviewLinea}) {
        // A new recorder for each flag set, so that an error from an earlier round cannot satisfy
        // the check of this one.
        testsupport::FatalErrorRecorder fatal;
        double scale = 0;
        DrawStileLinea(grc, Linea(2, 0, 0.01), kRect, scale, flags);
        EXPECT_TRUE(Saw(fatal, "DrawStileLinea")) << flags;
    }
}

// ---- point styles ------------------------------------------------------------------------------

TEST_F(Preview, PointTypeListKeepsScaleOneAndDrawsEverySampleSymbolInside) {
    for (int32_t type = 1; type <= 15; ++type) {
        // Fifteen symbols share the canvas; each must be measured alone or the boxes would merge.
        Clear();
        RecordStilePunto style;
        InitStilePunto(style);
        style.TY = type;
        style.dm = 5; // replaced by the sample
        double scale = 1;
        DrawStilePunto(grc, style, kRect, scale, kPreviewCampione | kPreviewScalaFissa);
        EXPECT_DOUBLE_EQ(scale, 1.0);
        SCOPED_TRACE(type);
        const Riquadro r = Ink();
        ExpectInside(r);
        // Centred on the rectangle's middle.
        EXPECT_NEAR((r.x0 + r.x1) / 2.0, (kRect.left + kRect.right) / 2.0, 2);
        EXPECT_NEAR((r.y0 + r.y1) / 2.0, (kRect.top + kRect.bottom) / 2.0, 2);
    }
}

TEST_F(Preview, PointListScaleMakesTheSymbolHalfTheSmallerSide) {
    RecordStilePunto style;
    InitStilePunto(style);
    style.TY = 2;
    style.dm = 0.01;
    // F1 of 50 takes half of dm, 0.01 x 50 / 100 = 0.005, which is the size in the sum below. At
    // scale 0.3 that is 0.0167 m of paper or 63 pixels, close to half the 120 pixel height.
    style.F1 = 50;
    double scale = 0;
    // 2 x 0.005 / (120 px of paper) = 0.315 -> 0.3
    DrawStilePunto(grc, style, kRect, scale, kPreviewLista);
    EXPECT_DOUBLE_EQ(scale, 0.3);
    ExpectInside(Ink());
}

TEST_F(Preview, KeptScaleOfZeroOrBelowBecomesOne) {
    RecordStilePunto style;
    InitStilePunto(style);
    style.TY = 2;
    // Sizes are divided by the scale, so a kept value must be positive to be usable; 0 and
    // negative values are replaced by 1, and the caller sees the replacement.
    for (double kept : {0.0, -3.0}) {
        double scale = kept;
        DrawStilePunto(grc, style, kRect, scale, kPreviewCampione | kPreviewScalaFissa);
        EXPECT_DOUBLE_EQ(scale, 1.0);
    }
}

TEST_F(Preview, PointDialogDrawsGreyCrossGuidesAndMixedVariantsAreFatal) {
    RecordStilePunto style;
    InitStilePunto(style);
    style.TY = 4;
    style.dm = 0.01;
    double scale = 0;
    DrawStilePunto(grc, style, kRect, scale, kPreviewDialogo);
    EXPECT_GT(Count(kGrey), 100);
    // Passing true counts the grey cross as ink, so the guides are held to the rectangle as well
    // as the symbol.
    ExpectInside(Ink(true));
    // Created after the valid drawing, so the recorded error can only come from the call with two
    // variants.
    testsupport::FatalErrorRecorder fatal;
    DrawStilePunto(grc, style, kRect, scale, kPreviewLista | kPreviewCampione);
    EXPECT_TRUE(Saw(fatal, "DrawStilePunto"));
}

// ---- marks -------------------------------------------------------------------------------------

TEST_F(Preview, MarkWritesTheSampleSizesAndAlwaysChoosesTheScale) {
    for (int32_t type = 1; type <= 9; ++type) {
        Clear();
        ParametriMark mark{};
        mark.tipo = type;
        // These values all differ from the ones expected afterwards, which proves that the routine
        // overwrites them in the caller's record. Only tipo is kept.
        mark.dimensione = 7;
        mark.pieno = 1;
        mark.specchiato = 1;
        mark.spessore = 9;
        // The scale of 5 must not survive although kPreviewScalaFissa is passed: unlike the other
        // previews, a mark's scale is always worked out from the sample size.
        double scale = 5;
        DrawStileMark(grc, mark, kRect, scale, kPreviewCampione | kPreviewScalaFissa);
        // 2.5 x 0.0045 / (120 px of paper) = 0.354 -> 0.4
        EXPECT_DOUBLE_EQ(scale, 0.4);
        EXPECT_EQ(mark.tipo, type);
        EXPECT_DOUBLE_EQ(mark.dimensione, 0.0045);
        EXPECT_EQ(mark.pieno, 0);
        EXPECT_EQ(mark.specchiato, 0);
        EXPECT_EQ(mark.spessore, 0);
        EXPECT_EQ(mark.D[0], 100);
        EXPECT_EQ(mark.D[1], 60);
        EXPECT_EQ(mark.D[2], 70);
        EXPECT_EQ(mark.D[3], 20);
        SCOPED_TRACE(type);
        ExpectInside(Ink());
    }
}

TEST_F(Preview, MarkTakesOnlySampleMode) {
    ParametriMark mark{};
    mark.tipo = 2;
    double scale = 0;
    testsupport::FatalErrorRecorder fatal;
    DrawStileMark(grc, mark, kRect, scale, kPreviewLista);
    EXPECT_TRUE(Saw(fatal, "DrawStileMark"));
}

// ---- text styles -------------------------------------------------------------------------------

RecordStileTesto Testo(double hc, uint8_t pb, uint8_t ph) {
    RecordStileTesto s;
    InitStileTesto(s);
    const std::u16string font = u"Liberation Sans";
    // The name field is cleared first so that the characters after the copied name are zero.
    std::memset(s.NF, 0, sizeof s.NF);
    // The name is UTF-16, two bytes a character: 30 bytes are copied, while NN below holds the 15
    // characters.
    std::memcpy(s.NF, font.data(), 2 * font.size());
    s.NN = static_cast<int8_t>(font.size());
    s.hc = hc;
    s.BC = 100;
    s.PB = pb;
    s.PH = ph;
    s.TY = 0;
    s.MD = 2;
    return s;
}

TEST_F(Preview, TextListFitsTheSampleRunAndCentresIt) {
    double scale = 0;
    DrawStileTesto(grc, Testo(0.003, 100, 100), kRect, scale, kPreviewLista, u"AaBbCc", 1);
    // max(6 x 0.003 / Wp, 6 x 0.003 / Hp) = 0.567 -> 0.6
    EXPECT_DOUBLE_EQ(scale, 0.6);
    const Riquadro r = Ink();
    ExpectInside(r);
    // List mode centres the text although anchor 1 is passed; the dialog preview puts the same
    // anchor's text up and right of the centre.
    EXPECT_NEAR((r.x0 + r.x1) / 2.0, (kRect.left + kRect.right) / 2.0, 6);
    EXPECT_NEAR((r.y0 + r.y1) / 2.0, (kRect.top + kRect.bottom) / 2.0, 6);
}

TEST_F(Preview, TextWithoutStepsOrSampleGetsScaleOne) {
    double scale = 0;
    // With PB and PH at 0 the sample run has no extent to fit, so there is no ratio to take and
    // the scale falls back to 1.
    DrawStileTesto(grc, Testo(0.003, 0, 0), kRect, scale, kPreviewLista, u"AaBbCc", 1);
    EXPECT_DOUBLE_EQ(scale, 1.0);
    // A string with no NUL among its first 32 characters counts as empty.
    std::u16string longer(40, u'A');
    scale = 0;
    // The terminating NUL of this string is at index 40, beyond the 32 characters that are
    // searched, so it is handled like an empty sample.
    DrawStileTesto(grc, Testo(0.003, 100, 100), kRect, scale, kPreviewLista, longer.data(), 1);
    EXPECT_DOUBLE_EQ(scale, 1.0);
}

TEST_F(Preview, TextDialogUsesTheCallersAnchorAndMixedVariantsAreFatal) {
    double scale = 1;
    // Anchor 1 (lower left) puts the text up and right of the centre.
    DrawStileTesto(grc, Testo(0.003, 100, 100), kRect, scale, kPreviewDialogo | kPreviewScalaFissa, u"AaBbCc",
                   1);
    EXPECT_GT(Count(kGrey), 100);
    const Riquadro r = Ink();
    ASSERT_FALSE(r.Vuoto());
    EXPECT_GE(r.x0, (kRect.left + kRect.right) / 2 - 2);
    // Pixel rows count downwards, so text above the centre has its lowest row at or before 100,
    // with 2 pixels allowed.
    EXPECT_LE(r.y1, (kRect.top + kRect.bottom) / 2 + 2);
    testsupport::FatalErrorRecorder fatal;
    // No variant at all is refused in the same way as two at once.
    DrawStileTesto(grc, Testo(0.003, 100, 100), kRect, scale, 0, u"Aa", 1);
    EXPECT_TRUE(Saw(fatal, "DrawStileTesto"));
}

// ---- fill styles -------------------------------------------------------------------------------

RecordStileTratteggio Tratteggio(double spacing) {
    RecordStileTratteggio s;
    InitStileTratteggio(s);
    s.dm = 1;
    // Switches on the family in LF[0], the one filled in below. Set to 0, as a later test does,
    // the style has nothing to hatch and gets scale 1.
    s.maschera = 1;
    FamigliaTratteggio& f = s.LF[0];
    InitFamigliaTratteggio(f);
    f.TY = 1;
    f.NI = 1;
    f.NL = 1;
    f.NC = 0;
    f.fs = 0;
    f.fc = 0;
    f.tx = f.ty = 0;
    f.px = 0;
    // The distance between neighbouring hatch lines, and the length from which the list scale is
    // worked out.
    f.py = spacing;
    f.xy = 0;
    return s;
}

TEST_F(Preview, FillListHatchesTheWholeRectangleAndNothingElse) {
    double scale = 0;
    // 2.5 x 0.005 / (120 px of paper) = 0.394 -> 0.4
    DrawStileFill(grc, Tratteggio(0.005), kRect, scale, kPreviewLista);
    EXPECT_DOUBLE_EQ(scale, 0.4);
    const Riquadro r = Ink();
    ExpectInside(r);
    // Hatch lines across the whole width, 0.005 / 0.4 of paper = 47 pixels apart: 2 or 3 lines.
    EXPECT_LE(r.x0, kRect.left + 1);
    EXPECT_GE(r.x1, kRect.right - 2);
    int32_t lines = 0;
    const int32_t x = (kRect.left + kRect.right) / 2;
    for (int32_t y = kRect.top + 2; y < kRect.bottom - 2; ++y)
        if (Pixel(x, y) != kWhite && Pixel(x, y - 1) == kWhite) ++lines;
    EXPECT_GE(lines, 2);
    EXPECT_LE(lines, 3);
    // The boundary is not outlined: the left column is not inked all the way down.
    int32_t left = 0;
    // An outline would ink all 116 rows scanned here, 42 to 157; the ends of 2 or 3 hatch lines
    // ink only a few.
    for (int32_t y = kRect.top + 2; y < kRect.bottom - 2; ++y)
        if (Pixel(kRect.left, y) != kWhite) ++left;
    EXPECT_LT(left, 10);
}

TEST_F(Preview, FillWithoutFamiliesGetsScaleOneAndMixedVariantsAreFatal) {
    RecordStileTratteggio style = Tratteggio(0.005);
    style.maschera = 0;
    double scale = 0;
    DrawStileFill(grc, style, kRect, scale, kPreviewDialogo);
    EXPECT_DOUBLE_EQ(scale, 1.0);
    EXPECT_EQ(Ink().count, 0);
    testsupport::FatalErrorRecorder fatal;
    DrawStileFill(grc, Tratteggio(0.005), kRect, scale, kPreviewLista | kPreviewDialogo);
    EXPECT_TRUE(Saw(fatal, "DrawStileFill"));
}

// ---- dimension styles --------------------------------------------------------------------------

TEST_F(Preview, DimensionOfEachKindIsDrawnInsideTheRectangle) {
    for (int8_t kind : {10, 20, 30, 40, 50, 60, 70, 80}) {
        for (int32_t variant : {kPreviewLista, kPreviewDialogo}) {
            Clear();
            // The standard style: D = 1 in world units.
            RecordStileQuota style;
            InitStileQuota(style);
            style.TY = kind;
            double scale = 0;
            testsupport::FatalErrorRecorder fatal;
            DrawStileQuota(grc, style, kRect, scale, variant);
            // The kind is an int8_t, which a stream would print as a character, hence the
            // conversion to int.
            SCOPED_TRACE(testing::Message() << "kind " << int{kind} << " variant " << variant);
            // Nothing at all may be recorded here, not merely no error from DrawStileQuota, since
            // the drawing passes through other routines.
            EXPECT_TRUE(fatal.empty());
            // 50 x 1 / (120 px of paper) = 1575 -> 2000
            EXPECT_DOUBLE_EQ(scale, 2000.0);
            ExpectInside(Ink());
        }
    }
}

TEST_F(Preview, RepeatedPreviewsOnOneViewRecordGiveTheSamePicture) {
    ParametriMark mark{};
    mark.tipo = 2;
    double scale = 0;
    DrawStileMark(grc, mark, kRect, scale, kPreviewCampione);
    const Riquadro first = Ink();
    Clear();
    // Starts from the mark, the scale and the view record as the first call left them, so anything
    // that call failed to restore would show up as a different picture.
    DrawStileMark(grc, mark, kRect, scale, kPreviewCampione);
    const Riquadro second = Ink();
    EXPECT_EQ(first.count, second.count);
    EXPECT_EQ(first.x0, second.x0);
    EXPECT_EQ(first.y0, second.y0);
}

TEST_F(Preview, LeaderDimensionCarriesTheLeaderText) {
    // Only the leader text grows with the text height of the style.
    int32_t ink[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        Clear();
        RecordStileQuota style;
        InitStileQuota(style);
        style.TY = 60;
        // The two rounds differ in the text height alone, so extra ink in the second must come
        // from text. Pixels are counted because the box may be set by the dimension's lines rather
        // than by its text.
        style.ST.hc = i == 0 ? 0.5 : 1.5;
        double scale = 0;
        DrawStileQuota(grc, style, kRect, scale, kPreviewLista);
        ink[i] = Ink().count;
        ExpectInside(Ink());
    }
    EXPECT_GT(ink[1], ink[0] + 20);
}

TEST_F(Preview, DimensionOfAnUnknownKindOrVariantIsFatal) {
    RecordStileQuota style;
    InitStileQuota(style);
    style.TY = 90;
    double scale = 0;
    {
        testsupport::FatalErrorRecorder fatal;
        DrawStileQuota(grc, style, kRect, scale, kPreviewLista);
        // An unknown kind is reported under DrawStileQuota_Set, a wrong variant under
        // DrawStileQuota itself; the two checks are not interchangeable.
        EXPECT_TRUE(Saw(fatal, "DrawStileQuota_Set"));
    }
    // A valid kind again, so that the variant is the only thing left to refuse.
    style.TY = 10;
    testsupport::FatalErrorRecorder fatal;
    DrawStileQuota(grc, style, kRect, scale, kPreviewCampione);
    EXPECT_TRUE(Saw(fatal, "DrawStileQuota"));
}

// ---- damaged styles ----------------------------------------------------------------------------

TEST_F(Preview, DamagedSizesFallBackToScaleOneAndDrawNothingOutside) {
    // The last two values are finite but absurd as sizes, so a test for NaN and infinity alone
    // would let them through.
    const double bad[] = {std::nan(""), INFINITY, -INFINITY, 1e300, 1e-300};
    for (double v : bad) {
        SCOPED_TRACE(v);
        Clear();
        double scale = 0;
        DrawStileLinea(grc, Linea(2, v, v), kRect, scale, kPreviewDialogo | kPreviewLinea);
        EXPECT_TRUE(std::isfinite(scale) && scale > 0);
        RecordStilePunto point;
        InitStilePunto(point);
        point.TY = 12;
        point.dm = v;
        // Put back to 0 before each call: if a routine left the scale untouched, 0 would fail the
        // check for a positive value instead of passing on the previous result.
        scale = 0;
        DrawStilePunto(grc, point, kRect, scale, kPreviewLista);
        EXPECT_TRUE(std::isfinite(scale) && scale > 0);
        scale = 0;
        DrawStileTesto(grc, Testo(v, 100, 100), kRect, scale, kPreviewLista, u"AaBbCc", 1);
        EXPECT_TRUE(std::isfinite(scale) && scale > 0);
        RecordStileTratteggio fill = Tratteggio(v);
        fill.dm = v;
        scale = 0;
        DrawStileFill(grc, fill, kRect, scale, kPreviewLista);
        EXPECT_TRUE(std::isfinite(scale) && scale > 0);
        RecordStileQuota dimension;
        InitStileQuota(dimension);
        dimension.dm = v;
        scale = 0;
        DrawStileQuota(grc, dimension, kRect, scale, kPreviewLista);
        EXPECT_TRUE(std::isfinite(scale) && scale > 0);
    }
}

// ---- clearances and masks ------------------------------------------------------------------------

TEST(StylePreviewClearances, TwoClosedArrowsForcingDimensionLinesGiveBothClearances) {
    GruppoLineeQuota group{};
    group.M1 = 1;
    group.M2 = 3;
    // A non-zero filling, so that the zeros expected in R[2] and R[3] show that the routine wrote
    // them.
    std::memset(group.R, 7, sizeof group.R);
    SimboloQuota marks[2] = {};
    for (SimboloQuota& m : marks) {
        m.TY = 2;
        m.MD = 2;
        m.D[0] = 100;
    }
    QuoteRiduzioni(group, marks);
    EXPECT_EQ(group.R[0], 100); // R1 from the second, mirrored end
    EXPECT_EQ(group.R[1], 100); // R2 from the first end
    EXPECT_EQ(group.R[2], 0);
    EXPECT_EQ(group.R[3], 0);
}

TEST(StyleModelMasks, PointSymbolTypesGiveTheirSizeFields) {
    // Pairs of type and mask, taken at the ends of each run: 2 and 9 give 1, 10 and 15 give 3.
    // Read as bits, 3 is the first two size fields and 15 the first four.
    const std::vector<std::pair<int32_t, int32_t>> cases = {{0, 15}, {1, 0}, {2, 1}, {9, 1}, {10, 3}, {15, 3}};
    for (const auto& [type, expected] : cases) {
        // No table entry is -1, so a routine that wrote nothing would be noticed.
        int32_t mask = -1;
        ValoreModelloPunto_STI_FS(type, mask);
        EXPECT_EQ(mask, expected) << type;
    }
}

TEST(StyleModelMasks, MarkTypesGiveTheirSizeFields) {
    // Indexed by the mark type, so the array size and the loop limit must change together. The 9
    // for type 0 is 8 + 1: the first and fourth fields without the two between.
    const int32_t expected[10] = {9, 3, 3, 7, 15, 3, 1, 3, 3, 3};
    for (int32_t type = 0; type <= 9; ++type) {
        int32_t mask = -1;
        ValoreModelloMark_STI_FS(type, mask);
        EXPECT_EQ(mask, expected[type]) << type;
    }
}

TEST(StyleModelMasks, TypesOutsideTheTablesAreFatalAndLeaveTheMask) {
    // The nearest values on either side of the valid range 0 to 15; for marks the range ends at 9,
    // so 10 is used there.
    for (int32_t type : {16, -1}) {
        testsupport::FatalErrorRecorder fatal;
        // An arbitrary value that must come back unchanged: after a refused type the caller still
        // holds its old mask.
        int32_t mask = 42;
        ValoreModelloPunto_STI_FS(type, mask);
        EXPECT_EQ(mask, 42);
        EXPECT_TRUE(Saw(fatal, "ValoreModelloPunto_STI_FS"));
    }
    for (int32_t type : {10, -1}) {
        testsupport::FatalErrorRecorder fatal;
        int32_t mask = 42;
        ValoreModelloMark_STI_FS(type, mask);
        EXPECT_EQ(mask, 42);
        EXPECT_TRUE(Saw(fatal, "ValoreModelloMark_STI_FS"));
    }
}

} // namespace

} // namespace style_previews_test
