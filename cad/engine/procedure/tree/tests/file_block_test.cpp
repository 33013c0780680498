// The file block on real files in a temporary folder that holds the document: the layouts and
// encodings written and read back, the pointer variable, the errors of bad files, the kept values
// of runs that do not read, and the writes of drawing runs outside the document's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "cad/engine/procedure/tree/action_host.h"
#include "cad/engine/procedure/tree/file_block.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"

namespace file_block_test {

namespace {

namespace fs = std::filesystem;
using treetest::ProcedureTree;
using treetest::VariableEntry;

// A host for a document in folder; it answers consents with allow and starts nothing.
class FolderHost : public ProcedureActionHost {
  public:
    std::string DocumentPath() override { return document; }
    void Separators(char& l, char& d) override {
        l = list;
        d = decimal;
    }
    bool AskConsent(const ActionRequest& request) override {
        asked.push_back(request);
        return allow;
    }
    void ConsentsPending() override { ++pendingNotices; }
    int32_t StartProgram(const std::string&, const std::string&, const std::string&) override { return 0; }
    bool OpenWithDesktop(const std::string&) override { return false; }
    bool WaitProgram(int32_t, int32_t) override { return true; }
    void ReleaseProgram(int32_t) override {}

    std::string document;
    char list = ',';
    char decimal = '.';
    bool allow = true;
    std::vector<ActionRequest> asked;
    int32_t pendingNotices = 0;
};

class FileBlock : public ProcedureTree {
  protected:
    void SetUp() override {
        ProcedureTree::SetUp();
        folder = fs::temp_directory_path() / ("file_block_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        host.document = (folder / "disegno.grc").string();
        previous = SetProcedureActionHost(&host);
        ForgetConsents();
        pointer = IntVariable(u"P", 1);
    }
    void TearDown() override {
        SetProcedureActionHost(previous);
        ForgetConsents();
        fs::remove_all(folder);
        ProcedureTree::TearDown();
    }

    int32_t RealVariable(const std::u16string& name, double v) {
        std::vector<uint8_t> bytes(8);
        std::memcpy(bytes.data(), &v, 8);
        return Variable(VariableEntry(kVariabileReale), name, bytes);
    }
    // A block of direction and format over the file name (in the document's folder) and items.
    CCADPFile* Block(int32_t direction, int32_t format, const std::string& name, std::vector<int32_t> codes,
                     int32_t options = 0) {
        auto* block = Make<CCADPFile>(*root, kNodoFile);
        block->direction = direction;
        block->format = format;
        block->fileName = name;
        block->pointerVar = pointer;
        block->options = options;
        for (const int32_t code : codes)
            block->items.push_back(CCADPFile::Item{code, 8, {}});
        return block;
    }
    static int32_t Options(int32_t encoding, int32_t field, int32_t decimal) {
        return encoding << 1 | field << 4 | decimal << 7;
    }
    std::string Contents(const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Put(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    static std::string Utf16(const std::u16string& text, bool bigEndian) {
        std::string bytes;
        for (const char16_t c : text) {
            const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
            bytes += bigEndian ? hi : lo;
            bytes += bigEndian ? lo : hi;
        }
        return bytes;
    }

    fs::path folder;
    FolderHost host;
    ProcedureActionHost* previous = nullptr;
    int32_t pointer = 0;
};

constexpr int32_t kCommaPoint = (1 << 4) | (1 << 7); // field ",", decimal "."

TEST_F(FileBlock, WritesScalarsInEachTextLayout) {
    struct Row {
        int32_t format;
        int32_t options;
        const char* expected;
    };
    const Row cases[] = {
        {kFileCSV, kCommaPoint, "3,2.5,\r\n"},
        {kFileFormattato, kCommaPoint, "   3   2.5\r\n"},
        {kFileSequenziale, kCommaPoint, "3\r\n2.5\r\n"},
        {kFileCSV, (2 << 4) | (2 << 7), "3;2,5;\r\n"},
        // Choice 0 takes the user's separators.
        {kFileCSV, 0, "3;2,5;\r\n"},
    };
    const int32_t i = IntVariable(u"I", 3);
    const int32_t r = RealVariable(u"R", 2.5);
    host.list = ';';
    host.decimal = ',';
    for (const Row& c : cases) {
        SCOPED_TRACE(c.expected);
        root->ResetToEmpty();
        fs::remove(folder / "dati.txt");
        SetInt(pointer, 0);
        CCADPFile* block = Block(kFileScrittura, c.format, "dati.txt", {i, r}, c.options);
        block->items[0].width = 4;
        block->items[1].width = 6;
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Contents("dati.txt"), c.expected);
        EXPECT_EQ(Int(pointer), 0); // at the end of the file
    }
}

TEST_F(FileBlock, WritesArraysOneLinePerFirstIndex) {
    std::vector<uint8_t> w(24), v(12);
    for (int32_t i = 1; i <= 2; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            const int32_t value = 10 * i + j;
            std::memcpy(w.data() + 4 * ((j - 1) * 2 + (i - 1)), &value, 4);
        }
    for (int32_t k = 0; k < 3; ++k)
        std::memcpy(v.data() + 4 * k, &k, 4);
    const int32_t wCode = Variable(VariableEntry(kVariabileIntera, 2, 1, 2, 1, 3), u"W", w);
    const int32_t vCode = Variable(VariableEntry(kVariabileIntera, 1, 1, 3), u"V", v);
    SetInt(pointer, 0);
    Block(kFileScrittura, kFileCSV, "w.csv", {wCode}, kCommaPoint);
    Block(kFileScrittura, kFileCSV, "v.csv", {vCode}, kCommaPoint);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Contents("w.csv"), "11,12,13,\r\n21,22,23,\r\n");
    EXPECT_EQ(Contents("v.csv"), "0,\r\n1,\r\n2,\r\n");
}

TEST_F(FileBlock, ReadsLineByLineAndMovesThePointer) {
    Put("dati.txt", "12 !!! commento\r\n!!! solo commento\r\n\r\n7\r\n");
    const int32_t i = IntVariable(u"I");
    CCADPFile* block = Block(kFileLettura, kFileSequenziale, "dati.txt", {i});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(i), 12);
    EXPECT_EQ(Int(pointer), 18); // the second line starts at byte 17
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(i), 7);
    EXPECT_EQ(Int(pointer), 0); // the file is read whole
    SetInt(i, 99);
    EXPECT_EQ(Run(), kRunErroreFile);
    EXPECT_EQ(Int(i), 99);
    EXPECT_EQ(Int(pointer), 0);
    EXPECT_EQ(block->runCount, 0); // the file was not opened
}

TEST_F(FileBlock, ReadingErrorsEndTheTransferAndLeaveThePointerAtMinusOne) {
    struct Row {
        const char* name;
        int32_t format;
        int32_t options;
        std::string bytes;
        int32_t error;
        int32_t i; // I after the run (it starts at 5)
    };
    const Row cases[] = {
        {"last line without LF", kFileCSV, kCommaPoint, "1,2,", kRunFineFile, 5},
        {"ANSI read as UTF-16", kFileCSV, kCommaPoint | Options(kCodificaUnicode, 0, 0), "1,2,\r\n",
         kRunFileNonUnicode, 5},
        {"TAB in a sequential line", kFileSequenziale, kCommaPoint, "1\t\r\n2\r\n", kRunCarattereNonValido, 5},
        {"short fixed-width line", kFileFormattato, kCommaPoint, "       1   2\r\n", kRunRigaFormattataNonValida, 1},
        {"binary past the end", kFileBinario, 0, std::string("\x01\x00\x00\x00", 4), kRunFineFile, 1},
    };
    const int32_t i = IntVariable(u"I");
    const int32_t j = IntVariable(u"J");
    for (const Row& c : cases) {
        SCOPED_TRACE(c.name);
        root->ResetToEmpty();
        Put("dati", c.bytes);
        SetInt(pointer, 1);
        SetInt(i, 5);
        SetInt(j, 6);
        Block(kFileLettura, c.format, "dati", {i, j}, c.options)->items[1].width = 9;
        EXPECT_EQ(Run(), c.error);
        EXPECT_EQ(Int(i), c.i);
        EXPECT_EQ(Int(j), 6); // the element the error met is kept
        EXPECT_EQ(Int(pointer), -1);
    }
}

TEST_F(FileBlock, ReadsUtf16OfEitherByteOrderByItsMark) {
    const std::u16string text = u"\uFEFF4;2,75;\u00E8\r\n";
    const int32_t i = IntVariable(u"I");
    const int32_t r = RealVariable(u"R", 0);
    const int32_t t = Variable(VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 4), u"T");
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        root->ResetToEmpty();
        Put("u.txt", Utf16(text, bigEndian));
        SetInt(pointer, 1);
        // Set to little-endian: a big-endian mark switches the order.
        Block(kFileLettura, kFileCSV, "u.txt", {i, r, t}, Options(kCodificaUnicode, 2, 2));
        ASSERT_EQ(Run(), 0);
        EXPECT_EQ(Int(i), 4);
        EXPECT_DOUBLE_EQ(Real(r), 2.75);
        char16_t first = 0;
        std::memcpy(&first, Value(t), 2);
        EXPECT_EQ(first, u'\u00E8');
        EXPECT_EQ(Int(pointer), 0);
    }
}

