/*
 * Checks the points that LimitiQuota and QuotaNodi give for a dimension, and the scaling that
 * ScalaStileQuota applies to a dimension style. Quota builds a dimension object in memory, with
 * frame, distance and style written straight into its fixed part and points appended to its
 * element list. The DimensionExtents fixture supplies the module whose view scale and size rule
 * decide the size D, and its Points helper runs LimitiQuota on a marked buffer and returns what
 * was written. LimitiQuota also leaves the resolved style in the object, so tests read q.Style()
 * after Points. DimensionStyleScale needs no document and works on a bare GRC.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/document_record.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/database/view_styles.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/dimension_style_scale.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace dimension_extents_test {

namespace {

using rendertest::Field;
using rendertest::SetField;
using rendertest::Stored;

// Byte offsets into the fixed part of the object: the style record starts at 128, directly behind
// the four-byte style code at 124, and the mode is the single byte at 121.
constexpr int32_t kSlotStile = 128;
constexpr int32_t kOffRiferimentoStile = 124;
constexpr int32_t kOffModo = 121;

// Copies the bytes of v, so the target needs no alignment. The width written is sizeof(T), so the
// argument's type has to match the field: a double for the distance, an int32_t for the style
// code.
template <typename T> void PutAt(uint8_t* at, const T& v) {
    std::memcpy(at, &v, sizeof v);
}

// A dimension in working form with the identity frame: distance ds, style multiplier ms and its
// own style (size 1, world units, L5 = 50).
struct Quota {
    Quota(int32_t kind, double ds, double ms) {
        // The object has to exist first, because everything below writes through o.fissa.
        CreateOggettoTipo(o, kTipoQuota);
        const MatriceRotazione identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        PutAt(o.fissa + kOffMatrice, identity);
        PutAt(o.fissa + kOffQuotaDistanza, ds);
        PutAt(o.fissa + kOffQuotaScalaStile, ms);
        o.fissa[kOffQuotaTipo] = static_cast<uint8_t>(kind);
        RecordStileQuota style;
        InitStileQuota(style);
        style.dm = 1;
        style.MD = 0;
        style.L5 = 50;
        SetStyle(style);
    }
    ~Quota() { TerminateOggetto(o); }
    // The destructor terminates o, so a copied Quota would terminate the same object twice.
    Quota(const Quota&) = delete;
    Quota& operator=(const Quota&) = delete;

    // Appends one point as an element with a zeroed header. The coordinates fill the first 16
    // bytes of the body and the rest stays zero. For the angular kinds xp is a radius and yp an
    // angle in radians.
    void Point(double xp, double yp) {
        uint8_t header[kDimTestaElementoQuota] = {};
        uint8_t body[kDimCorpoElementoQuota] = {};
        std::memcpy(body, &xp, 8);
        std::memcpy(body + 8, &yp, 8);
        int32_t pos = 0;
        AccessElemQU(o, pos, header, body, kAccessoAggiungi);
    }
    // Returns a copy of the slot; an edit reaches the object once it is handed to SetStyle.
    RecordStileQuota Style() const {
        RecordStileQuota s;
        std::memcpy(&s, o.fissa + kSlotStile, sizeof s);
        return s;
    }
    void SetStyle(const RecordStileQuota& s) { std::memcpy(o.fissa + kSlotStile, &s, sizeof s); }

    OggettoEspanso o{};
};

class DimensionExtents : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Disegno");
        ASSERT_NE(module, nullptr);
        // D = ms x 1 / 0.5: a multiplier of 2 gives D = 4.
        SetField<double>(module->grc, Stored(kGRCScale), 0.5);
        // The view's rule for sizes in paper units: not honoured for any object.
        SetField<int32_t>(module->grc, Stored(kGRCRegolaDimensioni), 0);
    }
    void TearDown() override { TerminateDocumento(document); }

    // Runs LimitiQuota and returns exactly the points it counted. The bound 7n + 2 is the origin
    // and the distance point, plus for each point at most three ends and four axis crossings of
    // its arc. Four spare entries follow, so a small overrun lands in the buffer and is seen as a
    // changed -7. Expected points must therefore not have x = -7.
    std::vector<Vettore3> Points(Quota& q) {
        const int32_t n = static_cast<int32_t>(std::max(0, Field<int32_t>(q.o.fissa, kOffQuotaNumElementi)));
        std::vector<Vettore3> p(static_cast<size_t>(7 * n + 2) + 4, Vettore3{-7, -7, -7});
        // Starts at -1 so that a count left unset yields an empty result and not a plausible one;
        // the clamps below keep the negative value out of the size conversions.
        int32_t count = -1;
        LimitiQuota(*module, q.o, p.data(), count);
        for (size_t i = static_cast<size_t>(std::max(count, 0)); i < p.size(); ++i)
            EXPECT_EQ(p[i].x, -7) << "written beyond the count at " << i;
        p.resize(static_cast<size_t>(std::max(count, 0)));
        return p;
    }

    // Appends a dimension style to the module's table and returns its code.
    int32_t AddStyle(const RecordStileQuota& style) {
        // The style occupies the front of a zeroed record, so the bytes behind it are defined. The
        // code is read from entry after the append, and the caller checks that it is positive
        // before using it.
        StileEspanso record{};
        std::memcpy(record.byte, &style, sizeof style);
        std::u16string name = u"Q";
        BoxElementHead entry{};
        DescrittoreNomeStile nameEntry{0, 2};
        AccessStiEdit(*module, *PointerStiliModulo(*module, kStileQuota), entry, record.byte, nameEntry,
                      name.data(), 0, kAccessoAggiungi);
        return entry.code;
    }

    RecordDocumento document{};
    RecordModulo* module = nullptr;
};

void ExpectPoints(const std::vector<Vettore3>& got, const std::vector<Vettore3>& expected) {
    // The loop indexes both vectors, so the sizes must agree first. A failed ASSERT leaves only
    // this helper; the calling test goes on.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-12) << "point " << i + 1;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-12) << "point " << i + 1;
        EXPECT_EQ(got[i].z, expected[i].z) << "point " << i + 1;
    }
}

TEST_F(DimensionExtents, PointsOfEveryKindWithTwoDimensionPoints) {
    // ds = 2, points (3, 0.5) and (5, 1); D = 4, so baseline steps are b = 50 x 4 x 0.02 = 4.
    const double c5 = std::cos(0.5), s5 = std::sin(0.5), c1 = std::cos(1.0), s1 = std::sin(1.0);
    // After the origin and (ds, 0), each point gives its foot on the dimension line and then
    // itself: (3, 0), (3, 0.5), then (5, 0), (5, 1).
    const std::vector<Vettore3> cartesian = {{0, 0, 0},   {2, 0, 0}, {3, 0, 0},
                                             {3, 0.5, 0}, {5, 0, 0}, {5, 1, 0}};
    struct Case {
        int32_t kind;
        std::vector<Vettore3> expected;
    };
    // Kind 70 gives three entries per point: the line's end at that point's level, the point, and
    // the line's start, so the second line lies at y = 4. Kind 20 reads points as radius and angle
    // and puts the arc's end at radius 2. Kind 80 does both: its second arc has radius 2 + 4 = 6
    // and starts at (6, 0).
    const Case cases[] = {
        {10, cartesian},
        {30, cartesian},
        {40, cartesian},
        {50, cartesian},
        {60, cartesian},
        {70, {{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 0.5, 0}, {0, 0, 0}, {5, 4, 0}, {5, 1, 0}, {0, 4, 0}}},
        {20,
         {{0, 0, 0},
          {2, 0, 0},
          {2 * c5, 2 * s5, 0},
          {3 * c5, 3 * s5, 0},
          {2 * c1, 2 * s1, 0},
          {5 * c1, 5 * s1, 0}}},
        {80,
         {{0, 0, 0},
          {2, 0, 0},
          {2 * c5, 2 * s5, 0},
          {3 * c5, 3 * s5, 0},
          {2, 0, 0},
          {6 * c1, 6 * s1, 0},
          {5 * c1, 5 * s1, 0},
          {6, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Quota q(c.kind, 2, 2);
        q.Point(3, 0.5);
        q.Point(5, 1);
        ExpectPoints(Points(q), c.expected);
        EXPECT_DOUBLE_EQ(q.Style().dm, 4); // D is left in the working copy's style
    }
}

// The arcs of the angular kinds reach as far as they are drawn: an arc that passes a quarter turn
// (the long way round from the point before, or a baseline arc over more than a quarter turn)
// adds the point of the axis it crosses, which its ends do not bound.
TEST_F(DimensionExtents, AngularArcsAddTheQuarterTurnsTheyPass) {
    struct Case {
        const char* what;
        int32_t kind;
        double first, second;        // the angles of the two points
        std::vector<Vettore3> added; // behind the points the ends give
    };
    // The sign of the second angle sets the direction of turn. From 1 to 0.5 the arc runs
    // counterclockwise up to 0.5 + 2 pi and passes four axis points; from -1 to -0.5 it runs
    // clockwise down to -0.5 - 2 pi. The crossings are listed by rising angle for clockwise arcs
    // too, and ExpectPoints compares in that order.
    const Case cases[] = {
        {"chain, from 1 to 0.5 the long way round",
         20,
         1.0,
         0.5,
         {{0, 2, 0}, {-2, 0, 0}, {0, -2, 0}, {2, 0, 0}}},
        {"chain, from 0.5 to 1 the short way", 20, 0.5, 1.0, {}},
        {"chain, from 0.5 past a quarter turn to 2", 20, 0.5, 2.0, {{0, 2, 0}}},
        {"chain, clockwise from 1 to -1", 20, 1.0, -1.0, {{2, 0, 0}}},
        {"chain, clockwise from -1 to -0.5 the long way round",
         20,
         -1.0,
         -0.5,
         {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 0}}},
        // The baseline arcs start at angle 0: the first ends at 0.5, the second (radius 2 + 4)
        // passes three quarter turns before it ends at 5.
        {"baseline, second arc past three quarter turns", 80, 0.5, 5.0, {{0, 6, 0}, {-6, 0, 0}, {0, -6, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quota q(c.kind, 2, 2);
        q.Point(3, c.first);
        q.Point(5, c.second);
        const std::vector<Vettore3> p = Points(q);
        // Two fixed points plus two per point in the chain make 6; three per point in the baseline
        // kind make 8.
        const size_t ends = c.kind == kQuotaAngolare ? 6 : 8;
        // Must hold before the iterator below is advanced by ends, which would otherwise run past
        // a shorter result.
        ASSERT_EQ(p.size(), ends + c.added.size());
        ExpectPoints({p.begin() + static_cast<long>(ends), p.end()}, c.added);
    }
}

TEST_F(DimensionExtents, BaselineDimensionWithThreePointsGivesElevenPoints) {
    Quota q(kQuotaLineareBase, 1, 2);
    q.Point(1, 7);
    q.Point(2, 8);
    q.Point(3, 9);
    // 2 + 3 x 3 = 11 entries. Point i, counted from 0, starts at index 2 + 3i, so the third point
    // has its line's two ends at 8 and 10 and itself at 9. With a step of 4 its level is 2 x 4 =
    // 8.
    const std::vector<Vettore3> p = Points(q);
    ASSERT_EQ(p.size(), 11u);
    // The third point's line is two steps up; the texts play no part.
    EXPECT_DOUBLE_EQ(p[8].y, 8);
    EXPECT_DOUBLE_EQ(p[10].y, 8);
}

TEST_F(DimensionExtents, ReversedBaselineStacksItsLinesDownwardsAsItIsDrawn) {
    Quota q(kQuotaLineareBase, 1, 2);
    // Mode 2 turns the stacking over: the second line, at indices 5 and 7, moves from 4 to -4.
    q.o.fissa[kOffModo] = 2;
    q.Point(1, 7);
    q.Point(2, 8);
    const std::vector<Vettore3> p = Points(q);
    ASSERT_EQ(p.size(), 8u);
    EXPECT_DOUBLE_EQ(p[5].y, -4);
    EXPECT_DOUBLE_EQ(p[7].y, -4);
}

TEST_F(DimensionExtents, NegativeSpacingIsASignedStepCount) {
    Quota q(kQuotaLineareBase, 1, 2);
    RecordStileQuota style = q.Style();
    // L5 is an unsigned byte in the record but is read as signed: -25 is stored as 231 and must
    // come back as -25.
    style.L5 = static_cast<uint8_t>(-25);
    q.SetStyle(style);
    q.Point(1, 0);
    q.Point(2, 0);
    EXPECT_DOUBLE_EQ(Points(q)[5].y, -2); // -25 x 4 x 0.02
}

TEST_F(DimensionExtents, StyleSizeIsDividedByTheScaleUnlessKeptAndHonoured) {
    struct Case {
        uint8_t md;
        int32_t honoured;
        double d;
    };
    // ms = 2, style size 1, scale 0.5.
    const Case cases[] = {{0, 0, 4}, {1, 0, 4}, {0, 1, 4}, {1, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "MD " << int{c.md} << " switch " << c.honoured);
        // The view's rule, from which the switch is set for the dimension as it is drawn.
        SetField<int32_t>(module->grc, Stored(kGRCRegolaDimensioni), c.honoured);
        // Set to the opposite of the rule, so that reading this switch in place of the rule would
        // give the wrong D in a row where MD is 1.
        SetField<int32_t>(module->grc, kGRCAttributoDimensioni, 1 - c.honoured);
        Quota q(kQuotaLineareBase, 0, 2);
        RecordStileQuota style = q.Style();
        style.MD = c.md;
        q.SetStyle(style);
        q.Point(1, 0);
        q.Point(1, 0);
        const std::vector<Vettore3> p = Points(q);
        EXPECT_DOUBLE_EQ(q.Style().dm, c.d);
        EXPECT_DOUBLE_EQ(p[5].y, 50 * c.d * 0.02);
        // The switch the drawing of another object left is neither read nor changed.
        EXPECT_EQ(Field<int32_t>(module->grc, kGRCAttributoDimensioni), 1 - c.honoured);
    }
}

TEST_F(DimensionExtents, PositiveStyleCodeTakesTheTableStyle) {
    RecordStileQuota table;
    InitStileQuota(table);
    table.dm = 3;
    table.MD = 0;
    table.L5 = 25;
    // The table style differs from the dimension's own in L5 (25 against 50) and size (3 against
    // 1), so the values below show which one was used. The chosen style is copied into the
    // object's slot with its size already scaled to 6, giving a step of 25 x 6 x 0.02 = 3.
    const int32_t code = AddStyle(table);
    ASSERT_GT(code, 0);
    Quota q(kQuotaLineareBase, 0, 1);
    PutAt(q.o.fissa + kOffRiferimentoStile, code);
    q.Point(1, 0);
    q.Point(1, 0);
    const std::vector<Vettore3> p = Points(q);
    EXPECT_EQ(q.Style().L5, 25);
    EXPECT_DOUBLE_EQ(q.Style().dm, 6); // 1 x 3 / 0.5
    EXPECT_DOUBLE_EQ(p[5].y, 25 * 6 * 0.02);
}

TEST_F(DimensionExtents, MissingTableStyleIsReportedOnceAndTheDefaultStandsIn) {
    // The count of exactly 1 expected below is taken from this reset onwards.
    AzzeraDatiInutilizzabili();
    testsupport::FatalErrorRecorder fatal;
    Quota q(kQuotaLineareBase, 0, 1);
    // No style is added to this test's fresh module, so code 99 finds nothing. It counts as
    // unusable data and not as a fatal error.
    PutAt<int32_t>(q.o.fissa + kOffRiferimentoStile, 99);
    q.Point(1, 0);
    q.Point(1, 0);
    const std::vector<Vettore3> p = Points(q);
    EXPECT_TRUE(fatal.empty());
    EXPECT_EQ(ContaDatoInutilizzabile("PointerStile"), 1);
    RecordStileQuota standard;
    InitStileQuota(standard);
    EXPECT_EQ(q.Style().L5, standard.L5);
    EXPECT_DOUBLE_EQ(p[5].y, standard.L5 * (standard.dm / 0.5) * 0.02);
}

TEST_F(DimensionExtents, DamagedPointListStopsWithTheOriginAndDistanceOnly) {
    Quota q(kQuotaLineare, 2, 1);
    q.Point(1, 0);
    // Points sizes its buffer from this claimed count, so it has room for three points though the
    // list holds one. The point that can be read is left out of the result as well.
    PutAt<int32_t>(q.o.fissa + kOffQuotaNumElementi, 3); // claims more points than the list holds
    testsupport::FatalErrorRecorder fatal;
    ExpectPoints(Points(q), {{0, 0, 0}, {2, 0, 0}});
    EXPECT_FALSE(fatal.empty());
}

TEST(QuotaNodi, OriginDistanceThenOneNodePerPoint) {
    struct Case {
        int32_t kind;
        Vettore3 third;
    };
    const Case cases[] = {{kQuotaLineareBase, {2, 1.5, 0}},
                          {kQuotaAngolare, {2 * std::cos(1.5), 2 * std::sin(1.5), 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // QuotaNodi takes the object alone, so no module or scale is involved. The angular kind
        // turns (2, 1.5) into 2 cos 1.5, 2 sin 1.5; the linear kind passes it through.
        Quota q(c.kind, 4, 1);
        q.Point(2, 1.5);
        q.Point(3, 0);
        std::vector<Vettore3> nodes(5, Vettore3{-7, -7, -7});
        QuotaNodi(q.o, nodes.data());
        ExpectPoints({nodes.begin(), nodes.begin() + 4}, {{0, 0, 0}, {4, 0, 0}, c.third, {3, 0, 0}});
        EXPECT_EQ(nodes[4].x, -7); // n + 2 nodes, no more
    }
}

class DimensionStyleScale : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateGRC(grc);
        ASSERT_NE(grc, nullptr);
        SetField<double>(grc, kGRCPixelX, rendertest::kPixel);
        SetField<double>(grc, kGRCPixelY, rendertest::kPixel);
        SetField<double>(grc, Stored(kGRCScale), 0.01);
        SetField<int32_t>(grc, kGRCScopo, 1);
        SetField<int32_t>(grc, kGRCAttributoSpessori, 1);
        SetField<int32_t>(grc, kGRCAttributoColori, 1);
        SetField<int32_t>(grc, kGRCAttributoDimensioni, 0);
        InitStileQuota(style);
        // MD = 0 lets the size be divided by the scale: 1 x 0.01 / 0.01 = 1.
        style.MD = 0;
        style.dm = 0.01; // D = 1 at factor 1
    }
    void TearDown() override { TerminateGRC(grc); }
    // Collects the six width codes a style holds: three line groups, two marks and the dimension
    // line.
    std::vector<int32_t> Widths() const {
        return {style.SG[0].L1, style.SG[1].L1, style.SG[2].L1, style.MK[0].SP, style.MK[1].SP, style.L2};
    }
    void SetWidths(uint8_t code) {
        for (auto& g : style.SG)
            g.L1 = code;
        for (auto& m : style.MK)
            m.SP = code;
        style.L2 = code;
    }
    uint8_t* grc = nullptr;
    RecordStileQuota style{};
};

TEST_F(DimensionStyleScale, SizeFollowsTheSameRuleAsTheExtents) {
    ScalaStileQuota(grc, style, 2);
    EXPECT_DOUBLE_EQ(style.dm, 2); // 2 x 0.01 / 0.01
    // ScalaStileQuota overwrites dm with its result, so the size has to be put back before the
    // second call. Here the switch kGRCAttributoDimensioni is read directly, and with MD = 1 the
    // size is only multiplied: 2 x 0.01 = 0.02.
    style.dm = 0.01;
    style.MD = 1;
    SetField<int32_t>(grc, kGRCAttributoDimensioni, 1);
    ScalaStileQuota(grc, style, 2);
    EXPECT_DOUBLE_EQ(style.dm, 0.02);
}

TEST_F(DimensionStyleScale, WidthsBelowOnePixelOrNotShownBecomeZero) {
    // At D = 1 and scale 0.01, code 100 (0.05) shows 0.0005 m, about two pixels; code 1 (0.0005)
    // shows far below one; code 251 has no width at all.
    struct Case {
        uint8_t code;
        int32_t shown;
        int32_t expected;
    };
    const Case cases[] = {{100, 1, 100}, {1, 1, 0}, {251, 1, 0}, {100, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int{c.code} << " shown " << c.shown);
        // Both the size and the width codes are changed in place by the call, so each case sets
        // them afresh. A width that shows keeps its code; otherwise the code becomes 0.
        style.dm = 0.01;
        SetWidths(c.code);
        SetField<int32_t>(grc, kGRCAttributoSpessori, c.shown);
        ScalaStileQuota(grc, style, 1);
        EXPECT_EQ(Widths(), std::vector<int32_t>(6, c.expected));
    }
}

TEST_F(DimensionStyleScale, ColourPairsFollowTheViewsColourRuleAndTheTextIsScaled) {
    SetField<int32_t>(grc, Stored(kGRCColoreSfondo), 0x00102030);
    SetField<int32_t>(grc, kGRCAttributoColori, 0);
    RecordStileColore inverse{1, 2};
    // Gives the reference result for the view's colour rule. The check that C1 has changed proves
    // the rule is active, and the comparison below expects both members of every pair to take this
    // one colour.
    ColoreModoGRC(grc, inverse);
    ASSERT_NE(inverse.C1, 1);
    style.ST.MD = 0;
    style.ST.hc = 0.005;
    ScalaStileQuota(grc, style, 2);
    const int32_t colours[] = {style.SG[0].C1, style.SG[0].C2, style.SG[1].C1, style.SG[1].C2, style.SG[2].C1,
                               style.SG[2].C2, style.MK[0].C1, style.MK[0].C2, style.MK[1].C1, style.MK[1].C2,
                               style.L8,       style.L9,       style.Tk,       style.Tl};
    for (const int32_t c : colours)
        EXPECT_EQ(c, inverse.C1);
    EXPECT_DOUBLE_EQ(style.ST.hc, 1.0); // 2 x 0.005 / 0.01
}

TEST_F(DimensionStyleScale, UnknownPurposeIsFatal) {
    SetField<int32_t>(grc, kGRCScopo, 9);
    // Gives the style widths to judge; the purpose is looked at when a width is checked, and the
    // first report must come from there.
    SetWidths(100);
    testsupport::FatalErrorRecorder fatal;
    ScalaStileQuota(grc, style, 1);
    // front() on an empty list is undefined, so the test stops here if nothing was reported.
    ASSERT_FALSE(fatal.empty());
    EXPECT_EQ(fatal.names().front(), "SpessoreCtrl");
}

} // namespace

} // namespace dimension_extents_test
