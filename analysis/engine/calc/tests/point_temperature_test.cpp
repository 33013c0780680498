// The temperature at a point from the element temperatures of the mesh.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/calc/point_temperature.h"

namespace point_temperature_test {

namespace {

// A square element of 100 × 100 tenths of a millimetre from x0 along the x axis; its edges 2 and 4
// are the vertical ones (right and left).
ElementoMesh Square(int32_t x0, int32_t bordo, double temp, int32_t left, int32_t right) {
    ElementoMesh e{};
    e.sezione = 1;
    e.bordo = bordo;
    e.numNodi = 4;
    e.xg = (x0 + 50) / 10000.0;
    e.yg = 50 / 10000.0;
    e.area = 1e-4;
    e.temp = temp;
    const int32_t corners[4][2] = {{x0, 0}, {x0 + 100, 0}, {x0 + 100, 100}, {x0, 100}};
    for (int32_t v = 0; v < 4; ++v) {
        e.vertici[v][0] = corners[v][0];
        e.vertici[v][1] = corners[v][1];
    }
    e.lati[1].vicino = right;
    e.lati[3].vicino = left;
    return e;
}

// Three elements in a row at 300 K, 400 K and 600 K; the third lies on the boundary.
std::vector<ElementoMesh> Row() {
    return {Square(0, kElementInterior, 300, 0, 2), Square(100, kElementInterior, 400, 1, 3),
            Square(200, kElementBoundary, 600, 2, 0)};
}

TEST(PointTemperature, FollowsTheSlopeTowardsTheNeighbourOnThePointsSide) {
    const std::vector<ElementoMesh> row = Row();
    struct Case {
        double x, y;
        double expected;
    };
    const Case cases[] = {
        {0.015, 0.005, 400},   // the centroid of an interior element
        {0.012, 0.005, 370},   // left: (400 − 300) / 0.01 m = 10000 K/m
        {0.018, 0.007, 460},   // right: (400 − 600) / −0.01 m = 20000 K/m, no neighbour above
        {0.028, 0.002, 600},   // a boundary element is not interpolated
        {0.012, -0.01, 370},   // outside every element: the nearest centroid, extrapolated
        {-0.005, 0.005, 300},  // nearest is the first element, with no neighbour on the left
    };
    for (const Case& c : cases) {
        double t = 0;
        GetTempPunto(row.data(), 3, c.x, c.y, t);
        EXPECT_NEAR(t, c.expected, 1e-9) << c.x << " " << c.y;
    }
}

TEST(PointTemperature, AnElementOfUnknownEdgeKindGivesItsOwnTemperature) {
    // The mesh is stored with the document: a damaged file can carry any edge kind.
    std::vector<ElementoMesh> row = Row();
    row[1].bordo = 7;
    double t = 0;
    GetTempPunto(row.data(), 3, 0.012, 0.005, t);
    EXPECT_DOUBLE_EQ(t, 400);
}

TEST(PointTemperature, WithoutElementsItIsTheNominalFireTemperature) {
    DOC().nominalFireTemperature = 1100;
    double t = 0;
    GetTempPunto(nullptr, 0, 0.1, 0.1, t);
    EXPECT_DOUBLE_EQ(t, 1100);
    DOC().nominalFireTemperature = 0;
}

} // namespace

} // namespace point_temperature_test
