// The show-values, assign-variables and assign-array blocks in runs of every mode: lines shown
// only on View > Redraw, answers asked in data-input runs and put back later, kept values that
// stop fitting their variable, code texts and the use counts moved by an edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/view_record.h"
#include "cad/engine/procedure/tree/code_text.h"
#include "cad/engine/procedure/tree/output_blocks.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"

namespace output_blocks_test {

namespace {

using treetest::ScriptedFrame;
using treetest::ShowIn;

// What the fake window layer saw and how it answers.
struct FakeWindows {
    // One entry for each AppendLine call, in call order and with the line ending the block gave
    // it.
    std::vector<std::string> lines;
    // Per question: the value written into every item's slot (an int32), or -1 to cancel.
    std::vector<int32_t> answers;
    // Counts the questions and doubles as the index of the next answer, so a test that sets new
    // answers must put it back to 0 or the fake reads on past the ones already used.
    size_t asked = 0;
    std::vector<int32_t> shownFirst; // the first item's slot value when the dialog opened
    int32_t documentChanges = 0;
    // Added to every element by the array editor; cancel when 0.
    int32_t arrayStep = 0;
    // Counts every opening of the editor, cancelled ones included.
    int32_t arrayEdits = 0;
};
// The services are plain functions that get no test object, so they reach the running test's
// record through this pointer. It is valid only between SetUp and TearDown.
FakeWindows* g_fake = nullptr;

void AppendLine(const std::string& line) {
    g_fake->lines.push_back(line);
}

// Takes the next scripted answer, or -1 once they run out, so a test that sets none gets a cancel.
// One answer goes into the slots of all the items. Each slot is read before it is written, so
// shownFirst holds what the block had prepared and not the answer.
int32_t AskValues(RecordModulo& module, const std::string&, int32_t slot, const std::vector<CCADPDlgItem*>& items) {
    const int32_t answer = g_fake->asked < g_fake->answers.size() ? g_fake->answers[g_fake->asked] : -1;
    ++g_fake->asked;
    for (CCADPDlgItem* item : items) {
        uint8_t* bytes = item->GetStoredSlot(module, slot);
        // A missing slot ends the question with 0, the same result as a cancel.
        if (!bytes) return 0;
        int32_t shown = 0;
        // Slots are raw bytes with no promise of int32 alignment, hence memcpy in both directions.
        std::memcpy(&shown, bytes, 4);
        if (item == items.front()) g_fake->shownFirst.push_back(shown);
        if (answer >= 0) std::memcpy(bytes, &answer, 4);
    }
    return answer >= 0 ? 1 : 0;
}

// Edits value in place and answers 1 for OK or 2 for cancel; the caller must look at the result
// before it uses the bytes.
int32_t EditArray(RecordModulo&, int32_t, const std::string&, std::vector<uint8_t>& value) {
    ++g_fake->arrayEdits;
    if (g_fake->arrayStep == 0) {
        value.assign(value.size(), 0xEE); // a cancelled dialog's scribbles never count
        return 2;
    }
    // The bound leaves out trailing bytes that do not make a whole int32.
    for (size_t at = 0; at + 4 <= value.size(); at += 4) {
        int32_t v = 0;
        std::memcpy(&v, value.data() + at, 4);
        v += g_fake->arrayStep;
        std::memcpy(value.data() + at, &v, 4);
    }
    return 1;
}

void DocumentChanged(ProcessFrameLink*) {
    ++g_fake->documentChanges;
}

class OutputBlocks : public treetest::ProcedureTree {
  protected:
    void SetUp() override {
        ProcedureTree::SetUp();
        g_fake = &fake;
        // The services are shared by the whole process, so the previous set is kept for TearDown
        // to put back.
        before = SetOutputBlockServices({AppendLine, AskValues, EditArray, DocumentChanged});
    }
    void TearDown() override {
        // The services go back before g_fake is cleared; in the other order a late call would
        // reach a fake with a null record. Language and comment display are process-wide too, and
        // CodeTextsNameTheVariablesInBothLanguages changes them.
        SetOutputBlockServices(before);
        g_fake = nullptr;
        SetProcedureLanguage(kLinguaggioC);
        SetProcedureShowComments(false);
        ProcedureTree::TearDown();
    }

