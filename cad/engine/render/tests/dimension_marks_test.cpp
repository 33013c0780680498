/*
 * Checks the outline, placement and painting of the marks drawn on dimensions. The fixture
 * registers an observer that stores the outlines handed to the drawing in forme, so most checks
 * compare coordinates, and a few read pixels where filling matters. The first tests pass
 * parameters straight to QuotaMark_GRC_Mark; the later ones build a Dimensione, draw it with
 * QuotaMarks and reduce the recorded arrows to a tip and a direction. Pronta copies the style into
 * the object, so style changes must come before that call. Shapes pile up in forme until a test
 * clears it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cad/engine/database/view_record.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/dimension_marks.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/tests/dimension_test_object.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace dimension_marks_test {

namespace {

using dimtest::Dimensione;
using rendertest::Canvas;
using rendertest::Field;
using rendertest::SetField;

constexpr double kPi = std::numbers::pi;
constexpr COLORREF kWhite = RGB(255, 255, 255);
// The values the observer receives as its closed argument: 0 for a filled area, 1 for an open
// line, 2 for a closed outline.
constexpr int32_t kPieno = 0, kAperta = 1, kChiusa = 2;

struct Forma {
    int32_t closed;
    std::vector<Vettore3> points;
};

void ExpectPunti(const std::vector<Vettore3>& got, const std::vector<Vettore3>& want) {
    // The assertion leaves only this helper, not the calling test, but it does so before the loop
    // can index past the shorter list. The z coordinate is not compared.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "point " << i;
    }
}

// The four numbers below act as percentages of size: the 20 gives 20 units at size 100 and 40
// units at size 200.
ParametriMark Mark(int32_t type, double size, bool mirrored = false, bool filled = false) {
    ParametriMark m{};
    m.dimensione = size;
    m.tipo = type;
    m.pieno = filled ? 1 : 0;
    m.specchiato = mirrored ? 1 : 0;
    m.D[0] = 20; // A
    m.D[1] = 10; // B
    m.D[2] = 6;  // C
    m.D[3] = 4;  // E
    return m;
}

class DimensionMarks : public Canvas {
  protected:
    void SetUp() override {
        Canvas::SetUp();
        SetModeDraw(grc, kModoOggetti);
        SetField<int32_t>(grc, kGRCColorePenna, 0);
        SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
        CreatePenLine(grc, pen);
        OsservatoreMark observer;
        // The lambda captures nothing and finds the fixture through the context pointer. It copies
        // the points, so the tests can read them after the drawing call has returned.
        observer.forma = [](void* c, const Vettore3* p, int32_t n, int32_t closed) {
            static_cast<DimensionMarks*>(c)->forme.push_back({closed, std::vector<Vettore3>(p, p + n)});
        };
        observer.context = this;
        before = SetOsservatoreMark(observer);
    }
    void TearDown() override {
        // Must happen before the fixture is gone: the observer holds this as its context, and a
        // later draw would write into a destroyed object.
        SetOsservatoreMark(before);
        DeletePenLine(grc, pen);
        Canvas::TearDown();
    }
    void Disegna(const ParametriMark& m, double x = 0, double y = 0, double angle = 0) {
        const MatriceRotazione I{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        QuotaMark_GRC_Mark(grc, Vettore3{0, 0, 0}, I, x, y, angle, m);
    }
    // The tip (or centre) points of the drawn marks: the point each shape puts on X.
    std::vector<Forma> forme;
    PennaLinea pen;
    OsservatoreMark before;
};

// One mark.

TEST_F(DimensionMarks, EveryTypeHasItsVerticesAroundThePoint) {
    // A = 20, B = 10, C = 6, E = 4 (size 100), at (50, 60) pointing along +x.
    struct Caso {
        int32_t type;
        int32_t closed;
        std::vector<Vettore3> want;
    };
    // The sizes appear as offsets from (50, 60): 20 along x reaches 70, and half of 10 across
    // gives 55 and 65. In type 4 the 6 puts the rear notch at x = 56 and half of 4 spreads it to y
    // = 58 and 62. Types 5, 7 and 8 are centred on the point, so half of 20 gives 40 and 60.
    const Caso cases[] = {
        {1, kAperta, {{70, 55, 0}, {50, 60, 0}, {70, 65, 0}}},
        {2, kChiusa, {{70, 65, 0}, {50, 60, 0}, {70, 55, 0}}},
        {3, kChiusa, {{56, 60, 0}, {70, 65, 0}, {50, 60, 0}, {70, 55, 0}}},
        {4, kChiusa, {{56, 62, 0}, {70, 65, 0}, {50, 60, 0}, {70, 55, 0}, {56, 58, 0}}},
        {5, kAperta, {{40, 55, 0}, {60, 65, 0}}},
        {7, kChiusa, {{40, 55, 0}, {60, 55, 0}, {60, 65, 0}, {40, 65, 0}}},
        {8, kChiusa, {{60, 60, 0}, {50, 65, 0}, {40, 60, 0}, {50, 55, 0}}},
        {9, kChiusa, {{70, 60, 0}, {50, 65, 0}, {50, 55, 0}}},
    };
    for (const Caso& c : cases) {
        SCOPED_TRACE(c.type);
        forme.clear();
        Disegna(Mark(c.type, 100), 50, 60);
        ASSERT_EQ(forme.size(), 1u);
        EXPECT_EQ(forme[0].closed, c.closed);
        ExpectPunti(forme[0].points, c.want);
    }
}

// The radius is half of the 20, so 10. Sixteen vertices stand 22.5 degrees apart, which puts
// vertex 4 a quarter turn after vertex 0; its x also pins the sense of rotation.
TEST_F(DimensionMarks, DotIsSixteenSidedStartingInTheMarkDirection) {
    const double a = kPi / 6;
    Disegna(Mark(6, 100), 50, 60, a);
    ASSERT_EQ(forme.size(), 1u);
    EXPECT_EQ(forme[0].closed, kChiusa);
    ASSERT_EQ(forme[0].points.size(), 16u);
    EXPECT_NEAR(forme[0].points[0].x, 50 + 10 * std::cos(a), 1e-9);
    EXPECT_NEAR(forme[0].points[0].y, 60 + 10 * std::sin(a), 1e-9);
    EXPECT_NEAR(forme[0].points[4].x, 50 + 10 * std::cos(a + kPi / 2), 1e-9);
}

TEST_F(DimensionMarks, MirroringFlipsArrowsAndStrokesButNotSymmetricShapes) {
    for (int32_t type = 1; type <= 9; ++type) {
        SCOPED_TRACE(type);
        forme.clear();
        Disegna(Mark(type, 100), 50, 60);
        Disegna(Mark(type, 100, true), 50, 60);
        ASSERT_EQ(forme.size(), 2u);
        const auto& plain = forme[0].points;
        const auto& mirrored = forme[1].points;
        ASSERT_EQ(plain.size(), mirrored.size());
        // These shapes map onto themselves, but their reflected vertices would come in another
        // order. Because the loop compares index by index, the expected list is the unmirrored
        // one. For the others, 100 - x keeps the tip at 50 and moves 70 to 30.
        const bool symmetric = type == 6 || type == 7 || type == 8;
        for (size_t i = 0; i < plain.size(); ++i) {
            // Every shape that is not symmetric is reflected across the line x = 50 (u negated).
            const double want = symmetric ? plain[i].x : 100 - plain[i].x;
            EXPECT_NEAR(mirrored[i].x, want, 1e-9) << i;
            EXPECT_NEAR(mirrored[i].y, plain[i].y, 1e-9) << i;
        }
    }
}

// A negative size negates both coordinates relative to the point, while mirroring negates only the
// one along the mark. At angle 0 the vertex (70, 65) would go to (30, 55), where mirroring gives
// (30, 65).
TEST_F(DimensionMarks, NegativeSizeTurnsTheMarkHalfATurnAboutItsPoint) {
    Disegna(Mark(4, 100), 50, 60, 0.3);
    Disegna(Mark(4, -100), 50, 60, 0.3);
    ASSERT_EQ(forme.size(), 2u);
    for (size_t i = 0; i < forme[0].points.size(); ++i) {
        EXPECT_NEAR(forme[1].points[i].x - 50, -(forme[0].points[i].x - 50), 1e-9);
        EXPECT_NEAR(forme[1].points[i].y - 60, -(forme[0].points[i].y - 60), 1e-9);
    }
}

TEST_F(DimensionMarks, FilledMarkFillsThenOutlinesOnlyWhenThick) {
    struct Caso {
        const char* name;
        int32_t colourMode;
        int32_t lineKind;
        bool filled;
        std::vector<int32_t> calls;
    };
    // Colour mode 1 fills, and mode 4 leaves only the outline even if the mark asks for filling.
    // With a thin line the fill stands alone; a thick one adds the outline after it, and comparing
    // the sequences checks that order too.
    const Caso cases[] = {
        {"filled thin", 1, kLineaContinuaSottile, true, {kPieno}},
        {"filled thick", 1, kLineaContinuaSpessa, true, {kPieno, kChiusa}},
        {"filled in outline mode", 4, kLineaContinuaSottile, true, {kChiusa}},
        {"not filled", 1, kLineaContinuaSottile, false, {kChiusa}},
    };
    for (const Caso& c : cases) {
        SCOPED_TRACE(c.name);
        forme.clear();
        SetField<int32_t>(grc, kGRCModoColore, c.colourMode);
        SetField<int32_t>(grc, kGRCTipoLinea, c.lineKind);
        SetField<int32_t>(grc, kGRCModoRiempimento, 0);
        Disegna(Mark(2, 100, false, c.filled), 50, 60);
        std::vector<int32_t> calls;
        for (const Forma& f : forme)
            calls.push_back(f.closed);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(Field<int32_t>(grc, kGRCModoRiempimento), 0);
    }
}

TEST_F(DimensionMarks, FilledMarkInksItsInteriorOnTheCanvas) {
    SetField<int32_t>(grc, kGRCModoColore, 1);
    Disegna(Mark(7, 200, false, true), 100, 100);
    // A 40 x 20 box centred on (100, 100): its middle is inked, the outside not.
    EXPECT_NE(Pixel(100, 99), kWhite);
    // Pixel rows run from the top, so row 99 is world y = 100 and row 94 is y = 105. This point is
    // 15 right of and 5 above the centre, within the half sizes of 20 and 10; x = 125 is 5 beyond
    // the edge.
    EXPECT_NE(Pixel(115, 94), kWhite);
    EXPECT_EQ(Pixel(125, 99), kWhite);
    forme.clear();
    SetField<int32_t>(grc, kGRCModoColore, 4);
    Disegna(Mark(7, 200, false, true), 50, 160);
    EXPECT_EQ(Pixel(50, 39), kWhite);
}

TEST_F(DimensionMarks, TypeOutsideOneToNineIsReportedAsDamagedDataAndDrawsNothing) {
    AzzeraDatiInutilizzabili();
    for (int32_t type : {0, 10, -3}) {
        testsupport::FatalErrorRecorder fatal;
        Disegna(Mark(type, 100), 50, 60);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
    }
    EXPECT_EQ(ContaDatoInutilizzabile("QuotaMark_GRC_Mark"), 3);
    EXPECT_TRUE(forme.empty());
    EXPECT_EQ(Inked(), 0);
}

TEST_F(DimensionMarks, MarkAtAPlaceThatIsNotANumberIsSkipped) {
    Disegna(Mark(2, 100), std::nan(""), 60);
    Disegna(Mark(6, std::nan("")), 50, 60);
    EXPECT_TRUE(forme.empty());
    Disegna(Mark(2, 100), 50, 60);
    EXPECT_EQ(forme.size(), 1u);
}

TEST_F(DimensionMarks, MarkGoesThroughTheGivenFrame) {
    // The rows are the images of the frame's axes: x goes to (0, 1) and y to (-1, 0). The tip at
    // frame (30, 0) lands on (100, 50 + 30) = (100, 80), and the corner (10, 5) on (100 - 5, 50 +
    // 10) = (95, 60).
    const MatriceRotazione R{{0, 1, 0, -1, 0, 0, 0, 0, 1}}; // a quarter turn
    QuotaMark_GRC_Mark(grc, Vettore3{100, 50, 0}, R, 10, 0, 0, Mark(9, 100));
    ASSERT_EQ(forme.size(), 1u);
    ExpectPunti(forme[0].points, {{100, 80, 0}, {95, 60, 0}, {105, 60, 0}});
}

// Marks of a dimension.

// The points where each drawn mark puts its X: the tip of a closed arrow (type 2) is its second
// vertex; its opening direction tells the mirroring.
struct Posto {
    double x, y;
    double ux, uy; // unit from the tip toward the open end
};

class DimensionPlacements : public DimensionMarks {
  protected:
    // Needs three-vertex shapes with the tip at index 1 and a length above zero, or the division
    // fails. For (70, 65), (50, 60), (70, 55) the midpoint of the outer vertices is (70, 60), so
    // the direction is (20, 0) / 20 = (1, 0).
    std::vector<Posto> Posti() const {
        std::vector<Posto> out;
        for (const Forma& f : forme) {
            const Vettore3& tip = f.points[1];
            const double mx = (f.points[0].x + f.points[2].x) / 2 - tip.x;
            const double my = (f.points[0].y + f.points[2].y) / 2 - tip.y;
            const double l = std::hypot(mx, my);
            out.push_back({tip.x, tip.y, mx / l, my / l});
        }
        return out;
    }
    // Gives every group the same pair of values and both mark records type 2, the shape Posti can
    // read. The records differ in their first number, 10 against 5, so the arrow's length tells
    // which record was used.
    static void Simboli(Dimensione& d, uint8_t m1, uint8_t m2) {
        for (GruppoLineeQuota& g : d.stile.SG)
            g.M1 = m1, g.M2 = m2;
        d.stile.MK[0].TY = d.stile.MK[1].TY = 2;
        d.stile.MK[0].D[0] = 10, d.stile.MK[0].D[1] = 4;
        d.stile.MK[1].D[0] = 5, d.stile.MK[1].D[1] = 4;
    }
};

void ExpectPosti(const std::vector<Posto>& got, const std::vector<Posto>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "mark " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "mark " << i;
        EXPECT_NEAR(got[i].ux, want[i].ux, 1e-9) << "mark " << i;
        EXPECT_NEAR(got[i].uy, want[i].uy, 1e-9) << "mark " << i;
    }
}

TEST_F(DimensionPlacements, TwoPointChainMarksBothEndsWithTheFirstAndLastGroups) {
    Dimensione d(kQuotaLineare, {{20, 30}, {80, 30}});
    Simboli(d, 0, 0);
    d.stile.SG[0].M1 = 1 | 2; // first line: symbol 1, mirrored, so it opens toward -x ... inward
    d.stile.SG[2].M1 = 1;
    QuotaMarks(grc, d.Pronta());
    ExpectPosti(Posti(), {{20, 0, -1, 0}, {80, 0, 1, 0}});
}

TEST_F(DimensionPlacements, NegativeSpanAndMirrorFlagCombineByExclusiveOr) {
    struct Caso {
        double x1, x2;
        uint8_t m;
        double ux;
    };
    // Only the last group is set, so one mark appears, at x2. From 20 to 80 with value 1 it opens
    // toward +x; running from 80 to 20 or adding the bit 2 turns it over, and both together cancel
    // out.
    const Caso cases[] = {
        {20, 80, 1, 1},
        {20, 80, 3, -1},
        {80, 20, 1, -1},
        {80, 20, 3, 1},
    };
    for (const Caso& c : cases) {
        forme.clear();
        Dimensione d(kQuotaLineare, {{c.x1, 0}, {c.x2, 0}});
        Simboli(d, 0, 0);
        d.stile.SG[2].M1 = c.m;
        QuotaMarks(grc, d.Pronta());
        ExpectPosti(Posti(), {{c.x2, 0, c.ux, 0}});
    }
}

TEST_F(DimensionPlacements, ReversedDimensionTurnsEveryMarkButKeepsItsMirroring) {
    Dimensione d(kQuotaLineare, {{20, 0}, {80, 0}});
    Simboli(d, 0, 0);
    d.stile.SG[0].M1 = 3;
    d.stile.SG[2].M1 = 1;
    d.Rovescia();
    QuotaMarks(grc, d.Pronta());
    ExpectPosti(Posti(), {{20, 0, 1, 0}, {80, 0, -1, 0}});
}

TEST_F(DimensionPlacements, SymbolOneThenSymbolTwoWithTheirOwnRecords) {
    Dimensione d(kQuotaLineare, {{20, 0}, {80, 0}});
    Simboli(d, 0, 0);
    d.stile.SG[2].M1 = d.stile.SG[2].M2 = 1;
    QuotaMarks(grc, d.Pronta());
    ASSERT_EQ(forme.size(), 2u);
    // Vertex 0 lies at the open end, so its distance from the tip at 80 is the arrow's length: 10
    // with the first record, 5 with the second. The order of the shapes shows which symbol is
    // drawn first.
    EXPECT_NEAR(forme[0].points[0].x, 90, 1e-9); // A = 10 % of 100
    EXPECT_NEAR(forme[1].points[0].x, 85, 1e-9); // A = 5 %
}

TEST_F(DimensionPlacements, ChainUsesTheIntermediateGroupInside) {
    Dimensione d(kQuotaLineare, {{0, 0}, {30, 0}, {60, 0}});
    Simboli(d, 0, 0);
    d.stile.SG[1].M1 = 1;
    QuotaMarks(grc, d.Pronta());
    ExpectPosti(Posti(), {{30, 0, 1, 0}});
}

TEST_F(DimensionPlacements, AngularMarksStandOnTheArcAlongItsTangent) {
    Dimensione d(kQuotaAngolare, {{10, 0}, {10, kPi / 2}}, 50);
    Simboli(d, 1, 0);
    QuotaMarks(grc, d.Pronta());
    // At (50, 0) the tangent is +y; at (0, 50) it is -x.
    ExpectPosti(Posti(), {{50, 0, 0, 1}, {0, 50, -1, 0}});
}

TEST_F(DimensionPlacements, OrdinateLastGroupEvenForASinglePoint) {
    Dimensione d(kQuotaCoordinata, {{-40, 10}});
    Simboli(d, 0, 0);
    d.stile.SG[2].M1 = 1;
    QuotaMarks(grc, d.Pronta());
    ExpectPosti(Posti(), {{-40, 0, -1, 0}});
}

TEST_F(DimensionPlacements, RadiusMarkAtTheRadiusEvenWhenTheFilterExcludesIt) {
    for (int32_t kind : {kQuotaRaggio, kQuotaDiametro}) {
        forme.clear();
        Dimensione d(kind, {{-80, 0}, {-120, 20}}, 30);
        Simboli(d, 0, 0);
        d.stile.SG[0].M1 = 1;
        // The range 2 to 2 would drop this mark if it were filtered like the marks of a chain; it
        // is still expected at x = 30.
        SetField<int32_t>(grc, kGRCInterruzione, 3);
        SetField<int32_t>(grc, kGRCFiltroModo, 4);
        SetField<int32_t>(grc, kGRCFiltroPrimo, 2);
        SetField<int32_t>(grc, kGRCFiltroUltimo, 2);
        QuotaMarks(grc, d.Pronta());
        // The direction of the knee plays no part: only the flag mirrors.
        ExpectPosti(Posti(), {{30, 0, 1, 0}});
    }
}

TEST_F(DimensionPlacements, LeaderArrowAtTheOriginTowardTheFirstPoint) {
    Dimensione d(kQuotaDirettrice, {{30, 40}, {60, 40}});
    Simboli(d, 1, 0);
    QuotaMarks(grc, d.Pronta());
    ExpectPosti(Posti(), {{0, 0, 0.6, 0.8}});
}

TEST_F(DimensionPlacements, BaselineMarksStackAndTurnOverWhenReversed) {
    Dimensione d(kQuotaLineareBase, {{40, 0}, {-60, 0}});
    Simboli(d, 0, 0);
    d.stile.SG[0].M1 = 3;
    d.stile.SG[2].M1 = 1;
    d.stile.L5 = 10; // 20 units
    QuotaMarks(grc, d.Pronta());
    // Each element has its own line from the origin to its point, the second one 20 higher. Its
    // span to -60 is negative, so its arrows are turned compared with the first line's. Reversal
    // below turns the four arrows again and puts the second line at y = -20.
    ExpectPosti(Posti(), {{0, 0, -1, 0}, {40, 0, 1, 0}, {0, 20, 1, 0}, {-60, 20, -1, 0}});
    forme.clear();
    d.Rovescia();
    QuotaMarks(grc, d.Pronta());
    ExpectPosti(Posti(), {{0, 0, 1, 0}, {40, 0, -1, 0}, {0, -20, -1, 0}, {-60, -20, 1, 0}});
}

TEST_F(DimensionPlacements, AngularBaselineMarksOnGrowingRadii) {
    Dimensione d(kQuotaAngolareBase, {{10, kPi / 2}, {10, kPi}}, 40);
    Simboli(d, 1, 0);
    d.stile.L5 = 5; // 10 units
    QuotaMarks(grc, d.Pronta());
    ExpectPosti(Posti(), {{40, 0, 0, 1}, {0, 40, -1, 0}, {50, 0, 0, 1}, {-50, 0, 0, -1}});
}

TEST_F(DimensionPlacements, MarkTakesItsColoursWidthAndPenPerMark) {
    Dimensione d(kQuotaLineare, {{40, 100}, {160, 100}}, 0, {0, 100, 0});
    Simboli(d, 0, 0);
    d.stile.SG[0].M1 = 1 | 2;
    // The arrow runs from its tip at x = 40 back to x = 20, where it is 10 wide. At x = 25 it is
    // still 10 * 15 / 20 = 7.5 wide, so that pixel stays blank unless the inside is filled.
    d.stile.MK[0].D[0] = 20, d.stile.MK[0].D[1] = 10;
    d.stile.MK[0].MD = 1;
    d.stile.MK[0].C1 = RGB(200, 0, 0);
    d.stile.MK[0].C2 = RGB(0, 0, 200);
    SetField<int32_t>(grc, kGRCModoColore, 1);
    QuotaMarks(grc, d.Pronta());
    EXPECT_EQ(Field<int32_t>(grc, kGRCColorePenna), RGB(200, 0, 0));
    // The arrow opens toward -x from (40, 100): its inside near the open end is filled.
    EXPECT_NE(Pixel(25, 99), kWhite);
    EXPECT_EQ(Pixel(45, 99), kWhite);
}

TEST_F(DimensionPlacements, FilterAndStopLimitTheMarks) {
    Dimensione d(kQuotaLineare, {{0, 0}, {30, 0}, {60, 0}});
    Simboli(d, 1, 0);
    SetField<int32_t>(grc, kGRCInterruzione, 3);
    SetField<int32_t>(grc, kGRCFiltroModo, 4);
    SetField<int32_t>(grc, kGRCFiltroPrimo, 3);
    SetField<int32_t>(grc, kGRCFiltroUltimo, 3);
    QuotaMarks(grc, d.Pronta());
    ExpectPosti(Posti(), {{60, 0, 1, 0}});
    forme.clear();
    SetField<int32_t>(grc, kGRCInterruzione, 0);
    SetField<int32_t>(grc, kGRCStop, 1);
    // The earlier Pronta already put the style into the object. With the filter switched off, the
    // stop field alone has to suppress the marks.
    QuotaMarks(grc, d.o);
    EXPECT_TRUE(forme.empty());
}

TEST_F(DimensionPlacements, BadMarkTypeInTheStyleIsReportedPerMark) {
    testsupport::FatalErrorRecorder fatal;
    AzzeraDatiInutilizzabili();
    Dimensione d(kQuotaLineare, {{0, 0}, {30, 0}});
    Simboli(d, 1, 0);
    d.stile.MK[0].TY = 12;
    QuotaMarks(grc, d.Pronta());
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(ContaDatoInutilizzabile("QuotaMark_GRC_Mark"), 2);
    EXPECT_TRUE(forme.empty());
}

TEST_F(DimensionPlacements, UnusableNumbersDrawWithoutHarm) {
    testsupport::FatalErrorRecorder fatal;
    const double nan = std::nan(""), inf = HUGE_VAL;
    for (int32_t kind : {kQuotaLineare, kQuotaAngolare, kQuotaCoordinata, kQuotaRaggio, kQuotaDiametro,
                         kQuotaDirettrice, kQuotaLineareBase, kQuotaAngolareBase, 0, 255}) {
        for (double big : {nan, inf}) {
            // Besides NaN and infinity, 1e308 and -1e308 are finite but their difference
            // overflows, so some numbers go bad only during the calculation.
            Dimensione d(kind, {{big, 1}, {2, big}, {1e308, -1e308}}, big);
            Simboli(d, 3, 3);
            d.stile.dm = big;
            d.stile.L5 = 128;
            for (SimboloQuota& m : d.stile.MK) {
                m.TY = 6;
                m.MD = 1;
                m.SP = 255;
                m.D[0] = m.D[1] = m.D[2] = m.D[3] = 255;
            }
            QuotaMarks(grc, d.Pronta());
        }
    }
    // Nothing is reported as a fault of the program, and no mark handed to the drawing holds a
    // point that is not a finite number.
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    for (const Forma& f : forme)
        for (const Vettore3& p : f.points)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p.x << ", " << p.y;
}

} // namespace

} // namespace dimension_marks_test