TEST_F(FileBlock, WritesUtf16WithItsMarkOnlyAtTheStart) {
    const int32_t i = IntVariable(u"I", 1);
    SetInt(pointer, 0);
    Block(kFileScrittura, kFileSequenziale, "u.txt", {i}, Options(kCodificaUnicodeBigEndian, 0, 1));
    Block(kFileScrittura, kFileSequenziale, "u.txt", {i}, Options(kCodificaUnicodeBigEndian, 0, 1));
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Contents("u.txt"), Utf16(u"\uFEFF1\r\n1\r\n", true));
}

TEST_F(FileBlock, DecimalCommaReadsBackOnlyWithTheSameSetting) {
    Put("r.txt", "2,5\r\n");
    const int32_t r = RealVariable(u"R", 0);
    CCADPFile* block = Block(kFileLettura, kFileSequenziale, "r.txt", {r}, Options(0, 0, 2));
    ASSERT_EQ(Run(), 0);
    EXPECT_DOUBLE_EQ(Real(r), 2.5);
    block->options = Options(0, 0, 1);
    SetInt(pointer, 1);
    ASSERT_EQ(Run(), 0);
    EXPECT_DOUBLE_EQ(Real(r), 2.0);
}

TEST_F(FileBlock, BinaryValuesAndTextsReadBackAsWritten) {
    std::vector<uint8_t> text(8, 0);
    std::memcpy(text.data(), u"abc", 6);
    const int32_t t = Variable(VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 4), u"T", text);
    const int32_t r = RealVariable(u"R", -1.25);
    for (const int32_t encoding : {kCodificaAnsi, kCodificaUnicode, kCodificaUnicodeBigEndian}) {
        SCOPED_TRACE(encoding);
        root->ResetToEmpty();
        fs::remove(folder / "b.bin");
        SetInt(pointer, 0);
        Block(kFileScrittura, kFileBinario, "b.bin", {t, r}, Options(encoding, 0, 0));
        ASSERT_EQ(Run(), 0);
        const size_t unit = encoding == kCodificaAnsi ? 1 : 2;
        EXPECT_EQ(Contents("b.bin").size(), 2 + 3 * unit + 8);
        root->ResetToEmpty();
        std::memset(const_cast<uint8_t*>(Value(t)), 0, 8);
        SetInt(pointer, 1);
        Block(kFileLettura, kFileBinario, "b.bin", {t, r}, Options(encoding, 0, 0));
        ASSERT_EQ(Run(), 0);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(Value(t)), 3), u"abc");
        EXPECT_DOUBLE_EQ(Real(r), -1.25);
        EXPECT_EQ(Int(pointer), 0);
    }
}

