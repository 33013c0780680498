/*
 * Tests the 224-byte header of documents and the 64-byte header of style files, together with the
 * weighted sum stored in both. Two builders write whole files byte by byte without calling
 * GetCodiciFile1 or GetCodiciFile2, so the engine is compared with a layout that does not depend
 * on it. File positions count from 1, which makes 225 the first byte behind a document header.
 * CheckCodiciFile1 and CheckCodiciFile2 return a code, while ControlCodiciFile1 shows a message
 * for a fault and reduces the outcome to 0 or 1. Tests that provoke a fatal error create the
 * recorder before the call.
 */
#include "cad/engine/database/file_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/tests/document_file_test_support.h"
#include "testsupport/fatal_recorder.h"

namespace file_header_test {

using filetest::GetI32;
using filetest::MessageObserver;
using filetest::PutI32;
using filetest::SetI32;
using filetest::TempFile;

namespace {

// A finished document file built by hand from the header table: no application block, an
// engine block of 8 bytes at 225, tick 0x01020304; the reserved block repeats bytes 0-55.
std::vector<uint8_t> HandMadeDocument(int32_t kind = 10001, int32_t version = 0) {
    std::vector<uint8_t> file = {0x15, 0x43, 0x61, 0x64, 0x03, 0x04, 0x05, 0x06, 'T', 'e', 'z', 'u'};
    // Fields follow the twelve opening bytes in steps of 4: kind at 12, format at 16, version at
    // 24, the two blocks at 36 to 48, length at 52, checksum at 60. The tests patch files by these
    // offsets, so a field added here shifts them all.
    PutI32(file, kind);
    PutI32(file, 3);
    PutI32(file, 100);
    PutI32(file, version);
    PutI32(file, 0);
    PutI32(file, 0);
    PutI32(file, 0);   // application block
    PutI32(file, 0);
    PutI32(file, 225); // engine block
    PutI32(file, 8);
    // The length is the position of the last block byte: the engine block starts at 225 and has 8
    // bytes, so 225 + 8 - 1 = 232.
    PutI32(file, 232); // file length
    PutI32(file, 0x01020304);
    PutI32(file, 0); // checksum, set below
    file.insert(file.end(), file.begin(), file.begin() + 56);
    file.resize(224, 0);
    // The sum covers the whole header while its own field still holds 0. Storing anything there
    // first would change the result.
    SetI32(file, 60, NumberCRC(file.data(), 224));
    for (uint8_t b = 1; b <= 8; ++b)
        file.push_back(b);
    return file;
}

// Builds a header of 64 bytes followed by extra filler bytes; with extra 0 the file is the header
// alone. The length at offset 52 counts both parts, so extra 10 gives 74.
std::vector<uint8_t> HandMadeStyleFile(int32_t kind, int32_t extra) {
    std::vector<uint8_t> file = {0x15, 0x43, 0x61, 0x64, 0x03, 0x04, 0x05, 0x06, 'T', 'e', 'z', 'u'};
    PutI32(file, kind);
    PutI32(file, 3);
    PutI32(file, 100);
    file.resize(52, 0);
    PutI32(file, 64 + extra);
    PutI32(file, 77);
    PutI32(file, 0);
    // Computed before the filler is attached: the checksum covers the 64 header bytes and says
    // nothing about what follows them.
    SetI32(file, 60, NumberCRC(file.data(), 64));
    file.resize(static_cast<size_t>(64 + extra), 0xAB);
    return file;
}

} // namespace

// A lone byte of 1 yields the weight of the first place, 84391. The case of 290 bytes of 255 is
// the largest sum the routine can be asked for, and 2094633750 still fits a signed 32-bit number.
// A length of zero or below gives 0.
TEST(NumberCRC, GivesTheWeightedSumOfKnownStrings) {
    const std::vector<uint8_t> abc = {0x61, 0x62, 0x63};
    EXPECT_EQ(NumberCRC(abc.data(), 3), 24639472);
    const std::vector<uint8_t> zeros(224, 0);
    EXPECT_EQ(NumberCRC(zeros.data(), 224), 0);
    const std::vector<uint8_t> ones(290, 255);
    EXPECT_EQ(NumberCRC(ones.data(), 290), 2094633750);
    EXPECT_EQ(NumberCRC(ones.data(), 224), 2069057760);
    EXPECT_EQ(NumberCRC(ones.data(), 0), 0);
    EXPECT_EQ(NumberCRC(ones.data(), -5), 0);
    const uint8_t first = 1;
    EXPECT_EQ(NumberCRC(&first, 1), 84391);
}

// 291 is the first length beyond the limit, and the fatal error carries the name of the routine.
TEST(NumberCRC, RefusesMoreThan290BytesAsFatal) {
    testsupport::FatalErrorRecorder fatal;
    const std::vector<uint8_t> bytes(291, 1);
    NumberCRC(bytes.data(), 291);
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"NumberCRC"});
}

