#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "cad/engine/render/thick_lines.h"
#include "cad/engine/render/thin_lines.h"
#include "testsupport/fatal_recorder.h"

namespace thick_lines_test {

namespace {

using rendertest::Canvas;
using rendertest::Field;
using rendertest::MakeBox;
using rendertest::SetField;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// World (x, y) lands on pixel (x, 199 - y).
int32_t Row(int32_t y) {
    return rendertest::kSide - 1 - y;
}

struct P2 {
    double x, y;
};

void ExpectPoints(const Vettore3* got, int32_t count, const std::vector<P2>& want) {
    ASSERT_EQ(count, static_cast<int32_t>(want.size()));
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "point " << i;
    }
}

double Dist(const Vettore3& p, double x, double y) {
    return std::hypot(p.x - x, p.y - y);
}

// A view record for the outline routines, which read only the caps.
class ThickOutline : public ::testing::Test {
  protected:
    void SetCaps(int32_t segmento, int32_t iniziale, int32_t finale) {
        SetField<int32_t>(grc, kGRCCapoSegmento, segmento);
        SetField<int32_t>(grc, kGRCCapoIniziale, iniziale);
        SetField<int32_t>(grc, kGRCCapoFinale, finale);
    }
    // Open outline of the records: the two sides.
    void Sides(const std::vector<PuntoSpessore>& rec, int32_t mode = kSpessoreAperto) {
        left.assign(rec.size() + 40, Vettore3{});
        right.assign(rec.size() + 40, Vettore3{});
        SpessorePoligonale(grc, rec.data(),
                           static_cast<int32_t>(rec.size()) - (mode == kSpessoreChiuso ? 1 : 0), left.data(),
                           right.data(), lc, rc, mode);
    }
    uint8_t grc[kSizeGRC] = {};
    std::vector<Vettore3> left, right;
    int32_t lc = -1, rc = -1;
};

TEST_F(ThickOutline, SegmentCornersForEveryCap) {
    // (10, 10) to (30, 10), half width 2: the normal is +y.
    const SegmentoSpessore seg{10, 10, 1, 0, 2, 30, 10, 1, 0, 2};
    struct Case {
        int32_t cap;
        std::vector<P2> corners;
    };
    const Case cases[] = {
        {kCapoPiatto, {{10, 12}, {10, 8}, {30, 8}, {30, 12}}},
        // As long as the segment plus the width.
        {kCapoQuadrato, {{8, 12}, {8, 8}, {32, 8}, {32, 12}}},
        {kCapoAppuntito, {{10, 12}, {8, 10}, {10, 8}, {30, 8}, {32, 10}, {30, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap);
        SetCaps(c.cap, 0, 0);
        Vettore3 out[kMaxPuntiSegmentoSpessore];
        int32_t count = -1;
        SpessoreSegmento(grc, seg, out, count);
        ExpectPoints(out, count, c.corners);
    }
}

TEST_F(ThickOutline, RoundSegmentCapsAreHalfCirclesOfSixteenPoints) {
    const SegmentoSpessore seg{10, 10, 1, 0, 2, 30, 10, 1, 0, 2};
    SetCaps(kCapoTondo, 0, 0);
    Vettore3 out[kMaxPuntiSegmentoSpessore];
    int32_t count = -1;
    SpessoreSegmento(grc, seg, out, count);
    ASSERT_EQ(count, 32);
    // Start: from the left side round the back to the right side; end: right side round to left.
    EXPECT_NEAR(Dist(out[0], 10, 12), 0, 1e-9);
    EXPECT_NEAR(Dist(out[15], 10, 8), 0, 1e-9);
    EXPECT_NEAR(Dist(out[16], 30, 8), 0, 1e-9);
    EXPECT_NEAR(Dist(out[31], 30, 12), 0, 1e-9);
    for (int32_t k = 0; k < 16; ++k) {
        EXPECT_NEAR(Dist(out[k], 10, 10), 2, 1e-9);
        EXPECT_LE(out[k].x, 10 + 1e-9);
        EXPECT_NEAR(Dist(out[16 + k], 30, 10), 2, 1e-9);
        EXPECT_GE(out[16 + k].x, 30 - 1e-9);
    }
}

TEST_F(ThickOutline, SegmentTapersBetweenItsTwoHalfWidths) {
    // Upwards from (0, 0) to (0, 10): the left normal is -x.
    const SegmentoSpessore seg{0, 0, 0, 1, 1, 0, 10, 0, 1, 3};
    SetCaps(kCapoPiatto, 0, 0);
    Vettore3 out[kMaxPuntiSegmentoSpessore];
    int32_t count = -1;
    SpessoreSegmento(grc, seg, out, count);
    ExpectPoints(out, count, {{-1, 0}, {1, 0}, {3, 10}, {-3, 10}});
}

TEST_F(ThickOutline, UnknownSegmentCapIsReportedAndGivesNoOutline) {
    SetCaps(9, 0, 0);
    testsupport::FatalErrorRecorder fatal;
    Vettore3 out[kMaxPuntiSegmentoSpessore];
    int32_t count = -1;
    SpessoreSegmento(grc, SegmentoSpessore{0, 0, 1, 0, 1, 5, 0, 1, 0, 1}, out, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"SpessoreSegmento"});
}

// A straight line (0, 0) to (10, 0) of half width 2 with each start and end cap.
TEST_F(ThickOutline, PolylineStartAndEndCaps) {
    const std::vector<PuntoSpessore> rec = {{0, 0, 1, 0, 2}, {10, 0, 1, 0, 2}};
    struct Case {
        int32_t iniziale, finale;
        std::vector<P2> left, right;
    };
    const Case cases[] = {
        {kCapoPiatto, kCapoPiatto, {{0, 2}, {10, 2}}, {{0, -2}, {10, -2}}},
        {kCapoQuadrato, kCapoQuadrato, {{-2, 2}, {12, 2}}, {{-2, -2}, {12, -2}}},
        {kCapoAppuntito, kCapoAppuntito, {{0, 2}, {10, 2}, {12, 0}}, {{-2, 0}, {0, -2}, {10, -2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iniziale);
        SetCaps(kCapoPiatto, c.iniziale, c.finale);
        Sides(rec);
        ExpectPoints(left.data(), lc, c.left);
        ExpectPoints(right.data(), rc, c.right);
    }
}

TEST_F(ThickOutline, RoundPolylineEndsCloseIntoHalfCircles) {
    const std::vector<PuntoSpessore> rec = {{0, 0, 1, 0, 2}, {10, 0, 1, 0, 2}};
    SetCaps(kCapoTondo, kCapoTondo, kCapoTondo);
    Sides(rec);
    // Each side: its own end point of one cap and the 15 further points of the other's arc.
    ASSERT_EQ(lc, 16);
    ASSERT_EQ(rc, 16);
    EXPECT_NEAR(Dist(left[0], 0, 2), 0, 1e-9);
    EXPECT_NEAR(Dist(right[14], 0, -2), 0, 1e-9);
    EXPECT_NEAR(Dist(right[15], 10, -2), 0, 1e-9);
    EXPECT_NEAR(Dist(left[1], 10, 2), 0, 1e-9);
    for (int32_t k = 0; k < 15; ++k) {
        EXPECT_NEAR(Dist(right[k], 0, 0), 2, 1e-9);
        EXPECT_LT(right[k].x, 1e-9);
    }
    for (int32_t k = 1; k < 16; ++k) {
        EXPECT_NEAR(Dist(left[k], 10, 0), 2, 1e-9);
        EXPECT_GT(left[k].x, 10 - 1e-9);
    }
    // The last arc point stops one step short of the right side's end point.
    const double a = std::numbers::pi / 2 - 14 * std::numbers::pi / 15;
    EXPECT_NEAR(Dist(left[15], 10 + 2 * std::cos(a), 2 * std::sin(a)), 0, 1e-9);
}

TEST_F(ThickOutline, UnknownPolylineCapsAreReportedAndEndFlat) {
    const std::vector<PuntoSpessore> rec = {{0, 0, 1, 0, 2}, {10, 0, 1, 0, 2}};
    SetCaps(kCapoPiatto, 8, 9);
    testsupport::FatalErrorRecorder fatal;
    Sides(rec);
    EXPECT_EQ(fatal.names(),
              (std::vector<std::string>{"SpessorePoligonale_StartCap", "SpessorePoligonale_EndCap"}));
    ExpectPoints(left.data(), lc, {{0, 2}, {10, 2}});
    ExpectPoints(right.data(), rc, {{0, -2}, {10, -2}});
}

TEST_F(ThickOutline, OpenVerticesAreMitred) {
    SetCaps(kCapoPiatto, kCapoPiatto, kCapoPiatto);
    const double h = 1;
    // A left turn of 90 degrees at (10, 0): inner and outer point h x sqrt(2) from the vertex.
    Sides({{0, 0, 1, 0, h}, {10, 0, 0, 1, h}, {10, 10, 0, 1, h}});
    ExpectPoints(left.data(), lc, {{0, 1}, {9, 1}, {9, 10}});
    ExpectPoints(right.data(), rc, {{0, -1}, {11, -1}, {11, 10}});
    EXPECT_NEAR(Dist(right[1], 10, 0), std::sqrt(2.0), 1e-12);

    // Collinear points and an exact reversal add no mitre.
    Sides({{0, 0, 1, 0, h}, {5, 0, 1, 0, h}, {10, 0, 1, 0, h}});
    ExpectPoints(left.data(), lc, {{0, 1}, {5, 1}, {10, 1}});
    Sides({{0, 0, 1, 0, h}, {10, 0, -1, 0, h}, {0, 0, -1, 0, h}});
    EXPECT_NEAR(Dist(left[1], 10, 1), 0, 1e-12);
    EXPECT_NEAR(Dist(right[1], 10, -1), 0, 1e-12);

    // Up to a turn of about 179.19 degrees the mitre is h x tan(turn / 2); sharper turns are
    // mitred as that one, which holds every mitre within about 141 half widths.
    struct Sharp {
        double degrees;
        double e; // distance of the mitre point along the incoming direction
    };
    const double limit = std::sqrt(1 - 0.9999 * 0.9999) / 1e-4;
    for (const Sharp c : {Sharp{179.0, std::tan(89.5 * std::numbers::pi / 180)},
                          Sharp{std::acos(-0.9999) * 180 / std::numbers::pi, limit},
                          Sharp{179.5, std::sin(179.5 * std::numbers::pi / 180) / 1e-4}}) {
        SCOPED_TRACE(c.degrees);
        const double t = c.degrees * std::numbers::pi / 180;
        Sides({{0, 0, 1, 0, h}, {10, 0, std::cos(t), std::sin(t), h}, {0, 1, std::cos(t), std::sin(t), h}});
        EXPECT_NEAR(left[1].x, 10 - c.e * h, 1e-6 * c.e);
        EXPECT_NEAR(left[1].y, h, 1e-9);
        EXPECT_LT(Dist(left[1], 10, 0), 141.5 * h);
    }
}

TEST_F(ThickOutline, FewerThanTwoRecordsIsReported) {
    SetCaps(kCapoPiatto, kCapoPiatto, kCapoPiatto);
    testsupport::FatalErrorRecorder fatal;
    Sides({{3, 4, 1, 0, 1}});
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"SpessorePoligonale"});
    // One record still ends with its two caps.
    EXPECT_EQ(lc, 2);
    fatal.clear();
    int32_t l = -1, r = -1;
    SpessorePoligonale(grc, nullptr, 0, nullptr, nullptr, l, r, kSpessoreAperto);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 0);
    SpessorePoligonale(grc, nullptr, 2, nullptr, nullptr, l, r, 3);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"SpessorePoligonale", "SpessorePoligonale"}));
}