TEST_F(FileBlock, OpensRegularFilesOnlySoAFifoCannotBlockARun) {
    ASSERT_EQ(::mkfifo((folder / "tubo").c_str(), 0600), 0);
    const int32_t i = IntVariable(u"I", 4);
    Block(kFileLettura, kFileSequenziale, "tubo", {i});
    EXPECT_EQ(Run(), kRunErroreFile);
    root->ResetToEmpty();
    SetInt(pointer, 0);
    Block(kFileScrittura, kFileSequenziale, "tubo", {i});
    EXPECT_EQ(Run(), kRunErroreFile);
    EXPECT_EQ(Int(pointer), 0);
}

TEST_F(FileBlock, DrawingRunsWriteOutsideTheDocumentFolderOnlyOnceAllowed) {
    const fs::path outside = folder.string() + "_fuori.txt";
    fs::remove(outside);
    const int32_t i = IntVariable(u"I", 8);
    SetInt(pointer, 0);
    Block(kFileScrittura, kFileSequenziale, outside.string(), {i});
    Block(kFileScrittura, kFileSequenziale, "dentro.txt", {i});
    // The drawing run asks nothing, writes inside the folder and leaves the question pending.
    EXPECT_EQ(Run(kRunDisegna), 0);
    EXPECT_TRUE(host.asked.empty());
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(Contents("dentro.txt"), "8\r\n");
    ASSERT_EQ(PendingConsents().size(), 1u);
    EXPECT_EQ(PendingConsents()[0].kind, ActionKind::kWriteFile);
    EXPECT_EQ(PendingConsents()[0].document, host.document);
    EXPECT_EQ(host.pendingNotices, 1);
    // Asked after the repaint and allowed, the next drawing run writes there too.
    EXPECT_TRUE(OfferPendingConsents());
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(Run(kRunDisegna), 0);
    EXPECT_EQ(host.asked.size(), 1u);
    std::ifstream in(outside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "8\r\n");
    fs::remove(outside);
}

