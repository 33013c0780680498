// Object snap over the objects of a drawing module: which point each mode offers on lines, arcs,
// circles, polylines and the content of module instances, which candidate wins, and what the
// snap leaves in the input record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "cad/engine/commands/snap.h"
#include "cad/engine/commands/tests/job_fixture.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/tests/intersection_test_objects.h"

namespace snap_test {

namespace {

using geotest::Curva;
using geotest::Polilinea;

// The builders are public because the rows of the case table are lambdas outside the class that
// receive a SnapTest&, while SnapAt can stay protected since only test bodies, which derive from
// the fixture, call it. Objects enter the module in call order, and a snap reports them by that
// order, starting at 1.
class SnapTest : public jobtest::JobFixture {
  public:
    void SetUp() override {
        JobFixture::SetUp();
        // Set after the base SetUp so that these values are the ones in force during the test. The
        // cursors of the table are chosen against them: 0.001 from an end is near, 0.044 from a
        // circle finds nothing.
        ValoriPRO().aperturaPick = 0.002;
        ValoriPRO().aperturaSnap = 0.004;
    }
    RecordModulo& M() { return *module; }
    // Stored with the module's first colour and line styles.
    void Store(RecordModulo& m, OggettoEspanso& o) {
        const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
        const int32_t first = 1;
        // A negative offset means the type has no such field, and writing through it would land
        // before the fixed part. memcpy is used because the fields sit at byte offsets in a raw
        // buffer.
        for (int32_t k : {kIndiceColore, kIndiceLinea})
            if (layout->riferimento[k] >= 0) std::memcpy(o.fissa + layout->riferimento[k], &first, 4);
        AccessMDOgg(document, m, o, 0, 13, 3, 0);
    }
    void Line(RecordModulo& m, Vettore3 a, Vettore3 b) {
        Curva c(kTipoRetta, a);
        // Retta takes the displacement from a, not the second end: (0.01, 0.01) to (0.09, 0.05) is
        // passed as (0.08, 0.04). The z of b is not used.
        geotest::Retta(c, {b.x - a.x, b.y - a.y, 0});
        Store(m, c.o);
    }
    // Angles are in radians and sweep is measured from start, so it is not an end angle. Start 0
    // with sweep pi/2 runs from (centre.x + r, centre.y) to (centre.x, centre.y + r).
    void Arc(Vettore3 centre, double r, double start, double sweep) {
        Curva c(kTipoArcoCerchio, centre);
        geotest::Arco(c, r, start, sweep);
        Store(*module, c.o);
    }
    void Circle(Vettore3 centre, double r) {
        Curva c(kTipoCerchio, centre);
        c.Reale(96, r);
        Store(*module, c.o);
    }
    void Rectangle(Vettore3 corner, double w, double h) {
        Curva c(kTipoRettangolo, corner);
        // The sides are two consecutive 8-byte reals, width first. Exchanging them would put the
        // lower right corner of the 0.04 by 0.03 rectangle at x = 0.05 instead of 0.06.
        c.Reale(96, w);
        c.Reale(104, h);
        Store(*module, c.o);
    }
    void Polyline(Vettore3 start, const std::vector<geotest::Elemento>& elements) {
        Polilinea p(elements, start);
        Store(*module, p.o);
    }
    // A block holding a line from (0, 0) to (0.01, 0), placed at origin with the three scales.
    void Instance(Vettore3 origin, double sx, double sy, double sz, int32_t blockLayerFlags = 0) {
        RecordModulo* block = nullptr;
        InsertNewModulo(document, block, kModuloBlocco, u"Blocco");
        // The new module comes back through the pointer, so it is checked before it is
        // dereferenced. A fatal assertion returns from the function it stands in, which is why
        // this helper has to be void.
        ASSERT_NE(block, nullptr);
        Line(*block, {0, 0, 0}, {0.01, 0, 0});
        // Set on the block's own layer, not on the host module's, so a row can tell whether layer
        // state inside the instanced module counts.
        block->layer[IndiceLayer(0)].flags = blockLayerFlags;
        Curva c(kTipoModulo, origin);
        c.Reale(kOffModuloScala, sx);
        c.Reale(kOffModuloScala + 8, sy);
        c.Reale(kOffModuloScala + 16, sz);
        // The instance names its block by kind and code instead of holding the line itself, so the
        // block has to be inserted before these fields can be filled.
        std::memcpy(c.o.fissa + kOffModuloTipo, &block->tipo, 4);
        std::memcpy(c.o.fissa + kOffModuloCodice, &block->codice, 4);
        Store(*module, c.o);
    }
  protected:
    // puntoVista works both ways: it carries the cursor in and, when something is found, the
    // snapped point out. earlier is the number of points already given, and ref fills both
    // reference points, from which the tangent and perpendicular rows are measured.
    RisultatoSnap SnapAt(double x, double y, int32_t mask, int32_t earlier = 0, Vettore3 ref = {}) {
        RisultatoSnap s{};
        s.puntoVista = {x, y, 0};
        s.puntiPrecedenti = earlier;
        s.riferimento1 = ref;
        s.riferimento2 = ref;
        Snap(document, *module, record(), s, mask);
        return s;
    }
};

// stato is 1 when a point is found and 0 when none is. codice, x and y are compared only for 1, so
// rows that expect nothing fill them with zeros. The last two members have defaults because only
// rows that start from an earlier point set them.
struct Caso {
    const char* name;
    std::function<void(SnapTest&)> build;
    double cx, cy;
    int32_t mask;
    int32_t stato, codice;
    double x, y;
    int32_t earlier = 0;
    Vettore3 reference{};
};

// The x and y distance from the centre to the point at 45 degrees on a circle of radius 0.02,
// about 0.01414; it is the middle of the quarter arcs below.
const double kR45 = 0.02 * std::numbers::sqrt2 / 2;

const Caso kCasi[] = {
    {"LineEndOutsideTheAperture", [](SnapTest& t) { t.Line(t.M(), {0.01, 0.01, 0}, {0.09, 0.05, 0}); }, 0.07,
     0.04, kSnapFinale, 1, 10002, 0.09, 0.05},
    {"LineMiddle", [](SnapTest& t) { t.Line(t.M(), {0.01, 0.01, 0}, {0.09, 0.05, 0}); }, 0.0502, 0.0301,
     kSnapMedio, 1, 10003, 0.05, 0.03},
    {"LineNearestIsTheFoot", [](SnapTest& t) { t.Line(t.M(), {0.01, 0.02, 0}, {0.09, 0.02, 0}); }, 0.043, 0.0205,
     kSnapVicino, 1, 10004, 0.043, 0.02},
    {"LineEndWinsOverAnEqualMiddle",
     [](SnapTest& t) {
         // All coordinates here are exact binary fractions, so the tie is real and not decided by
         // rounding: the middle is at x = 0.046875, and the cursor lies 0.00390625 from it and
         // from the start, with the same height above both.
         t.Line(t.M(), {0.0390625, 0.03125, 0}, {0.0546875, 0.03125, 0});
     },
     0.04296875, 0.03125 + 0.0009765625, kSnapFinale | kSnapMedio, 1, 10002, 0.0390625, 0.03125},
    {"ArcEndNearerThanItsCentre", [](SnapTest& t) { t.Arc({0.05, 0.04, 0}, 0.02, 0, std::numbers::pi / 2); },
     0.05 + kR45, 0.04 + kR45, kSnapFinale | kSnapCentro, 1, 10002, 0.07, 0.04},
    {"ArcCentre", [](SnapTest& t) { t.Arc({0.05, 0.04, 0}, 0.02, 0, std::numbers::pi / 2); }, 0.05 + kR45,
     0.04 + kR45, kSnapCentro, 1, 10008, 0.05, 0.04},
    {"ArcMiddle", [](SnapTest& t) { t.Arc({0.05, 0.04, 0}, 0.02, 0, std::numbers::pi / 2); }, 0.0701, 0.0401,
     kSnapMedio, 1, 10003, 0.05 + kR45, 0.04 + kR45},
    {"CircleQuadrant", [](SnapTest& t) { t.Circle({0.05, 0.04, 0}, 0.02); }, 0.0705, 0.041, kSnapQuadrante, 1, 10009,
     0.07, 0.04},
    {"CircleCentre", [](SnapTest& t) { t.Circle({0.05, 0.04, 0}, 0.02); }, 0.05, 0.0601, kSnapCentro, 1, 10008, 0.05,
     0.04},
    {"CircleNearest", [](SnapTest& t) { t.Circle({0.05, 0.04, 0}, 0.02); }, 0.0, 0.0, kSnapVicino, 0, 0, 0, 0},
    {"CircleTangentFromAnEarlierPoint", [](SnapTest& t) { t.Circle({0.05, 0.04, 0}, 0.02); }, 0.0501, 0.0601,
     kSnapTangenteModo, 1, 10007, 0.05, 0.06, 1, {0.01, 0.06, 0}},
    {"TangentNeedsAnEarlierPoint", [](SnapTest& t) { t.Circle({0.05, 0.04, 0}, 0.02); }, 0.0501, 0.0601,
     kSnapTangenteModo, 0, 0, 0, 0},
    {"LinePerpendicularFoot", [](SnapTest& t) { t.Line(t.M(), {0.01, 0.02, 0}, {0.09, 0.02, 0}); }, 0.03, 0.0205,
     kSnapPerpendicolareModo, 1, 10006, 0.06, 0.02, 1, {0.06, 0.05, 0}},
    {"TwoLinesCrossing",
     [](SnapTest& t) {
         t.Line(t.M(), {0.02, 0.02, 0}, {0.06, 0.06, 0});
         t.Line(t.M(), {0.02, 0.06, 0}, {0.06, 0.02, 0});
     },
     0.0405, 0.0402, kSnapIntersezione, 1, 10005, 0.04, 0.04},
    {"RectangleCornerIsAnIntersection", [](SnapTest& t) { t.Rectangle({0.02, 0.02, 0}, 0.04, 0.03); }, 0.0595,
     0.0203, kSnapIntersezione, 1, 10005, 0.06, 0.02},
    {"RectangleSideMiddle", [](SnapTest& t) { t.Rectangle({0.02, 0.02, 0}, 0.04, 0.03); }, 0.0405, 0.0203,
     kSnapMedio, 1, 10003, 0.04, 0.02},
    {"PolylineCrossingItself",
     [](SnapTest& t) {
         // Elements are displacements from the previous node, giving the nodes (0.02, 0.02),
         // (0.06, 0.06), (0.06, 0.02) and (0.02, 0.06). The first and third segments cross at
         // (0.04, 0.04), which is not a node.
         t.Polyline({0.02, 0.02, 0}, {{kElementoSegmento, {0.04, 0.04, 0}},
                                      {kElementoSegmento, {0, -0.04, 0}},
                                      {kElementoSegmento, {-0.04, 0.04, 0}}});
     },
     0.0405, 0.0402, kSnapIntersezione, 1, 10005, 0.04, 0.04},
    {"PolylineEnd",
     [](SnapTest& t) {
         t.Polyline({0.02, 0.02, 0}, {{kElementoSegmento, {0.04, 0, 0}}, {kElementoSegmento, {0, 0.03, 0}}});
     },
     0.0598, 0.0498, kSnapFinale, 1, 10002, 0.06, 0.05},
    {"InstanceContentInTheModulesCoordinates", [](SnapTest& t) { t.Instance({0.03, 0.03, 0}, 2, 2, 2); }, 0.049,
     0.0301, kSnapFinale, 1, 10002, 0.05, 0.03},
    {"InstanceOrigin", [](SnapTest& t) { t.Instance({0.03, 0.03, 0}, 2, 2, 2); }, 0.0312, 0.0301,
     kSnapOrigineOggetto, 1, 10011, 0.03, 0.03},
    {"NonUniformInstanceGivesNoContent", [](SnapTest& t) { t.Instance({0.03, 0.03, 0}, 2, 2, 1); }, 0.049, 0.0301,
     kSnapFinale, 0, 0, 0, 0},
    {"HiddenLayerInTheInstancedModule", [](SnapTest& t) { t.Instance({0.03, 0.03, 0}, 2, 2, 2, 1); }, 0.049, 0.0301,
     kSnapFinale, 0, 0, 0, 0},
    {"EmptyMask", [](SnapTest& t) { t.Line(t.M(), {0.01, 0.01, 0}, {0.09, 0.05, 0}); }, 0.07, 0.04, 0, 0, 0, 0,
     0},
    {"NothingNearTheCursor", [](SnapTest& t) { t.Line(t.M(), {0.01, 0.01, 0}, {0.09, 0.05, 0}); }, 0.02, 0.07,
     kSnapFinale, 0, 0, 0, 0},
};

// WithParamInterface adds only the parameter, since the fixture already brings the test base class
// and TestWithParam would bring it a second time.
class SnapModes : public SnapTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(SnapModes, GiveTheExpectedPoint) {
    const Caso& c = GetParam();
    c.build(*this);
    const RisultatoSnap s = SnapAt(c.cx, c.cy, c.mask, c.earlier, c.reference);
    ASSERT_EQ(s.stato, c.stato);
    // Without a result the expected coordinates are fillers, so comparing them would test nothing.
    if (c.stato != 1) return;
    EXPECT_EQ(s.codiceSnap, c.codice);
    EXPECT_NEAR(s.puntoMondo.x, c.x, 1e-9);
    EXPECT_NEAR(s.puntoMondo.y, c.y, 1e-9);
    EXPECT_NEAR(s.puntoVista.x, c.x, 1e-9);
    EXPECT_EQ(s.puntoVista.z, 0.0);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, SnapModes, ::testing::ValuesIn(kCasi),
                         [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.name); });

TEST_F(SnapTest, IntersectionOfTwoObjectsCopiesBothIntoTheInputRecord) {
    Line(*module, {0.02, 0.02, 0}, {0.06, 0.06, 0});
    Line(*module, {0.02, 0.06, 0}, {0.06, 0.02, 0});
    const RisultatoSnap s = SnapAt(0.0405, 0.0402, kSnapIntersezione);
    ASSERT_EQ(s.stato, 1);
    EXPECT_EQ(s.primoOggetto, 1);
    EXPECT_EQ(s.secondoOggetto, 2);
    // Fatal, because the loop below reads elements 1 and 2 of the box, which is counted from 1.
    ASSERT_EQ(record().boxA.count, 2);
    for (int32_t i = 1; i <= 2; ++i)
        EXPECT_EQ(reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(record().boxA, i))->tipo, kTipoRetta);
}

