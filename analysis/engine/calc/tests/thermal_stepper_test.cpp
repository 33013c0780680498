#include "analysis/engine/calc/thermal_stepper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "analysis/engine/calc/section_mesh.h"
#include "analysis/engine/calc/thermal_analysis.h"
#include "analysis/engine/calc/thermal_solver.h"
#include "section_fixture.h"

namespace thermal_stepper_test {

namespace {

using calctest::MeshElements;
using calctest::PutBoundary;
using calctest::PutSection;
using calctest::Rectangle;
using calctest::SetFrame;

// The fast stepper against the plain step on the same mesh, step after step: every byte of the
// elements and of the void records must agree, whichever instructions the stepper's loops use.
class FastThermalStep : public pxrtest::EngineTest, public testing::WithParamInterface<VectorInstructions> {
  protected:
    void SetUp() override {
        if (!VectorInstructionsSupported(GetParam())) GTEST_SKIP() << "not on this processor";
        pxrtest::EngineTest::SetUp();
        InitPTFro();
    }
    void MeshAndLoad(const std::vector<int32_t>& faces) {
        PutBoundary(faces);
        int32_t errors = -1;
        MeshIFG(errors);
        ASSERT_EQ(errors, 0);
        for (int32_t s = 1; s <= kGeometricSections; ++s) {
            int32_t present = 0;
            LoadSezGeo(sections[s - 1], 1000 + s, present);
        }
    }
    // Runs both from the same start for the given steps under a rising fire, the cold faces'
    // gas at tCold. Returns the last step's status (the same for both) and keeps the elements in
    // stepped.
    int32_t Compare(int32_t steps, double h, double water, double tCold = 293.15) {
        std::vector<ElementoMesh> plain = MeshElements();
        for (ElementoMesh& element : plain) {
            element.temp = 293.15;
            element.acqua = sections[element.sezione - 1].materialKind == kSectionConcrete ? water : 0.0;
            for (LatoMesh& edge : element.lati)
                edge.tempSuperficie = 293.15;
        }
        std::vector<ElementoMesh> fast = plain;
        TempSezione plainTemps[kGeometricSections]{}, fastTemps[kGeometricSections]{};
        for (int32_t s = 0; s < kGeometricSections; ++s)
            plainTemps[s].tempAria = fastTemps[s].tempAria = 293.15;
        const auto n = static_cast<int32_t>(plain.size());
        ThermalStepper stepper(sections.get(), fast.data(), n, GetParam());
        EXPECT_TRUE(stepper.Fast());
        int32_t plainStatus = kStepDone;
        for (int32_t k = 1; k <= steps && plainStatus == kStepDone; ++k) {
            const double tHot = 293.15 + 345.0 * std::log10(8.0 * k * h / 60.0 + 1.0);
            int32_t fastStatus = -1;
            CalctTemp(sections.get(), plain.data(), n, plainTemps, h, tHot, tCold, plainStatus);
            stepper.Step(fastTemps, h, tHot, tCold, fastStatus);
            stepper.Flush();
            EXPECT_EQ(fastStatus, plainStatus) << "step " << k;
            EXPECT_EQ(std::memcmp(plain.data(), fast.data(), plain.size() * sizeof(ElementoMesh)), 0)
                << "step " << k;
            EXPECT_EQ(std::memcmp(plainTemps, fastTemps, sizeof plainTemps), 0) << "step " << k;
            if (testing::Test::HasFailure()) break;
        }
        stepped = plain;
        return plainStatus;
    }

    std::vector<ElementoMesh> stepped;

