/*
 * Checks how line styles and hatch families are loaded into the fields of the graphics context,
 * and how those fields become GDI pens, brushes and fonts selected in the device context. The
 * loading tests call StileLinea or StileFillToGRC and read the fields back. The drawing tests
 * mostly write the fields directly, then pair each create call with its delete call and compare
 * the selected objects before and after. Two recorders keep apart the fatal path and the milder
 * reports about unusable stored data. The remaining tests cover saved device states, clip regions
 * and packed colours.
 */
#include <gtest/gtest.h>

#include <string>

#include "cad/engine/database/style_record.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/thick_lines.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace pen_state_test {

namespace {

using rendertest::Canvas;
using rendertest::Field;
using rendertest::SetField;
using rendertest::Stored;

// The pattern entries are percentages of lc, and sp is the width. Cap 2 and join 3 are codes the
// loader accepts, so the tests can expect them back unchanged.
RecordStileLinea LineStyle(uint8_t ty, double sp, double lc, uint8_t p1 = 0, uint8_t p2 = 0, uint8_t p3 = 0,
                           uint8_t p4 = 0) {
    RecordStileLinea s;
    InitStileLinea(s);
    s.TY = ty, s.sp = sp, s.lc = lc, s.MD = 8, s.LC = 2, s.LJ = 3;
    s.P[0] = p1, s.P[1] = p2, s.P[2] = p3, s.P[3] = p4;
    return s;
}

using PenState = Canvas;

// With lc 8 the entries 100, 50 and 25 become 4, 2 and 1, and gaps are stored as negative lengths.
// Type 5 ends in -1, from the fourth entry, where type 3 repeats the -2 gap. Type 1 is continuous
// and the others are dashed; a width above 0 selects the thick variant of either.
TEST_F(PenState, LineStylesGiveKindCapsAndDashes) {
    struct Case {
        uint8_t ty;
        double sp;
        int32_t kind, count;
        double dashes[6];
    };
    // lc = 8, so one percent unit is 0.04.
    const Case cases[] = {
        {1, 0, kLineaContinuaSottile, 0, {}},
        {1, 0.5, kLineaContinuaSpessa, 0, {}},
        {2, 0, kLineaTratteggiataSottile, 2, {4, -2}},
        {3, 0, kLineaTratteggiataSottile, 4, {4, -2, 0, -2}},
        {4, 1, kLineaTratteggiataSpessa, 6, {4, -2, 0, -2, 0, -2}},
        {5, 0, kLineaTratteggiataSottile, 4, {4, -2, 0, -1}},
    };
    for (const Case& c : cases) {
        // Clearing the count keeps a dashed case from passing on the count left by the case before
        // it.
        SetField<int32_t>(grc, kGRCNumeroTratti, 0);
        EXPECT_EQ(StileLinea(grc, LineStyle(c.ty, c.sp, 8, 100, 50, 0, 25)), 1);
        EXPECT_EQ(Field<int32_t>(grc, kGRCTipoLinea), c.kind) << int(c.ty);
        EXPECT_EQ(Field<int32_t>(grc, kGRCNumeroTratti), c.count) << int(c.ty);
        for (int32_t k = 0; k < c.count; ++k)
            EXPECT_DOUBLE_EQ(Field<double>(grc, kGRCTratti + 8 * k), c.dashes[k]) << int(c.ty) << " " << k;
        EXPECT_EQ(Field<int32_t>(grc, kGRCCapoIniziale), 2);
        EXPECT_EQ(Field<int32_t>(grc, kGRCGiunzione), 3);
        EXPECT_EQ(Field<int32_t>(grc, kGRCModoRiempimento), 1);
        EXPECT_EQ(Field<double>(grc, kGRCPassoTratteggio), 8);
    }
}

// Forcing thin lines changes only the kind that is drawn: the two dashes and the width 0.5 are
// still loaded as the style gives them.
TEST_F(PenState, ForcedThinLoadsThePatternButDrawsContinuousThin) {
    SetField<int32_t>(grc, kGRCForzaSottile, 1);
    StileLinea(grc, LineStyle(2, 0.5, 8, 100, 100));
    EXPECT_EQ(Field<int32_t>(grc, kGRCTipoLinea), kLineaContinuaSottile);
    EXPECT_EQ(Field<int32_t>(grc, kGRCNumeroTratti), 2);
    EXPECT_EQ(Field<double>(grc, kGRCSpessore), 0.5);
}

// A line type outside 1..5 comes from the document: the object is skipped and the problem is
// reported once, never through the fatal path.
TEST_F(PenState, UnusableLineTypeIsReportedOnceAndKeepsTheKind) {
    testsupport::FatalErrorRecorder fatal;
    // The counts outlive a single call and decide whether a problem is reported again, so they are
    // cleared to make this test independent of what ran before.
    AzzeraDatiInutilizzabili();
    // A static string can be used by the hook's lambda without a capture. It keeps its text
    // between runs, hence the clear.
    static std::string reported;
    reported.clear();
    const RenderDataReportHook before = SetRenderDataReportHook([](const char* tag) { reported += tag; });
    // A valid dashed style goes first, to give the kind a known value that the three rejected
    // styles must leave as it is.
    StileLinea(grc, LineStyle(2, 0, 8, 1, 1));
    for (const uint8_t ty : {0, 6, 0}) {
        EXPECT_EQ(StileLinea(grc, LineStyle(ty, 0.5, 8)), 0);
        EXPECT_EQ(Field<int32_t>(grc, kGRCTipoLinea), kLineaTratteggiataSottile);
    }
    EXPECT_EQ(reported, "StileLinea");
    // Each of the three bad styles is counted, although only the first was reported.
    EXPECT_EQ(ContaDatoInutilizzabile("StileLinea"), 3);
    EXPECT_TRUE(fatal.empty());
    // The earlier hook goes back in, so that later tests do not write into this test's string.
    SetRenderDataReportHook(before);
}

// Cap and join codes are stored in line styles and hatch families; a code that no drawer knows is
// reported once and loaded as the flat cap without joins.
TEST_F(PenState, UnknownCapAndJoinOfAStoredStyleAreReportedOnceAndDrawnFlat) {
    testsupport::FatalErrorRecorder fatal;
    AzzeraDatiInutilizzabili();
    static std::string reported;
    reported.clear();
    const RenderDataReportHook before = SetRenderDataReportHook([](const char* tag) { reported += tag; reported += ";"; });
    // Both loaders pass through the same cap and join checks and share their tags. The hatch
    // family runs first and causes the two reports; the line style then only raises the counts to
    // 2.
    for (const bool family : {false, true}) {
        SCOPED_TRACE(family ? "hatch family" : "line style");
        if (family) {
            FamigliaTratteggio f;
            InitFamigliaTratteggio(f);
            f.TY = 1, f.LC = 200, f.LJ = 4;
            const double params[7] = {0, 0, 0, 0, 0, 6.0, 4.0};
            StileFillToGRC(grc, f, params);
        } else {
            RecordStileLinea style = LineStyle(1, 6.0, 8);
            style.LC = 4, style.LJ = 255;
            StileLinea(grc, style);
        }
        // One stored cap code feeds three fields, for segment, start and end, so the fallback has
        // to reach all of them.
        for (const int32_t at : {kGRCCapoSegmento, kGRCCapoIniziale, kGRCCapoFinale})
            EXPECT_EQ(Field<int32_t>(grc, at), kCapoPiatto);
        EXPECT_EQ(Field<int32_t>(grc, kGRCGiunzione), kGiunzioneNessuna);
    }
    EXPECT_EQ(reported, "StileLinea_Capo;StileLinea_Giunzione;");
    EXPECT_EQ(ContaDatoInutilizzabile("StileLinea_Capo"), 2);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    SetRenderDataReportHook(before);
}

// In the parameter array, entry 5 is the width and entry 6 the scale of the dashes. With scale 4
// the second dash, -0.25, becomes -1.0; it is read 8 bytes in because each dash is a double. Width
// 0.2 is above 0, so the kind is the thick dashed one.
TEST_F(PenState, HatchFamilyLoadsWidthAndScaledDashes) {
    FamigliaTratteggio family;
    InitFamigliaTratteggio(family);
    family.TY = 2, family.NC = 3, family.LC = 1;
    family.c[0] = 0.5, family.c[1] = -0.25, family.c[2] = 0.125;
    const double params[7] = {0, 0, 0, 0, 0, 0.2, 4.0};
    EXPECT_EQ(StileFillToGRC(grc, family, params), 1);
    EXPECT_EQ(Field<int32_t>(grc, kGRCTipoLinea), kLineaTratteggiataSpessa);
    EXPECT_EQ(Field<int32_t>(grc, kGRCNumeroTratti), 3);
    EXPECT_DOUBLE_EQ(Field<double>(grc, kGRCTratti + 8), -1.0);
    EXPECT_EQ(Field<int32_t>(grc, kGRCCapoFinale), 1);
    // A scale of -1 is not taken as it is: the dash step loads as 1.0. Width 0 with type 1 gives
    // the continuous thin kind.
    const double noDash[7] = {0, 0, 0, 0, 0, 0, -1};
    family.TY = 1;
    StileFillToGRC(grc, family, noDash);
    EXPECT_EQ(Field<double>(grc, kGRCPassoTratteggio), 1.0);
    EXPECT_EQ(Field<int32_t>(grc, kGRCTipoLinea), kLineaContinuaSottile);
    family.TY = 9;
    EXPECT_EQ(StileFillToGRC(grc, family, params), 0);
}

// The object and fixed colour modes select a brush as well as a pen, the elastic XOR mode only a
// pen, and only the fixed mode makes the background transparent. Whatever was selected on entry
// must be selected again after the delete call, since GDI does not delete a pen that is still
// selected in a device context.
TEST_F(PenState, PenAndBrushFollowTheColourModeAndAreReleased) {
    const HGDIOBJ pen0 = GetCurrentObject(dc, OBJ_PEN);
    const HGDIOBJ brush0 = GetCurrentObject(dc, OBJ_BRUSH);
    struct Case {
        int32_t mode;
        bool brush, transparent;
    };
    for (const Case c : {Case{kModoOggetti, true, false}, Case{kModoFisso, true, true},
                         Case{kModoElasticoXor, false, false}}) {
        SetModeDraw(grc, c.mode);
        SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
        SetField<int32_t>(grc, kGRCStileTrattoGDI, 1);
        PennaLinea pen;
        CreatePenLine(grc, pen);
        EXPECT_NE(GetCurrentObject(dc, OBJ_PEN), pen0);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH) != brush0, c.brush) << c.mode;
        EXPECT_EQ(GetBkMode(dc) == TRANSPARENT, c.transparent) << c.mode;
        DeletePenLine(grc, pen);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen0);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush0);
        EXPECT_NE(GetBkMode(dc), TRANSPARENT);
        // The saved handle is cleared on release, so the structure no longer refers to the earlier
        // pen.
        EXPECT_EQ(pen.pennaPrecedente, 0u);
    }
}

