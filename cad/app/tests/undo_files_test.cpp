/*
 * Runs the undo and redo stacks of a module against real files in a temporary folder. A command
 * changes the drawing, TakeUndo hands over the engine's record of the change, and Push appends it
 * to the undo stack under a tag. Undo applies the top record and puts its inverse on the redo
 * stack, and Redo goes the other way. The tests compare the stored module before and after, and
 * the file sizes with the tops the stacks report. They also cover dropped modules, damaged files
 * and a folder that cannot be written.
 */
#include "cad/shell/undo_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "cad/app/tests/module_test_support.h"
#include "cad/engine/database/tests/object_access_test_support.h"

namespace undo_files_test {

using namespace accesstest;
using moduletest::Stored;
namespace fs = std::filesystem;

namespace {

// A private folder for the stack files, removed with everything in it.
struct Folder {
    // mkdtemp writes the generated name over the X's, so the pattern has to be a writable array,
    // not a pointer to a literal.
    Folder() {
        char pattern[] = "/tmp/cad_undoXXXXXX";
        if (::mkdtemp(pattern)) path = std::string(pattern) + "/";
    }
    ~Folder() { fs::remove_all(path); }
    size_t Files() const { return static_cast<size_t>(std::distance(fs::directory_iterator(path), {})); }
    std::string path;
};

// The size on disk, read through the path and not asked of the stack, so a test can tell a file
// that was really shortened from a top that merely moved down.
int64_t SizeOf(const CCADUndoFile& stack) {
    return static_cast<int64_t>(fs::file_size(stack.Path()));
}

struct UndoFiles : ::testing::Test {
    // A command: adds a line to the drawing and pushes the engine's record with tag.
    void AddLine(CCADUndoMD& md, double x, int32_t tag) {
        // TakeUndo has to follow the Insert at once: the record it returns is the one this change
        // produced, and Push stores it under the tag.
        Oggetto line(kTipoRetta);
        SetFrame(line.o, x, 0, 0);
        SetStyle(line.o, kIndiceLinea, 1);
        d.Insert(*d.drawing, line.o);
        const auto record = TakeUndo(*d.drawing);
        ASSERT_TRUE(md.Push(tag, record.data()));
    }
    void RemoveFirst(CCADUndoMD& md, int32_t tag) {
        // Removal goes by position 1; the object is passed only because the call takes one.
        Oggetto unused(kTipoPunto);
        AccessMDOgg(d.doc, *d.drawing, unused.o, 1, kAccessoElimina, 0, 0);
        const auto record = TakeUndo(*d.drawing);
        ASSERT_TRUE(md.Push(tag, record.data()));
    }

    // The order of these members matters: store is built from folder.path, and since members are
    // destroyed in reverse, the stacks are gone before the folder is deleted.
    Folder folder;
    Documento d;
    CCADUndo store{folder.path};
};

TEST_F(UndoFiles, UndoAndRedoAcrossSeveralCommandsRestoreTheModuleByteForByte) {
    CCADUndoMD& md = store.GetModuleUndo(d.drawing->codice, d.drawing->tipo);
    std::vector<std::vector<uint8_t>> states{Stored(*d.drawing)};
    AddLine(md, 1, 3006);
    states.push_back(Stored(*d.drawing));
    AddLine(md, 2, 3006);
    states.push_back(Stored(*d.drawing));
    RemoveFirst(md, 3010);
    states.push_back(Stored(*d.drawing));

    // Three commands give states 0 to 3. The loop starts at i = 3 and expects state 2 after the
    // first undo, then 1, then 0.
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(md.Undo(d.doc, *d.drawing));
        EXPECT_EQ(Stored(*d.drawing), states[i - 1]) << "after undoing to state " << i - 1;
    }
    EXPECT_FALSE(md.m_undo.CanStep());
    EXPECT_EQ(SizeOf(md.m_undo), 0);
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(md.Redo(d.doc, *d.drawing));
        EXPECT_EQ(Stored(*d.drawing), states[i]) << "after redoing to state " << i;
    }
    EXPECT_FALSE(md.m_redo.CanStep());
    // Tags lists the top first: the removal (3010) was pushed last, after the two lines.
    EXPECT_EQ(md.m_undo.Tags(), (std::vector<int32_t>{3010, 3006, 3006}));
}

