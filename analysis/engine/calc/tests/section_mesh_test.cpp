#include "analysis/engine/calc/section_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <ostream>
#include <vector>

#include "analysis/engine/masks/section_checks.h"
#include "analysis/engine/masks/thermal_option_masks.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/section_shapes.h"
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
    // Every point of the boundary lies on the row y = 0: the run of points on that row is the
    // whole list, which no choice of its first point can give the parity of a crossing.
    PutSection(1, kSectionConcrete, {0, 0, 0.05, 0, 0.02, 0});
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

// A section placed where the grid meets its outline awkwardly: a slanted edge crossing a grid
// line within a hundredth of a millimetre of a grid corner, a vertex a few hundredths of a
// millimetre from a grid row, thin pieces of cells beside a slanted edge, or a polygon listed
// from a corner of its bottom row. The grid is the one the mesh command's size check lays over
// the section, and the section passes the command's checks of its edges and vertices.
struct PlacedSectionCase {
    const char* name;
    std::vector<double> polygon; // m, counter-clockwise
    double size;                 // m
    int32_t shapeType = 1001;    // as the section's mask stores it: drawn by the user, or a rolled I
};

void PrintTo(const PlacedSectionCase& entry, std::ostream* out) {
    *out << entry.name;
}

// A HEB 200 (fillet radius 1.8 cm) centred on (x, y), as its mask stores it.
std::vector<double> Heb200(double x, double y) {
    const double dimensions[7] = {x, y, 0.2, 0.009, 0.2, 0.015, 0.018};
    double parameters[16] = {};
    std::memcpy(parameters, dimensions, sizeof dimensions);
    int32_t n = 0;
    GetSezGeoNV(parameters, n, 1013);
    std::vector<double> vertices(2 * static_cast<size_t>(n));
    GetSezGeoXY(parameters, vertices.data(), 1013);
    return vertices;
}

// Within a hundredth of a millimetre of the corner (0.015, 0.01) of a 5 mm grid, the top edge
// rising at 0.15 passes below it.
std::vector<double> SlantedPastACorner() {
    const double below = 0.00001, rise = 0.15 * 0.015;
    return {0, -0.01, 0.03, -0.01, 0.03, 0.01 - below + rise, 0, 0.01 - below - rise};
}

double PolygonArea(const std::vector<double>& polygon) {
    const size_t n = polygon.size() / 2;
    double twice = 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t m = (k + 1) % n;
        twice += polygon[2 * k] * polygon[2 * m + 1] - polygon[2 * m] * polygon[2 * k + 1];
    }
    return twice / 2;
}

double Perimeter(const std::vector<double>& polygon) {
    const size_t n = polygon.size() / 2;
    double length = 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t m = (k + 1) % n;
        length += std::hypot(polygon[2 * m] - polygon[2 * k], polygon[2 * m + 1] - polygon[2 * k + 1]);
    }
    return length;
}

class PlacedSection : public SectionMesh, public ::testing::WithParamInterface<PlacedSectionCase> {};