TEST_F(ThickOutline, ClosedConstantWidthGivesTwoRingsOfNPoints) {
    SetCaps(kCapoTondo, kCapoTondo, kCapoTondo); // caps play no part in a closed line
    Sides({{0, 0, 1, 0, 1}, {10, 0, 0, 1, 1}, {10, 10, -1, 0, 1}, {0, 10, 0, -1, 1}, {0, 0, 0, -1, 1}},
          kSpessoreChiuso);
    ExpectPoints(left.data(), lc, {{1, 1}, {9, 1}, {9, 9}, {1, 9}});
    ExpectPoints(right.data(), rc, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
}

TEST_F(ThickOutline, ClosedTaperingWidthIsCutSquareAtTheFirstPoint) {
    SetCaps(kCapoPiatto, kCapoPiatto, kCapoPiatto);
    Sides({{0, 0, 1, 0, 1}, {10, 0, 0, 1, 1.5}, {10, 10, -1, 0, 2}, {0, 10, 0, -1, 2.5}, {0, 0, 0, -1, 3}},
          kSpessoreChiuso);
    ASSERT_EQ(lc, 5);
    ASSERT_EQ(rc, 5);
    // Flat at the start along its own direction, flat at the end along the closing direction.
    EXPECT_NEAR(Dist(left[0], 0, 1), 0, 1e-12);
    EXPECT_NEAR(Dist(right[0], 0, -1), 0, 1e-12);
    EXPECT_NEAR(Dist(left[4], 3, 0), 0, 1e-12);
    EXPECT_NEAR(Dist(right[4], -3, 0), 0, 1e-12);
    EXPECT_NEAR(Dist(left[1], 8.5, 1.5), 0, 1e-12);
}

// Drawing on the 200 x 200 canvas with a red pen and brush and a blue border colour.
class ThickLines : public Canvas {
  protected:
    void SetUp() override {
        Canvas::SetUp();
        SetModeDraw(grc, kModoOggetti);
        SetField<int32_t>(grc, kGRCColorePenna, static_cast<int32_t>(kRed));
        SetField<int32_t>(grc, kGRCColoreBordo, static_cast<int32_t>(kRed));
        SetField<int32_t>(grc, kGRCModoRiempimento, 1);
        SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSpessa);
        Width(10);
        Caps(kCapoPiatto);
        CreatePenLine(grc, pen);
    }
    void TearDown() override {
        DeletePenLine(grc, pen);
        Canvas::TearDown();
    }
    void Width(double w) {
        SetField<double>(grc, kGRCSpessore, w);
        SetField<int32_t>(grc, kGRCSpessoriElemento, 0);
    }
    void Tapered(double start, double end) {
        SetField<int32_t>(grc, kGRCSpessoriElemento, 1);
        SetField<double>(grc, kGRCSpessoreIniziale, start);
        SetField<double>(grc, kGRCSpessoreFinale, end);
    }
    void Caps(int32_t cap) {
        for (const int32_t at : {kGRCCapoSegmento, kGRCCapoIniziale, kGRCCapoFinale})
            SetField<int32_t>(grc, at, cap);
    }
    void Dashes(std::vector<double> values, double unit) {
        SetField<int32_t>(grc, kGRCNumeroTratti, static_cast<int32_t>(values.size()));
        for (size_t k = 0; k < values.size(); ++k)
            SetField<double>(grc, kGRCTratti + 8 * static_cast<int32_t>(k), values[k]);
        SetField<double>(grc, kGRCPassoTratteggio, unit);
        SetField<double>(grc, kGRCFaseTratteggio, 0.0);
    }
    void Clear() { PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS); }
    bool Ink(int32_t x, int32_t y) const { return Pixel(x, Row(y)) != kWhite; }
    // Sets up a pick pass over the box and clears the answer.
    void Pick(int32_t scopo, const BoxQuattroAngoli& box) {
        SetScopo(scopo);
        SetBox(kGRCBoxSelezione, box);
        SetField<int32_t>(grc, kGRCColpito, 0);
        SetField<int32_t>(grc, kGRCStop, 0);
    }
    int32_t Colpito() const { return Field<int32_t>(grc, kGRCColpito); }
    int32_t Stop() const { return Field<int32_t>(grc, kGRCStop); }

    PennaLinea pen;
};