TEST_F(SnapTest, NothingFoundLeavesTheInputRecordAlone) {
    Line(*module, {0.02, 0.02, 0}, {0.06, 0.06, 0});
    // A first snap that succeeds puts one object in the box; without it, an untouched record and a
    // cleared one would look the same after the miss at (0.09, 0.02).
    SnapAt(0.0201, 0.0201, kSnapFinale);
    ASSERT_EQ(record().boxA.count, 1);
    const RisultatoSnap s = SnapAt(0.09, 0.02, kSnapFinale);
    EXPECT_EQ(s.stato, 0);
    EXPECT_EQ(record().boxA.count, 1);
}

TEST_F(SnapTest, LayerWithoutSnapGivesNoCandidate) {
    Line(*module, {0.02, 0.02, 0}, {0.06, 0.06, 0});
    // Changed after the line is stored, so the flag has to be read at snap time. The cursor is
    // about 0.00014 from the line's start, which leaves the layer as the only reason for a miss.
    module->layer[IndiceLayer(0)].flags = 4;
    EXPECT_EQ(SnapAt(0.0201, 0.0201, kSnapFinale).stato, 0);
}

TEST_F(SnapTest, ViewRecordComesBackAsItWas) {
    Line(*module, {0.02, 0.02, 0}, {0.06, 0.06, 0});
    // The purpose is compared with the value read before the snap, whatever the fixture set; the
    // other three fields are expected to be 0 afterwards.
    const int32_t purpose = grc::Int(grc, kGRCScopo);
    SnapAt(0.0201, 0.0201, kSnapFinale);
    EXPECT_EQ(grc::Int(grc, kGRCScopo), purpose);
    EXPECT_EQ(grc::Int(grc, kGRCForzaSottile), 0);
    EXPECT_EQ(grc::Int(grc, kGRCColpito), 0);
    EXPECT_EQ(grc::Int(grc, kGRCLivelloIstanza), 0);
}

} // namespace

