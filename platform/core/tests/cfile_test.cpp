/*
 * Runs one sequence of reads and seeks over a memory block and over a disk file, so that both
 * classes are held to the same results. The two differ once closed, and separate checks cover
 * that.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/core/cfile.h"

namespace cfile_test {

namespace {

using platform::CFile;
using platform::CMemFile;

// Both kinds of file must behave alike for a reader: the same bytes, positions and refusals.
void ExpectReadsLikeTenBytes(CFile& file) {
    // The file must hold "0123456789" and stand at position 0. The steps depend on each other,
    // since each read and seek starts from the position the previous one left.
    EXPECT_EQ(file.GetLength(), 10);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(file.Seek(-2, CFile::end), 8);
    EXPECT_EQ(file.Read(buffer, 16), 2) << "a read past the end returns what is left";
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(file.Read(buffer, 16), 0);
    EXPECT_EQ(file.Seek(-3, CFile::current), 7);
    // The position is 7, so -8 would lead to -1; the next read must still find '7'.
    EXPECT_EQ(file.Seek(-8, CFile::current), -1) << "before the start is refused";
    EXPECT_EQ(file.Read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], '7') << "a refused seek leaves the position";
    EXPECT_EQ(file.Seek(20, CFile::begin), 20) << "past the end is allowed";
    EXPECT_EQ(file.Read(buffer, 4), 0);
    EXPECT_EQ(file.Read(buffer, -1), -1);
}

TEST(CMemFile, ReadsSeeksAndMeasuresTheBlock) {
    const char data[] = "0123456789";
    // The length is given as 10 so that the array's closing zero is not part of the file.
    CMemFile file(data, 10);
    ExpectReadsLikeTenBytes(file);
}

TEST(CMemFile, IsEmptyAfterClose) {
    const char data[] = "0123";
    CMemFile file(data, 4);
    file.Close();
    char c = 0;
    // A closed memory file looks empty, giving 0 for both calls, whereas a closed CFile answers
    // -1.
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_EQ(file.Read(&c, 1), 0);
}

TEST(CFile, ReadsAFileOnDiskLikeAMemoryBlock) {
    char name[] = "/tmp/suite-cfile-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    // Filled with plain system calls, so the expected bytes do not depend on the class under test.
    ASSERT_EQ(write(fd, "0123456789", 10), 10);
    close(fd);
    CFile file;
    ASSERT_TRUE(file.Open(name));
    ExpectReadsLikeTenBytes(file);
    file.Close();
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), -1) << "a closed file refuses";
    EXPECT_EQ(file.GetLength(), -1);
    std::remove(name);
}

TEST(CFile, OpenFailsForAMissingPath) {
    CFile file;
    EXPECT_FALSE(file.Open("/nonexistent/suite/cfile"));
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), -1);
}

} // namespace

} // namespace cfile_test
