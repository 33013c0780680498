/*
 * The tests ask objects for their characteristic points: GetNodeOggetto returns one point, or a
 * count, for a node kind and selector, while NodeObject returns the whole array. Objects are
 * assembled in raw records by Working, with an identity frame, because the points are delivered
 * through the object's position and axes. The status carries two meanings: for a point it is 1
 * when found and 0 when the type has no such node, and for a counting kind it is the count itself.
 * Unknown types and elements are expected to end in a fatal report, which a recorder catches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/object_nodes.h"
#include "cad/engine/geometry/vector.h"
#include "testsupport/fatal_recorder.h"

namespace object_nodes_test {

namespace {

// A working object of the type with an identity frame at the origin.
struct Working {
    explicit Working(int32_t type) {
        CreateOggettoTipo(o, type);
        // Steps of 32 bytes are four doubles, so the ones land on entries 0, 4 and 8, the diagonal
        // of the 3 by 3 matrix. With a matrix of zeros all points would fall onto the object's
        // position.
        for (int32_t i = 0; i < 3; ++i)
            Real(kOffMatrice + 32 * i, 1.0);
    }
    ~Working() { TerminateOggetto(o); }
    void Real(int32_t offset, double v) { std::memcpy(o.fissa + offset, &v, 8); }
    void Word(int32_t offset, int32_t v) { std::memcpy(o.fissa + offset, &v, 4); }
    // Adds a segment behind the existing ones, given as a displacement from the end of the
    // previous one and not as a position.
    void Segment(double x, double y, double z = 0) {
        double body[3] = {x, y, z};
        uint8_t header[8] = {};
        std::memcpy(header, &kElementoSegmento, 4);
        int32_t pos = 0;
        AccessElemPL(o, pos, header, body, 12);
    }
    // Adds one point of a dimension as two reals whose meaning depends on the kind of dimension:
    // for kind 20 they are a distance and an angle, for kinds 60 and 70 a plain x and y.
    void DimensionPoint(double d, double e) {
        uint8_t header[16] = {};
        uint8_t body[168] = {};
        std::memcpy(body, &d, 8);
        std::memcpy(body + 8, &e, 8);
        int32_t pos = 0;
        AccessElemQU(o, pos, header, body, 12);
    }
    OggettoEspanso o{};
};

struct Node {
    int32_t status;
    Vettore3 point;
};

Node Get(const OggettoEspanso& o, int32_t kind, int32_t selector = 0) {
    // No answer expected in these tests equals -99, so a status or coordinate that was not written
    // makes the check fail.
    Node n{-99, {-99, -99, -99}};
    GetNodeOggetto(o, n.point, selector, n.status, kind);
    return n;
}

void ExpectPoint(const Node& n, double x, double y, double z) {
    EXPECT_EQ(n.status, 1);
    EXPECT_NEAR(n.point.x, x, 1e-12);
    EXPECT_NEAR(n.point.y, y, 1e-12);
    EXPECT_NEAR(n.point.z, z, 1e-12);
}

TEST(GetNodeOggetto, CircleGivesCentreAndQuadrantsOnly) {
    Working w(kTipoCerchio);
    w.Real(0, 5);
    w.Real(96, 2);
    // Quadrants count from 1 on the frame's x axis, counterclockwise. With the centre at (5, 0)
    // and radius 2, the second is (5, 2) and the third (3, 0).
    ExpectPoint(Get(w.o, kNodoQuadrante, 2), 5, 2, 0);
    ExpectPoint(Get(w.o, kNodoQuadrante, 3), 3, 0, 0);
    ExpectPoint(Get(w.o, kNodoCentro), 5, 0, 0);
    ExpectPoint(Get(w.o, kNodoRiferimento), 5, 0, 0);
    EXPECT_EQ(Get(w.o, kNodoEstremo, 1).status, 0);
}

TEST(GetNodeOggetto, LineEndsAndMiddleGoThroughItsFrame) {
    Working w(kTipoRetta);
    w.Real(0, 1);
    w.Real(8, 1);
    // Frame turned a quarter about z: x axis along world y.
    const double frame[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::memcpy(w.o.fissa + kOffMatrice, frame, sizeof frame);
    w.Real(96, 4);
    EXPECT_EQ(Get(w.o, kNodoContaEstremi).status, 2);
    ExpectPoint(Get(w.o, kNodoEstremo, 2), 1, 5, 0);
    ExpectPoint(Get(w.o, kNodoEstremo, 1), 1, 1, 0);
    ExpectPoint(Get(w.o, kNodoMedio), 1, 3, 0);
    EXPECT_EQ(Get(w.o, kNodoCentro).status, 0);
}

TEST(GetNodeOggetto, RectangleSidesCornersAndCentre) {
    Working w(kTipoRettangolo);
    w.Real(96, 4);
    w.Real(104, 2);
    // Sides and corners run counterclockwise from the origin, so side 4 is the one leading back to
    // it, with its middle at (0, 1).
    ExpectPoint(Get(w.o, kNodoMedio, 4), 0, 1, 0);
    ExpectPoint(Get(w.o, kNodoMedio, 1), 2, 0, 0);
    ExpectPoint(Get(w.o, kNodoVertice, 3), 4, 2, 0);
    ExpectPoint(Get(w.o, kNodoCentro), 2, 1, 0);
    EXPECT_EQ(Get(w.o, kNodoContaVertici).status, 4);
}

TEST(GetNodeOggetto, PolygonVerticesStartOnTheFrameXAxis) {
    Working w(kTipoPoligono);
    w.Real(96, 2);
    w.Word(104, 4);
    EXPECT_EQ(Get(w.o, kNodoContaVertici).status, 4);
    ExpectPoint(Get(w.o, kNodoVertice, 1), 2, 0, 0);
    ExpectPoint(Get(w.o, kNodoVertice, 2), 0, 2, 0);
}

TEST(GetNodeOggetto, PolylineVerticesOpenAndClosed) {
    Working w(kTipoPolilinea);
    w.Real(0, 10);
    // From the position (10, 0) the path goes to (11, 0), (11, 2) and (10, 2). Open, it counts the
    // two inner joints as vertices, so numbering begins at (11, 0) and not at the start. Vertex 3
    // is the start point; asking for it works even while the count is 2, and closing the polyline
    // raises the count to 3.
    w.Segment(1, 0);
    w.Segment(0, 2);
    w.Segment(-1, 0);
    EXPECT_EQ(Get(w.o, kNodoContaVertici).status, 2);
    EXPECT_EQ(Get(w.o, kNodoContaEstremi).status, 2);
    ExpectPoint(Get(w.o, kNodoVertice, 2), 11, 2, 0);
    ExpectPoint(Get(w.o, kNodoVertice, 3), 10, 0, 0);
    ExpectPoint(Get(w.o, kNodoEstremo, 2), 10, 2, 0);
    w.o.fissa[kOffPolilineaChiusa] = 1;
    EXPECT_EQ(Get(w.o, kNodoContaVertici).status, 3);
    ExpectPoint(Get(w.o, kNodoVertice, 3), 10, 0, 0);

    testsupport::FatalErrorRecorder recorder;
    const int32_t strange = 203999;
    // The element type is overwritten directly in the variable block. Finding the end means adding
    // up the elements before it, so the unknown type is met on the way and reported.
    std::memcpy(w.o.variabile + 8, &strange, 4);
    Get(w.o, kNodoEstremo, 2);
    EXPECT_EQ(recorder.last(), "NodeObjectGetPt_Polilinea");
}

TEST(GetNodeOggetto, DimensionNodesByKind) {
    struct Case {
        int32_t dimensionKind, nodeKind;
        int32_t status;
        double x, y;
    };
    const double d = 2, e = kPi / 2;
    // With d = 2 and e = π/2 the readings can be told apart: as plain coordinates the point is (2,
    // 1.57), as distance and angle it is (0, 2). Kind 10 takes only d for its vertex, and the end
    // of kind 40 comes from the real 7 at offset 96 instead of from the point.
    const Case cases[] = {
        {70, kNodoVertice, 0, 0, 0},      {70, kNodoEstremo, 1, d, e},      {70, kNodoPuntoQuota, 1, d, 0},
        {10, kNodoVertice, 1, d, 0},      {60, kNodoVertice, 1, d, e},      {20, kNodoEstremo, 1, 0, d},
        {20, kNodoPuntoQuota, 1, d, 0},   {40, kNodoEstremo, 1, 7, 0},      {70, kNodoContaVertici, 1, 0, 0},
        {80, kNodoContaVertici, 0, 0, 0}, {50, kNodoContaEstremi, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dimensionKind * 100 + c.nodeKind);
        Working w(kTipoQuota);
        w.o.fissa[120] = static_cast<uint8_t>(c.dimensionKind);
        w.Real(96, 7);
        w.DimensionPoint(d, e);
        const Node n = Get(w.o, c.nodeKind, 1);
        EXPECT_EQ(n.status, c.status);
        // Counting kinds answer in the status alone, so their coordinates carry nothing to
        // compare.
        if (c.nodeKind != kNodoContaVertici && c.nodeKind != kNodoContaEstremi && c.status == 1) {
            EXPECT_NEAR(n.point.x, c.x, 1e-12);
            EXPECT_NEAR(n.point.y, c.y, 1e-12);
        }
    }
    Working w(kTipoQuota);
    w.o.fissa[120] = 10;
    w.DimensionPoint(1, 1);
    testsupport::FatalErrorRecorder recorder;
    Get(w.o, kNodoEstremo, 2);
    EXPECT_EQ(recorder.last(), "NodeObjectGetPt_Quota");
}

TEST(GetNodeOggetto, OnlyTheReferencePointForPointsAndAFatalReportForUnknownTypes) {
    Working w(kTipoTesto);
    w.Real(16, 3);
    ExpectPoint(Get(w.o, kNodoRiferimento), 0, 0, 3);
    EXPECT_EQ(Get(w.o, kNodoCentro).status, 0);
    w.o.tipo = 1;
    testsupport::FatalErrorRecorder recorder;
    // For an unknown type the reference point is still delivered, because it is just the object's
    // position, but the report is raised as well.
    EXPECT_EQ(Get(w.o, kNodoRiferimento).status, 1);
    EXPECT_EQ(recorder.last(), "GetNodeOggetto");
    // The type is put back before the destructor runs, so that TerminateOggetto sees the type the
    // object was created with.
    w.o.tipo = kTipoTesto;
}

} // namespace

namespace {

std::vector<Vettore3> Nodes(const OggettoEspanso& o) {
    Vettore3* block = nullptr;
    int32_t count = -1;
    NodeObject(o, block, count);
    // The array belongs to the caller once it is returned. It is copied first and then released,
    // and a count that stayed at -1 yields an empty list instead of a negative range.
    std::vector<Vettore3> v(block, block + std::max(0, count));
    if (block) Deallocate(block);
    return v;
}

void ExpectNodes(const std::vector<Vettore3>& got, const std::vector<Vettore3>& expected) {
    // This check must stop the function on a mismatch, since the loop would otherwise index past
    // the shorter list.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-12) << i;
        EXPECT_NEAR(got[i].z, expected[i].z, 1e-12) << i;
    }
}

TEST(NodeObject, ArraysByType) {
    Working dimension(kTipoQuota);
    dimension.o.fissa[120] = 20;
    dimension.Real(96, 4);
    dimension.DimensionPoint(2, kPi / 2);
    dimension.DimensionPoint(1, 0);
    dimension.DimensionPoint(3, kPi);
    // The list begins with the origin and the point at 4 on the x axis. The three dimension points
    // follow, read as distance and angle: (2, 90°) is (0, 2), (1, 0°) is (1, 0) and (3, 180°) is
    // (−3, 0).
    ExpectNodes(Nodes(dimension.o), {{0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {1, 0, 0}, {-3, 0, 0}});

    Working cylinder(kTipoCilindro);
    cylinder.Real(96, 1);
    cylinder.Real(104, 2);
    cylinder.Word(112, 12);
    const std::vector<Vettore3> c = Nodes(cylinder.o);
    // Twelve corners of the base come first and twelve of the top after them, so index 12 is the
    // first at height 2. Index 3 lies at 3 · 30° = 90°, hence y = 1. The mirrored cylinder extends
    // to −2 instead.
    ASSERT_EQ(c.size(), 24u);
    EXPECT_NEAR(c[12].z, 2, 1e-12);
    EXPECT_NEAR(c[3].y, 1, 1e-12);
    cylinder.o.fissa[116] = 2; // mirrored
    EXPECT_NEAR(Nodes(cylinder.o)[12].z, -2, 1e-12);

    Working polyline(kTipoPolilinea);
    polyline.Segment(1, 0);
    // The arc begins at (1, 0), and its body is relative to that point: it passes through (2, 1)
    // and ends at (1, 2). Besides its end it contributes this middle point to the list.
    double arc[6] = {1, 1, 0, 0, 2, 0};
    uint8_t header[8] = {};
    std::memcpy(header, &kElementoArco, 4);
    int32_t pos = 0;
    AccessElemPL(polyline.o, pos, header, arc, 12);
    ExpectNodes(Nodes(polyline.o), {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}});

    Working arcObject(kTipoArcoCerchio);
    arcObject.Real(96, 2);
    arcObject.Real(112, kPi);
    ExpectNodes(Nodes(arcObject.o), {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}});

    Working prism(kTipoPrisma);
    prism.Real(96, 1);
    prism.Real(104, 2);
    prism.Real(112, 3);
    const std::vector<Vettore3> p = Nodes(prism.o);
    ASSERT_EQ(p.size(), 8u);
    // The base corners take indices 0 to 3 and the top ones 4 to 7 in the same turn, so index 7
    // lies above index 3.
    ExpectNodes({p[2], p[7]}, {{1, 2, 0}, {0, 2, 3}});

    Working circle(kTipoCerchio);
    circle.Real(96, 1);
    ExpectNodes(Nodes(circle.o), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}});
}

TEST(GetNodeOggetto, CurvesGiveMiddleAndEndsByTheirParameter) {
    Working spline(kTipoQSpline);
    spline.Real(96, 1);
    spline.Real(104, 1);
    spline.Real(120, 2);
    ExpectPoint(Get(spline.o, kNodoMedio), 1, 0.5, 0); // 2·0.5·C + 0.25·(E − 2C)
    ExpectPoint(Get(spline.o, kNodoEstremo, 2), 2, 0, 0);

    Working arc(kTipoArcoEllisse);
    arc.Real(96, 2);
    arc.Real(104, 1);
    arc.Real(120, kPi / 2);
    // The first real is the half axis along x, the second the one along y. A sweep of 90° from
    // angle 0 therefore ends at (0, 1).
    ExpectPoint(Get(arc.o, kNodoEstremo, 2), 0, 1, 0);
    ExpectPoint(Get(arc.o, kNodoCentro), 0, 0, 0);
    EXPECT_EQ(Get(arc.o, kNodoContaEstremi).status, 2);

    Working prism(kTipoPrisma);
    prism.Real(96, 1);
    prism.Real(104, 2);
    prism.Real(112, 3);
    EXPECT_EQ(Get(prism.o, kNodoContaVerticiSolido).status, 8);
    // Selectors count from 1, unlike the indices of the array from NodeObject: vertex 7 is the
    // third corner of the top, (1, 2, 3).
    ExpectPoint(Get(prism.o, kNodoVerticeSolido, 7), 1, 2, 3);
}

} // namespace

} // namespace object_nodes_test
