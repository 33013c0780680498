// The stored blocks the tree-block fuzzer starts from, and every input it once failed on, keep
// its property: loaded whole or refused with an empty procedure, and saved again unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cad/engine/procedure/tree/fuzz/tree_block_fuzz.h"
#include "testsupport/fatal_recorder.h"

namespace tree_block_finds_test {

namespace {

std::vector<uint8_t> Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TreeBlockFinds, StoredBlocksLoadOrAreRefusedWhole) {
    const std::filesystem::path dir = testsupport::TestDataPath("procedure_tree");
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    int32_t loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<uint8_t> bytes = Bytes(entry.path());
        tree_fuzz::CheckTreeBlock(bytes.data(), bytes.size());
        CCADPProcesso root(true);
        loaded += LoadTreeBlock(root, bytes.data(), bytes.size()) == TreeBlockResult::kLoaded;
    }
    EXPECT_GE(loaded, 3);
}

} // namespace

} // namespace tree_block_finds_test
