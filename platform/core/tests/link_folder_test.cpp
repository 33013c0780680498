// The link folder the two programs share and the shared names found without regard to case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/link_folder.h"

namespace link_folder_test {

namespace {

// Gives each test a fresh tree: a runtime folder that XDG_RUNTIME_DIR points to for the length of
// the test, and two folders, cad and other, that serve as separate installations.
class LinkFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/link-folder-XXXXXX";
        // mkdtemp writes the final name into pattern and returns a pointer to it; root_ keeps its
        // own copy.
        root_ = ::mkdtemp(pattern);
        std::filesystem::create_directories(root_ / "runtime");
        std::filesystem::create_directories(root_ / "cad" / "bin");
        std::filesystem::create_directories(root_ / "other");
        ::chmod((root_ / "runtime").c_str(), 0700);
        const char* previous = std::getenv("XDG_RUNTIME_DIR");
        previous_ = previous ? previous : "";
        ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
        std::filesystem::remove_all(root_);
    }
    std::filesystem::path root_;
    std::string previous_;
};

TEST_F(LinkFolderTest, BothSpellingsOfOneInstallationMeetInOnePrivateFolder) {
    const std::string base = (root_ / "cad").string();
    // With false as second argument the call just looks: it gives an empty text until a call
    // without it has made the folder.
    EXPECT_EQ(platform::CadLinkFolder(base, false), "") << "not made before it is needed";
    const std::string folder = platform::CadLinkFolder(base);
    ASSERT_FALSE(folder.empty());
    // rfind with position 0 can match at the start only, so this tests that the folder lies inside
    // the runtime folder.
    EXPECT_EQ(folder.rfind((root_ / "runtime").string() + "/", 0), 0u);
    // "cad/bin/../" leads back to cad, so both spellings must give the same folder; bin really
    // exists, so the path also resolves on disk.
    EXPECT_EQ(platform::CadLinkFolder((root_ / "cad" / "bin" / "..").string() + "/"), folder);
    EXPECT_EQ(platform::CadLinkFolder(base, false), folder);
    EXPECT_NE(platform::CadLinkFolder((root_ / "other").string()), folder);
    EXPECT_EQ(platform::CadLinkFolder(""), "");
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

TEST_F(LinkFolderTest, SharedNamesAreFoundWithoutRegardToCase) {
    const std::string folder = (root_ / "other").string() + "/";
    // Nothing matches yet, so the result is the path under the name asked for, which a caller can
    // use to create the file.
    EXPECT_EQ(platform::FindNameNoCase(folder, "GIFShow"), folder + "GIFShow") << "missing: the name itself";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next lookup.
    std::ofstream(folder + "GifShow") << "x";
    EXPECT_EQ(platform::FindNameNoCase(folder, "GIFShow"), folder + "GifShow");
    EXPECT_EQ(platform::FindNameNoCase(folder, "GifShow"), folder + "GifShow");
}

} // namespace

} // namespace link_folder_test