    void SetRedraw(bool on) {
        int32_t value = on ? 1 : 0;
        StoreValueGRC(*module, &value, 1);
    }
    // values must hold as many elements as high asks for: high 3 goes with three values, which
    // make 12 bytes.
    int32_t IntArray(const std::u16string& name, int16_t high, std::vector<int32_t> values) {
        std::vector<uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), values.data(), bytes.size());
        return Variable(treetest::VariableEntry(kVariabileIntera, 1, 1, high), name, bytes);
    }
    // Gives variable code a new shape, keeping its name; the value starts at zero.
    void Redefine(int32_t code, VoceVariabile entry, const std::u16string& name) {
        // Keeping the code makes this an edit of the same variable, so blocks that hold the code
        // now meet the new shape.
        entry.codice = code;
        std::vector<uint8_t> value(static_cast<size_t>(entry.lunghezza), 0);
        // The name length is in bytes, two for each UTF-16 unit: "W" gives 2.
        ElementoNomeVariabile element{0, static_cast<int32_t>(name.size() * 2)};
        AccessEditVar(*document, *module, entry, value.data(), element, name.data(), kAccessoSostituisci);
        // The current values are rebuilt after the definition has changed, so that the runs and
        // reads that follow meet the new shape.
        RicostruisciValoriCorrenti(*module);
    }
    // The variable's uses; the counter of an unused variable is -1.
    int32_t Uses(int32_t code) {
        VoceVariabile* entry = nullptr;
        uint8_t* value = nullptr;
        PointerValoreVariabile(*module, entry, value, code, 1);
        // An unused variable's -1 becomes 0, which lets the tests compare with plain counts.
        return std::max(entry->contatore, 0);
    }
    // Fills the items directly, one per code in the given order, without going through TakeEdited.
    // An empty list gives a block without rows.
    CCADPDialog* AskFor(CCADPNode& parent, std::vector<int32_t> codes) {
        auto* block = Make<CCADPDialog>(parent, kNodoDialog);
        block->title = "Dati";
        for (int32_t code : codes) {
            CCADPDlgItem item;
            item.varCode = code;
            block->items.push_back(item);
        }
        return block;
    }

    FakeWindows fake;
    OutputBlockServices before;
};

TEST_F(OutputBlocks, ShowValuesWritesALinePerExecutionOnlyOnRedraw) {
    const int32_t i = IntVariable(u"I");
    const int32_t x = IntVariable(u"X", 5);
    auto* loop = Do(*root, i, "1", "3");
    auto* show = Make<CCADPOutput>(*loop, kNodoOutput);
    show->varCode = x;

    // With Redraw off neither run mode writes a line, yet both runs end normally with 0.
    EXPECT_EQ(Run(kRunDisegna), 0);
    EXPECT_EQ(Run(kRunInputDati), 0);
    EXPECT_TRUE(fake.lines.empty());

    SetRedraw(true);
    EXPECT_EQ(Run(kRunDisegna), 0);
    // The loop from 1 to 3 runs the block three times, and X does not change, so the three lines
    // are equal. With an empty text the line starts at the variable's name.
    EXPECT_EQ(fake.lines, std::vector<std::string>(3, "X = 5\r\n"));

    fake.lines.clear();
    show->text = "Lato";
    EXPECT_EQ(Run(kRunDisegna), 0);
    EXPECT_EQ(fake.lines, std::vector<std::string>(3, "Lato X = 5\r\n"));
}

