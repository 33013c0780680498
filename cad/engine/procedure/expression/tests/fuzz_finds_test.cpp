/*
 * Runs the files of two test data folders through the property checks of the expression engine,
 * one folder for source texts and one for stored trees. Finds lists a folder, Bytes loads a file
 * unchanged, and the check called on those bytes decides the result. A file put into a folder
 * becomes a case with no change here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cad/engine/procedure/expression/fuzz/expression_fuzz.h"
#include "testsupport/fatal_recorder.h"

namespace fuzz_finds_test {

namespace {

// A missing folder gives an empty list, not an exception; the callers expect a non-empty one, so
// lost test data fails the test.
std::vector<std::filesystem::path> Finds(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path dir = testsupport::TestDataPath("expression/" + folder);
    if (std::filesystem::is_directory(dir))
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            files.push_back(entry.path());
    return files;
}

// The stream buffer iterators take the bytes as they are, white space and zeros included.
std::vector<uint8_t> Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every input the fuzzers once failed on, and the seeds they started from, keep their properties.
TEST(ExpressionFuzzFinds, TextsParseOrFailCleanly) {
    const auto files = Finds("parser");
    EXPECT_FALSE(files.empty());
    for (const auto& file : files) {
        // Directory order is unspecified, so a failure is told apart by its file name.
        SCOPED_TRACE(file.filename().string());
        const std::vector<uint8_t> bytes = Bytes(file);
        expression_fuzz::CheckParsedText(bytes.data(), bytes.size());
    }
}

TEST(ExpressionFuzzFinds, StoredTreesReadOrAreRefused) {
    const auto files = Finds("tree");
    EXPECT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<uint8_t> bytes = Bytes(file);
        expression_fuzz::CheckStoredTree(bytes.data(), bytes.size());
    }
}

} // namespace

} // namespace fuzz_finds_test
