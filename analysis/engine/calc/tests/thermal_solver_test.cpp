/*
 * Drives single time steps of the section's heat calculation and checks the physical limits each
 * step keeps. A test stores sections and a frame, meshes them, sets a uniform state and then calls
 * Step, which updates the fixture's copies of the elements and void records in place. Repeated
 * steps therefore continue from the last state until Uniform resets it. Face codes choose the
 * exchange: 101 with the hot gas, 102 with the cold gas, 103 with neither.
 */
#include "analysis/engine/calc/thermal_solver.h"

#include <gtest/gtest.h>

#include <memory>

#include "analysis/engine/calc/section_mesh.h"
#include "section_fixture.h"

namespace thermal_solver_test {

namespace {

// The first edge of the element on the boundary of the section.
LatoMesh& OuterEdge(ElementoMesh& element) {
    // Neighbours are numbered from 1, so a vicino of 0 means that nothing lies beyond the edge.
    for (LatoMesh& edge : element.lati)
        if (edge.vicino == 0) return edge;
    return element.lati[0];
}

using calctest::MeshElements;
using calctest::PutBoundary;
using calctest::PutSection;
using calctest::Rectangle;
using calctest::SetFrame;

// A meshed project whose elements, sections and void records are at hand for single steps.
class ThermalStep : public pxrtest::EngineTest {
  protected:
    // Sections and frame must be stored before this call, since the mesh is built from them. The
    // elements are then copied out of the store, so steps and spoiled cases leave the stored mesh
    // alone. Section number s lands at index s - 1.
    void Mesh(const std::vector<int32_t>& faces) {
        InitPTFro();
        PutBoundary(faces);
        int32_t errors = -1;
        MeshIFG(errors);
        ASSERT_EQ(errors, 0);
        elements = MeshElements();
        for (int32_t s = 1; s <= kGeometricSections; ++s) {
            int32_t present = 0;
            LoadSezGeo(sections[s - 1], 1000 + s, present);
        }
    }
    // A 2 × 2 cm concrete square in 1 cm cells.
    void Square(const std::vector<int32_t>& faces, double freeWater = 0) {
        PutSection(1, kSectionConcrete, Rectangle(0, 0, 0.02, 0.02), freeWater);
        // The grid starts one cell outside the section and ends one cell beyond it: 2 cells of
        // concrete and 2 of margin make 4 each way.
        SetFrame(-0.01, -0.01, 0.01, 4, 4);
        Mesh(faces);
    }
    // Sets the surfaces along with the elements, because a surface's last temperature is the start
    // of its next solve.
    void Uniform(double t) {
        for (ElementoMesh& element : elements) {
            element.temp = t;
            for (LatoMesh& edge : element.lati)
                edge.tempSuperficie = t;
        }
    }
    int32_t Step(double h, double tHot, double tCold) {
        // Starts at -1 so that a step which sets no status is not taken for a finished one.
        int32_t status = -1;
        CalctTemp(sections.get(), elements.data(), static_cast<int32_t>(elements.size()), temps, h, tHot,
                  tCold, status);
        return status;
    }