const Vettore3 kRow[2] = {{40, 100, 0}, {160, 100, 0}};

TEST_F(ThickLines, SegmentIsFilledAcrossItsWidthAndAsLongAsItsCaps) {
    struct Case {
        int32_t cap;
        int32_t ends; // how far past each end point the ink reaches
    };
    for (const Case c :
         {Case{kCapoPiatto, 0}, Case{kCapoQuadrato, 5}, Case{kCapoTondo, 5}, Case{kCapoAppuntito, 5}}) {
        SCOPED_TRACE(c.cap);
        Clear();
        Caps(c.cap);
        DrawLine(grc, kRow);
        EXPECT_EQ(Pixel(100, Row(100)), kRed);
        EXPECT_TRUE(Ink(100, 104));
        EXPECT_TRUE(Ink(100, 96));
        EXPECT_FALSE(Ink(100, 107));
        EXPECT_FALSE(Ink(100, 93));
        EXPECT_TRUE(Ink(160 + c.ends, 100));
        EXPECT_FALSE(Ink(160 + c.ends + 2, 100));
        EXPECT_FALSE(Ink(40 - c.ends - 2, 100));
    }
}

TEST_F(ThickLines, StoredStyleWithUnknownCapAndJoinDrawsFlatWithoutFatalError) {
    RecordStileLinea style;
    InitStileLinea(style);
    style.TY = 1, style.sp = 10, style.MD = 8, style.LC = 7, style.LJ = 9;
    testsupport::FatalErrorRecorder fatal;
    StileLinea(grc, style);
    DrawLine(grc, kRow);
    const Vettore3 corner[3] = {{40, 40, 0}, {100, 40, 0}, {100, 70, 0}};
    DrawPolyline(grc, corner, 3, 1);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_TRUE(Ink(100, 100));
    EXPECT_FALSE(Ink(36, 100)); // flat: nothing beyond the end point
    EXPECT_TRUE(Ink(70, 40));
}

