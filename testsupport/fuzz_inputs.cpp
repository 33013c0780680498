/*
 * Loads a folder of stored inputs into memory and feeds them one by one to a test body, with a
 * recorder standing by to catch fatal reports.
 */
#include "testsupport/fuzz_inputs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "testsupport/fatal_recorder.h"

namespace testsupport {

std::vector<FuzzInput> FuzzInputs(const std::string& folder) {
    std::vector<FuzzInput> inputs;
    // With an error code a folder that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(TestDataPath(folder), error)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        inputs.push_back({entry.path().filename().string(),
                          std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    // Directory order is unspecified, so sorting keeps replays repeatable.
    std::sort(inputs.begin(), inputs.end(), [](const FuzzInput& a, const FuzzInput& b) { return a.name < b.name; });
    return inputs;
}

void ReplayFuzzInputs(const std::string& folder, void (*body)(const uint8_t* data, size_t size)) {
    const std::vector<FuzzInput> inputs = FuzzInputs(folder);
    EXPECT_FALSE(inputs.empty()) << folder;
    FatalErrorRecorder fatal;
    for (const FuzzInput& input : inputs) {
        body(input.bytes.data(), input.bytes.size());
        EXPECT_TRUE(fatal.empty()) << folder << "/" << input.name << " " << fatal.last();
        // Without this a report would also be charged to the inputs after it.
        fatal.clear();
    }
}

} // namespace testsupport
