/*
 * Exercises the engine's low-level file, memory, string, path and dialog calls, then the checks
 * that accept or refuse a file by its 24-byte header. Most calls hand their result back through a
 * reference argument, and misuse shows up as a fatal error whose name a FatalErrorRecorder keeps
 * while the test runs on. The header tests build an expected header, alter a copy, and read the
 * verdict from the refused flag and from the message boxes collected in the fixture's boxes;
 * answers supplies the replies to questions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "analysis/services/engine_callbacks.h"
#include "analysis/engine/store/file_header.h"
#include "analysis/engine/store/file_primitives.h"
#include "engine_fixture.h"

namespace file_primitives_test {

namespace {

using pxrtest::EngineTest;
using pxrtest::ReadBytes;
using pxrtest::WriteBytes;

// Positions count from 1, and position 0 means the current file pointer, which each read or write
// leaves just after the bytes it handled. Every later step depends on where the previous one left
// the pointer, so the calls cannot be reordered.
TEST_F(EngineTest, FilesAreReadAndWrittenAtOneBasedPositions) {
    const std::string name = Path("data.bin");
    EngineFile file = 0;
    OpenFile(file, name.c_str(), kCreateAlways, kAccessReadWrite);
    ASSERT_NE(file, 0);
    WriteFile(file, 1, "ABCDEFGH", 8);
    WriteFile(file, 3, "xy", 2);
    WriteFile(file, 0, "Z", 1); // where the pointer stands: after "xy"
    char buffer[4] = {};
    ReadFile(file, 2, buffer, 3);
    EXPECT_EQ(std::string(buffer, 3), "Bxy");
    // The move is relative: the read of 3 bytes from position 2 ended at offset 4, and 2 more
    // gives offset 6, where 'G' stands.
    MoveFilePointer(file, 2);
    ReadFile(file, 0, buffer, 1);
    EXPECT_EQ(buffer[0], 'G'); // "ABxyZFGH": after "Bxy" and two bytes more
    int32_t size = 0;
    GetFileSize(file, size);
    EXPECT_EQ(size, 8);
    // The position given is the first one cut off, so 5 keeps 4 bytes.
    TruncateFile(file, 5);
    GetFileSize(file, size);
    EXPECT_EQ(size, 4);
    CloseFile(file, name.c_str(), 0);
    EXPECT_EQ(file, 0);
    EXPECT_EQ(ReadBytes(name), "ABxy");
}

TEST_F(EngineTest, OpenReportsFailureByAZeroHandle) {
    // Starts nonzero so that the 0 expected below must have been written by OpenFile.
    EngineFile file = 7;
    OpenFile(file, Path("missing.bin").c_str(), kOpenExisting, kAccessRead);
    EXPECT_EQ(file, 0);
    WriteBytes(root_ / "exists.bin", "x");
    OpenFile(file, Path("exists.bin").c_str(), kCreateNew, kAccessWrite);
    EXPECT_EQ(file, 0);
    // A file held open by the engine cannot be opened a second time.
    EngineFile first = 0;
    OpenFile(first, Path("exists.bin").c_str(), kOpenExisting, kAccessReadWrite);
    ASSERT_NE(first, 0);
    OpenFile(file, Path("exists.bin").c_str(), kOpenExisting, kAccessRead);
    EXPECT_EQ(file, 0);
    // The name can be empty here because the last argument is 0, which keeps the file; with 1, as
    // below, the named file is deleted on closing.
    CloseFile(first, "", 0);
    OpenFile(file, Path("new.bin").c_str(), kOpenAlways, kAccessReadWrite);
    EXPECT_NE(file, 0);
    CloseFile(file, Path("new.bin").c_str(), 1);
    EXPECT_FALSE(std::filesystem::exists(root_ / "new.bin"));
}

TEST_F(EngineTest, FailingPrimitivesAreFatalInTheirOwnNames) {
    WriteBytes(root_ / "short.bin", "abc");
    EngineFile file = 0;
    OpenFile(file, Path("short.bin").c_str(), kOpenExisting, kAccessReadWrite);
    ASSERT_NE(file, 0);
    testsupport::FatalErrorRecorder recorder;
    char buffer[8];
    // Asks for 8 bytes of a 3-byte file: ReadFile treats the shortfall as fatal, while TryReadFile
    // merely returns false.
    ReadFile(file, 1, buffer, 8);
    EXPECT_EQ(recorder.last(), "ReadFile");
    EXPECT_FALSE(TryReadFile(file, 1, buffer, 8));
    EXPECT_TRUE(TryReadFile(file, 2, buffer, 2));
    EXPECT_EQ(std::string(buffer, 2), "bc");
    // The pointer is at offset 3 after the last read, so moving back 100 would land before the
    // start of the file.
    MoveFilePointer(file, -100);
    EXPECT_EQ(recorder.last(), "MoveFilePointer");
    CloseFile(file, Path("short.bin").c_str(), 2);
    EXPECT_EQ(recorder.last(), "CloseFile");
    CloseFile(file, Path("short.bin").c_str(), 0);
    // Drops the names gathered so far, since the final comparison covers the whole list and its
    // order.
    recorder.clear();
    EngineFile closed = 0;
    int32_t size = 0;
    GetFileSize(closed, size);
    WriteFile(closed, 1, "x", 1);
    TruncateFile(closed, 1);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"GetFileSize", "WriteFile", "TruncateFile"}));
}

TEST_F(EngineTest, BlocksAreZeroFilledAndReleasedOnce) {
    void* block = nullptr;
    Allocate(block, 10);
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(static_cast<unsigned char*>(block)[i], 0);
    // Deallocate takes the pointer by reference and nulls it, which is how a second release is
    // recognised and reported as fatal.
    Deallocate(block);
    EXPECT_EQ(block, nullptr);
    testsupport::FatalErrorRecorder recorder;
    Deallocate(block);
    EXPECT_EQ(recorder.last(), "Deallocate");
    Allocate(block, -1);
    EXPECT_EQ(recorder.last(), "Allocate");
}

TEST(StringLength, CountsBytesBeforeTheNulWithinTheMaximum) {
    // Without a NUL among the first 5 bytes the result is 0, the same as for an empty string, so
    // callers cannot tell the two cases apart.
    EXPECT_EQ(StringLengthMax("ABCDE", 5), 0);
    EXPECT_EQ(StringLengthMax("ABC", 5), 3);
    EXPECT_EQ(StringLengthMax("", 5), 0);
}

TEST_F(EngineTest, NameCodesBuildInstallationPaths) {
    char base[kPathBytes] = "/Root";
    // The folder name carries its own leading slash; codes 2, 100, 300 and 400 insert it after the
    // base.
    std::strcpy(GV().programFolderName, "/Prog");
    struct Case {
        int32_t code;
        const char* path;
    } cases[] = {{1, "/Root/PXR"},           {2, "/Root/Prog"},           {3, "/Root/System"},
                 {12, "/Root/Manuale"},      {13, "/Root/Esempi"},        {15, "/Root.STI"},
                 {17, "/Root/CadFiles"},     {21, "/Root/Torvelimax"},    {22, "/Root/Torvelimax/GifData"},
                 {100, "/Root/Prog/System"}, {300, "/Root/Prog/Manuale"}, {400, "/Root/Prog/Esempi"}};
    for (const Case& c : cases) {
        char name[kPathBytes];
        // Filling the buffer with 'x' makes the comparison fail if BuildFileName does not write
        // its own terminator.
        std::memset(name, 'x', sizeof name);
        BuildFileName(name, base, c.code);
        EXPECT_STREQ(name, c.path) << c.code;
    }
    testsupport::FatalErrorRecorder recorder;
    char name[kPathBytes];
    // Code 4 has no path, and the error carries the name GetFileCName rather than BuildFileName.
    GetFileCName(name, base, 4);
    EXPECT_EQ(recorder.last(), "GetFileCName");
}

TEST_F(EngineTest, FileDialogsPassTheirTextsAndReturnThePath) {
    pxr::shell::FileDialogRequest seen;
    // The hook captures a local by reference, so it must be replaced before this test returns; the
    // previous one is put back at the end.
    auto previous =
        pxr::shell::SetFileDialogHook([&](const pxr::shell::FileDialogRequest& r, std::string& path) {
            seen = r;
            path = "/home/u/testi.WQN";
            return true;
        });
    char path[kPathBytes];
    EXPECT_NE(SaveFileDialog(0, nullptr, 18155, 18156, 16979, path, kPathBytes, 1), 0);
    EXPECT_STREQ(path, "/home/u/testi.WQN");
    EXPECT_EQ(seen.kind, 2);
    EXPECT_TRUE(seen.overwritePrompt);
    EXPECT_EQ(seen.title, "APRI FILE DESTINAZIONE");
    EXPECT_EQ(seen.filter, (std::vector<std::string>{"File Translator Language (*.WQN)", "*.WQN",
                                                     "Tutti i file (*.*)", "*.*"}));
    EXPECT_NE(OpenFileDialog(0, nullptr, 18155, 18156, 16979, path, kPathBytes), 0);
    EXPECT_EQ(seen.kind, 1);
    // The result is the 7 passed last, although the hook would report success.
    EXPECT_EQ(FileDialog(0, nullptr, 18155, 18156, 16979, path, kPathBytes, 0, 7), 7);
    // With an empty hook no file is chosen: the call returns 0 and the path comes back empty.
    pxr::shell::SetFileDialogHook({});
    EXPECT_EQ(OpenFileDialog(0, nullptr, 18155, 18156, 16979, path, kPathBytes), 0);
    EXPECT_STREQ(path, "");
    pxr::shell::SetFileDialogHook(previous);
}

// Header checks -----------------------------------------------------------------------------------

class HeaderCheck : public EngineTest {
  protected:
    int32_t Check(const FileHeader24& read, const FileHeader24& expected, int64_t size, int32_t mode) {
        // The value -1 is neither verdict, so a 0 or 1 proves that CheckFileHeader set the flag,
        // even in a mode it does not check.
        int32_t refused = -1;
        CheckFileHeader(read, expected, "/d/file.UdM", size, mode, refused);
        return refused;
    }
    std::string LastText() const { return boxes.empty() ? std::string() : boxes.back().text; }
};

TEST_F(HeaderCheck, HeadersOfEachKindHaveTheirBytes) {
    FileHeader24 h{};
    UnitsFileHeader(h);
    const unsigned char units[24] = {3,   4, 5, 6, 'P', 'X', 'R', ' ', 0x15, 'U', 'd', 'M',
                                     100, 0, 0, 0, 0,   0,   0,   0,   0,    0,   0,   0};
    // Compares all 24 bytes, so a changed field order, padding or byte order in FileHeader24 fails
    // here. The version 100 is stored low byte first.
    EXPECT_EQ(std::memcmp(&h, units, 24), 0);
    LanguageFileHeader(h);
    EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(&h) + 8, "\x15WQN", 4), 0);
    DOCFileHeader(h);
    const unsigned char doc[12] = {3, 4, 5, 6, 0x15, 'P', 'x', 'r', 0x47, 0xAE, 0xED, 0x1C};
    EXPECT_EQ(std::memcmp(&h, doc, 12), 0);
    EXPECT_EQ(h.version, 1600);
    EXPECT_EQ(h.format, 104);
    EXPECT_EQ(h.extra, 100);
    GetCodesDBE(h, 200102);
    EXPECT_EQ(h.kind, 200102);
    EXPECT_EQ(h.version, 100);
    testsupport::FatalErrorRecorder recorder;
    // GetCodesDBE accepts 200102 but reports 200104 as fatal.
    GetCodesDBE(h, 200104);
    char code[4];
    GetExeName(17521, code);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"GetCodesDBE", "GetExeName"}));
}

TEST_F(HeaderCheck, ShortOrForeignFilesAreIncompatibleInBothModes) {
    FileHeader24 expected{};
    UnitsFileHeader(expected);
    for (int32_t mode : {1, 2}) {
        // The header matches completely; the size alone, 10 bytes against a 24-byte header, causes
        // the refusal.
        EXPECT_EQ(Check(expected, expected, 10, mode), 1);
        EXPECT_EQ(LastText(), "/d/file.UdM\nFile incompatibile.");
        FileHeader24 other = expected;
        other.kind = kLanguageKind;
        EXPECT_EQ(Check(other, expected, 100, mode), 1);
        other = expected;
        other.marker = 0;
        EXPECT_EQ(Check(other, expected, 100, mode), 1);
    }
    // Three refusals in each of two modes, with exactly one box apiece.
    EXPECT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[0].caption, "Errore");
    EXPECT_EQ(Check(FileHeader24{}, expected, 0, 3), 0); // other modes do not check
}

TEST_F(HeaderCheck, NewerVersionIsRefusedAndOlderDependsOnTheKind) {
    FileHeader24 expected{};
    UnitsFileHeader(expected);
    FileHeader24 read = expected;
    read.version = 101;
    EXPECT_EQ(Check(read, expected, 100, 1), 1);
    EXPECT_NE(LastText().find("versione successiva"), std::string::npos);
    read.version = 99;
    // The general check lets units version 99 through against 100; the kind's own
    // CheckUnitsVersion is what refuses it below.
    EXPECT_EQ(Check(read, expected, 100, 1), 0);
    int32_t refused = 0;
    CheckUnitsVersion(read, expected, "/d/file.UdM", 1, refused);
    EXPECT_EQ(refused, 1);
    EXPECT_NE(LastText().find("versione precedente non compatibile"), std::string::npos);
    refused = 0;
    CheckDBEVersion(read, expected, "x", 2, refused); // mode 2 passes
    EXPECT_EQ(refused, 0);
}

TEST_F(HeaderCheck, OverwritingAnOlderFileAsksFirst) {
    FileHeader24 expected{};
    DOCFileHeader(expected);
    FileHeader24 read = expected;
    read.version = 1500;
    // The reply must be set before the check, which asks its question during the call. No refuses
    // the file, Yes accepts it.
    answers = {kIdNo};
    const size_t before = boxes.size();
    EXPECT_EQ(Check(read, expected, 1000, 2), 1);
    ASSERT_EQ(boxes.size(), before + 1); // the question only
    // The mask isolates the button bits, as the type may also carry icon flags.
    EXPECT_EQ(boxes.back().type & kMbButtonMask, kMbYesNo);
    EXPECT_NE(boxes.back().text.find("SOVRASCRIVERE?"), std::string::npos);
    answers = {kIdYes};
    EXPECT_EQ(Check(read, expected, 1000, 2), 0);
}

TEST_F(HeaderCheck, OlderDocumentsAreConvertedUnlessVersionZeroOrOne) {
    FileHeader24 expected{};
    DOCFileHeader(expected);
    FileHeader24 read = expected;
    read.version = 1500;
    int32_t refused = 0;
    // Version 1500 against 1600 is accepted with a notice, whereas version 1 is refused.
    CheckDOCVersion(read, expected, "/d/a.pxr", 1, refused);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(boxes.back().caption, "Attenzione");
    // Boxes get Windows-1252 text: "è" is one byte.
    EXPECT_NE(boxes.back().text.find("dati \xe8 automaticamente convertito"), std::string::npos);
    read.version = 1;
    CheckDOCVersion(read, expected, "/d/a.pxr", 1, refused);
    EXPECT_EQ(refused, 1);
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix.
    EXPECT_EQ(boxes.back().text.rfind("/d/a.pxr\nFile di versione precedente", 0), 0u);
}

TEST_F(HeaderCheck, LanguageFileIsCheckedFromItsHandle) {
    FileHeader24 header{};
    LanguageFileHeader(header);
    // A full header plus four more bytes makes 28, enough to pass; the other file's 10 bytes
    // cannot hold a header.
    WriteBytes(root_ / "ok.LNG", std::string(reinterpret_cast<char*>(&header), 24) + std::string(4, '\0'));
    WriteBytes(root_ / "tiny.LNG", "0123456789");
    // Pair deduction turns both literals into plain char pointers, giving the list one element
    // type despite their different lengths.
    for (const auto& [file, expected] : {std::pair{"ok.LNG", 0}, std::pair{"tiny.LNG", 1}}) {
        EngineFile handle = 0;
        OpenFile(handle, Path(file).c_str(), kOpenExisting, kAccessRead);
        int32_t refused = -1;
        CheckLanguageFile(handle, Path(file).c_str(), 1, refused);
        EXPECT_EQ(refused, expected) << file;
        CloseFile(handle, "", 0);
    }
    int32_t refused = 0;
    // A zero handle, which is what a failed OpenFile leaves, counts as refused.
    CheckLanguageFile(0, "none", 1, refused);
    EXPECT_EQ(refused, 1);
}

} // namespace

} // namespace file_primitives_test
