/*
 * Builds fill objects directly in their byte records, draws their hatch families and shades on the
 * test canvas, and compares the pixels with closed formulas. A test appends boundaries to the
 * fill, writes family or shade values at fixed offsets, and then calls DrawFillTratteggio or
 * DrawFillShade with a boundary position that counts from 1. The two parameter tests need no
 * canvas and check the family values converted to a given frame. The shade tests reuse the hatch
 * fixture with another fill type and a base colour taken from the view record. Pixels close to an
 * edge are mostly left unchecked, because rounding decides them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/hatch_patterns.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace hatch_patterns_test {

namespace {

using rendertest::Field;
using rendertest::SetField;

constexpr double kPi = std::numbers::pi;
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Fill fixed part: inline fill style (scale, mask, families) and the fill type byte.
constexpr int32_t kOffStile = 136;
constexpr int32_t kOffMaschera = kOffStile + 12;
// Families are 112 bytes each and start at byte 152, so family k is at 152 + 112 * (k - 1). Family
// 3, for example, is at 376.
constexpr int32_t kOffFamiglie = kOffStile + 16;
constexpr int32_t kOffTipoFill = 114;

// Copying bytes avoids any demand on the alignment of the target. The type of v decides how many
// bytes are written, so callers spell out int32_t or uint32_t where it matters.
template <typename T> void PutAt(uint8_t* at, const T& v) {
    std::memcpy(at, &v, sizeof v);
}

// An owned working object placed at origin, turned by angle about z.
struct Oggetto {
    // CreateOggettoTipo must come first, because origin and matrix are written into the fixed part
    // it sets up.
    explicit Oggetto(int32_t tipo, const Vettore3& origin = {0, 0, 0}, double angle = 0) {
        CreateOggettoTipo(o, tipo);
        MatriceRotazione m;
        MatRotazLA(m, angle, 1);
        PutAt(o.fissa + kOffOrigine, origin);
        PutAt(o.fissa + kOffMatrice, m);
    }
    // The object is released exactly once. Copying is disabled because two copies would both
    // terminate the same record.
    ~Oggetto() { TerminateOggetto(o); }
    Oggetto(const Oggetto&) = delete;
    Oggetto& operator=(const Oggetto&) = delete;
    void Real(int32_t at, double v) { PutAt(o.fissa + at, v); }
    OggettoEspanso o{};
};

// A continuous thin line family with one line per period: the width fs stays 0 from the
// initialiser. Line k passes through (tx + k * px, ty + k * py) in the direction xy, so
// Famiglia(3, 10) means horizontal lines at y = 3, 13, 23 and so on, times the style scale.
FamigliaTratteggio Famiglia(double ty, double py, double xy = 0, double tx = 0, double px = 0) {
    FamigliaTratteggio f{};
    f.TY = 1;
    f.NI = 1;
    f.NL = 1;
    f.fc = 1;
    f.tx = tx;
    f.ty = ty;
    f.px = px;
    f.py = py;
    f.xy = xy;
    return f;
}

// World (x, y) lands on pixel (x, 199 - y).
int32_t Row(int32_t y) {
    // The mapping is its own inverse: world y 10 is row 189, and row 189 is world y 10.
    return rendertest::kSide - 1 - y;
}

// Fixture with one fill in a module tied to the canvas. The fill starts without boundaries or
// families, and each test adds what it needs before drawing.
class Hatch : public rendertest::Canvas {
  protected:
    void SetUp() override {
        Canvas::SetUp();
        SetModeDraw(grc, kModoOggetti);
        SetField<int32_t>(grc, kGRCColorePenna, 0);
        SetField<int32_t>(grc, kGRCColoreBordo, 0);
        module = std::make_unique<RecordModulo>();
        module->grc = grc;
        fill = std::make_unique<Oggetto>(kTipoRiempimento);
        fill->o.fissa[kOffTipoFill] = 2;
        // With a style scale of 1 the family values are plain world units, and so pixels.
        fill->Real(kOffStile, 1.0);
    }
    void TearDown() override {
        fill.reset();
        Canvas::TearDown();
    }
    // k counts from 1. The mask bit is ORed in so that families set earlier stay in use, and a
    // second call for the same k simply replaces its values.
    void Family(int32_t k, const FamigliaTratteggio& f) {
        PutAt(fill->o.fissa + kOffFamiglie + 112 * (k - 1), f);
        uint32_t mask = 0;
        std::memcpy(&mask, fill->o.fissa + kOffMaschera, 4);
        mask |= uint32_t{1} << (k - 1);
        PutAt(fill->o.fissa + kOffMaschera, mask);
    }
    // A rectangle boundary with its lower-left corner at (x, y).
    void Rectangle(double x, double y, double w, double h) {
        // The rectangle object lives only until the end of this call, so later drawing works from
        // what FillAddObject has put into the fill.
        Oggetto r(kTipoRettangolo, {x, y, 0});
        r.Real(96, w);
        r.Real(104, h);
        FillAddObject(*module, fill->o, r.o);
    }
    void Circle(double x, double y, double radius) {
        Oggetto c(kTipoCerchio, {x, y, 0});
        c.Real(96, radius);
        FillAddObject(*module, fill->o, c.o);
    }
    // Asks for lines and cells to be cut to the boundary polygon. Without it they run over the
    // boundary's whole extent.
    void OneRegion() { fill->o.fissa[kOffRiempimentoBordo] |= kRiempimentoUnaRegione; }
    void Mirror() { fill->o.fissa[kOffRiempimentoModoOggetto] |= kModoSpecchiato; }
    // Moves the pattern only. Boundaries added before the call stay where they were in the world.
    void Place(const Vettore3& origin, double angle) {
        MatriceRotazione m;
        MatRotazLA(m, angle, 1);
        PutAt(fill->o.fissa + kOffOrigine, origin);
        PutAt(fill->o.fissa + kOffMatrice, m);
    }
    // Takes world coordinates, unlike Pixel, and counts any colour other than white as ink.
    bool Ink(int32_t x, int32_t y) const { return Pixel(x, Row(y)) != kWhite; }
    bool RowInked(int32_t y, int32_t x0, int32_t x1) const {
        for (int32_t x = x0; x <= x1; ++x)
            if (!Ink(x, y)) return false;
        return true;
    }
    bool RowBlank(int32_t y, int32_t x0, int32_t x1) const {
        for (int32_t x = x0; x <= x1; ++x)
            if (Ink(x, y)) return false;
        return true;
    }

    std::unique_ptr<RecordModulo> module;
    std::unique_ptr<Oggetto> fill;
};

// ---------------------------------------------------------------------------------------------
// Family values in a frame.

TEST(HatchParameters, FamiliesTurnMoveAndMirrorWithTheFillAgainstTheFrame) {
    struct Case {
        const char* name;
        double fillAngle, frameAngle;
        bool mirrored;
    };
    const Case cases[] = {
        {"same axes", 0, 0, false},
        {"fill turned", 0.5, 0, false},
        {"frame turned", 0, -0.3, false},
        {"both turned, mirrored", 0.7, 0.2, true},
        {"mirrored", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Oggetto fill(kTipoRiempimento, {5, 7, 0}, c.fillAngle);
        if (c.mirrored) fill.o.fissa[kOffRiempimentoModoOggetto] |= kModoSpecchiato;
        fill.Real(kOffStile, 2.0); // style scale
        // The scale of 2 doubles the lengths: offset (1, 3) becomes (2, 6), period (0.5, 4)
        // becomes (1, 8), width 0.1 becomes 0.2 and dash unit 1.5 becomes 3. The angle is not
        // scaled.
        FamigliaTratteggio f = Famiglia(/*ty*/ 3, /*py*/ 4, /*xy*/ 0.25, /*tx*/ 1, /*px*/ 0.5);
        f.fs = 0.1;
        f.fc = 1.5;
        PutAt(fill.o.fissa + kOffFamiglie + 112 * 2, f); // family 3
        // The mask value 4 is bit 2, which stands for family 3.
        PutAt(fill.o.fissa + kOffMaschera, uint32_t{4});

        MatriceRotazione axes;
        MatRotazLA(axes, c.frameAngle, 1);
        const Vettore3 origin{1, -2, 0};
        ParametriFamiglie p;
        // The marker value -99 shows afterwards which slots were written.
        for (auto& slot : p)
            for (double& v : slot)
                v = -99;
        ParametriTratteggio(fill.o, p, origin, axes);

        // Fill origin in the frame; turn of the fill against the frame.
        const double dx = 5 - 1, dy = 7 + 2;
        // The vector between the origins, (4, 9), is turned back by the frame angle to give the
        // fill origin in frame axes.
        const double cf = std::cos(c.frameAngle), sf = std::sin(c.frameAngle);
        const double x0 = dx * cf + dy * sf, y0 = -dx * sf + dy * cf;
        double t = c.fillAngle - c.frameAngle;
        const double m = c.mirrored ? -1 : 1;
        // Mirroring turns a direction t into pi - t and flips the sign of the second coordinate.
        // With equal axes t is pi, so the offset (2, 6) becomes (-2, 6) and the first two values
        // are 4 - 2 = 2 and 9 + 6 = 15.
        if (c.mirrored) t = kPi - t;
        const double G = 2, F = 6 * m, D = 1, E = 8 * m;
        EXPECT_NEAR(p[2][0], x0 + G * std::cos(t) - F * std::sin(t), 1e-12);
        EXPECT_NEAR(p[2][1], y0 + G * std::sin(t) + F * std::cos(t), 1e-12);
        EXPECT_NEAR(p[2][2], D * std::cos(t) - E * std::sin(t), 1e-12);
        EXPECT_NEAR(p[2][3], D * std::sin(t) + E * std::cos(t), 1e-12);
        EXPECT_NEAR(p[2][4], 0.25 * m + t, 1e-12);
        EXPECT_NEAR(p[2][5], 0.2, 1e-15);
        EXPECT_NEAR(p[2][6], 3.0, 1e-15);
        // Families not in use keep their slots.
        EXPECT_EQ(p[0][0], -99);
        EXPECT_EQ(p[31][6], -99);
    }
}

