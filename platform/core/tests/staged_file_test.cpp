/*
 * Checks the life of staged files, the temporary neighbours a save writes before they replace the
 * target: how they are named, which leftovers are cleared, and how the older version is kept as a
 * backup. Each test works on real files in a folder of its own, made in SetUp and removed in
 * TearDown.
 */
#include "platform/core/staged_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace staged_file_test {

namespace {

class StagedFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place, so the pattern must be a writable array and holds
        // the final path afterwards.
        char pattern[] = "/tmp/staged_file_testXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // With an error code the removal reports a failure instead of throwing out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next call looks at it.
    void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }
    std::string Read(const std::string& name) const {
        // A missing file reads as an empty string, so a comparison with expected text fails rather
        // than throws.
        std::ifstream in(Path(name));
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    std::string folder_;
};

// The refused names each break one rule: no leading dot, five or seven characters, a sign among
// the six, a wrong separator, another case, a second dot, no ending.
TEST_F(StagedFiles, NamesAreADotTheTargetsNameADotAndSixLettersOrDigits) {
    struct Case {
        const char* name;
        bool staged;
    } cases[] = {
        {".Casa.grc.a1B2c3", true},   {".Casa.grc.ZZZZZZ", true},   {"Casa.grc.a1B2c3", false},
        {".Casa.grc.a1B2c", false},   {".Casa.grc.a1B2c3d", false}, {".Casa.grc.a1-2c3", false},
        {".Casa.grc_a1B2c3", false},  {".Casa.grcXa1B2c3", false},  {".casa.grc.a1B2c3", false},
        {"..Casa.grc.a1B2c3", false}, {".Casa.grc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsStagedNameOf(c.name, "Casa.grc"), c.staged) << c.name;
    std::string made;
    const int fd = platform::CreateStagedFile(Path("Casa.grc"), made);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(platform::IsStagedNameOf(std::filesystem::path(made).filename().string(), "Casa.grc"))
        << made;
    EXPECT_EQ(std::filesystem::path(made).parent_path().string(), folder_);
    ::close(fd);
}

// A staged file of a save still writing is locked and stays; one whose save is gone is removed,
// and so is nothing else.
TEST_F(StagedFiles, OnlyStagedFilesThatNoSaveHoldsAreRemoved) {
    Write("Casa.grc", "documento");
    std::string live;
    const int fd = platform::CreateStagedFile(Path("Casa.grc"), live);
    ASSERT_GE(fd, 0);
    // The name fits the pattern but nobody holds a lock on it, as after a save that died.
    Write(".Casa.grc.k1lLed", "parziale");
    // Four letters after the dot, not six, so it is not a staged name.
    Write(".Casa.grc.nota", "altro");
    Write(".Altro.grc.k1lLed", "altro documento");
    platform::RemoveStaleStagedFiles(Path("Casa.grc"));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_FALSE(Exists(".Casa.grc.k1lLed"));
    EXPECT_TRUE(Exists(".Casa.grc.nota"));
    EXPECT_TRUE(Exists(".Altro.grc.k1lLed"));
    EXPECT_EQ(Read("Casa.grc"), "documento");
    ::close(fd);
    // Closing the descriptor gave up the lock, so the same file now counts as abandoned.
    platform::RemoveStaleStagedFiles(Path("Casa.grc"));
    EXPECT_FALSE(std::filesystem::exists(live));
}

// The backup is a second name of the target's file: the older backup goes, the target stays where
// it is with its bytes, and a later replacement of the target leaves the backup as it was.
TEST_F(StagedFiles, TheBackupIsTheTargetsFileUnderASecondName) {
    Write("Casa.grc", "versione 1");
    Write("Casa.BAK", "versione 0");
    ASSERT_TRUE(platform::KeepBackupOf(Path("Casa.grc"), Path("Casa.BAK")));
    EXPECT_EQ(Read("Casa.grc"), "versione 1");
    EXPECT_EQ(Read("Casa.BAK"), "versione 1");
    Write(".Casa.grc.nUovo1", "versione 2");
    // rename moves the name to another file and leaves the old bytes alone, so the backup still
    // reads version 1.
    ASSERT_EQ(::rename(Path(".Casa.grc.nUovo1").c_str(), Path("Casa.grc").c_str()), 0);
    EXPECT_EQ(Read("Casa.BAK"), "versione 1");
    EXPECT_FALSE(platform::KeepBackupOf(Path("Manca.grc"), Path("Manca.BAK")));
    EXPECT_FALSE(Exists("Manca.BAK"));
}

} // namespace

} // namespace staged_file_test