    std::unique_ptr<SezGeoRecord[]> sections = std::make_unique<SezGeoRecord[]>(kGeometricSections);
    std::vector<ElementoMesh> elements;
    TempSezione temps[kGeometricSections]{};
};

// The hot gas is at 1500 K, yet nothing may change, since closed faces pass no heat and equal
// neighbours exchange none.
TEST_F(ThermalStep, ClosedSectionAtUniformTemperatureStaysSo) {
    Square({103, 103, 103, 103});
    Uniform(300.0);
    for (int32_t k = 0; k < 5; ++k)
        ASSERT_EQ(Step(10.0, 1500.0, 293.15), kStepDone);
    for (const ElementoMesh& element : elements) {
        EXPECT_NEAR(element.temp, 300.0, 1e-9);
        for (int32_t m = 0; m < element.numNodi; ++m)
            EXPECT_EQ(double{element.lati[m].tempSuperficie}, 300.0);
    }
}

TEST_F(ThermalStep, HotFaceHeatsTheSectionAndTheStepIsLimited) {
    Square({101, 101, 101, 101});
    Uniform(300.0);
    // A long step under a very hot gas would more than double the temperature.
    ASSERT_EQ(Step(1.0e5, 2500.0, 293.15), kStepDone);
    // The rise in one step is capped at a quarter of the element's temperature: 300 × 1.25 = 375,
    // whatever the heat received.
    for (const ElementoMesh& element : elements)
        EXPECT_DOUBLE_EQ(element.temp, 375.0);
    // An ordinary step heats every element a little, the surfaces more.
    Uniform(300.0);
    ASSERT_EQ(Step(1.0, 900.0, 293.15), kStepDone);
    for (const ElementoMesh& element : elements) {
        EXPECT_GT(double{element.temp}, 300.0);
        EXPECT_LT(double{element.temp}, 310.0);
        // Takes the sum of the four surfaces because the position of the heated edges differs from
        // element to element; one warmer edge lifts it above 1200.
        EXPECT_GT(element.lati[0].tempSuperficie + element.lati[1].tempSuperficie +
                      element.lati[2].tempSuperficie + element.lati[3].tempSuperficie,
                  4 * 300.0);
    }
}

// The elements start 20 K below the cold gas and must reach 320 within one second, so the step
// raises them to that floor at once instead of letting them approach it.
TEST_F(ThermalStep, NoElementFallsBelowTheColdGas) {
    Square({102, 102, 102, 102});
    Uniform(300.0);
    ASSERT_EQ(Step(1.0, 1000.0, 320.0), kStepDone);
    for (const ElementoMesh& element : elements)
        EXPECT_GE(double{element.temp}, 320.0);
}

TEST_F(ThermalStep, FreeWaterHoldsConcreteAtTheBoilingPointUntilItIsGone) {
    Square({103, 103, 103, 103}, 30.0);
    Uniform(380.0);
    for (ElementoMesh& element : elements)
        element.acqua = 30.0;
    ASSERT_EQ(Step(1.0, 293.15, 293.15), kStepDone);
    for (const ElementoMesh& element : elements) {
        // The heat above the boiling point, 380 - 373.15 = 6.85 K, goes into evaporation. With
        // ordinary concrete values, about 2300 kg/m³, 900 J/(kg K) and 2.26 MJ/kg for water, that
        // takes some 6 kg/m³ of the 30, hence the bounds of 20 and 30.
        EXPECT_EQ(double{element.temp}, 373.15);
        EXPECT_LT(double{element.acqua}, 30.0);
        EXPECT_GT(double{element.acqua}, 20.0);
    }
    // Little water left: it evaporates and the rest of the heat raises the temperature.
    Uniform(380.0);
    for (ElementoMesh& element : elements)
        element.acqua = 1.0e-6;
    ASSERT_EQ(Step(1.0, 293.15, 293.15), kStepDone);
    for (const ElementoMesh& element : elements) {
        // Water must end at exactly zero, not slightly below. Evaporating so little costs a tiny
        // part of a degree, so the temperature stays just under 380.
        EXPECT_EQ(double{element.acqua}, 0.0);
        EXPECT_GT(double{element.temp}, 379.0);
        EXPECT_LT(double{element.temp}, 380.0);
    }
    // Without free water nothing stops at the boiling point.
    Uniform(380.0);
    for (ElementoMesh& element : elements)
        element.acqua = 0.0;
    ASSERT_EQ(Step(1.0, 293.15, 293.15), kStepDone);
    for (const ElementoMesh& element : elements)
        EXPECT_NEAR(element.temp, 380.0, 1e-9);
}

TEST_F(ThermalStep, VoidTakesTheMeanTemperatureOfItsWalls) {
    PutSection(1, kSectionConcrete, Rectangle(0, 0, 0.05, 0.05));
    PutSection(2, kSectionAir, Rectangle(0.02, 0.02, 0.03, 0.03));
    PutSection(4, kSectionAir, Rectangle(0.2, 0.2, 0.3, 0.3)); // outside the mesh: no walls
    // The 5 × 5 cm section spans 5 cells, and one cell of margin on each side makes 7.
    SetFrame(-0.01, -0.01, 0.01, 7, 7);
    Mesh({103, 103, 103, 103});
    Uniform(500.0);
    // Every record gets a non-zero air temperature first, so the zeros expected below must come
    // from the step.
    for (TempSezione& record : temps)
        record.tempAria = 293.15;
    ASSERT_EQ(Step(1.0, 293.15, 293.15), kStepDone);
    EXPECT_GT(double{temps[1].tempAria}, 293.15);
    EXPECT_LT(double{temps[1].tempAria}, 500.0);
    // Section 4 is air but has no walls in the mesh, so there is no mean to take and its record is
    // zero. Section 1 is concrete and gets zero as well.
    EXPECT_EQ(double{temps[3].tempAria}, 0.0);
    EXPECT_EQ(double{temps[0].tempAria}, 0.0);
    // The walls lost heat to the cooler void.
    double coolest = 1e9;
    // Only the elements around the void lose heat in this step, so the coolest one is compared and
    // not all of them.
    for (const ElementoMesh& element : elements)
        coolest = std::min(coolest, double{element.temp});
    EXPECT_LT(coolest, 500.0);
}

// Each case damages a fresh copy of a good mesh in one way and expects the matching status.
// Failures must come back through the status, with no fatal error recorded.
TEST_F(ThermalStep, InconsistentMeshOrUnsettledSurfaceFailsTheStep) {
    testsupport::FatalErrorRecorder recorder;
    Square({101, 101, 101, 101});
    Uniform(300.0);
    std::vector<ElementoMesh> good = elements;
    struct Case {
        const char* what;
        void (*spoil)(std::vector<ElementoMesh>&);
        int32_t status;
    } cases[] = {
        {"unknown edge kind", [](std::vector<ElementoMesh>& e) { OuterEdge(e[0]).tipo = 55; },
         kStepMeshInconsistent},
        {"negative neighbour", [](std::vector<ElementoMesh>& e) { e[0].lati[0].vicino = -1; },
         kStepMeshInconsistent},
        {"no edge back",
         [](std::vector<ElementoMesh>& e) {
             // Cuts the link between the first two elements from both sides: the first one's
             // neighbours become 99, beyond this mesh of 4 elements, and the second one's link to
             // element 1 points to 3 instead.
             for (LatoMesh& edge : e[0].lati)
                 edge.vicino = edge.vicino == 0 ? 0 : 99;
             for (LatoMesh& edge : e[1].lati)
                 edge.vicino = edge.vicino == 1 ? 3 : edge.vicino;
         },
         kStepMeshInconsistent},
        {"surface far from its root",
         [](std::vector<ElementoMesh>& e) { OuterEdge(e[0]).tempSuperficie = 1e7; }, kStepNotConverged},
    };
    for (const Case& c : cases) {
        // A failed step may leave the elements partly changed, and the previous damage is still in
        // them, so each case starts again from the good mesh.
        elements = good;
        c.spoil(elements);
        EXPECT_EQ(Step(1.0, 900.0, 293.15), c.status) << c.what;
    }
    EXPECT_TRUE(recorder.empty());
}

} // namespace

} // namespace thermal_solver_test
