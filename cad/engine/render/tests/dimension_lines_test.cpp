/*
 * Checks the segments and arcs that the dimension drawers produce: QuotaLineeQuota for dimension
 * lines, QuotaLineeEstensione for extension lines, and QuotaTratti, which hands over the same
 * geometry without drawing. The fixture installs an observer that collects each segment and arc in
 * the dimension's own frame, while some tests also look at the canvas pixels. A test fills
 * d.stile, calls Pronta, draws and compares the lists in order. The lists grow until Clear, so
 * tests with several cases empty them between cases. Style lengths are percentages of D, which is
 * 100 here, so a length of 5 is 5 units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "cad/engine/database/view_record.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/dimension_lines.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/tests/dimension_test_object.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace dimension_lines_test {

namespace {

using dimtest::Dimensione;
using rendertest::Canvas;
using rendertest::Field;
using rendertest::SetField;

constexpr double kPi = std::numbers::pi;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// One segment from its start to its end; the direction counts in the comparisons.
struct Tratto {
    double x1, y1, x2, y2;
};
// Radius, start angle and signed sweep in radians; a negative sweep runs clockwise.
struct Arco {
    double r, start, sweep;
};

void ExpectTratti(const std::vector<Tratto>& got, const std::vector<Tratto>& want) {
    // Stops before the loop could index past a shorter list. The comparison is by position, so a
    // changed drawing order fails as well.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x1, want[i].x1, 1e-9) << "segment " << i;
        EXPECT_NEAR(got[i].y1, want[i].y1, 1e-9) << "segment " << i;
        EXPECT_NEAR(got[i].x2, want[i].x2, 1e-9) << "segment " << i;
        EXPECT_NEAR(got[i].y2, want[i].y2, 1e-9) << "segment " << i;
    }
}

class DimensionLines : public Canvas {
  protected:
    void SetUp() override {
        // The base comes first, since the settings below write to the grc it provides.
        Canvas::SetUp();
        SetModeDraw(grc, kModoOggetti);
        SetField<int32_t>(grc, kGRCColorePenna, 0);
        // The lambdas capture nothing and reach the fixture through the context pointer, which
        // must therefore be this DimensionLines object.
        observer.linea = [](void* c, double x1, double y1, double x2, double y2) {
            static_cast<DimensionLines*>(c)->tratti.push_back({x1, y1, x2, y2});
        };
        observer.arco = [](void* c, double r, double start, double sweep) {
            static_cast<DimensionLines*>(c)->archi.push_back({r, start, sweep});
        };
        observer.context = this;
        before = SetOsservatoreLineeQuota(observer);
    }
    void TearDown() override {
        // Puts back the observer found in SetUp before the fixture goes away; otherwise later
        // drawing would call into a destroyed object.
        SetOsservatoreLineeQuota(before);
        Canvas::TearDown();
    }
    void Clear() {
        tratti.clear();
        archi.clear();
    }
    // Element filter of the insert and modify commands: mode 4 passes first..last.
    void Filtro(int32_t first, int32_t last) {
        SetField<int32_t>(grc, kGRCInterruzione, 3);
        SetField<int32_t>(grc, kGRCFiltroModo, 4);
        SetField<int32_t>(grc, kGRCFiltroPrimo, first);
        SetField<int32_t>(grc, kGRCFiltroUltimo, last);
    }

    std::vector<Tratto> tratti;
    std::vector<Arco> archi;
    OsservatoreLineeQuota observer; // keeps what the drawers hand over in tratti and archi
    OsservatoreLineeQuota before;
};

// Dimension lines.

TEST_F(DimensionLines, MiddleOnlyWithoutGapsIsOneContinuousLine) {
    // The observed segments lie at y = 0 of the dimension's frame. The origin (0, 100) puts them
    // on canvas row 199 - 100 = 99, as rows count downwards. The points' own heights 10, 30 and 5
    // play no part.
    Dimensione d(kQuotaLineare, {{20, 10}, {60, 30}, {150, 5}}, 0, {0, 100, 0});
    d.stile.L1 = 2;
    QuotaLineeQuota(grc, d.Pronta());
    ExpectTratti(tratti, {{20, 0, 60, 0}, {60, 0, 150, 0}});
    // On the canvas the row of the dimension line is inked from the first to the last foot.
    for (int32_t x = 21; x < 150; ++x)
        EXPECT_NE(Pixel(x, 99), kWhite) << x;
    EXPECT_EQ(Pixel(10, 99), kWhite);
    EXPECT_EQ(Pixel(160, 99), kWhite);
}

TEST_F(DimensionLines, MiddleSegmentsLeaveTheGapsOfTheirExtensionLines) {
    Dimensione d(kQuotaLineare, {{0, 0}, {30, 0}, {70, 0}});
    // L1 is a set of bits: 1 draws the initial extension, 2 the middle segments and 4 the final
    // extension.
    d.stile.L1 = 2;
    d.stile.SG[0].R[1] = 5; // after the first line
    d.stile.SG[1].R[0] = 3; // before an intermediate line
    d.stile.SG[1].R[1] = 4; // after it
    d.stile.SG[2].R[0] = 6; // before the last line
    QuotaLineeQuota(grc, d.Pronta());
    // The first span runs from 0 + 5 to 30 - 3, the second from 30 + 4 to 70 - 6.
    ExpectTratti(tratti, {{5, 0, 27, 0}, {34, 0, 64, 0}});
}

TEST_F(DimensionLines, ExtensionsPointOutwardWhicheverWayThePointsRun) {
    struct Caso {
        double first, last;
        std::vector<Tratto> want;
    };
    // The length is measured from the foot and the gap is cut out of it. From 10 the initial
    // extension starts at 10 - 2 = 8 and ends at 10 - 8 = 2; the final one runs from 50 + 3 to 50
    // + 6. With the points swapped, both signs turn over.
    const Caso cases[] = {
        {10, 50, {{8, 0, 2, 0}, {53, 0, 56, 0}}},
        {50, 10, {{52, 0, 58, 0}, {7, 0, 4, 0}}},
    };
    for (const Caso& c : cases) {
        Clear();
        Dimensione d(kQuotaLineare, {{c.first, 0}, {c.last, 0}});
        d.stile.L1 = 1 | 4;
        d.stile.L3 = 8;
        d.stile.L4 = 6;
        d.stile.SG[0].R[0] = 2;
        d.stile.SG[2].R[1] = 3;
        QuotaLineeQuota(grc, d.Pronta());
        ExpectTratti(tratti, c.want);
    }
}

TEST_F(DimensionLines, OrdinateKindUsesTheSameSpansAsTheLinearKind) {
    Dimensione d(kQuotaCoordinata, {{0, 0}, {40, 0}});
    d.stile.L1 = 7;
    d.stile.L3 = 5;
    d.stile.L4 = 5;
    QuotaLineeQuota(grc, d.Pronta());
    ExpectTratti(tratti, {{0, 0, -5, 0}, {0, 0, 40, 0}, {40, 0, 45, 0}});
}

TEST_F(DimensionLines, AngularChainDrawsArcsWithGapsAndTangentExtensions) {
    Dimensione d(kQuotaAngolare, {{10, 0}, {10, kPi / 2}}, 50);
    d.stile.L1 = 7;
    d.stile.L3 = 4;
    d.stile.L4 = 6;
    d.stile.SG[0].R[1] = 5;
    d.stile.SG[2].R[0] = 10;
    QuotaLineeQuota(grc, d.Pronta());
    ASSERT_EQ(archi.size(), 1u);
    EXPECT_NEAR(archi[0].r, 50, 1e-9);
    // Gaps are lengths along the arc, so each is divided by the radius: the start moves by 5 / 50
    // = 0.1 and the sweep loses (5 + 10) / 50 = 0.3.
    EXPECT_NEAR(archi[0].start, 5.0 / 50, 1e-12);
    EXPECT_NEAR(archi[0].sweep, kPi / 2 - 15.0 / 50, 1e-12);
    // Initial extension along -tangent at (50, 0), final along +tangent at (0, 50).
    ExpectTratti(tratti, {{50, 0, 50, -4}, {0, 50, -6, 50}});
}

TEST_F(DimensionLines, AngularArcOfRadiusZeroHasNoGaps) {
    Dimensione d(kQuotaAngolare, {{10, 0.5}, {10, 1.5}}, 0);
    d.stile.L1 = 2;
    d.stile.SG[0].R[1] = 5;
    d.stile.SG[2].R[0] = 10;
    QuotaLineeQuota(grc, d.Pronta());
    ASSERT_EQ(archi.size(), 1u);
    EXPECT_EQ(archi[0].r, 0);
    // A length cannot be turned into an angle at radius 0, so the gaps drop out and the full sweep
    // 1.5 - 0.5 remains.
    EXPECT_NEAR(archi[0].sweep, 1.0, 1e-12);
}

TEST_F(DimensionLines, AngularSweepOfANegativeAngleRunsClockwise) {
    Dimensione d(kQuotaAngolare, {{10, 0}, {10, -kPi / 2}}, 40);
    d.stile.L1 = 2;
    d.stile.SG[0].R[1] = 4;
    QuotaLineeQuota(grc, d.Pronta());
    ASSERT_EQ(archi.size(), 1u);
    // The gap moves the start in the direction of turn, to -0.1, and takes 0.1 off the size of the
    // negative sweep.
    EXPECT_NEAR(archi[0].start, -4.0 / 40, 1e-12);
    EXPECT_NEAR(archi[0].sweep, -kPi / 2 + 4.0 / 40, 1e-12);
}

TEST_F(DimensionLines, BaselineLinesStackByTheSpacingAndTurnOverWhenReversed) {
    for (bool reversed : {false, true}) {
        Clear();
        Dimensione d(kQuotaLineareBase, {{30, 0}, {-60, 0}});
        d.stile.L5 = 10; // 10 steps of 2 % of D = 20 units
        d.stile.L1 = 7;
        d.stile.L3 = 3;
        d.stile.L4 = 4;
        d.stile.SG[0].R[1] = 2;
        d.stile.SG[2].R[0] = 5;
        if (reversed) d.Rovescia();
        QuotaLineeQuota(grc, d.Pronta());
        const double y = reversed ? -20 : 20;
        // Each line starts at the base, x = 0, and carries its own extensions. The second runs to
        // the left, so its initial extension points right to 3 and its gaps give -2 to -55.
        // Reversal changes nothing but the sign of the level y.
        ExpectTratti(
            tratti,
            {{0, 0, -3, 0}, {2, 0, 25, 0}, {30, 0, 34, 0}, {0, y, 3, y}, {-2, y, -55, y}, {-60, y, -64, y}});
    }
}

TEST_F(DimensionLines, AngularBaselineArcsGrowByTheSpacing) {
    Dimensione d(kQuotaAngolareBase, {{10, 1.0}, {10, 2.0}}, 40);
    d.stile.L5 = static_cast<uint8_t>(static_cast<int8_t>(-5)); // -10 units per step
    d.stile.L1 = 2;
    d.stile.SG[0].R[1] = 3;
    d.stile.SG[2].R[0] = 6;
    QuotaLineeQuota(grc, d.Pronta());
    ASSERT_EQ(archi.size(), 2u);
    EXPECT_NEAR(archi[0].r, 40, 1e-12);
    EXPECT_NEAR(archi[0].start, 3.0 / 40, 1e-12);
    // Both gaps make 9 units, which is 9 / 40 on the first arc but 9 / 30 on the second, whose
    // radius is 40 - 10 = 30.
    EXPECT_NEAR(archi[0].sweep, 1.0 - 9.0 / 40, 1e-12);
    EXPECT_NEAR(archi[1].r, 30, 1e-12);
    EXPECT_NEAR(archi[1].sweep, 2.0 - 9.0 / 30, 1e-12);
}

TEST_F(DimensionLines, RadiusKeepsOnlyTheGapForItsMarkAndIgnoresTheFilter) {
    Dimensione d(kQuotaRaggio, {{80, 0}, {120, 30}}, 50);
    d.stile.L1 = 7;
    d.stile.L3 = 6;
    d.stile.L4 = 9;
    for (GruppoLineeQuota& g : d.stile.SG)
        g.R[0] = g.R[1] = 4;
    // The range 5 to 5 lies beyond the two points, so a drawer that applied the filter here would
    // leave these segments out.
    Filtro(5, 5);
    QuotaLineeQuota(grc, d.Pronta());
    // Initial extension backward from (ds, 0) with no gap, the gap R2 of the first line at the
    // start of the first segment, none at the knee, the leg to point 2, no final extension.
    ExpectTratti(tratti, {{50, 0, 44, 0}, {54, 0, 80, 0}, {80, 0, 120, 30}});
}

TEST_F(DimensionLines, LeaderWithThreePointsDrawsThreeSegments) {
    Dimensione d(kQuotaDirettrice, {{30, 40}, {60, 40}, {60, 80}});
    d.stile.L1 = 3;
    d.stile.L3 = 10;
    d.stile.SG[0].R[1] = 5;
    d.stile.SG[0].R[0] = 7;
    d.stile.SG[1].R[0] = 7;
    QuotaLineeQuota(grc, d.Pronta());
    // The first leg has direction (0.6, 0.8). The extension of 10 runs backward to (-6, -8) and
    // the gap of 5 moves the start to (3, 4). The two R[0] gaps of 7 leave no trace at the bends,
    // and bit 4 is off, so nothing follows the last point.
    ExpectTratti(tratti, {{0, 0, -6, -8}, {3, 4, 30, 40}, {30, 40, 60, 40}, {60, 40, 60, 80}});
}

TEST_F(DimensionLines, ElementFilterDrawsOnlyThePassedSpans) {
    Dimensione d(kQuotaLineare, {{0, 0}, {30, 0}, {70, 0}});
    d.stile.L1 = 7;
    d.stile.L3 = d.stile.L4 = 5;
    // A span belongs to the point at its end: element 3 passes the span from 30 to 70 and the
    // final extension, but neither the span before it nor the initial extension.
    Filtro(3, 3);
    QuotaLineeQuota(grc, d.Pronta());
    ExpectTratti(tratti, {{30, 0, 70, 0}, {70, 0, 75, 0}});
}

TEST_F(DimensionLines, PublicMiddlePartsHonourTheMiddleBitAndTheGroupNumbers) {
    Dimensione d(kQuotaLineare, {});
    d.stile.L1 = 2;
    d.stile.SG[0].R[1] = 2;
    d.stile.SG[2].R[0] = 3;
    d.Pronta();
    // Group numbers count from 1, so 1 and 3 select SG[0] and SG[2]. The final argument is the
    // sign of the gaps: with -1 they lengthen the segment, from 10 - 2 = 8 to 10 + 50 + 3 = 63.
    QuotaTrattoIntermedio(grc, 1, d.o.fissa, 3, 10, 10, 0, 1, 50, -1);
    ExpectTratti(tratti, {{10, 8, 10, 63}});
    Clear();
    // Groups 0 and 4 lie outside the three that exist, so neither call may produce anything.
    QuotaTrattoIntermedio(grc, 0, d.o.fissa, 3, 10, 10, 0, 1, 50, 1);
    QuotaArcoIntermedio(grc, 1, d.o.fissa, 4, 10, 0, 1, 1);
    EXPECT_TRUE(tratti.empty());
    EXPECT_TRUE(archi.empty());
    // The bits 1 and 4 without 2 switch the middle parts off. Pronta has to run again after the
    // style change, before the drawers read d.o.
    d.stile.L1 = 5;
    d.Pronta();
    QuotaTrattoIntermedio(grc, 1, d.o.fissa, 3, 10, 10, 0, 1, 50, 1);
    QuotaArcoIntermedio(grc, 1, d.o.fissa, 3, 10, 0, 1, 1);
    EXPECT_TRUE(tratti.empty());
    EXPECT_TRUE(archi.empty());
}

TEST_F(DimensionLines, DimensionLineTakesItsWidthAndColoursOnTheCanvas) {
    Dimensione d(kQuotaLineare, {{20, 0}, {150, 0}}, 0, {0, 100, 0});
    d.stile.L1 = 2;
    d.stile.L2 = 250; // 0.051 + 0.149 = 0.2 of D = 20 units wide
    d.stile.L7 = 0;
    d.stile.L8 = RGB(0, 0, 255);
    d.stile.L9 = RGB(0, 0, 255);
    SetField<int32_t>(grc, kGRCModoColore, 1);
    QuotaLineeQuota(grc, d.Pronta());
    EXPECT_EQ(Field<int32_t>(grc, kGRCColorePenna), RGB(0, 0, 255));
    EXPECT_EQ(Field<int32_t>(grc, kGRCTipoLinea), kLineaContinuaSpessa);
    // A width of 20 reaches 10 units to each side of row 99, so 8 rows away is inked and 14 rows
    // away is not.
    EXPECT_EQ(Pixel(80, 99 - 8), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(80, 99 + 8), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(80, 99 - 14), kWhite);
}

TEST_F(DimensionLines, StoppedPassDrawsNothing) {
    Dimensione d(kQuotaLineare, {{0, 10}, {30, 10}});
    d.stile.L1 = 7;
    // The style asks for both kinds of lines, so an empty result comes from the stop flag and not
    // from a style with nothing to draw.
    d.stile.SG[0].ME = d.stile.SG[2].ME = 3;
    d.stile.SG[0].L3 = d.stile.SG[2].L3 = 5;
    SetField<int32_t>(grc, kGRCStop, 1);
    QuotaLineeQuota(grc, d.Pronta());
    QuotaLineeEstensione(grc, d.o);
    EXPECT_TRUE(tratti.empty());
    EXPECT_EQ(Inked(), 0);
}

// Extension lines.

TEST_F(DimensionLines, ExtensionPartsBeyondAndTowardThePoint) {
    struct Caso {
        const char* name;
        double yp;
        uint8_t me;
        int8_t l4;
        Tratto beyond, toward;
    };
    // Line 1 of a two-point chain at x = 20; L2 5, L3 12, R3 1, R4 2.
    const Caso cases[] = {
        {"above", 30, 3, 0, {20, -1, 20, -5}, {20, 2, 20, 12}},
        {"below", -30, 3, 0, {20, 1, 20, 5}, {20, -2, 20, -12}},
        {"automatic to the point", 30, 3 | 4, 0, {20, -1, 20, -5}, {20, 2, 20, 30}},
        {"automatic, negative correction leaves a gap", 30, 3 | 4, -4, {20, -1, 20, -5}, {20, 2, 20, 26}},
        {"automatic below", -30, 3 | 4, 5, {20, 1, 20, 5}, {20, -2, 20, -35}},
    };
    for (const Caso& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Dimensione d(kQuotaLineare, {{20, c.yp}, {90, 0}});
        GruppoLineeQuota& g = d.stile.SG[0];
        g.ME = c.me;
        g.L2 = 5;
        g.L3 = 12;
        g.L4 = c.l4;
        g.R[2] = 1;
        g.R[3] = 2;
        QuotaLineeEstensione(grc, d.Pronta());
        ExpectTratti(tratti, {c.beyond, c.toward});
    }
}

TEST_F(DimensionLines, ChainUsesFirstIntermediateAndLastGroups) {
    Dimensione d(kQuotaLineare, {{10, 20}, {40, 20}, {70, 20}});
    // Lengths 10, 20 and 30 identify the group each line was taken from.
    for (int32_t k = 0; k < 3; ++k) {
        d.stile.SG[k].ME = 2;
        d.stile.SG[k].L3 = static_cast<uint8_t>(10 * (k + 1));
    }
    QuotaLineeEstensione(grc, d.Pronta());
    ExpectTratti(tratti, {{10, 0, 10, 10}, {40, 0, 40, 20}, {70, 0, 70, 30}});
}

TEST_F(DimensionLines, AngularExtensionRunsAlongTheRadiusToThePoint) {
    Dimensione d(kQuotaAngolare, {{20, 0}, {70, kPi / 2}}, 50);
    for (GruppoLineeQuota& g : d.stile.SG) {
        // Bit 4 replaces L3, so the toward part ends at the point's radius: 50 to 20 for the
        // first, 50 to 70 for the second. The part beyond runs the opposite way, to 55 and to 45.
        g.ME = 1 | 2 | 4;
        g.L2 = 5;
    }
    QuotaLineeEstensione(grc, d.Pronta());
    // Point 1 inside the arc: toward it inward; point 2 outside: outward.
    ExpectTratti(tratti, {{50, 0, 55, 0}, {50, 0, 20, 0}, {0, 50, 0, 45}, {0, 50, 0, 70}});
}

TEST_F(DimensionLines, OrdinateGroupsByPosition) {
    Dimensione d(kQuotaCoordinata, {{0, 10}, {20, 10}, {40, 10}});
    for (int32_t k = 0; k < 3; ++k) {
        d.stile.SG[k].ME = 2;
        // Lengths 1, 2 and 3 tell the groups apart, as in the chain; the first point, at x = 0,
        // gets a line too.
        d.stile.SG[k].L3 = static_cast<uint8_t>(k + 1);
    }
    QuotaLineeEstensione(grc, d.Pronta());
    ExpectTratti(tratti, {{0, 0, 0, 1}, {20, 0, 20, 2}, {40, 0, 40, 3}});
}

TEST_F(DimensionLines, BaselineFirstLineNeverTakesTheAutomaticLength) {
    Dimensione d(kQuotaLineareBase, {{30, -10}, {60, -10}});
    d.stile.L5 = 10; // 20 units
    for (GruppoLineeQuota& g : d.stile.SG) {
        g.ME = 2 | 4;
        g.L3 = 7;
    }
    QuotaLineeEstensione(grc, d.Pronta());
    // Each dimension has a line at the base and one at its point. The base line keeps the fixed
    // length 7 despite bit 4: up to 7 on the first level, and from 20 down to 13 on the second.
    // The lines at the points reach y = -10 from either level.
    ExpectTratti(tratti, {{0, 0, 0, 7}, {30, 0, 30, -10}, {0, 20, 0, 13}, {60, 20, 60, -10}});
}

TEST_F(DimensionLines, AngularBaselineLinesFromTheCentreAndThePoint) {
    Dimensione d(kQuotaAngolareBase, {{20, kPi / 2}}, 50);
    for (GruppoLineeQuota& g : d.stile.SG) {
        g.ME = 2 | 4;
        g.L3 = 10;
    }
    QuotaLineeEstensione(grc, d.Pronta());
    // The line at angle 0 has the fixed length 10 toward the centre, 50 to 40. The line at the
    // point's angle takes the automatic length and ends at radius 20.
    ExpectTratti(tratti, {{50, 0, 40, 0}, {0, 50, 0, 20}});
}

TEST_F(DimensionLines, ExtensionLineTakesItsGroupsColourAndWidthOnTheCanvas) {
    Dimensione d(kQuotaLineare, {{50, 100}, {120, 100}}, 0, {0, 40, 0});
    d.stile.SG[0].ME = d.stile.SG[2].ME = 2 | 4;
    d.stile.SG[0].C1 = d.stile.SG[0].C2 = RGB(255, 0, 0);
    d.stile.SG[2].C1 = d.stile.SG[2].C2 = RGB(0, 160, 0);
    d.stile.SG[2].L1 = 150; // 0.051 + 0.049 = 0.1 of D = 10 units wide
    SetField<int32_t>(grc, kGRCModoColore, 1);
    QuotaLineeEstensione(grc, d.Pronta());
    // The lines climb from y = 40 to y = 140, so y = 90 is well inside both. The first is thin and
    // leaves column 51 white; the second is 10 wide and covers 5 columns to each side of 120,
    // which takes in 124 but not 127.
    EXPECT_EQ(Pixel(50, 199 - 90), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(51, 199 - 90), kWhite);
    EXPECT_EQ(Pixel(120, 199 - 90), RGB(0, 160, 0));
    EXPECT_EQ(Pixel(124, 199 - 90), RGB(0, 160, 0));
    EXPECT_EQ(Pixel(127, 199 - 90), kWhite);
}

TEST_F(DimensionLines, RadiusDiameterAndLeaderHaveNoExtensionLines) {
    // Both parts are switched on with a length, so the kind alone keeps the lines away. Nothing is
    // cleared between the kinds, and the one check at the end covers all three.
    for (int32_t kind : {kQuotaRaggio, kQuotaDiametro, kQuotaDirettrice}) {
        Dimensione d(kind, {{30, 0}, {50, 20}}, 10);
        for (GruppoLineeQuota& g : d.stile.SG)
            g.ME = 3, g.L2 = g.L3 = 5;
        QuotaLineeEstensione(grc, d.Pronta());
    }
    EXPECT_TRUE(tratti.empty());
}

TEST_F(DimensionLines, PointCountBeyondTheListStopsAtTheLastReadablePoint) {
    testsupport::FatalErrorRecorder fatal;
    Dimensione d(kQuotaLineare, {{0, 0}, {30, 0}});
    d.stile.L1 = 2;
    const int32_t huge = 1 << 30;
    // Pronta comes before the overwrite, so that the false count is what the drawers find. It is
    // written at offset 112 of the fixed part, while the list still holds two points, between
    // which there is a single span.
    d.Pronta();
    std::memcpy(d.o.fissa + 112, &huge, 4);
    QuotaLineeQuota(grc, d.o);
    QuotaLineeEstensione(grc, d.o);
    EXPECT_LE(tratti.size(), 1u);
}

TEST_F(DimensionLines, ObjectWithoutAWholeFixedPartIsLeftAlone) {
    Dimensione d(kQuotaLineare, {{0, 0}, {30, 0}});
    d.stile.L1 = 2;
    d.Pronta();
    // Each call has one thing wrong: first a fixed part of 700 bytes, short of the 756 put back
    // afterwards, then a foreign type. The right type is restored before d goes out of scope.
    d.o.dimFissa = 700;
    QuotaLineeQuota(grc, d.o);
    d.o.dimFissa = 756;
    d.o.tipo = kTipoRetta;
    QuotaLineeQuota(grc, d.o);
    d.o.tipo = kTipoQuota;
    EXPECT_TRUE(tratti.empty());
}

TEST_F(DimensionLines, SpanWithAPointThatIsNotANumberIsSkipped) {
    // Both spans touch the middle point, so neither can be drawn. The second dimension has usable
    // points but an infinite radius, which must drop the arc in the same way.
    Dimensione d(kQuotaLineare, {{0, 0}, {std::nan(""), 0}, {70, 0}});
    d.stile.L1 = 2;
    QuotaLineeQuota(grc, d.Pronta());
    EXPECT_TRUE(tratti.empty());
    Dimensione a(kQuotaAngolare, {{10, 0}, {10, 1}}, HUGE_VAL);
    a.stile.L1 = 2;
    QuotaLineeQuota(grc, a.Pronta());
    EXPECT_TRUE(archi.empty());
}

TEST_F(DimensionLines, UnusableNumbersDrawWithoutHarm) {
    testsupport::FatalErrorRecorder fatal;
    const double nan = std::nan(""), inf = HUGE_VAL;
    // The last two values, 0 and 255, are passed beside the named kinds to cover kind bytes
    // outside that set.
    for (int32_t kind : {kQuotaLineare, kQuotaAngolare, kQuotaCoordinata, kQuotaRaggio, kQuotaDiametro,
                         kQuotaDirettrice, kQuotaLineareBase, kQuotaAngolareBase, 0, 255}) {
        for (double big : {nan, inf}) {
            // 1e308 is finite but close to the largest double, so squaring it or scaling it up
            // overflows to infinity. A check on the input coordinates alone would let such a
            // result through.
            Dimensione d(kind, {{big, 1}, {2, big}, {1e308, -1e308}}, big);
            d.stile.dm = big;
            d.stile.L1 = 7;
            d.stile.L2 = d.stile.L3 = d.stile.L4 = 255;
            // L5 is read as signed, so 128 stands for -128, the lowest step count.
            d.stile.L5 = 128;
            d.stile.L7 = 3;
            for (GruppoLineeQuota& g : d.stile.SG) {
                g.ME = 7;
                g.L1 = 255;
                g.L2 = g.L3 = 255;
                g.L4 = -128;
                g.R[0] = g.R[1] = g.R[2] = g.R[3] = 255;
            }
            QuotaLineeEstensione(grc, d.Pronta());
            QuotaLineeQuota(grc, d.o);
        }
    }
    // Nothing is reported as a fault of the program, and no line or arc handed to the drawing
    // holds a value that is not a finite number.
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    // The lists are not cleared between kinds, so these loops cover what all the combinations
    // above produced.
    for (const Tratto& t : tratti)
        EXPECT_TRUE(std::isfinite(t.x1) && std::isfinite(t.y1) && std::isfinite(t.x2) && std::isfinite(t.y2))
            << t.x1 << ", " << t.y1 << " - " << t.x2 << ", " << t.y2;
    for (const Arco& a : archi)
        EXPECT_TRUE(std::isfinite(a.r) && std::isfinite(a.start) && std::isfinite(a.sweep))
            << a.r << ", " << a.start << ", " << a.sweep;
}

// What the extents take of the lines: the same segments and arcs as the two drawers hand to the
// drawing, for every kind and with every element (the element filter left aside), and nothing
// drawn.
TEST_F(DimensionLines, TheLinesHandedToTheExtentsAreTheLinesDrawn) {
    const struct Caso {
        const char* what;
        int32_t kind;
        std::vector<std::pair<double, double>> points;
        double ds;
    } cases[] = {
        {"linear chain", kQuotaLineare, {{20, 10}, {60, 30}, {150, -5}}, 0},
        {"coordinate", kQuotaCoordinata, {{0, 20}, {40, 10}}, 0},
        {"linear from a base line", kQuotaLineareBase, {{30, 10}, {90, 20}}, 0},
        {"angular chain", kQuotaAngolare, {{30, 0.2}, {60, 1.2}}, 50},
        {"angular from a base line", kQuotaAngolareBase, {{30, 0.4}, {60, 1.4}}, 50},
        {"radius", kQuotaRaggio, {{70, 0}, {90, 20}}, 50},
        {"diameter", kQuotaDiametro, {{70, 0}, {90, 20}}, 50},
        {"leader", kQuotaDirettrice, {{30, 30}, {60, 30}}, 0},
    };
    for (const Caso& c : cases) {
        SCOPED_TRACE(c.what);
        Dimensione d(c.kind, c.points, c.ds, {20, 100, 0});
        d.stile.L1 = 7;
        d.stile.L3 = 8;
        d.stile.L4 = 6;
        d.stile.L5 = 20;
        for (GruppoLineeQuota& g : d.stile.SG) {
            g.ME = 7;
            g.L2 = 9;
            g.L3 = 4;
            g.L4 = 3;
            g.R[0] = g.R[1] = 1;
        }
        Clear();
        // Extension lines are drawn before dimension lines because QuotaTratti hands them over in
        // that order and ExpectTratti compares by position.
        QuotaLineeEstensione(grc, d.Pronta());
        QuotaLineeQuota(grc, d.o);
        // Copied, since the same lists are emptied and filled again by QuotaTratti through the
        // same observer.
        const std::vector<Tratto> drawn = tratti;
        const std::vector<Arco> arcs = archi;
        // Without this, two empty lists would count as agreement.
        ASSERT_FALSE(drawn.empty());
        Clear();
        // The canvas keeps the ink of the cases before, so the comparison is with the count at
        // this moment and not with zero.
        const int32_t inked = Inked();
        QuotaTratti(d.o, observer);
        ExpectTratti(tratti, drawn);
        ASSERT_EQ(archi.size(), arcs.size());
        for (size_t i = 0; i < arcs.size(); ++i) {
            EXPECT_NEAR(archi[i].r, arcs[i].r, 1e-9);
            EXPECT_NEAR(archi[i].start, arcs[i].start, 1e-9);
            EXPECT_NEAR(archi[i].sweep, arcs[i].sweep, 1e-9);
        }
        EXPECT_EQ(Inked(), inked) << "nothing is drawn for the extents";
    }
}

} // namespace

} // namespace dimension_lines_test