TEST(CodiciFile1, BuiltHeaderHasFixedWordsMagicKindAndFormat) {
    CodiciFile1 header;
    // Filling the header with a pattern first exposes bytes that GetCodiciFile1 fails to set; on
    // zeroed memory the checks for 0 below would pass anyway.
    std::memset(&header, 0x5A, sizeof header);
    GetCodiciFile1(header, kFileImportazione);
    std::vector<uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    const std::vector<uint8_t> start = {0x15, 0x43, 0x61, 0x64, 0x03, 0x04, 0x05, 0x06, 'T', 'e', 'z', 'u'};
    EXPECT_TRUE(std::equal(start.begin(), start.end(), bytes.begin()));
    EXPECT_EQ(GetI32(bytes, 12), 10001);
    EXPECT_EQ(GetI32(bytes, 16), 3);
    EXPECT_EQ(GetI32(bytes, 20), 100);
    // The loop ends before 56, where the tick stands, so the test makes no demand on that field.
    for (size_t at = 24; at < 56; at += 4)
        EXPECT_EQ(GetI32(bytes, at), 0) << at;
    EXPECT_EQ(GetI32(bytes, 60), 0);
    for (size_t at = 64; at < 224; ++at)
        EXPECT_EQ(bytes[at], 0) << at;
}

TEST(CodiciFile2, BuiltHeaderKeepsTheKindAsGiven) {
    CodiciFile2 header;
    GetCodiciFile2(header, 20104);
    EXPECT_EQ(header.tipo, 20104);
    EXPECT_EQ(header.formato, 3);
    EXPECT_EQ(header.cento, 100);
    EXPECT_EQ(header.lenFile, 0);
    EXPECT_EQ(header.crc, 0);
}

// Starts from the finished file with its length, checksum and repeated block cleared, and expects
// closing to restore all three. The tick is part of the comparison, so closing must leave it as
// stored.
TEST(CodiciFile1, CloseReproducesTheHandMadeFileAndLeavesPositionBehindHeader) {
    const std::vector<uint8_t> expected = HandMadeDocument();
    std::vector<uint8_t> unfinished = expected;
    SetI32(unfinished, 52, 0);
    SetI32(unfinished, 60, 0);
    std::fill(unfinished.begin() + 64, unfinished.begin() + 224, 0);
    TempFile file;
    file.Set(unfinished);
    CloseCodiciFile1(file.handle());
    EXPECT_EQ(file.Bytes(), expected);
    int32_t pos = 0;
    GetFilePointer(file.handle(), pos);
    EXPECT_EQ(pos, 225);
}

