#include "analysis/engine/calc/thermal_analysis.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/engine/calc/section_mesh.h"
#include "progress_recorder.h"
#include "section_fixture.h"

namespace thermal_analysis_test {

namespace {

using calctest::MeshElements;
using calctest::PutBoundary;
using calctest::PutSection;
using calctest::Rectangle;
using calctest::SetFrame;

// The time step of the default concrete tables on 5 mm elements:
// 0.25 × 0.8 × 2112 × 900 × 0.005² / (4 × 1.951408).
constexpr double kConcreteStep = 0.25 * 0.8 * 2112.0 * 900.0 * 0.005 * 0.005 / (4.0 * 1.951408);

// A concrete square with hot faces meshed in 5 mm cells, under the standard fire curve.
class ThermalAnalysis : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        InitPTFro();
        DOC().fireCurve = 1;
    }
    void MeshSquare(double side) {
        PutSection(1, kSectionConcrete, Rectangle(0, 0, side, side));
        PutBoundary({101, 101, 101, 101});
        const auto cells = static_cast<int32_t>(std::lround(side / 0.005)) + 2;
        SetFrame(-0.005, -0.005, 0.005, cells, cells);
        int32_t errors = -1;
        MeshIFG(errors);
        ASSERT_EQ(errors, 0);
        progress.calls.clear();
    }
    int32_t Run(double seconds) {
        DOC().exposureTime = seconds;
        int32_t errors = -1;
        AnalisiTermica(errors);
        return errors;
    }
    calctest::ProgressRecorder progress;
};

TEST_F(ThermalAnalysis, StepComesFromTheMostConductiveFinestMaterial) {
    auto sections = std::make_unique<SezGeoRecord[]>(kGeometricSections);
    DefaultConcreteThermalTables(sections[0]);
    sections[0].materialKind = kSectionConcrete;
    EXPECT_NEAR(ThermalTimeStep(sections.get(), 0.005, 0.005), 1.21758, 5e-6);
    EXPECT_DOUBLE_EQ(ThermalTimeStep(sections.get(), 0.005, 0.005), kConcreteStep);
    // Air and absent sections do not limit the step, which never exceeds 15 s.
    sections[0].materialKind = kSectionAir;
    EXPECT_EQ(ThermalTimeStep(sections.get(), 0.005, 0.005), 15.0);
    sections[0].materialKind = kSectionConcrete;
    EXPECT_EQ(ThermalTimeStep(sections.get(), 1.0, 1.0), 15.0);
}

TEST_F(ThermalAnalysis, NinetyMinutesOfStandardFire) {
    // The count of steps depends only on the step, so a small square stands for a large one.
    MeshSquare(0.01);
    ASSERT_EQ(Run(5400.0), 0);
    // 4435 full steps and a last one of about 0.0221 s.
    EXPECT_EQ(progress.Steps(), 4436);
    EXPECT_NEAR(5400.0 - 4435 * kConcreteStep, 0.0221, 5e-5);
    EXPECT_NEAR(DOC().fireTemperature - 273.15, 1005.99, 0.005);
    EXPECT_EQ(DOC().nominalFireTemperature, DOC().fireTemperature);
    EXPECT_EQ(progress.calls.front().code, 1);
    EXPECT_EQ(progress.calls.front().text, "Analisi termica");
    EXPECT_EQ(progress.calls[progress.calls.size() - 2].position, 100);
    EXPECT_EQ(progress.calls.back().code, 3);
    // The section heated from its faces: every element is warmer than at the start.
    for (const ElementoMesh& element : MeshElements())
        EXPECT_GT(double{element.temp}, 600.0);
}

TEST_F(ThermalAnalysis, RemainderBelowAHundredthOfAStepIsDropped) {
    MeshSquare(0.01);
    const struct {
        double steps;
        int32_t made;
    } cases[] = {{10.2, 11}, {10.005, 10}, {0.0, 0}};
    for (const auto& c : cases) {
        progress.calls.clear();
        ASSERT_EQ(Run(c.steps * kConcreteStep), 0);
        EXPECT_EQ(progress.Steps(), c.made) << c.steps;
    }
}

TEST_F(ThermalAnalysis, NoExposureKeepsTheInitialStateAndTheLastFireTemperatures) {
    MeshSquare(0.01);
    DOC().fireTemperature = 1234.0;
    DOC().boundaryThermal[2] = 300.0;
    ASSERT_EQ(Run(0.0), 0);
    EXPECT_EQ(DOC().fireTemperature, 1234.0);
    for (const ElementoMesh& element : MeshElements()) {
        EXPECT_EQ(double{element.temp}, 300.0);
        EXPECT_EQ(double{element.lati[0].tempSuperficie}, 300.0);
    }
    int32_t size = 0, a = 0, b = 0;
    const auto* records = reinterpret_cast<const TempSezione*>(GetBoxPacket(size, a, kSectionTempPacket, b));
    ASSERT_EQ(size, 280);
    EXPECT_EQ(records[0].tipoMateriale, kSectionConcrete);
    EXPECT_NEAR(records[0].xg, 0.005, 1e-15);
    EXPECT_EQ(records[1].tipoMateriale, 0);
    EXPECT_EQ(double{records[1].tempAria}, DOC().boundaryThermal[6]);
}

TEST_F(ThermalAnalysis, CancelStopsAfterTheLastCompletedStep) {
    MeshSquare(0.01);
    progress.cancelAtStep = 3;
    EXPECT_EQ(Run(60.0), 1);
    EXPECT_EQ(progress.Steps(), 3);
    EXPECT_EQ(progress.calls.back().code, 3);
    EXPECT_NEAR(DOC().fireTemperature, 293.15 + 345.0 * std::log10(8.0 * 2 * kConcreteStep / 60.0 + 1.0),
                1e-9);
}

TEST_F(ThermalAnalysis, SurfaceThatDoesNotSettleFailsWithAMessage) {
    testsupport::FatalErrorRecorder recorder;
    MeshSquare(0.01);
    DOC().boundaryThermal[3] = 1.0e4; // a gas thousands of times hotter than any fire
    EXPECT_EQ(Run(60.0), 1);
    EXPECT_TRUE(recorder.empty());
    ASSERT_EQ(boxes.size(), 1u);
    // Named by the face and the row of the material table where the balance stopped.
    EXPECT_EQ(boxes[0].text,
              "PARAMETRI TERMICI FRONTIERA, Fronte caldo: PARAMETRI TERMICI MATERIALE SEZIONE 1, "
              "Riga 1: Temperatura di superficie non convergente: analisi termica interrotta");
    EXPECT_EQ(progress.calls.back().code, 3);
}

} // namespace

namespace {

TEST_F(ThermalAnalysis, InconsistentMeshFailsWithAMessage) {
    testsupport::FatalErrorRecorder recorder;
    MeshSquare(0.01);
    int32_t size = 0, n = 0, b = 0;
    auto* elements = reinterpret_cast<ElementoMesh*>(GetBoxPacket(size, n, kMeshPacket, b));
    ASSERT_GT(n, 0);
    for (LatoMesh& edge : elements[0].lati)
        if (edge.vicino == 0) edge.tipo = 55; // no such boundary kind
    EXPECT_EQ(Run(60.0), 1);
    EXPECT_TRUE(recorder.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Errore di calcolo della Mesh");
    EXPECT_EQ(progress.calls.back().code, 3);
}

} // namespace

} // namespace thermal_analysis_test
