#include "analysis/engine/store/section_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/polygon.h"
#include "testsupport/fatal_recorder.h"

namespace section_shapes_test {

namespace {

struct Vertex {
    int index; // 1-based
    double x;
    double y;
};

struct ShapeCase {
    const char* name;
    int32_t type;
    // Copied as they are to the start of the record's dimensions; the first two move the whole
    // shape.
    std::vector<double> parameters;
    int32_t polygonCount; // the int32 count of a regular polygon, 0 otherwise
    int32_t count;
    // Only the vertices worth checking, so the list may be shorter than count.
    std::vector<Vertex> vertices;
};

// A section outline whose vertices hold a marker, so that unwritten slots show.
SezGeoElement Outline(const ShapeCase& shape) {
    SezGeoElement element{};
    // The polygon count is a 32-bit integer at byte 24, in the place of a fourth double and right
    // after the three parameters of type 1008. It is written second so that it lies on top of the
    // zeros there.
    std::memcpy(element.dimensions, shape.parameters.data(), shape.parameters.size() * sizeof(double));
    if (shape.polygonCount != 0)
        std::memcpy(reinterpret_cast<uint8_t*>(element.dimensions) + 24, &shape.polygonCount, 4);
    // By index: a reference to a pair of the packed record's doubles would be misaligned.
    for (size_t i = 0; i < sizeof element.vertices / sizeof element.vertices[0]; ++i)
        element.vertices[i][0] = element.vertices[i][1] = 99.0;
    return element;
}

// index counts from 1. The 16 bytes of the vertex are copied out because the doubles of the packed
// record need not be aligned.
Vertex VertexAt(const SezGeoElement& element, int index) {
    double xy[2];
    std::memcpy(xy, reinterpret_cast<const uint8_t*>(element.vertices) + 16 * (index - 1), sizeof xy);
    return {index, xy[0], xy[1]};
}

// GoogleTest finds this by argument type and uses it to name the case; otherwise it would print
// the raw bytes of the struct.
void PrintTo(const ShapeCase& shape, std::ostream* out) { *out << shape.name; }

class StandardShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(StandardShape, GivesItsCountAndVertices) {
    const ShapeCase& shape = GetParam();
    SezGeoElement element = Outline(shape);
    // An impossible count, so that a type which leaves it unset is noticed.
    int32_t count = -7;
    GetSezGeoNV(element.dimensions, count, shape.type);
    EXPECT_EQ(count, shape.count);
    GetSezGeoXY(element.dimensions, element.vertices, shape.type);
    for (const Vertex& expected : shape.vertices) {
        const Vertex got = VertexAt(element, expected.index);
        EXPECT_NEAR(got.x, expected.x, 1e-6) << "vertex " << expected.index;
        EXPECT_NEAR(got.y, expected.y, 1e-6) << "vertex " << expected.index;
    }
    // Nothing is written past the shape's own vertices.
    if (count < kSezGeoMaxVertices) {
        EXPECT_EQ(VertexAt(element, count + 1).x, 99.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, StandardShape,
    ::testing::Values(
        ShapeCase{"Rectangle", 1002, {0, 0, 0.4, 0.6}, 0, 4,
                  {{1, 0.2, 0}, {2, 0.2, 0.6}, {3, -0.2, 0.6}, {4, -0.2, 0}}},
        ShapeCase{"CentredRectangleMoved", 1003, {1, 2, 0.4, 0.6}, 0, 4,
                  {{1, 1.2, 2.3}, {2, 0.8, 2.3}, {3, 0.8, 1.7}, {4, 1.2, 1.7}}},
        ShapeCase{"T", 1004, {0, 0, 0.4, 0.6, 0.2, 0.1}, 0, 8,
                  {{1, 0.2, 0}, {2, 0.2, 0.1}, {3, 0.1, 0.1}, {4, 0.1, 0.6}, {8, -0.2, 0}}},
        ShapeCase{"InvertedT", 1005, {0, 0, 0.4, 0.6, 0.2, 0.1}, 0, 8,
                  {{1, 0.1, 0}, {2, 0.1, 0.5}, {3, 0.2, 0.5}, {4, 0.2, 0.6}, {8, -0.1, 0}}},
        ShapeCase{"L", 1006, {0, 0, 0.4, 0.6, 0.2, 0.1}, 0, 6,
                  {{2, 0.2, 0}, {3, 0.2, 0.5}, {4, 0.4, 0.5}, {6, 0, 0.6}}},
        ShapeCase{"InvertedL", 1014, {0, 0, 0.4, 0.6, 0.2, 0.1}, 0, 6,
                  {{3, 0.4, 0.1}, {4, 0.2, 0.1}, {5, 0.2, 0.6}}},
        ShapeCase{"TaperedI", 1007, {0, 0, 0.4, 0.1, 0.3, 1.0, 0.1, 0.05, 0.04, 0.08}, 0, 12,
                  {{3, 0.05, 0.15}, {4, 0.05, 0.88}, {6, 0.15, 1.0}, {7, -0.15, 1.0}, {12, -0.2, 0}}},
        ShapeCase{"Square", 1008, {0, 0, 1.0}, 4, 4,
                  {{1, 0.5, 0}, {2, 0, 0.5}, {3, -0.5, 0}, {4, 0, -0.5}}},
        ShapeCase{"Circle", 1009, {0, 0, 1.0}, 0, 80, {{1, 0.5002571, 0}, {21, 0, 0.5002571}}},
        ShapeCase{"Ellipse", 1010, {0, 0, 1.0, 2.0}, 0, 80, {{1, 0.5002571, 0}, {21, 0, 1.0005142}}},
        ShapeCase{"Ring", 1011, {0, 0, 1.0, 0.5}, 0, 162,
                  {{1, 0.5002571, 0}, {81, 0.5002571, 0}, {82, 0.2501286, 0}, {102, 0, -0.2501286},
                   {162, 0.2501286, 0}}},
        ShapeCase{"EllipticRing", 1012, {0, 0, 1.0, 2.0, 0.5, 1.0}, 0, 162,
                  {{21, 0, 1.0005142}, {102, 0, -0.5002571}}},
        ShapeCase{"RolledI", 1013, {0, 0, 0.2, 0.01, 0.4, 0.02, 0.02}, 0, 20,
                  {{1, 0.005, 0.16}, {2, 0.0092920367, 0.1757079633}, {3, 0.025, 0.18}, {5, 0.1, 0.2},
                   {6, -0.1, 0.2}, {9, -0.0092920367, 0.1757079633}, {10, -0.005, 0.16}, {11, -0.005, -0.16},
                   {20, 0.005, -0.16}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The rolled I keeps the area of its fillets, rr² (1 - pi/4) each, and the second moments of the
// steel tables, while every edge stays longer than a 5 mm mesh cell's diagonal allows.
struct RolledCase {
    const char* name;
    std::vector<double> parameters; // xo, yo, flange width, web, height, flange, fillet radius
    double area;                    // cm²
    double strong;                  // cm⁴, ∫y² dA, about the horizontal axis
    double weak;                    // cm⁴, ∫x² dA
};

TEST(StandardShapeProperties, RolledIHoldsTheAreaAndMomentsOfItsTable) {
    const RolledCase cases[] = {{"HEB 200", {0, 0, 0.2, 0.009, 0.2, 0.015, 0.018}, 78.1, 5696, 2003},
                                {"IPE 300", {0, 0, 0.15, 0.0071, 0.3, 0.0107, 0.015}, 53.8, 8356, 603.8}};
    for (const RolledCase& rolled : cases) {
        SCOPED_TRACE(rolled.name);
        // No vertices are listed, since this test judges the outline by its properties alone.
        const ShapeCase shape{rolled.name, 1013, rolled.parameters, 0, 20, {}};
        SezGeoElement element = Outline(shape);
        GetSezGeoXY(element.dimensions, element.vertices, 1013);
        double vertices[20][2];
        // A plain array, because the polygon routine reads through a pointer to double and the
        // packed record's vertices may be misaligned.
        std::memcpy(vertices, element.vertices, sizeof vertices);
        double area = 0, sx = 0, sy = 0, ixx = 0, ixy = 0, iyy = 0;
        CaratteristichePoligono(area, sx, sy, ixx, ixy, iyy, &vertices[0][0], 20);
        const double* d = rolled.parameters.data();
        // Two flanges, the web between them and four fillets of r² (1 - pi/4). For HEB 200 this is
        // 0.006 + 0.00153 + 0.000278 = 0.007808 m², or 78.08 cm² against 78.1 in the table.
        const double exact = 2 * d[2] * d[5] + (d[4] - 2 * d[5]) * d[3] + (4 - std::numbers::pi) * d[6] * d[6];
        EXPECT_NEAR(area, exact, 1e-12);
        // Lengths are in metres: 1e4 turns m² into cm² and 1e8 turns m⁴ into cm⁴.
        EXPECT_NEAR(area * 1e4, rolled.area, 0.05);
        // The last output is ∫y², the strong axis, and the fourth is ∫x². The 0.2 % leaves room
        // for rounded table values and for fillets drawn with straight edges.
        EXPECT_NEAR(iyy * 1e8 / rolled.strong, 1.0, 0.002);
        EXPECT_NEAR(ixx * 1e8 / rolled.weak, 1.0, 0.002);
        for (int k = 1; k <= 20; ++k) {
            // k % 20 + 1 leads from vertex 20 back to 1, so the closing edge is measured too.
            const Vertex a = VertexAt(element, k), b = VertexAt(element, k % 20 + 1);
            // The bound is 1.01 x 1.41421 x 5 mm, about 7.14 mm.
            EXPECT_GT(std::hypot(b.x - a.x, b.y - a.y), 1.01 * std::sqrt(2.0) * 0.005) << "edge " << k;
        }
    }
}

TEST(StandardShapeCount, OfARegularPolygonIsOneWhenNotPositive) {
    SezGeoElement element{};
    // GetSezGeoNV turns a count of 0 or less into 1, so its result alone does not show that the
    // stored count was unusable.
    for (const int32_t given : {0, -3}) {
        std::memcpy(reinterpret_cast<uint8_t*>(element.dimensions) + 24, &given, 4);
        int32_t count = 0;
        GetSezGeoNV(element.dimensions, count, 1008);
        EXPECT_EQ(count, 1);
    }
}

TEST(StandardShapeCount, OfAGenericPolygonStaysAsTyped) {
    SezGeoElement element{};
    int32_t count = 17;
    // Type 1001 has no count of its own to work out: the 17 passed in is kept. Type 1000 sets it
    // to 0.
    GetSezGeoNV(element.dimensions, count, 1001);
    EXPECT_EQ(count, 17);
    GetSezGeoNV(element.dimensions, count, 1000);
    EXPECT_EQ(count, 0);
}

// A regular polygon's count comes from the user or a file: one the outline cannot hold must not
// write a single vertex (the record check refuses it later).
TEST(StandardShapeVertices, RegularPolygonWithACountOutsideTheRangeWritesNothing) {
    // 2 vertices enclose no area. 81 is refused although the record has 162 slots, so the limit is
    // not simply the size of the record.
    for (const int32_t count : {-1, 0, 2, 81, 163, 100000}) {
        ShapeCase shape{"", 1008, {0, 0, 1.0}, count, 0, {}};
        SezGeoElement element = Outline(shape);
        GetSezGeoXY(element.dimensions, element.vertices, 1008);
        // Every slot is looked at, since a bad count could write at any place.
        for (int i = 1; i <= kSezGeoMaxVertices; ++i) {
            ASSERT_EQ(VertexAt(element, i).x, 99.0) << count;
        }
    }
}

TEST(StandardShapeVertices, GenericPolygonKeepsItsVertices) {
    ShapeCase shape{"", 1001, {0, 0, 1.0}, 0, 0, {}};
    SezGeoElement element = Outline(shape);
    // For 1001 the vertices are the user's own data, so GetSezGeoXY must leave them alone.
    GetSezGeoXY(element.dimensions, element.vertices, 1001);
    EXPECT_EQ(VertexAt(element, 1).x, 99.0);
}

TEST(StandardShapeErrors, UnknownTypesEndTheProgramWithTheRoutinesName) {
    testsupport::FatalErrorRecorder fatal;
    SezGeoElement element{};
    int32_t count = 0;
    GetSezGeoNV(element.dimensions, count, 1015);
    EXPECT_EQ(fatal.last(), "GetSezGeoNV");
    fatal.clear();
    GetSezGeoXY(element.dimensions, element.vertices, 1000);
    // GetSezGeoNV accepts 1000 and gives 0 vertices, so only GetSezGeoXY objects.
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"GetSezGeoXY"});
    fatal.clear();
    GetSezGeoXY(element.dimensions, element.vertices, 999);
    // GetSezGeoXY asks GetSezGeoNV for the count first, so a type unknown to both is reported
    // twice, in this order. Both names appear only because the recorder lets the code run on after
    // the first error.
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"GetSezGeoNV", "GetSezGeoXY"}));
}

} // namespace

} // namespace section_shapes_test
