/*
 * Checks how the level curves of a resistance domain become a closed triangle mesh.
 * TriangolaDominio3D is tested alone on small rings, IntersezioneSegmenti on two pairs of lines,
 * and Dominio3D as a whole. For the latter the fixture stores curves, levels and poles as packets
 * 6004, 6005 and 6006, the routine runs, and the mesh is read from packet 6201 and the scale from
 * 6202. The packets must be in place, and the reference system chosen, before Dominio3D is called.
 */
#include "analysis/engine/calc/domain_surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace domain_surface_test {

namespace {

// Vertices are x, y, z triples, faces holds the vertex count of each face, and triangles holds
// indices that count from 1.
struct Surface {
    int32_t nv = 0, nt = 0;
    std::vector<double> vertices;
    std::vector<int32_t> faces, triangles;
};

// The block is nv and nt, then 3·nv doubles, nt face sizes and 3·nt indices, without gaps. The
// sizes come from the block itself, so data must point to a complete one.
Surface Read(const uint8_t* data) {
    Surface s;
    std::memcpy(&s.nv, data, 4);
    std::memcpy(&s.nt, data + 4, 4);
    s.vertices.resize(size_t(3 * s.nv));
    s.faces.resize(size_t(s.nt));
    s.triangles.resize(size_t(3 * s.nt));
    const uint8_t* at = data + 8;
    std::memcpy(s.vertices.data(), at, s.vertices.size() * 8);
    at += s.vertices.size() * 8;
    std::memcpy(s.faces.data(), at, s.faces.size() * 4);
    at += s.faces.size() * 4;
    std::memcpy(s.triangles.data(), at, s.triangles.size() * 4);
    return s;
}

TEST(TriangolaDominio3D, TwoRingsOfFourMakeSixteenTriangles) {
    std::vector<double> points(2 * 10);
    for (int32_t p = 0; p < 10; ++p)
        points[size_t(2 * p)] = p + 1;
    // Heights of the two rings first, then those of the two poles, in the same order as the
    // points.
    const double z[4] = {-1, 1, -2, 2};
    void* block = nullptr;
    int32_t size = 0;
    TriangolaDominio3D(block, points.data(), z, 4, 2, size);
    // 8 bytes of counts + 10 × 24 of vertices + 16 × 4 of face sizes + 16 × 12 of indices = 504.
    EXPECT_EQ(size, 504);
    const Surface s = Read(static_cast<const uint8_t*>(block));
    EXPECT_EQ(s.nv, 10);
    EXPECT_EQ(s.nt, 16);
    EXPECT_EQ(s.faces, std::vector<int32_t>(16, 3));
    // Eight triangles join the rings, then four close ring 1 at pole 9 and four close ring 2 at
    // pole 10. The first cap runs the other way round, so that edge 1-2 of a side triangle is met
    // as 2-1 and the surface keeps one orientation.
    const std::vector<int32_t> expected = {1, 2, 5, 2, 6, 5, 2,  3, 6, 3,  7, 6, 3,  4, 7, 4,
                                           8, 7, 4, 1, 8, 1, 5,  8, 9, 2,  1, 9, 3,  2, 9, 4,
                                           3, 9, 1, 4, 5, 6, 10, 6, 7, 10, 7, 8, 10, 8, 5, 10};
    EXPECT_EQ(s.triangles, expected);
    EXPECT_EQ(s.vertices[3 * 4 + 2], 1.0);  // ring 2's height
    EXPECT_EQ(s.vertices[3 * 8 + 2], -2.0); // pole 1
    EXPECT_EQ(s.vertices[3 * 9 + 0], 10.0);
    // The block is allocated by the routine and belongs to the caller.
    Deallocate(block);
}

TEST(TriangolaDominio3D, OneRingHasOnlyTheCaps) {
    std::vector<double> points(2 * 5);
    const double z[3] = {0, -1, 1};
    void* block = nullptr;
    int32_t size = 0;
    TriangolaDominio3D(block, points.data(), z, 3, 1, size);
    const Surface s = Read(static_cast<const uint8_t*>(block));
    // With n points on each of r rings there are 2·n·r triangles, here 2 × 3 × 1. The first starts
    // at the first pole, index 4.
    EXPECT_EQ(s.nt, 6);
    EXPECT_EQ(s.triangles[0], 4);
    Deallocate(block);
}

TEST(IntersezioneSegmenti, CrossingAndParallelLines) {
    double s = 0, u = 0;
    int32_t found = 0;
    // The lines meet at (1, 0), halfway along both segments, and s and u are those fractions.
    IntersezioneSegmenti(0, 0, 2, 0, 1, -1, 1, 1, s, u, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(s, 0.5);
    EXPECT_EQ(u, 0.5);
    // found still holds 1 from the call above, so the routine has to write the 0.
    IntersezioneSegmenti(0, 0, 2, 0, 0, 1, 2, 1, s, u, found);
    EXPECT_EQ(found, 0);
}

class DomainSurface : public pxrtest::EngineTest {
  protected:
    // Two levels whose curves are the diamond (±2, 0), (0, ±2) of moments, listed as the level
    // blocks list them: greatest moments first, then least, each turning counter-clockwise.
    void PutLevels(const std::vector<double>& levels, bool missingFirst = false, double dx = 0.0) {
        const double diamond[4][2] = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}};
        std::vector<PuntoDominio> rows;
        for (const double N : levels)
            for (int32_t k = 0; k < 4; ++k)
                rows.push_back({N, diamond[k][0] + dx, diamond[k][1], 0, 0, 0});
        // The marker takes the place of N, and the zeros beside it are not a point of the curve.
        if (missingFirst) rows[1] = {kDomainPointMissing, 0, 0, 0, 0, 0};
        PutBoxPacket(rows.data(), int32_t(rows.size() * 48), int32_t(levels.size()), 6004, 0);
        PutBoxPacket(levels.data(), int32_t(levels.size() * 8), int32_t(levels.size()), 6005, 0);
        // Two points of N and two moments: the ends of the axial range, -10 and 4, both without
        // moment.
        const double poles[6] = {-10, 0, 0, 4, 0, 0};
        PutBoxPacket(poles, 48, 0, 6006, 0);
    }
    Surface Result(int32_t& f) {
        int32_t size = 0, flag = 0;
        return Read(GetBoxPacket(size, f, 6201, flag));
    }
};