TEST_F(ThickLines, WithoutFillTheLineIsItsOutlineInTheBorderColour) {
    SetField<int32_t>(grc, kGRCModoRiempimento, 0);
    SetField<int32_t>(grc, kGRCColoreBordo, static_cast<int32_t>(kBlue));
    DrawLine(grc, kRow);
    EXPECT_EQ(Pixel(100, Row(100)), kWhite);
    EXPECT_EQ(Pixel(100, Row(105)), kBlue);
    EXPECT_EQ(Pixel(100, Row(95)), kBlue);
}

TEST_F(ThickLines, DispatchFollowsTheLineKind) {
    Dashes({10, -10}, 20);
    auto inkOf = [&](int32_t kind, bool polyline) {
        Clear();
        SetField<int32_t>(grc, kGRCTipoLinea, kind);
        SetField<double>(grc, kGRCFaseTratteggio, 0.0);
        if (polyline)
            DrawPolyline(grc, kRow, 2, 1);
        else
            DrawLine(grc, kRow);
        return Inked();
    };
    for (const bool polyline : {false, true}) {
        SCOPED_TRACE(polyline);
        // The thin continuous kind is the thin routine's one-pixel line.
        Clear();
        DrawLineCF(grc, kRow);
        const int32_t thin = Inked();
        EXPECT_GT(thin, 100);
        EXPECT_EQ(inkOf(kLineaContinuaSottile, polyline), thin);
        const int32_t thick = inkOf(kLineaContinuaSpessa, polyline);
        EXPECT_GT(thick, thin * 10);
        const int32_t dashedThin = inkOf(kLineaTratteggiataSottile, polyline);
        EXPECT_GT(dashedThin, thin / 3);
        EXPECT_LT(dashedThin, thin * 2 / 3);
        const int32_t dashedThick = inkOf(kLineaTratteggiataSpessa, polyline);
        EXPECT_GT(dashedThick, thick / 3);
        EXPECT_LT(dashedThick, thick * 2 / 3);
        EXPECT_EQ(inkOf(0, polyline), 0);
        EXPECT_EQ(inkOf(5, polyline), 0);
    }
}

