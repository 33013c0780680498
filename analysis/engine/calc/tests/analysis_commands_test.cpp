#include "analysis/engine/calc/analysis_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "analysis/engine/masks/tests/mask_dialog_script.h"
#include "analysis/engine/masks/thermal_option_masks.h"
#include "analysis/engine/store/command_dispatch.h"
#include "domain_stand_in.h"
#include "progress_recorder.h"
#include "section_fixture.h"

namespace analysis_commands_test {

namespace {

// What the stand-in masks and checks answer, and what the commands asked of them.
struct Answers {
    int32_t maskOk = 1;
    int32_t failingGroup = 0;
    int32_t forceMasks = 0;
    std::vector<int32_t> groups;
    std::vector<std::pair<int32_t, int32_t>> drawings;
};
Answers g_answers;

void AnswerMask(int32_t& ok) {
    ok = g_answers.maskOk;
}
void AnswerForces(int32_t& ok) {
    ++g_answers.forceMasks;
    ok = g_answers.maskOk;
}
void AnswerCheck(const int32_t& group, int32_t& errors) {
    g_answers.groups.push_back(group);
    errors = group == g_answers.failingGroup ? 1 : 0;
}
void RecordDrawings(CommandResult& result, const int32_t& first, const int32_t& second) {
    g_answers.drawings.emplace_back(first, second);
    result.refresh = 1;
}

class AnalysisCommands : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        g_answers = Answers{};
        previousInputs_ = SetAnalysisInputRoutines({&AnswerMask, &AnswerMask, &AnswerCheck, &AnswerForces});
        previousDrawing_ = SetDrawingRequestRoutine(&RecordDrawings);
        InstallAnalysisCommands();
        InitPTFro();
        DOC().fireCurve = 1;
        DOC().exposureTime = 60.0;
        calctest::PutSection(1, kSectionConcrete, calctest::Rectangle(0, 0, 0.01, 0.01));
        calctest::PutBoundary({101, 101, 101, 101});
        calctest::SetFrame(-0.005, -0.005, 0.005, 4, 4);
    }
    void TearDown() override {
        SetEseguiRoutine(kCommandMesh, nullptr);
        SetEseguiRoutine(kCommandThermal, nullptr);
        SetEseguiRoutine(kCommandStatic, nullptr);
        SetEseguiRoutine(kCommandShear, nullptr);
        SetAnalysisInputRoutines(previousInputs_);
        SetDrawingRequestRoutine(previousDrawing_);
        pxrtest::EngineTest::TearDown();
    }
    CommandResult Run(int32_t code) {
        MenuNode node{code, 0, 0, 0, 0};
        CommandResult result{7, 0, 9, 0};
        Esegui(node, result);
        return result;
    }
    calctest::ProgressRecorder progress;

  private:
    AnalysisInputRoutines previousInputs_{};
    DrawingRequestRoutine previousDrawing_ = nullptr;
};