TEST_F(OutputBlocks, AssignVariablesAsksInDataInputRunsAndPutsTheAnswersBackLater) {
    const int32_t i = IntVariable(u"I");
    const int32_t a = IntVariable(u"A", 7);
    ScriptedFrame frame(*module);
    auto* loop = Do(*root, i, "1", "3");
    AskFor(*loop, {a});
    ShowIn(*root, &frame);

    // One answer per pass: A becomes 10, 20 and then 30, and each confirmed answer reports one
    // document change.
    fake.answers = {10, 20, 30};
    EXPECT_EQ(Run(kRunInputDati), 0);
    EXPECT_EQ(fake.asked, 3u);
    EXPECT_EQ(Int(a), 30);
    EXPECT_EQ(fake.documentChanges, 3);
    // The first data input shows the current value at every execution that has no slot yet.
    EXPECT_EQ(fake.shownFirst, (std::vector<int32_t>{7, 10, 20}));

    // A regeneration without data input puts back the three answers in order, asking nothing.
    SetInt(a, 0);
    // A was set to 0 just before, so the 30 below can only come from the kept slots; asked staying
    // at 3 shows that no dialog opened.
    EXPECT_EQ(Run(kRunDisegna), 0);
    EXPECT_EQ(fake.asked, 3u);
    EXPECT_EQ(Int(a), 30);

    // A later data input shows the values confirmed last time at the same execution.
    fake.answers = {-1, -1, -1};
    // Both records restart, so that the answers are read from index 0 and only this run's values
    // are compared.
    fake.shownFirst.clear();
    fake.asked = 0;
    EXPECT_EQ(Run(kRunInputDati), 0);
    // Although every question is cancelled, each pass shows its own kept value: the second shows
    // 20, not the 10 of the pass before.
    EXPECT_EQ(fake.shownFirst, (std::vector<int32_t>{10, 20, 30}));
}

TEST_F(OutputBlocks, AKeptSlotIsRestoredAtItsOwnExecutionOnly) {
    const int32_t i = IntVariable(u"I");
    const int32_t a = IntVariable(u"A");
    const int32_t b = IntVariable(u"B");
    auto* loop = Do(*root, i, "1", "2");
    AskFor(*loop, {a});
    Assign(*loop, b, "B + A");

    fake.answers = {4, 6};
    ASSERT_EQ(Run(kRunInputDati), 0);
    // B adds up what A held in each pass: 0 + 4 + 6 = 10. A slot restored at the wrong pass would
    // change this sum.
    EXPECT_EQ(Int(b), 10);
    SetInt(b, 0);
    ASSERT_EQ(Run(kRunDisegna), 0);
    EXPECT_EQ(Int(b), 10);

    // A third pass finds no slot: the variable keeps what the second pass left.
    loop->endText = "3";
    // The bound is held both as text and as a parsed tree; both are replaced so that they keep
    // agreeing.
    loop->endTree = Parse("3");
    SetInt(b, 0);
    ASSERT_EQ(Run(kRunDisegna), 0);
    // Passes one and two restore 4 and 6, and pass three still finds 6 in A, so B ends at 16.
    EXPECT_EQ(Int(b), 4 + 6 + 6);
}

TEST_F(OutputBlocks, CancelledQuestionsKeepTheVariables) {
    const int32_t a = IntVariable(u"A", 3);
    AskFor(*root, {a});
    fake.answers = {-1};
    EXPECT_EQ(Run(kRunInputDati), 0);
    EXPECT_EQ(Int(a), 3);
    EXPECT_EQ(fake.documentChanges, 0);

    // A block without rows reports its cancel as "Annullato".
    CCADPNode* asked = root->children.front();
    // RemoveFromParent only unlinks, so the test must delete the node itself. The new block was
    // put before the root's end block, which is why front() finds it.
    asked->RemoveFromParent();
    delete asked;
    AskFor(*root, {});
    fake.asked = 0;
    // With no items the fake has nothing to write and returns 0 as for any cancel, but here the
    // run ends with 19 instead of the 0 seen above.
    EXPECT_EQ(Run(kRunInputDati), 19);
}