// Within a repaint pass the pen of a colour is made once and selected again for each object of
// that colour; every object still puts back what it found, a pen deleted behind the store's back
// is made again, and closing the pass deletes what the store kept.
TEST_F(PenState, PassStoreSelectsOnePenPerColourAndDeletesThemAtTheEnd) {
    const HGDIOBJ pen0 = GetCurrentObject(dc, OBJ_PEN);
    const HGDIOBJ brush0 = GetCurrentObject(dc, OBJ_BRUSH);
    SetModeDraw(grc, kModoOggetti);
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
    // Returns the pen that was selected while drawing, so that callers can compare handles between
    // objects. Each call uses its own row, so the pixel it checks comes from its own line and not
    // from an earlier one.
    auto drawWith = [&](COLORREF colour, int32_t row) {
        SetField<int32_t>(grc, kGRCColorePenna, static_cast<int32_t>(colour));
        PennaLinea pen;
        CreatePenLine(grc, pen);
        const HGDIOBJ selected = GetCurrentObject(dc, OBJ_PEN);
        const POINT line[2] = {{0, row}, {10, row}};
        Polyline(dc, line, 2);
        DeletePenLine(grc, pen);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen0);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush0);
        EXPECT_EQ(Pixel(5, row), colour);
        return selected;
    };
    ApriScortaPenne(grc);
    const HGDIOBJ red = drawWith(RGB(255, 0, 0), 1);
    const HGDIOBJ blue = drawWith(RGB(0, 0, 255), 2);
    EXPECT_NE(red, blue);
    EXPECT_EQ(drawWith(RGB(255, 0, 0), 3), red);
    EXPECT_EQ(GetObjectType(red), static_cast<DWORD>(OBJ_PEN));
    // The pen is no longer selected at this point, because drawWith put the first one back, so GDI
    // really deletes it. The next red line must then come from a new pen, and the pixel check
    // proves that it draws.
    DeleteObject(red);
    EXPECT_NE(drawWith(RGB(255, 0, 0), 4), red);
    // A kept brush deleted behind the store's back: made again, and what was selected before is
    // what is put back.
    const HGDIOBJ brush = [&] {
        PennaLinea pen;
        CreatePenLine(grc, pen);
        const HGDIOBJ selected = GetCurrentObject(dc, OBJ_BRUSH);
        DeletePenLine(grc, pen);
        return selected;
    }();
    EXPECT_NE(brush, brush0);
    DeleteObject(brush);
    {
        PennaLinea pen;
        CreatePenLine(grc, pen);
        // The type query returns OBJ_BRUSH only for a live brush, so a stale handle from the store
        // would fail here.
        EXPECT_EQ(GetObjectType(GetCurrentObject(dc, OBJ_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
        DeletePenLine(grc, pen);
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen0);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush0);
    drawWith(RGB(255, 0, 0), 5);
    // The handle is noted while the pass is open. After closing, GDI reports type 0 for it,
    // meaning that the object is gone.
    const HGDIOBJ kept = drawWith(RGB(0, 0, 255), 7);
    ChiudiScortaPenne(grc);
    EXPECT_EQ(GetObjectType(kept), 0u);
    // Outside a pass every object makes and deletes its own.
    const HGDIOBJ own = drawWith(RGB(0, 0, 255), 8);
    EXPECT_EQ(GetObjectType(own), 0u);
}

// The background is transparent in this mode, so gaps in the dashes leave the canvas white. Some
// of the 199 pixels must be white but not all, which tells a dashed line from both a solid and a
// missing one.
TEST_F(PenState, FixedColourModeDrawsThinLinesWithTheDashStyle) {
    SetModeDraw(grc, kModoFisso);
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
    SetField<int32_t>(grc, kGRCStileTrattoGDI, 1);
    PennaLinea pen;
    CreatePenLine(grc, pen);
    const POINT line[2] = {{0, 10}, {199, 10}};
    Polyline(dc, line, 2);
    int32_t gaps = 0;
    for (int32_t x = 0; x < 199; ++x)
        if (Pixel(x, 10) == RGB(255, 255, 255)) ++gaps;
    EXPECT_GT(gaps, 0);
    EXPECT_LT(gaps, 199);
    DeletePenLine(grc, pen);

    testsupport::FatalErrorRecorder fatal;
    // A dash style outside the known ones goes to the fatal path, and the pen structure is still
    // handed to DeletePenLine afterwards.
    SetField<int32_t>(grc, kGRCStileTrattoGDI, 7);
    CreatePenLine(grc, pen);
    EXPECT_EQ(fatal.last(), "CreatePenLine");
    DeletePenLine(grc, pen);
}

// The same device context fills both slots, so one SaveDCGRC call stacks two states on it and
// returns the lower level, 1. Restoring to that level has to remove both, which is why a second
// restore to 1 returns 0.
TEST_F(PenState, SaveOnOneContextTwiceAndRestoreBoth) {
    SetDeviceGRC(grc, dc, dc);
    const int32_t state = SaveDCGRC(grc);
    EXPECT_EQ(state, 1);
    SetROP2(dc, R2_XORPEN);
    EXPECT_EQ(RestoreDCGRC(grc, state), -1);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(RestoreDCGRC(grc, 1), 0); // both saves are gone
    // With the second slot empty the save returns -1, which GDI reads as the most recently saved
    // state when it is passed to a restore.
    SetDeviceGRC(grc, dc, 0);
    EXPECT_EQ(SaveDCGRC(grc), -1);
    EXPECT_EQ(RestoreDCGRC(grc, -1), -1);
}

// The two regions overlap only in the top left quarter. Point 150,50 lies in the second region but
// not in the first, so it would be visible if the second call replaced the clip instead of
// narrowing it.
TEST_F(PenState, ClipRegionOnBothContextsIntersectsAndResets) {
    const HDC second = CreateRasterDC(200, 200);
    SetDeviceGRC(grc, dc, second);
    const HRGN left = CreateRectRgn(0, 0, 100, 200);
    const HRGN top = CreateRectRgn(0, 0, 200, 100);
    SelectClipRgnGRC(grc, left);
    SelectClipRgnGRC(grc, top);
    for (const HDC c : {dc, second}) {
        EXPECT_TRUE(PtVisible(c, 50, 50));
        EXPECT_FALSE(PtVisible(c, 150, 50));
        EXPECT_FALSE(PtVisible(c, 50, 150));
    }
    // A null region lifts the clip on both contexts: 150,150 was outside both regions and is
    // visible again.
    SelectClipRgnGRC(grc, 0);
    EXPECT_TRUE(PtVisible(dc, 150, 150));
    EXPECT_TRUE(PtVisible(second, 150, 150));
    // GDI clips with its own copy of a region, so both handles still belong to the test and are
    // deleted here.
    DeleteObject(left);
    DeleteObject(top);
    DeleteDC(second);
}

// Each component keeps only its low 8 bits: 300 becomes 300 - 256 = 44, and -1 becomes 255.
TEST(Colours, ComponentsOfAPackedColour) {
    int32_t r = 0, g = 0, b = 0;
    ComponentiRGB(RGBColore(300, 20, -1), r, g, b);
    EXPECT_EQ(r, 44);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 255);
}

} // namespace