TEST_F(AnalysisCommands, MeshThenThermalAnalysisSetTheirBitsAndAskForDrawings) {
    DOC().analysisBits = kAnalysisMesh | kAnalysisThermal | kAnalysisDomains;
    CommandResult result = Run(kCommandMesh);
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh);
    // The sizes are those the project had, and the file holds none of the results the mesh drops.
    EXPECT_EQ(DOC().savedFlag, 1);
    EXPECT_EQ(g_answers.groups, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(result.refresh, 1);
    EXPECT_EQ(result.textTitle, 0);
    DOC().analysisBits |= kAnalysisShear;
    result = Run(kCommandThermal);
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh | kAnalysisThermal);
    EXPECT_EQ(g_answers.groups, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(g_answers.drawings, (std::vector<std::pair<int32_t, int32_t>>{{101, 102}, {103, 104}}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AnalysisCommands, CancelledMaskChangesNothing) {
    g_answers.maskOk = 0;
    DOC().analysisBits = kAnalysisMesh | kAnalysisThermal;
    for (int32_t code : {kCommandMesh, kCommandThermal}) {
        Run(code);
        EXPECT_EQ(DOC().analysisBits, kAnalysisMesh | kAnalysisThermal) << code;
        EXPECT_EQ(DOC().savedFlag, 1) << code;
    }
    EXPECT_TRUE(g_answers.groups.empty());
    EXPECT_TRUE(g_answers.drawings.empty());
}

TEST_F(AnalysisCommands, FailedChecksLeaveTheResultsStale) {
    g_answers.failingGroup = 1;
    DOC().analysisBits = kAnalysisMesh | kAnalysisThermal;
    Run(kCommandMesh);
    EXPECT_EQ(DOC().analysisBits, 0);
    EXPECT_EQ(g_answers.groups, (std::vector<int32_t>{1}));
    g_answers.failingGroup = 3;
    DOC().analysisBits = kAnalysisMesh | kAnalysisThermal | kAnalysisDomains;
    Run(kCommandThermal);
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh);
    EXPECT_TRUE(g_answers.drawings.empty());
}

TEST_F(AnalysisCommands, FailedOrCancelledAnalysisKeepsTheDocumentOpen) {
    testsupport::FatalErrorRecorder recorder;
    Run(kCommandMesh);
    ASSERT_EQ(DOC().analysisBits, kAnalysisMesh);
    progress.calls.clear();
    progress.cancelAtStep = 2;
    Run(kCommandThermal);
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh);
    progress.cancelAtStep = 0;
    DOC().boundaryThermal[3] = 1.0e4;
    Run(kCommandThermal);
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(g_answers.drawings.size(), 1u);
    // A mesh that fails clears every bit: a boundary lying wholly on one grid row has no inside.
    calctest::PutSection(1, kSectionConcrete, {0, 0, 0.015, 0, 0.005, 0});
    calctest::SetFrame(-0.005, -0.005, 0.005, 5, 4);
    Run(kCommandMesh);
    EXPECT_EQ(DOC().analysisBits, 0);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(recorder.empty());
}

TEST_F(AnalysisCommands, StaticAnalysisChecksItsGroupsSetsItsBitAndAsksForTheDrawingsOfTheType) {
    const calctest::StandInResponse standIn;
    DOC().domainPrecision = 1;
    struct Case {
        int32_t type;
        std::pair<int32_t, int32_t> drawings;
    };
    for (const Case& c : {Case{4, {103, 108}}, Case{5, {103, 109}}}) {
        g_answers = Answers{};
        DOC().domainType = c.type;
        DOC().analysisBits = kAnalysisMesh | kAnalysisThermal | kAnalysisShear;
        Run(kCommandStatic);
        EXPECT_EQ(g_answers.groups, (std::vector<int32_t>{1, 3, 4})) << c.type;
        EXPECT_EQ(g_answers.forceMasks, 0) << c.type;
        EXPECT_EQ(DOC().analysisBits, kAnalysisMesh | kAnalysisThermal | kAnalysisShear | kAnalysisDomains);
        EXPECT_EQ(g_answers.drawings, (std::vector<std::pair<int32_t, int32_t>>{c.drawings})) << c.type;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AnalysisCommands, ShearVerificationChecksItsGroupsAndSetsItsBitOnlyWhenFinished) {
    DOC().shearKind = 2;
    DOC().analysisBits = kAnalysisMesh | kAnalysisThermal | kAnalysisShear;
    // Without bars of the first group the section is refused: the bit stays clear.
    Run(kCommandShear);
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh | kAnalysisThermal);
    EXPECT_EQ(g_answers.groups, (std::vector<int32_t>{1, 3, 4, 5}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Armature tipo 1 non dichiarate");

    auto bars = std::make_unique<SezArmRecord>();
    bars->element.barCount = 1;
    const double bar[3] = {0.005, 0.008, 1e-5};
    std::memcpy(bars->element.bars, bar, sizeof bar);
    PutBoxPacket(bars.get(), static_cast<int32_t>(sizeof(SezArmRecord)), 0, 2001, 1);
    pxrtest::MaskDialogScript script;
    for (int i = 0; i < 5; ++i)
        script.Press(kMaskButtonNext);
    script.Press(kMaskButtonFinish);
    Run(kCommandShear);
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh | kAnalysisThermal | kAnalysisShear);
    EXPECT_EQ(script.shown.size(), 6u);
    EXPECT_EQ(g_answers.drawings, (std::vector<std::pair<int32_t, int32_t>>{{107, 0}}));
}

TEST_F(AnalysisCommands, StaticAnalysisAtGivenForcesAsksThemFirst) {
    const calctest::StandInResponse standIn;
    DOC().domainType = 6;
    DOC().analysisBits = kAnalysisMesh | kAnalysisThermal | kAnalysisDomains;
    g_answers.maskOk = 0;
    Run(kCommandStatic);
    EXPECT_EQ(g_answers.forceMasks, 1);
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh | kAnalysisThermal | kAnalysisDomains);
    EXPECT_EQ(DOC().savedFlag, 1);
    EXPECT_TRUE(g_answers.groups.empty());
    // Confirmed without any force: the user is told, the domains stay stale.
    g_answers.maskOk = 1;
    Run(kCommandStatic);
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh | kAnalysisThermal);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Azioni assiali dei domini Mx-My non assegnate");
    EXPECT_TRUE(g_answers.drawings.empty());
}