TEST_F(ThickLines, ElementWidthsTaperAlongTheLine) {
    Tapered(2, 40);
    DrawLine(grc, kRow);
    // Half width 1 at x = 40, 20 at x = 160, 10.5 half way.
    EXPECT_FALSE(Ink(42, 104));
    EXPECT_TRUE(Ink(158, 118));
    EXPECT_TRUE(Ink(100, 109));
    EXPECT_FALSE(Ink(100, 113));

    // Along a polyline the taper runs over its whole length, the corner included.
    Clear();
    const Vettore3 l[3] = {{40, 40, 0}, {100, 40, 0}, {100, 160, 0}};
    DrawPolyline(grc, l, 3, 1);
    EXPECT_FALSE(Ink(42, 44));
    EXPECT_TRUE(Ink(100, 40));
    EXPECT_TRUE(Ink(100 + 18, 158));
    EXPECT_FALSE(Ink(100 + 22, 158));
}

TEST_F(ThickLines, RepeatedPointKeepsTheCornerWhole) {
    // Up, then left: the repeated corner must be mitred like a plain one.
    const Vettore3 plain[3] = {{100, 20, 0}, {100, 100, 0}, {20, 100, 0}};
    const Vettore3 repeated[4] = {{100, 20, 0}, {100, 100, 0}, {100, 100, 0}, {20, 100, 0}};
    Width(20);
    DrawPolyline(grc, plain, 3, 1);
    const int32_t ink = Inked();
    EXPECT_TRUE(Ink(108, 108));
    Clear();
    DrawPolyline(grc, repeated, 4, 1);
    EXPECT_EQ(Inked(), ink);
    EXPECT_TRUE(Ink(108, 108));
    EXPECT_TRUE(Ink(50, 100));
}

