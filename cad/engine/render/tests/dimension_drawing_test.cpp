/*
 * Checks dimension drawing at two levels: the primitives that place a segment, an arc or a
 * rectangle in a turned frame, and whole dimensions drawn by Quota. Both fixtures install an
 * observer that is called for lines passed to the line drawers, and put the earlier one back
 * afterwards. The first records points and compares them with hand-computed positions. The second
 * samples the clipping and the saved device context states while drawing is under way, which shows
 * whether lines are cut out behind the text boxes. Pixels are then probed to confirm the ink
 * itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/curve_drawers.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/dimension_drawing.h"
#include "cad/engine/render/dimension_texts.h"
#include "cad/engine/render/tests/dimension_objects.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/tests/render_fixture.h"

namespace dimension_drawing_test {

namespace {

using dimtest::QuotaProva;
using dimtest::StileProva;
using rendertest::Canvas;
using rendertest::kSide;
using rendertest::SetField;

constexpr double kPi = std::numbers::pi;
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct Tratto {
    std::vector<Vettore3> points;
    int32_t closed;
};

// A canvas with a thin black pen that records what the dimension primitives hand to the line
// drawers.
class DimensionPrimitives : public Canvas {
  protected:
    void SetUp() override {
        Canvas::SetUp();
        SetModeDraw(grc, kModoOggetti);
        SetField<int32_t>(grc, kGRCColorePenna, 0);
        SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
        CreatePenLine(grc, pen);
        OsservatoreCurve observer;
        observer.linea = [](void* c, const Vettore3* p, int32_t n, int32_t closed) {
            static_cast<DimensionPrimitives*>(c)->tratti.push_back({std::vector<Vettore3>(p, p + n), closed});
        };
        // The lambda captures nothing and reaches the fixture through context. SetOsservatoreCurve
        // takes no grc, so the earlier observer is kept and restored in TearDown; left in place,
        // this one would point to a destroyed fixture.
        observer.context = this;
        before = SetOsservatoreCurve(observer);
    }
    void TearDown() override {
        SetOsservatoreCurve(before);
        DeletePenLine(grc, pen);
        Canvas::TearDown();
    }
    // Looks at the 3 by 3 pixels around the rounded world point and skips those off the canvas. A
    // false result therefore means that the nearest ink is more than one pixel away in x or y.
    bool InkNear(double x, double y) const {
        const auto px = static_cast<int32_t>(std::lround(x)), py = 199 - static_cast<int32_t>(std::lround(y));
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t X = px + dx, Y = py + dy;
                if (X >= 0 && X < rendertest::kSide && Y >= 0 && Y < rendertest::kSide && Pixel(X, Y) != kWhite)
                    return true;
            }
        return false;
    }
    static MatriceRotazione Turned(double angle) {
        MatriceRotazione m;
        MatRotazLA(m, angle, 1);
        return m;
    }

    PennaLinea pen;
    OsservatoreCurve before;
    std::vector<Tratto> tratti;
};

// Leaves z uncompared. The tolerance is needed because cos(pi / 2) is not exactly 0 in floating
// point.
void ExpectNear(const Vettore3& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// A frame point (x, y) lands on (100 - y, 20 + x) here, so (10, 5) becomes (95, 30) and (60, 5)
// becomes (95, 80). Ink at x = 100 would mean that the frame y of 5 was dropped.
TEST_F(DimensionPrimitives, SegmentIsDrawnFromAndToTheFramePointsOfATurnedFrame) {
    // Frame at (100, 20) turned a quarter: frame x runs up, frame y runs left.
    QuotaLinea(grc, Vettore3{100, 20, 0}, Turned(kPi / 2), 10, 5, 60, 5);
    ASSERT_EQ(tratti.size(), 1u);
    ASSERT_EQ(tratti[0].points.size(), 2u);
    ExpectNear(tratti[0].points[0], 95, 30);
    ExpectNear(tratti[0].points[1], 95, 80);
    EXPECT_TRUE(InkNear(95, 55));
    EXPECT_FALSE(InkNear(100, 55));
}

TEST_F(DimensionPrimitives, ArcRunsAboutTheFrameOriginFromStartOverTheSweep) {
    QuotaArco(grc, Vettore3{100, 100, 0}, Turned(0), 50, 0, kPi / 2);
    ASSERT_EQ(tratti.size(), 1u);
    const std::vector<Vettore3>& p = tratti[0].points;
    ASSERT_GE(p.size(), 3u);
    ExpectNear(p.front(), 150, 100);
    ExpectNear(p.back(), 100, 150);
    // Points between the ends must lie on the circle too, at distance 50 from the frame origin.
    for (const Vettore3& q : p)
        EXPECT_NEAR(std::hypot(q.x - 100, q.y - 100), 50, 1e-9);
    EXPECT_TRUE(InkNear(100 + 50 * std::cos(kPi / 4), 100 + 50 * std::sin(kPi / 4)));
    // A clockwise sweep runs below the x axis.
    tratti.clear();
    QuotaArco(grc, Vettore3{100, 100, 0}, Turned(0), 30, 0, -kPi / 2);
    ASSERT_EQ(tratti.size(), 1u);
    ExpectNear(tratti[0].points.back(), 100, 70);
}

// The corner is at (20 + 30, 20 + 10) = (50, 30). After the quarter turn the width of 40 runs up
// to (50, 70) and the height of 20 runs left to (30, 70). The fourth side is not a repeated point:
// four points are passed with a closed value of 2.
TEST_F(DimensionPrimitives, RectangleIsTurnedAboutItsLowerLeftCornerInTheFrame) {
    // Frame at (20, 20) unturned; rectangle at (30, 10) of the frame, turned a quarter.
    QuotaRiquadro(grc, Vettore3{20, 20, 0}, Turned(0), 30, 10, kPi / 2, 40, 20);
    ASSERT_EQ(tratti.size(), 1u);
    const std::vector<Vettore3>& p = tratti[0].points;
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(tratti[0].closed, 2);
    ExpectNear(p[0], 50, 30);
    ExpectNear(p[1], 50, 70);
    ExpectNear(p[2], 30, 70);
    ExpectNear(p[3], 30, 30);
    EXPECT_TRUE(InkNear(50, 50));
    EXPECT_TRUE(InkNear(40, 70));
    EXPECT_FALSE(InkNear(40, 50));
}

// The line kind and width change after SetUp and no new pen is made, so the drawers have to take
// them from grc at the time of the call. A thin line would ink y = 100 alone and miss both probes
// at 97 and 103.
TEST_F(DimensionPrimitives, PrimitivesFollowTheThickLineKindOfThePenState) {
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSpessa);
    SetField<double>(grc, kGRCSpessore, 9.0);
    SetField<int32_t>(grc, kGRCModoRiempimento, 1);
    QuotaLinea(grc, Vettore3{0, 0, 0}, Turned(0), 20, 100, 180, 100);
    // A band nine units wide: ink three units off the axis on both sides.
    EXPECT_TRUE(InkNear(100, 103));
    EXPECT_TRUE(InkNear(100, 97));
    EXPECT_FALSE(InkNear(100, 110));
}

// --- Whole dimensions ---------------------------------------------------------------------------

// A canvas drawing dimensions in their own colours on white; every line handed to the line
// drawers records whether a probe point was visible through the clip then and how many device
// context states were saved.
class DimensionWhole : public Canvas {
  protected:
    void SetUp() override {
        Canvas::SetUp();
        SetField<int32_t>(grc, rendertest::Stored(kGRCColoreSfondo), 0xFFFFFF);
        SetModeDraw(grc, kModoOggetti);
        OsservatoreCurve observer;
        observer.linea = [](void* c, const Vettore3*, int32_t, int32_t) {
            auto* self = static_cast<DimensionWhole*>(c);
            self->visible.push_back(PtVisible(self->dc, self->probeX, self->probeY) != 0);
            // SaveDC returns the level of the state it has just saved: 1 when nothing was saved
            // before, 2 when one state already was. Restoring at once keeps the measurement from
            // changing the depth it measures.
            const int32_t level = SaveDC(self->dc);
            RestoreDC(self->dc, level);
            self->levels.push_back(level);
        };
        observer.context = this;
        before = SetOsservatoreCurve(observer);
    }
    void TearDown() override {
        SetOsservatoreCurve(before);
        Canvas::TearDown();
    }
    // Sets the probe at the world point (x, y).
    void Probe(double x, double y) {
        // The observer reads the probe while lines are being drawn, so it has to be set before
        // Quota is called.
        probeX = static_cast<int32_t>(std::lround(x));
        probeY = kSide - 1 - static_cast<int32_t>(std::lround(y));
    }
    bool InkNear(double x, double y) const {
        const auto px = static_cast<int32_t>(std::lround(x)), py = kSide - 1 - static_cast<int32_t>(std::lround(y));
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (Pixel(px + dx, py + dy) != kWhite) return true;
        return false;
    }
    // Inked pixels within the world rectangle (x0, y0)-(x1, y1).
    int32_t InkIn(double x0, double y0, double x1, double y1) const {
        int32_t count = 0;
        for (int32_t py = 0; py < kSide; ++py)
            for (int32_t px = 0; px < kSide; ++px) {
                const double x = px, y = kSide - 1 - py;
                if (x >= x0 && x <= x1 && y >= y0 && y <= y1 && Pixel(px, py) != kWhite) ++count;
            }
        return count;
    }
    // The text boxes of a dimension as Quota computes them.
    std::vector<BoxQuota> Boxes(QuotaProva& q) {
        // QuotaBox gets only a pointer, so the array is sized beforehand to one box per element.
        // Index 1 is the element added by the second Punto call, which carries the text in these
        // tests.
        std::vector<BoxQuota> boxes(static_cast<size_t>(NumeroElementiQuota(q.o)));
        QuotaBox(grc, q.o, boxes.data());
        return boxes;
    }

    OsservatoreCurve before;
    std::vector<bool> visible;
    std::vector<int32_t> levels;
    int32_t probeX = 0, probeY = 0;
};

// A linear dimension at (20, 100) over 150 units, its points 30 below the dimension line, whose
// text is a row of blanks: a box that inks nothing, centred on the line.
RecordStileQuota StileTaglio(uint8_t cut) {
    RecordStileQuota s = StileProva();
    s.T2 = cut;
    s.T3 = 0;
    s.T4 = 15;
    return s;
}

// The text is centred at x = 20 + 150 / 2 = 95. As its blanks leave no ink, white there proves
// that the line is cut, while ink 4 units beyond either edge of the box proves that it is cut no
// further than needed.
TEST_F(DimensionWhole, LinesAreCutBehindTheTextBoxes) {
    QuotaProva q(kQuotaLineare, 0, StileTaglio(1), Vettore3{20, 100, 0});
    q.Punto(0, -30).Punto(150, -30, u"          ");
    const BoxQuota box = Boxes(q)[1];
    ASSERT_GT(box.larghezza, 10);
    Probe(20 + 75, 100);
    Quota(grc, q.o);
    EXPECT_FALSE(InkNear(95, 100)) << "the dimension line is cut under the text";
    EXPECT_TRUE(InkNear(20 + 75 - box.larghezza / 2 - 4, 100));
    EXPECT_TRUE(InkNear(20 + 75 + box.larghezza / 2 + 4, 100));
    // Without any recorded line the loop below would pass without checking anything.
    ASSERT_FALSE(visible.empty());
    for (size_t i = 0; i < visible.size(); ++i) {
        EXPECT_FALSE(visible[i]) << i;
        EXPECT_EQ(levels[i], 2) << i << ": one state saved under the clip";
    }
    // The state is put back: the probe is visible again and nothing stays saved.
    EXPECT_TRUE(PtVisible(dc, probeX, probeY));
    // A level of 1 means that the state Quota saved for its clip has been restored. This call
    // itself leaves a state saved, so it comes last.
    EXPECT_EQ(SaveDC(dc), 1);
}

TEST_F(DimensionWhole, LinesRunThroughTheTextWhenTheStyleDoesNotCut) {
    QuotaProva q(kQuotaLineare, 0, StileTaglio(0), Vettore3{20, 100, 0});
    q.Punto(0, -30).Punto(150, -30, u"          ");
    Probe(20 + 75, 100);
    Quota(grc, q.o);
    EXPECT_TRUE(InkNear(95, 100));
    for (size_t i = 0; i < visible.size(); ++i) {
        EXPECT_TRUE(visible[i]) << i;
        EXPECT_EQ(levels[i], 1) << i;
    }
}

TEST_F(DimensionWhole, NoRegionIsSelectedWhenNoTextBoxLiesInTheRepaintBox) {
    // The only text is shifted far outside the view; another dimension has no element with a text.
    QuotaProva far(kQuotaLineare, 0, StileTaglio(1), Vettore3{20, 100, 0});
    far.Punto(0, -30).Punto(150, -30, u"          ", 5000, 0);
    QuotaProva filtered(kQuotaRaggio, 30, StileTaglio(1), Vettore3{60, 60, 0});
    filtered.Punto(60, 0).Punto(80, 30);
    Probe(95, 100);
    Quota(grc, far.o);
    ASSERT_FALSE(levels.empty());
    // The recordings of both dimensions pile up in one list. This count shows that the second one
    // drew lines as well, and the loop at the end then covers the two together.
    const size_t first = levels.size();
    SetField<int32_t>(grc, kGRCInterruzione, 1);
    SetField<int32_t>(grc, kGRCFiltroModo, 4);
    SetField<int32_t>(grc, kGRCFiltroPrimo, 1);
    SetField<int32_t>(grc, kGRCFiltroUltimo, 1);
    EXPECT_EQ(Boxes(filtered)[1].usato, 0);
    Quota(grc, filtered.o);
    EXPECT_GT(levels.size(), first);
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i], 1) << i << ": no state saved";
        EXPECT_TRUE(visible[i]) << i;
    }
}

// The text here is not the row of blanks used for the cut tests, so an empty canvas shows that
// neither lines nor text were drawn once the stop was set.
TEST_F(DimensionWhole, StoppedTestPassDrawsNothingAfterTheBoxes) {
    QuotaProva q(kQuotaLineare, 0, StileTaglio(1), Vettore3{20, 100, 0});
    q.Punto(0, -30).Punto(150, -30);
    SetField<int32_t>(grc, kGRCStop, 1);
    Quota(grc, q.o);
    EXPECT_TRUE(levels.empty());
    EXPECT_EQ(InkIn(0, 0, kSide, kSide), 0);
}

TEST_F(DimensionWhole, ObjectTooShortForADimensionIsReportedAndLeftUndrawn) {
    // The count is not tied to a grc, so it is cleared first; reports left by earlier tests would
    // otherwise be added to the one expected here.
    AzzeraDatiInutilizzabili();
    QuotaProva q(kQuotaLineare, 0, StileTaglio(1), Vettore3{20, 100, 0});
    q.Punto(0, -30).Punto(150, -30);
    q.o.dimFissa = 200;
    Quota(grc, q.o);
    EXPECT_EQ(ContaDatoInutilizzabile("Quota"), 1);
    EXPECT_EQ(InkIn(0, 0, kSide, kSide), 0);
}

struct CasoQuota {
    const char* name;
    int32_t kind;
    double ds;
    Vettore3 origin;
    // Handed to Punto in order, relative to origin. For the linear case (150, -30) from (20, 100)
    // is the world point (170, 70), and the inked point (170, 85) lies halfway up to the dimension
    // line. The angular case gives a distance and an angle in radians.
    std::vector<std::pair<double, double>> points;
    std::vector<std::pair<double, double>> inked; // world points on its lines
};

TEST_F(DimensionWhole, WholeDimensionInksItsLinesAndItsText) {
    // 15 degrees, a quarter of the way along the 60 degree arc and so away from its middle. On the
    // radius of 120 about (30, 30) this is roughly (145.9, 61.1).
    const double a = std::numbers::pi / 12;
    const CasoQuota cases[] = {
        {"linear", kQuotaLineare, 0, {20, 100, 0}, {{0, -30}, {150, -30}}, {{40, 100}, {20, 85}, {170, 85}}},
        {"angular", kQuotaAngolare, 120, {30, 30, 0}, {{100, 0}, {100, std::numbers::pi / 3}},
         {{30 + 120 * std::cos(a), 30 + 120 * std::sin(a)}, {30 + 110, 30}}},
        {"radius", kQuotaRaggio, 30, {100, 100, 0}, {{60, 0}, {80, 30}}, {{145, 100}, {170, 115}}},
        {"baseline", kQuotaLineareBase, 0, {20, 40, 0}, {{60, -20}, {150, -20}}, {{30, 40}, {30, 50}, {170, 35}}},
    };
    for (const CasoQuota& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one canvas, so it is painted white again; ink from the previous
        // dimension could satisfy the checks of this one.
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                SetPixelV(dc, x, y, kWhite);
        RecordStileQuota s = StileProva();
        s.T2 = 1;
        s.T3 = 1;
        s.T4 = 15;
        QuotaProva q(c.kind, c.ds, s, c.origin);
        for (const auto& [x, y] : c.points)
            q.Punto(x, y);
        Quota(grc, q.o);
        for (const auto& [x, y] : c.inked)
            EXPECT_TRUE(InkNear(x, y)) << x << ", " << y;
        const std::vector<BoxQuota> boxes = Boxes(q);
        int32_t texts = 0;
        for (const BoxQuota& b : boxes) {
            if (b.usato != 1) continue;
            ++texts;
            // The box's centre, whatever its turn.
            const double cx = b.x + (b.larghezza * std::cos(b.angolo) - b.altezza * std::sin(b.angolo)) / 2;
            // Half the width along the turned direction plus half the height across it. For a
            // quarter turn the centre lies half the height to the left of the box's corner and
            // half the width above it.
            const double cy = b.y + (b.larghezza * std::sin(b.angolo) + b.altezza * std::cos(b.angolo)) / 2;
            const double X = c.origin.x + cx, Y = c.origin.y + cy;
            EXPECT_GT(InkIn(X - 4, Y - 3, X + 4, Y + 3), 0) << "text at " << X << ", " << Y;
        }
        // Guards against a case in which no box is in use and the ink check on the text never
        // runs.
        EXPECT_GT(texts, 0);
    }
}

} // namespace

} // namespace dimension_drawing_test