TEST_F(UndoFiles, UndoMovesTheInverseToRedoUnderTheSameTagAndANewPushEmptiesRedo) {
    CCADUndoMD& md = store.GetModuleUndo(d.drawing->codice, d.drawing->tipo);
    AddLine(md, 1, 3058);
    const int64_t first = md.m_undo.Top();
    AddLine(md, 2, 3059);
    ASSERT_TRUE(md.Undo(d.doc, *d.drawing));

    // Undoing the second command brings the top back to where it stood after the first, and the
    // file is cut to that length too.
    EXPECT_EQ(md.m_undo.Top(), first);
    EXPECT_EQ(SizeOf(md.m_undo), first);
    int32_t tag = 0;
    EXPECT_EQ(md.m_redo.PeekTag(tag), 0);
    EXPECT_EQ(tag, 3059);
    EXPECT_EQ(SizeOf(md.m_redo), md.m_redo.Top());

    AddLine(md, 3, 3058);
    EXPECT_FALSE(md.m_redo.CanStep());
    EXPECT_EQ(SizeOf(md.m_redo), 0);
    // The undone 3059 is gone for good; what remains is the first line and the one added after the
    // undo.
    EXPECT_EQ(md.m_undo.Tags(), (std::vector<int32_t>{3058, 3058}));
}

TEST_F(UndoFiles, RecordsThatChangeNothingAreNotPushed) {
    CCADUndoMD& md = store.GetModuleUndo(d.drawing->codice, d.drawing->tipo);
    // Nothing was changed since the fixture was set up, so this record is empty and Push must
    // return false without writing.
    const auto empty = TakeUndo(*d.drawing);
    EXPECT_FALSE(md.Push(3006, empty.data()));
    EXPECT_EQ(md.m_undo.Top(), 0);
}

TEST_F(UndoFiles, ViewStepsAreUndoneByTheCallerAndLeaveTheModuleAlone) {
    CCADUndoMD& md = store.GetModuleUndo(d.drawing->codice, d.drawing->tipo);
    // The first word is the record's length in bytes: five words of 4 make 20.
    const int32_t zoom[] = {20, kUndoVista, 0, 2, 5}; // a view step of the caller's own form
    ASSERT_TRUE(md.Push(3058, zoom));
    const auto before = Stored(*d.drawing);
    std::vector<uint8_t> handed;
    ASSERT_TRUE(md.Undo(d.doc, *d.drawing, [&](const std::vector<uint8_t>& record) {
        handed = record;
        std::vector<uint8_t> inverse = record;
        // Byte 16 is the low byte of the fifth word, so the inverse holds 7 where the record held
        // 5. Finding 7 on the redo stack proves that what the callback returned is what gets
        // stored.
        inverse[16] = 7;
        return inverse;
    }));
    EXPECT_EQ(handed, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(zoom),
                                           reinterpret_cast<const uint8_t*>(zoom) + sizeof zoom));
    EXPECT_EQ(Stored(*d.drawing), before);
    int32_t tag = 0;
    int32_t length = 0;
    const platform::FileHandle file = md.m_redo.PopRecord(tag, length);
    ASSERT_NE(file, platform::kInvalidFile);
    EXPECT_EQ(tag, 3058);
    ASSERT_EQ(length, 20);
    int32_t words[5] = {};
    int64_t got = 0;
    platform::FileReadAll(file, words, sizeof words, got);
    EXPECT_EQ(words[4], 7);
}

TEST_F(UndoFiles, MenuTextsNameTheTopOperationOrSayThereIsNone) {
    CCADUndoMD& md = store.GetModuleUndo(d.drawing->codice, d.drawing->tipo);
    EXPECT_EQ(md.m_undo.GetMenuText(kUndoMenuPattern), "Impossibile annullare\tCtrl+Z");
    EXPECT_EQ(md.m_redo.GetMenuText(kRedoMenuPattern), "Impossibile ripetere\tCtrl+Y");
    AddLine(md, 1, -3006); // a negative tag stands for the same text
    EXPECT_EQ(md.m_undo.GetMenuText(kUndoMenuPattern), "&Annulla Linea\tCtrl+Z");
    md.Undo(d.doc, *d.drawing);
    EXPECT_EQ(md.m_redo.GetMenuText(kRedoMenuPattern), "&Ripristina Linea\tCtrl+Y");

    // A stack without a file stays disabled and says it is empty.
    CCADUndoFile none;
    EXPECT_EQ(none.BeginRecord(3006), platform::kInvalidFile);
    EXPECT_FALSE(none.CanStep());
    EXPECT_EQ(none.GetMenuText(kUndoMenuPattern), "Impossibile annullare\tCtrl+Z");
}