TEST_F(ThickLines, ClosedPolylineFillsTheBandBetweenItsRings) {
    const Vettore3 square[4] = {{40, 40, 0}, {160, 40, 0}, {160, 160, 0}, {40, 160, 0}};
    DrawPolyline(grc, square, 4, kPolilineaChiusa);
    EXPECT_TRUE(Ink(40, 100));
    EXPECT_TRUE(Ink(36, 164)); // mitred outer corner
    EXPECT_FALSE(Ink(100, 100));
    EXPECT_FALSE(Ink(30, 100));

    // A circle with tapering widths draws its ring too (cut square where the taper restarts).
    Clear();
    SetField<int32_t>(grc, kGRCTipoOggettoCorrente, kTipoCerchio);
    Tapered(4, 12);
    DrawPolyline(grc, square, 4, kPolilineaChiusa);
    EXPECT_TRUE(Ink(160, 100));
    EXPECT_FALSE(Ink(100, 100));

    // Another closed flag draws nothing.
    Clear();
    DrawPolylineCS(grc, square, 4, 3);
    EXPECT_EQ(Inked(), 0);

    // Picked, the band is the area: the middle of the square is a hole.
    SetField<int32_t>(grc, kGRCSpessoriElemento, 0);
    Pick(kScopoTocca, MakeBox(98, 98, 102, 102));
    DrawPolyline(grc, square, 4, kPolilineaChiusa);
    EXPECT_EQ(Colpito(), 0);
    Pick(kScopoTocca, MakeBox(41, 100, 43, 102));
    DrawPolyline(grc, square, 4, kPolilineaChiusa);
    EXPECT_EQ(Colpito(), 1);
}

TEST_F(ThickLines, OutlineBeyondItsRoomIsReportedButDrawnWhole) {
    // A round start cap on a line whose segment cap is flat: more points than the room allows.
    SetField<int32_t>(grc, kGRCCapoIniziale, kCapoTondo);
    const Vettore3 l[3] = {{40, 40, 0}, {100, 40, 0}, {100, 160, 0}};
    testsupport::FatalErrorRecorder fatal;
    DrawPolylineCS(grc, l, 3, 1);
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"DrawPolylineCS"});
    EXPECT_TRUE(Ink(36, 40));
    EXPECT_TRUE(Ink(100, 158));
}

TEST_F(ThickLines, PickPassesTestTheLineAsAnArea) {
    // Touching: a pick box inside the width but clear of the centre line hits.
    Pick(kScopoTocca, MakeBox(90, 102, 92, 104));
    DrawLine(grc, kRow);
    EXPECT_EQ(Colpito(), 1);
    EXPECT_EQ(Stop(), 1);
    Pick(kScopoTocca, MakeBox(90, 107, 92, 109));
    DrawLine(grc, kRow);
    EXPECT_EQ(Colpito(), 0);
    EXPECT_EQ(Stop(), 0);
    // Inside: the whole outline must lie in the pick box.
    Pick(kScopoInterno, MakeBox(30, 90, 170, 110));
    DrawLine(grc, kRow);
    EXPECT_EQ(Colpito(), 1);
    EXPECT_EQ(Stop(), 0);
    Pick(kScopoInterno, MakeBox(30, 98, 170, 102));
    DrawLine(grc, kRow);
    EXPECT_EQ(Colpito(), 0);
    EXPECT_EQ(Stop(), 1);
    // Nothing was drawn by the test passes.
    EXPECT_EQ(Inked(), 0);

    // Polylines, dashed ones too, are tested the same way.
    const Vettore3 l[3] = {{40, 40, 0}, {100, 40, 0}, {100, 160, 0}};
    Pick(kScopoTocca, MakeBox(103, 103, 104, 104));
    DrawPolyline(grc, l, 3, 1);
    EXPECT_EQ(Colpito(), 1);
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaTratteggiataSpessa);
    Dashes({10, -10}, 20);
    Pick(kScopoTocca, MakeBox(103, 45, 104, 46)); // beside a dash (0..10 up the second leg)
    DrawPolyline(grc, l, 3, 1);
    EXPECT_EQ(Colpito(), 1);
    Dashes({10, -10}, 20);
    Pick(kScopoTocca, MakeBox(103, 55, 104, 56)); // beside a gap (10..20 up)
    DrawPolyline(grc, l, 3, 1);
    EXPECT_EQ(Colpito(), 0);
}

