/*
 * Writes CAD document files with the program's own writer, changes chosen bytes, reads them back,
 * and checks what reached the engine document, the caller's DocumentFileData and the program-wide
 * units. The tests share the fixture's scratch file and source document, and ApplicationUnits() is
 * global state that the writer stores and a read may replace. Each test therefore depends on
 * order: units are set before writing, moved to other values after it, and looked at after
 * reading. Byte positions are counted from zero, either in the whole file or in the application
 * block, the part that holds units, printer data and window placements.
 */
#include "cad/app/document_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "cad/app/tests/document_test_support.h"
#include "cad/shell/unit_records.h"

namespace document_file_test {

namespace {

using docfiletest::ApplicationBlockOf;
using docfiletest::Document;
using docfiletest::File;
using docfiletest::GetI32;
using docfiletest::MessageObserver;
using docfiletest::PutI32;
using docfiletest::Sandbox;
using docfiletest::SetI32;
using docfiletest::WithApplicationBlock;

// Units unlike any default: millimetres with 2 decimals, sexagesimal degrees from North.
CurrentUnits Millimetres() {
    // The factors are metres per unit and radians per unit: 0.001 for a millimetre, pi/180 for a
    // degree; the zero direction is pi/2. The text fields carry no terminator, so a length has to
    // agree with the characters set beside it, as 2 does with the two letters of "mm".
    CurrentUnits u{};
    u.m_unitLinear.m_dFactor = 0.001;
    u.m_unitLinear.m_nKind = 3;
    u.m_unitLinear.m_nFormat = 1;
    u.m_unitLinear.m_nDecimals = 2;
    u.m_unitLinear.m_nAbbrevLen = 2;
    u.m_unitLinear.m_szAbbrev[0] = u'm';
    u.m_unitLinear.m_szAbbrev[1] = u'm';
    u.m_unitLinear.m_nNameLen = 1;
    u.m_unitLinear.m_szName[0] = u'x';
    u.m_unitAngle.m_dFactor = 0.017453292519943295;
    u.m_unitAngle.m_dZeroDirection = 1.5707963267948966;
    u.m_unitAngle.m_nKind = 2;
    u.m_unitAngle.m_nZeroCode = 2;
    u.m_unitAngle.m_nFlags = 3;
    u.m_unitAngle.m_nRange = 2;
    u.m_unitAngle.m_nAbbrevLen = 1;
    u.m_unitAngle.m_szAbbrev[0] = u'g';
    return u;
}
// Differs from Millimetres() in both factors, both kinds and the texts, so one SameUnits() call is
// enough to tell which of the two sets is in force.
CurrentUnits Metres() {
    CurrentUnits u{};
    u.m_unitLinear.m_dFactor = 1.0;
    u.m_unitLinear.m_nKind = 1;
    u.m_unitAngle.m_dFactor = 1.0;
    u.m_unitAngle.m_nKind = 1;
    return u;
}
// Compares raw bytes, which includes the unused tails of the text fields. This works because
// Millimetres() and Metres() start from a zeroed structure; leftover characters behind a text's
// length would make equal units look different.
bool SameUnits(const CurrentUnits& a, const CurrentUnits& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The left edge serves as the frame's identity in the tests: it differs from frame to frame, while
// the width stays 300 and the height 200. Windows requires length to hold the size of the
// structure.
WINDOWPLACEMENT Placement(int32_t left) {
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    p.showCmd = 1;
    p.rcNormalPosition = {left, 20, left + 300, 220};
    return p;
}

// A document with printer blocks and three frames, the middle one without a module; the others
// show the drawing and the block of the fixture's document (the first module of each kind takes
// code 1).
DocumentFileData Owned() {
    // The byte count 13 is given because the data holds zero bytes, at which a QByteArray made
    // from a plain C string would end: 4 leading bytes plus the 9 letters. The three lists run in
    // parallel, so entry i of each describes the same frame and they must keep equal lengths.
    DocumentFileData d;
    d.m_hDevNames = QByteArray("\x08\x00\x10\x00stampante", 13);
    d.m_hDevMode = QByteArray(220, '\x5A');
    d.m_aPlacements = {Placement(10), Placement(20), Placement(30)};
    d.m_aModuleCodes = {1, 0, 1};
    d.m_aModuleKinds = {10101, 10101, 10201};
    return d;
}

class DocumentFile : public ::testing::Test {
  protected:
    // The file lies in the sandbox directory, so sandbox has to be declared before file: members
    // are built in the order of their declaration and destroyed in reverse.
    DocumentFile() : file(sandbox.path() + "/prova.grc") {
        source.Add(kModuloDisegno, u"Tavola");
        source.Add(kModuloBlocco, u"Bullone");
        ApplicationUnits() = Millimetres();
    }
    // Writes source (with data, or without a document) and comes back to the program's
    // everyday units, so that a read shows whether it switched them.
    std::vector<uint8_t> Write(const DocumentFileData* data, int32_t kind = 10001) {
        // The units stored are those in force at this moment, Millimetres() on the first call. A
        // second call in the same test stores Metres(), because the line after the write has
        // switched them; set ApplicationUnits() again first if the stored units matter.
        WriteDocumentFile(file.handle(), data, source.record, kind);
        ApplicationUnits() = Metres();
        return file.Bytes();
    }

    Sandbox sandbox;
    MessageObserver messages;
    File file;
    Document source;
};

// Data and engine start empty and the program is in metres, so whatever the checks find afterwards
// can only have come from the file.
TEST_F(DocumentFile, RoundTripCarriesUnitsPrinterBlocksAndPlacementsOfRealModules) {
    const DocumentFileData written = Owned();
    Write(&written);

    DocumentFileData read;
    Document engine;
    ReadDocumentFile(file.handle(), file.qpath(), &read, engine.record, 10001);
    EXPECT_TRUE(SameUnits(ApplicationUnits(), Millimetres()));
    EXPECT_EQ(read.m_hDevNames, written.m_hDevNames);
    EXPECT_EQ(read.m_hDevMode, written.m_hDevMode);
    // The frame without a module is not stored.
    ASSERT_EQ(read.m_aPlacements.size(), 2u);
    EXPECT_EQ(read.m_aModuleCodes, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(read.m_aModuleKinds, (std::vector<int32_t>{10101, 10201}));
    // Index 1 is the third frame of Owned(), moved up by the one left out: left 30, right 30 + 300
    // = 330. Finding it here shows that the placements were dropped in step with codes and kinds.
    EXPECT_EQ(read.m_aPlacements[1].rcNormalPosition.left, 30);
    EXPECT_EQ(read.m_aPlacements[1].rcNormalPosition.right, 330);
    ASSERT_EQ(engine.Count(kModuloDisegno), 1);
    EXPECT_EQ(engine.Name(kModuloDisegno, 1), u"Tavola");
    EXPECT_EQ(engine.Count(kModuloBlocco), 1);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(DocumentFile, WithoutADocumentTheBlockHoldsUnitsEmptyPrinterBlocksAndNoPlacements) {
    const std::vector<uint8_t> bytes = Write(nullptr);
    // Positions in the header count from 1: the header takes 224 bytes, so the block right behind
    // it is at 225.
    EXPECT_EQ(GetI32(bytes, 36), 225);
    const std::vector<uint8_t> block = ApplicationBlockOf(bytes);
    // 8 bytes of flags, 96 for the linear unit, 104 for the angle unit, 12 for the printer version
    // and two sizes, 4 for the placement count: 224 in all. The other tests take their offsets
    // from this layout.
    ASSERT_EQ(block.size(), 8u + 96 + 104 + 12 + 4);
    EXPECT_EQ(GetI32(block, 0), 1);
    EXPECT_EQ(GetI32(block, 4), 3);
    const CurrentUnits units = Millimetres();
    EXPECT_EQ(std::memcmp(block.data() + 8, &units.m_unitLinear, 96), 0);
    EXPECT_EQ(std::memcmp(block.data() + 104, &units.m_unitAngle, 104), 0);
    EXPECT_EQ(GetI32(block, 208), 2); // printer section version
    EXPECT_EQ(GetI32(block, 212), 0); // DEVNAMES size
    EXPECT_EQ(GetI32(block, 216), 0); // DEVMODE size
    EXPECT_EQ(GetI32(block, 220), 0); // placement count
    // The engine body follows the block.
    EXPECT_EQ(GetI32(bytes, 44), 225 + static_cast<int32_t>(block.size()));
}

// A file read without a document is brought into the open one (an import, the clipboard): its
// modules come, the open document's units, printer and windows stay.
TEST_F(DocumentFile, ReadingWithoutADocumentKeepsTheProgramsUnitsAndSkipsPrinterAndPlacements) {
    const DocumentFileData written = Owned();
    Write(&written);
    Document engine;
    // The null data pointer is what makes this an import. The file holds millimetres, so finding
    // metres afterwards shows that the stored units were passed over.
    ReadDocumentFile(file.handle(), file.qpath(), nullptr, engine.record, 10001);
    EXPECT_TRUE(SameUnits(ApplicationUnits(), Metres()));
    EXPECT_EQ(engine.Count(kModuloDisegno), 1);
}

TEST_F(DocumentFile, ApplicationBlockAtPositionZeroLoadsOnlyTheBody) {
    const DocumentFileData written = Owned();
    std::vector<uint8_t> bytes = Write(&written);
    // A header that names no application block: its check code is made right again.
    SetI32(bytes, 36, 0);
    // The check code is computed over the 224 header bytes with its own field at 60 set to zero,
    // and those bytes include the copy of the first 56 bytes at 64. So the field is cleared, the
    // copy renewed after the change at 36, and the code computed last; another order would leave a
    // header that contradicts itself.
    SetI32(bytes, 60, 0);
    std::memset(bytes.data() + 64, 0, 160);
    std::memcpy(bytes.data() + 64, bytes.data(), 56);
    SetI32(bytes, 60, NumberCRC(bytes.data(), 224));
    file.Set(bytes);

    DocumentFileData read = Owned();
    // The file holds the codes 1 and 1, so 7, 8, 9 can survive only if the stored list was not
    // taken over.
    read.m_aModuleCodes = {7, 8, 9};
    Document engine;
    ReadDocumentFile(file.handle(), file.qpath(), &read, engine.record, 10001);
    EXPECT_TRUE(SameUnits(ApplicationUnits(), Metres()));
    EXPECT_EQ(read.m_aModuleCodes, (std::vector<int32_t>{7, 8, 9}));
    EXPECT_EQ(read.m_hDevMode, Owned().m_hDevMode);
    EXPECT_EQ(engine.Count(kModuloDisegno), 1);
}

// The block up to the printer section: flags and the two unit images of Millimetres().
std::vector<uint8_t> BlockHead(int32_t placementFlag = 1, int32_t content = 3) {
    std::vector<uint8_t> b;
    PutI32(b, placementFlag);
    PutI32(b, content);
    const CurrentUnits units = Millimetres();
    const auto* p = reinterpret_cast<const uint8_t*>(&units);
    b.insert(b.end(), p, p + sizeof units);
    return b;
}

TEST_F(DocumentFile, PrinterSectionVersionAbove2IsReadAsVersion2) {
    const DocumentFileData written = Owned();
    std::vector<uint8_t> block = ApplicationBlockOf(Write(&written));
    // Only the version word changes; the bytes behind it keep the layout of version 2, so equal
    // printer blocks and both placements show that 3 was read with that layout.
    SetI32(block, 208, 3);
    file.Set(WithApplicationBlock(file.Bytes(), block));
    DocumentFileData read;
    Document engine;
    ReadDocumentFile(file.handle(), file.qpath(), &read, engine.record, 10001);
    EXPECT_EQ(read.m_hDevNames, written.m_hDevNames);
    EXPECT_EQ(read.m_hDevMode, written.m_hDevMode);
    EXPECT_EQ(read.m_aPlacements.size(), 2u);
}

TEST_F(DocumentFile, PrinterSectionsOfVersions0And1KeepTheDocumentsBlocks) {
    const std::vector<uint8_t> written = Write(nullptr);
    for (const int32_t version : {0, 1}) {
        std::vector<uint8_t> block = BlockHead();
        PutI32(block, version);
        // A reader that did not skip this word would take 77 for the length of the printer name
        // and lose its place in everything after it.
        if (version == 1) PutI32(block, 77); // the word version 1 adds, skipped
        const char name[] = "Stampante di rete";
        // The name is stored as its length, 17, and its characters without the closing zero, hence
        // the - 1 here and in the insert.
        PutI32(block, static_cast<int32_t>(sizeof name - 1));
        block.insert(block.end(), name, name + sizeof name - 1);
        PutI32(block, 2); // orientation
        PutI32(block, 9); // paper size
        PutI32(block, 1); // duplex mode
        // The placement behind the section proves that the reader consumed the old section to the
        // exact byte: were it one word off, the count and the code checked below would come from
        // the wrong place.
        PutI32(block, 1); // one placement behind the section
        PutI32(block, 10101);
        PutI32(block, 1);
        const WINDOWPLACEMENT p = Placement(50);
        const auto* pb = reinterpret_cast<const uint8_t*>(&p);
        block.insert(block.end(), pb, pb + sizeof p);
        file.Set(WithApplicationBlock(written, block));

        DocumentFileData read = Owned();
        Document engine;
        // The round for version 0 leaves the program in millimetres. Without this reset the units
        // check for version 1 would pass even if that read set nothing.
        ApplicationUnits() = Metres();
        ReadDocumentFile(file.handle(), file.qpath(), &read, engine.record, 10001);
        EXPECT_EQ(read.m_hDevNames, Owned().m_hDevNames) << version;
        EXPECT_EQ(read.m_hDevMode, Owned().m_hDevMode) << version;
        EXPECT_EQ(read.m_aModuleCodes, (std::vector<int32_t>{1})) << version;
        EXPECT_TRUE(SameUnits(ApplicationUnits(), Millimetres())) << version;
    }
}

// Damaged files are refused with an archive exception and change nothing: not the program's
// units, not the document's printer blocks or placements.
TEST_F(DocumentFile, DamagedFilesAreRefusedAndChangeNothing) {
    const DocumentFileData written = Owned();
    const std::vector<uint8_t> good = Write(&written);
    const std::vector<uint8_t> block = ApplicationBlockOf(good);
    // Each size is followed by its data, so the offsets build on one another: the DEVNAMES size at
    // 212, the DEVMODE size at 212 + 4 + 13 = 229, the placement count at 229 + 4 + 220 = 453.
    const size_t namesSize = 212;
    const size_t modeSize = namesSize + 4 + static_cast<size_t>(written.m_hDevNames.size());
    const size_t count = modeSize + 4 + static_cast<size_t>(written.m_hDevMode.size());

    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> make;
    };
    // Changes one number of the good block and puts the block back into the good file, so that
    // this number is the sole cause of the refusal.
    auto block_with = [&](size_t at, int32_t value) {
        std::vector<uint8_t> b = block;
        SetI32(b, at, value);
        return WithApplicationBlock(good, b);
    };
    // The sizes near 0x7FFFFFFF would overflow 32 bits once an offset is added, so a check that
    // adds before comparing could let them through. The count of 3 is the narrow case: the file
    // holds two placements, because the frame with code 0 was not written. Negative values cover
    // checks that look only at the upper limit.
    const std::vector<Case> cases = {
        {"file cut short", [&] { return std::vector<uint8_t>(good.begin(), good.end() - 10); }},
        {"file cut inside the header",
         [&] { return std::vector<uint8_t>(good.begin(), good.begin() + 100); }},
        {"empty file", [&] { return std::vector<uint8_t>(); }},
        {"huge DEVNAMES size", [&] { return block_with(namesSize, 0x7FFFFFFF); }},
        {"negative DEVNAMES size", [&] { return block_with(namesSize, -5); }},
        {"huge DEVMODE size", [&] { return block_with(modeSize, 0x7FFFFFF0); }},
        {"huge placement count", [&] { return block_with(count, 0x7FFFFFFF); }},
        {"placement count past the block", [&] { return block_with(count, 3); }},
        {"negative placement count", [&] { return block_with(count, -1); }},
        {"negative printer version", [&] { return block_with(208, -1); }},
        {"block cut inside the units",
         [&] { return WithApplicationBlock(good, std::vector<uint8_t>(block.begin(), block.begin() + 50)); }},
        {"block position past the file",
         [&] {
             std::vector<uint8_t> b = WithApplicationBlock(good, block);
             SetI32(b, 40, 0x7FFFFF00);
             // The header is sealed again as in the test for position zero; with a stale check
             // code the file could be refused before the changed field at 40 is looked at.
             SetI32(b, 60, 0);
             std::memset(b.data() + 64, 0, 160);
             std::memcpy(b.data() + 64, b.data(), 56);
             SetI32(b, 60, NumberCRC(b.data(), 224));
             return b;
         }},
        {"engine body with a negative module count",
         [&] {
             std::vector<uint8_t> b = good;
             // The position at 44 counts from 1, so 1 is taken off to get an index, and 4 skips
             // the first word of the body. The application block before it is intact, so this case
             // requires that units and document data stay untouched even when the failure comes
             // after them in the file.
             SetI32(b, static_cast<size_t>(GetI32(b, 44)) - 1 + 4, -1);
             return b;
         }},
    };
    for (const Case& c : cases) {
        file.Set(c.make());
        DocumentFileData read = Owned();
        // Neither these codes nor the metres set next are what the good file holds, so a partial
        // takeover would show. Both are set anew for each case, so one failure does not carry over
        // to the next.
        read.m_aModuleCodes = {7, 8, 9};
        ApplicationUnits() = Metres();
        Document engine;
        const size_t shown = messages.texts().size();
        // The flag, rather than EXPECT_THROW, allows the exception's file name to be checked as
        // well. An exception of a type unrelated to CDocumentFileException leaves the try block
        // and fails the whole test.
        bool refused = false;
        try {
            ReadDocumentFile(file.handle(), file.qpath(), &read, engine.record, 10001);
        } catch (const CDocumentFileException& e) {
            refused = true;
            EXPECT_EQ(e.m_strFileName, file.qpath()) << c.what;
        }
        EXPECT_TRUE(refused) << c.what;
        EXPECT_GT(messages.texts().size(), shown) << c.what << ": the user is told";
        EXPECT_TRUE(SameUnits(ApplicationUnits(), Metres())) << c.what;
        EXPECT_EQ(read.m_aModuleCodes, (std::vector<int32_t>{7, 8, 9})) << c.what;
        EXPECT_EQ(read.m_hDevMode, Owned().m_hDevMode) << c.what;
    }
}

// Opening opens a window for each entry of the window list that is kept: those the program could
// not have written (a module the document does not hold, a kind no window shows, a module named
// again, more windows than the program opens) are left out and counted for the notice; the rest
// keep their order and places. Read without a list of its own, the reader tells them itself.
TEST_F(DocumentFile, WindowsTheProgramCannotOpenAreLeftOutAndCounted) {
    struct Entry {
        int32_t kind, code;
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::vector<int32_t> kept; // positions of the entries kept
    };
    std::vector<Entry> many;
    // Forty entries, drawing and block in turn: 0 is drawing 1, 1 is block 1, 2 is drawing 2, up
    // to 39, block 20. No pair repeats.
    for (int32_t i = 0; i < 40; ++i)
        many.push_back({i % 2 == 0 ? 10101 : 10201, 1 + i / 2});
    std::vector<int32_t> first32;
    for (int32_t i = 0; i < 32; ++i)
        first32.push_back(i);
    // An entry's identity is kind and code together: {10101, 1} and {10201, 1} are both kept,
    // while the second {10101, 1} goes and the first stays. Most bad entries stand before a good
    // one, to show that the reader goes on after leaving one out.
    const Case cases[] = {
        {"every module held", {{10201, 1}, {10101, 1}}, {0, 1}},
        {"a code the document does not hold", {{10101, 99}, {10101, 1}}, {1}},
        {"code 0", {{10101, 0}, {10201, 1}}, {1}},
        {"a negative code", {{10201, -1}, {10101, 1}}, {1}},
        {"a kind that is none", {{99, 1}, {10101, 1}}, {1}},
        {"the global variables' kind", {{10501, 1}, {10101, 1}}, {1}},
        {"a kind without modules", {{10401, 1}, {10301, 1}, {10101, 1}}, {2}},
        {"a module named twice", {{10101, 1}, {10201, 1}, {10101, 1}}, {0, 1}},
        {"more windows than the program opens", many, first32},
    };
    // Adds 19 modules of each kind to the fixture's one, which gives 20 of each and covers the
    // codes in the long list. Its entries 32 to 39 can then be dropped for no reason but the limit
    // of 32 windows.
    for (int32_t extra = 2; extra <= 20; ++extra) {
        source.Add(kModuloDisegno,
                   (u"Tavola " + std::u16string(1, static_cast<char16_t>(u'A' + extra))).c_str());
        source.Add(kModuloBlocco,
                   (u"Bullone " + std::u16string(1, static_cast<char16_t>(u'A' + extra))).c_str());
    }
    for (const Case& c : cases) {
        DocumentFileData written;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            written.m_aPlacements.push_back(Placement(static_cast<int32_t>(10 * i)));
            written.m_aModuleKinds.push_back(c.entries[i].kind);
            written.m_aModuleCodes.push_back(c.entries[i].code);
        }
        // The writer keeps only codes of 1 or more: the list is put in by hand behind the empty
        // printer blocks.
        const std::vector<uint8_t> bytes = Write(&written);
        std::vector<uint8_t> block = ApplicationBlockOf(bytes);
        ASSERT_EQ(GetI32(block, 212), 0);
        ASSERT_EQ(GetI32(block, 216), 0);
        // Cuts off the count and the placements the writer stored. Byte 220 is the right place
        // only while both printer blocks are empty, which the two assertions above make sure of.
        block.resize(220);
        PutI32(block, static_cast<int32_t>(c.entries.size()));
        // A stored placement is the kind, then the code, then the raw WINDOWPLACEMENT, unlike the
        // three separate lists in memory.
        for (size_t i = 0; i < c.entries.size(); ++i) {
            PutI32(block, c.entries[i].kind);
            PutI32(block, c.entries[i].code);
            const WINDOWPLACEMENT p = written.m_aPlacements[i];
            const auto* pb = reinterpret_cast<const uint8_t*>(&p);
            block.insert(block.end(), pb, pb + sizeof p);
        }
        file.Set(WithApplicationBlock(bytes, block));

        // The same file is read twice: once with a list for the omissions, where the reader must
        // stay silent, and once without, where it must show one message itself, or none if nothing
        // was left out.
        for (const bool ownList : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (ownList ? ", the caller's list" : ", told by the reader"));
            DocumentFileData read;
            Document engine;
            OggettiTralasciati leftOut;
            const size_t shown = messages.texts().size();
            ReadDocumentFile(file.handle(), file.qpath(), &read, engine.record, 10001,
                             ownList ? &leftOut : nullptr);
            std::vector<int32_t> kinds, codes, lefts;
            for (const int32_t k : c.kept) {
                kinds.push_back(c.entries[static_cast<size_t>(k)].kind);
                codes.push_back(c.entries[static_cast<size_t>(k)].code);
                // Entry k was placed at left edge 10 * k, so the left edges reveal which entries
                // came through and in what order: for kept {2} the one edge is 20.
                lefts.push_back(10 * k);
            }
            EXPECT_EQ(read.m_aModuleKinds, kinds);
            EXPECT_EQ(read.m_aModuleCodes, codes);
            std::vector<int32_t> placed;
            for (const WINDOWPLACEMENT& p : read.m_aPlacements)
                placed.push_back(p.rcNormalPosition.left);
            EXPECT_EQ(placed, lefts);
            const int32_t omitted = static_cast<int32_t>(c.entries.size() - c.kept.size());
            const std::string line = "Finestre di moduli tralasciate: " + std::to_string(omitted);
            if (ownList) {
                int32_t windows = 0;
                // Only the sum over the list is checked, not how the windows are spread over its
                // entries. The long list gives 40 - 32 = 8.
                for (const ModuloTralasciato& entry : leftOut)
                    windows += entry.finestre;
                EXPECT_EQ(windows, omitted);
                EXPECT_EQ(messages.texts().size(), shown);
                if (omitted > 0) {
                    // The text made from the list is this line alone, whereas the reader's own
                    // message, checked below, has something before it and the line after a line
                    // break.
                    EXPECT_EQ(QString::fromStdU16String(TestoOggettiTralasciati(engine.record, leftOut))
                                  .toStdString(),
                              line);
                }
            } else if (omitted == 0) {
                EXPECT_EQ(messages.texts().size(), shown);
            } else {
                ASSERT_EQ(messages.texts().size(), shown + 1);
                EXPECT_NE(messages.texts().back().find("\n" + line), std::string::npos)
                    << messages.texts().back();
            }
        }
    }
}

TEST_F(DocumentFile, UnitTextLengthsBeyondTheirFieldsAreCutToTheFields) {
    const std::vector<uint8_t> good = Write(nullptr);
    std::vector<uint8_t> block = ApplicationBlockOf(good);
    // The linear unit starts at 8 and the angle unit at 104 in the block. 200 and 255 would be
    // negative as signed bytes and could slip under a plain upper limit; 9 and 33 are one more
    // than the fields of 8 and 32 characters hold.
    block[8 + 14] = 200;  // linear abbreviation length
    block[8 + 15] = 255;  // linear name length
    block[104 + 22] = 9;  // angle abbreviation length
    block[104 + 23] = 33; // angle name length
    file.Set(WithApplicationBlock(good, block));
    // Opened as a document, whose units become the program's.
    DocumentFileData read;
    Document engine;
    ReadDocumentFile(file.handle(), file.qpath(), &read, engine.record, 10001);
    EXPECT_EQ(ApplicationUnits().m_unitLinear.m_nAbbrevLen, 8);
    EXPECT_EQ(ApplicationUnits().m_unitLinear.m_nNameLen, 32);
    EXPECT_EQ(ApplicationUnits().m_unitAngle.m_nAbbrevLen, 8);
    EXPECT_EQ(ApplicationUnits().m_unitAngle.m_nNameLen, 32);
}

TEST_F(DocumentFile, ReadPrinterFromFileReplacesTheBlocksAndStopsBehindTheSection) {
    std::vector<uint8_t> bytes;
    // A bare printer section without header or block around it: version 2, a DEVNAMES size of 3
    // with its bytes, and a DEVMODE size of 0, which must empty the block that Owned() filled.
    PutI32(bytes, 2);
    PutI32(bytes, 3);
    bytes.insert(bytes.end(), {'a', 'b', 'c'});
    PutI32(bytes, 0);
    PutI32(bytes, 0x11223344); // what follows the section
    file.Set(bytes);
    DocumentFileData read = Owned();
    ReadPrinterFromFile(file.handle(), file.qpath(), &read);
    EXPECT_EQ(read.m_hDevNames, QByteArray("abc"));
    EXPECT_TRUE(read.m_hDevMode.isEmpty());
    int64_t at = 0;
    platform::FileTell(file.handle(), at);
    // 4 + 4 + 3 + 4 = 15: the file position is left at the word behind the section, where a caller
    // can read on.
    EXPECT_EQ(at, 15);

    // Offset 4 is the DEVNAMES size. The document still holds "abc" from the first read, and must
    // keep it when this one throws.
    SetI32(bytes, 4, 4000); // more bytes than the file holds
    file.Set(bytes);
    EXPECT_THROW(ReadPrinterFromFile(file.handle(), file.qpath(), &read), CArchiveException);
    EXPECT_EQ(read.m_hDevNames, QByteArray("abc"));
}

} // namespace

} // namespace document_file_test
