/*
 * Exercises the core layer: zeroed memory blocks, ticks, file opening with its locks, code page
 * conversion and the fatal error hook. The file tests share a fixture that gives each of them an
 * empty file of its own in /tmp. The locks are tested between two handles opened by the same
 * process, so a refusal has to come from the handles and not from who the owner is.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/core/codepage.h"
#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "platform/core/ticks.h"
#include "testsupport/fatal_recorder.h"

namespace core_test {

namespace {

TEST(Memory, BlocksAreZeroFilledAndAtLeast64Bytes) {
    // Negative and zero requests are valid too and must still yield a block of at least 64 bytes.
    for (int64_t asked : {-5, 0, 10, 64, 100, 100000}) {
        int64_t real = -1;
        auto* block = static_cast<unsigned char*>(platform::AllocateZeroed(asked, real));
        ASSERT_NE(block, nullptr);
        EXPECT_GE(real, std::max<int64_t>(asked, 64));
        // Runs to real, not asked: the extra bytes the allocator reports must be zero as well.
        for (int64_t i = 0; i < real; ++i)
            ASSERT_EQ(block[i], 0) << "byte " << i << " of " << asked;
        platform::ReleaseBlock(block);
    }
}

TEST(Ticks, NeverRunBackwardsWithinARun) {
    const int32_t a = platform::TickCount();
    usleep(2000);
    const int32_t b = platform::TickCount();
    // Subtracting as unsigned keeps the difference right when the counter passes the largest
    // int32_t: from 2147483647 to -2147483647 it gives 2. Signed subtraction would overflow there.
    EXPECT_GE(static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a)), 1);
}

class TempFile : public ::testing::Test {
  protected:
    // mkstemp creates the file, so it already exists, with length 0, when a test opens it.
    void SetUp() override {
        char name[] = "/tmp/suite-core-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = name;
    }
    void TearDown() override { unlink(path_.c_str()); }
    std::string path_;
};

TEST_F(TempFile, WriteSeekReadAndTruncate) {
    platform::OpenError err;
    auto f = platform::OpenFile(path_, platform::OpenMode::Create, false, err);
    ASSERT_NE(f, platform::kInvalidFile);
    ASSERT_TRUE(platform::FileWriteAll(f, "0123456789", 10));
    int64_t len = 0, at = 0, got = 0;
    ASSERT_TRUE(platform::FileLength(f, len));
    EXPECT_EQ(len, 10);
    ASSERT_TRUE(platform::FileSeek(f, 4));
    // Zero-filled and larger than the text, so the 6 bytes read end in a zero and can be compared
    // as a string.
    char buf[16] = {};
    ASSERT_TRUE(platform::FileReadAll(f, buf, 10, got));
    // Ten bytes are asked for from position 4 of 10; the call succeeds and reports the 6 that were
    // left.
    EXPECT_EQ(got, 6);
    EXPECT_STREQ(buf, "456789");
    ASSERT_TRUE(platform::FileSeek(f, 3));
    ASSERT_TRUE(platform::FileSeekRelative(f, 2));
    ASSERT_TRUE(platform::FileTell(f, at));
    EXPECT_EQ(at, 5);
    // From 5 this would lead to -1. The refusal must leave the position at 5, because the
    // truncation below cuts there.
    EXPECT_FALSE(platform::FileSeekRelative(f, -6));
    ASSERT_TRUE(platform::FileTruncateHere(f));
    ASSERT_TRUE(platform::FileLength(f, len));
    EXPECT_EQ(len, 5);
    platform::CloseFile(f);
}

TEST_F(TempFile, ExclusiveOpenRefusesASecondExclusiveOpen) {
    platform::OpenError err;
    auto first = platform::OpenFile(path_, platform::OpenMode::ReadWrite, true, err);
    ASSERT_NE(first, platform::kInvalidFile);
    // Create mode is refused just like the others: the lock decides, whatever the second open
    // means to do with the contents.
    auto second = platform::OpenFile(path_, platform::OpenMode::Create, true, err);
    EXPECT_EQ(second, platform::kInvalidFile);
    EXPECT_EQ(err, platform::OpenError::SharingViolation);
    platform::CloseFile(first);
    // Closing the first handle is enough to free the file for the next exclusive open.
    second = platform::OpenFile(path_, platform::OpenMode::ReadWrite, true, err);
    EXPECT_NE(second, platform::kInvalidFile);
    platform::CloseFile(second);
}

TEST_F(TempFile, ExclusiveReadersExcludeEachOtherAndReadOnlyHandlesStayReadOnly) {
    platform::OpenError err;
    auto first = platform::OpenFile(path_, platform::OpenMode::Read, true, err);
    ASSERT_NE(first, platform::kInvalidFile);
    // The exclusive lock gives no right to write; the mode of the open decides that.
    EXPECT_FALSE(platform::FileWriteAll(first, "x", 1));
    EXPECT_EQ(platform::OpenFile(path_, platform::OpenMode::Read, true, err), platform::kInvalidFile);
    EXPECT_EQ(err, platform::OpenError::SharingViolation);
    EXPECT_EQ(platform::OpenFile(path_, platform::OpenMode::ReadWrite, true, err), platform::kInvalidFile);
    platform::CloseFile(first);
    auto again = platform::OpenFile(path_, platform::OpenMode::Read, true, err);
    EXPECT_NE(again, platform::kInvalidFile);
    platform::CloseFile(again);
}

// Which second open of a file succeeds while a first one holds it: readers sharing it go ahead
// together; an exclusive open keeps every locking open out and is kept out by a shared one.
TEST_F(TempFile, SharedReadersGoAheadTogetherAndExcludeExclusiveOpens) {
    using platform::FileLock;
    using platform::OpenMode;
    // The first open is in Read mode in every row, so just its lock varies.
    struct Case {
        FileLock firstLock;
        OpenMode secondMode;
        FileLock secondLock;
        bool opens;
    };
    // An open with FileLock::None succeeds even beside an exclusive holder: the locks bind those
    // openers that ask for one.
    const Case cases[] = {
        {FileLock::Shared, OpenMode::Read, FileLock::Shared, true},
        {FileLock::Shared, OpenMode::Read, FileLock::None, true},
        {FileLock::Shared, OpenMode::Read, FileLock::Exclusive, false},
        {FileLock::Shared, OpenMode::ReadWrite, FileLock::Exclusive, false},
        {FileLock::Shared, OpenMode::Create, FileLock::Exclusive, false},
        {FileLock::Exclusive, OpenMode::Read, FileLock::Shared, false},
        {FileLock::Exclusive, OpenMode::Read, FileLock::None, true},
    };
    {
        // The file needs contents before the loop, otherwise the length check after each row could
        // not show a truncation.
        platform::OpenError err;
        auto writer = platform::OpenFile(path_, OpenMode::Create, false, err);
        ASSERT_TRUE(platform::FileWriteAll(writer, "data", 4));
        platform::CloseFile(writer);
    }
    for (const Case& c : cases) {
        const std::string what = std::to_string(static_cast<int>(c.firstLock)) + " then " +
                                 std::to_string(static_cast<int>(c.secondMode)) + "/" +
                                 std::to_string(static_cast<int>(c.secondLock));
        platform::OpenError err;
        auto first = platform::OpenFile(path_, OpenMode::Read, c.firstLock, err);
        ASSERT_NE(first, platform::kInvalidFile) << what;
        auto second = platform::OpenFile(path_, c.secondMode, c.secondLock, err);
        EXPECT_EQ(second != platform::kInvalidFile, c.opens) << what;
        if (!c.opens) EXPECT_EQ(err, platform::OpenError::SharingViolation) << what;
        // Also reached in the rows where second was refused, so CloseFile is called with
        // kInvalidFile there.
        platform::CloseFile(second);
        platform::CloseFile(first);
        int64_t length = 0;
        // Matters most for the Create row: if the open emptied the file before finding it locked,
        // the length here would be 0.
        auto check = platform::OpenFile(path_, OpenMode::Read, false, err);
        ASSERT_TRUE(platform::FileLength(check, length));
        EXPECT_GT(length, 0) << what << ": a refused open truncates nothing";
        platform::CloseFile(check);
    }
    // A shared lock is for reading.
    platform::OpenError err;
    // No other handle is open at this point, so the refusal comes from the combination itself and
    // is reported as Other, not as a sharing violation.
    EXPECT_EQ(platform::OpenFile(path_, OpenMode::ReadWrite, FileLock::Shared, err), platform::kInvalidFile);
    EXPECT_EQ(err, platform::OpenError::Other);
}

TEST(OpenFile, MissingFileIsNotFound) {
    platform::OpenError err;
    EXPECT_EQ(platform::OpenFile("/nonexistent/dir/x", platform::OpenMode::Read, false, err),
              platform::kInvalidFile);
    // The folders are missing as well as the file, and that too counts as NotFound.
    EXPECT_EQ(err, platform::OpenError::NotFound);
}

TEST(CodePage, Windows1252RoundTripsEveryAssignedByte) {
    // Byte 0 is left out. The loop also takes in 0x81, 0x8D, 0x8F, 0x90 and 0x9D, to which
    // Windows-1252 assigns no character: they must come back unchanged too.
    for (int b = 1; b < 256; ++b) {
        const char16_t u = platform::AnsiToUnicode(static_cast<unsigned char>(b));
        EXPECT_EQ(platform::UnicodeToAnsi(u), b) << b;
    }
    EXPECT_EQ(platform::AnsiToUnicode(0x80), u'\u20AC');
    EXPECT_EQ(platform::AnsiToUnicode(0xE8), u'è');
    // A character without a place in the code page becomes a question mark.
    EXPECT_EQ(platform::UnicodeToAnsi(u'\u4E2D'), '?');
}

TEST(CodePage, CaseOfEveryByteFollowsTheCodePageNotTheLocale) {
    // The distance between the cases is not constant: 0xE8 and 0xC8 are 0x20 apart, 0x9A and 0x8A
    // 0x10, 0xFF and 0x9F 0x60. A single offset would not pass.
    const struct {
        unsigned char lower, upper;
    } pairs[] = {{'a', 'A'},   {'z', 'Z'},   {0xE0, 0xC0}, {0xE8, 0xC8}, {0xFE, 0xDE},
                 {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
    for (const auto& p : pairs) {
        EXPECT_EQ(platform::AnsiUpper(p.lower), p.upper) << int(p.lower);
        EXPECT_EQ(platform::AnsiLower(p.upper), p.lower) << int(p.upper);
        EXPECT_TRUE(platform::IsAnsiLetter(p.lower) && platform::IsAnsiLetter(p.upper));
    }
    // Signs, digits and letters without a capital keep their byte.
    for (unsigned char b : std::initializer_list<unsigned char>{'1', '_', '[', 0xD7, 0xF7, 0xDF, 0xB5, 0x80})
        EXPECT_EQ(platform::AnsiUpper(b), b) << int(b);
    // 0xD7 and 0xF7 are the multiplication and division signs, which lie in the middle of the
    // accented letters, so a plain range test would take them for letters.
    for (unsigned char b : std::initializer_list<unsigned char>{'1', '_', 0xD7, 0xF7, 0x80, 0xA0})
        EXPECT_FALSE(platform::IsAnsiLetter(b)) << int(b);
    // The sharp s is a letter even though AnsiUpper leaves it as it is.
    EXPECT_TRUE(platform::IsAnsiLetter(0xDF));
}

TEST(CodePage, Utf8AndUtf16RoundTrip) {
    // The last four bytes are one character beyond U+FFFF, which takes a surrogate pair in UTF-16,
    // so the round trip covers splitting and joining pairs.
    const std::string text = "Perché è così: 1€ \xF0\x9F\x98\x80";
    EXPECT_EQ(platform::Utf16ToUtf8(platform::Utf8ToUtf16(text)), text);
    // 0xC3 opens a two-byte sequence that never ends; it must give one replacement character.
    EXPECT_EQ(platform::Utf8ToUtf16("\xC3"), u"\uFFFD");
}

TEST(FatalErrorHook, RecorderSeesReportsAndNests) {
    testsupport::FatalErrorRecorder outer;
    platform::ReportFatalError("First");
    {
        // While inner lives it receives the reports in place of outer, and the end of its scope
        // hands them back. That is why "Second" is missing from the names outer holds at the end.
        testsupport::FatalErrorRecorder inner;
        platform::ReportFatalError("Second");
        EXPECT_EQ(inner.last(), "Second");
    }
    platform::ReportFatalError("Third");
    EXPECT_EQ(outer.names(), (std::vector<std::string>{"First", "Third"}));
}

} // namespace

} // namespace core_test
