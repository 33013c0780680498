// Replays inputs through the application-block fuzzer's body, so that it stays built and its
// inputs of interest stay refused cleanly in every build.
#include "cad/app/fuzz/application_block_fuzz.h"

#include <gtest/gtest.h>

#include <vector>

#include "testsupport/fatal_recorder.h"

namespace application_block_fuzz_test {

namespace {

std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
    std::vector<uint8_t> bytes;
    for (const int32_t w : words) {
        const auto* p = reinterpret_cast<const uint8_t*>(&w);
        bytes.insert(bytes.end(), p, p + 4);
    }
    return bytes;
}

TEST(ApplicationBlockFuzz, HostileBlocksAreRefusedWithoutAFatalError) {
    std::vector<std::vector<uint8_t>> inputs = {
        {},
        Words({1, 0, 0x7FFFFFFF}),       // placement count beyond any file
        Words({0, 2, 2, 0x7FFFFFFF}),    // DEVNAMES size beyond the block
        Words({0, 2, 1, 5, 0x7FFFFFF0}), // version 1 with a name longer than the block
        Words({1, 2, 2, 0, 0, -4}),      // negative placement count
        std::vector<uint8_t>(211, 0xFF), // units cut short
    };
    testsupport::FatalErrorRecorder fatal;
    for (const std::vector<uint8_t>& input : inputs)
        blockfuzz::ReadAnyApplicationBlock(input.data(), input.size());
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

} // namespace

} // namespace application_block_fuzz_test