TEST_F(DomainSurface, RingsResampledOnRaysAndHeightsScaled) {
    DOC().referenceSystem = 1;
    PutLevels({-6, 0});
    Dominio3D();
    int32_t f = 0;
    const Surface s = Result(f);
    EXPECT_EQ(f, 4);
    ASSERT_EQ(s.nv, 10);
    // The rays at 0°, 90°, 180°, 270° from the centre meet the diamond at its corners.
    EXPECT_NEAR(s.vertices[0], 2.0, 1e-12);
    EXPECT_NEAR(s.vertices[1], 0.0, 1e-12);
    EXPECT_NEAR(s.vertices[3 * 1 + 1], 2.0, 1e-12);
    int32_t size = 0, count = 0, flag = 0;
    const auto* scale = reinterpret_cast<const double*>(GetBoxPacket(size, count, 6202, flag));
    ASSERT_EQ(size, 56);
    // One scale brings N to the size of the moments: 4 / 14 turns the level -6 into a height of
    // about -1.714.
    EXPECT_DOUBLE_EQ(scale[0], 4.0 / 14.0); // moment spread 4 over the N spread 14
    EXPECT_DOUBLE_EQ(scale[5], -10.0 * 4.0 / 14.0);
    EXPECT_DOUBLE_EQ(scale[6], 4.0 * 4.0 / 14.0);
    EXPECT_DOUBLE_EQ(s.vertices[2], -6.0 * 4.0 / 14.0);
}

TEST_F(DomainSurface, MomentsAboutTheCentroidShiftByTheAxialForce) {
    DOC().referenceSystem = 2;
    DOC().xBar = 0.5;
    DOC().yBar = 0.0;
    PutLevels({-6, 0});
    Dominio3D();
    int32_t f = 0;
    const Surface s = Result(f);
    // Ring 1 at N = -6 moves by +3 in x; the pole of N = -10 by +5.
    EXPECT_NEAR(s.vertices[0], 5.0, 1e-12);
    EXPECT_NEAR(s.vertices[3 * 8], 5.0, 1e-12);
    // The shift is -N · xBar, so the level N = 0 stays where it was.
    EXPECT_NEAR(s.vertices[3 * 4], 2.0, 1e-12);
}

TEST_F(DomainSurface, MissingRowsAddNoPointAtTheOrigin) {
    DOC().referenceSystem = 1;
    PutLevels({-6, 0}, true, 10.0); // the curves around (10, 0), one row of level 1 missing
    Dominio3D();
    int32_t f = 0;
    const Surface s = Result(f);
    // The curve spans x from 8 to 12, so a missing row taken as (0, 0) would pull a vertex below
    // 8.
    for (int32_t v = 0; v < 4; ++v)
        EXPECT_GE(s.vertices[size_t(3 * v)], 8.0 - 1e-12) << v;
}

} // namespace

} // namespace domain_surface_test