    std::unique_ptr<SezGeoRecord[]> sections = std::make_unique<SezGeoRecord[]>(kGeometricSections);
};

TEST_P(FastThermalStep, MatchesThePlainStepOnASquareUnderFire) {
    PutSection(1, kSectionConcrete, Rectangle(0, 0, 0.05, 0.05));
    SetFrame(-0.005, -0.005, 0.005, 12, 12);
    MeshAndLoad({101, 101, 101, 101});
    EXPECT_EQ(Compare(400, 1.2, 0.0), kStepDone);
    EXPECT_GT(double{stepped[0].temp}, 400.0);
}

// A finer mesh: wavefronts of several blocks, whose border cells meet their edges in another order
// than the cells inside.
TEST_P(FastThermalStep, MatchesThePlainStepOnAFinelyMeshedSquare) {
    PutSection(1, kSectionConcrete, Rectangle(0, 0, 0.1, 0.1), 15.0);
    SetFrame(-0.0025, -0.0025, 0.0025, 42, 42);
    MeshAndLoad({101, 101, 101, 102});
    EXPECT_EQ(Compare(150, 0.3, 15.0), kStepDone);
    EXPECT_GT(double{stepped[0].temp}, 310.0);
}

// Meshes of one or two elements: so few wavefronts that the sweeps' first updates look like the
// rows' last ones, and must still be made as updates.
TEST_P(FastThermalStep, MatchesThePlainStepOnMeshesOfOneOrTwoElements) {
    struct Case {
        const char* what;
        double width;
        int32_t columns;
    };
    const Case cases[] = {
        {"one element", 0.005, 3},
        {"two elements", 0.01, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutSection(1, kSectionConcrete, Rectangle(0, 0, c.width, 0.005));
        SetFrame(-0.005, -0.005, 0.005, c.columns, 3);
        MeshAndLoad({101, 101, 101, 101});
        EXPECT_EQ(Compare(20, 1.2, 0.0), kStepDone);
    }
}

// Values the stepper's shortcuts do not cover (a cold gas below zero, conductivities below zero)
// send it the long way round, with the same results.
TEST_P(FastThermalStep, MatchesThePlainStepOutsideTheUsualValues) {
    struct Case {
        const char* what;
        double tCold;
        double conductivityScale;
    };
    const Case cases[] = {
        {"cold gas below zero", -40.0, 1.0},
        {"conductivity below zero", 293.15, -0.05},
    };
    PutSection(1, kSectionConcrete, Rectangle(0, 0, 0.05, 0.05));
    SetFrame(-0.005, -0.005, 0.005, 12, 12);
    MeshAndLoad({101, 102, 101, 102});
    const TemperatureTable conductivity = sections[0].tables[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t k = 0; k < 13; ++k)
            sections[0].tables[0].value[k] = conductivity.value[k] * c.conductivityScale;
        Compare(60, 1.2, 0.0, c.tCold);
    }
}

TEST_P(FastThermalStep, MatchesThePlainStepWithCutCellsVoidsWaterAndEveryFace) {
    // A skewed quadrilateral cut by the grid, with a steel insert and a radiating void.
    PutSection(1, kSectionConcrete, {0.0, 0.0, 0.083, 0.004, 0.078, 0.071, -0.003, 0.066}, 20.0);
    PutSection(2, 2, Rectangle(0.0113, 0.0117, 0.0247, 0.0261));
    PutSection(3, kSectionAir, {0.04, 0.03, 0.062, 0.033, 0.058, 0.052, 0.037, 0.049});
    SetFrame(-0.01, -0.01, 0.007, 15, 15);
    MeshAndLoad({101, 102, 103, 104});
    EXPECT_EQ(Compare(300, 2.0, 20.0), kStepDone);
    EXPECT_GT(double{stepped[0].temp}, 400.0);
}

INSTANTIATE_TEST_SUITE_P(Instructions, FastThermalStep,
                         testing::Values(VectorInstructions::kBaseline, VectorInstructions::kAvx2,
                                         VectorInstructions::kAvx512),
                         [](const testing::TestParamInfo<VectorInstructions>& info) {
                             return VectorInstructionsName(info.param);
                         });

} // namespace

} // namespace thermal_stepper_test
