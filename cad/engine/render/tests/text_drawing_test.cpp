/*
 * Draws labels and two-line texts on a small raster canvas and judges the pixels, and also checks
 * outline decoding, curve step counts, picking and interruption directly. Most tests build an
 * object with MakeLabel or MakeText and draw it through DisegnaLabel or through the dispatcher.
 * They then count the pixels that are not white against boxes worked out from borders or character
 * cells. What steers a pass (purpose, pick box, repaint box, filter, countdown) and what it
 * reports (hit, stop) are fields of one shared context record, grc, so leftovers of one pass
 * affect the next unless they are reset. The style has to be loaded into grc before the text pen
 * is created from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "cad/services/font_services.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/tests/text_objects.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/dispatch.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "cad/engine/render/text_drawing.h"
#include "cad/engine/render/text_extents.h"
#include "cad/engine/render/text_layout.h"
#include "platform/gdi/gdi_font.h"
#include "testsupport/fatal_recorder.h"

namespace text_drawing_test {

namespace {

using namespace texttest;
using rendertest::Field;
using rendertest::kPixel;
using rendertest::kSide;
using rendertest::MakeBox;
using rendertest::SetField;

// Ink is any pixel that differs from this colour, whatever colour it was drawn in.
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Bits of the style's TY field: this one, value 4, fills the glyphs, and the next, value 8, draws
// the border.
constexpr uint8_t kPieno = 1 << 2;
constexpr uint8_t kBordo = 1 << 3;

// A text style in Liberation Sans whose height is given in pixels of the test canvas (one world
// unit per pixel): sizes on paper, proportional pitch.
RecordStileTesto Stile(double pixels, uint8_t flags = 0, const std::u16string& font = u"Liberation Sans") {
    RecordStileTesto s = Style(pixels * kPixel);
    s.MD = 2;
    s.TY = flags;
    // The name is stored by length, without a terminator being added, so the field is cleared
    // first to leave no tail of an earlier name. Each character takes two bytes: the 15 characters
    // of "Liberation Sans" fill 30. The length is not checked against the field here, so a longer
    // name must be known to fit.
    std::memset(s.NF, 0, sizeof s.NF);
    std::memcpy(s.NF, font.data(), 2 * font.size());
    s.NN = static_cast<int8_t>(font.size());
    return s;
}

// A pixel rectangle with row 0 at the top. The default is inverted and so contains no pixel, which
// lets InkedIn count the whole canvas by asking for everything outside it.
struct Riquadro {
    int32_t x0 = kSide, y0 = kSide, x1 = -1, y1 = -1; // pixels, inclusive
    bool Vuoto() const { return x1 < x0; }
};

// One outline contour header and its records, written as the platform writes them.
struct Contorno {
    std::vector<uint8_t> bytes;
    // Writes the start point and leaves the header's byte count at 0; the bytes form a valid
    // contour only after Chiuso has filled the count in.
    explicit Contorno(double sx, double sy) {
        bytes.resize(sizeof(TTPOLYGONHEADER));
        TTPOLYGONHEADER h{};
        h.dwType = TT_POLYGON_TYPE;
        h.pfxStart = {ToFixed(sx), ToFixed(sy)};
        std::memcpy(bytes.data(), &h, sizeof h);
    }
    // Appends a head of two 16-bit values, type and point count, then eight bytes per point. A
    // line record with two points therefore adds 4 + 2 * 8 = 20 bytes, making 36 with the 16-byte
    // header. Returning the contour lets records be chained.
    Contorno& Record(uint16_t type, const std::vector<std::pair<double, double>>& pts) {
        const uint16_t head[2] = {type, static_cast<uint16_t>(pts.size())};
        const auto* b = reinterpret_cast<const uint8_t*>(head);
        bytes.insert(bytes.end(), b, b + 4);
        for (const auto& [x, y] : pts) {
            const POINTFX p{ToFixed(x), ToFixed(y)};
            const auto* q = reinterpret_cast<const uint8_t*>(&p);
            bytes.insert(bytes.end(), q, q + sizeof p);
        }
        return *this;
    }
    // The header's byte count as the contour now is (or forced).
    std::vector<uint8_t> Chiuso(int64_t cb = -1) const {
        // Works on a copy, so the contour itself can still grow. A negative argument means the
        // true size, which leaves 0 free as a count that a damaged outline can claim.
        std::vector<uint8_t> out = bytes;
        const auto n = static_cast<uint32_t>(cb < 0 ? static_cast<int64_t>(out.size()) : cb);
        // The byte count is the first member of TTPOLYGONHEADER, hence the copy to the very start.
        std::memcpy(out.data(), &n, 4);
        return out;
    }
};

// Offset x and y, scale x and y, and slant. With these values, points come out in the outline's
// own coordinates.
const PosaGlifo kUnitaria{0, 0, 1, 1, 0};

// A drawing module whose view record draws into a 200 x 200 raster context at one world unit
// per pixel, the world origin at the lower-left pixel.
class TextDrawing : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Testi");
        ASSERT_NE(module, nullptr);
        grc = module->grc;
        dc = CreateRasterDC(kSide, kSide);
        // The context is tied to the raster first, then given its window and its view. The third
        // component of the view origin is the size of one pixel, and it changes together with the
        // window when a test wants another paper scale.
        SetDeviceGRC(grc, dc, 0);
        rendertest::SetWindow(grc, kSide, kSide);
        const double origin[3] = {0.0, 0.0, kPixel};
        SetVistaGRC(grc, origin, 11);
        // Objects in their own colours on a white background (an object's colour switch 0
        // draws in the inverse of the background: black).
        SetField<int32_t>(grc, rendertest::Stored(kGRCColoreSfondo), 0xFFFFFF);
        SetModeDraw(grc, kModoOggetti);
    }
    void TearDown() override {
        // The document goes first because its module's context was bound to this device context in
        // SetUp.
        TerminateDocumento(document);
        DeleteDC(dc);
    }

    // Loads the label's style and font, as the dispatcher does, and draws it with Label.
    void DisegnaLabel(OggettoEspanso& label) {
        // The pen is created from grc alone, so the style must already be there. A failed ASSERT
        // leaves only this helper, not the calling test, which goes on with its own checks.
        ASSERT_EQ(CaricaStileTesto(*module, label), 1);
        PennaTesto pen;
        CreatePenText(grc, pen);
        char16_t text[kMaxCaratteriScritta] = {};
        const int32_t n = CaratteriScritta(label, text);
        // Label may change the line kind while it draws; the value is taken before the call so
        // that it can be compared afterwards.
        const int32_t lineKind = Field<int32_t>(grc, kGRCTipoLinea);
        Label(grc, GetAt<Vettore3>(label.fissa + kOffOrigine),
              GetAt<MatriceRotazione>(label.fissa + kOffMatrice), text, n);
        EXPECT_EQ(Field<int32_t>(grc, kGRCTipoLinea), lineKind) << "the line kind is put back";
        DeletePenText(grc, pen);
    }
    // A label drawn on a clean canvas; returns the inked pixels.
    int32_t Inchiostro(const std::u16string& s, const RecordStileTesto& style, int8_t anchor = 1,
                       const Vettore3& at = {20, 60, 0}) {
        // Clearing first makes the count belong to this label alone. The picture stays on the
        // canvas afterwards, and callers rely on that when they follow up with InkedIn or
        // RunsAcrossTheMiddle.
        Pulisci();
        OggettoEspanso label;
        MakeLabel(label, s, anchor, 1.0, at, Identity(), style);
        DisegnaLabel(label);
        TerminateOggetto(label);
        return Inked();
    }
    // The label's cells (anchored) with its style and font loaded, in its own frame.
    std::vector<CELL> Celle(OggettoEspanso& label) {
        CaricaStileTesto(*module, label);
        PennaTesto pen;
        CreatePenText(grc, pen);
        char16_t text[kMaxCaratteriScritta] = {};
        const int32_t n = CaratteriScritta(label, text);
        // One element more than there are characters, so an empty string still gives a valid
        // array.
        std::vector<CELL> cells(static_cast<size_t>(n) + 1);
        StringToCELLAncora(grc, text, n, cells.data(), n + 1);
        DeletePenText(grc, pen);
        return cells;
    }
    // Pixel box of a world box (x0, y0)-(x1, y1), grown by `grow` pixels.
    static Riquadro PixelBox(double x0, double y0, double x1, double y1, int32_t grow) {
        // World y runs up and rows run down, so the upper world edge becomes the first row. The
        // box (60, 80)-(140, 120) with no growth gives columns 60 to 140 and rows 199 - 120 = 79
        // to 199 - 80 = 119. Fractions are rounded outward, and a negative grow shrinks the box.
        Riquadro r;
        r.x0 = static_cast<int32_t>(std::floor(x0)) - grow;
        r.x1 = static_cast<int32_t>(std::ceil(x1)) + grow;
        r.y0 = kSide - 1 - static_cast<int32_t>(std::ceil(y1)) - grow;
        r.y1 = kSide - 1 - static_cast<int32_t>(std::floor(y0)) + grow;
        return r;
    }
    // Counts ink inside the box, edges included, or with inside false the ink everywhere else. The
    // two counts for one box add up to all the ink on the canvas.
    int32_t InkedIn(const Riquadro& r, bool inside = true) const {
        int32_t count = 0;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                const bool in = x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
                if (in == inside && GetPixel(dc, x, y) != kWhite) ++count;
            }
        return count;
    }
    int32_t Inked() const { return InkedIn(Riquadro{}, false); }
    // Separate runs of ink along the middle row of the inked pixels.
    int32_t RunsAcrossTheMiddle() const {
        int32_t top = kSide, bottom = -1;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                if (GetPixel(dc, x, y) != kWhite) top = std::min(top, y), bottom = std::max(bottom, y);
        if (bottom < top) return 0;
        const int32_t y = (top + bottom) / 2;
        int32_t runs = 0;
        // A run is counted at its leftmost pixel, where the pixel before it is white. Column 0 is
        // tested first because it has no left neighbour to read.
        for (int32_t x = 0; x < kSide; ++x)
            if (GetPixel(dc, x, y) != kWhite && (x == 0 || GetPixel(dc, x - 1, y) == kWhite)) ++runs;
        return runs;
    }
    void Pulisci() {
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                SetPixelV(dc, x, y, kWhite);
    }
    // Prepares a test pass: the box, its purpose, and cleared results. Without the reset, a hit or
    // stop left by the previous pass would be read as the result of the next one.
    void Pick(int32_t scopo, const BoxQuattroAngoli& box) {
        std::memcpy(grc + kGRCBoxSelezione, &box, sizeof box);
        SetField<int32_t>(grc, kGRCScopo, scopo);
        SetField<int32_t>(grc, kGRCColpito, 0);
        SetField<int32_t>(grc, kGRCStop, 0);
    }

    // TearDown releases the document and the device context. The module and grc are pointers
    // obtained through the document and must not be used after it has ended.
    RecordDocumento document{};
    RecordModulo* module = nullptr;
    uint8_t* grc = nullptr;
    HDC dc = 0;
};

TEST_F(TextDrawing, LabelInksOnlyInsideItsBorderAndEmptyLabelNothing) {
    for (const int8_t anchor : {1, 5, 9}) {
        SCOPED_TRACE(anchor);
        const Vettore3 at{100, 100, 0};
        // The label is drawn before its border is measured; the picture is still on the canvas
        // when the ink outside the border is counted below.
        ASSERT_GT(Inchiostro(u"Rg", Stile(40), anchor, at), 50);
        OggettoEspanso label;
        MakeLabel(label, u"Rg", anchor, 1.0, at, Identity(), Stile(40));
        Vettore3 corners[kMaxAngoliBordo];
        int32_t count = 0;
        LimitiLabel(*module, label, corners, count);
        // Released before the ASSERT, so that a wrong count cannot leave the test with the object
        // still held.
        TerminateOggetto(label);
        ASSERT_EQ(count, 4);
        // The corners are relative to the label's origin, so its position is added to each. The
        // box starts inverted, and the first corner sets all four sides.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (int32_t i = 0; i < count; ++i) {
            x0 = std::min(x0, corners[i].x + at.x), x1 = std::max(x1, corners[i].x + at.x);
            y0 = std::min(y0, corners[i].y + at.y), y1 = std::max(y1, corners[i].y + at.y);
        }
        // One pixel of growth allows for a line that rounds to the pixel next to the exact border.
        EXPECT_EQ(InkedIn(PixelBox(x0, y0, x1, y1, 1), false), 0) << "ink outside the border";
    }
    EXPECT_EQ(Inchiostro(u"", Stile(40)), 0);
    EXPECT_EQ(Inchiostro(u"   ", Stile(40)), 0) << "blanks have no contours";
}

TEST_F(TextDrawing, FilledGlyphsKeepTheirHolesAndRubberBandModeDrawsOutlinesOnly) {
    // Along the middle row of an O: outlines cross the outer and the inner contour twice each,
    // a filled O shows its two strokes with the hole left white.
    const int32_t outline = Inchiostro(u"O", Stile(80));
    EXPECT_EQ(RunsAcrossTheMiddle(), 4);
    const int32_t filled = Inchiostro(u"O", Stile(80, kPieno));
    EXPECT_EQ(RunsAcrossTheMiddle(), 2);
    EXPECT_GT(filled, outline);
    // With this value in the colour mode field the fill flag is ignored. The pixel count must then
    // equal that of the plain outline, not merely be lower than the filled one.
    SetField<int32_t>(grc, kGRCModoColore, 4);
    EXPECT_EQ(Inchiostro(u"O", Stile(80, kPieno)), outline);
    EXPECT_EQ(RunsAcrossTheMiddle(), 4);
}

// A repaint box through the label cuts its glyphs there and nowhere else: inside the box the
// pixels are those of the whole label, outside it there is no ink, whether a glyph lies wholly
// inside, across a side, or wholly outside the box.
TEST_F(TextDrawing, RepaintBoxCutsTheGlyphsAcrossItAndKeepsTheOthersWhole) {
    const Vettore3 at{30, 80, 0};
    // Sets the repaint box, draws the same label on a clean canvas and returns all pixels row by
    // row, so pixel (x, y) is element y * kSide + x.
    auto draw = [&](const BoxQuattroAngoli& box) {
        std::memcpy(grc + kGRCBoxRidisegno, &box, sizeof box);
        Pulisci();
        OggettoEspanso label;
        MakeLabel(label, u"HOg", 1, 1.0, at, Identity(), Stile(40, kPieno));
        DisegnaLabel(label);
        TerminateOggetto(label);
        std::vector<COLORREF> pixels;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                pixels.push_back(GetPixel(dc, x, y));
        return pixels;
    };
    // The reference picture: this box covers the canvas and cuts nothing.
    const std::vector<COLORREF> whole = draw(MakeBox(0, 0, kSide - 1, kSide - 1));
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
    };
    // The boxes are in world coordinates with y upward, so "across the top" ends at y = 100 and
    // keeps what lies below it.
    const Case cases[] = {
        {"around the whole label", 10, 40, 190, 150},
        {"across the first glyph", 45, 0, 199, 199},
        {"across the last glyph", 0, 0, 95, 199},
        {"across the top of every glyph", 0, 0, 199, 100},
        {"across the descender", 0, 78, 199, 199},
        {"a middle part only", 60, 85, 80, 105},
        {"off the label", 150, 150, 190, 190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<COLORREF> cut = draw(MakeBox(c.x0, c.y0, c.x1, c.y1));
        // The outline along a cut is drawn on the box's edge: one pixel is left either way.
        const Riquadro inner = PixelBox(c.x0, c.y0, c.x1, c.y1, -2);
        // Pixels between the two boxes are not judged. For the box (60, 85)-(80, 105), columns 62
        // to 78 and rows 96 to 112 must match the whole picture, while ink is forbidden outside
        // columns 59 to 81 and rows 93 to 115.
        const Riquadro outer = PixelBox(c.x0, c.y0, c.x1, c.y1, 1);
        int32_t sameInside = 0, differInside = 0, inkOutside = 0;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                const size_t i = static_cast<size_t>(y * kSide + x);
                if (x >= inner.x0 && x <= inner.x1 && y >= inner.y0 && y <= inner.y1)
                    ++(cut[i] == whole[i] ? sameInside : differInside);
                else if ((x < outer.x0 || x > outer.x1 || y < outer.y0 || y > outer.y1) && cut[i] != kWhite)
                    ++inkOutside;
            }
        // Guards the comparison itself: with an empty inner box the two checks below would pass
        // without having looked at anything.
        EXPECT_GT(sameInside, 0);
        EXPECT_EQ(differInside, 0);
        EXPECT_EQ(inkOutside, 0);
    }
    EXPECT_EQ(draw(MakeBox(10, 40, 190, 150)), whole) << "a box around the label leaves it whole";
}

TEST_F(TextDrawing, OutlineModeClosesEveryContourAndFilledModeDoesNot) {
    OggettoEspanso label;
    MakeLabel(label, u"B", 1, 1.0, {0, 0, 0}, Identity(), Stile(40));
    ASSERT_EQ(CaricaStileTesto(*module, label), 1);
    // The pen needs only the style now held in grc, so the label can go before it is created.
    TerminateOggetto(label);
    PennaTesto pen;
    CreatePenText(grc, pen);
    // Each FIXED is written fraction first, so {0, 1} is 1.0 and the matrix leaves the outline
    // unscaled.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm{};
    // The first call has no buffer and returns the size needed; the second fills a buffer of
    // exactly that size. Both have to come while the pen exists, since it puts the label's font
    // into the device context.
    const DWORD size = CADGetGlyphOutline(dc, u'B', GGO_NATIVE, &gm, 0, nullptr, &identity);
    ASSERT_NE(size, GDI_ERROR);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> outline(size);
    ASSERT_EQ(CADGetGlyphOutline(dc, u'B', GGO_NATIVE, &gm, size, outline.data(), &identity), size);
    DeletePenText(grc, pen);

    std::vector<int32_t> open, closed;
    std::vector<Vettore3> openPoints, closedPoints;
    // True, as for filled glyphs, leaves the contours open, because a polygon fill closes them by
    // itself. False repeats the start point, which a drawn line needs to come back to where it
    // began.
    EXPECT_EQ(ContorniGlifo(outline.data(), static_cast<int32_t>(size), kUnitaria, 6, true, open, openPoints),
              1);
    EXPECT_EQ(
        ContorniGlifo(outline.data(), static_cast<int32_t>(size), kUnitaria, 6, false, closed, closedPoints),
        1);
    ASSERT_EQ(closed.size(), 3u) << "a B has an outer contour and two holes";
    ASSERT_EQ(open.size(), closed.size());
    // The points of all contours lie one after another in a single vector, and only the counts
    // separate them. With counts 5 and 9, the second contour begins at index 5.
    size_t start = 0;
    for (size_t c = 0; c < closed.size(); ++c) {
        // Closing adds exactly one point, a copy of the first, so the coordinates can be compared
        // for exact equality.
        EXPECT_EQ(closed[c], open[c] + 1);
        const Vettore3& first = closedPoints[start];
        const Vettore3& last = closedPoints[start + static_cast<size_t>(closed[c]) - 1];
        EXPECT_EQ(first.x, last.x);
        EXPECT_EQ(first.y, last.y);
        start += static_cast<size_t>(closed[c]);
    }
    EXPECT_EQ(start, closedPoints.size());
}

TEST_F(TextDrawing, CurveStepsFollowThePaperSizeOfTheText) {
    // One contour: start (0, 0), one quadratic curve through control (1, 1) to (2, 0).
    Contorno c(0, 0);
    c.Record(TT_PRIM_QSPLINE, {{1, 1}, {2, 0}});
    const std::vector<uint8_t> outline = c.Chiuso();
    struct Case {
        double pixels; // character height on the canvas; one pixel is 0.2646 mm of paper
        int32_t steps;
    };
    // On paper these heights are about 21.2, 7.9 and 0.8 mm, one for each of the step counts 6, 3
    // and 1.
    for (const Case k : {Case{80, 6}, Case{30, 3}, Case{3, 1}}) {
        SCOPED_TRACE(k.pixels);
        OggettoEspanso label;
        MakeLabel(label, u"A", 1, 1.0, {0, 0, 0}, Identity(), Stile(k.pixels));
        CaricaStileTesto(*module, label);
        TerminateOggetto(label);
        // The step count is read from grc, where the loaded style remains after the label has been
        // released.
        const int32_t steps = PassiCurvaTesto(grc);
        EXPECT_EQ(steps, k.steps);
        std::vector<int32_t> counts;
        std::vector<Vettore3> points;
        ContorniGlifo(outline.data(), static_cast<int32_t>(outline.size()), kUnitaria, steps, true, counts,
                      points);
        ASSERT_EQ(counts.size(), 1u);
        EXPECT_EQ(counts[0], 1 + k.steps) << "the start point, then one point per segment";
        // The last point must be the end of the curve for every step count, or the following
        // record would start from the wrong place.
        EXPECT_NEAR(points.back().x, 2.0, 1e-9);
        EXPECT_NEAR(points.back().y, 0.0, 1e-9);
    }
}

// The same label on the same pixels, its paper size once below and once above 10 mm, so with 3
// and with 6 segments per curve: drawn in turn, each keeps the picture of its own steps.
TEST_F(TextDrawing, SameLabelAtAnotherPaperSizeTakesItsOwnCurveSteps) {
    struct Picture {
        int32_t steps;
        std::vector<COLORREF> pixels;
    };
    // The window, the view and the character height all grow by the same factor. The text stays 30
    // pixels high on the canvas while its paper height goes from about 7.9 to 23.8 mm, across the
    // 10 mm limit.
    auto draw = [&](double pixel) {
        rendertest::SetWindow(grc, kSide, kSide, pixel);
        const double origin[3] = {0.0, 0.0, pixel};
        SetVistaGRC(grc, origin, 11);
        Picture p;
        EXPECT_GT(Inchiostro(u"O", Stile(30 * pixel / kPixel, kPieno), 1, {60, 60, 0}), 100);
        p.steps = PassiCurvaTesto(grc);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                p.pixels.push_back(GetPixel(dc, x, y));
        return p;
    };
    const Picture small = draw(kPixel), large = draw(3 * kPixel);
    EXPECT_EQ(small.steps, 3);
    EXPECT_EQ(large.steps, 6);
    EXPECT_NE(small.pixels, large.pixels);
    // Each size is drawn again after the other one. An exact match shows that no glyph prepared
    // with the other step count is taken over.
    EXPECT_EQ(draw(kPixel).pixels, small.pixels);
    EXPECT_EQ(draw(3 * kPixel).pixels, large.pixels);
}

TEST_F(TextDrawing, CurveStepsTakeTheScaleOfTheEnclosingInstance) {
    OggettoEspanso label;
    MakeLabel(label, u"A", 1, 1.0, {0, 0, 0}, Identity(), Stile(80)); // 21 mm on paper
    CaricaStileTesto(*module, label);
    TerminateOggetto(label);
    EXPECT_EQ(PassiCurvaTesto(grc), 6);
    // Inside an instance turned by 90 degrees and scaled by 0.3: 6.3 mm.
    SetField<int32_t>(grc, kGRCLivelloIstanza, 1);
    SetField(grc, kGRCMatriceIstanza, MatriceRotazione{{0, 0.3, 0, -0.3, 0, 0, 0, 0, 0.3}});
    EXPECT_EQ(PassiCurvaTesto(grc), 3);
    SetField<int32_t>(grc, kGRCLivelloIstanza, 0);
}

TEST_F(TextDrawing, QuadraticRecordsPassThroughMidpointsAndStraightControlsAddOnlyTheEnd) {
    Contorno c(0, 0);
    // Controls (1, 1) and (3, 1): on-curve midpoint (2, 1), then the end (4, 0). Then a control
    // on the line from (4, 0) to (6, 0): one straight piece.
    c.Record(TT_PRIM_QSPLINE, {{1, 1}, {3, 1}, {4, 0}}).Record(TT_PRIM_QSPLINE, {{5, 0}, {6, 0}});
    c.Record(TT_PRIM_QSPLINE, {{7, 7}}); // fewer than two points: nothing
    c.Record(TT_PRIM_LINE, {{6, -1}, {0, -1}});
    const std::vector<uint8_t> outline = c.Chiuso();
    std::vector<int32_t> counts;
    std::vector<Vettore3> points;
    // Offset (10, 20), scales 2 and 3, slant 0.5: unequal values, so that a mixed-up axis or order
    // shows in the results.
    const PosaGlifo pose{10, 20, 2, 3, 0.5};
    ASSERT_EQ(
        ContorniGlifo(outline.data(), static_cast<int32_t>(outline.size()), pose, 1, true, counts, points),
        1);
    // Expected points before the pose is applied. With one step per curve, each curve adds only
    // its end, so the implied midpoint (2, 1) appears and the controls do not.
    const std::vector<std::pair<double, double>> font = {{0, 0}, {2, 1}, {4, 0}, {6, 0}, {6, -1}, {0, -1}};
    ASSERT_EQ(counts, std::vector<int32_t>{static_cast<int32_t>(font.size())});
    for (size_t i = 0; i < font.size(); ++i) {
        const auto [fx, fy] = font[i];
        // The slant moves x in proportion to the height and is multiplied by the x scale. The
        // point (2, 1) becomes x = 2 * 2 + 10 + 0.5 * 2 * 1 = 15 and y = 1 * 3 + 20 = 23.
        EXPECT_NEAR(points[i].x, fx * 2 + 10 + 0.5 * 2 * fy, 1e-9) << i;
        EXPECT_NEAR(points[i].y, fy * 3 + 20, 1e-9) << i;
    }
}

TEST_F(TextDrawing, DamagedOutlinesAreReportedAndNeverReadPastTheirBytes) {
    // A sound contour of three points that comes first in every damaged case. It shows that
    // contours decoded before the damage are kept.
    const std::vector<uint8_t> good = Contorno(0, 0).Record(TT_PRIM_LINE, {{1, 0}, {1, 1}}).Chiuso();
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto cut = [](std::vector<uint8_t> a, size_t n) {
        a.resize(n);
        return a;
    };
    // A contour whose byte count leaves two bytes for a record head of four.
    Contorno two(0, 0);
    two.bytes.push_back(1);
    two.bytes.push_back(0);
    const std::vector<uint8_t> headOnly = two.Chiuso();
    // A record claiming more points than its contour holds.
    std::vector<uint8_t> overlong = Contorno(0, 0).Record(TT_PRIM_LINE, {{1, 0}}).Chiuso();
    // Overwrites the low byte of the point count, which sits two bytes into the record head: the
    // record now claims 200 points but holds one.
    overlong[sizeof(TTPOLYGONHEADER) + 2] = 200;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Return value: 0 when decoding had to stop, 1 when it reached the end. An unknown record
        // type is reported too but only skipped, so it still gives 1 and keeps both contours.
        int32_t result;
        size_t contours; // contours kept
    };
    const Case cases[] = {
        {"contour longer than the outline",
         join(good, Contorno(0, 0).Record(TT_PRIM_LINE, {{2, 2}}).Chiuso(4000)), 0, 1},
        {"contour byte count below its header", join(good, Contorno(0, 0).Chiuso(0)), 0, 1},
        {"header cut short", join(good, cut(good, 10)), 0, 1},
        {"record cut inside its head", join(good, headOnly), 0, 1},
        {"point count past the contour", join(good, overlong), 0, 1},
        {"unknown record type is skipped",
         join(good, Contorno(0, 0).Record(7, {{9, 9}}).Record(TT_PRIM_LINE, {{3, 3}}).Chiuso()), 1, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Created anew for each case, so a report from one case cannot satisfy the next.
        testsupport::FatalErrorRecorder fatal;
        // An exact-size heap copy, so that a read past the end is a sanitizer error.
        std::vector<uint8_t> bytes(k.bytes.begin(), k.bytes.end());
        std::vector<int32_t> counts;
        std::vector<Vettore3> points;
        EXPECT_EQ(ContorniGlifo(bytes.data(), static_cast<int32_t>(bytes.size()), kUnitaria, 6, false, counts,
                                points),
                  k.result);
        EXPECT_EQ(fatal.last(), "Label");
        ASSERT_EQ(counts.size(), k.contours);
        // The counts must cover exactly the stored points. Points already taken from a contour
        // that then failed would make the totals differ.
        int32_t total = 0;
        for (const int32_t n : counts)
            total += n;
        EXPECT_EQ(static_cast<size_t>(total), points.size());
        EXPECT_EQ(counts[0], 4) << "the good contour, closed";
    }
    // The sound contour alone gives no report, which ties the reports above to the damage.
    testsupport::FatalErrorRecorder fatal;
    std::vector<int32_t> counts;
    std::vector<Vettore3> points;
    EXPECT_EQ(
        ContorniGlifo(good.data(), static_cast<int32_t>(good.size()), kUnitaria, 6, false, counts, points),
        1);
    EXPECT_TRUE(fatal.empty());
}

TEST_F(TextDrawing, BorderIsDrawnForAnchorsOneToNineOnly) {
    // With anchor 0 the border flag has no effect, so the count must be equal and not just close.
    const int32_t without = Inchiostro(u"Hi", Stile(40), 0, {60, 80, 0});
    EXPECT_EQ(Inchiostro(u"Hi", Stile(40, kBordo), 0, {60, 80, 0}), without) << "anchor 0: no border";
    for (const int8_t anchor : {1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        SCOPED_TRACE(anchor);
        const Vettore3 at{100, 100, 0};
        const int32_t plain = Inchiostro(u"Hi", Stile(40), anchor, at);
        const int32_t bordered = Inchiostro(u"Hi", Stile(40, kBordo), anchor, at);
        EXPECT_GT(bordered, plain + 60) << "a border around a string 40 high";
        // Ink on the middle of the border's left side.
        OggettoEspanso label;
        MakeLabel(label, u"Hi", anchor, 1.0, at, Identity(), Stile(40, kBordo));
        Vettore3 corners[kMaxAngoliBordo];
        int32_t count = 0;
        LimitiLabel(*module, label, corners, count);
        TerminateOggetto(label);
        ASSERT_EQ(count, 4);
        // Corners 0 and 3 are the two ends of the left side, so the mean of their heights is its
        // middle. The box built from that single point and grown by one pixel is three or four
        // pixels wide and high.
        const double x = corners[0].x + at.x, y = (corners[0].y + corners[3].y) / 2 + at.y;
        const Riquadro r = PixelBox(x, y, x, y, 1);
        EXPECT_GT(InkedIn(r), 0);
    }
}

TEST_F(TextDrawing, InsidePickFailsOnTheFirstCharacterOutsideTheBox) {
    const Vettore3 at{20, 80, 0};
    OggettoEspanso label;
    MakeLabel(label, u"HHH", 1, 1.0, at, Identity(), Stile(40, kPieno));
    const std::vector<CELL> cells = Celle(label);
    // The whole label lies in a wide box: hit, and the pass goes on.
    Pick(kScopoInterno, MakeBox(0, 0, 199, 199));
    DisegnaLabel(label);
    EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), 1);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 0);
    // A box ending inside the second cell: not inside, and the pass stops.
    const double mid = at.x + cells[1].x + cells[1].larghezza / 2;
    Pick(kScopoInterno, MakeBox(0, 0, mid, 199));
    DisegnaLabel(label);
    EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), 0);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 1);
    EXPECT_EQ(Inked(), 0) << "a test pass draws nothing";
    TerminateOggetto(label);
}

TEST_F(TextDrawing, TouchingPickHitsOnTheLastCharacterAndStops) {
    // Outlined and filled glyphs are both tried, since a filled H could also be touched where no
    // outline passes.
    for (const uint8_t flags : {uint8_t{0}, kPieno}) {
        SCOPED_TRACE(flags);
        const Vettore3 at{20, 80, 0};
        OggettoEspanso label;
        MakeLabel(label, u"HHH", 1, 1.0, at, Identity(), Stile(40, flags));
        const std::vector<CELL> cells = Celle(label);
        const CELL& last = cells[2];
        // From 30 to 70 percent of the cell's width the box lies between the two uprights, so only
        // the crossbar can be touched. Here one touch settles the matter and the pass stops, the
        // reverse of the inside pick.
        const double x0 = at.x + last.x + 0.3 * last.larghezza, x1 = at.x + last.x + 0.7 * last.larghezza;
        const double y0 = at.y + last.y, y1 = at.y + last.y + last.altezza;
        // Across the crossbar of the last H only.
        Pick(kScopoTocca, MakeBox(x0, y0, x1, y1));
        DisegnaLabel(label);
        EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), 1);
        EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 1);
        // Beyond the last cell: no touch, nothing changed.
        const double beyond = at.x + last.x + last.larghezza + 5;
        Pick(kScopoTocca, MakeBox(beyond, y0, beyond + 10, y1));
        DisegnaLabel(label);
        EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), 0);
        EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 0);
        TerminateOggetto(label);
    }
    EXPECT_EQ(Inked(), 0);
}

TEST_F(TextDrawing, TwoLineTextDrawnByTheDispatcherInksBothLines) {
    OggettoEspanso text;
    MakeText(text, {u"AB", u"CD"}, 1, 0.0, 60.0, 1.0, Stile(40, kPieno));
    // The corners below are relative to this origin, which is why 30 and 40 are added to them.
    PutAt(text.fissa + kOffOrigine, Vettore3{30, 40, 0});
    Vettore3 corners[2 * kMaxAngoliBordo];
    int32_t count = 0;
    LimitiTesto(*module, text, corners, count);
    ASSERT_EQ(count, 8);
    std::vector<Riquadro> lines;
    for (int32_t l = 0; l < 2; ++l) {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        // The corners come in groups of four per line: 0 to 3 for the first line and 4 to 7 for
        // the second.
        for (int32_t i = 4 * l; i < 4 * l + 4; ++i) {
            x0 = std::min(x0, corners[i].x + 30), x1 = std::max(x1, corners[i].x + 30);
            y0 = std::min(y0, corners[i].y + 40), y1 = std::max(y1, corners[i].y + 40);
        }
        lines.push_back(PixelBox(x0, y0, x1, y1, 0));
    }
    // Rows grow downward, so the upper line has the smaller rows. The boxes must not overlap, or
    // the ink of one line could pass for that of the other.
    ASSERT_LT(lines[0].y1, lines[1].y0) << "the first line lies above the second";
    // The dispatcher loads the style and makes the pen itself, so nothing is prepared here.
    DisegnaOggetto(document, *module, text);
    EXPECT_GT(InkedIn(lines[0]), 100);
    EXPECT_GT(InkedIn(lines[1]), 100);
    EXPECT_EQ(Field<int32_t>(grc, kGRCTestoAncora), 1) << "the anchor code is put back";
    TerminateOggetto(text);
}

TEST_F(TextDrawing, DispatcherLoadsTheTableStyleAndTheObjectsOwnColour) {
    // Own style: outlines; the table entry it names: filled glyphs.
    const int32_t code = AddTextStyle(*module, Stile(80, kPieno), u"Pieno");
    OggettoEspanso label;
    MakeLabel(label, u"O", 1, 1.0, {20, 40, 0}, Identity(), Stile(80), code);
    const LayoutOggetto* layout = LayoutTipoOggetto(kTipoScritta);
    const int32_t red = RGB(255, 0, 0);
    // The colour's place in the fixed part depends on the object type and is looked up in the
    // layout. Both members are red, so the result does not depend on which of them is used.
    PutAt(label.fissa + layout->slot[kIndiceColore], RecordStileColore{red, red});
    SetField<int32_t>(grc, rendertest::Stored(kGRCRegolaColori), 1); // objects bring their colours
    DisegnaOggetto(document, *module, label);
    EXPECT_EQ(RunsAcrossTheMiddle(), 2) << "filled, as the table style says";
    int32_t reds = 0;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            if (GetPixel(dc, x, y) == static_cast<COLORREF>(red)) ++reds;
    // Every inked pixel must be exactly red; one pixel in another colour makes the counts differ.
    EXPECT_EQ(reds, Inked());
    EXPECT_GT(reds, 200);
    TerminateOggetto(label);
}

TEST_F(TextDrawing, ObjectWithAShortFixedPartIsReportedOnceAndSkipped) {
    testsupport::FatalErrorRecorder fatal;
    // The tally of unusable data is kept outside the object, so it is cleared for the count of 1
    // below to belong to this drawing.
    AzzeraDatiInutilizzabili();
    OggettoEspanso label;
    MakeLabel(label, u"Corto", 1, 1.0, {20, 40, 0}, Identity(), Stile(40, kPieno));
    const int32_t full = label.dimFissa;
    // Only the declared size is reduced, to end just where the text's data would begin; the memory
    // is unchanged. The full size is put back before the object is released.
    label.dimFissa = kOffScrittaTesto;
    DisegnaOggetto(document, *module, label);
    label.dimFissa = full;
    TerminateOggetto(label);
    EXPECT_EQ(ContaDatoInutilizzabile("DisegnaOggetto_Testo"), 1);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(Inked(), 0);
}

TEST_F(TextDrawing, InterruptedLabelStopsBeforeTheNextCharacter) {
    const Vettore3 at{20, 80, 0};
    OggettoEspanso label;
    MakeLabel(label, u"HHH", 1, 1.0, at, Identity(), Stile(40, kPieno));
    const std::vector<CELL> cells = Celle(label);
    // Reaches to half a unit before the second cell, so it holds the first H and none of the next
    // one.
    const Riquadro first = PixelBox(at.x + cells[0].x, 0, at.x + cells[1].x - 0.5, 199, 0);
    // The countdown lets one character through.
    SetField<int32_t>(grc, kGRCInterruzione, 2);
    SetField<int32_t>(grc, kGRCContatoreInterruzione, 1);
    DisegnaLabel(label);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 1);
    EXPECT_GT(InkedIn(first), 100);
    EXPECT_EQ(InkedIn(first, false), 0) << "nothing after the first character";
    TerminateOggetto(label);
}

TEST_F(TextDrawing, ElementFilterChoosesTheLinesAndAnInterruptionEndsThem) {
    OggettoEspanso text;
    MakeText(text, {u"AB", u"CD"}, 1, 0.0, 60.0, 1.0, Stile(40, kPieno));
    PutAt(text.fissa + kOffOrigine, Vettore3{30, 40, 0});
    ASSERT_EQ(CaricaStileTesto(*module, text), 1);
    // The second line lies below y = 90 (pixel row 109), the first above it.
    const Riquadro upper = PixelBox(0, 90, 199, 199, 0), lower = PixelBox(0, 0, 199, 89.5, 0);
    // Calls the line drawing directly: the style loaded above serves both passes, while the pen is
    // made for each. The stop field is cleared so that no pass begins as already ended.
    auto draw = [&] {
        Pulisci();
        SetField<int32_t>(grc, kGRCStop, 0);
        PennaTesto pen;
        CreatePenText(grc, pen);
        DisegnaRigheTesto(grc, text);
        DeletePenText(grc, pen);
    };
    SetField<int32_t>(grc, kGRCInterruzione, 2);
    // Far more than the four characters of the text, so the filter alone decides what is drawn in
    // the first pass.
    SetField<int32_t>(grc, kGRCContatoreInterruzione, 1000);
    // Mode 4 with first and last both 2 lets only the second line through.
    SetField<int32_t>(grc, kGRCFiltroModo, 4);
    SetField<int32_t>(grc, kGRCFiltroPrimo, 2);
    SetField<int32_t>(grc, kGRCFiltroUltimo, 2);
    draw();
    EXPECT_EQ(InkedIn(upper), 0) << "line 1 filtered out";
    EXPECT_GT(InkedIn(lower), 100);
    // Two characters let through: the first line, and the pass ends before the second.
    SetField<int32_t>(grc, kGRCFiltroModo, 0);
    // The countdown is spent on the characters A and B. The stop must then also end the loop over
    // the lines, and the anchor code must be restored on that early way out.
    SetField<int32_t>(grc, kGRCContatoreInterruzione, 2);
    draw();
    EXPECT_GT(InkedIn(upper), 100);
    EXPECT_EQ(InkedIn(lower), 0);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 1);
    EXPECT_EQ(Field<int32_t>(grc, kGRCTestoAncora), 1);
    TerminateOggetto(text);
}

TEST_F(TextDrawing, UnknownDrawPurposeIsFatalAndDrawsAsForDisplay) {
    testsupport::FatalErrorRecorder fatal;
    // A purpose that Label does not handle. The text is still drawn, and two characters must give
    // one report, not one each.
    SetField<int32_t>(grc, kGRCScopo, kScopoEsplodi);
    EXPECT_GT(Inchiostro(u"Ok", Stile(40, kPieno)), 100);
    ASSERT_EQ(fatal.names().size(), 1u) << "reported once for the string";
    EXPECT_EQ(fatal.last(), "Label");
}

TEST_F(TextDrawing, TextsOfNoMeasurableSizeDrawNothingAndReachNoFatalError) {
    testsupport::FatalErrorRecorder fatal;
    // A zero, negative, not-a-number or infinite factor leaves no usable text size. Both object
    // types go through the dispatcher, which must skip them quietly because such data is not a
    // program error.
    for (const double factor :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        OggettoEspanso label, text;
        MakeLabel(label, u"Zero", 1, factor, {50, 50, 0}, Identity(), Stile(40, kPieno));
        MakeText(text, {u"Zero"}, 1, 0.0, 1.0, factor, Stile(40, kPieno));
        DisegnaOggetto(document, *module, label);
        DisegnaOggetto(document, *module, text);
        TerminateOggetto(label);
        TerminateOggetto(text);
    }
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(Inked(), 0);
}

TEST_F(TextDrawing, ModuleRepaintDrawsAStoredLabel) {
    OggettoEspanso label;
    MakeLabel(label, u"Via", 5, 1.0, {100, 100, 0}, Identity(), Stile(40, kPieno));
    Store(*module, label);
    const RecordRidisegno request = {0, 0, 0, 0, 0, 0, 0, 0};
    OnDrawMD(document, *module, request);
    // Objects are numbered from 1, so the count itself is the last valid number. The loop also
    // ends when a drawing sets the stop field, and it runs between the begin and end calls of the
    // repaint.
    for (int32_t p = 1; p <= module->oggetti.count && Field<int32_t>(grc, kGRCStop) != 1; ++p)
        DisegnaOggettoCDM(document, *module, p);
    OnDrawMDEnd(document, *module, request);
    // The box is centred on the label's position, as suits anchor 5. The second check requires all
    // the ink to be inside it.
    EXPECT_GT(InkedIn(PixelBox(60, 80, 140, 120, 0)), 200);
    EXPECT_EQ(InkedIn(PixelBox(60, 80, 140, 120, 0), false), 0);
}

} // namespace

} // namespace text_drawing_test