TEST_F(AnalysisCommands, WithoutTheMasksTheCommandsAreNotYetAvailable) {
    SetAnalysisInputRoutines({});
    DOC().analysisBits = kAnalysisMesh;
    Run(kCommandThermal);
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Funzione non abilitata");
}

} // namespace

namespace {

// The commands with their own masks and the data check, answered by a scripted user.
class AnalysisCommandsWithMasks : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        previousDrawing_ = SetDrawingRequestRoutine(&RecordDrawings);
        g_answers = Answers{};
        InstallAnalysisCommands();
        InstallThermalOptionMaskRoutines();
        InitPTFro();
        DOC().fireCurve = 1;
    }
    void TearDown() override {
        SetEseguiRoutine(kCommandMesh, nullptr);
        SetEseguiRoutine(kCommandThermal, nullptr);
        SetDrawingRequestRoutine(previousDrawing_);
        pxrtest::EngineTest::TearDown();
    }
    void Run(int32_t code) {
        MenuNode node{code, 0, 0, 0, 0};
        CommandResult result{};
        Esegui(node, result);
    }
    pxrtest::MaskDialogScript script;
    calctest::ProgressRecorder progress;

  private:
    DrawingRequestRoutine previousDrawing_ = nullptr;
};

TEST_F(AnalysisCommandsWithMasks, TheUserAsksTheSizeAndTheTimeAndGetsTheTemperatures) {
    calctest::PutSection(1, kSectionConcrete, calctest::Rectangle(0, 0, 0.3, 0.3));
    calctest::PutBoundary({101, 101, 101, 101});
    script.Then([](MaskDescriptor& d) {
        pxrtest::Set<double>(d, 1, 1, 0.005);
        pxrtest::Set<double>(d, 1, 2, 0.005);
        return pxrtest::Confirm(d, kMaskButtonOk) == 0 ? kMaskButtonOk : kMaskButtonCancel;
    });
    Run(kCommandMesh);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].maskId, kMaskMeshSize);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    ASSERT_EQ(DOC().analysisBits, kAnalysisMesh);
    // The mesh-size check laid the 62 × 62 grid; every cell of the square became an element.
    EXPECT_EQ(DOC().meshColumns, 62);
    EXPECT_EQ(DOC().meshRows, 62);
    EXPECT_EQ(calctest::MeshElements().size(), 3600u);

    script.Then([](MaskDescriptor& d) {
        pxrtest::Set<double>(d, 1, 1, 1.0); // minutes
        return pxrtest::Confirm(d, kMaskButtonOk) == 0 ? kMaskButtonOk : kMaskButtonCancel;
    });
    progress.calls.clear();
    Run(kCommandThermal);
    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_EQ(script.shown[1].maskId, kMaskExposureTime);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh | kAnalysisThermal);
    EXPECT_EQ(DOC().exposureTime, 60.0);
    EXPECT_EQ(progress.Steps(), 50); // 60 s in steps of 1.21758 s
    EXPECT_EQ(g_answers.drawings, (std::vector<std::pair<int32_t, int32_t>>{{101, 102}, {103, 104}}));
}

TEST_F(AnalysisCommandsWithMasks, CancelledSizeMaskLeavesTheMeshAsItWas) {
    DOC().analysisBits = kAnalysisMesh | kAnalysisThermal;
    script.Press(kMaskButtonCancel);
    Run(kCommandMesh);
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh | kAnalysisThermal);
    EXPECT_EQ(DOC().savedFlag, 1);
}

} // namespace

} // namespace analysis_commands_test
