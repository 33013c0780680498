/*
 * Checks the coefficients of CoeffVettoriale against domains simple enough to work out by hand: an
 * octahedron and a diamond-shaped polygon. A test sets the domain type in DOC(), stores the domain
 * and the actions as packets, and reads the results back through Coefficients. CoeffVettoriale
 * takes its input from DOC() and the packet store, so both must be filled before the call. Further
 * tests cover domains that cannot judge an action, which must give kCoefficientNotJudged instead
 * of a number.
 */
#include "analysis/engine/output/vector_coefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/engine/calc/domain_surface.h"
#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/output/tests/surface_test_shapes.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace vector_coefficients_test {

namespace {

// The leading doubles of a 152-byte action row. PutActions copies the struct as raw bytes, so the
// members must keep the order that CoeffVettoriale reads: N at byte 0, Mx at 8, My at 16.
struct Action {
    double N, Mx, My;
};

class VectorCoefficients : public pxrtest::EngineTest {
  protected:
    void PutActions(const std::vector<Action>& actions) {
        std::vector<uint8_t> rows(152 * actions.size());
        for (size_t i = 0; i < actions.size(); ++i)
            std::memcpy(rows.data() + 152 * i, &actions[i], sizeof(Action));
        PutBoxPacket(rows.data(), static_cast<int32_t>(rows.size()), static_cast<int32_t>(actions.size()),
                     4011, 0);
    }
    // The spatial domain |Mx| + |My| + |k N| <= r with axial-force factor k.
    void PutOctahedronDomain(double r, double k) {
        DOC().domainType = 7;
        const std::vector<uint8_t> block = pxrtest::SurfaceBlock(pxrtest::Octahedron(r));
        PutBoxPacket(block.data(), static_cast<int32_t>(block.size()), 3, 6201, 0);
        // The first value scales N; the largest magnitude of the other six, here r, is taken as
        // the size of the domain.
        const double scale[7] = {k, -r, r, -r, r, -r, r};
        PutBoxPacket(scale, sizeof scale, 0, 6202, 0);
    }
    std::vector<double> Coefficients(size_t n) {
        // Neither fill is a valid result, 123 lying above the cap of 99.99, so an entry or count
        // left unwritten shows up.
        std::vector<double> c(n, 123.0);
        int32_t count = -1;
        CoeffVettoriale(c.data(), count);
        EXPECT_EQ(count, static_cast<int32_t>(n));
        return c;
    }
};

TEST_F(VectorCoefficients, SpatialDomainJudgesActionsInsideOnAndOutsideTheSurface) {
    const double r = 1000.0, k = 2.0;
    const double third = 1.0 / std::sqrt(3.0);
    struct Case {
        const char* what;
        Action action;
        double coefficient;
    };
    // On the Mx axis t = 250 and the nearest face is (1000 - 250) / sqrt(3) = 433 away, so (250 +
    // 433) / 250 = 2.73. For {0, r, r} the nearest point (500, 500, 0) lies half of t away, hence
    // 0.5. The last case would give about 578 without the cap.
    const Case cases[] = {
        {"zero action", {0, 0, 0}, kCoefficientCap},
        {"on an edge of the boundary", {0, r / 2, r / 2}, 1.0},
        {"on a face of the boundary", {r / 8, r / 4, r / 2}, 1.0},
        // (t + d) / t with d the distance to the nearest face plane.
        {"inside on the Mx axis", {0, r / 4, 0}, 1.0 + 3.0 * third},
        {"outside, nearest an edge", {0, r, r}, 0.5},
        // N counts k times: the point (0, 0, 2r) lies r beyond the pole.
        {"outside along N", {r, 0, 0}, 0.5},
        {"inside along N", {-r / 4, 0, 0}, 1.0 + third},
        {"close to the origin, capped", {0, r / 1000, 0}, kCoefficientCap},
    };
    std::vector<Action> actions;
    for (const Case& c : cases)
        actions.push_back(c.action);
    PutActions(actions);
    PutOctahedronDomain(r, k);
    const std::vector<double> got = Coefficients(actions.size());
    for (size_t i = 0; i < actions.size(); ++i)
        EXPECT_NEAR(got[i], cases[i].coefficient, 1e-9) << cases[i].what;
}

TEST_F(VectorCoefficients, SurfaceBuiltFromTheLevelCurvesFacesOutwards) {
    // Two levels (N = -6 and 0) whose curves are the diamond |Mx| + |My| <= 2, capped by the
    // poles at N = -10 and 4: the surface the static analysis stores for the spatial domain.
    DOC().domainType = 7;
    DOC().referenceSystem = 1;
    const std::vector<double> levels = {-6, 0};
    const double diamond[4][2] = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}};
    std::vector<PuntoDominio> rows;
    for (const double N : levels)
        for (const auto& m : diamond)
            rows.push_back({N, m[0], m[1], 0, 0, 0});
    PutBoxPacket(rows.data(), static_cast<int32_t>(rows.size() * sizeof(PuntoDominio)), 2, 6004, 0);
    PutBoxPacket(levels.data(), static_cast<int32_t>(levels.size() * 8), 2, 6005, 0);
    const double poles[6] = {-10, 0, 0, 4, 0, 0};
    PutBoxPacket(poles, sizeof poles, 0, 6006, 0);
    // Builds the surface from the packets above, so it must run after them and before the
    // coefficients are read. Inward normals would swap the sides and push the first action below
    // 1.
    Dominio3D();
    PutActions({{-3, 0.5, 0}, {0, 2, 0}, {-3, 5, 0}, {-3, 0, -5}});
    const std::vector<double> got = Coefficients(4);
    EXPECT_GT(got[0], 1.0);
    EXPECT_NEAR(got[1], 1.0, 1e-9); // a corner of the upper ring
    EXPECT_LT(got[2], 1.0);
    // Being positive rules out kCoefficientNotJudged, which is -1 and would pass the check above.
    EXPECT_GT(got[2], 0.0);
    EXPECT_LT(got[3], 1.0);
}

