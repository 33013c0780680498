// Geometry on the triangulated domain surface: neighbours and normals, line crossings, and the
// surfaces the routines refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/engine/output/surface_geometry.h"
#include "testsupport/fatal_recorder.h"

namespace {

// A surface block from its vertices and triangles (corners from 1).
std::vector<uint8_t> Block(const std::vector<std::vector<double>>& vertices,
                           const std::vector<std::vector<int32_t>>& faces) {
    const auto nv = static_cast<int32_t>(vertices.size()), nt = static_cast<int32_t>(faces.size());
    std::vector<uint8_t> b(8 + 24 * vertices.size() + 16 * faces.size());
    std::memcpy(b.data(), &nv, 4);
    std::memcpy(b.data() + 4, &nt, 4);
    uint8_t* at = b.data() + 8;
    for (const auto& v : vertices) {
        std::memcpy(at, v.data(), 24);
        at += 24;
    }
    for (size_t f = 0; f < faces.size(); ++f, at += 4) {
        const int32_t three = 3;
        std::memcpy(at, &three, 4);
    }
    for (const auto& f : faces) {
        std::memcpy(at, f.data(), 12);
        at += 12;
    }
    return b;
}

const std::vector<std::vector<double>> kCorners = {{1, 0, 0},  {0, 1, 0}, {-1, 0, 0},
                                                   {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
const std::vector<std::vector<int32_t>> kOctahedron = {{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5},
                                                       {2, 1, 6}, {3, 2, 6}, {4, 3, 6}, {1, 4, 6}};

TEST(SurfaceGeometry, AClosedOctahedronHasEveryNeighbourAndMeanVertexNormals) {
    const std::vector<uint8_t> b = Block(kCorners, kOctahedron);
    SuperficieEstesa e;
    SuperficieExEx(b.data(), static_cast<int32_t>(b.size()), e);
    ASSERT_EQ(e.neighbours.size(), 24u);
    for (int32_t n : e.neighbours)
        EXPECT_GE(n, 1);
    EXPECT_EQ(e.neighbours[0], 5); // edge 1-2 of the first face is edge 2-1 of the fifth
    const double third = 1 / std::sqrt(3.0);
    EXPECT_NEAR(e.faceNormals[0], third, 1e-12);
    EXPECT_NEAR(e.vertexNormals[3 * 4 + 2], third, 1e-12); // the top: mean of four unit normals
    EXPECT_NEAR(e.vertexNormals[3 * 4], 0.0, 1e-12);
}

TEST(SurfaceGeometry, AnOpenSurfaceIsFatal) {
    testsupport::FatalErrorRecorder fatal;
    std::vector<std::vector<int32_t>> open(kOctahedron.begin(), kOctahedron.end() - 1);
    const std::vector<uint8_t> b = Block(kCorners, open);
    SuperficieEstesa e;
    SuperficieExEx(b.data(), static_cast<int32_t>(b.size()), e);
    EXPECT_EQ(fatal.last(), "SuperficieExEx");
}

TEST(SurfaceGeometry, ALineThroughTheCentreCrossesTwiceAndEdgesAreCaught) {
    const std::vector<uint8_t> b = Block(kCorners, kOctahedron);
    const auto size = static_cast<int32_t>(b.size());
    double first[3], second[3], t[2];
    const double throughFaces[6] = {0, 0, 0, 1, 1, 1};
    EXPECT_EQ(IntersezioneRettaSuperficie(b.data(), size, throughFaces, first, second, t), 2);
    EXPECT_NEAR(t[0], -1.0 / 3, 1e-12);
    EXPECT_NEAR(t[1], 1.0 / 3, 1e-12);
    const double throughEdge[6] = {0, 0, 0, 1, 1, 0}; // meets the edges 1-2 and 3-4 of four faces
    EXPECT_EQ(IntersezioneRettaSuperficie(b.data(), size, throughEdge, first, second, t), 2);
    EXPECT_NEAR(second[0], 0.5, 1e-12);
    const double outside[6] = {5, 5, 0, 0, 0, 1};
    EXPECT_EQ(IntersezioneRettaSuperficie(b.data(), size, outside, first, second, t), 0);
}

TEST(SurfaceGeometry, FourTrianglesOrFewerAreAnEmptySurface) {
    const std::vector<uint8_t> b =
        Block({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {3, 1, 4}});
    const auto size = static_cast<int32_t>(b.size());
    const double line[6] = {0.1, 0.1, -1, 0, 0, 1};
    double first[3], second[3], t[2];
    EXPECT_EQ(IntersezioneRettaSuperficie(b.data(), size, line, first, second, t), 0);
    SuperficieEstesa e;
    SuperficieExEx(b.data(), size, e);
    EXPECT_TRUE(e.neighbours.empty());
    const double p[3] = {0.1, 0.1, 0.1};
    double d = -1;
    int32_t side = 0;
    DistanzaPuntoSuperficie(b.data(), size, p, e, d, side);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(d, -1);
}

} // namespace
