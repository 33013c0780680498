/*
 * Checks the low-level helpers for memory blocks, file access, swapping, comparing and column
 * extremes. Memory helpers work on a caller's pointer cell, which they fill, replace or reset to
 * null, and new bytes are expected to be zero. File tests run on a real scratch file and count
 * positions from 1, with 0 meaning the current position. Misuse and failed system calls are
 * observed through a recorder that collects the names under which errors are reported, so it has
 * to exist before the call under test.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "cad/engine/database/engine_primitives.h"
#include "testsupport/fatal_recorder.h"

namespace engine_primitives_test {

namespace {

bool AllZero(const void* block, int32_t n) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (int32_t i = 0; i < n; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

// A scratch file holding "0123456789ABCDEFGHIJ", removed at the end of the test.
class ScratchFile : public ::testing::Test {
  protected:
    // mkstemp replaces the X characters in place, so the path is copied only after the call.
    // Writing leaves the offset at 20, hence the seek back to the start that the position tests
    // rely on.
    void SetUp() override {
        char name[] = "/tmp/engine_primitives_XXXXXX";
        handle = ::mkstemp(name);
        path = name;
        ASSERT_GE(handle, 0);
        ASSERT_EQ(::write(handle, "0123456789ABCDEFGHIJ", 20), 20);
        ASSERT_EQ(::lseek(handle, 0, SEEK_SET), 0);
    }
    // GoogleTest runs this even when an assertion in the test body has failed, so the file does
    // not stay behind.
    void TearDown() override {
        ::close(handle);
        ::unlink(path.c_str());
    }
    int handle = -1;
    std::string path;
};

// Requests below 64, including zero and negative ones, still yield a usable block. The return
// value is the real size, and the zero check covers that whole size, not just the requested part.
TEST(Memory, AllocateGivesZeroFilledBlockOfAtLeast64Bytes) {
    for (int32_t size : {-5, 0, 10, 64, 100, 5000}) {
        void* block = nullptr;
        const int32_t real = Allocate(block, size);
        ASSERT_NE(block, nullptr);
        EXPECT_GE(real, std::max(64, size));
        EXPECT_TRUE(AllZero(block, real));
        Deallocate(block);
        EXPECT_EQ(block, nullptr);
    }
}

// The reported name is Deallocate1, not the plain function name, so a search for the message has
// to use that spelling.
TEST(Memory, DeallocateOfNullCellIsReportedAndCellStaysNull) {
    testsupport::FatalErrorRecorder fatal;
    void* block = nullptr;
    Deallocate(block);
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"Deallocate1"});
    EXPECT_EQ(block, nullptr);
}

TEST(Memory, ReallocateGivesFreshZeroedBlock) {
    void* block = nullptr;
    Allocate(block, 100);
    // Fills the old block with a visible pattern: if Reallocate carried contents over, as realloc
    // does, the zero check below would fail.
    std::memset(block, 0x55, 100);
    Reallocate(block, 200);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllZero(block, 200));
    Deallocate(block);
}

// The third argument is the number of bytes needed. A need of 100 in a block of 100 changes
// neither address nor size; a need of 101 grows it to 2 * 101 = 202, leaving 202 - 100 = 102 new
// bytes to be zero.
TEST(Memory, ExpandMemoryDoubleGrowsToTwiceTheNeedKeepingOldBytes) {
    void* block = nullptr;
    int32_t size = 100;
    Allocate(block, size);
    std::memset(block, 7, 100);
    void* before = block;
    ExpandMemoryDouble(block, size, 100);
    EXPECT_EQ(block, before);
    EXPECT_EQ(size, 100);
    ExpandMemoryDouble(block, size, 101);
    EXPECT_EQ(size, 202);
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(bytes[i], 7);
    EXPECT_TRUE(AllZero(bytes + 100, 102));
    Deallocate(block);

    // A null cell with size 0 is accepted here and gets a first block of 2 * 30 = 60, unlike
    // ExpandMemoryEx, which reports it.
    void* empty = nullptr;
    int32_t emptySize = 0;
    ExpandMemoryDouble(empty, emptySize, 30);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(emptySize, 60);
    Deallocate(empty);
}

// Growing from 64 to 150 keeps the last old byte at index 63 and adds 150 - 64 = 86 zero bytes,
// with no spare room for later growth.
TEST(Memory, ExpandMemoryExGrowsToTheExactNeed) {
    void* block = nullptr;
    int32_t size = 64;
    Allocate(block, size);
    std::memset(block, 3, 64);
    ExpandMemoryEx(block, size, 150);
    EXPECT_EQ(size, 150);
    EXPECT_EQ(static_cast<unsigned char*>(block)[63], 3);
    EXPECT_TRUE(AllZero(static_cast<unsigned char*>(block) + 64, 86));
    Deallocate(block);
}

TEST(Memory, ExpandMemoryExOfNullCellIsReportedAndChangesNothing) {
    testsupport::FatalErrorRecorder fatal;
    void* block = nullptr;
    int32_t size = 10;
    ExpandMemoryEx(block, size, 100);
    EXPECT_EQ(fatal.last(), "ExpandMemoryEx");
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 10);
}

// Position 11 is byte offset 10, the letter A. Moving back 3 gives position 8, where the digit 7
// stands, so a read at position 0 continues there and returns 789.
TEST_F(ScratchFile, PositionsAreOneBased) {
    int32_t pos = 0;
    GetFilePointer(handle, pos);
    EXPECT_EQ(pos, 1);
    SetFilePointer(handle, 11);
    GetFilePointer(handle, pos);
    EXPECT_EQ(pos, 11);
    MoveFilePointer(handle, -3);
    GetFilePointer(handle, pos);
    EXPECT_EQ(pos, 8);
    char text[4] = {};
    ReadFile(handle, 0, text, 3);
    EXPECT_EQ(std::string(text, 3), "789");
    ReadFile(handle, 11, text, 2);
    EXPECT_EQ(std::string(text, 2), "AB");
}

// Position 3 is offset 2, so xy replaces the digits 2 and 3. TruncateFile takes the position of
// the first byte to drop: 9 leaves 8 bytes.
TEST_F(ScratchFile, WriteAtPositionAndTruncate) {
    WriteFile(handle, 3, "xy", 2);
    char text[6] = {};
    ReadFile(handle, 1, text, 5);
    EXPECT_EQ(std::string(text, 5), "01xy4");
    TruncateFile(handle, 9);
    int32_t size = 0;
    GetFileSize(handle, size);
    EXPECT_EQ(size, 8);
}

// A count of 0 must return before the position or the buffer matters, which is why 1000 in a
// 20-byte file and a null buffer pass unreported.
TEST_F(ScratchFile, ReadOfNothingReportsNothingEvenBeyondTheEnd) {
    testsupport::FatalErrorRecorder fatal;
    ReadFile(handle, 1000, nullptr, 0);
    WriteFile(handle, 0, nullptr, 0);
    EXPECT_TRUE(fatal.empty());
}

TEST_F(ScratchFile, ShortReadIsReported) {
    testsupport::FatalErrorRecorder fatal;
    char text[10];
    // From position 18 only three bytes remain, so a request for ten comes up short and counts as
    // an error.
    ReadFile(handle, 18, text, 10);
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"ReadFile"});
}

// Even on failure the outputs are set: position 0 and size -1 replace the 77. Read, write and
// truncate are tried with and without a position, and each call must report once, so a failed seek
// may not be followed by a second report from the transfer.
TEST(Files, FailuresOnABadHandleAreReportedWithTheirOutputs) {
    testsupport::FatalErrorRecorder fatal;
    const platform::FileHandle bad = -1;
    int32_t pos = 77, size = 77;
    char buffer[4] = {};
    GetFilePointer(bad, pos);
    EXPECT_EQ(pos, 0);
    GetFileSize(bad, size);
    EXPECT_EQ(size, -1);
    SetFilePointer(bad, 5);
    MoveFilePointer(bad, 1);
    ReadFile(bad, 3, buffer, 4);
    ReadFile(bad, 0, buffer, 4);
    WriteFile(bad, 3, buffer, 4);
    WriteFile(bad, 0, buffer, 4);
    TruncateFile(bad, 3);
    TruncateFile(bad, 0);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"GetFilePointer", "GetFileSize", "SetFilePointer",
                                                       "MoveFilePointer", "ReadFile", "ReadFile", "WriteFile",
                                                       "WriteFile", "TruncateFile", "TruncateFile"}));
}

TEST(Values, SwapsExchangeValuesAndBytes) {
    int32_t a = 1, b = 2;
    SwapInt4(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    double x = 1.5, y = -2.5;
    SwapReal8(x, y);
    EXPECT_EQ(x, -2.5);
    EXPECT_EQ(y, 1.5);
    char p[] = "abcd", q[] = "wxyz";
    SwapBytes(p, q, 2);
    EXPECT_STREQ(p, "wxcd");
    EXPECT_STREQ(q, "abyz");
    SwapBytes(p, q, 0);
    EXPECT_STREQ(p, "wxcd");
}

// The result is a position counted from 1, so 0 is free to mean equal. Different lengths give -1,
// even where the shorter text is a prefix of the longer.
TEST(Values, CompareBytesGivesFirstDifferingPosition) {
    struct Case {
        const char* a;
        const char* b;
        int32_t na, nb, expected;
    } cases[] = {
        {"abc", "abd", 3, 3, 3}, {"abc", "ab", 3, 2, -1}, {"", "", 0, 0, 0},
        {"abc", "abc", 3, 3, 0}, {"xbc", "abc", 3, 3, 1},
    };
    for (const auto& c : cases) {
        const void* a = c.a;
        const void* b = c.b;
        EXPECT_EQ(CompareBytes(a, b, c.na, c.nb), c.expected) << c.a << " " << c.b;
    }
}

// The array holds three points one after another: (1, 5, -2), (3, -1, 7) and (0, 2, 4). Column one
// therefore has minimum 0 and maximum 3.
TEST(Values, ColumnMinimumAndMaximumOfPoints) {
    const double points[] = {1, 5, -2, 3, -1, 7, 0, 2, 4};
    double low[3], high[3];
    MinValArray(points, low, 3, 3);
    MaxValArray(points, high, 3, 3);
    EXPECT_EQ(low[0], 0);
    EXPECT_EQ(low[1], -1);
    EXPECT_EQ(low[2], -2);
    EXPECT_EQ(high[0], 3);
    EXPECT_EQ(high[1], 5);
    EXPECT_EQ(high[2], 7);
    // With no points the results are the starting values, DBL_MAX for the minimum and -DBL_MAX for
    // the maximum, so a caller can recognise an empty set by low being greater than high.
    MinValArray(points, low, 0, 3);
    MaxValArray(points, high, 0, 3);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(low[j], DBL_MAX);
        EXPECT_EQ(high[j], -DBL_MAX);
    }
}

TEST(Values, FloorReal8RoundsDown) {
    // A negative fraction tells rounding down from cutting off: truncation would give -1.
    EXPECT_EQ(FloorReal8(-1.5), -2.0);
    EXPECT_EQ(FloorReal8(1.5), 1.0);
    EXPECT_EQ(FloorReal8(3.0), 3.0);
}

} // namespace

} // namespace engine_primitives_test
