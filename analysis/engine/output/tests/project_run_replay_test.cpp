// The inputs of the document fuzzer, each opened as File > Apri opens it and then meshed, analysed,
// shown and drawn as the fuzzer does: none reaches a fatal error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/engine/store/fuzz/fuzz_engine.h"
#include "analysis/engine/store/fuzz/project_run.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace project_run_replay_test {

namespace {

using ProjectRunReplay = pxrtest::EngineTest;

TEST_F(ProjectRunReplay, EveryDocumentInputOpensAndRunsEveryAnalysisWithoutAFatalError) {
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry :
         std::filesystem::directory_iterator(testsupport::TestDataPath("analysis/fuzz/document")))
        inputs.push_back(entry.path());
    ASSERT_FALSE(inputs.empty());
    pxrfuzz::InstallProjectRun(root_.string());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        testsupport::FatalErrorRecorder recorder;
        pxrtest::WriteBytes(root_ / "input.pxr", pxrtest::ReadBytes(input));
        if (pxrfuzz::CheckAndLoad(Path("input.pxr")) == 0) pxrfuzz::RunOpenedProject(root_.string());
        EXPECT_TRUE(recorder.empty()) << recorder.last();
    }
}

} // namespace

} // namespace project_run_replay_test
