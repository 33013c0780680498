/*
 * Runs stored fuzzing inputs through the harness function for their reader, one folder for each
 * test. ReplayFolder loads each file and hands its bytes, two scratch paths and its name to the
 * test's lambda, which checks the result code. It returns the number of files run, and each test
 * requires that number to be above zero.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plugins/dxf/fuzz/fuzz_harness.h"
#include "testsupport/dxf_test_files.h"
#include "testsupport/fatal_recorder.h"

namespace fuzz_regression_tests {

namespace {

// Replays every input kept from fuzzing one reader; each must be read (or refused) cleanly.
template <typename Run> int ReplayFolder(const std::string& folder, Run run) {
    // One scratch folder serves all inputs, so a run may find the "in" and "out" files of the run
    // before it.
    dxftest::TempFolder scratch;
    std::error_code error;
    int replayed = 0;
    // With an error code argument, a folder that cannot be opened throws nothing and gives an
    // empty range. The count then stays 0 and the caller's check fails.
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::TestDataPath(folder), error)) {
        std::string bytes = dxftest::ReadBytes(entry.path().string());
        run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), scratch.File("in"),
            scratch.File("out"), entry.path().filename().string());
        ++replayed;
    }
    return replayed;
}

TEST(FuzzRegression, KeptExchangeInputsAreReadOrRefusedCleanly) {
    int replayed =
        ReplayFolder("dxf/fuzz-exchange", [](const uint8_t* data, size_t size, const std::string& in,
                                             const std::string& out, const std::string& name) {
            // The file name goes into the failure message because one test covers the whole
            // folder.
            int32_t result = dxffuzz::ExchangeInput(data, size, in, out);
            EXPECT_TRUE(result == 0 || result == 3 || result == 5) << name << " gave " << result;
        });
    EXPECT_GT(replayed, 0);
}

TEST(FuzzRegression, KeptDxfInputsAreReadCleanly) {
    int replayed = ReplayFolder("dxf/fuzz-dxf", [](const uint8_t* data, size_t size, const std::string& in,
                                                   const std::string& out, const std::string& name) {
        EXPECT_GE(dxffuzz::DxfPairsInput(data, size, in, out), 0) << name;
    });
    EXPECT_GT(replayed, 0);
}

TEST(FuzzRegression, KeptDxfDocumentsAreReadOrRefusedAndWrittenBackAlike) {
    int replayed = ReplayFolder("dxf/fuzz-dxf-document", [](const uint8_t* data, size_t size, const std::string& in,
                                                            const std::string& out, const std::string& name) {
        int32_t result = dxffuzz::DxfDocumentInput(data, size, in, out);
        EXPECT_TRUE(result == 0 || result == 3) << name << " gave " << result;
    });
    EXPECT_GT(replayed, 0);
}

} // namespace

} // namespace fuzz_regression_tests