TEST_F(ThickLines, WidthsAreScaledInsideAModuleInstanceAndPutBack) {
    // An instance drawn at twice its size doubles the width of its lines while they are drawn.
    SetField<int32_t>(grc, kGRCLivelloIstanza, 1);
    const double doubled[9] = {2, 0, 0, 0, 2, 0, 0, 0, 2};
    std::memcpy(grc + kGRCMatriceIstanza, doubled, sizeof doubled);
    for (const int32_t kind : {kLineaContinuaSpessa, kLineaTratteggiataSpessa}) {
        SCOPED_TRACE(kind);
        Clear();
        SetField<int32_t>(grc, kGRCTipoLinea, kind);
        Dashes({10, -10}, 20);
        DrawLine(grc, kRow);
        EXPECT_TRUE(Ink(45, 108));
        EXPECT_FALSE(Ink(45, 112));
        Clear();
        Dashes({10, -10}, 20);
        DrawPolyline(grc, kRow, 2, 1);
        EXPECT_TRUE(Ink(45, 108));
        EXPECT_EQ(Field<double>(grc, kGRCSpessore), 10);
    }
}

TEST_F(ThickLines, ClosedDashedPolylineDashesItsClosingSide) {
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaTratteggiataSpessa);
    Dashes({10, -10}, 20);
    const Vettore3 square[4] = {{40, 40, 0}, {160, 40, 0}, {160, 160, 0}, {40, 160, 0}};
    DrawPolyline(grc, square, 4, kPolilineaChiusa);
    // The closing side runs down from (40, 160): 360 units in, the pattern is back at its start.
    EXPECT_TRUE(Ink(40, 155));
    EXPECT_FALSE(Ink(40, 145));
    EXPECT_TRUE(Ink(40, 135));
    // Any other flag leaves it open.
    Clear();
    Dashes({10, -10}, 20);
    DrawPolyline(grc, square, 4, 7);
    EXPECT_FALSE(Ink(40, 155));
    EXPECT_TRUE(Ink(45, 40));
}

TEST_F(ThickLines, CulledSegmentOfADashedPolylineIsNotBridgedByAPendingDashThinOrThick) {
    // The first segment ends inside a dash; the second lies outside the repaint box of a partial
    // repaint, but inside the view.
    const Vettore3 points[4] = {{10, 50, 0}, {150, 50, 0}, {150, 150, 0}, {10, 150, 0}};
    for (const int32_t kind : {kLineaTratteggiataSottile, kLineaTratteggiataSpessa}) {
        SCOPED_TRACE(kind);
        Clear();
        SetField<int32_t>(grc, kGRCTipoLinea, kind);
        SetBox(kGRCBoxRidisegno, MakeBox(0, 0, 120, 199));
        Dashes({100}, 100);
        DrawPolyline(grc, points, 4, 1);
        for (int32_t y = 60; y <= 140; ++y)
            EXPECT_FALSE(Ink(150, y)) << y;
        EXPECT_TRUE(Ink(100, 50));
        EXPECT_TRUE(Ink(100, 150));
    }
}

TEST_F(ThickLines, DashesFollowThePatternAndPhase) {
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaTratteggiataSpessa);
    Dashes({10, -10}, 20);
    DrawLine(grc, kRow);
    EXPECT_TRUE(Ink(45, 100));
    EXPECT_TRUE(Ink(45, 104));
    EXPECT_FALSE(Ink(55, 100));
    EXPECT_TRUE(Ink(65, 100));
    // 120 units are 6 pattern units: the phase comes back to 0.
    EXPECT_NEAR(Field<double>(grc, kGRCFaseTratteggio), 0, 1e-12);

    // A phase of 0.25 starts the segment 5 units into the first dash.
    Clear();
    SetField<double>(grc, kGRCFaseTratteggio, 0.25);
    DrawLine(grc, kRow);
    EXPECT_TRUE(Ink(42, 100));
    EXPECT_FALSE(Ink(47, 100));
    EXPECT_TRUE(Ink(57, 100));
    EXPECT_NEAR(Field<double>(grc, kGRCFaseTratteggio), 0.25, 1e-12);
}