// The length comes from the block fields, not from the real size of the file. First the blocks end
// at 225 + 5 - 1 = 229 and 230 + 3 - 1 = 232, so 232 wins; with 20 bytes the application block
// ends at 244, although the file has just 232 bytes.
TEST(CodiciFile1, CloseTakesTheLaterOfTheTwoBlocks) {
    std::vector<uint8_t> file = HandMadeDocument();
    SetI32(file, 36, 225);
    SetI32(file, 40, 5);
    SetI32(file, 44, 230);
    SetI32(file, 48, 3);
    TempFile temp;
    temp.Set(file);
    CloseCodiciFile1(temp.handle());
    EXPECT_EQ(GetI32(temp.Bytes(), 52), 232);
    SetI32(file, 40, 20); // the application block now ends last
    temp.Set(file);
    CloseCodiciFile1(temp.handle());
    EXPECT_EQ(GetI32(temp.Bytes(), 52), 244);
}

TEST(CodiciFile1, CheckAcceptsTheHandMadeFileInBothModes) {
    TempFile file;
    file.Set(HandMadeDocument());
    EXPECT_EQ(CheckCodiciFile1(file.handle(), 10001, kControlloApertura), 0);
    // A caller asking for kind 10004 also accepts a file that stores 10001.
    EXPECT_EQ(CheckCodiciFile1(file.handle(), 10004, kControlloApertura), 0);
    EXPECT_EQ(CheckCodiciFile1(file.handle(), 10001, kControlloSovrascrittura), 0);
    MessageObserver messages;
    // Starting at 7 proves that the routine sets the result itself when there is no fault.
    int32_t result = 7;
    ControlCodiciFile1(file.handle(), 10001, kControlloApertura, result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(messages.texts().empty());
}

TEST(CodiciFile1, CheckGivesTheCodeOfEachFault) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int32_t kind;
        int32_t openCode;
        int32_t overwriteCode;
    };
    std::vector<uint8_t> cut = HandMadeDocument();
    cut.pop_back();
    // The checksum is not renewed after this change, yet the expected code is 14702 and not 14704:
    // the format is judged before the checksum.
    std::vector<uint8_t> format = HandMadeDocument();
    SetI32(format, 16, 4);
    std::vector<uint8_t> magic = HandMadeDocument();
    magic[9] = 'E';
    const std::vector<uint8_t> whole = HandMadeDocument();
    const std::vector<uint8_t> short223(whole.begin(), whole.begin() + 223);
    const std::vector<Case> cases = {
        {"empty", {}, 10001, 14702, 14702},
        {"223 bytes", short223, 10001, 14702, 14702},
        {"clipboard kind as document", HandMadeDocument(10002), 10001, 14702, 14702},
        {"format 4", format, 10001, 14702, 14702},
        {"magic", magic, 10001, 14702, 14702},
        {"last byte cut", cut, 10001, 14703, 0},
        {"older version", HandMadeDocument(10001, -1), 10001, 14502, 14606},
        {"later version", HandMadeDocument(10001, 1), 10001, 14705, 0},
        {"template", HandMadeDocument(10003), 10003, 0, 0},
    };
    // The same file is judged in both modes. Overwriting tolerates a wrong length and a later
    // version, which opening reports as 14703 and 14705, but an older version gets a code in
    // either mode.
    for (const Case& c : cases) {
        TempFile file;
        file.Set(c.file);
        EXPECT_EQ(CheckCodiciFile1(file.handle(), c.kind, kControlloApertura), c.openCode) << c.what;
        EXPECT_EQ(CheckCodiciFile1(file.handle(), c.kind, kControlloSovrascrittura), c.overwriteCode) << c.what;
    }
}

TEST(CodiciFile1, OneChangedHeaderByteOutsideTheChecksumGives14704) {
    const std::vector<uint8_t> good = HandMadeDocument();
    TempFile file;
    // Starts behind the opening bytes and the kind. A flipped bit at 24 turns version 0 into 16,
    // and the answer is still 14704, so the checksum is judged before the version.
    for (size_t at = 16; at < 224; ++at) {
        if (at >= 52 && at < 64) continue; // the length and the checksum have their own codes
        std::vector<uint8_t> changed = good;
        changed[at] ^= 0x10;
        file.Set(changed);
        const int32_t code = CheckCodiciFile1(file.handle(), 10001, kControlloApertura);
        if (at == 16 || at == 17 || at == 18 || at == 19)
            EXPECT_EQ(code, 14702) << at;
        else
            EXPECT_EQ(code, 14704) << at;
    }
}

