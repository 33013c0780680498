/*
 * Checks copy, cut and paste between two drawing modules of one document, driven by the job events
 * a user would cause. Two handlers replace the clipboard file with a document in memory: a copy
 * fills it and a paste reads it back. Copy works on the source module and PasteAt on the target,
 * and both run the job through Follow, which keeps the last undo step so that a test can undo and
 * redo it. The fixture's module pointer decides which module the events, Codes and Snapshot refer
 * to, so it must be switched before they are used.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cad/engine/commands/job_routines.h"
#include "cad/engine/commands/modify_script.h"
#include "cad/engine/commands/paste.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/tests/modify_fixture.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/module_merge_references.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/exchange/clipboard_document.h"
#include "cad/services/document_callbacks.h"
#include "platform/core/pointer_ids.h"

namespace paste_test {

namespace {

using modifytest::ExpectNear;

// Line a is 0.04 long and line b 0.06, with b starting 0.02 above a. The tests expect these
// lengths and this offset again after a paste.
constexpr Vettore3 kA0{0.01, 0.01, 0}, kA1{0.05, 0.01, 0}, kB0{0.01, 0.03, 0}, kB1{0.07, 0.03, 0};

// The clipboard of these tests: the document handed to SaveDocToTempFile, kept in memory.
RecordDocumento* gClipboard = nullptr;
// The old content is released and the document created afresh before the copy, so nothing of an
// earlier clipboard remains. Outside a test gClipboard is null and the call does nothing.
void Save(RecordDocumento& document, int32_t) {
    if (!gClipboard) return;
    TerminateDocumento(*gClipboard);
    CreateDocumento(*gClipboard);
    CopyDocumento(*gClipboard, document);
}
// failed is raised first and cleared only once the document has been copied, so an absent
// clipboard and one without modules in either list both count as failures.
void Import(RecordDocumento& document, int32_t, int32_t& failed) {
    failed = 1;
    if (!gClipboard || gClipboard->moduli[0].count + gClipboard->moduli[1].count == 0) return;
    CopyDocumento(document, *gClipboard);
    failed = 0;
}

class Paste : public modifytest::ModifyFixture {
  protected:
    void SetUp() override {
        ModifyFixture::SetUp();
        // The clipboard must be a created document before the handlers are set, because Save
        // begins by terminating it.
        CreateDocumento(clipboard);
        gClipboard = &clipboard;
        SetSaveDocToTempFileHandler(&Save);
        SetImportDocFileHandler(&Import);
        source = module;
        InsertNewModulo(document, target, kModuloDisegno, u"Tavola");
        ASSERT_NE(target, nullptr);
        Deallocate(target->undo);
        Allocate(target->undo, kDimTestaUndo);
        // With the source's view block, a world point is seen in the target just as in the source.
        std::memcpy(target->grc, source->grc, kSizeGRC);
        AddStandardStiliModulo(*source);
        AddStandardStiliModulo(*target);
        a = AddLine(kA0, kA1);
        b = AddLine(kB0, kB1);
        // Drops the records of the two lines added above, so that undo holds only what the test
        // itself does.
        EmptyUndo();
    }
    // A job still running is ended first, while module is the one it worked on. The handlers go
    // before the clipboard is terminated, so none can reach a released document, and the base
    // class gets back the module it started with.
    void TearDown() override {
        if (record().jobKind == kJobModify) Send(ModifyObject, kJobEventEnd, 0);
        module = source;
        SetSaveDocToTempFileHandler(nullptr);
        SetImportDocFileHandler(nullptr);
        gClipboard = nullptr;
        TerminateDocumento(clipboard);
        ModifyFixture::TearDown();
    }
    // Runs the routine again while it asks and counts the undo steps it hands on.
    int32_t Follow(int32_t answer) {
        while (answer == kJobAnswerRunAgain || answer == kJobAnswerModuleChanged) {
            if (answer == kJobAnswerModuleChanged) {
                ++steps;
                // The answer's param is an id for the undo block, whose first integer is the
                // number of bytes used. Just those bytes are copied, so the step can be applied
                // after the job has ended; a null block gives an empty step.
                void* undo = platform::PointerFromId(static_cast<uint32_t>(job.param));
                const int32_t used = undo ? accesstest::GetInt(undo, 0) : 0;
                lastStep.assign(static_cast<uint8_t*>(undo), static_cast<uint8_t*>(undo) + used);
            }
            answer = Send(ModifyObject, 0, 0);
        }
        return answer;
    }
    int32_t Start(int32_t command) {
        // Zeroes the whole input record, so the job starts without the state of an earlier one.
        bytes.assign(sizeof(RecordInput), 0);
        return Follow(Send(ModifyObject, kJobEventStart, command));
    }
    int32_t Typed(Vettore3 p) {
        // A typed point takes two events, the commit and then the confirmation. The point is
        // written again between them because the first run may change the record, and the
        // confirmation must find the typed place.
        record().point = record().modelPoint = p;
        Send(ModifyObject, kJobEventNumbers, kNumbersCommitted);
        record().point = record().modelPoint = p;
        return Follow(Send(ModifyObject, kJobEventNumbers, kNumbersConfirmed));
    }
    // Copy of the codes of the source module from the typed origin, through the job.
    void Copy(const std::vector<int32_t>& codes, Vettore3 origin, int32_t sub = 0) {
        module = source;
        steps = 0;
        bytes.assign(sizeof(RecordInput), 0);
        Follow(Send(ModifyObject, kJobEventStart, kModCopia, 0, 0, sub));
        // The objects go straight into the selection list, after the start event because the
        // record is cleared before it. The right button then closes the selection, and the next
        // typed point is the origin.
        for (int32_t code : codes) {
            ElementoSelezione entry{};
            entry.stato = kSelInsieme1;
            entry.codice = code;
            SelectListAggiungi(record(), entry);
        }
        Follow(Send(ModifyObject, kJobEventMouse, kMouseRight, 5, 5));
        Typed(origin);
        Send(ModifyObject, kJobEventEnd, 0);
    }
    // Paste into the target module at a typed point; the answer that ended it.
    int32_t PasteAt(Vettore3 point) {
        module = target;
        steps = 0;
        const int32_t started = Start(kModIncolla);
        // With nothing to import the job is over at its start event: there is no point to type and
        // no job to end.
        if (started == kJobAnswerFinished) return started;
        const int32_t answer = Typed(point);
        Send(ModifyObject, kJobEventEnd, 0);
        return answer;
    }
    // Finds the module through the type and code of the root kept in the document's header. It
    // needs a copy made before, and the reference holds only until the next one, as Save rebuilds
    // the document.
    RecordModulo& ClipboardModule() {
        RecordModulo* m = nullptr;
        GetPointerModulo(clipboard, clipboard.testa[kTestaTipoRadice], clipboard.testa[kTestaCodiceRadice],
                         m);
        EXPECT_NE(m, nullptr);
        return *m;
    }

    RecordDocumento clipboard{};
    RecordModulo* source = nullptr;
    RecordModulo* target = nullptr;
    int32_t a = 0, b = 0;
    // Undo steps handed on since the last Copy or PasteAt began; lastStep keeps the bytes of the
    // latest one.
    int32_t steps = 0;
    std::vector<uint8_t> lastStep;
};

TEST_F(Paste, CopyKeepsTheSelectionMovedToTheOriginUnderNewCodes) {
    const std::vector<uint8_t> before = Snapshot();
    Copy({b}, kB0);
    EXPECT_EQ(Snapshot(), before) << "copying changes nothing";
    RecordModulo& copied = ClipboardModule();
    EXPECT_EQ(clipboard.testa[kTestaTipoRadice], kModuloDisegno);
    EXPECT_EQ(clipboard.moduli[0].count, 1) << "only the copied module stays";
    ASSERT_EQ(copied.oggetti.count, 1);
    EXPECT_EQ(copied.variabili.count, 0);
    // Codes and WorldPoints read the fixture's module, so it points into the clipboard for a
    // moment. It is put back at the end, before other helpers or the teardown use it.
    module = &copied;
    const std::vector<Vettore3> points = WorldPoints(Codes()[0]);
    ExpectNear(points[0], {0, 0, 0}, "start at the origin");
    ExpectNear(points[1], {kB1.x - kB0.x, 0, 0}, "end moved with it");
    module = source;
}

// The origin is the start of a, so everything moves by (0.02, 0.04) - (0.01, 0.01) = (0.01, 0.03):
// the end of a goes from 0.05 to 0.06 in x, and the start of b from (0.01, 0.03) to (0.02, 0.06).
TEST_F(Paste, PasteAtATypedPointAddsTheObjectsThereAsOneUndoStep) {
    Copy({a, b}, kA0);
    module = target;
    const std::vector<uint8_t> before = Snapshot();
    PasteAt({0.02, 0.04, 0});
    ASSERT_EQ(target->oggetti.count, 2);
    EXPECT_EQ(steps, 1);
    const std::vector<int32_t> codes = Codes();
    ExpectNear(WorldPoints(codes[0])[0], {0.02, 0.04, 0}, "first line at the point");
    ExpectNear(WorldPoints(codes[0])[1], {0.06, 0.04, 0}, "first line's end");
    ExpectNear(WorldPoints(codes[1])[0], {0.02, 0.06, 0}, "second line keeps its offset");
    const std::vector<uint8_t> after = Snapshot();
    // Apply returns the opposite step, which is what makes the redo below possible.
    const auto redo = accesstest::Apply(document, *target, lastStep);
    EXPECT_EQ(Snapshot(), before) << "undo takes the paste back whole";
    accesstest::Apply(document, *target, redo);
    EXPECT_EQ(Snapshot(), after) << "redo pastes again";
    EXPECT_EQ(source->oggetti.count, 2) << "the source keeps its objects";
}

// Copied about a point far to the left and pasted as far to the right, the lines would stand past
// the range of a number: nothing is pasted, the user is told, and the target stays as it was.
TEST_F(Paste, APastePlacingTheObjectsPastTheRangeOfANumberPastesNothing) {
    // Taking away an origin of -1e308 leaves x near 1e308 on the clipboard. Adding 1e308 would
    // give 2e308, above the largest double of about 1.8e308, while adding 1e307 gives 1.1e308,
    // which still fits.
    Copy({a, b}, {-1e308, 0, 0});
    module = target;
    const std::vector<uint8_t> before = Snapshot();
    // Collects the messages to the user while it lives, so it must stand before the paste.
    modifytest::MessaggiTenuti messaggi;
    PasteAt({1e308, 0.04, 0});
    EXPECT_EQ(target->oggetti.count, 0);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(messaggi.testi.size(), 1u);
    // Pasted nearer, the same objects are placed.
    PasteAt({1e307, 0.04, 0});
    EXPECT_EQ(target->oggetti.count, 2);
}

TEST_F(Paste, CutPutsTheObjectsOnTheClipboardAndTakesThemAwayAsOneUndoStep) {
    module = source;
    const std::vector<uint8_t> before = Snapshot();
    Copy({a}, kA0, kSubCopiaTaglia);
    EXPECT_EQ(Codes(), std::vector<int32_t>{b});
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(ClipboardModule().oggetti.count, 1);
    accesstest::Apply(document, *source, lastStep);
    EXPECT_EQ(Snapshot(), before) << "undo brings the cut objects back";
    // The undo above touched the source only; the clipboard still holds the cut line and can be
    // pasted.
    PasteAt({0.02, 0.04, 0});
    EXPECT_EQ(target->oggetti.count, 1);
}

TEST_F(Paste, TiesBetweenCopiedObjectsFollowTheirNewCodesAndOthersAreDropped) {
    module = source;
    const int32_t c = AddLine({0.02, 0.05, 0}, {0.03, 0.05, 0});
    // a and b point at each other and c points at a. The tie from a to b names an object that
    // comes later, so new codes have to be known for the whole selection before ties can be
    // rewritten.
    for (const auto [from, to] : {std::pair{a, b}, std::pair{b, a}, std::pair{c, a}}) {
        const int32_t position = BoxElementFind(source->oggetti, from);
        // The box keeps objects packed. The tie is added to an expanded copy, which then replaces
        // the packed object at the same position and has to be released.
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*source, position, o);
        VoceLegame e{kLegameSemplice, 0, to, 0, 0, 0};
        AccessTie(o, 0, e, kAccessoAggiungi);
        SostituisciOggettoBox(source->oggetti, position, o);
        TerminateOggetto(o);
    }
    Copy({a, b, c}, {0, 0, 0});
    module = &ClipboardModule();
    const std::vector<int32_t> codes = Codes();
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(TieCodes(codes[0]), std::vector<int32_t>{codes[1]});
    EXPECT_EQ(TieCodes(codes[1]), std::vector<int32_t>{codes[0]});
    EXPECT_EQ(TieCodes(codes[2]), std::vector<int32_t>{codes[0]});
    module = source;
}

// SetUp leaves the clipboard created but without modules, so Import reports failure and the paste
// finishes at once.
TEST_F(Paste, NoClipboardDocumentEndsThePasteWithoutChange) {
    module = target;
    const std::vector<uint8_t> before = Snapshot();
    EXPECT_EQ(PasteAt({0.02, 0.04, 0}), kJobAnswerFinished);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(steps, 0);
}

TEST_F(Paste, ThePreviewFollowsTheInsertionPointAndLeavesNoTrace) {
    Copy({a}, kA0);
    module = target;
    // Taken after the switch to the target and before the job starts, so any difference comes from
    // the preview. Ending the job without a click must restore these very pixels.
    const std::vector<uint32_t> blank = Pixels();
    Start(kModIncolla);
    int32_t x, y;
    PixelOf(0.03, 0.05, x, y);
    Follow(Send(ModifyObject, kJobEventMouse, kMouseMove, x, y));
    EXPECT_NE(Pixels(), blank) << "the pasted line follows the pointer";
    Send(ModifyObject, kJobEventEnd, 0);
    EXPECT_EQ(Pixels(), blank);
    EXPECT_EQ(target->oggetti.count, 0);
}

} // namespace

} // namespace paste_test
