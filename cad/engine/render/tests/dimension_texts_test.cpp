/*
 * Checks the texts of dimensions in three stages: how a number becomes text, how the text's parts
 * are measured and placed in a box, and how the boxes are drawn. The first tests need no canvas
 * and call the formatting functions through small helpers. The box tests build a QuotaProva and
 * let QuotaBox fill one BoxQuota per element. The drawing tests hand those boxes to QuotaTesti, so
 * measuring must come before drawing. Filters, stop and pick results travel through fields of the
 * shared grc, which tests set and read directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

#include "cad/engine/database/view_record.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/curve_drawers.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/dimension_texts.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/tests/dimension_objects.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace dimension_texts_test {

namespace {

using dimtest::QuotaProva;
using dimtest::StileProva;
using rendertest::Canvas;
using rendertest::Field;
using rendertest::kSide;
using rendertest::SetField;

constexpr double kPi = std::numbers::pi;
constexpr COLORREF kWhite = RGB(255, 255, 255);

std::u16string ValueText(const QuotaProva& q, double value) {
    char16_t buffer[kMaxTestoValoreQuota];
    // Starts below zero so that a call that leaves the count alone is not mistaken for one that
    // wrote text. The max below turns a negative count into an empty string instead of a huge
    // size_t.
    int32_t n = -1;
    QuotaGetBox_vUdMA(q.o.fissa, value, buffer, n);
    return std::u16string(buffer, static_cast<size_t>(std::max(n, 0)));
}

std::u16string AngleText(const RecordStileQuota& s, double angle) {
    char16_t buffer[kMaxTestoValoreQuota];
    int32_t n = -1;
    QuotaTestoAngolo(buffer, angle, n, s);
    return std::u16string(buffer, static_cast<size_t>(std::max(n, 0)));
}

bool Saw(const testsupport::FatalErrorRecorder& fatal, const std::string& name) {
    for (const std::string& n : fatal.names())
        if (n == name) return true;
    return false;
}

// Replaces characters outside ASCII with a question mark, so a wrong text still prints readably
// and cannot match an expected plain string by losing characters.
std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

// --- Value texts --------------------------------------------------------------------------------

struct CasoLunghezza {
    double value, step, unit;
    int8_t style, decimals;
    uint8_t sign;
    const char* text;
};

TEST(DimensionValueText, LengthsAreTakenInTheUnitRoundedToTheStepAndFormatted) {
    // The value is divided by the step, rounded and multiplied back: 2.3 / 0.5 = 4.6 becomes 5, so
    // 2.50. With the step 1e-12 the quotient is 2.3e12, too large for 32 bits, and the value must
    // pass unrounded. Rows with a unit other than 1 have no step.
    const CasoLunghezza cases[] = {
        {2.3, 0.5, 1, 1, 2, 0, "2.50"},
        {2.3, 1, 1, 1, 2, 0, "2.00"},
        {-2.5, 1, 1, 1, 2, 0, "-3.00"},  // halves away from zero
        {2.3, 0, 1, 1, 2, 0, "2.30"},    // no step
        {2.3, 1e-12, 1, 1, 2, 0, "2.30"}, // quotient beyond 32 bits: unrounded
        {0.25, 0, 0.001, 1, 0, 0, "250"}, // millimetres
        {2.3, 0, 1, 1, 1, 1, "+2.3"},     // sign always shown
        {150000, 0, 1, 2, 1, 0, "1.5E+5"},
    };
    for (const CasoLunghezza& c : cases) {
        SCOPED_TRACE(c.text);
        RecordStileQuota s = StileProva();
        s.Tm = c.step;
        s.UL.ms = c.unit;
        s.UL.FM = c.style;
        s.UL.ND = c.decimals;
        s.UL.MD = c.sign;
        QuotaProva q(kQuotaLineare, 0, s);
        EXPECT_EQ(Narrow(ValueText(q, c.value)), c.text);
    }
}

// The same number, half of pi, goes to the different kinds, so the text shows which format was
// chosen: 1.57 as a length, 90.0 as an angle in degrees. A leader has no measured value and gives
// an empty text.
TEST(DimensionValueText, KindChoosesLengthAngleOrNoText) {
    RecordStileQuota s = StileProva();
    s.UA.ms = kPi / 180;
    s.UA.ND = 1;
    for (int32_t kind : {kQuotaLineare, kQuotaCoordinata, kQuotaRaggio, kQuotaDiametro, kQuotaLineareBase}) {
        QuotaProva q(kind, 0, s);
        EXPECT_EQ(Narrow(ValueText(q, kPi / 2)), "1.57") << kind;
    }
    for (int32_t kind : {kQuotaAngolare, kQuotaAngolareBase}) {
        QuotaProva q(kind, 0, s);
        EXPECT_EQ(Narrow(ValueText(q, kPi / 2)), "90.0") << kind;
    }
    QuotaProva leader(kQuotaDirettrice, 0, s);
    EXPECT_EQ(ValueText(leader, 5.0), u"");
}

// Whole turns are taken off only beyond the first: 450 degrees shows as 90.0, but exactly 360 must
// not collapse to 0.0. Negative angles are not shifted into the positive range either.
TEST(DimensionValueText, AnglesKeepTheirSignAndShowAWholeTurnAsAFullTurn) {
    RecordStileQuota s = StileProva();
    s.UA.ms = kPi / 180;
    s.UA.ND = 1;
    EXPECT_EQ(Narrow(AngleText(s, 2 * kPi)), "360.0");
    EXPECT_EQ(Narrow(AngleText(s, 5 * kPi / 2)), "90.0");
    EXPECT_EQ(Narrow(AngleText(s, -kPi / 4)), "-45.0");
    s.UA.MD = 1;
    EXPECT_EQ(Narrow(AngleText(s, kPi / 4)), "+45.0");
}

TEST(DimensionValueText, DegreesMinutesSecondsRunTogetherWithTheUnitText) {
    RecordStileQuota s = StileProva();
    s.UA.CU = 4;
    s.UA.ms = 1;
    s.UA.ND = 1;
    dimtest::Testo(s.UAA, s.UA.NA, u"\u00B0");
    const double degrees = 12 + 34 / 60.0 + 56.7 / 3600.0;
    EXPECT_EQ(AngleText(s, degrees * kPi / 180), u"12\u00B034'56.7\"");
    EXPECT_EQ(AngleText(s, -degrees * kPi / 180), u"-12\u00B034'56.7\"");
    // The degrees part is zero here, so the minus sign cannot come from that number and has to be
    // written separately.
    EXPECT_EQ(AngleText(s, -0.5 * kPi / 180), u"-0\u00B030'0.0\"");
}

// Styles and values come from documents: what cannot be written gives no text and is reported
// as damaged data, never the end of the program.
TEST(DimensionValueText, UnknownAngleUnitGivesNoTextAndIsReported) {
    testsupport::FatalErrorRecorder fatal;
    AzzeraDatiInutilizzabili();
    RecordStileQuota s = StileProva();
    s.UA.CU = 5;
    EXPECT_EQ(AngleText(s, 1.0), u"");
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    // The report is counted under the name of the value-text function although the angle function
    // is called directly. At least one is required, so the test does not fix how often a call
    // reports.
    EXPECT_GE(ContaDatoInutilizzabile("QuotaGetBox_vUdMA"), 1);
}

TEST(DimensionValueText, NumberThatDoesNotFitGivesNoTextAndIsReported) {
    testsupport::FatalErrorRecorder fatal;
    AzzeraDatiInutilizzabili();
    RecordStileQuota s = StileProva();
    s.UL.ND = 70; // more decimals than the buffer holds
    QuotaProva q(kQuotaLineare, 0, s);
    EXPECT_EQ(ValueText(q, 1.0), u"");
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_GE(ContaDatoInutilizzabile("Real8ToUCString"), 1);
}

// --- Boxes --------------------------------------------------------------------------------------

class DimensionBoxes : public Canvas {
  protected:
    void SetUp() override {
        Canvas::SetUp();
        SetModeDraw(grc, kModoOggetti);
    }
    // The vector is sized from the element count, because QuotaBox receives only a bare pointer
    // and no length. Its elements start value-initialised, so boxes the call leaves untouched do
    // not hold stray memory.
    std::vector<BoxQuota> Boxes(QuotaProva& q) {
        std::vector<BoxQuota> boxes(static_cast<size_t>(NumeroElementiQuota(q.o)));
        QuotaBox(grc, q.o, boxes.data());
        return boxes;
    }
};

// One row of the anchor table. The used list has one entry per element, while the position, angle
// and value describe the last element's box alone.
struct CasoAncora {
    const char* name;
    int32_t kind;
    double ds;
    int8_t t4;
    std::vector<std::pair<double, double>> points;
    std::vector<int32_t> used;
    double x, y, angle, value; // of the last used box
};

// With the anchor digit 1 and the text turned with the dimension, the box's corner lies on the
// anchor and its angle is the dimension's direction there.
TEST_F(DimensionBoxes, AnchorDirectionAndValueByKind) {
    const double r2 = std::sqrt(0.5);
    // In the first row the last span runs from 50 to 30, so the anchor is at 40 and the value is
    // 20, without a sign; the first element of a chain closes no span and is unused. The angular
    // row puts the middle of the arc at 45 degrees on radius 50, hence 50 * r2 twice. The diameter
    // row has -20 as its distance and shows 2 * 20 = 40. In the baseline row the third line lies
    // two steps of 10 up, at y = 20.
    const CasoAncora cases[] = {
        {"linear centre", kQuotaLineare, 0, 11, {{10, 5}, {50, 5}, {30, 5}}, {0, 1, 1}, 40, 0, 0, 20},
        {"linear start", kQuotaLineare, 0, 1, {{10, 5}, {50, 5}}, {0, 1}, 10, 0, 0, 40},
        {"linear end", kQuotaLineare, 0, 21, {{10, 5}, {50, 5}}, {0, 1}, 50, 0, 0, 40},
        {"angular", kQuotaAngolare, 50, 11, {{40, 0}, {40, kPi / 2}}, {0, 1}, 50 * r2, 50 * r2, -kPi / 4, kPi / 2},
        {"angular across zero", kQuotaAngolare, 50, 11, {{40, -kPi / 4}, {40, kPi / 4}}, {0, 1}, 50, 0, -kPi / 2,
         kPi / 2},
        {"ordinate on the line", kQuotaCoordinata, 0, 11, {{10, 30}, {-40, 20}}, {1, 1}, -40, 0, 0, -40},
        {"ordinate beyond", kQuotaCoordinata, 0, 1, {{10, 30}, {-40, 20}}, {1, 1}, -40, -10, 0, -40},
        {"radius", kQuotaRaggio, 20, 11, {{30, 0}, {60, 40}}, {0, 1}, 60, 40, std::atan2(40, 30), 20},
        {"diameter", kQuotaDiametro, -20, 11, {{30, 0}, {60, 40}}, {0, 1}, 60, 40, std::atan2(40, 30), 40},
        {"leader", kQuotaDirettrice, 0, 11, {{30, 0}, {60, 40}, {90, 40}}, {0, 0, 1}, 90, 40, 0, 0},
        {"baseline", kQuotaLineareBase, 0, 11, {{40, 0}, {-60, 0}, {80, 0}}, {1, 1, 1}, 40, 20, 0, 80},
        {"angular baseline", kQuotaAngolareBase, 30, 21, {{20, kPi / 2}, {20, -kPi / 2}}, {1, 1}, 0, -40, -kPi,
         kPi / 2},
    };
    for (const CasoAncora& c : cases) {
        SCOPED_TRACE(c.name);
        RecordStileQuota s = StileProva();
        s.T4 = c.t4;
        s.SG[0].ME = s.SG[1].ME = s.SG[2].ME = 3; // fixed lengths: L2 = L3 = 100 % of D
        QuotaProva q(c.kind, c.ds, s);
        for (const auto& [x, y] : c.points)
            q.Punto(x, y);
        const std::vector<BoxQuota> boxes = Boxes(q);
        ASSERT_EQ(boxes.size(), c.used.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i].usato, c.used[i]) << i;
        const BoxQuota& last = boxes.back();
        EXPECT_NEAR(last.x, c.x, 1e-9);
        EXPECT_NEAR(last.y, c.y, 1e-9);
        // The remainder removes whole turns, so -pi and pi count as the same direction. A plain
        // difference would fail on equal directions written differently.
        EXPECT_NEAR(std::remainder(last.angolo - c.angle, 2 * kPi), 0, 1e-9);
        EXPECT_NEAR(last.parti[kParteValore].numero, c.value, 1e-9);
    }
}

// A radius or diameter whose leader ends to the left of the centre: its text reads from left to
// right, and the corner of its box that lay on the leader's end still lies there.
TEST_F(DimensionBoxes, TextOfALeaderEndingToTheLeftReadsFromLeftToRight) {
    struct Case {
        const char* name;
        int32_t kind;
        double ds;
        double x, y; // the leader's end; the centre is at (30, 0)
    };
    const Case cases[] = {
        {"diameter up left", kQuotaDiametro, -20, 0, 40},
        {"diameter down left", kQuotaDiametro, -20, 10, -30},
        {"radius straight left", kQuotaRaggio, 20, -10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordStileQuota s = StileProva();
        s.T3 = 1; // along the leader
        s.T4 = 11;
        QuotaProva q(c.kind, c.ds, s);
        q.Punto(30, 0).Punto(c.x, c.y);
        const BoxQuota b = Boxes(q).back();
        ASSERT_EQ(b.usato, 1);
        ASSERT_GT(b.larghezza, 0);
        EXPECT_GT(std::cos(b.angolo), 0) << "the text is not upside down";
        EXPECT_NEAR(std::remainder(b.angolo - std::atan2(c.y, c.x - 30) - kPi, 2 * kPi), 0, 1e-9);
        const double co = std::cos(b.angolo), si = std::sin(b.angolo);
        // Turns the box's far corner (width, height) by the box angle and expects it on the
        // leader's end. For the straight-left case the leader points at pi, the text at 0, and the
        // box therefore ends at x = -10 instead of starting there. The width check above keeps
        // this from passing on an empty box.
        EXPECT_NEAR(b.x + co * b.larghezza - si * b.altezza, c.x, 1e-9);
        EXPECT_NEAR(b.y + si * b.larghezza + co * b.altezza, c.y, 1e-9);
    }
}

TEST_F(DimensionBoxes, OrdinateWithAutomaticLengthPlacesTheEndTextAtThePoint) {
    RecordStileQuota s = StileProva();
    s.T4 = 21;
    // Only the last group differs from the default. The end text then goes to the point's own y of
    // -25, whereas the fixed lengths in the table above gave -10.
    s.SG[2].ME = 7;
    QuotaProva q(kQuotaCoordinata, 0, s);
    q.Punto(10, 30).Punto(50, -25);
    EXPECT_NEAR(Boxes(q)[1].y, -25, 1e-9);
}

// The anchor is the middle of 10 and 50, so 30. The element's own shift of (3, 4) and the style's
// (5, -2) add up to (38, 2). Reversal subtracts both shifts and gives (22, -2). The angle is
// compared without removing whole turns, so it must be -pi, not pi.
TEST_F(DimensionBoxes, ReversedLinearTextIsTurnedAndItsShiftsActTheOtherWay) {
    RecordStileQuota s = StileProva();
    s.T6 = 50; // 5 units along x
    s.T7 = -20;
    QuotaProva plain(kQuotaLineare, 0, s);
    plain.Punto(10, 0).Punto(50, 0, u"", 3, 4);
    const BoxQuota a = Boxes(plain)[1];
    EXPECT_NEAR(a.x, 30 + 3 + 5, 1e-9);
    EXPECT_NEAR(a.y, 0 + 4 - 2, 1e-9);
    EXPECT_NEAR(a.angolo, 0, 1e-12);

    QuotaProva reversed(kQuotaLineare, 0, s);
    reversed.Punto(10, 0).Punto(50, 0, u"", 3, 4);
    reversed.Rovescia();
    const BoxQuota b = Boxes(reversed)[1];
    EXPECT_NEAR(b.x, 30 - 3 - 5, 1e-9);
    EXPECT_NEAR(b.y, 0 - 4 + 2, 1e-9);
    EXPECT_NEAR(b.angolo, -kPi, 1e-12);
}

TEST_F(DimensionBoxes, AnchorDigitChoosesWhichPointOfTheBoxLiesOnTheAnchor) {
    for (const int8_t digit : {1, 2, 3, 5, 7, 9}) {
        SCOPED_TRACE(digit);
        RecordStileQuota s = StileProva();
        s.T3 = 0; // horizontal whatever the dimension's direction
        s.T4 = static_cast<int8_t>(10 + digit);
        QuotaProva q(kQuotaLineare, 0, s);
        q.Punto(20, 0).Punto(120, 0);
        const BoxQuota b = Boxes(q)[1];
        ASSERT_GT(b.larghezza, 0);
        ASSERT_GT(b.altezza, 0);
        // Integer division makes the digits run in columns of three: 1, 2, 3 have ha = 0 with va =
        // 0, 0.5, 1. Digit 5 gives 0.5 and 0.5, the centre, and digit 9 gives 1 and 1, the far
        // corner. The anchor itself is the middle of 20 and 120.
        const double ha = ((digit - 1) / 3) / 2.0, va = ((digit + 2) % 3) / 2.0;
        EXPECT_NEAR(b.x, 70 - ha * b.larghezza, 1e-9);
        EXPECT_NEAR(b.y, 0 - va * b.altezza, 1e-9);
    }
}

TEST_F(DimensionBoxes, TextTurnsByQuarterTurnsAndByTheElementsOwnTurn) {
    RecordStileQuota s = StileProva();
    // The leader from (30, 0) to (60, 40) is slanted, so a result of a quarter turn plus 0.25
    // proves that its direction was not added.
    s.T3 = 2 * 1; // one quarter turn, not added to the direction
    QuotaProva q(kQuotaRaggio, 20, s);
    q.Punto(30, 0).Punto(60, 40, u"", 0, 0, 0.25);
    EXPECT_NEAR(Boxes(q)[1].angolo, kPi / 2 + 0.25, 1e-12);
}

TEST_F(DimensionBoxes, PartsStandSideBySideInTheirOrderWithScaledSizes) {
    RecordStileQuota s = StileProva();
    s.T1 = 1 | 2 | 4;
    s.Tb = 50;
    s.Te = 100;
    s.T8 = 100;
    dimtest::Testo(s.SP, s.NT[0], u"R");
    dimtest::Testo(s.SS, s.NT[1], u"X");
    dimtest::Testo(s.ULA, s.UL.NA, u"m");
    QuotaProva q(kQuotaLineare, 0, s);
    q.Punto(0, 0).Punto(12.5, 0);
    const BoxQuota b = Boxes(q)[1];
    const ParteTestoQuota* p = b.parti;
    for (int32_t k : {kPartePrefisso, kParteValore, kParteUnita, kParteSuffisso})
        ASSERT_TRUE(p[k].presente && p[k].lunghezza > 0) << k;
    EXPECT_FALSE(p[kParteTolleranzaSuperiore].presente);
    // A null pointer marks a part whose text is formatted from its number, unlike the prefix or
    // suffix, which have stored characters. The length is still known after measuring.
    EXPECT_EQ(p[kParteValore].testo, nullptr);
    EXPECT_EQ(p[kParteValore].lunghezza, 5); // "12.50"
    EXPECT_EQ(p[kPartePrefisso].scala, 0.5);
    // The prefix, at half size, is about half as high as the value.
    EXPECT_NEAR(p[kPartePrefisso].altezza, p[kParteValore].altezza / 2, 0.5);
    EXPECT_NEAR(p[kPartePrefisso].angoloX, 0, 1e-12);
    // Each part must begin where the one before it ends, so a width measured at the wrong scale
    // would shift the parts after it and the total width of the box.
    EXPECT_NEAR(p[kParteValore].angoloX, p[kPartePrefisso].larghezza, 1e-9);
    EXPECT_NEAR(p[kParteUnita].angoloX, p[kParteValore].angoloX + p[kParteValore].larghezza, 1e-9);
    EXPECT_NEAR(p[kParteSuffisso].angoloX, p[kParteUnita].angoloX + p[kParteUnita].larghezza, 1e-9);
    EXPECT_NEAR(b.larghezza, p[kParteSuffisso].angoloX + p[kParteSuffisso].larghezza, 1e-9);
    EXPECT_NEAR(b.altezza, p[kParteValore].altezza, 1e-9);
    // Parts are centred on the box's height.
    EXPECT_NEAR(p[kPartePrefisso].angoloY, (b.altezza - p[kPartePrefisso].altezza) / 2, 1e-9);
    // The text origin lies inside its part.
    EXPECT_GE(p[kParteValore].origineX, p[kParteValore].angoloX - 1e-9);
    EXPECT_GE(p[kParteValore].origineY, p[kParteValore].angoloY - 1e-9);
    EXPECT_LT(p[kParteValore].origineY, p[kParteValore].angoloY + p[kParteValore].altezza);
}

TEST_F(DimensionBoxes, TextTolerancesShareOneColumnAboveAndBelowTheMiddleLine) {
    RecordStileQuota s = StileProva();
    s.T1 = 8;
    s.T5 = 1 | 2 | 4;
    s.Th = 40;
    dimtest::Testo(s.S1, s.NT[2], u"+0.1");
    dimtest::Testo(s.S2, s.NT[3], u"-0.25");
    QuotaProva q(kQuotaLineare, 0, s);
    q.Punto(0, 0).Punto(3, 0);
    const BoxQuota b = Boxes(q)[1];
    const ParteTestoQuota& value = b.parti[kParteValore];
    const ParteTestoQuota& up = b.parti[kParteTolleranzaSuperiore];
    const ParteTestoQuota& low = b.parti[kParteTolleranzaInferiore];
    ASSERT_GT(up.lunghezza, 0);
    ASSERT_GT(low.lunghezza, 0);
    EXPECT_EQ(value.lunghezza, 4); // "3.00"
    // The two texts have different lengths, yet both parts get one common width, which keeps the
    // column's edges aligned. The upper part starts at half the box height and the lower one ends
    // there, so the box must be at least twice as high as the lower part.
    EXPECT_EQ(up.larghezza, low.larghezza);
    EXPECT_NEAR(up.angoloX, value.angoloX + value.larghezza, 1e-9);
    EXPECT_NEAR(low.angoloX, up.angoloX, 1e-9);
    EXPECT_NEAR(b.larghezza, up.angoloX + up.larghezza, 1e-9);
    EXPECT_GE(b.altezza, 2 * low.altezza - 1e-9);
    EXPECT_NEAR(up.angoloY, b.altezza / 2, 1e-9);
    EXPECT_NEAR(low.angoloY + low.altezza, b.altezza / 2, 1e-9);
}

TEST_F(DimensionBoxes, NumberTolerancesShowValuePlusLimitsAndNoPlainValue) {
    RecordStileQuota s = StileProva();
    s.T1 = 8;
    s.T5 = 0;
    // With the measured length 3, the limits become 3 + 0.5 = 3.5 and 3 - 4 = -1. They are shown
    // as finished numbers, so the plain value is left out.
    s.Tn = 0.5;
    s.To = -4;
    QuotaProva q(kQuotaLineare, 0, s);
    q.Punto(0, 0).Punto(3, 0);
    const BoxQuota b = Boxes(q)[1];
    EXPECT_FALSE(b.parti[kParteValore].presente);
    EXPECT_EQ(b.parti[kParteTolleranzaSuperiore].testo, nullptr);
    EXPECT_NEAR(b.parti[kParteTolleranzaSuperiore].numero, 3.5, 1e-12);
    EXPECT_NEAR(b.parti[kParteTolleranzaInferiore].numero, -1, 1e-12);
    EXPECT_EQ(b.parti[kParteTolleranzaInferiore].lunghezza, 5); // "-1.00"
}

TEST_F(DimensionBoxes, ReplacingTextShowsInsteadOfTheNumberAndKeepsTheOtherParts) {
    RecordStileQuota s = StileProva();
    s.T1 = 2 | 8;
    s.T5 = 0; // number tolerances, which a replacing text never shows
    dimtest::Testo(s.SP, s.NT[0], u"L=");
    QuotaProva q(kQuotaLineare, 0, s);
    q.Punto(0, 0).Punto(3, 0, u"ABC");
    const BoxQuota b = Boxes(q)[1];
    const ParteTestoQuota& value = b.parti[kParteValore];
    ASSERT_NE(value.testo, nullptr);
    EXPECT_EQ(std::u16string(value.testo, static_cast<size_t>(value.lunghezza)), u"ABC");
    EXPECT_GT(b.parti[kPartePrefisso].lunghezza, 0);
    EXPECT_FALSE(b.parti[kParteTolleranzaSuperiore].presente);
    EXPECT_FALSE(b.parti[kParteTolleranzaInferiore].presente);
}

TEST_F(DimensionBoxes, LeaderShowsOnlyItsReplacingText) {
    RecordStileQuota s = StileProva();
    QuotaProva empty(kQuotaDirettrice, 0, s);
    empty.Punto(10, 10).Punto(40, 30);
    const BoxQuota a = Boxes(empty)[1];
    EXPECT_EQ(a.usato, 1);
    // Even without a replacing text the part counts as present, with no characters and no width.
    // Code that reads the box must therefore look at the length, not just at the presence flag.
    EXPECT_TRUE(a.parti[kParteValore].presente);
    EXPECT_EQ(a.parti[kParteValore].lunghezza, 0);
    EXPECT_EQ(a.larghezza, 0);

    QuotaProva named(kQuotaDirettrice, 0, s);
    named.Punto(10, 10).Punto(40, 30, u"Nota");
    EXPECT_GT(Boxes(named)[1].larghezza, 0);
}

TEST_F(DimensionBoxes, UnknownKindIsFatalAndGivesNoBox) {
    testsupport::FatalErrorRecorder fatal;
    QuotaProva q(90, 0);
    q.Punto(0, 0).Punto(10, 0);
    const std::vector<BoxQuota> boxes = Boxes(q);
    EXPECT_TRUE(Saw(fatal, "QuotaBox"));
    for (const BoxQuota& b : boxes)
        EXPECT_EQ(b.usato, 0);
}

TEST_F(DimensionBoxes, ElementFilterLeavesOutTheElementsItExcludes) {
    QuotaProva q(kQuotaLineareBase, 0);
    q.Punto(10, 0).Punto(20, 0).Punto(30, 0);
    SetField<int32_t>(grc, kGRCInterruzione, 1);
    SetField<int32_t>(grc, kGRCFiltroModo, 4);
    // The filter counts elements from 1 and the vector from 0, so the range 2 to 2 selects
    // boxes[1].
    SetField<int32_t>(grc, kGRCFiltroPrimo, 2);
    SetField<int32_t>(grc, kGRCFiltroUltimo, 2);
    const std::vector<BoxQuota> boxes = Boxes(q);
    EXPECT_EQ(boxes[0].usato, 0);
    EXPECT_EQ(boxes[1].usato, 1);
    EXPECT_EQ(boxes[2].usato, 0);
}

// The first pass sets anchors and the second measures and places the texts. Once the stop field is
// raised in the first pass, a box can be marked used while its width is still 0. The first element
// runs from 0 to 10, so its anchor is at 5.
TEST_F(DimensionBoxes, StopBetweenThePassesKeepsTheAnchorsMadeSoFar) {
    // The filter of a range ends the pass past its last element.
    QuotaProva q(kQuotaLineareBase, 0);
    q.Punto(10, 0).Punto(20, 0).Punto(30, 0);
    SetField<int32_t>(grc, kGRCInterruzione, 1);
    SetField<int32_t>(grc, kGRCFiltroModo, 3);
    SetField<int32_t>(grc, kGRCFiltroPrimo, 1);
    SetField<int32_t>(grc, kGRCFiltroUltimo, 1);
    const std::vector<BoxQuota> boxes = Boxes(q);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 1);
    EXPECT_EQ(boxes[0].usato, 1);
    EXPECT_NEAR(boxes[0].x, 5, 1e-12); // the anchor of the first pass
    EXPECT_EQ(boxes[0].larghezza, 0);   // never measured nor placed
    EXPECT_EQ(boxes[1].usato, 0);
}

TEST_F(DimensionBoxes, DamagedStyleLengthsAndCodesStayWithinTheStyle) {
    RecordStileQuota s = StileProva();
    s.T1 = 1 | 2 | 4 | 8;
    s.T5 = 1 | 2 | 4;
    // These counts are far larger than the stored text can be. They must be cut to the field
    // sizes, or the reading would run into neighbouring memory.
    s.NT[0] = s.NT[1] = s.NT[2] = s.NT[3] = 255;
    s.UL.NA = 255;
    s.T4 = -127;
    s.T3 = 255;
    QuotaProva q(kQuotaLineare, 0, s);
    q.Punto(0, 0).Punto(10, 0);
    const BoxQuota b = Boxes(q)[1];
    EXPECT_EQ(b.parti[kPartePrefisso].lunghezza, kMaxTestoQuotaLungo);
    EXPECT_EQ(b.parti[kParteSuffisso].lunghezza, kMaxTestoQuotaLungo);
    EXPECT_EQ(b.parti[kParteTolleranzaSuperiore].lunghezza, kMaxTestoQuotaCorto);
    EXPECT_EQ(b.parti[kParteUnita].lunghezza, kMaxSiglaUnita);
    // There is no result to compare: the call only has to finish with the damaged style. Two
    // copies of the box are passed because the object has two elements.
    QuotaTesti(grc, q.o, std::vector<BoxQuota>{b, b}.data());
}

TEST_F(DimensionBoxes, UnitOfNoSizeGivesNoValueTextAndIsReported) {
    AzzeraDatiInutilizzabili();
    RecordStileQuota s = StileProva();
    s.UL.ms = 0;
    QuotaProva q(kQuotaLineare, 0, s);
    q.Punto(0, 0).Punto(10, 0);
    EXPECT_EQ(Boxes(q)[1].parti[kParteValore].lunghezza, 0);
    EXPECT_GE(ContaDatoInutilizzabile("QuotaGetBox_vUdMA"), 1);
}

TEST_F(DimensionBoxes, TextStyleOfNoSizeIsNeitherMeasuredNorDrawn) {
    RecordStileQuota s = StileProva();
    s.ST.hc = std::numeric_limits<double>::quiet_NaN();
    QuotaProva q(kQuotaLineare, 0, s);
    q.Punto(0, 0).Punto(10, 0);
    testsupport::FatalErrorRecorder fatal;
    std::vector<BoxQuota> boxes = Boxes(q);
    EXPECT_EQ(boxes[1].larghezza, 0);
    QuotaTesti(grc, q.o, boxes.data());
    EXPECT_TRUE(fatal.empty());
}

TEST_F(DimensionBoxes, DamagedElementListGivesNoBoxes) {
    QuotaProva q(kQuotaLineare, 0);
    q.Punto(0, 0).Punto(10, 0);
    // A count beyond the list's block.
    const int32_t count = 1000;
    // Overwrites the count in the object's fixed part behind the list's back. The answer must be
    // 0, because callers size their arrays and loops by it.
    std::memcpy(q.o.fissa + kOffQuotaNumElementi, &count, 4);
    testsupport::FatalErrorRecorder fatal;
    EXPECT_EQ(NumeroElementiQuota(q.o), 0);
}

// --- Drawing ------------------------------------------------------------------------------------

class DimensionTexts : public DimensionBoxes {
  protected:
    // Ink inside the pixels of the world rectangle (x0, y0)-(x1, y1), and outside it.
    int32_t InkIn(double x0, double y0, double x1, double y1, bool inside = true) const {
        int32_t count = 0;
        for (int32_t py = 0; py < kSide; ++py)
            for (int32_t px = 0; px < kSide; ++px) {
                // Pixel rows run downward and world y upward, so row 0 is y = kSide - 1.
                const double x = px, y = kSide - 1 - py;
                // The margin of one unit absorbs rounding at the edges. Ink within it counts as
                // inside, so the inside and outside counts together cover each inked pixel once.
                const bool in = x >= x0 - 1 && x <= x1 + 1 && y >= y0 - 1 && y <= y1 + 1;
                if (in == inside && Pixel(px, py) != kWhite) ++count;
            }
        return count;
    }
    void Draw(QuotaProva& q, std::vector<BoxQuota>& boxes) {
        boxes = Boxes(q);
        QuotaTesti(grc, q.o, boxes.data());
    }
};

TEST_F(DimensionTexts, ValueTextInksInsideItsBoxOnly) {
    RecordStileQuota s = StileProva();
    s.T3 = 0;
    s.T4 = 15;
    QuotaProva q(kQuotaLineare, 0, s, Vettore3{20, 100, 0});
    q.Punto(0, 0).Punto(150, 0);
    std::vector<BoxQuota> boxes;
    Draw(q, boxes);
    const BoxQuota& b = boxes[1];
    // Box coordinates are in the dimension's own frame, so its origin (20, 100) has to be added to
    // get world positions.
    const double x0 = 20 + b.x, y0 = 100 + b.y;
    EXPECT_GT(InkIn(x0, y0, x0 + b.larghezza, y0 + b.altezza), 20);
    EXPECT_EQ(InkIn(x0, y0, x0 + b.larghezza, y0 + b.altezza, false), 0);
}

TEST_F(DimensionTexts, TextStateIsLeftAsItWasLoaded) {
    RecordStileQuota s = StileProva();
    s.T1 = 2;
    // The half-size prefix makes the drawing change the text size on the way. The comparison below
    // is exact, since a restored field must hold the saved value, not one scaled down and up
    // again.
    s.Tb = 50;
    dimtest::Testo(s.SP, s.NT[0], u"R");
    QuotaProva q(kQuotaLineare, 0, s, Vettore3{20, 100, 0});
    q.Punto(0, 0).Punto(150, 0);
    std::vector<BoxQuota> boxes = Boxes(q);
    const double width = Field<double>(grc, kGRCTestoLarghezzaCella);
    const double height = Field<double>(grc, kGRCTestoAltezza);
    QuotaTesti(grc, q.o, boxes.data());
    EXPECT_EQ(Field<double>(grc, kGRCTestoLarghezzaCella), width);
    EXPECT_EQ(Field<double>(grc, kGRCTestoAltezza), height);
    EXPECT_GT(height, 0);
}

TEST_F(DimensionTexts, FrameAroundTheTextFollowsTheBox) {
    RecordStileQuota s = StileProva();
    s.T2 = 2;
    s.T3 = 0;
    s.T4 = 15;
    s.ST.TY = 0; // outlined glyphs
    QuotaProva q(kQuotaLineare, 0, s, Vettore3{20, 100, 0});
    q.Punto(0, 0).Punto(150, 0, u"WW");
    std::vector<BoxQuota> boxes;
    Draw(q, boxes);
    const BoxQuota& b = boxes[1];
    const auto inked = [&](double x, double y) {
        const auto px = static_cast<int32_t>(std::lround(x)), py = kSide - 1 - static_cast<int32_t>(std::lround(y));
        // Looks at a block of 3 by 3 pixels, because rounding may put the frame's line one pixel
        // beside the computed position.
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (Pixel(px + dx, py + dy) != kWhite) return true;
        return false;
    };
    const double x0 = 20 + b.x, y0 = 100 + b.y;
    EXPECT_TRUE(inked(x0, y0 + b.altezza / 2));
    EXPECT_TRUE(inked(x0 + b.larghezza, y0 + b.altezza / 2));
    EXPECT_TRUE(inked(x0 + b.larghezza / 2, y0));
    EXPECT_TRUE(inked(x0 + b.larghezza / 2, y0 + b.altezza));
}

TEST_F(DimensionTexts, TextBorderFramesEveryShownPart) {
    RecordStileQuota s = StileProva();
    s.T1 = 1 | 2;
    s.T3 = 0;
    s.ST.TY |= 1 << 3; // border
    dimtest::Testo(s.SP, s.NT[0], u"R");
    dimtest::Testo(s.ULA, s.UL.NA, u"m");
    QuotaProva q(kQuotaLineare, 0, s, Vettore3{20, 100, 0});
    q.Punto(0, 0).Punto(150, 0);
    std::vector<BoxQuota> boxes = Boxes(q);
    std::vector<std::vector<Vettore3>> frames;
    OsservatoreCurve observer;
    observer.linea = [](void* c, const Vettore3* p, int32_t n, int32_t closed) {
        // Keeps only closed lines of four points, which is how a border arrives, and ignores the
        // other curves reported during drawing. Points 0 and 2 are opposite corners, so their
        // difference in x is the part's width.
        if (n == 4 && closed == 2) static_cast<std::vector<std::vector<Vettore3>>*>(c)->emplace_back(p, p + n);
    };
    observer.context = &frames;
    const OsservatoreCurve before = SetOsservatoreCurve(observer);
    QuotaTesti(grc, q.o, boxes.data());
    // Put back before the test ends, because the observer's context points to the local vector
    // frames.
    SetOsservatoreCurve(before);
    const BoxQuota& b = boxes[1];
    ASSERT_EQ(frames.size(), 3u); // prefix, value, unit
    int32_t k = 0;
    for (int32_t part : {kPartePrefisso, kParteValore, kParteUnita}) {
        const ParteTestoQuota& p = b.parti[part];
        EXPECT_NEAR(frames[k][0].x, 20 + b.x + p.angoloX, 1e-9) << part;
        EXPECT_NEAR(frames[k][0].y, 100 + b.y + p.angoloY, 1e-9) << part;
        EXPECT_NEAR(frames[k][2].x - frames[k][0].x, p.larghezza, 1e-9) << part;
        ++k;
    }
}

TEST_F(DimensionTexts, TextColoursAreTheStylesInObjectColourMode) {
    RecordStileQuota s = StileProva();
    // In a COLORREF the red component is the lowest byte, so 0x0000FF equals RGB(255, 0, 0). Only
    // pixels of exactly that colour are counted, not blended edge pixels.
    s.Tk = s.Tl = 0x0000FF; // red
    QuotaProva q(kQuotaLineare, 0, s, Vettore3{20, 100, 0});
    q.Punto(0, 0).Punto(150, 0);
    std::vector<BoxQuota> boxes;
    Draw(q, boxes);
    int32_t red = 0;
    for (int32_t py = 0; py < kSide; ++py)
        for (int32_t px = 0; px < kSide; ++px)
            if (Pixel(px, py) == RGB(255, 0, 0)) ++red;
    EXPECT_GT(red, 10);
}

TEST_F(DimensionTexts, LeaderWithoutTextDrawsNothing) {
    QuotaProva q(kQuotaDirettrice, 0, StileProva(), Vettore3{20, 20, 0});
    q.Punto(10, 10).Punto(40, 30);
    std::vector<BoxQuota> boxes;
    Draw(q, boxes);
    // An empty rectangle with inside set to false counts the ink on nearly the whole canvas,
    // leaving out just the pixels next to the corner (0, 0).
    EXPECT_EQ(InkIn(0, 0, 0, 0, false), 0);
}

TEST_F(DimensionTexts, LeaderTextIsLeftOutWhileItsLastElementIsBeingPlaced) {
    QuotaProva q(kQuotaDirettrice, 0, StileProva(), Vettore3{20, 20, 0});
    q.Punto(10, 10).Punto(40, 30, u"Nota");
    SetField<int32_t>(grc, kGRCInterruzione, 3);
    SetField<int32_t>(grc, kGRCFiltroModo, 2);
    std::vector<BoxQuota> boxes;
    Draw(q, boxes);
    EXPECT_EQ(boxes[1].usato, 1);
    EXPECT_EQ(InkIn(0, 0, 0, 0, false), 0);
    // The suppressed case has to come first: both draws share one canvas that is not cleared
    // between them, so the order is what lets the first check demand no ink at all.
    SetField<int32_t>(grc, kGRCInterruzione, 0);
    Draw(q, boxes);
    EXPECT_GT(InkIn(0, 0, 0, 0, false), 0);
}

TEST_F(DimensionTexts, PickTestFindsTheTextAndMissesBesideIt) {
    RecordStileQuota s = StileProva();
    s.T3 = 0;
    s.T4 = 15;
    QuotaProva q(kQuotaLineare, 0, s, Vettore3{20, 100, 0});
    q.Punto(0, 0).Punto(150, 0, u"MMM");
    std::vector<BoxQuota> boxes = Boxes(q);
    const BoxQuota b = boxes[1];
    const double cx = 20 + b.x + b.larghezza / 2, cy = 100 + b.y + b.altezza / 2;
    SetBox(kGRCBoxSelezione, rendertest::MakeBox(cx - 2, cy - 2, cx + 2, cy + 2));
    SetScopo(kScopoTocca);
    QuotaTesti(grc, q.o, boxes.data());
    EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), 1);
    // The hit and stop fields are cleared by hand, so that a result left from the first pick
    // cannot be read as one of the second. The new pick box starts 40 units above the centre of a
    // text about 10 units high, and the same measured boxes serve both calls.
    SetField<int32_t>(grc, kGRCColpito, 0);
    SetField<int32_t>(grc, kGRCStop, 0);
    SetBox(kGRCBoxSelezione, rendertest::MakeBox(cx - 2, cy + 40, cx + 2, cy + 44));
    QuotaTesti(grc, q.o, boxes.data());
    EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), 0);
}

} // namespace

} // namespace dimension_texts_test