namespace {

TEST_F(SnapTest, ObjectsStoredOrMovedBetweenSnapsAreFound) {
    Line(*module, {0.02, 0.02, 0}, {0.06, 0.02, 0});
    // The miss matters: it makes the module be searched once before the second line exists, so
    // anything kept from that search and not renewed would hide the new line from the next snap.
    EXPECT_EQ(SnapAt(0.0801, 0.0501, kSnapFinale).stato, 0);
    Line(*module, {0.05, 0.05, 0}, {0.08, 0.05, 0});
    RisultatoSnap s = SnapAt(0.0801, 0.0501, kSnapFinale);
    ASSERT_EQ(s.stato, 1);
    EXPECT_DOUBLE_EQ(s.puntoMondo.x, 0.08);
    // The same window after the view moved: the object is still met where it is.
    const double origin[3] = {0.01, 0.01, 1.0};
    // Only the view changes here, and no object is stored, so the lookup must not depend on the
    // view under which the lines were first searched.
    SetVistaGRC(grc, origin, 11);
    s = SnapAt(0.0801, 0.0501, kSnapFinale);
    ASSERT_EQ(s.stato, 1);
    EXPECT_DOUBLE_EQ(s.puntoMondo.x, 0.08);
}

} // namespace

} // namespace snap_test
