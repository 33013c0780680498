#include "analysis/engine/calc/section_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "section_fixture.h"

namespace section_mesh_test {

namespace {

using calctest::MeshElements;
using calctest::PutBoundary;
using calctest::PutSection;
using calctest::Rectangle;
using calctest::SetFrame;

class SectionMesh : public pxrtest::EngineTest {
  protected:
    int32_t Mesh() {
        int32_t errors = -1;
        MeshIFG(errors);
        return errors;
    }
};

double TotalArea(const std::vector<ElementoMesh>& elements) {
    double total = 0;
    for (const ElementoMesh& element : elements)
        total += element.area;
    return total;
}

TEST_F(SectionMesh, SquareOfFiveMillimetreCellsGivesOneElementPerCell) {
    PutSection(1, kSectionConcrete, Rectangle(0, 0, 0.3, 0.3));
    PutBoundary({101, 101, 101, 101});
    SetFrame(-0.005, -0.005, 0.005, 62, 62);
    ASSERT_EQ(Mesh(), 0);
    const std::vector<ElementoMesh> elements = MeshElements();
    ASSERT_EQ(elements.size(), 3600u);
    EXPECT_NEAR(TotalArea(elements), 0.09, 1e-12);
    int32_t boundaryElements = 0, hotEdges = 0;
    for (const ElementoMesh& element : elements) {
        EXPECT_EQ(element.numNodi, 4);
        EXPECT_EQ(element.sezione, 1);
        EXPECT_NEAR(element.area, 0.005 * 0.005, 1e-15);
        if (element.bordo == kElementBoundary) ++boundaryElements;
        for (int32_t m = 0; m < 4; ++m) {
            const LatoMesh& edge = element.lati[m];
            if (edge.vicino == 0) {
                EXPECT_EQ(edge.tipo, kFaceHot);
                ++hotEdges;
            }
            EXPECT_NEAR(edge.distanza, 0.0025, 1e-12);
            EXPECT_NEAR(edge.lunghezza, 0.005, 1e-12);
        }
    }
    EXPECT_EQ(boundaryElements, 236);
    EXPECT_EQ(hotEdges, 240);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SectionMesh, CellsAreCounterClockwiseAndKnowTheirNeighbours) {
    PutSection(1, kSectionConcrete, Rectangle(0, 0, 0.02, 0.01));
    PutBoundary({101, 102, 103, 104});
    SetFrame(-0.01, -0.01, 0.01, 4, 3);
    ASSERT_EQ(Mesh(), 0);
    const std::vector<ElementoMesh> elements = MeshElements();
    ASSERT_EQ(elements.size(), 2u);
    const ElementoMesh& left = elements[0];
    EXPECT_EQ(std::vector<int32_t>(&left.vertici[0][0], &left.vertici[0][0] + 8),
              (std::vector<int32_t>{0, 0, 100, 0, 100, 100, 0, 100}));
    EXPECT_NEAR(left.xg, 0.005, 1e-15);
    EXPECT_NEAR(left.yg, 0.005, 1e-15);
    // Every outer edge takes the kind of the polygon edge it lies on: bottom 101, right 102, top
    // 103, left 104; the shared edge is interior on both sides.
    std::map<int32_t, int32_t> kinds;
    for (const ElementoMesh& element : elements)
        for (int32_t m = 0; m < element.numNodi; ++m)
            ++kinds[element.lati[m].tipo];
    EXPECT_EQ(kinds, (std::map<int32_t, int32_t>{{0, 2}, {101, 2}, {102, 1}, {103, 2}, {104, 1}}));
    EXPECT_EQ(left.lati[1].vicino, 2);
    EXPECT_EQ(left.lati[1].tipo, 0);
    EXPECT_EQ(left.lati[3].tipo, 104);
    EXPECT_EQ(left.bordo, kElementBoundary);
    // The outward normal of the bottom edge points down.
    EXPECT_NEAR(left.lati[0].angolo, -std::acos(-1.0) / 2, 1e-12);
}

TEST_F(SectionMesh, AirVoidLeavesAHoleWhoseWallsFaceTheVoid) {
    PutSection(1, kSectionConcrete, Rectangle(0, 0, 0.05, 0.05));
    PutSection(3, kSectionAir, Rectangle(0.015, 0.015, 0.035, 0.035));
    PutBoundary({101, 101, 101, 101});
    SetFrame(-0.01, -0.01, 0.01, 7, 7);
    ASSERT_EQ(Mesh(), 0);
    const std::vector<ElementoMesh> elements = MeshElements();
    EXPECT_NEAR(TotalArea(elements), 0.05 * 0.05 - 0.02 * 0.02, 1e-12);
    int32_t voidWalls = 0;
    double wallLength = 0;
    for (const ElementoMesh& element : elements) {
        EXPECT_EQ(element.sezione, 1);
        for (int32_t m = 0; m < element.numNodi; ++m)
            if (element.lati[m].tipo == 3) {
                ++voidWalls;
                wallLength += element.lati[m].lunghezza;
                EXPECT_EQ(element.lati[m].vicino, 0);
            }
    }
    EXPECT_EQ(voidWalls, 12);
    EXPECT_NEAR(wallLength, 0.08, 1e-12);
}

TEST_F(SectionMesh, InnerSectionCutsItsCellsIntoElementsOfBothSections) {
    PutSection(1, kSectionConcrete, Rectangle(0, 0, 0.04, 0.04));
    PutSection(2, 2, Rectangle(0.015, 0.015, 0.025, 0.025));
    PutBoundary({101, 101, 101, 101});
    SetFrame(-0.01, -0.01, 0.01, 6, 6);
    ASSERT_EQ(Mesh(), 0);
    double steel = 0, total = 0;
    for (const ElementoMesh& element : MeshElements()) {
        if (element.sezione == 2) steel += element.area;
        total += element.area;
        for (int32_t m = 0; m < element.numNodi; ++m)
            if (element.lati[m].vicino == 0) EXPECT_EQ(element.lati[m].tipo, kFaceHot);
    }
    EXPECT_NEAR(steel, 0.0001, 1e-12);
    EXPECT_NEAR(total, 0.0016, 1e-12);
}

TEST_F(SectionMesh, VertexTouchingARowIsCountedTwiceAlongIt) {
    // A diamond whose top and bottom vertices touch the rows y = 0.02 and y = 0 without crossing
    // them; its side vertices lie where it crosses the row y = 0.01.
    MeshFrame frame;
    frame.nx = 5;
    frame.ny = 5;
    frame.x0 = frame.y0 = -0.01;
    frame.dx = frame.dy = 0.01;
    SectionBoundary boundary;
    const std::vector<double> diamond = {0.015, 0.0, 0.025, 0.01, 0.015, 0.02, 0.005, 0.01};
    ASSERT_TRUE(BuildSectionBoundary(diamond.data(), 4, frame, boundary));
    auto count = [](const std::vector<PuntoFrontiera>& list, int32_t x, int32_t y) {
        return std::count_if(list.begin(), list.end(),
                             [&](const PuntoFrontiera& p) { return p.x == x && p.y == y; });
    };
    EXPECT_EQ(count(boundary.points, 150, 200), 2);
    EXPECT_EQ(count(boundary.pointsNoDup, 150, 200), 1);
    EXPECT_EQ(count(boundary.points, 150, 0), 2);
    // The side vertices lie where the boundary crosses the row: once each.
    EXPECT_EQ(count(boundary.points, 250, 100), 1);
    EXPECT_EQ(count(boundary.points, 50, 100), 1);
}

TEST_F(SectionMesh, BoundaryThatCannotBeRepairedFailsTheMesh) {
    // The list starts halfway along the bottom row, so the run of points on that row wraps
    // round the end of the list with the wrong parity.
    PutSection(1, kSectionConcrete, {0.05, 0, 0.05, 0.03, 0, 0.03, 0, 0});
    PutBoundary({101, 101, 101, 101});
    SetFrame(-0.01, -0.01, 0.01, 7, 5);
    EXPECT_EQ(Mesh(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ERRORE!");
}

TEST_F(SectionMesh, TooManyElementsStopTheMesh) {
    PutSection(1, kSectionConcrete, Rectangle(0, 0, 0.15, 0.15));
    PutBoundary({101, 101, 101, 101});
    SetFrame(-0.001, -0.001, 0.001, 152, 152);
    EXPECT_EQ(Mesh(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Numero elementi di mesh oltre il massimo di 21000 ammesso");
    EXPECT_GT(MeshElements().size(), 21000u);
}

TEST(MeshCorreggiNodi, PushesAVertexToAThirdOfTheCellFromItsNeighbour) {
    // Two boundary cells of the base section share the edge from (100, 0) to (101, 100), whose
    // top end lies 0.1 mm right of its bottom end along x.
    ElementoMesh elements[2]{};
    const int32_t left[4][2] = {{0, 0}, {100, 0}, {101, 100}, {0, 100}};
    const int32_t right[4][2] = {{100, 0}, {200, 0}, {200, 100}, {101, 100}};
    for (int32_t e = 0; e < 2; ++e) {
        elements[e].sezione = 1;
        elements[e].bordo = kElementBoundary;
        elements[e].numNodi = 4;
        std::memcpy(elements[e].vertici, e == 0 ? left : right, sizeof left);
        for (LatoMesh& edge : elements[e].lati)
            edge.tipo = kEdgeInterior;
    }
    elements[0].lati[0].tipo = kFaceHot;
    MeshFrame frame;
    frame.dxDmm = frame.dyDmm = 100;
    MeshCorreggiNodi(elements, 2, frame);
    // Moved in both cells to a third of the 10 mm cell (33) from its neighbour along x.
    EXPECT_EQ(elements[0].vertici[2][0], 133);
    EXPECT_EQ(elements[1].vertici[3][0], 133);
    EXPECT_EQ(elements[0].vertici[2][1], 100);
}

TEST(MeshGeometry, SegmentsAndPolygons) {
    double px = 0, py = 0, dist = 0;
    int32_t found = 0;
    IntersezioneVerticale(1.0, 0.0, 0.0, 2.0, 2.0, px, py, dist, found);
    EXPECT_EQ(found, 1);
    EXPECT_DOUBLE_EQ(py, 1.0);
    EXPECT_DOUBLE_EQ(dist, std::sqrt(2.0));
    IntersezioneVerticale(1.0, 1.0, 0.0, 1.0, 2.0, px, py, dist, found);
    EXPECT_EQ(found, 0);
    IntersezioneOrizzontale(3.0, 0.0, 0.0, 2.0, 2.0, px, py, dist, found);
    EXPECT_EQ(found, 0);
    IntersezioneOrizzontale(2.0, 0.0, 0.0, 2.0, 2.0, px, py, dist, found);
    EXPECT_EQ(found, 1);
    EXPECT_DOUBLE_EQ(px, 2.0);
    double length = 0, distance = 0;
    DistanzaPuntoRetta(0, 0, 0, 0, 1, 1, length, distance);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(distance, 1);
    const double clockwise[] = {0, 0, 0, 1, 1, 0};
    double xg = 0, yg = 0, area = 0;
    BaricentroPoligono(xg, yg, area, clockwise, 3);
    EXPECT_LT(area, 0);
    EXPECT_EQ(xg, 0);
    EXPECT_EQ(yg, 0);
}

} // namespace

} // namespace section_mesh_test