TEST(HatchParameters, AFillTooShortForItsStyleLeavesEverySlot) {
    OggettoEspanso small{};
    // The fill style would begin at byte 136, past the end of this record, so there is nothing to
    // read and the slots must stay as they are.
    CreateOggetto(small); // 128-byte fixed part
    ParametriFamiglie p{};
    p[0][0] = 42;
    const MatriceRotazione axes{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    ParametriTratteggio(small, p, Vettore3{0, 0, 0}, axes);
    EXPECT_EQ(p[0][0], 42);
    TerminateOggetto(small);
}

// ---------------------------------------------------------------------------------------------
// Hatch lines on the canvas.

// Horizontal lines at y = 3 + 10 k over a rectangle from y 20 to 180: the first line lies below
// the lowest point (k0 = 1: y 13), the last beyond the highest (19 lines: up to y 193).
TEST_F(Hatch, HorizontalLinesLieAtTheFamilyOffsetAndSpacingAndCoverTheBoundary) {
    Rectangle(20, 20, 160, 160);
    Family(1, Famiglia(3, 10));
    DrawFillTratteggio(*module, fill->o, 1);
    for (int32_t y = 0; y < rendertest::kSide; ++y) {
        // The extent of 160 holds 16 periods, and three more lines make 19: the first at y 13, the
        // last at 13 + 18 * 10 = 193.
        const bool line = (y - 3) % 10 == 0 && y >= 13 && y <= 193;
        EXPECT_EQ(Ink(100, y), line) << "y " << y;
    }
    // Unclipped (no region selected here), each line runs over the boundary's extent along it.
    EXPECT_TRUE(RowInked(23, 20, 179)); // the end pixel of a thin line is not set
    EXPECT_TRUE(RowBlank(23, 0, 18));
    EXPECT_TRUE(RowBlank(23, 182, 199));
}

TEST_F(Hatch, AStartExactlyOnALineAddsOneLineBelowIt) {
    // The lowest boundary point lies on a line (beta_min = 0): one more line below it.
    Rectangle(20, 20, 100, 40);
    Family(1, Famiglia(20, 10));
    DrawFillTratteggio(*module, fill->o, 1);
    EXPECT_TRUE(Ink(50, 10));
    EXPECT_FALSE(Ink(50, 0));
    for (int32_t y : {20, 30, 40, 50, 60, 70}) EXPECT_TRUE(Ink(50, y)) << y;
    EXPECT_FALSE(Ink(50, 80)); // N = 4 + 3 = 7 lines, y 10 .. 70
}

TEST_F(Hatch, TwoFamiliesCrossAtTheirAnglesAndOffsets) {
    Rectangle(20, 20, 160, 160);
    Family(1, Famiglia(3, 10));
    // Vertical lines at x = 5 + 20 k: direction pi/2, period along x.
    Family(2, Famiglia(0, 0, kPi / 2, 5, 20));
    DrawFillTratteggio(*module, fill->o, 1);
    // Row 100 lies between the horizontal lines at 93 and 103, so ink found here belongs to the
    // vertical family alone.
    for (int32_t x = 20; x <= 180; ++x)
        EXPECT_EQ(Ink(x, 100), (x - 5) % 20 == 0) << "x " << x;
    EXPECT_TRUE(RowInked(33, 20, 179));
}

TEST_F(Hatch, AMirroredFillMirrorsItsFamiliesAboutTheFillOrigin) {
    Rectangle(20, 20, 160, 160);
    Place({100, 0, 0}, 0);
    Mirror();
    Family(1, Famiglia(0, 0, kPi / 2, 5, 20)); // unmirrored: x = 105 + 20 k
    // The first line lies 5 to the right of the fill origin at 100, and mirrored it lies 5 to the
    // left, at 95. The unmirrored lines at 105 + 20 k would fall halfway between the expected
    // ones, so an ignored mirror flag shows up at once.
    DrawFillTratteggio(*module, fill->o, 1);
    for (int32_t x = 20; x <= 180; ++x)
        EXPECT_EQ(Ink(x, 100), (x - 95 + 200) % 20 == 0) << "x " << x;
}

// Lines at 30 degrees with spacing 12 from a turned fill: every inked pixel lies on a line, and
// there are as many as the lines need.
TEST_F(Hatch, SlantedLinesOfATurnedFillLieOnTheirClosedFormLines) {
    Rectangle(30, 30, 140, 140);
    const double turn = kPi / 12, xy = kPi / 12; // 15 + 15 degrees
    Place({60, 50, 0}, turn);
    // Period perpendicular to the lines in the fill's axes.
    Family(1, Famiglia(0, 12 * std::cos(xy), xy, 0, -12 * std::sin(xy)));
    DrawFillTratteggio(*module, fill->o, 1);
    const double a = turn + xy;
    const double nx = -std::sin(a), ny = std::cos(a);
    auto offset = [&](double x, double y) {
        // Distance from the fill origin along the normal, counted in spacings. Its fractional part
        // times 12 is the distance to the nearest line.
        const double d = ((x - 60) * nx + (y - 50) * ny) / 12;
        return std::fabs(d - std::round(d)) * 12;
    };
    int32_t inked = 0;
    for (int32_t y = 32; y <= 168; ++y)
        for (int32_t x = 32; x <= 168; ++x) {
            if (Ink(x, y)) {
                ++inked;
                EXPECT_LE(offset(x, y), 1.0) << x << "," << y;
            }
        }
    // Lines at 30 degrees set about one pixel per column and are 12 / cos 30 = 13.86 pixels apart
    // vertically. The 137 by 137 window therefore holds about 1354 inked pixels, just above the
    // bound of 1321.
    EXPECT_GT(inked, 136 * 136 / 14);
}

TEST_F(Hatch, SubFamiliesDrawNlOfNiPositionsInEveryPeriod) {
    struct Case {
        const char* name;
        uint8_t ni, nl;
        std::vector<int32_t> offsets; // inked offsets within a period of 30
    };
    // A period of 30 is divided into ni positions, 10 apart for ni = 3, and the first nl of them
    // get a line. More lines than positions cannot add any, and zero positions are taken as one.
    const Case cases[] = {
        {"3 positions, 2 lines", 3, 2, {0, 10}},
        {"more lines than positions", 3, 7, {0, 10, 20}},
        {"no positions counts as one", 0, 2, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        // A new fill drops the boundary of the previous case, as Rectangle would only append
        // another to it.
        fill = std::make_unique<Oggetto>(kTipoRiempimento);
        fill->Real(kOffStile, 1.0);
        Rectangle(20, 20, 160, 160);
        FamigliaTratteggio f = Famiglia(0, 30);
        f.NI = c.ni;
        f.NL = c.nl;
        Family(1, f);
        DrawFillTratteggio(*module, fill->o, 1);
        for (int32_t y = 30; y < 180; ++y) {
            bool expected = false;
            for (int32_t o : c.offsets) expected = expected || y % 30 == o;
            EXPECT_EQ(Ink(100, y), expected) << "y " << y;
        }
    }
}

TEST_F(Hatch, AZeroPeriodDrawsEveryLineOnTheFirstAndEnds) {
    Rectangle(20, 20, 160, 160);
    Family(1, Famiglia(50, 0));
    DrawFillTratteggio(*module, fill->o, 1);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 0);
    // All lines of a zero period fall on the same pixels, so the ink stays that of one line about
    // 160 pixels long. The view's stop flag must remain clear, which shows that drawing came to
    // its own end.
    EXPECT_LT(Inked(), 200); // at most a line's worth of pixels
}

// The one-region form cuts each line to the boundary polygon; the holes come from the clip region
// the fill drawer selects (here made the same way: all boundaries, alternate rule).
TEST_F(Hatch, OneRegionCutsLinesToTheCircleAndTheClipRegionLeavesTheHoleBlank) {
    Circle(100, 100, 80);
    Circle(100, 100, 30);
    OneRegion();
    Family(1, Famiglia(0, 10));
    std::vector<POINT> ring;
    for (int32_t k = 0; k < 400; ++k) {
        // The rings lie half a pixel outside the large circle and half a pixel inside the hole, so
        // the clip region does not eat into pixels the lines may ink at the edges.
        const double r = k < 200 ? 80.5 : 29.5;
        const double a = 2 * kPi * (k % 200) / 200;
        ring.push_back(POINT{static_cast<int32_t>(std::lround(100 + r * std::cos(a))),
                             static_cast<int32_t>(std::lround(Row(0) - (100 + r * std::sin(a)) + 0))});
    }
    const int32_t counts[2] = {200, 200};
    // With the alternate rule a point inside both polygons counts as outside, which makes the
    // inner circle a hole.
    HRGN region = CreatePolyPolygonRgn(ring.data(), counts, 2, ALTERNATE);
    SelectClipRgnGRC(grc, region);
    DrawFillTratteggio(*module, fill->o, 1);
    // The clip region is taken out of the view before its handle is deleted.
    SelectClipRgnGRC(grc, 0);
    DeleteObject(region);
    for (int32_t y : {40, 60, 90, 100, 120, 170}) {
        const double half = std::sqrt(80.0 * 80.0 - (y - 100.0) * (y - 100.0));
        // A value of -1 marks a row that misses the hole. The blank test d < -2.5 can then never
        // hold, and the ink test d > 0.5 leaves out only column 100.
        const double hole = std::fabs(y - 100.0) < 30 ? std::sqrt(900.0 - (y - 100.0) * (y - 100.0)) : -1;
        for (int32_t x = 0; x < rendertest::kSide; ++x) {
            const double d = std::fabs(x - 100.0);
            if (d < half - 1.5 && d > hole + 1.5) {
                EXPECT_TRUE(Ink(x, y)) << x << "," << y;
            }
            if (d > half + 1.5 || d < hole - 1.5) {
                EXPECT_FALSE(Ink(x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(Hatch, OneRegionWithoutAClipRegionStillStaysInsideTheBoundary) {
    Circle(100, 100, 60);
    OneRegion();
    Family(1, Famiglia(0, 10));
    DrawFillTratteggio(*module, fill->o, 1);
    for (int32_t y = 40; y <= 160; y += 10) {
        // At y 40 and 160 the half width is 0, so only the blank test applies there. The ink test
        // would need a negative distance.
        const double half = std::sqrt(std::max(0.0, 3600.0 - (y - 100.0) * (y - 100.0)));
        for (int32_t x = 0; x < rendertest::kSide; ++x) {
            const double d = std::fabs(x - 100.0);
            if (d > half + 1.5) {
                EXPECT_FALSE(Ink(x, y)) << x << "," << y;
            }
            if (d < half - 1.5) {
                EXPECT_TRUE(Ink(x, y)) << x << "," << y;
            }
        }
    }
}

// Dashes of 5 and gaps of 5 (dash unit 10, values 0.5 and -0.5) start where x is a multiple of 10
// on every line, whole or cut to the boundary.
TEST_F(Hatch, DashesOfAllLinesLineUpAcrossTheFamily) {
    // A whole line begins at the extent's edge, x 30, but a cut line begins at the circle: at x 30
    // on row 100 and near x 51 on row 50. Dashes counted from each line's own start would not line
    // up from row to row.
    for (bool region : {false, true}) {
        SCOPED_TRACE(region ? "one region, lines cut" : "whole lines");
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        fill = std::make_unique<Oggetto>(kTipoRiempimento);
        fill->Real(kOffStile, 1.0);
        Circle(100, 100, 70);
        if (region) OneRegion();
        FamigliaTratteggio f = Famiglia(0, 10);
        f.TY = 2;
        f.NC = 2;
        f.fc = 10;
        // Positive values are dashes and negative ones gaps, both in dash units: 0.5 * 10 = 5
        // drawn, then 5 blank.
        f.c[0] = 0.5;
        f.c[1] = -0.5;
        Family(1, f);
        DrawFillTratteggio(*module, fill->o, 1);
        for (int32_t y = 50; y <= 150; y += 10) {
            const double half = std::sqrt(4900.0 - (y - 100.0) * (y - 100.0));
            for (int32_t x = 0; x < rendertest::kSide; ++x) {
                if (std::fabs(x - 100.0) > half - 2) continue;
                const int32_t m = x % 10;
                // Only the middle of a dash (2, 3) and of a gap (7, 8) is tested, since rounding
                // decides the pixels at their ends.
                if (m == 2 || m == 3) {
                    EXPECT_TRUE(Ink(x, y)) << x << "," << y;
                }
                if (m == 7 || m == 8) {
                    EXPECT_FALSE(Ink(x, y)) << x << "," << y;
                }
            }
        }
    }
}

// Thick lines: width 6 at y = 23 + 10 k would cover 20..26 of the first. In the touch test the
// pick box is grown by half the width and the line tested thin.
TEST_F(Hatch, TouchTestWidensThePickBoxByHalfTheLineWidth) {
    struct Case {
        const char* name;
        double width;
        double y1, y2;
        bool touched;
    };
    // Half the width of 6 is 3. The box from 24.5 to 26 grows to 21.5 to 29 and takes in the line
    // at 23, while the box from 27 to 29 grows to 24 to 32 and falls between the lines at 23 and
    // 33.
    const Case cases[] = {
        {"thick line reaches the box", 6, 24.5, 26, true},
        {"box between thick lines", 6, 27, 29, false},
        {"thin line misses the same box", 0, 24.5, 26, false},
        {"box on a thin line", 0, 22, 24, true},
        {"box between thin lines", 0, 25, 31, false},
    };
    Rectangle(20, 20, 160, 160);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FamigliaTratteggio f = Famiglia(3, 10);
        f.fs = c.width;
        // The same family slot is overwritten in each case, so one boundary serves for all of
        // them.
        Family(1, f);
        const BoxQuattroAngoli box = rendertest::MakeBox(50, c.y1, 60, c.y2);
        SetBox(kGRCBoxSelezione, box);
        SetScopo(kScopoTocca);
        // A hit leaves both flags at 1, so they are cleared before each case.
        SetField<int32_t>(grc, kGRCColpito, 0);
        SetField<int32_t>(grc, kGRCStop, 0);
        // Width and line type are given known values so that the checks below can see whether the
        // drawing put them back.
        SetField<double>(grc, kGRCSpessore, 0.25);
        SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
        DrawFillTratteggio(*module, fill->o, 1);
        EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), c.touched ? 1 : 0);
        EXPECT_EQ(Field<int32_t>(grc, kGRCStop), c.touched ? 1 : 0);
        // The pick box and the pen state are as they were.
        EXPECT_EQ(std::memcmp(grc + kGRCBoxSelezione, &box, sizeof box), 0);
        EXPECT_EQ(Field<double>(grc, kGRCSpessore), 0.25);
        EXPECT_EQ(Field<int32_t>(grc, kGRCTipoLinea), kLineaContinuaSottile);
    }
    EXPECT_EQ(Inked(), 0);
}

TEST_F(Hatch, ThickLinesAreDrawnWithTheirWidth) {
    Rectangle(20, 20, 160, 160);
    FamigliaTratteggio f = Famiglia(3, 20);
    f.fs = 6;
    f.MD = 8; // solid: the outline polygons are filled
    Family(1, f);
    DrawFillTratteggio(*module, fill->o, 1);
    // The line at y 23 covers about 20 to 26, and only its inner rows are tested. Its neighbours
    // at 3 and 43 are too far away to touch rows 18 and 28.
    for (int32_t y = 21; y <= 25; ++y) EXPECT_TRUE(Ink(100, y)) << y;
    EXPECT_FALSE(Ink(100, 28));
    EXPECT_FALSE(Ink(100, 18));
}

TEST_F(Hatch, AFamilyOfAnUnknownKindIsReportedAndSkippedWhileTheOthersAreDrawn) {
    // The report counts outlive a single drawing, so they are cleared to make the count below
    // exact.
    AzzeraDatiInutilizzabili();
    Rectangle(20, 20, 160, 160);
    FamigliaTratteggio bad = Famiglia(3, 10);
    bad.TY = 3;
    Family(1, bad);
    Family(2, Famiglia(0, 0, kPi / 2, 5, 20));
    DrawFillTratteggio(*module, fill->o, 1);
    EXPECT_EQ(ContaDatoInutilizzabile("StileFillToGRC"), 1);
    // The vertical lines nearest to x 100 are at 85 and 105, so ink at this point could only come
    // from the first family.
    EXPECT_FALSE(Ink(100, 23)); // family 1 not drawn
    EXPECT_TRUE(Ink(105, 100)); // family 2 drawn
}

TEST_F(Hatch, ABoundaryOfAnotherTypeIsReportedAsDamagedDataAndDrawsNothing) {
    // A straight line kept as a boundary record: no region-point rule.
    Oggetto line(kTipoRetta);
    int32_t head[2] = {kTipoRetta, line.o.dimFissa};
    int32_t pos = 0;
    AccessElemFI(fill->o, pos, head, line.o.fissa, 12); // append
    // The record was appended without FillAddObject, so the boundary count has to be set by hand
    // for position 1 to be valid.
    PutAt(fill->o.fissa + kOffRiempimentoNumBordi, int32_t{1});
    Family(1, Famiglia(3, 10));
    testsupport::FatalErrorRecorder fatal;
    AzzeraDatiInutilizzabili();
    DrawFillTratteggio(*module, fill->o, 1);
    DrawFillShade(*module, fill->o, 1);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    // The hatch call and the shade call report the boundary once each, and neither raises a fatal
    // error.
    EXPECT_EQ(ContaDatoInutilizzabile("ObjectFillToRP"), 2);
    EXPECT_EQ(Inked(), 0);
}

TEST_F(Hatch, BoundaryPositionsOutsideTheListDrawNothingAndReportNothing) {
    Rectangle(20, 20, 100, 100);
    testsupport::FatalErrorRecorder fatal;
    Family(1, Famiglia(3, 10));
    DrawFillTratteggio(*module, fill->o, 0);
    DrawFillTratteggio(*module, fill->o, 2);
    DrawFillTratteggio(*module, fill->o, -5);
    DrawFillShade(*module, fill->o, 7);
    EXPECT_EQ(Inked(), 0);
    EXPECT_TRUE(fatal.empty());
}

TEST_F(Hatch, ALongHatchGivesWayToTheInterruptionTest) {
    Rectangle(20, 20, 160, 160);
    Family(1, Famiglia(0, 2)); // 83 lines
    SetField<int32_t>(grc, kGRCInterruzione, 2);
    // The lines run upwards from y 18 in steps of 2. With the counter at 30 the hatch is broken
    // off after the line at y 20 and before the one at y 170, which would be the 77th.
    SetField<int32_t>(grc, kGRCContatoreInterruzione, 30);
    DrawFillTratteggio(*module, fill->o, 1);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 1);
    EXPECT_TRUE(Ink(100, 20));
    EXPECT_FALSE(Ink(100, 170));
}

// ---------------------------------------------------------------------------------------------
// Shades.

class Shade : public Hatch {
  protected:
    // The pen colour is the base to which the gradients are added. The border colour differs from
    // it so that a test can see both put back. The fill origin is moved to the rectangle's centre,
    // (80, 90), from where the gradients are measured.
    void SetUp() override {
        Hatch::SetUp();
        fill->o.fissa[kOffTipoFill] = 4;
        SetField<int32_t>(grc, kGRCModoRiempimento, 2);
        SetField<int32_t>(grc, kGRCColorePenna, static_cast<int32_t>(RGB(100, 50, 200)));
        SetField<int32_t>(grc, kGRCColoreBordo, static_cast<int32_t>(RGB(1, 2, 3)));
        // 120 x 160: diagonal 200, cells of 2 centred on even coordinates.
        Rectangle(20, 10, 120, 160);
        Place({80, 90, 0}, 0);
    }
    // Each channel has two gradients: along x and y for the linear kinds, by distance and by angle
    // in radians for the polar ones. The array references accept exactly two values.
    void Data(int32_t tipo, const double (&r)[2], const double (&g)[2], const double (&b)[2]) {
        DatiShadeFill d{};
        d.tipo = tipo;
        std::memcpy(d.rosso, r, sizeof r);
        std::memcpy(d.verde, g, sizeof g);
        std::memcpy(d.blu, b, sizeof b);
        PutAt(fill->o.fissa + kOffRiempimentoSfumatura, d);
    }
    // Adding 0.49 before cutting rounds to the nearest whole number, with halves going down: 219.5
    // becomes 219.
    static int32_t Channel(double v) {
        v = std::clamp(v, 0.0, 255.0);
        return static_cast<int32_t>(v + 0.49);
    }
    // The colour of the cell centred at world (x, y), both even.
    COLORREF Cell(int32_t x, int32_t y) const { return Pixel(x, Row(y)); }
};

TEST_F(Shade, LinearKindsFollowTheirClosedFormsCellByCell) {
    struct Case {
        const char* name;
        int32_t tipo;
    };
    for (const Case& c : {Case{"linear", 1}, Case{"linear symmetric", 2}}) {
        SCOPED_TRACE(c.name);
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        Data(c.tipo, {1, 0.5}, {-1, 0}, {0, -0.25});
        DrawFillShade(*module, fill->o, 1);
        // Steps of 6 and 4 from even starts keep to cell centres. At (22, 12) the offsets are -58
        // and -78, so the linear kind gives red 100 - 58 - 39 = 3, green 108 and blue 219. The
        // symmetric kind gives red 197, green 0 after clamping and blue 180.
        for (int32_t y = 12; y <= 168; y += 6)
            for (int32_t x = 22; x <= 138; x += 4) {
                double dx = x - 80, dy = y - 90;
                if (c.tipo == 2) {
                    dx = std::fabs(dx);
                    dy = std::fabs(dy);
                }
                const COLORREF want =
                    RGB(Channel(100 + dx + 0.5 * dy), Channel(50 - dx), Channel(200 - 0.25 * dy));
                // An assertion ends the test at the first wrong cell, where an expectation could
                // report hundreds.
                ASSERT_EQ(Cell(x, y), want) << x << "," << y;
            }
    }
    // The two colours of the view record are back.
    EXPECT_EQ(Field<int32_t>(grc, kGRCColorePenna), static_cast<int32_t>(RGB(100, 50, 200)));
    EXPECT_EQ(Field<int32_t>(grc, kGRCColoreBordo), static_cast<int32_t>(RGB(1, 2, 3)));
}

TEST_F(Shade, PolarKindsStepWithDistanceAndAngle) {
    for (int32_t tipo : {3, 4}) {
        SCOPED_TRACE(tipo);
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        Data(tipo, {0.5, 0}, {0, 20}, {0, 0});
        DrawFillShade(*module, fill->o, 1);
        for (int32_t y = 12; y <= 168; y += 10)
            for (int32_t x = 22; x <= 138; x += 8) {
                const double dx = x - 80, dy = y - 90;
                if (dx == 0 && dy == 0) continue;
                double a = std::atan2(dy, dx);
                // Kind 3 runs once round from 0 to 2 pi, while kind 4 is the same above and below
                // the x axis. Straight below the origin the angle is 3 pi / 2 for kind 3 and green
                // is 144. For kind 4 it is pi / 2 and green is 81.
                if (tipo == 3 && a < 0) a += 2 * kPi;
                if (tipo == 4) a = std::fabs(a);
                const COLORREF want = RGB(Channel(100 + 0.5 * std::hypot(dx, dy)), Channel(50 + 20 * a), 200);
                ASSERT_EQ(Cell(x, y), want) << x << "," << y;
            }
    }
}

TEST_F(Shade, ZeroGradientsPaintEveryCellInTheBaseColourAndOtherKindsToo) {
    for (int32_t tipo : {1, 0, 9}) {
        SCOPED_TRACE(tipo);
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        // The kinds 0 and 9 get a gradient of 5 that must have no effect, whereas kind 1 needs a
        // true zero to stay plain.
        Data(tipo, {tipo == 1 ? 0.0 : 5.0, 0}, {0, 0}, {0, 0});
        DrawFillShade(*module, fill->o, 1);
        int32_t base = 0, other = 0;
        for (int32_t y = 0; y < rendertest::kSide; ++y)
            for (int32_t x = 0; x < rendertest::kSide; ++x) {
                const COLORREF p = Pixel(x, y);
                if (p == RGB(100, 50, 200))
                    ++base;
                else if (p != kWhite)
                    ++other;
            }
        EXPECT_EQ(other, 0);
        // Cells are whole squares and are not cut here, so they may reach beyond the rectangle.
        // Its area is therefore a lower bound.
        EXPECT_GE(base, 120 * 160);
    }
}

TEST_F(Shade, ChannelsClampAt0And255) {
    Data(1, {10, 0}, {0, 0}, {0, 0});
    DrawFillShade(*module, fill->o, 1);
    EXPECT_EQ(Cell(40, 90), RGB(0, 50, 200));     // 100 - 400
    EXPECT_EQ(Cell(136, 90), RGB(255, 50, 200));  // 100 + 560
    EXPECT_EQ(Cell(76, 90), RGB(60, 50, 200));    // 100 - 40
}

TEST_F(Shade, GradientsTurnWithTheFillAgainstTheBoundary) {
    Place({80, 90, 0}, kPi / 2); // the fill's x axis along the boundary's y
    Data(1, {1, 0}, {0, 0}, {0, 0});
    DrawFillShade(*module, fill->o, 1);
    // After the quarter turn a gradient along the fill's x axis changes red with world y only, so
    // the cells of a row are all alike.
    for (int32_t y = 20; y <= 160; y += 14)
        for (int32_t x = 30; x <= 130; x += 20)
            ASSERT_EQ(Cell(x, y), RGB(Channel(100 + (y - 90)), 50, 200)) << x << "," << y;
}

TEST_F(Shade, ADegenerateBoundaryDrawsNothing) {
    // SetUp has already given the fill a proper rectangle, so a new fill is needed to leave the
    // flat one as the only boundary.
    fill = std::make_unique<Oggetto>(kTipoRiempimento);
    fill->o.fissa[kOffTipoFill] = 4;
    Rectangle(20, 10, 120, 0);
    Data(1, {1, 0}, {0, 0}, {0, 0});
    DrawFillShade(*module, fill->o, 1);
    EXPECT_EQ(Inked(), 0);
    EXPECT_EQ(Field<int32_t>(grc, kGRCColorePenna), static_cast<int32_t>(RGB(100, 50, 200)));
}

TEST_F(Shade, OneRegionCellsStayInsideTheCircle) {
    fill = std::make_unique<Oggetto>(kTipoRiempimento);
    fill->o.fissa[kOffTipoFill] = 4;
    Circle(100, 100, 50);
    OneRegion();
    // Zero gradients give each cell the base colour, so the test depends on the outline of the
    // cells alone.
    Data(1, {0, 0}, {0, 0}, {0, 0});
    DrawFillShade(*module, fill->o, 1);
    for (int32_t y = 0; y < rendertest::kSide; y += 3)
        for (int32_t x = 0; x < rendertest::kSide; x += 3) {
            const double d = std::hypot(x - 100.0, y - 100.0);
            // A margin of 1.5 pixels on either side of the radius allows for the polygon that
            // stands in for the circle and for rounding.
            if (d > 51.5) {
                EXPECT_FALSE(Ink(x, y)) << x << "," << y;
            }
            if (d < 48.5) {
                EXPECT_EQ(Pixel(x, Row(y)), RGB(100, 50, 200)) << x << "," << y;
            }
        }
}

} // namespace

} // namespace hatch_patterns_test