TEST_F(OutputBlocks, AssignArrayEditsACopyAndKeepsItOnlyOnOk) {
    const int32_t w = IntArray(u"W", 3, {1, 2, 3});
    auto* block = Make<CCADPDlgArray>(*root, kNodoDlgArray);
    block->varCode = w;

    fake.arrayStep = 0;
    EXPECT_EQ(Run(kRunInputDati), 0);
    // The fake overwrote its bytes and returned 2, so unchanged elements show that the editor
    // never had the variable's own storage.
    EXPECT_EQ((std::vector<int32_t>{Int(w, 0), Int(w, 1), Int(w, 2)}), (std::vector<int32_t>{1, 2, 3}));

    fake.arrayStep = 10;
    EXPECT_EQ(Run(kRunInputDati), 0);
    EXPECT_EQ((std::vector<int32_t>{Int(w, 0), Int(w, 1), Int(w, 2)}), (std::vector<int32_t>{11, 12, 13}));

    SetInt(w, 0);
    EXPECT_EQ(Run(kRunDisegna), 0);
    EXPECT_EQ(Int(w, 0), 11);
    // Only the two data-input runs opened the editor; the drawing run took the 11 from the kept
    // slot.
    EXPECT_EQ(fake.arrayEdits, 2);
}

TEST_F(OutputBlocks, KeptValuesThatNoLongerFitTheirVariableAreDropped) {
    const int32_t w = IntArray(u"W", 3, {1, 2, 3});
    auto* block = Make<CCADPDlgArray>(*root, kNodoDlgArray);
    block->varCode = w;
    fake.arrayStep = 1;
    ASSERT_EQ(Run(kRunInputDati), 0);
    // One execution has kept one slot of 3 * 4 = 12 bytes.
    ASSERT_EQ(block->kept.count, 1);

    // Five elements now: the kept three-element slot is dropped, never read past its end.
    Redefine(w, treetest::VariableEntry(kVariabileIntera, 1, 1, 5), u"W");
    // The variable now takes 5 * 4 = 20 bytes against the 12 kept, so the run drops the slot,
    // still ends with 0 and leaves the zeros that Redefine stored.
    EXPECT_EQ(Run(kRunDisegna), 0);
    EXPECT_EQ(block->kept.count, 0);
    EXPECT_TRUE(block->kept.bytes.empty());
    for (int32_t e = 0; e < 5; ++e)
        EXPECT_EQ(Int(w, e), 0);

    // A data input makes a slot of the new size.
    ASSERT_EQ(Run(kRunInputDati), 0);
    EXPECT_EQ(block->kept.count, 1);
    EXPECT_EQ(block->kept.bytes.size(), 20u);
}

TEST_F(OutputBlocks, KeptTextsDroppedWhenTheTextLengthChanges) {
    const int32_t t = Variable(treetest::VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 10), u"T");
    CCADPDlgItem item;
    item.varCode = t;
    // The item is used here without a run: asking for slot 0 creates it, at two bytes per
    // character, so length 10 gives 20 bytes.
    ASSERT_NE(item.GetStoredSlot(*module, 0), nullptr);
    ASSERT_EQ(item.kept.bytes.size(), 20u);
    Redefine(t, treetest::VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 40), u"T");
    // The 20 kept bytes do not match the 80 that length 40 needs, so restoring empties the store,
    // and the next request builds a slot of the new size.
    item.RestoreStoredSlot(*module, 0);
    EXPECT_EQ(item.kept.count, 0);
    ASSERT_NE(item.GetStoredSlot(*module, 0), nullptr);
    EXPECT_EQ(item.kept.bytes.size(), 80u);
}

TEST_F(OutputBlocks, AStoredCountThatDisagreesWithTheBytesDropsTheKeptValues) {
    const int32_t a = IntVariable(u"A", 1);
    CCADPDialog block(true);
    CCADPDlgItem item;
    item.varCode = a;
    item.kept.count = 3; // three slots claimed, one stored
    item.kept.bytes = {9, 0, 0, 0};
    block.items.push_back(item);
    NodeOutStream out;
    block.SaveData(out);
    CCADPDialog loaded(true);
    NodeInStream in(out.Bytes().data(), out.Bytes().size());
    // Loading accepts the mismatch; it is the restore below that finds it.
    ASSERT_TRUE(loaded.LoadData(in, 0));

    // Slot 0 would lie within the four stored bytes and slot 2 would start at byte 8, past their
    // end. Neither may put the 9 into A, since three slots of an int32 need 12 bytes.
    for (int32_t slot : {0, 2})
        loaded.items[0].RestoreStoredSlot(*module, slot);
    EXPECT_EQ(Int(a), 1);
    EXPECT_EQ(loaded.items[0].kept.count, 0);
}

