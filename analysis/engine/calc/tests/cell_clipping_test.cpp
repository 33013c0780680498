/*
 * Checks how one square mesh cell is split by a section outline, and how the area and centroid of
 * a polygon come out in metres. The clipping cases, apart from one with hand-made points, use a
 * helper that turns a polygon in metres into boundary points on a fixed grid, passes them with the
 * cell to MeshXPV and returns the outcome code. The pieces stay in the fixture for the test to
 * read afterwards. Cells and pieces use whole units of m/10000, so 0.005 m appears as 50. Refused
 * cells show up as an error code plus a message captured in boxes.
 */
#include "analysis/engine/calc/cell_clipping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/engine/calc/section_mesh.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace cell_clipping_test {

namespace {

using Vertices = std::vector<std::pair<int32_t, int32_t>>;

// A 1 cm grid from (-0.02, -0.03) with 5 columns and 7 rows.
MeshFrame CentimetreFrame() {
    // dx and dxDmm state the same step in two units, 0.01 m and 100 m/10000, so they have to
    // change together, along with the 100 that Clip adds to build its cell.
    MeshFrame frame;
    frame.nx = 5;
    frame.ny = 7;
    frame.x0 = -0.02;
    frame.y0 = -0.03;
    frame.dx = frame.dy = 0.01;
    frame.dxDmm = frame.dyDmm = 100;
    return frame;
}

class CellClipping : public pxrtest::EngineTest {
  protected:
    // Clips the cell (x0, y0)-(x0 + 100, y0 + 100) against the polygon (m).
    int32_t Clip(const std::vector<double>& polygon, int32_t x0, int32_t y0) {
        SectionBoundary boundary;
        EXPECT_TRUE(BuildSectionBoundary(polygon.data(), static_cast<int32_t>(polygon.size() / 2),
                                         CentimetreFrame(), boundary));
        const int32_t cell[4][2] = {{x0, y0}, {x0 + 100, y0}, {x0 + 100, y0 + 100}, {x0, y0 + 100}};
        int32_t result = -9;
        MeshXPV(cell, boundary.points.data(), static_cast<int32_t>(boundary.points.size()),
                boundary.pointsNoDup.data(), static_cast<int32_t>(boundary.pointsNoDup.size()), pieces,
                result);
        return result;
    }

    // Copies just the first count vertices, so leftovers beyond them cannot disturb a comparison.
    // The vectors are compared in order, so the starting vertex is part of the expectation.
    static Vertices Of(const CellPiece& piece) {
        Vertices out;
        for (int32_t k = 0; k < piece.count; ++k)
            out.emplace_back(piece.vertices[k][0], piece.vertices[k][1]);
        return out;
    }

