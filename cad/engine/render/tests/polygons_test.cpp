/*
 * Runs the three polygon drawers against a bitmap canvas, then tests two geometry helpers on plain
 * coordinates. A drawing test writes fill mode, widths and colours into the graphics record,
 * creates the pen from them, draws and reads pixels back, so the fields must be set before the pen
 * is made. Pick tests call the same drawers with another purpose in the record and read the hit
 * and stop fields instead of pixels. PolyPolygons extends the fixture with a square that has a
 * hole. The helper tests cover a point in a convex polygon and the spans of a segment inside a
 * polygon, collected in a block that grows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/polygons.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace polygons_test {

namespace {

using rendertest::Canvas;
using rendertest::Field;
using rendertest::MakeBox;
using rendertest::SetField;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// World (x, y) lands on pixel (x, 199 - y).
int32_t Row(int32_t y) {
    return rendertest::kSide - 1 - y;
}

class Polygons : public Canvas {
  protected:
    void SetUp() override {
        Canvas::SetUp();
        SetModeDraw(grc, kModoOggetti);
        SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
        // Pen and border differ and mode 2 fills whatever the widths are, so a test that changes
        // nothing gets a red area with a blue outline.
        SetField<int32_t>(grc, kGRCColorePenna, static_cast<int32_t>(kRed));
        SetField<int32_t>(grc, kGRCColoreBordo, static_cast<int32_t>(kBlue));
        SetField<int32_t>(grc, kGRCModoRiempimento, 2);
    }
    void TearDown() override {
        // Some tests make no pen or use a local one, so there may be nothing to delete here.
        if (penMade) DeletePenLine(grc, pen);
        Canvas::TearDown();
    }
    // The pen and brush of the current pen state, as the drawers of objects select them.
    void Pen() {
        // The pen takes the colours the record has at this moment, and later changes to the record
        // do not reach it. TearDown deletes a single pen, so call this once per test.
        CreatePenLine(grc, pen);
        penMade = true;
    }
    void Colours(COLORREF penna, COLORREF bordo) {
        SetField<int32_t>(grc, kGRCColorePenna, static_cast<int32_t>(penna));
        SetField<int32_t>(grc, kGRCColoreBordo, static_cast<int32_t>(bordo));
    }
    PennaLinea pen;
    bool penMade = false;
};

// Counter-clockwise and without repeating the first point: DrawPolygon and DrawPolyPolygon close
// the ring themselves. One world unit is one pixel, so the left edge is column 20 and the top edge
// is row 199 - 80 = 119.
const Vettore3 kSquare[4] = {{20, 20, 0}, {80, 20, 0}, {80, 80, 0}, {20, 80, 0}};

TEST_F(Polygons, FillModeAndWidthDecideFillAndOutline) {
    struct Case {
        const char* name;
        int32_t modo;
        double spessore;
        int32_t spessoriElemento;
        double iniziale, finale;
        COLORREF penna, bordo;
        COLORREF inside, edge;
    };
    // In mode 1 the fill depends on a width, and kGRCSpessoriElemento chooses which one: at 0 it
    // is kGRCSpessore, at 1 the initial and final widths. A plain width of 4 beside element widths
    // of 0 and 0 therefore stays empty, while a plain width of 0 beside 0 and 3 fills.
    const Case cases[] = {
        {"never filled", 0, 5, 0, 0, 0, kRed, kBlue, kWhite, kBlue},
        {"mode 1 without width is an outline", 1, 0, 0, 0, 0, kRed, kBlue, kWhite, kBlue},
        {"mode 1 with width fills", 1, 2, 0, 0, 0, kRed, kBlue, kRed, kBlue},
        {"mode 1 with element widths fills", 1, 0, 1, 0, 3, kRed, kBlue, kRed, kBlue},
        {"mode 1 element widths of zero do not fill", 1, 4, 1, 0, 0, kRed, kBlue, kWhite, kBlue},
        {"always filled, one colour", 2, 0, 0, 0, 0, kRed, kRed, kRed, kRed},
        {"always filled, border of its own", 2, 0, 0, 0, 0, kGreen, kBlue, kGreen, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        SetField<int32_t>(grc, kGRCModoRiempimento, c.modo);
        SetField<double>(grc, kGRCSpessore, c.spessore);
        SetField<int32_t>(grc, kGRCSpessoriElemento, c.spessoriElemento);
        SetField<double>(grc, kGRCSpessoreIniziale, c.iniziale);
        SetField<double>(grc, kGRCSpessoreFinale, c.finale);
        Colours(c.penna, c.bordo);
        // Colours change from case to case and a pen keeps those it was created with, so each case
        // makes and deletes its own; the fixture's pen stays unused.
        PennaLinea local;
        CreatePenLine(grc, local);
        DrawPolygon(grc, kSquare, 4);
        DeletePenLine(grc, local);
        EXPECT_EQ(Pixel(50, Row(50)), c.inside);
        EXPECT_EQ(Pixel(20, Row(50)), c.edge); // left edge
        EXPECT_EQ(Pixel(50, Row(80)), c.edge); // top edge
        EXPECT_EQ(Pixel(80, Row(50)), c.edge); // right edge, closed by the repeated first point
        EXPECT_EQ(Pixel(10, Row(50)), kWhite);
        EXPECT_EQ(Pixel(90, Row(50)), kWhite);
    }
}

TEST_F(Polygons, FilledWithOneColourIsNotOutlinedASecondTime) {
    Colours(kRed, kRed);
    Pen();
    // Same colours in the record, but the selected pen and brush stay red: a second outline
    // pass would paint the edge green.
    Colours(kGreen, kGreen);
    // Pen and border are still equal in the record, so the drawer takes its one-colour path, where
    // the edge comes from what is already selected.
    DrawPolygon(grc, kSquare, 4);
    EXPECT_EQ(Pixel(50, Row(50)), kRed);
    EXPECT_EQ(Pixel(20, Row(50)), kRed);
    EXPECT_EQ(Pixel(50, Row(80)), kRed);
}

TEST_F(Polygons, UnknownFillModeIsReportedAndDrawsTheOutline) {
    SetField<int32_t>(grc, kGRCModoRiempimento, 7);
    Pen();
    // Started after the pen is made, so the exact list of names below covers DrawPolygon alone.
    testsupport::FatalErrorRecorder fatal;
    DrawPolygon(grc, kSquare, 4);
    // The report does not end the call: the outline still has to appear, as in mode 0.
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"DrawPolygon_ModoRiempi"});
    EXPECT_EQ(Pixel(50, Row(50)), kWhite);
    EXPECT_EQ(Pixel(20, Row(50)), kBlue);
}

TEST_F(Polygons, RubberBandColourModeDrawsOutlinesOnly) {
    SetModeDraw(grc, kModoElastico);
    // Colour mode 4 is what the rest of the test depends on, so there is no point in going on
    // without it.
    ASSERT_EQ(Field<int32_t>(grc, kGRCModoColore), 4);
    Pen();
    // A brush that would show any fill: rubber bands select none of their own.
    const HBRUSH brush = CreateSolidBrush(kGreen);
    const HGDIOBJ previous = SelectObject(dc, brush);
    // Read back from the record after the mode change instead of assuming the red set by the
    // fixture.
    const auto band = static_cast<COLORREF>(Field<int32_t>(grc, kGRCColorePenna));
    DrawPolygon(grc, kSquare, 4);
    const Vettore3 hole[4] = {{40, 40, 0}, {60, 40, 0}, {60, 60, 0}, {40, 60, 0}};
    Vettore3 rings[8];
    std::copy(kSquare, kSquare + 4, rings);
    std::copy(hole, hole + 4, rings + 4);
    const int32_t counts[2] = {4, 4};
    DrawPolyPolygon(grc, rings, counts, 2);
    // (30, 50) lies between the rings and (50, 50) in the hole; green at either would mean a fill.
    // Column 60 belongs to the hole and is drawn by the second call alone. Columns 20 and 80 are
    // drawn by both calls and must still show the band colour, so drawing twice must not cancel
    // out.
    EXPECT_EQ(Pixel(30, Row(50)), kWhite);
    EXPECT_EQ(Pixel(50, Row(50)), kWhite);
    EXPECT_EQ(Pixel(20, Row(50)), band);
    EXPECT_EQ(Pixel(80, Row(50)), band);
    EXPECT_EQ(Pixel(60, Row(50)), band);
    // GDI does not delete a brush that is selected into a device context, so the previous one goes
    // back first.
    SelectObject(dc, previous);
    DeleteObject(brush);
}

TEST_F(Polygons, TwoPointsDrawAClosedOutlineThereAndBack) {
    SetField<int32_t>(grc, kGRCModoRiempimento, 0);
    Pen();
    const Vettore3 two[2] = {{30, 100, 0}, {120, 100, 0}};
    DrawPolygon(grc, two, 2);
    // The outline goes from 30 to 120 and back to 30, so both end pixels are painted although a
    // GDI line leaves out its last pixel. Column 121 shows that it does not run past the end.
    for (int32_t x : {30, 75, 120})
        EXPECT_EQ(Pixel(x, Row(100)), kBlue) << x;
    EXPECT_EQ(Pixel(121, Row(100)), kWhite);
}

TEST_F(Polygons, ViewBoxClipsTheArea) {
    // Cuts the square at x = 50 and leaves the part from 50 to 80.
    SetBox(kGRCBoxVista, MakeBox(50, 0, 199, 199));
    Colours(kRed, kRed);
    Pen();
    DrawPolygon(grc, kSquare, 4);
    EXPECT_EQ(Pixel(45, Row(50)), kWhite);
    EXPECT_EQ(Pixel(55, Row(50)), kRed);
    EXPECT_EQ(Pixel(79, Row(50)), kRed);
    const Vettore3 away[3] = {{-50, -50, 0}, {-10, -50, 0}, {-10, -10, 0}};
    // The canvas already carries the clipped square, so the polygon outside is judged by an
    // unchanged count and not by zero.
    const int32_t before = Inked();
    DrawPolygon(grc, away, 3);
    EXPECT_EQ(Inked(), before);
}

TEST_F(Polygons, PickTestsTheArea) {
    struct Case {
        const char* name;
        int32_t scopo;
        BoxQuattroAngoli pick;
        int32_t colpito, stop;
    };
    // For kScopoInterno the box must hold the whole polygon; one ending at x = 50 cuts the square
    // and asks for a stop. For kScopoTocca the box from 40 to 45 meets no edge and still hits,
    // because the area itself counts.
    const Case cases[] = {
        {"inside: the pick box holds the polygon", kScopoInterno, MakeBox(10, 10, 90, 90), 1, 0},
        {"inside: the polygon leaves the pick box", kScopoInterno, MakeBox(10, 10, 50, 90), 0, 1},
        {"touching: pick box within the area", kScopoTocca, MakeBox(40, 40, 45, 45), 1, 1},
        {"touching: pick box across an edge", kScopoTocca, MakeBox(75, 40, 85, 45), 1, 1},
        {"touching: pick box away", kScopoTocca, MakeBox(100, 100, 110, 110), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetField<int32_t>(grc, kGRCColpito, 0);
        SetField<int32_t>(grc, kGRCStop, 0);
        SetScopo(c.scopo);
        SetBox(kGRCBoxSelezione, c.pick);
        // No pen has been created in this test: a pick answers through the record and must leave
        // the canvas blank.
        DrawPolygon(grc, kSquare, 4);
        EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), c.colpito);
        EXPECT_EQ(Field<int32_t>(grc, kGRCStop), c.stop);
    }
    EXPECT_EQ(Inked(), 0);
}

TEST_F(Polygons, UnknownPurposeIsReportedByEachDrawer) {
    SetScopo(kScopoEsplodi);
    testsupport::FatalErrorRecorder fatal;
    DrawPolygon(grc, kSquare, 4);
    const int32_t counts[1] = {4};
    DrawPolyPolygon(grc, kSquare, counts, 1);
    // DrawPolygonShade needs a writable buffer, because drawing leaves pixel positions in it, so
    // it gets a copy of the constant square.
    Vettore3 cell[4] = {kSquare[0], kSquare[1], kSquare[2], kSquare[3]};
    DrawPolygonShade(grc, cell, 4);
    SetScopo(kScopoInterno); // shade cells answer only touching tests
    DrawPolygonShade(grc, cell, 4);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"DrawPolygon", "DrawPolyPolygon", "DrawPolygonShade",
                                                       "DrawPolygonShade"}));
}

TEST_F(Polygons, StopRequestedBeforehandDrawsNothing) {
    Pen();
    SetField<int32_t>(grc, kGRCInterruzione, 2);
    SetField<int32_t>(grc, kGRCContatoreInterruzione, 0);
    // The stop is requested in the record before the call. With the counter at 0 the drawer
    // notices it at once, sets kGRCStop and leaves without ink, although a pen is ready.
    DrawPolygon(grc, kSquare, 4);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 1);
    EXPECT_EQ(Inked(), 0);
}

class PolyPolygons : public Polygons {
  protected:
    void SetUp() override {
        Polygons::SetUp();
        std::copy(kSquare, kSquare + 4, rings);
        const Vettore3 hole[4] = {{40, 40, 0}, {60, 40, 0}, {60, 60, 0}, {40, 60, 0}};
        std::copy(hole, hole + 4, rings + 4);
    }
    // The rings lie end to end and counts tells where each one ends, so with 4 and 4 the hole
    // starts at rings + 4.
    Vettore3 rings[8];
    int32_t counts[2] = {4, 4};
};

TEST_F(PolyPolygons, HoleStaysEmptyAndBothRingsAreOutlined) {
    Colours(kRed, kBlue);
    Pen();
    DrawPolyPolygon(grc, rings, counts, 2);
    EXPECT_EQ(Pixel(30, Row(50)), kRed);
    // Both rings run counter-clockwise, so a winding fill would paint the centre red. White here
    // needs the alternate rule, under which a point inside two rings is outside the area; the
    // direction of a hole then does not matter.
    EXPECT_EQ(Pixel(50, Row(50)), kWhite);
    EXPECT_EQ(Pixel(20, Row(50)), kBlue);
    EXPECT_EQ(Pixel(80, Row(50)), kBlue);
    EXPECT_EQ(Pixel(40, Row(50)), kBlue);
    EXPECT_EQ(Pixel(60, Row(50)), kBlue);
    EXPECT_EQ(counts[0], 4); // the caller's counts are left alone by the clip
    EXPECT_EQ(counts[1], 4);
}

TEST_F(PolyPolygons, ClipDropsRingsOutsideTheViewBox) {
    // The box leaves the strip from x = 20 to 30 of the outer ring, and the hole, which starts at
    // 40, drops out entirely.
    SetBox(kGRCBoxVista, MakeBox(0, 0, 30, 199));
    Colours(kRed, kRed);
    Pen();
    DrawPolyPolygon(grc, rings, counts, 2);
    EXPECT_EQ(Pixel(25, Row(50)), kRed);
    EXPECT_EQ(Pixel(35, Row(50)), kWhite);
    EXPECT_EQ(Pixel(50, Row(50)), kWhite);
    // Rings wholly outside leave nothing to draw and nothing to free.
    const int32_t before = Inked();
    SetBox(kGRCBoxVista, MakeBox(150, 150, 199, 199));
    testsupport::FatalErrorRecorder fatal;
    DrawPolyPolygon(grc, rings, counts, 2);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(Inked(), before);
}

TEST_F(PolyPolygons, RingOfOnePointIsReportedAndTheOthersDrawn) {
    Colours(kRed, kRed);
    Pen();
    // The fifth point is the whole second ring, whose count of 1 cannot enclose an area. Exactly
    // one report is expected for it, and the square must be filled all the same.
    Vettore3 points[5] = {kSquare[0], kSquare[1], kSquare[2], kSquare[3], {150, 150, 0}};
    const int32_t odd[2] = {4, 1};
    testsupport::FatalErrorRecorder fatal;
    DrawPolyPolygon(grc, points, odd, 2);
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"DrawPolyPolygon"});
    EXPECT_EQ(Pixel(50, Row(50)), kRed);
}

TEST_F(PolyPolygons, PickInTheHoleDoesNotTouch) {
    SetScopo(kScopoTocca);
    // The hole spans 40 to 60, so this box lies completely within it and meets neither ring nor
    // area. The next box, 28 to 32, lies in the filled part between the rings.
    SetBox(kGRCBoxSelezione, MakeBox(48, 48, 52, 52));
    DrawPolyPolygon(grc, rings, counts, 2);
    EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), 0);
    SetBox(kGRCBoxSelezione, MakeBox(28, 48, 32, 52));
    DrawPolyPolygon(grc, rings, counts, 2);
    EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), 1);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 1);
    SetScopo(kScopoInterno);
    // The touching hit left the stop at 1, while the last check expects the containing box to
    // leave it at 0.
    SetField<int32_t>(grc, kGRCStop, 0);
    SetBox(kGRCBoxSelezione, MakeBox(0, 0, 100, 100));
    DrawPolyPolygon(grc, rings, counts, 2);
    EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), 1);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 0);
}

TEST_F(Polygons, ShadeCellIsFilledUnclippedAndReturnsItsPixels) {
    SetBox(kGRCBoxVista, MakeBox(50, 0, 199, 199)); // cells are clipped by their caller
    Colours(kGreen, kGreen);
    Pen();
    // The cell repeats its first point at the end, and the count of 5 includes it.
    Vettore3 cell[5] = {kSquare[0], kSquare[1], kSquare[2], kSquare[3], kSquare[0]};
    DrawPolygonShade(grc, cell, 5);
    EXPECT_EQ(Pixel(30, Row(50)), kGreen);
    EXPECT_EQ(Pixel(70, Row(50)), kGreen);
    // The drawer writes its pixel positions over the front of the caller's buffer, packed as
    // POINTs of 8 bytes, so pixels[2] sits at byte 16. After a draw the buffer can no longer be
    // used as world points. Row(20) is 179 and Row(80) is 119.
    const auto* pixels = reinterpret_cast<const POINT*>(cell);
    EXPECT_EQ(pixels[0].x, 20);
    EXPECT_EQ(pixels[0].y, Row(20));
    EXPECT_EQ(pixels[2].x, 80);
    EXPECT_EQ(pixels[2].y, Row(80));
}

TEST_F(Polygons, ShadeCellInRubberBandModeDrawsItsOpenOutline) {
    SetModeDraw(grc, kModoElastico);
    Pen();
    const auto band = static_cast<COLORREF>(Field<int32_t>(grc, kGRCColorePenna));
    // Five points make four edges. Bottom, right and top are drawn; the one from (20, 80) back to
    // (20, 20) is not, which is why column 20 stays white.
    Vettore3 cell[5] = {kSquare[0], kSquare[1], kSquare[2], kSquare[3], kSquare[0]};
    DrawPolygonShade(grc, cell, 5);
    EXPECT_EQ(Pixel(50, Row(20)), band);
    EXPECT_EQ(Pixel(50, Row(80)), band);
    EXPECT_EQ(Pixel(50, Row(50)), kWhite);
    EXPECT_EQ(Pixel(20, Row(50)), kWhite); // the last edge is left to the next cell
}

TEST_F(Polygons, ShadeCellAnswersTouchingTests) {
    SetScopo(kScopoTocca);
    // The same cell serves both calls, which requires that a touching test, unlike a draw, leaves
    // the world points as they are.
    Vettore3 cell[5] = {kSquare[0], kSquare[1], kSquare[2], kSquare[3], kSquare[0]};
    SetBox(kGRCBoxSelezione, MakeBox(100, 100, 110, 110));
    DrawPolygonShade(grc, cell, 5);
    EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), 0);
    SetBox(kGRCBoxSelezione, MakeBox(15, 45, 25, 55)); // across the closing edge
    DrawPolygonShade(grc, cell, 5);
    EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), 1);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 1);
}

TEST(PuntoInternoConvesso, SidesOfEveryEdgeDecide) {
    const Vettore3 ccw[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const Vettore3 cw[4] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
    struct Case {
        const char* name;
        const Vettore3* polygon;
        int32_t n;
        Vettore3 point;
        int32_t flag;
    };
    // A point on an edge has a cross product of zero, which the expected values group with the
    // left side. Left is the inner side of a counter-clockwise polygon, so (5, 0) is inside; for
    // the clockwise one it is the outer side, so (0, 5) is not. A single point has no edge to
    // exclude anything, and even (50, 50) gets 1.
    const Case cases[] = {
        {"inside, counter-clockwise", ccw, 4, {5, 5, 0}, 1},
        {"inside, clockwise", cw, 4, {5, 5, 0}, 1},
        {"outside", ccw, 4, {15, 5, 0}, 0},
        {"outside, clockwise", cw, 4, {5, -1, 0}, 0},
        {"on an edge, counter-clockwise", ccw, 4, {5, 0, 0}, 1},
        {"on the first edge, clockwise", cw, 4, {0, 5, 0}, 0},
        {"one point", ccw, 1, {50, 50, 0}, 1},
    };
    for (const Case& c : cases) {
        // Neither valid answer, so a call that leaves the flag unset fails the check.
        int32_t flag = -1;
        PuntoInternoConvesso(c.polygon, c.n, c.point, flag);
        EXPECT_EQ(flag, c.flag) << c.name;
    }
}

struct Spans {
    // Starting from null with zero capacity makes the helper allocate the first block itself. It
    // may replace the block while growing, so use this member after a call and not an earlier copy
    // of the pointer.
    TrattoSegmento* block = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    ~Spans() {
        // A segment that misses the polygon may leave no block behind.
        if (block) Deallocate(block);
    }
    // Count and capacity carry over between calls, so spans accumulate in one block.
    void Add(const Vettore3* polygon, int32_t n, Vettore3 a, Vettore3 b) {
        TrattiSegmentoPoligono(polygon, n, a, b, block, count, capacity);
    }
};

TEST(TrattiSegmentoPoligono, PairsOfEntryAndExitInsideThePolygon) {
    const Vettore3 square[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    struct Case {
        const char* name;
        Vettore3 a, b;
        std::vector<double> t; // the parameters of the spans found
    };
    // The parameter runs from 0 at A to 1 at B. Over the 30 units from x = -10 to 20 the square is
    // entered at 10/30 and left at 20/30. An end inside the square supplies 0 or 1 itself, which
    // keeps the pairs complete. From -10 to -5 the edges would be met at 2 and 4, from 15 to 20 at
    // -1 and -3, so neither gives a span.
    const Case cases[] = {
        {"outside to outside", {-10, 5, 0}, {20, 5, 0}, {1.0 / 3, 2.0 / 3}},
        {"from inside", {5, 5, 0}, {20, 5, 0}, {0, 1.0 / 3}},
        {"to inside", {-10, 5, 0}, {5, 5, 0}, {2.0 / 3, 1}},
        {"wholly inside", {2, 5, 0}, {3, 5, 0}, {0, 1}},
        {"missing the polygon", {-10, 20, 0}, {20, 20, 0}, {}},
        {"short of the polygon: every crossing beyond B", {-10, 5, 0}, {-5, 5, 0}, {}},
        {"past the polygon: every crossing before A", {15, 5, 0}, {20, 5, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spans spans;
        spans.Add(square, 4, c.a, c.b);
        // Must stop the case on a mismatch, because the loop below indexes the expected values by
        // the number of spans found.
        ASSERT_EQ(spans.count, static_cast<int32_t>(c.t.size()));
        for (int32_t i = 0; i < spans.count; ++i) {
            const TrattoSegmento& s = spans.block[i];
            EXPECT_NEAR(s.t, c.t[static_cast<size_t>(i)], 1e-12);
            EXPECT_NEAR(s.x, c.a.x + s.t * (c.b.x - c.a.x), 1e-12);
            EXPECT_NEAR(s.y, c.a.y + s.t * (c.b.y - c.a.y), 1e-12);
        }
    }
}

// A line that enters a triangle exactly at a vertex meets two edges there: the crossing counts
// once, so the chord to the far side is kept; a vertex the line only touches gives no chord.
TEST(TrattiSegmentoPoligono, VertexOnTheLineCountsAsOneCrossing) {
    const Vettore3 triangle[3] = {{0, 10, 0}, {20, 0, 0}, {20, 20, 0}};
    struct Case {
        const char* name;
        Vettore3 a, b;
        double x0, x1; // the chord found, x0 == x1 for none
    };
    const Case cases[] = {
        {"entering at the vertex", {-10, 10, 0}, {30, 10, 0}, 0, 20},
        {"leaving at the vertex", {30, 10, 0}, {-10, 10, 0}, 20, 0},
        {"touching the far corner", {-10, 20, 0}, {30, 20, 0}, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spans spans;
        spans.Add(triangle, 3, c.a, c.b);
        // Summing the pair lengths accepts both no pair and a pair of zero length at the touched
        // corner (20, 20).
        double length = 0;
        for (int32_t k = 0; k + 1 < spans.count; k += 2)
            length += std::fabs(spans.block[k + 1].x - spans.block[k].x);
        EXPECT_NEAR(length, std::fabs(c.x1 - c.x0), 1e-9);
        if (c.x0 != c.x1) {
            // A real chord must be exactly one pair in the direction of travel: from x = 30 to -10
            // that is 20 first, then 0.
            ASSERT_EQ(spans.count, 2);
            EXPECT_NEAR(spans.block[0].x, c.x0, 1e-9);
            EXPECT_NEAR(spans.block[1].x, c.x1, 1e-9);
        }
    }
}

TEST(TrattiSegmentoPoligono, ConcavePolygonGivesOnePairPerPartAppendedAfterEarlierSpans) {
    // A U open at the top: a line across both arms meets it four times.
    const Vettore3 u[8] = {{0, 0, 0},   {30, 0, 0},  {30, 30, 0}, {20, 30, 0},
                           {20, 10, 0}, {10, 10, 0}, {10, 30, 0}, {0, 30, 0}};
    Spans spans;
    // At y = 20 the arms cover x from 0 to 10 and from 20 to 30, which makes two pairs with the
    // gap left out.
    spans.Add(u, 8, {-10, 20, 0}, {40, 20, 0});
    ASSERT_EQ(spans.count, 4);
    // Runs up the left arm alone, entering at y = 0 and leaving at 30. Its pair must land at
    // indices 4 and 5, behind the four spans already there.
    spans.Add(u, 8, {5, -10, 0}, {5, 40, 0});
    ASSERT_EQ(spans.count, 6);
    const double xs[6] = {0, 10, 20, 30, 5, 5};
    const double ys[6] = {20, 20, 20, 20, 0, 30};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(spans.block[i].x, xs[i], 1e-12) << i;
        EXPECT_NEAR(spans.block[i].y, ys[i], 1e-12) << i;
    }
}

TEST(TrattiSegmentoPoligono, FullBlockGrowsKeepingItsSpans) {
    // A comb of 40 teeth: 80 crossings along one line, more than one growth step.
    std::vector<Vettore3> comb;
    // Tooth k stands between x = 4k and 4k + 2 and reaches up to 10, with a gap floor at 0.5 up to
    // the next tooth. The line at y = 5 crosses both walls of each tooth, 2 * 40 = 80 crossings.
    for (int32_t k = 0; k < 40; ++k) {
        comb.push_back({4.0 * k, 10, 0});
        comb.push_back({4.0 * k + 2, 10, 0});
        comb.push_back({4.0 * k + 2, 0.5, 0});
        comb.push_back({4.0 * k + 4, 0.5, 0});
    }
    // These two points close the comb below; the edge from the last one back to (0, 10) is the
    // left wall of the first tooth.
    comb.push_back({160, -5, 0});
    comb.push_back({0, -5, 0});
    Spans spans;
    spans.capacity = 3;
    // The block must come from Allocate, since the helper enlarges it and the destructor of Spans
    // hands it to Deallocate.
    Allocate(spans.block, 3 * static_cast<int32_t>(sizeof(TrattoSegmento)));
    // A recognisable earlier span: growing from room for 3 to at least 81 has to carry it over
    // unchanged.
    spans.block[0] = {0.5, 1, 2};
    spans.count = 1;
    spans.Add(comb.data(), static_cast<int32_t>(comb.size()), {-1, 5, 0}, {170, 5, 0});
    ASSERT_EQ(spans.count, 1 + 80);
    EXPECT_GE(spans.capacity, spans.count);
    EXPECT_EQ(spans.block[0].t, 0.5);
    // Starts at 1 because the rising order holds among the spans of one call; the 0.5 at index 0
    // belongs to none of them.
    for (int32_t i = 1; i + 1 < spans.count; ++i)
        EXPECT_LT(spans.block[i].t, spans.block[i + 1].t);
    EXPECT_NEAR(spans.block[1].x, 0, 1e-12);
    EXPECT_NEAR(spans.block[2].x, 2, 1e-12);
}

} // namespace

} // namespace polygons_test