namespace {

TEST_F(PenState, TextPenBrushAndFontAreSelectedAndReleased) {
    const std::u16string face = u"Liberation Sans";
    std::memcpy(grc + kGRCTestoFont, face.data(), face.size() * sizeof(char16_t));
    SetModeDraw(grc, kModoOggetti);
    SetField(grc, kGRCSpessore, 3.0); // three world units: three pixels here
    const HGDIOBJ pen0 = GetCurrentObject(dc, OBJ_PEN);
    const HGDIOBJ font0 = GetCurrentObject(dc, OBJ_FONT);
    PennaTesto pen;
    CreatePenText(grc, pen);
    EXPECT_NE(GetCurrentObject(dc, OBJ_FONT), font0);
    EXPECT_NE(pen.fontPrecedente, 0u);
    // The line runs along row 100, and a pen three pixels wide also covers rows 99 and 101. Black
    // at row 101 therefore shows that the width reached the pen.
    const POINT line[2] = {{10, 100}, {150, 100}};
    Polyline(dc, line, 2);
    EXPECT_EQ(Pixel(50, 101), RGB(0, 0, 0)); // wider than one pixel
    DeletePenText(grc, pen);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen0);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font0);
    EXPECT_EQ(pen.fontPrecedente, 0u);

    // A font of the text state is made on its own, not selected.
    const uint32_t font = CreateFontText(grc);
    EXPECT_NE(font, 0u);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font0);
    // The caller owns the font that CreateFontText returns, and no delete call of the text pen
    // releases it.
    DeleteObject(font);
}

// Width 0 takes the thin path, where the fixed mode looks up the dash style. Style 9 is unknown
// and is reported with the tag "*", unlike the line pen, which reports its own name. The
// transparent background is set all the same and undone by DeletePenText.
TEST_F(PenState, ThinTextPenInFixedColourModeTakesTheDashStyle) {
    testsupport::FatalErrorRecorder fatal;
    SetModeDraw(grc, kModoFisso);
    SetField(grc, kGRCSpessore, 0.0);
    SetField<int32_t>(grc, kGRCStileTrattoGDI, 9);
    PennaTesto pen;
    CreatePenText(grc, pen);
    EXPECT_EQ(fatal.last(), "*");
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    DeletePenText(grc, pen);
    EXPECT_NE(GetBkMode(dc), TRANSPARENT);
}

} // namespace

} // namespace pen_state_test