// For an older version on opening the message is just a notice and the result stays 0; a later
// version gives 1 even though the answer is OK. When overwriting an older file the answer decides:
// OK gives 0, Cancel gives 1.
TEST(CodiciFile1, ControlShowsTheMessageAndSetsTheResult) {
    struct Case {
        int32_t version;
        int32_t mode;
        int32_t answer;
        int32_t result;
        const char* text;
    };
    const Case cases[] = {
        {-1, kControlloApertura, platform::kMessageOk, 0, "File dati di versione precedente.\nIl file dati"},
        {1, kControlloApertura, platform::kMessageOk, 1, "File dati di versione successiva"},
        {-1, kControlloSovrascrittura, platform::kMessageOk, 0, "File dati di versione precedente. Continuando"},
        {-1, kControlloSovrascrittura, platform::kMessageCancel, 1, "File dati di versione precedente. Continuando"},
    };
    for (const Case& c : cases) {
        TempFile file;
        file.Set(HandMadeDocument(10001, c.version));
        MessageObserver messages(c.answer);
        int32_t result = -1;
        ControlCodiciFile1(file.handle(), 10001, c.mode, result);
        EXPECT_EQ(result, c.result) << c.version << " " << c.mode;
        ASSERT_EQ(messages.texts().size(), 1u);
        // A position of 0 from rfind limited to index 0 means that the message begins with the
        // text; the rest of the wording is free.
        EXPECT_EQ(messages.texts()[0].rfind(c.text, 0), 0u) << messages.texts()[0];
    }
    TempFile empty;
    MessageObserver messages;
    int32_t result = 0;
    ControlCodiciFile1(empty.handle(), 10001, kControlloApertura, result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "File incompatibile");
}

// Each kind belongs to the other header family. With the recorder in place both calls return, and
// their codes must not be 0. The recorded names are those of the Control routines, although the
// Check routines are called.
TEST(CodiciFile1, WrongKindOrModeFromTheCallerIsFatal) {
    testsupport::FatalErrorRecorder fatal;
    TempFile file;
    file.Set(HandMadeDocument());
    EXPECT_NE(CheckCodiciFile1(file.handle(), 10601, kControlloApertura), 0);
    EXPECT_NE(CheckCodiciFile2(file.handle(), 10001, kControlloApertura), 0);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"ControlCodiciFile1", "ControlCodiciFile2"}));
}

TEST(CodiciFile2, CheckOfStyleAndTemplateFiles) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int32_t kind;
        int32_t openCode;
    };
    // Byte 40 lies inside the 64 summed bytes, so the change gives 14704. The longer file keeps a
    // good checksum but has 75 bytes against the 74 it states, hence 14703.
    std::vector<uint8_t> damaged = HandMadeStyleFile(20102, 10);
    damaged[40] = 1;
    std::vector<uint8_t> longer = HandMadeStyleFile(20102, 10);
    longer.push_back(0);
    const std::vector<Case> cases = {
        {"good", HandMadeStyleFile(20102, 10), 20102, 0},
        {"template", HandMadeStyleFile(10601, 0), 10601, 0},
        {"63 bytes", std::vector<uint8_t>(63, 0), 20102, 14702},
        {"other style kind", HandMadeStyleFile(20103, 10), 20102, 14702},
        {"damaged", damaged, 20102, 14704},
        {"longer", longer, 20102, 14703},
    };
    for (const Case& c : cases) {
        TempFile file;
        file.Set(c.file);
        EXPECT_EQ(CheckCodiciFile2(file.handle(), c.kind, kControlloApertura), c.openCode) << c.what;
    }
}

} // namespace file_header_test
