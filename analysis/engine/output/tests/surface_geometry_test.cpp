/*
 * Checks the geometry of closed triangle surfaces on small solids whose answers can be worked out
 * by hand. A shape is packed into a byte block, ReadSurface3D turns the block into a Superficie3D,
 * and SuperficieExEx derives neighbours and normals from that. The distance routine takes both the
 * surface and this extension, so the extension has to be built first; the line intersection needs
 * the surface alone. The last two tests exercise the plane and triangle routines on plain arrays
 * of coordinates.
 */
#include "analysis/engine/output/surface_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/engine/output/tests/surface_test_shapes.h"

namespace surface_geometry_test {

namespace {

// Uses EXPECT because the fatal ASSERT macros need a function returning void. A block that is
// refused is therefore reported here, and the calling test still goes on with the surface as it
// was left.
Superficie3D Surface(const pxrtest::SurfaceShape& shape) {
    const std::vector<uint8_t> block = pxrtest::SurfaceBlock(shape);
    Superficie3D s;
    EXPECT_TRUE(ReadSurface3D(block.data(), static_cast<int32_t>(block.size()), s));
    return s;
}

// This is 1/√3, about 0.577, and not one third. It is each component of the unit normals of an
// octahedron, up to sign, and also the distance from the centre to the faces of |x| + |y| + |z| =
// 1.
const double kThird = 1.0 / std::sqrt(3.0);

TEST(ReadSurface3D, RejectsBlocksWhoseCountsOrCornersDoNotFit) {
    const std::vector<uint8_t> good = pxrtest::SurfaceBlock(pxrtest::Octahedron(1));
    Superficie3D s;
    // One byte less than the counts call for is enough for a refusal, and no triangles may be left
    // for a caller to use.
    EXPECT_FALSE(ReadSurface3D(good.data(), static_cast<int32_t>(good.size()) - 1, s));
    EXPECT_TRUE(s.triangles.empty());
    EXPECT_FALSE(ReadSurface3D(nullptr, 0, s));
    pxrtest::SurfaceShape shape = pxrtest::Octahedron(1);
    // The corners lie in one flat list, three to a triangle, so entry 4 is the second corner of
    // the second triangle.
    shape.triangles[4] = 7; // only six vertices
    const std::vector<uint8_t> bad = pxrtest::SurfaceBlock(shape);
    EXPECT_FALSE(ReadSurface3D(bad.data(), static_cast<int32_t>(bad.size()), s));
}

TEST(SuperficieExEx, ClosedOctahedronGetsEveryNeighbourAndMeanVertexNormals) {
    const Superficie3D s = Surface(pxrtest::Octahedron(2));
    SuperficieEstesa e;
    ASSERT_EQ(SuperficieExEx(s, e), kSurfaceClosed);
    for (size_t t = 0; t < 8; ++t) {
        for (int k = 0; k < 3; ++k) {
            const int32_t u = e.neighbours[t][k];
            // Neighbours are numbered from 1, so this must hold before u - 1 is used as an index.
            // Edge k runs from corner k to corner k + 1, the last one wrapping round to corner 0.
            ASSERT_GE(u, 1);
            // The neighbour runs the same edge the other way and names t back across it.
            const auto& other = s.triangles[static_cast<size_t>(u - 1)];
            bool back = false;
            for (int j = 0; j < 3; ++j)
                back = back ||
                       (other[j] == s.triangles[t][(k + 1) % 3] && other[(j + 1) % 3] == s.triangles[t][k] &&
                        e.neighbours[static_cast<size_t>(u - 1)][j] == static_cast<int32_t>(t + 1));
            EXPECT_TRUE(back) << "triangle " << t + 1 << " edge " << k + 1;
        }
    }
    // Octant (+, +, +) faces outwards; vertex +x averages four unit normals (±1, ±1, ±1)/√3.
    EXPECT_NEAR(e.faceNormals[0].x, kThird, 1e-12);
    EXPECT_NEAR(e.faceNormals[0].z, kThird, 1e-12);
    // The mean is not scaled back to length one: the four x components of 1/√3 average to 1/√3,
    // while y and z cancel in pairs. The vertex normal therefore has length 0.577, and its
    // direction is what matters.
    EXPECT_NEAR(e.vertexNormals[0].x, kThird, 1e-12);
    EXPECT_NEAR(e.vertexNormals[0].y, 0.0, 1e-12);
    EXPECT_NEAR(e.vertexNormals[5].z, -kThird, 1e-12);
}

TEST(SuperficieExEx, OpenSurfaceIsReportedNotFatal) {
    pxrtest::SurfaceShape shape = pxrtest::Octahedron(1);
    // Dropping three corners removes the last triangle, which leaves three edges with a triangle
    // on one side only. Such a surface gets its own result code and no normals.
    shape.triangles.resize(shape.triangles.size() - 3);
    SuperficieEstesa e;
    EXPECT_EQ(SuperficieExEx(Surface(shape), e), kSurfaceOpen);
    EXPECT_TRUE(e.faceNormals.empty());
}

TEST(SurfaceGeometry, TetrahedronCountsAsEmptyForAllThreeRoutines) {
    const Superficie3D s = Surface(pxrtest::Tetrahedron());
    SuperficieEstesa e;
    EXPECT_EQ(SuperficieExEx(s, e), kSurfaceEmpty);
    const double line[6] = {0.1, 0.1, -1, 0, 0, 1};
    double first[3], second[3], t1 = 0, t2 = 0;
    EXPECT_EQ(IntersezioneRettaSuperficie(s, line, first, second, t1, t2), 0);
    // Both starting values serve as markers: side 0 is neither inside nor outside and means that
    // there is no answer, and the distance must come back as it went in.
    double distance = -7;
    int32_t side = 0;
    const double P[3] = {0.1, 0.1, 0.1};
    DistanzaPuntoSuperficie(s, P, e, distance, side);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(distance, -7);
}

// A line is a point followed by a direction, and the parameters count multiples of that direction,
// not lengths. For direction (1, 0.5, 0.5) from the centre the sum of magnitudes is 2|t|, which
// reaches 1 at t = -0.5 and 0.5. The smaller parameter comes first. A line through an edge meets
// both triangles that share it, so four hits have to be merged into two crossings.
TEST(IntersezioneRettaSuperficie, CrossingsOfLinesWithAnOctahedron) {
    const Superficie3D s = Surface(pxrtest::Octahedron(1));
    struct Case {
        const char* what;
        double line[6];
        int32_t count;
        double t1, t2;
    };
    const Case cases[] = {
        {"through the centre, from inside", {0, 0, 0, 1, 0.5, 0.5}, 2, -0.5, 0.5},
        {"through the centre, from outside", {-4, 0, 0, 1, 0, 0}, 2, 3, 5},
        {"through two edges, caught by four triangles", {0, 0, 0, 1, 1, 0}, 2, -0.5, 0.5},
        {"missing the surface", {5, 5, 5, 1, 0, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double first[3] = {}, second[3] = {}, t1 = 0, t2 = 0;
        EXPECT_EQ(IntersezioneRettaSuperficie(s, c.line, first, second, t1, t2), c.count) << c.what;
        if (c.count != 2) continue;
        // Both crossings lie on the surface |x| + |y| + |z| = 1, at their own parameters.
        for (const double* p : {first, second})
            EXPECT_NEAR(std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]), 1.0, 1e-12) << c.what;
        // Comparing x alone ties the point to its parameter, since every line that crosses here
        // has a nonzero x direction.
        EXPECT_NEAR(first[0], c.line[0] + t1 * c.line[3], 1e-12) << c.what;
        EXPECT_NEAR(second[0], c.line[0] + t2 * c.line[3], 1e-12) << c.what;
        EXPECT_NEAR(t1, c.t1, 1e-12) << c.what;
        EXPECT_NEAR(t2, c.t2, 1e-12) << c.what;
    }
}

TEST(DistanzaPuntoSuperficie, DistanceAndSideAroundAnOctahedron) {
    const Superficie3D s = Surface(pxrtest::Octahedron(1));
    SuperficieEstesa e;
    // The distance call below reads the extension, so the test stops here if it could not be
    // built.
    ASSERT_EQ(SuperficieExEx(s, e), kSurfaceClosed);
    struct Case {
        const char* what;
        double P[3];
        double distance;
        int32_t side;
    };
    // At (0.5, 0.5, 0.5) the plane offset is (1.5 - 1)/√3, which is 0.5/√3. At (1, 1, 0) the
    // nearest plane is only 1/√3 = 0.577 away, but the foot on it lies off the triangle, so the
    // edge midpoint (0.5, 0.5, 0) counts, at √0.5 = 0.707.
    const Case cases[] = {
        {"outside, nearest a face", {0.5, 0.5, 0.5}, 0.5 * kThird, kSideOutside},
        {"inside, nearest the faces", {0.1, 0, 0}, 0.9 * kThird, kSideInside},
        {"centre", {0, 0, 0}, kThird, kSideInside},
        {"outside, nearest a vertex", {2, 0, 0}, 1.0, kSideOutside},
        {"outside, nearest an edge", {1, 1, 0}, std::sqrt(0.5), kSideOutside},
        {"on an edge", {0.5, 0.5, 0}, 0.0, kSideInside},
        // On a face the side follows the rounding of the plane offset; the distance is what counts.
        {"on a face", {0.2, 0.3, 0.5}, 0.0, 0},
    };
    for (const Case& c : cases) {
        double distance = -1;
        int32_t side = 0;
        DistanzaPuntoSuperficie(s, c.P, e, distance, side);
        EXPECT_NEAR(distance, c.distance, 1e-12) << c.what;
        // A side of 0 in the table accepts either side, but the call must still choose one: the
        // variable starts at 0 and has to change.
        if (c.side != 0)
            EXPECT_EQ(side, c.side) << c.what;
        else
            EXPECT_NE(side, 0) << c.what;
    }
}

// Plane and line share one layout, a point and then a vector, the normal for the plane. Here z =
// 0.5 t meets z = 2 at t = 4. A direction at right angles to the normal has no crossing, and then
// neither the point nor the parameter is written.
TEST(IntersezioneRettaPiano, CrossingOrParallel) {
    const double plane[6] = {0, 0, 2, 0, 0, 1};
    const double line[6] = {1, 1, 0, 0, 0, 0.5};
    double point[3] = {}, t = 0;
    ASSERT_EQ(IntersezioneRettaPiano(plane, line, point, t), 1);
    EXPECT_DOUBLE_EQ(t, 4.0);
    EXPECT_DOUBLE_EQ(point[2], 2.0);
    const double parallel[6] = {1, 1, 0, 1, 0, 0};
    double untouched[3] = {9, 9, 9}, u = 9;
    EXPECT_EQ(IntersezioneRettaPiano(plane, parallel, untouched, u), 0);
    EXPECT_EQ(u, 9);
    EXPECT_EQ(untouched[0], 9);
}

// The point is judged by its projection along the normal, so its height above the plane does not
// matter, nor does the order of the corners. The border counts as outside. Three corners on one
// line have no normal, and the answer must then be 0.
TEST(PuntoInTriangolo, InsideAsSeenAlongTheNormal) {
    const double triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const double clockwise[9] = {0, 0, 0, 0, 1, 0, 1, 0, 0};
    const double degenerate[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    struct Case {
        const char* what;
        const double* corners;
        double P[3];
        int32_t inside;
    };
    const Case cases[] = {
        {"inside", triangle, {0.2, 0.2, 0}, 1},
        {"above the inside", triangle, {0.2, 0.2, 5}, 1},
        {"either orientation", clockwise, {0.2, 0.2, -5}, 1},
        {"outside", triangle, {0.6, 0.6, 0}, 0},
        {"on an edge", triangle, {0.5, 0, 0}, 0},
        {"degenerate triangle", degenerate, {1, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value that is neither answer, so a path that returns without writing the
        // result is noticed.
        int32_t inside = 7;
        PuntoInTriangolo(c.corners, c.P, inside);
        EXPECT_EQ(inside, c.inside) << c.what;
    }
}

} // namespace

} // namespace surface_geometry_test