TEST_F(UndoFiles, ADroppedModulesStepsAreNeverReplayedOnANewModuleOfTheSameCode) {
    const int32_t code = d.drawing->codice;
    const int32_t kind = d.drawing->tipo;
    CCADUndoMD& md = store.GetModuleUndo(code, kind);
    AddLine(md, 1, 3006);
    const std::string undoPath = md.m_undo.Path();
    const std::string redoPath = md.m_redo.Path();
    // Another module's stacks stay.
    CCADUndoMD& other = store.GetModuleUndo(d.block->codice, d.block->tipo);
    ASSERT_TRUE(fs::exists(undoPath) && fs::exists(redoPath));
    // Two files for each module, undo and redo, present as soon as GetModuleUndo is called:
    // nothing was pushed for the block, yet its pair counts.
    ASSERT_EQ(folder.Files(), 4u);

    store.DropModule(code, kind);
    EXPECT_FALSE(fs::exists(undoPath));
    EXPECT_FALSE(fs::exists(redoPath));
    EXPECT_EQ(folder.Files(), 2u);
    EXPECT_EQ(store.FindModuleUndo(d.block->codice, d.block->tipo), &other);
    // The code's next owner starts with nothing to undo.
    EXPECT_FALSE(store.GetModuleUndo(code, kind).m_undo.CanStep());

    store.RemoveAll();
    EXPECT_EQ(folder.Files(), 0u);
}

// Damaged frames at the top of the stack: each must be refused with a message naming the file,
// leave the module alone and empty the stack.
TEST_F(UndoFiles, ADamagedStackFileIsRefusedWithAMessageNamingIt) {
    // One record of `top` bytes (tag, body, length) starts at offset 0; each case overwrites one
    // word of its frame, or (without a word) cuts the file short.
    using Offset = int64_t (*)(int64_t top);
    // The offset is a function of the top because the closing length word sits at top - 4 and
    // moves with the record's size, while the body's length word at 4 and its kind at 8 stay put.
    struct Case {
        const char* what;
        Offset at;
        int32_t value;
    };
    const Case cases[] = {
        {"record length longer than the stack", [](int64_t top) { return top - 4; }, 1 << 20},
        {"record length shorter than a header", [](int64_t top) { return top - 4; }, 6},
        {"body length word disagrees with the frame", [](int64_t) -> int64_t { return 4; }, 12},
        {"unknown record kind", [](int64_t) -> int64_t { return 8; }, 49999},
        {"file cut short", nullptr, 0},
    };
    for (size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].what);
        // A new pair of stacks for each case, as the refusal empties the one before. The drawing
        // is shared and keeps the lines of earlier cases, so the state to compare is taken anew
        // below.
        CCADUndoMD md(d.drawing->codice, d.drawing->tipo, folder.path);
        AddLine(md, static_cast<double>(n), 3006);
        const int64_t top = md.m_undo.Top();
        const int fd = ::open(md.m_undo.Path().c_str(), O_RDWR);
        // Written through a second descriptor, behind the stack's back. Cutting at top - 6 removes
        // the closing 4-byte length and the last 2 bytes of the body.
        if (cases[n].at)
            ASSERT_EQ(::pwrite(fd, &cases[n].value, 4, cases[n].at(top)), 4);
        else
            ASSERT_EQ(::ftruncate(fd, top - 6), 0);
        ::close(fd);

        const auto before = Stored(*d.drawing);
        MessageRecorder messages;
        EXPECT_FALSE(md.Undo(d.doc, *d.drawing));
        EXPECT_EQ(Stored(*d.drawing), before);
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_NE(messages.texts()[0].find(md.m_undo.Path()), std::string::npos) << messages.texts()[0];
        EXPECT_FALSE(md.m_undo.CanStep());
        EXPECT_EQ(md.m_undo.GetMenuText(kUndoMenuPattern), "Impossibile annullare\tCtrl+Z");
        EXPECT_FALSE(md.m_redo.CanStep());
    }
}

TEST(UndoFileCreate, AStackInAFolderThatCannotBeWrittenHasNoFileAndSkipsPushes) {
    CCADUndoMD md(1, kModuloDisegno, "/nonexistent-folder/");
    EXPECT_FALSE(md.m_undo.HasFile());
    // Well formed, with 11 words for its 44 bytes, so the refusal comes from the absent file and
    // not from the record.
    const int32_t record[] = {44, kUndoOggetti, 1, 1, 0, 7, 201100, 0, 0, 0, 0};
    EXPECT_FALSE(md.Push(3006, record));
    EXPECT_FALSE(md.m_undo.CanStep());
}

} // namespace

} // namespace undo_files_test
