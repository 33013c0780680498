/*
 * Checks how dashed lines are drawn and hit-tested, as single segments through DrawLineTF and as
 * polylines through DrawPolylineTF. A test writes pattern, phase, boxes and purpose into grc,
 * calls a drawer, then reads back pixels, the phase, or the hit and stop values. The phase lives
 * in grc and is advanced by drawing, so consecutive calls continue one another's dashes, and a
 * fresh start needs Phase(0) first. Expected pictures are strings with one character per pixel, in
 * which a line inks its first pixel but not its end point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cad/engine/render/dashed_lines.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "cad/engine/render/thin_lines.h"
#include "testsupport/fatal_recorder.h"

namespace dashed_lines_test {

namespace {

using rendertest::Canvas;
using rendertest::Field;
using rendertest::MakeBox;
using rendertest::SetField;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// World (x, y) lands on pixel (x, 199 - y).
int32_t Row(int32_t y) {
    return rendertest::kSide - 1 - y;
}

// Phases are positions within one pattern period: 0.9999... and 0 are the same place.
::testing::AssertionResult SamePhase(double a, double b) {
    const double d = std::fabs(a - b);
    // The distance is the shorter way round a circle of length 1: for 0.9999999999 and 0, d is
    // near 1, yet 1 - d is about 1e-10 and passes. Both arguments have to lie within 0 to 1.
    if (std::min(d, 1 - d) < 1e-9) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " and " << b << " are different phases";
}

class DashedLines : public Canvas {
  protected:
    void SetUp() override {
        // Canvas::SetUp goes first because the later calls use grc. Colour and line kind are
        // stored before CreatePenLine, which is given nothing but grc and the pen.
        Canvas::SetUp();
        SetModeDraw(grc, kModoOggetti);
        SetField<int32_t>(grc, kGRCColorePenna, 0);
        SetField<int32_t>(grc, kGRCTipoLinea, kLineaTratteggiataSottile);
        CreatePenLine(grc, pen);
        Pattern(10, {6, -4});
    }
    void TearDown() override {
        DeletePenLine(grc, pen);
        Canvas::TearDown();
    }
    // Positive values are dashes and negative ones gaps, stored as consecutive doubles 8 bytes
    // apart. An empty list writes a count of 0 and leaves earlier values in place. The phase is
    // rewritten as well, to 0 unless given: 0.7 with a unit of 10 starts 7 units into the period.
    void Pattern(double unit, std::vector<double> values, double phase = 0) {
        SetField<double>(grc, kGRCPassoTratteggio, unit);
        SetField<int32_t>(grc, kGRCNumeroTratti, static_cast<int32_t>(values.size()));
        for (size_t j = 0; j < values.size(); ++j)
            SetField<double>(grc, kGRCTratti + 8 * static_cast<int32_t>(j), values[j]);
        Phase(phase);
    }
    void Phase(double phase) { SetField<double>(grc, kGRCFaseTratteggio, phase); }
    double Phase() const { return Field<double>(grc, kGRCFaseTratteggio); }
    void Line(double x1, double y1, double x2, double y2) {
        const Vettore3 s[2] = {{x1, y1, 0}, {x2, y2, 0}};
        DrawLineTF(grc, s);
    }
    void Polyline(std::vector<Vettore3> points, int32_t closed = 1) {
        DrawPolylineTF(grc, points.data(), static_cast<int32_t>(points.size()), closed);
    }
    // The pixels of world row y from x0 to x1: '#' inked, '.' white.
    std::string Runs(int32_t y, int32_t x0, int32_t x1) const {
        std::string s;
        for (int32_t x = x0; x <= x1; ++x)
            s += Pixel(x, Row(y)) == kWhite ? '.' : '#';
        return s;
    }
    std::string Column(int32_t x, int32_t y0, int32_t y1) const {
        std::string s;
        for (int32_t y = y0; y <= y1; ++y)
            s += Pixel(x, Row(y)) == kWhite ? '.' : '#';
        return s;
    }
    // Presets the hit and stop values before a pass. They stay in grc between calls, so a stop
    // from one case would otherwise carry into the next.
    void Answer(int32_t colpito, int32_t stop) {
        SetField<int32_t>(grc, kGRCColpito, colpito);
        SetField<int32_t>(grc, kGRCStop, stop);
    }
    int32_t Colpito() const { return Field<int32_t>(grc, kGRCColpito); }
    int32_t Stop() const { return Field<int32_t>(grc, kGRCStop); }
    PennaLinea pen;
};

TEST_F(DashedLines, DashRunsFollowThePatternAndItsPhase) {
    struct Case {
        const char* name;
        double unit;
        std::vector<double> values;
        double phase;
        double x1, x2;
        std::string runs; // x = 0 .. 40
        // Starting phase plus length over unit, without the whole part: for the quarter gap 0.75 +
        // 30 / 20 = 2.25, which leaves 0.25.
        double phaseAfter;
    };
    const Case cases[] = {
        {"dash then gap", 10, {6, -4}, 0, 0, 40, "######....######....######....######.....", 0},
        {"starting in the gap", 10, {6, -4}, 0.7, 0, 40, "...######....######....######....######..", 0.7},
        {"gap first, then two dashes",
         10,
         {-2, 3, -1, 4},
         0,
         0,
         20,
         "..###.####..###.####.................",
         0},
        // A line type with dashes of lc/2 and the phase at 0.75 starts with a gap of lc/4.
        {"quarter gap", 20, {10, -10}, 0.75, 0, 30, ".....##########..........#####..........", 0.25},
        {"segment drawn backwards", 10, {6, -4}, 0, 40, 0, ".....######....######....######....######", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        Pattern(c.unit, c.values, c.phase);
        Line(c.x1, 100, c.x2, 100);
        EXPECT_EQ(Runs(100, 0, static_cast<int32_t>(c.runs.size()) - 1), c.runs);
        EXPECT_NEAR(Phase(), c.phaseAfter, 1e-12);
        EXPECT_EQ(Runs(101, 0, 60), std::string(61, '.'));
    }
}

TEST_F(DashedLines, CollinearSegmentsAndPolylineVerticesCarryThePhase) {
    Line(0, 150, 60, 150);
    const double whole = Phase();
    Phase(0);
    Line(0, 100, 23, 100);
    Line(23, 100, 47, 100);
    Line(47, 100, 60, 100);
    // SamePhase and not equality, because adding 2.3, 2.4 and 1.3 periods may round to just under
    // a whole number and leave 0.9999... where the single line leaves 0.
    EXPECT_TRUE(SamePhase(Phase(), whole));
    Phase(0);
    Polyline({{0, 50, 0}, {23, 50, 0}, {47, 50, 0}, {60, 50, 0}});
    EXPECT_TRUE(SamePhase(Phase(), whole));
    const std::string reference = Runs(150, 0, 70);
    EXPECT_EQ(Runs(100, 0, 70), reference);
    EXPECT_EQ(Runs(50, 0, 70), reference);
}

TEST_F(DashedLines, DashTurnsTheCornerOfAPolyline) {
    Pattern(10, {6, -4});
    // Dash 20..26 along the polyline crosses the corner at 24.
    Polyline({{10, 100, 0}, {34, 100, 0}, {34, 150, 0}});
    // The dash 20..26 spends 4 units on the row and 2 on the column, inking y = 100 and 101. The
    // next one, 30..36, starts at y = 100 + 30 - 24 = 106.
    EXPECT_EQ(Runs(100, 10, 40), "######....######....#####......");
    EXPECT_EQ(Column(34, 100, 120), "##....######....#####");
}

TEST_F(DashedLines, ClippedStartStaysInPhaseWithTheWholeSegment) {
    Line(0, 150, 60, 150);
    Phase(0);
    Polyline({{0, 50, 0}, {60, 50, 0}});
    SetBox(kGRCBoxVista, MakeBox(23, 0, 199, 199));
    Phase(0);
    Line(0, 100, 60, 100);
    const double phase = Phase();
    Phase(0);
    Polyline({{0, 75, 0}, {60, 75, 0}});
    EXPECT_TRUE(SamePhase(Phase(), phase));
    const std::string whole = Runs(150, 0, 70);
    EXPECT_EQ(Runs(50, 0, 70), whole);
    const std::string clipped = std::string(23, '.') + whole.substr(23);
    // A pattern restarted at the clip edge would ink x = 23 to 28. Kept in phase, the dash 20..26
    // shows just its last three pixels, 23 to 25.
    EXPECT_EQ(clipped.substr(20, 10), "...###....");
    EXPECT_EQ(Runs(100, 0, 70), clipped);
    EXPECT_EQ(Runs(75, 0, 70), clipped);
}

TEST_F(DashedLines, FarStartOutsideTheViewIsWalkedOnlyOverItsVisiblePart) {
    // 1e8 units before the view: a walk from the start would take 1e7 periods; the dashes in
    // the view still fall where the pattern puts them (1e8 is a whole number of periods).
    Line(-1e8, 100, 60, 100);
    // The phase needs no reset here: the line is 1e8 + 60 units long, a whole number of periods,
    // so it ends in the phase it began with.
    Polyline({{-1e8, 50, 0}, {60, 50, 0}});
    EXPECT_EQ(Runs(100, 0, 40), "######....######....######....######....#");
    EXPECT_EQ(Runs(50, 0, 40), Runs(100, 0, 40));
}

TEST_F(DashedLines, PolylineReenteringTheViewRestartsItsDashesInPhase) {
    SetBox(kGRCBoxVista, MakeBox(0, 0, 199, 120));
    // The second segment leaves the view box and the third comes back into it.
    Polyline({{0, 100, 0}, {40, 100, 0}, {40, 160, 0}, {40, 100, 0}, {80, 100, 0}});
    const double phase = Phase();
    // The same path moved down by 50 stays within the view box throughout, so these four lines
    // show where the dashes belong when nothing is clipped.
    Phase(0);
    Line(0, 50, 40, 50);
    Line(40, 50, 40, 110);
    Line(40, 110, 40, 50);
    Line(40, 50, 80, 50);
    EXPECT_TRUE(SamePhase(Phase(), phase));
    EXPECT_EQ(Runs(100, 0, 90), Runs(50, 0, 90));
    EXPECT_EQ(Column(40, 121, 160), std::string(40, '.'));
}

TEST_F(DashedLines, CulledSegmentOfAPolylineIsNotBridgedByAPendingDash) {
    // The first segment ends inside a dash; the second lies outside the repaint box.
    SetBox(kGRCBoxRidisegno, MakeBox(0, 0, 120, 199));
    // One dash fills the whole period, so the line is solid and a blank stretch comes from
    // culling. A run kept open across the culled segment would join (150, 50) to (150, 150) and
    // ink column 150.
    Pattern(100, {100});
    Polyline({{10, 50, 0}, {150, 50, 0}, {150, 150, 0}, {10, 150, 0}});
    EXPECT_EQ(Column(150, 60, 140), std::string(81, '.'));
    EXPECT_EQ(Runs(50, 10, 100), std::string(91, '#'));
    EXPECT_EQ(Runs(150, 20, 100), std::string(81, '#'));
}

// Nothing is drawn, yet the phase moves on by the full length: 23 / 10 = 2.3 leaves 0.3, and the
// polyline of 25 units adds 2.5 to reach 0.8.
TEST_F(DashedLines, SegmentsCulledByTheRepaintBoxAdvanceThePhaseOnly) {
    SetBox(kGRCBoxRidisegno, MakeBox(0, 0, 50, 50));
    Line(100, 100, 123, 100);
    EXPECT_NEAR(Phase(), 0.3, 1e-12);
    Polyline({{100, 100, 0}, {123, 100, 0}, {125, 100, 0}});
    EXPECT_NEAR(Phase(), 0.8, 1e-12);
    EXPECT_EQ(Inked(), 0);
}

// A segment is about 1.12 long, so the 300 together cover some 335 units. That is far less than
// the dash of 10000, and no gap can split the run.
TEST_F(DashedLines, LongRunGrowsItsBlock) {
    // One dash along 300 short segments: one run of 301 points.
    Pattern(10000, {10000});
    std::vector<Vettore3> zigzag;
    for (int32_t k = 0; k <= 300; ++k)
        zigzag.push_back({10 + 0.5 * k, 100.0 + (k % 2), 0});
    Polyline(zigzag);
    for (int32_t x = 10; x < 160; ++x)
        EXPECT_TRUE(Pixel(x, Row(100)) != kWhite || Pixel(x, Row(101)) != kWhite) << x;
}

// With kScopoInterno a hit needs all the dashes in the pick box; the first one outside sets the
// hit to 0 and the stop to 1. In the first case the gap 50..60 sticks out past x = 52 without
// spoiling the hit.
TEST_F(DashedLines, InsideTestLooksAtTheDashesOnly) {
    Pattern(20, {10, -10});
    // Dashes 20..30 and 40..50; the gap 50..60 leaves the pick box.
    struct Case {
        const char* name;
        BoxQuattroAngoli pick;
        int32_t colpito, stop;
    };
    const Case cases[] = {
        {"every dash inside", MakeBox(15, 90, 52, 110), 1, 0},
        {"second dash leaves the box", MakeBox(15, 90, 45, 110), 0, 1},
        {"first dash leaves the box", MakeBox(25, 90, 55, 110), 0, 1},
    };
    SetScopo(kScopoInterno);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBox(kGRCBoxSelezione, c.pick);
        Answer(0, 0);
        Phase(0);
        Line(20, 100, 60, 100);
        EXPECT_EQ(Colpito(), c.colpito);
        EXPECT_EQ(Stop(), c.stop);
        Answer(0, 0);
        Phase(0);
        Polyline({{20, 100, 0}, {40, 100, 0}, {60, 100, 0}});
        EXPECT_EQ(Colpito(), c.colpito);
        EXPECT_EQ(Stop(), c.stop);
    }
    // A segment culled by the repaint box is not tested at all.
    SetBox(kGRCBoxRidisegno, MakeBox(100, 100, 199, 199));
    SetBox(kGRCBoxSelezione, MakeBox(15, 90, 45, 110));
    // The hit starts at 1 because a test would clear it: this same pick box gave 0 and a stop in
    // the second case above.
    Answer(1, 0);
    Line(20, 100, 60, 100);
    Polyline({{20, 100, 0}, {40, 100, 0}, {60, 100, 0}});
    EXPECT_EQ(Colpito(), 1);
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(Inked(), 0);
}

TEST_F(DashedLines, InsideTestEndsAtTheFirstDashOutsideEvenWithinOnePeriod) {
    // Two dashes per period: 20..25 leaves the pick box, 30..35 and all later ones lie in it.
    Pattern(20, {5, -5, 5, -5});
    SetScopo(kScopoInterno);
    SetBox(kGRCBoxSelezione, MakeBox(22, 90, 70, 110));
    Answer(0, 0);
    Line(20, 100, 60, 100);
    EXPECT_EQ(Colpito(), 0);
    EXPECT_EQ(Stop(), 1);
    Answer(0, 0);
    Phase(0);
    Polyline({{20, 100, 0}, {40, 100, 0}, {60, 100, 0}});
    EXPECT_EQ(Colpito(), 0);
    EXPECT_EQ(Stop(), 1);
}

// The reverse of the inside test: the first dash that meets the pick box gives the hit and ends
// the walk, so hit and stop agree. The dashes are 20..30 and 40..50; box 32..38 meets neither, box
// 48..52 the end of the second.
TEST_F(DashedLines, TouchTestMissesInTheGaps) {
    Pattern(20, {10, -10});
    SetScopo(kScopoTocca);
    struct Case {
        const char* name;
        BoxQuattroAngoli pick;
        int32_t colpito;
    };
    const Case cases[] = {
        {"on a dash", MakeBox(24, 98, 26, 102), 1},
        {"in a gap", MakeBox(32, 98, 38, 102), 0},
        {"across a dash end", MakeBox(48, 98, 52, 102), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBox(kGRCBoxSelezione, c.pick);
        Answer(0, 0);
        Phase(0);
        Line(20, 100, 60, 100);
        EXPECT_EQ(Colpito(), c.colpito);
        EXPECT_EQ(Stop(), c.colpito);
        Answer(0, 0);
        Phase(0);
        Polyline({{20, 100, 0}, {40, 100, 0}, {60, 100, 0}});
        EXPECT_EQ(Colpito(), c.colpito);
        EXPECT_EQ(Stop(), c.colpito);
    }
}

TEST_F(DashedLines, ClosedPolylineTestsEachRunWithItsClosingChord) {
    // With the phase at 0.5 the dash 50..62 along the square turns its corner at (80, 20): the
    // run (70, 20) (80, 20) (80, 22), whose closing chord passes through the pick box.
    Pattern(20, {12, -8});
    SetScopo(kScopoTocca);
    // The chord from (80, 22) to (70, 20) rises 0.2 per unit of x, so at x = 76 it passes y =
    // 21.2, the middle of this box. The sides at y = 20 and x = 80 stay clear of it.
    SetBox(kGRCBoxSelezione, MakeBox(75.5, 21.0, 76.5, 21.4));
    const std::vector<Vettore3> square = {{20, 20, 0}, {80, 20, 0}, {80, 80, 0}, {20, 80, 0}};
    Answer(0, 0);
    Phase(0.5);
    Polyline(square, kPolilineaChiusa);
    EXPECT_EQ(Colpito(), 1);
    Answer(0, 0);
    Phase(0.5);
    Polyline(square, 1);
    EXPECT_EQ(Colpito(), 0);
}

// A pattern that cannot be walked falls back to a solid line. In the last case 40 units would hold
// 4e10 periods, far too many to step through one by one.
TEST_F(DashedLines, UnusablePatternsDrawAContinuousLineWithoutHanging) {
    struct Case {
        const char* name;
        double unit;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"no values", 10, {}},
        {"values adding up to 0", 10, {0, -0.0}},
        {"no unit", 0, {6, -4}},
        {"unit not a number", NAN, {6, -4}},
        {"values not numbers", 10, {INFINITY, -4}},
        {"dashes far below a pixel", 1e-9, {6e-10, -4e-10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        Pattern(c.unit, c.values, 0.25);
        Line(0, 100, 40, 100);
        Polyline({{0, 50, 0}, {20, 50, 0}, {40, 50, 0}});
        EXPECT_EQ(Runs(100, 0, 40), std::string(40, '#') + ".");
        EXPECT_EQ(Runs(50, 0, 40), std::string(40, '#') + ".");
    }
}

// The counter decides how many dashes get through before the stop. At 0 the line leaves no ink and
// the phase stays 0; at 2 the polyline shows 0..6 and 10..16 and loses 20..26 and what follows.
TEST_F(DashedLines, StopEndsThePassAndDropsThePendingRun) {
    SetField<int32_t>(grc, kGRCInterruzione, 2);
    SetField<int32_t>(grc, kGRCContatoreInterruzione, 0);
    Line(0, 100, 40, 100);
    EXPECT_EQ(Stop(), 1);
    EXPECT_EQ(Phase(), 0);
    Answer(0, 0);
    // Enough interruption tests for the first dashes only: the last one is never drawn.
    SetField<int32_t>(grc, kGRCContatoreInterruzione, 2);
    Pattern(10, {6, -4});
    Polyline({{0, 50, 0}, {40, 50, 0}});
    EXPECT_EQ(Stop(), 1);
    EXPECT_EQ(Runs(50, 0, 40), "######....######.........................");
    EXPECT_EQ(Runs(100, 0, 40), std::string(41, '.'));
}

// One report per dash: 25 units hold the dashes 0..6, 10..16 and 20..25. The line leaves the phase
// at 0.5, so the polyline's dashes are 0..1, 5..11 and 15..21, which makes three again.
TEST_F(DashedLines, UnknownPurposeIsReportedAndTheWalkGoesOn) {
    SetScopo(kScopoEsplodi);
    testsupport::FatalErrorRecorder fatal;
    Line(0, 100, 25, 100);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"DrawLineTF", "DrawLineTF", "DrawLineTF"}));
    fatal.clear();
    Polyline({{0, 100, 0}, {25, 100, 0}});
    EXPECT_EQ(fatal.names(),
              (std::vector<std::string>{"DrawPolylineTF", "DrawPolylineTF", "DrawPolylineTF"}));
    EXPECT_EQ(Inked(), 0);
}

} // namespace

} // namespace dashed_lines_test