TEST_F(OutputBlocks, CodeTextsNameTheVariablesInBothLanguages) {
    ScriptedFrame frame(*module);
    const int32_t a = IntVariable(u"A"), b = IntVariable(u"B"), c = IntVariable(u"C"), d = IntVariable(u"D");
    auto* show = Make<CCADPOutput>(*root, kNodoOutput);
    show->varCode = a;
    show->text = "Valore";
    show->comment = "nota";
    auto* ask = AskFor(*root, {a, b, c});
    auto* array = Make<CCADPDlgArray>(*root, kNodoDlgArray);
    array->varCode = d;
    array->title = "Tabella";
    ShowIn(*root, &frame);

    struct Case {
        int32_t language;
        bool comments;
        const char* show;
    } cases[] = {
        {kLinguaggioC, false, "Valore A"},
        {kLinguaggioFortran, false, "Valore A"},
        {kLinguaggioC, true, "Valore A         // nota"},
        {kLinguaggioFortran, true, "Valore A          ! nota"},
    };
    // Only the show block has a comment, so the other two texts must stay the same in all four
    // cases. The Fortran mark is one character shorter and gets one more space, which lines up the
    // notes.
    for (const Case& test : cases) {
        SetProcedureLanguage(test.language);
        SetProcedureShowComments(test.comments);
        EXPECT_EQ(show->GetCodeText(), test.show);
        EXPECT_EQ(ask->GetCodeText(), "Dati (A,B,C)");
        EXPECT_EQ(array->GetCodeText(), "Tabella D");
    }
    // A fourth row is not named: the list stops after three names and ends in dots.
    ask->items.push_back(ask->items.front());
    EXPECT_EQ(ask->GetCodeText(), "Dati (A,B,C...)");
}

TEST_F(OutputBlocks, EditsMoveTheUseCountsFromTheOldVariablesToTheNewOnes) {
    const int32_t a = IntVariable(u"A"), b = IntVariable(u"B"), w = IntArray(u"W", 2, {0, 0});
    auto* show = Make<CCADPOutput>(*root, kNodoOutput);
    show->TakeEdited(module, a, "t", "c");
    EXPECT_EQ(Uses(a), 1);
    show->TakeEdited(module, b, "t2", "");
    EXPECT_EQ(Uses(a), 0);
    EXPECT_EQ(Uses(b), 1);
    EXPECT_EQ(show->text, "t2");

    auto* array = Make<CCADPDlgArray>(*root, kNodoDlgArray);
    array->TakeEdited(module, w, "Tabella", "");
    array->TakeEdited(module, w, "Tabella 2", "");
    // The second edit names the same variable, so one use is taken off and one added, and the
    // count stays at 1.
    EXPECT_EQ(Uses(w), 1);

    auto* ask = AskFor(*root, {});
    std::vector<CCADPDlgItem> items(2);
    items[0].varCode = a;
    items[1].varCode = a;
    ask->TakeEdited(module, items, "Dati", "");
    // Uses are counted per row, so two rows on A make 2.
    EXPECT_EQ(Uses(a), 2);
    items.resize(1);
    items[0].varCode = b;
    ask->TakeEdited(module, items, "Dati", "");
    EXPECT_EQ(Uses(a), 0);
    // One use of B comes from the show block's last edit and one from the single row left here;
    // both of A's went with the old rows.
    EXPECT_EQ(Uses(b), 2);
}

} // namespace

} // namespace output_blocks_test
