#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/file.h"

namespace memory_file_test {

namespace {

std::string ReadFrom(platform::FileHandle handle, int64_t at, int64_t n) {
    std::string text(static_cast<size_t>(n), '?');
    int64_t got = -1;
    EXPECT_TRUE(platform::FileSeek(handle, at));
    EXPECT_TRUE(platform::FileReadAll(handle, text.data(), n, got));
    text.resize(static_cast<size_t>(got));
    return text;
}

// The engines' file routines on a memory file behave as on a file on disk: writing over and past
// the end, seeking back and forth, reading what is there, truncating at the current position.
TEST(MemoryFile, TheFileRoutinesReadWriteSeekAndTruncateItAsAFileOnDisk) {
    platform::MemoryFile file;
    const platform::FileHandle h = file.Handle();
    EXPECT_NE(h, platform::kInvalidFile);
    EXPECT_NE(platform::MemoryFile().Handle(), h);
    ASSERT_TRUE(platform::FileWriteAll(h, "intestazione", 12));
    ASSERT_TRUE(platform::FileSeek(h, 0));
    ASSERT_TRUE(platform::FileWriteAll(h, "INT", 3));
    int64_t at = 0;
    ASSERT_TRUE(platform::FileTell(h, at));
    EXPECT_EQ(at, 3);
    // Past the end: the gap reads as zeros.
    ASSERT_TRUE(platform::FileSeek(h, 14));
    ASSERT_TRUE(platform::FileWriteAll(h, "fine", 4));
    EXPECT_EQ(file.Bytes(), std::string("INTestazione\0\0fine", 18));
    EXPECT_EQ(ReadFrom(h, 3, 5), "estaz");
    EXPECT_EQ(ReadFrom(h, 16, 10), "ne") << "a read at the end gets what is left";
    EXPECT_EQ(ReadFrom(h, 40, 4), "");
    ASSERT_TRUE(platform::FileSeek(h, 10));
    ASSERT_TRUE(platform::FileSeekRelative(h, -7));
    EXPECT_FALSE(platform::FileSeekRelative(h, -4));
    ASSERT_TRUE(platform::FileTruncateHere(h));
    int64_t length = 0;
    ASSERT_TRUE(platform::FileLength(h, length));
    EXPECT_EQ(length, 3);
    EXPECT_FALSE(platform::FileSeek(h, -1));
    platform::CloseFile(h); // a memory file goes with its object only
    EXPECT_EQ(file.Bytes(), "INT");
}

// Under a limit on file sizes (ulimit -f) a process's files on disk refuse the writes past it; its
// memory files take them.
TEST(MemoryFile, TakesWritesPastTheProcesssLimitOnFileSizes) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
        platform::MemoryFile file;
        const std::string block(64 * 1024, 'x');
        if (!platform::FileWriteAll(file.Handle(), block.data(), static_cast<int64_t>(block.size())))
            ::_exit(3);
        ::_exit(file.Bytes() == block ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace

} // namespace memory_file_test