    // Kind 1 marks a piece inside the section, -1 one outside and 0 a slot without a piece. The
    // array outlives a Clip call, so after a second Clip the unused slots must read 0 again.
    CellPiece pieces[kCellMaxPieces]{};
};

// The square (0, 0)-(0.03, 0.03), counter-clockwise.
const std::vector<double> kSquare = {0, 0, 0.03, 0, 0.03, 0.03, 0, 0.03};

TEST_F(CellClipping, CellInsideOrOutsideWithoutBoundaryPoints) {
    EXPECT_EQ(Clip({-0.01, -0.02, 0.02, -0.02, 0.02, 0.02, -0.01, 0.02}, 0, 0), kCellInside);
    // The rows of this cell hold boundary points further right: the cell is still outside.
    EXPECT_EQ(Clip({0.01, -0.02, 0.02, -0.02, 0.02, 0.02, 0.01, 0.02}, -100, 0), kCellOutside);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CellClipping, CellOnTheSectionCornerIsOneWholePiece) {
    // Two sides of the cell lie on the boundary, so the code is kCellCut although the whole cell
    // belongs to the section.
    ASSERT_EQ(Clip(kSquare, 0, 0), kCellCut);
    EXPECT_EQ(pieces[0].kind, 1);
    EXPECT_EQ(Of(pieces[0]), (Vertices{{100, 100}, {0, 100}, {0, 0}, {100, 0}}));
    EXPECT_EQ(pieces[1].kind, 0);
    // Outside the same corner: one outside piece.
    ASSERT_EQ(Clip(kSquare, -100, -100), kCellCut);
    EXPECT_EQ(pieces[0].kind, -1);
    EXPECT_EQ(pieces[0].count, 4);
    EXPECT_EQ(pieces[1].kind, 0);
}

TEST_F(CellClipping, EdgeThroughBottomAndRightGivesPentagonAndTriangle) {
    // The line y = x - 0.005 enters through the bottom side at x = 0.005 and leaves through the
    // right side at y = 0.005; the section lies above it.
    ASSERT_EQ(Clip({-0.01, -0.015, 0.02, 0.015, -0.01, 0.03}, 0, 0), kCellCut);
    EXPECT_EQ(pieces[0].kind, 1);
    // The two pieces share the edge (50, 0)-(100, 50) and fill the cell: 8750 + 1250 = 10000
    // square units.
    EXPECT_EQ(Of(pieces[0]), (Vertices{{0, 0}, {50, 0}, {100, 50}, {100, 100}, {0, 100}}));
    EXPECT_EQ(pieces[1].kind, -1);
    EXPECT_EQ(Of(pieces[1]), (Vertices{{100, 0}, {100, 50}, {50, 0}}));
    EXPECT_EQ(pieces[2].kind, 0);
}

TEST_F(CellClipping, PolygonVertexInsideTheCellJoinsBothPieces) {
    ASSERT_EQ(Clip({0.005, 0.005, 0.035, 0.005, 0.035, 0.035, 0.005, 0.035}, 0, 0), kCellCut);
    // The outside piece comes first here, while the inside one did in the pentagon case: the index
    // of a piece says nothing about its kind.
    EXPECT_EQ(pieces[0].kind, -1);
    EXPECT_EQ(Of(pieces[0]), (Vertices{{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}}));
    EXPECT_EQ(pieces[1].kind, 1);
    EXPECT_EQ(Of(pieces[1]), (Vertices{{100, 100}, {50, 100}, {50, 50}, {100, 50}}));
}

TEST_F(CellClipping, TwoPolygonVerticesInsideOneCellAreAnError) {
    // The corners (30, 30) and (70, 30) both fall inside the cell, while its sides are crossed
    // just twice, at the top.
    EXPECT_EQ(Clip({0.003, 0.003, 0.007, 0.003, 0.007, 0.03, 0.003, 0.03}, 0, 0), kCellError);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Errore nella mesh: elemento (x,y)=(0,0) m/10000");
}

TEST_F(CellClipping, FiveCrossingsOnTheSidesAreAnError) {
    // A comb whose teeth cross the top side four times; its last tooth leaves through the left
    // side and its base through the right side.
    const std::vector<double> comb = {-0.01, -0.01, 0.02,  -0.01, 0.02,  0.005, 0.008, 0.005, 0.006,
                                      0.015, 0.004, 0.005, 0.002, 0.015, 0.001, 0.005, -0.01, 0.005};
    // The teeth cross the top at x = 70, 50, 30 and 15. Three comb vertices also lie inside the
    // cell, yet the single message is the one about crossings.
    EXPECT_EQ(Clip(comb, 0, 0), kCellError);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Errore nella mesh: elemento (x,y)=(0,0) m/10000, max 4 intersezioni su frontiera");
}

TEST_F(CellClipping, RowWithASingleBoundaryPointIsAnError) {
    // The triangle (50, 0), (200, 200), (-100, 200) is passed without its crossings with the grid
    // rows, so row y = 0 holds one point and gives no pair to bound an inside stretch.
    std::vector<PuntoFrontiera> points = {{0, 50, 0, 0}, {0, 200, 200, 1}, {0, -100, 200, 2}};
    std::vector<PuntoFrontiera> noDup = points;
    const int32_t cell[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    int32_t result = -9;
    MeshXPV(cell, points.data(), 3, noDup.data(), 3, pieces, result);
    EXPECT_EQ(result, kCellError);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Errore nella mesh: elemento (x,y)=(0,0) m/10000");
}

TEST(BaricentroPoligonoInt, AreaAndCentroidInMetres) {
    const int32_t square[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    double xg = 0, yg = 0, area = 0;
    BaricentroPoligonoInt(xg, yg, area, square, 4);
    EXPECT_DOUBLE_EQ(area, 1e-4);
    EXPECT_DOUBLE_EQ(xg, 0.005);
    EXPECT_DOUBLE_EQ(yg, 0.005);
    // The sign of the area follows the direction of travel: this clockwise triangle gives minus
    // half of 0.01 m × 0.01 m.
    const int32_t clockwise[3][2] = {{0, 0}, {0, 100}, {100, 0}};
    BaricentroPoligonoInt(xg, yg, area, clockwise, 3);
    EXPECT_DOUBLE_EQ(area, -0.5e-4);
}

} // namespace

} // namespace cell_clipping_test
