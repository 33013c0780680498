/*
 * Writes numbers into a memory file through a storing archive and reads them back through a
 * loading one, then checks the error causes for a short read and for use in the wrong direction.
 */
#include "platform/ui/archive.h"

#include <gtest/gtest.h>

namespace archive_test {

namespace {

TEST(Archive, NumbersRoundTripLittleEndian) {
    CMemFile file;
    {
        // The inner block ends this archive before the file's length is checked and the file is
        // rewound.
        CArchive out(&file, CArchive::store);
        out << int32_t{-2} << uint32_t{0x01020304u} << 1.5;
    }
    ASSERT_EQ(file.GetLength(), 16);
    // The first number fills bytes 0 to 3, so byte 4 is the second number's lowest byte, the 0x04
    // of 0x01020304.
    EXPECT_EQ(static_cast<uint8_t>(file.Bytes()[4]), 0x04);
    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    int32_t a = 0;
    uint32_t b = 0;
    double c = 0;
    in >> a >> b >> c;
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 0x01020304u);
    EXPECT_EQ(c, 1.5);
}

TEST(Archive, MisuseAndShortReadsRaiseTheirErrors) {
    const uint8_t bytes[3] = {1, 2, 3};
    CMemFile file(bytes, 3);
    CArchive in(&file, CArchive::load);
    int32_t value = 0;
    try {
        in >> value;
        FAIL() << "no end-of-file error";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    try {
        in << value;
        FAIL() << "no read-only error";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
    CMemFile empty;
    CArchive out(&empty, CArchive::store);
    try {
        // The file is empty as well, so this also shows that the wrong direction is reported ahead
        // of the missing data.
        out >> value;
        FAIL() << "no write-only error";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
    }
}

} // namespace

} // namespace archive_test
