/*
 * Checks that the per-user temporary folder is made private, found again, refused when something
 * unsuitable stands at its path, and placed under the temp folder when no runtime folder is set.
 * The environment is process-wide, so every change to it is undone before the next test.
 */
#include "platform/core/user_temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace user_temp_folder_test {

namespace {

// Points $XDG_RUNTIME_DIR at a fresh folder for the test and restores it afterwards.
class UserTempFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The flag tells a variable that was unset from one that was empty, which the saved string
        // alone could not.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old, hadOld_ = true;
        char pattern[] = "/tmp/user_temp_folder_testXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        base_ = pattern;
        ::setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_)
            ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(base_, ignored);
    }
    std::string base_;
    std::string saved_;
    bool hadOld_ = false;
};

TEST_F(UserTempFolderTest, MakesAPrivateFolderUnderTheRuntimeFolder) {
    const std::string folder = platform::UserTempFolder("prova");
    EXPECT_EQ(folder, base_ + "/prova-" + std::to_string(::getuid()) + "/");
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask keeps the nine permission bits and drops the file type that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(platform::UserTempFolder("prova"), folder); // found again, not made twice
}

TEST_F(UserTempFolderTest, RefusesAFolderOthersCanEnterOrALinkInItsPlace) {
    const std::string open = base_ + "/aperta-" + std::to_string(::getuid());
    // The umask can take bits from mkdir's mode, so chmod sets 0755 again to make sure the folder
    // really is open to others.
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    ::chmod(open.c_str(), 0755);
    EXPECT_EQ(platform::UserTempFolder("aperta"), "");

    // The link's target is a private folder of this user and would pass by itself, so only the
    // link can be the reason for the refusal.
    const std::string target = base_ + "/altrove";
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    const std::string link = base_ + "/legame-" + std::to_string(::getuid());
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(platform::UserTempFolder("legame"), "");
}

TEST_F(UserTempFolderTest, FallsBackToTheTempFolderWithoutARuntimeFolder) {
    ::unsetenv("XDG_RUNTIME_DIR");
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied because a later setenv may invalidate the pointer getenv gave.
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", (base_ + "/").c_str(), 1);
    // TMPDIR was set with a closing slash, yet the path has just one before the name.
    EXPECT_EQ(platform::UserTempFolder("prova"), base_ + "/prova-" + std::to_string(::getuid()) + "/");
    if (oldTmp)
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

} // namespace

} // namespace user_temp_folder_test