TEST_F(ThickLines, DashedSegmentTapersFromItsStart) {
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaTratteggiataSpessa);
    Dashes({10, -10}, 20);
    SetField<double>(grc, kGRCFaseTratteggio, 0.25);
    Tapered(4, 124); // half width 2 + x / 2 along the 120 units
    DrawLine(grc, kRow);
    // The first dash starts at the segment start with the start's half width.
    EXPECT_TRUE(Ink(40, 101));
    EXPECT_FALSE(Ink(40, 104));
    // Dashes run over 15..25, 35..45 ... from the start: at 100 along the half width is 52.
    EXPECT_TRUE(Ink(140, 150));
    EXPECT_FALSE(Ink(140, 155));
    EXPECT_FALSE(Ink(150, 100));
}

TEST_F(ThickLines, DashAcrossACornerIsOneMitredOutline) {
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaTratteggiataSpessa);
    Dashes({50, -20}, 70);
    const Vettore3 l[3] = {{20, 20, 0}, {60, 20, 0}, {60, 100, 0}};
    DrawPolyline(grc, l, 3, 1);
    // The first dash runs 40 along and 10 up: its outer corner is filled.
    EXPECT_TRUE(Ink(64, 16));
    EXPECT_TRUE(Ink(60, 28));
    EXPECT_FALSE(Ink(60, 40)); // the gap, 10 to 30 up the second leg
    EXPECT_TRUE(Ink(60, 70));
}

TEST_F(ThickLines, DashRunLongerThanItsFirstBlockIsDrawnWhole) {
    // One dash over a zigzag of 301 vertices: its run outgrows the first block of 100 records
    // and must come out as the same outline as the continuous line.
    std::vector<Vettore3> zigzag;
    for (int32_t i = 0; i <= 300; ++i)
        zigzag.push_back(Vettore3{20 + 0.5 * i, i % 2 ? 110.0 : 90.0, 0});
    Width(4);
    DrawPolyline(grc, zigzag.data(), 301, 1);
    const int32_t continuous = Inked();
    Clear();
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaTratteggiataSpessa);
    Dashes({100000, -1}, 100001);
    DrawPolyline(grc, zigzag.data(), 301, 1);
    EXPECT_EQ(Inked(), continuous);
}

TEST_F(ThickLines, DashesCloserThanAPixelAreDrawnContinuous) {
    DrawLine(grc, kRow);
    const int32_t continuous = Inked();
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaTratteggiataSpessa);
    for (const bool polyline : {false, true}) {
        Clear();
        Dashes({1e-5, -1e-5}, 2e-5);
        if (polyline)
            DrawPolyline(grc, kRow, 2, 1);
        else
            DrawLine(grc, kRow);
        EXPECT_EQ(Inked(), continuous);
    }
}

TEST_F(ThickLines, PatternWithoutLengthDrawsTheLineContinuous) {
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSpessa);
    DrawLine(grc, kRow);
    const int32_t continuous = Inked();
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaTratteggiataSpessa);
    for (const auto& pattern : {std::vector<double>{}, std::vector<double>{0, 0}}) {
        Clear();
        Dashes(pattern, 20);
        DrawLine(grc, kRow);
        EXPECT_EQ(Inked(), continuous);
        Clear();
        DrawPolyline(grc, kRow, 2, 1);
        EXPECT_EQ(Inked(), continuous);
    }
}

TEST_F(ThickLines, AStopEndsTheDashedWalk) {
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaTratteggiataSpessa);
    Dashes({10, -10}, 20);
    // Inside: the first dash outside the pick box ends the pass.
    Pick(kScopoInterno, MakeBox(30, 90, 52, 110));
    DrawPolyline(grc, kRow, 2, 1);
    EXPECT_EQ(Colpito(), 0);
    EXPECT_EQ(Stop(), 1);
    // A stop already set draws nothing.
    SetScopo(kScopoVisualizza);
    DrawLine(grc, kRow);
    DrawLineCS(grc, kRow);
    EXPECT_EQ(Inked(), 0);
}

} // namespace

} // namespace thick_lines_test