TEST_F(FileBlock, RunsThatDoNotReadPutBackTheValuesOfTheLastDataInput) {
    Put("dati.txt", "1\r\n2\r\n");
    const int32_t i = IntVariable(u"I");
    const int32_t n = IntVariable(u"N");
    CCADPBloccoDO* loop = Do(*root, n, "1", "2");
    auto* block = Make<CCADPFile>(*loop, kNodoFile);
    block->pointerVar = pointer;
    block->fileName = "dati.txt";
    block->format = kFileSequenziale;
    block->options = kFileSoloInputDati;
    block->items.push_back(CCADPFile::Item{i, 8, {}});
    Assign(*loop, i, "I * 10");
    ASSERT_EQ(Run(kRunInputDati), 0);
    EXPECT_EQ(Int(i), 20);
    EXPECT_EQ(block->items[0].kept.count, 2);
    SetInt(i, 0);
    ASSERT_EQ(Run(kRunDisegna), 0);
    EXPECT_EQ(Int(i), 20); // 2 put back by the second execution, then times 10
}

TEST(KeptValues, SlotsKeptAtAnotherSizeAreDroppedNotOverrun) {
    KeptValues kept;
    const int32_t small = 7, large[2] = {8, 9};
    ASSERT_NE(kept.Slot(1, reinterpret_cast<const uint8_t*>(&small), 4), nullptr);
    EXPECT_EQ(kept.count, 2);
    // The variable grew: the slots of the old size go.
    int32_t restored[2] = {0, 0};
    EXPECT_FALSE(kept.Restore(0, reinterpret_cast<uint8_t*>(restored), 8));
    EXPECT_EQ(kept.count, 0);
    ASSERT_NE(kept.Slot(0, reinterpret_cast<const uint8_t*>(large), 8), nullptr);
    EXPECT_TRUE(kept.Restore(0, reinterpret_cast<uint8_t*>(restored), 8));
    EXPECT_EQ(restored[1], 9);
    // A stored count that disagrees with the bytes.
    kept.count = 5;
    EXPECT_FALSE(kept.Restore(3, reinterpret_cast<uint8_t*>(restored), 8));
}

} // namespace

} // namespace file_block_test
