// Documents kept from fuzzing the read-measure-repaint path, replayed through the fuzzer's own
// body: each one is read and refused, or measured and repainted, without a fatal report. The
// seed documents were written by the engine and must be read whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cad/engine/render/fuzz/document_repaint_fuzz.h"
#include "testsupport/fatal_recorder.h"

namespace document_repaint_replay_test {

namespace {

TEST(DocumentRepaintReplay, KeptInputsAreReadAndRepaintedWithoutFatalReports) {
    const std::filesystem::path folder = testsupport::TestDataPath("render/fuzz-repaint");
    int32_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        testsupport::FatalErrorRecorder fatal;
        const bool kept = repaintfuzz::ReadAndRepaint(bytes.data(), bytes.size());
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        if (entry.path().filename().string().starts_with("seed_")) {
            EXPECT_TRUE(kept);
            ++seeds;
        }
    }
    EXPECT_GT(seeds, 0);
}

} // namespace

} // namespace document_repaint_replay_test
