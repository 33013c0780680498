/*
 * Checks the plane polygon routines on shapes whose results can be worked out by hand. Polygons
 * are flat arrays of x, y pairs, closed implicitly from the last vertex to the first, and the
 * routines get a pointer and a vertex count. Direction matters: area and moments change sign with
 * it, and so does the side reported for a point. Much of the rest is about degenerate input, such
 * as no vertices, empty edges, spikes and values beyond the search range.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "analysis/engine/store/polygon.h"

namespace polygon_test {

namespace {

const std::vector<double> kSquare = {0, 0, 1, 0, 1, 1, 0, 1};          // counter-clockwise
const std::vector<double> kSquareClockwise = {0, 0, 0, 1, 1, 1, 1, 0}; // the same, clockwise

// Gives area, ∫x, ∫y, ∫x², ∫xy and ∫y² over the polygon, in that order and about the origin. The
// array holds two doubles per vertex, hence size / 2.
std::array<double, 6> Properties(const std::vector<double>& polygon) {
    std::array<double, 6> p{};
    CaratteristichePoligono(p[0], p[1], p[2], p[3], p[4], p[5], polygon.data(),
                            static_cast<int32_t>(polygon.size() / 2));
    return p;
}

TEST(Polygon, UnitSquareHasItsAreaMomentsAndProducts) {
    const std::array<double, 6> expected = {1.0, 0.5, 0.5, 1.0 / 3, 0.25, 1.0 / 3};
    const std::array<double, 6> ccw = Properties(kSquare);
    const std::array<double, 6> cw = Properties(kSquareClockwise);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(ccw[i], expected[i], 1e-15) << i;
        // Going round the other way flips the sign of all six values, not just of the area.
        EXPECT_NEAR(cw[i], -expected[i], 1e-15) << i;
    }
    // No vertices give six zeros.
    EXPECT_EQ(Properties({}), (std::array<double, 6>{}));
}

TEST(Polygon, MomentsOfAnOffsetRectangleFollowTheOrigin) {
    // 2 x 1 rectangle from (1, 2): A 2, centroid (2, 2.5).
    const std::array<double, 6> p = Properties({1, 2, 3, 2, 3, 3, 1, 3});
    EXPECT_NEAR(p[0], 2.0, 1e-12);
    EXPECT_NEAR(p[1], 4.0, 1e-12);
    EXPECT_NEAR(p[2], 5.0, 1e-12);
    EXPECT_NEAR(p[3], 2.0 * 2 * 2 / 12 * 1 + 2.0 * 4, 1e-12); // b h³/12 about centroid + A d²
    EXPECT_NEAR(p[4], 2.0 * 2 * 2.5, 1e-12);
    EXPECT_NEAR(p[5], 2.0 * 1 / 12 + 2.0 * 6.25, 1e-12);
}

TEST(Polygon, MinMaxReadsEveryStrideAndGivesZerosForNoValues) {
    const double values[] = {5, -1, 3, 9, -7, 2};
    double least = 1, greatest = 1;
    // The stride is in bytes: 16 steps over every second double, so the -7 in between must not
    // become the least value.
    MinMaxReal8(values + 1, least, greatest, 3, 16); // -1, 9, 2
    EXPECT_EQ(least, -1);
    EXPECT_EQ(greatest, 9);
    MinMaxReal8(values, least, greatest, 1, 8);
    EXPECT_EQ(least, 5);
    EXPECT_EQ(greatest, 5);
    // A count of 0 overwrites the earlier 5s with zeros.
    MinMaxReal8(values, least, greatest, 0, 8);
    EXPECT_EQ(least, 0);
    EXPECT_EQ(greatest, 0);
}

TEST(Polygon, ClippingKeepsTheSideBelowTheLine) {
    double out[16] = {};
    int32_t n = 0;
    // The side kept is a x + b y + c <= 0. The edges along y = 0 and y = 1 are each cut at x =
    // 0.25, and these two points replace the vertices at x = 1.
    ClipPolygonLine(1, 0, -0.25, kSquare.data(), 4, out, n); // x <= 0.25
    ASSERT_EQ(n, 4);
    const std::vector<double> clipped(out, out + 8);
    EXPECT_EQ(clipped, (std::vector<double>{0, 0, 0.25, 0, 0.25, 1, 0, 1}));
    // With no input vertices n must be set back to 0 from the 4 left by the call before.
    ClipPolygonLine(1, 0, -5, kSquare.data(), 0, out, n);
    EXPECT_EQ(n, 0);
}

TEST(Polygon, WidthAtALevelTakesTheStripsBelowAndAbove) {
    const std::vector<double> rectangle = {0, 0, 0.3, 0, 0.3, 0.5, 0, 0.5};
    struct Case {
        double y;
        int32_t side;
        double width;
    };
    // At the top edge, y = 0.5, side 1 finds the 0.3 of the strip at smaller y and side -1 finds
    // nothing, since no strip lies at larger y. Within the rectangle both give 0.3, and side 0
    // gives no width.
    const Case cases[] = {{0.25, -1, 0.3}, {0.25, 1, 0.3}, {0.5, -1, 0.0}, {0.5, 1, 0.3}, {0.25, 0, 0.0}};
    for (const Case& c : cases) {
        double width = -1;
        GetPolyWidthAtY(width, c.y, rectangle.data(), 4, c.side);
        EXPECT_NEAR(width, c.width, 1e-6) << c.y << " " << c.side;
    }
    double width = -1;
    // The temporary vector lives until the call returns, so its pointer stays valid throughout.
    GetPolyWidthAtY(width, 0.0, std::vector<double>{0, 0, 1, 0, 2, 0}.data(), 3, 1); // no height
    EXPECT_EQ(width, 0.0);
}

TEST(Polygon, EdgeVectorsStopAtTheFirstEmptyEdge) {
    const std::vector<double> polygon = {0, 0, 3, 0, 3, 0, 0, 4};
    double dx[4] = {}, dy[4] = {}, length[4] = {};
    int32_t bad = -1;
    PolyEdgeVectors(polygon.data(), dx, dy, length, 4, bad);
    // Edges count from 1: the second runs from (3, 0) to (3, 0) and has no direction. The edge
    // before it is already filled in, with a unit vector and its length.
    EXPECT_EQ(bad, 2);
    EXPECT_EQ(length[0], 3.0);
    EXPECT_EQ(dx[0], 1.0);

    double ux = 7, uy = 7, l = 0;
    int32_t zero = -1;
    PolyEdgeVector(polygon.data(), 4, 4, ux, uy, l, zero); // closing edge (0,4) -> (0,0)
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(l, 4.0);
    EXPECT_EQ(uy, -1.0);
    PolyEdgeVector(polygon.data(), 2, 4, ux, uy, l, zero);
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(uy, -1.0); // unchanged
}

TEST(Polygon, DistanceAndSideOfAPoint) {
    // side is 1 to the left of the nearest edge in the direction of travel, 2 to the right and 0
    // when undecided. Inside is therefore 1 for a counter-clockwise polygon but 2 for a clockwise
    // one.
    struct Case {
        std::vector<double> polygon;
        double x;
        double y;
        double distance;
        int32_t side;
    };
    const Case cases[] = {
        {kSquare, 0.5, 0.5, 0.5, 1},
        {kSquare, 2.0, 0.5, 1.0, 2},
        {kSquareClockwise, 0.5, 0.4, 0.4, 2},
        {kSquare, 2.0, 2.0, std::sqrt(2.0), 2}, // nearest a vertex, outside
        {kSquare, 0.9, 0.9, 0.1, 1},
        {{0, 0, 1, 0, 2, 0, 1, 0}, 0.5, 0.5, -1, 0},        // collapses: distance left unchanged
        {{0, 0, 1, 0, 1, 0, 1, 1, 0, 1}, 0.5, 0.5, 0.5, 1}, // a repeated vertex is dropped
        // No vertex or edge within reach: on no side, the distance the search starts from.
        {kSquare, 1e200, 1e200, 1e100, 0},
        {{0, 0, 1e300, 0, 1e300, 1e300, 0, 1e300}, std::nan(""), 0.5, 1e100, 0},
    };
    for (const Case& c : cases) {
        // The -1 start value is what the collapsed polygon must still show afterwards.
        double distance = -1;
        int32_t side = -1;
        DistanzaPuntoPoligono(c.polygon.data(), static_cast<int32_t>(c.polygon.size() / 2), c.x, c.y,
                              distance, side);
        // Near 1e100 doubles lie much further apart than 1e-12, so those two cases in effect
        // demand exactly 1e100.
        EXPECT_NEAR(distance, c.distance, 1e-12) << c.x << " " << c.y;
        EXPECT_EQ(side, c.side) << c.x << " " << c.y;
    }
}

TEST(Polygon, SpikesAndEmptyEdgesAreRemoved) {
    // A square with a spike out to (2, 0.5) along its right edge, and a repeated vertex.
    std::vector<double> work = {0, 0,   1, 1, 0,   0.5, 1, 0.5, 1, 2, 0.5, 1,
                                1, 0.5, 0, 1, 0.5, 0.5, 1, 1,   1, 0, 1,   1};
    int32_t n = 8;
    RemovePolygonSpikes(work.data(), n);
    // The tip (2, 0.5) goes, and the three vertices at (1, 0.5) become one: 8 - 3 = 5.
    ASSERT_EQ(n, 5);
    const std::vector<double> xy = {work[0], work[1], work[3], work[4], work[6], work[7], work[9], work[10]};
    EXPECT_EQ(xy, (std::vector<double>{0, 0, 1, 0, 1, 0.5, 1, 1}));
    // The third values must stay with their vertices: 1 at (0, 0) and 0.5 at (1, 0).
    EXPECT_EQ(work[2], 1.0);
    EXPECT_EQ(work[5], 0.5);
}

} // namespace

} // namespace polygon_test