TEST_P(PlacedSection, MeshesIntoElementsThatHoldItsArea) {
    const PlacedSectionCase& entry = GetParam();
    const auto n = static_cast<int32_t>(entry.polygon.size() / 2);
    PutSection(1, 2, entry.polygon);
    {
        auto record = std::make_unique<SezGeoRecord>();
        int32_t present = 0;
        LoadSezGeo(*record, 1001, present);
        record->element.shapeType = entry.shapeType;
        PutBoxPacket(record.get(), static_cast<int32_t>(sizeof(SezGeoRecord)), 0, 1001, 1);
    }
    PutBoundary(std::vector<int32_t>(static_cast<size_t>(n), kFaceHot));
    DOC().meshSize[0] = DOC().meshSize[1] = entry.size;
    ErrorList list{};
    ErrorListInit(list);
    ControlMESHSize(list);
    ControlSezGeoForma(list);
    ControlSezGeoSpigoli(list);
    ControlFrontiereVicine(list);
    ASSERT_EQ(list.errorCount, 0);
    ErrorListFree(list);

    ASSERT_EQ(Mesh(), 0) << (boxes.empty() ? std::string() : boxes[0].text);
    EXPECT_TRUE(boxes.empty());
    const std::vector<ElementoMesh> elements = MeshElements();
    // The elements tile exactly the outline the mesh sees, its points in whole tenths of a
    // millimetre ...
    SectionBoundary boundary;
    ASSERT_TRUE(BuildSectionBoundary(entry.polygon.data(), n, ProjectMeshFrame(), boundary));
    const std::vector<PuntoFrontiera>& outline = boundary.pointsNoDup;
    int64_t twice = 0;
    for (size_t k = 0; k < outline.size(); ++k) {
        const PuntoFrontiera& p = outline[k];
        const PuntoFrontiera& q = outline[(k + 1) % outline.size()];
        twice += static_cast<int64_t>(p.x) * q.y - static_cast<int64_t>(q.x) * p.y;
    }
    EXPECT_NEAR(TotalArea(elements), static_cast<double>(twice) / 2 / 1e8, 1e-12);
    // ... which is the polygon's own up to that rounding, half a tenth of a millimetre along its
    // perimeter at most.
    EXPECT_NEAR(TotalArea(elements), PolygonArea(entry.polygon), 0.5e-4 * Perimeter(entry.polygon));
    // The element record is packed: its area is read by value, as a reference to it would not
    // be aligned.
    for (const ElementoMesh& element : elements)
        EXPECT_GT(double{element.area}, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Origins, PlacedSection,
    ::testing::Values(
        PlacedSectionCase{"Heb200At1mm", Heb200(-0.2224, 0.1996), 0.001, 1013},
        PlacedSectionCase{"Heb200At2mm", Heb200(-0.1575, -0.0724), 0.002, 1013},
        PlacedSectionCase{"Heb200At2mmBesideACorner", Heb200(0.07565, 0.01804), 0.002, 1013},
        PlacedSectionCase{"Heb200At3mm", Heb200(-0.2612, -0.2298), 0.003, 1013},
        PlacedSectionCase{"Heb200At3mmAgain", Heb200(0.00037, 0.0071), 0.003, 1013},
        PlacedSectionCase{"Heb200At4mm", Heb200(-0.0769, -0.1419), 0.004, 1013},
        PlacedSectionCase{"Heb200At5mm", Heb200(0.04957, -0.00454), 0.005, 1013},
        PlacedSectionCase{"Heb200At5mmFromTheBottomRow", Heb200(0.07565, 0.01804), 0.005, 1013},
        PlacedSectionCase{"Heb200At6mm", Heb200(0.1071, -0.1745), 0.006, 1013},
        PlacedSectionCase{"SlantedEdgePastAGridCorner", SlantedPastACorner(), 0.005},
        PlacedSectionCase{"VertexJustAboveAGridRowAt1mm",
                          {0.0233871, 0.1502747, -0.0155348, 0.1504399, -0.0221778, 0.0727213, -0.0083943,
                           0.0520287, 0.0267914, 0.0488667, 0.0449530, 0.0418721, 0.0763261, 0.0371598},
                          0.001},
        PlacedSectionCase{"PentagonWithThinPiecesAt3mm",
                          {0.1704920, 0.0669307, 0.1198875, 0.0491462, 0.0656119, 0.0807721, 0.0592967,
                           0.0218393, 0.0854814, 0.0158819},
                          0.003},
        PlacedSectionCase{"LeaningPentagonWithThinPiecesAt7mm",
                          {0.0860907, -0.0199330, 0.0211176, -0.0423427, -0.0335137, -0.0325600, -0.0216976,
                           -0.0766220, -0.0004974, -0.1248734},
                          0.007},
        PlacedSectionCase{"RectangleListedFromItsBottomRow", {0.05, 0, 0.05, 0.03, 0, 0.03, 0, 0}, 0.01},
        // The corner at (-2.04749 mm, -152.054 mm) rounds onto the grid column x = -2 mm, and the
        // point recorded for it, a hundredth of a millimetre along the edge that leaves it, onto the
        // row y = -152 mm above its own.
        PlacedSectionCase{
            "StripWhoseCornerRoundsOntoAGridLine",
            {-0.00204749, -0.182054, 0.09795251, -0.182054, 0.09795251, -0.152054, -0.00204749, -0.152054},
            0.002},
        // The tip of a notch three elements wide lies 0.12 mm below the row y = -120 mm, where its
        // two edges cross the row within a tenth of a millimetre of each other.
        PlacedSectionCase{"NotchWhoseTipLiesJustBelowAGridRow",
                          {0.1823746, -0.1801206, 0.2823746, -0.1801206, 0.2823746, -0.0801206, 0.2398746,
                           -0.0801206, 0.2323746, -0.1201206, 0.2248746, -0.0801206, 0.1823746, -0.0801206},
                          0.005}),
    [](const ::testing::TestParamInfo<PlacedSectionCase>& info) { return std::string(info.param.name); });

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