TEST_F(VectorCoefficients, SpatialActionsStayNotJudgedWithoutAUsableSurface) {
    struct Case {
        const char* what;
        bool surface, scale, tetrahedron, shortBlock;
    };
    const Case cases[] = {
        {"no surface packet", false, true, false, false},
        {"no scale packet", true, false, false, false},
        {"a tetrahedron encloses nothing", true, true, true, false},
        {"a surface block cut short", true, true, false, true},
    };
    for (const Case& c : cases) {
        BoxPacketDelete(6201);
        BoxPacketDelete(6202);
        // The zero action is left not judged too: the spatial code returns on an unusable surface
        // before the loop that would give it the cap.
        PutActions({{0, 0, 0}, {10, 5, 5}});
        PutOctahedronDomain(1000, 1);
        if (!c.scale) BoxPacketDelete(6202);
        if (!c.surface) BoxPacketDelete(6201);
        std::vector<uint8_t> block =
            pxrtest::SurfaceBlock(c.tetrahedron ? pxrtest::Tetrahedron() : pxrtest::Octahedron(1000));
        // This cuts off the last corner number, so the counts at the head promise more than the
        // block holds.
        if (c.shortBlock) block.resize(block.size() - 4);
        if (c.surface) PutBoxPacket(block.data(), static_cast<int32_t>(block.size()), 3, 6201, 0);
        const std::vector<double> got = Coefficients(2);
        EXPECT_FALSE(IsCoefficientJudged(got[0])) << c.what;
        EXPECT_FALSE(IsCoefficientJudged(got[1])) << c.what;
    }
}

TEST_F(VectorCoefficients, NoActionsGiveACountOfZero) {
    DOC().domainType = 7;
    std::vector<double> c(1, 5.0);
    int32_t count = -1;
    CoeffVettoriale(c.data(), count);
    EXPECT_EQ(count, 0);
    // Without actions the call returns before it writes a coefficient, so the starting value
    // survives.
    EXPECT_EQ(c[0], 5.0);
}

TEST_F(VectorCoefficients, FamilyAtGivenAxialForcesLeavesEveryActionNotJudged) {
    DOC().domainType = 6;
    PutActions({{0, 0, 0}, {-1e6, 1e5, 0}});
    for (const double c : Coefficients(2))
        EXPECT_FALSE(IsCoefficientJudged(c));
}

TEST_F(VectorCoefficients, PlaneDomainJudgesByTheStretchedPolygon) {
    // An N-Mx domain twice as tall as wide, listed clockwise with N across and Mx upwards: N from
    // -1 to 1, Mx from -2 to 2. N is stretched by two, so the boundary lies 2 away on both axes.
    DOC().domainType = 4;
    // With reference system 1 the moments are used as stored, without the shift by xBar times N.
    DOC().referenceSystem = 1;
    const PuntoDominio polygon[4] = {
        {-1, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {0, -2, 0, 0, 0, 0}};
    PutBoxPacket(polygon, sizeof polygon, 4, 6003, 0);
    struct Case {
        const char* what;
        Action action;
        double coefficient;
    };
    // The stretch is 4 / 2 = 2, so {0.5, 0, 0} becomes the point (1, 0), at t = 1 and sqrt(0.5)
    // from the boundary: 1.707. {0, 4, 0} becomes (0, -4), 2 away from the corner (0, -2): (4 - 2)
    // / 4 = 0.5.
    const Case cases[] = {
        {"zero action", {0, 0, 0}, kCoefficientCap},
        {"on the boundary", {0.5, 1, 0}, 1.0},
        {"N and Mx count alike", {0.5, 0, 0}, 1.0 + std::sqrt(0.5)},
        {"outside, nearest a corner", {0, 4, 0}, 0.5},
    };
    std::vector<Action> actions;
    for (const Case& c : cases)
        actions.push_back(c.action);
    PutActions(actions);
    const std::vector<double> got = Coefficients(actions.size());
    for (size_t i = 0; i < actions.size(); ++i)
        EXPECT_NEAR(got[i], cases[i].coefficient, 1e-9) << cases[i].what;
}

TEST_F(VectorCoefficients, PlaneDomainWithoutThreeDistinctVerticesJudgesNothing) {
    DOC().domainType = 5;
    DOC().referenceSystem = 1;
    const PuntoDominio polygon[2] = {{-1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}};
    PutBoxPacket(polygon, sizeof polygon, 2, 6003, 0);
    // Both vertices have My = 0, so the stretch of N is 0 and the My of 1 alone keeps the second
    // action off the origin. The zero action gets its cap before the polygon is consulted, unlike
    // in the spatial domain.
    PutActions({{0, 0, 0}, {0.5, 0, 1}});
    const std::vector<double> got = Coefficients(2);
    EXPECT_EQ(got[0], kCoefficientCap);
    EXPECT_FALSE(IsCoefficientJudged(got[1]));
}

} // namespace

} // namespace vector_coefficients_test
