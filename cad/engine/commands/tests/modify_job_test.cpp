/*
 * Plays the user's side of the modification commands: it sends start, mouse, number and dialog
 * events to ModifyObject and checks the prompts, the answers and the objects left in the module.
 * Most tests start a command, fill the selection by Preselect or by clicks, close it with the
 * right button and then give points. Answers pass through Follow, which runs the routine again for
 * as long as it asks and copies each undo step it hands on into lastStep. ExpectUndoRedo applies
 * that copy backwards and forwards and compares whole snapshots of the module. The input record
 * and the event are shared by all these calls, and Start zeroes the record, so selections and
 * typed values have to be set after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "cad/engine/commands/cursor_point.h"
#include "cad/engine/commands/display_order.h"
#include "cad/engine/commands/job_routines.h"
#include "cad/engine/commands/modify_job.h"
#include "cad/engine/commands/modify_script.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/sequence_copies.h"
#include "cad/engine/commands/tests/modify_fixture.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/grc_access.h"
#include "platform/core/pointer_ids.h"

namespace modify_job_test {

namespace {

using modifytest::ExpectNear;
constexpr double kPi = std::numbers::pi;

// The objects lie inside the 400 x 300 pixel window (about 0.106 x 0.079 world units).
constexpr Vettore3 kA0{0.01, 0.01, 0}, kA1{0.05, 0.01, 0}, kB0{0.01, 0.03, 0}, kB1{0.07, 0.03, 0};

class ModifyJob : public modifytest::ModifyFixture {
  protected:
    // Lines a and b are stored directly, not through the job, so the undo block is emptied
    // afterwards. Otherwise the step a command hands on could also hold the creation of the lines,
    // and undo would go back further than the test's snapshot.
    void SetUp() override {
        ModifyFixture::SetUp();
        ValoriPRO().aperturaPick = 0.002;
        a = AddLine(kA0, kA1);
        b = AddLine(kB0, kB1);
        EmptyUndo();
        steps = 0;
        lastStep.clear();
    }
    void TearDown() override {
        // A test may stop while its command still waits for input, as the one that only opens a
        // selection window does. The end event lets the routine give up its selection list and
        // point buffer before the base classes free what is left and terminate the document.
        if (record().jobKind == kJobModify && record().objectBuilt.fissa) Send(ModifyObject, kJobEventEnd, 0);
        ModifyFixture::TearDown();
    }
    // Runs the routine again while it asks (8) and keeps every undo step handed on (41).
    int32_t Follow(int32_t answer) {
        // Two answers lead to another run, and the second of them also hands on an undo step. Any
        // other answer, such as finished, go on or selected, ends the loop and goes back to the
        // test.
        while (answer == kJobAnswerRunAgain || answer == kJobAnswerModuleChanged) {
            if (answer == kJobAnswerModuleChanged) {
                ++steps;
                // The event's parameter carries an identifier for the block, not its address, and
                // the block has to be the module's own undo buffer.
                void* undo = platform::PointerFromId(static_cast<uint32_t>(job.param));
                EXPECT_EQ(undo, module->undo);
                if (undo) {
                    // The first integer of the block is the number of bytes in use. The copy is
                    // made before the routine runs again, because the job leaves the module's
                    // buffer empty once it has finished.
                    const int32_t used = accesstest::GetInt(undo, 0);
                    lastStep.assign(static_cast<uint8_t*>(undo), static_cast<uint8_t*>(undo) + used);
                }
            }
            answer = Send(ModifyObject, 0, 0);
        }
        return answer;
    }
    int32_t Start(int32_t command, int32_t sub = 0) {
        // Zeroing drops any pointers the record still holds without freeing them, so an earlier
        // command must have ended before the next Start.
        bytes.assign(sizeof(RecordInput), 0);
        return Follow(Send(ModifyObject, kJobEventStart, command, 0, 0, sub));
    }
    // The selection as picks would have left it (the pick itself is the selection list's).
    void Preselect(const std::vector<int32_t>& codes) {
        // Call this after Start, which would wipe the list. The codes go in one by one in the
        // order given.
        for (int32_t code : codes) {
            ElementoSelezione entry{};
            entry.stato = kSelInsieme1;
            entry.codice = code;
            SelectListAggiungi(record(), entry);
        }
    }
    int32_t Right() { return Follow(Send(ModifyObject, kJobEventMouse, kMouseRight, 5, 5)); }
    // The point is written before each of the two events, so the confirming one reads p whatever
    // the first left in the record. Commands that take a value read it from rememberedValues,
    // which the test fills just before this call.
    int32_t Typed(Vettore3 p) {
        record().point = record().modelPoint = p;
        Send(ModifyObject, kJobEventNumbers, kNumbersCommitted);
        record().point = record().modelPoint = p;
        return Follow(Send(ModifyObject, kJobEventNumbers, kNumbersConfirmed));
    }
    int32_t MoveTo(Vettore3 p) {
        int32_t x, y;
        PixelOf(p.x, p.y, x, y);
        return Follow(Send(ModifyObject, kJobEventMouse, kMouseMove, x, y));
    }
    // The pointer is moved to the pixel first, as a real mouse would be, and only the answer to
    // the press is followed. A click lands on a whole pixel, about 0.00026 world units wide, so
    // the point the job gets can differ slightly from p.
    int32_t ClickAt(Vettore3 p) {
        int32_t x, y;
        PixelOf(p.x, p.y, x, y);
        Send(ModifyObject, kJobEventMouse, kMouseMove, x, y);
        return Follow(Send(ModifyObject, kJobEventMouse, kMouseLeft, x, y));
    }
    // Undo of the last step handed on restores `before`; redo gives the result again.
    void ExpectUndoRedo(const std::vector<uint8_t>& before) {
        // The base class version takes the step from the module's buffer; here the job has already
        // emptied that, so the saved copy is used. Only the last step is undone, so `before` must
        // be the state just ahead of it. On return the module holds the changed state again.
        ASSERT_FALSE(lastStep.empty());
        const std::vector<uint8_t> after = Snapshot();
        const auto redo = accesstest::Apply(document, *module, lastStep);
        EXPECT_EQ(Snapshot(), before) << "undo restores the module";
        accesstest::Apply(document, *module, redo);
        EXPECT_EQ(Snapshot(), after) << "redo gives the change again";
    }
    // The flag lives in the view record, so it survives the zeroing in Start, but SetUp creates a
    // new view and loses it.
    void SetCopyDefault(int32_t on) { grc::SetInt(grc, grc::Stored(kGRCCopiaPredefinita), on); }

    int32_t a = 0, b = 0;
    // Counts the undo steps since SetUp. Start does not reset it, so a test that runs several
    // commands on one module must do so itself.
    int32_t steps = 0;
    std::vector<uint8_t> lastStep;
};

// One stream: the command, the typed value its value step reads, the two points, and where the
// two lines' ends go.
struct Stream {
    const char* name;
    int32_t command;
    bool copy;
    // Writes the value into the zeroed record after the base point has been given, so components
    // it leaves out stay as the command left them.
    std::function<void(RecordInput&)> typedValue;
    // For each of the two lines its start and end; with copy set these are the ends of the copies,
    // not of the originals.
    std::vector<std::vector<Vettore3>> expected;
};

TEST_F(ModifyJob, TransformStreamsStoreOneUndoStepAndFinish) {
    // The base point is kA0 (0.01, 0.01) throughout. Rotating by 90 degrees takes b's end (0.07,
    // 0.03), which lies 0.06 right and 0.02 up, to 0.02 left and 0.06 up, giving (-0.01, 0.07).
    // The mirror axis is the vertical x = 0.01, so x = 0.05 becomes -0.03. Scaling by 0.5 halves
    // the distances from the base, so (0.07, 0.03) becomes (0.04, 0.02).
    const std::vector<Stream> streams = {
        {"move",
         kModTrasla,
         false,
         [](RecordInput& r) { r.rememberedValues.s211[0] = 0.02; },
         {{{0.03, 0.01, 0}, {0.07, 0.01, 0}}, {{0.03, 0.03, 0}, {0.09, 0.03, 0}}}},
        {"rotate",
         kModRuota,
         false,
         [](RecordInput& r) { r.rememberedValues.s401 = kPi / 2; },
         {{{0.01, 0.01, 0}, {0.01, 0.05, 0}}, {{-0.01, 0.01, 0}, {-0.01, 0.07, 0}}}},
        {"mirror",
         kModSpecchio,
         false,
         [](RecordInput& r) { r.rememberedValues.s402 = kPi / 2; },
         {{{0.01, 0.01, 0}, {-0.03, 0.01, 0}}, {{0.01, 0.03, 0}, {-0.05, 0.03, 0}}}},
        {"scale",
         kModScala,
         false,
         [](RecordInput& r) { r.rememberedValues.s601 = 0.5; },
         {{{0.01, 0.01, 0}, {0.03, 0.01, 0}}, {{0.01, 0.02, 0}, {0.04, 0.02, 0}}}},
        {"move copies",
         kModTrasla,
         true,
         [](RecordInput& r) { r.rememberedValues.s211[1] = 0.04; },
         {{{0.01, 0.05, 0}, {0.05, 0.05, 0}}, {{0.01, 0.07, 0}, {0.07, 0.07, 0}}}},
    };
    for (const Stream& s : streams) {
        SCOPED_TRACE(s.name);
        // The framework has already run SetUp once and will run TearDown once more at the end, so
        // this pair gives each stream a new document while keeping the calls balanced.
        TearDown();
        SetUp();
        SetCopyDefault(s.copy ? 1 : 0);
        const auto before = Snapshot();
        EXPECT_EQ(Start(s.command), kJobAnswerGoOn);
        EXPECT_EQ(record().promptId, 10302);
        Preselect({a, b});
        EXPECT_EQ(Right(), kJobAnswerGoOn);
        EXPECT_EQ(record().inputKind, kInputPoint);
        EXPECT_EQ(Typed(kA0), kJobAnswerGoOn);
        EXPECT_EQ(record().objectPreview, 1) << "the selection follows the pointer";
        s.typedValue(record());
        // The typed value decides the result, not this point: the move shifts by 0.02 in x,
        // although the point lies 0.08 away from the base in both directions.
        EXPECT_EQ(Typed({0.09, 0.09, 0}), kJobAnswerFinished);
        EXPECT_EQ(steps, 1);
        const std::vector<int32_t> codes = Codes();
        ASSERT_EQ(codes.size(), s.copy ? 4u : 2u);
        for (int k = 0; k < 2; ++k) {
            // Copies are stored behind the originals, so with four codes the copies of a and b are
            // at indexes 2 and 3.
            const auto got = WorldPoints(codes[(s.copy ? 2 : 0) + k]);
            ExpectNear(got[0], s.expected[k][0], "start");
            ExpectNear(got[1], s.expected[k][1], "end");
        }
        EXPECT_EQ(TestUndoVuoto(module->undo), 1) << "the job leaves an empty buffer behind";
        EXPECT_EQ(grc::Int(grc, kGRCComandoInCorso), 0);
        ExpectUndoRedo(before);
    }
}

// Deleting needs no point, so the right button that closes the selection also stores, and the
// single undo step must bring b back at its old place.
TEST_F(ModifyJob, DeleteStoresAtTheRightButton) {
    const auto before = Snapshot();
    Start(kModCancella);
    Preselect({b});
    EXPECT_EQ(Right(), kJobAnswerFinished);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{a}));
    ExpectUndoRedo(before);
}

TEST_F(ModifyJob, RightButtonWithNothingSelectedEndsWithoutStoring) {
    const auto before = Snapshot();
    Start(kModTrasla);
    EXPECT_EQ(Right(), kJobAnswerFinished);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ModifyJob, EscapeFreesTheCommandAndTheXorPreviewLeavesNoTrace) {
    Start(kModTrasla);
    Preselect({a, b});
    Right();
    Typed(kA0);
    // Taken after the base point but before any pointer move, so no preview is on the raster yet.
    // The second move must erase the first preview before drawing its own, and the end event must
    // erase the last one, or the full raster comparison fails.
    const auto pixels = Pixels();
    MoveTo({0.03, 0.05, 0});
    EXPECT_EQ(record().previewShown, 1);
    MoveTo({0.04, 0.02, 0});
    EXPECT_EQ(Send(ModifyObject, kJobEventEnd, 0), kJobAnswerFinished);
    EXPECT_EQ(Pixels(), pixels);
    EXPECT_EQ(record().selList, nullptr);
    EXPECT_EQ(record().pointBuffer, nullptr);
    EXPECT_EQ(steps, 0);
}

TEST_F(ModifyJob, RotateInAPlaneViewAsksTheAngleRightAfterTheCentre) {
    Start(kModRuota);
    Preselect({a});
    Right();
    EXPECT_EQ(record().promptId, 11455);
    Typed(kA0);
    EXPECT_EQ(record().promptId, 11456) << "no axis direction in a two-dimensional view";
}

TEST_F(ModifyJob, StretchMovesTheNodesPickedByWindow) {
    Start(kModStira);
    Preselect({a});
    Right();
    EXPECT_EQ(record().promptId, 10310);
    // A click on empty space starts a node window; the window job hands its corners back.
    ClickAt({0.09, 0.07, 0});
    ASSERT_EQ(record().inputKind, kInputWindow);
    // The test stands in for the window job here: it leaves the mode and both corners in the view
    // record, and the next mouse event makes the command read them and return to picking.
    grc::SetInt(grc, kGRCModoFinestraSelezione, 2);
    // The window spans x 0.04 to 0.06 and y 0 to 0.02, so it holds a's end (0.05, 0.01) but not
    // its start (0.01, 0.01).
    const double first[2] = {0.04, 0.0}, second[2] = {0.06, 0.02};
    grc::Put(grc, kGRCPrimoVerticeSelezione, first);
    grc::Put(grc, kGRCSecondoVerticeSelezione, second);
    Follow(Send(ModifyObject, kJobEventMouse, kMouseMove, 0, 0));
    EXPECT_EQ(record().inputKind, kInputPick);
    EXPECT_EQ(Right(), kJobAnswerGoOn);
    EXPECT_EQ(record().promptId, 11454);
    const auto before = Snapshot();
    Typed(kA1);
    // Stretch reads its displacement from s212, where move reads s211; 0.02 in y takes the end
    // from 0.01 to 0.03.
    record().rememberedValues.s212[1] = 0.02;
    EXPECT_EQ(Typed({0.05, 0.03, 0}), kJobAnswerFinished);
    const auto got = WorldPoints(a);
    ExpectNear(got[0], kA0, "the start outside the window stays");
    ExpectNear(got[1], {0.05, 0.03, 0}, "the end inside the window moves");
    ExpectUndoRedo(before);
}

TEST_F(ModifyJob, PickedObjectsAreMovedAfterTheRightButton) {
    const auto before = Snapshot();
    Start(kModTrasla);
    // Each click adds one object and the list keeps the click order. The command goes on picking
    // until the right button, unlike the offset, which takes a single pick.
    ClickAt({0.03, 0.01, 0});
    ClickAt({0.04, 0.03, 0});
    EXPECT_EQ(Selected(), (std::vector<int32_t>{a, b}));
    Right();
    Typed(kA0);
    record().rememberedValues.s211[0] = 0.01;
    EXPECT_EQ(Typed({0.02, 0.01, 0}), kJobAnswerFinished);
    ExpectNear(WorldPoints(a)[0], {0.02, 0.01, 0}, "first line");
    ExpectNear(WorldPoints(b)[1], {0.08, 0.03, 0}, "second line");
    ExpectUndoRedo(before);
}

TEST_F(ModifyJob, ClickOnEmptySpaceStartsASelectionWindow) {
    Start(kModTrasla);
    // The point is inside the view but 0.04 above the higher line, so the click finds nothing to
    // pick.
    ClickAt({0.09, 0.07, 0});
    EXPECT_EQ(record().inputKind, kInputWindow);
    EXPECT_EQ(record().selCount, 0);
}

TEST_F(ModifyJob, OffsetOfThePickedLineGoesToThePositionSide) {
    const auto before = Snapshot();
    Start(kModOffset);
    EXPECT_EQ(record().promptId, 10301);
    ClickAt({0.03, 0.01, 0});
    EXPECT_EQ(record().promptId, 11457) << "one pick is enough";
    Typed({0.03, 0.02, 0});
    EXPECT_EQ(record().promptId, 11458);
    // The position point only chooses the side: y = 0.02 is above the line at 0.01. The distance
    // is this value, giving y = 0.015; had the last point set it, the line would have ended at
    // 0.025.
    record().rememberedValues.s301 = 0.005;
    EXPECT_EQ(Typed({0.03, 0.025, 0}), kJobAnswerFinished);
    ExpectNear(WorldPoints(a)[0], {0.01, 0.015, 0}, "start");
    ExpectNear(WorldPoints(a)[1], {0.05, 0.015, 0}, "end");
    ExpectUndoRedo(before);
}

TEST_F(ModifyJob, ExplodeStoresAtThePick) {
    geotest::Curva rectangle(kTipoRettangolo, {0.06, 0.05, 0});
    rectangle.Reale(96, 0.02);
    rectangle.Reale(104, 0.01);
    const int32_t code = Add(rectangle.o);
    EmptyUndo();
    const auto before = Snapshot();
    Start(kModEsplodi);
    // The click falls on the middle of the rectangle's lower side, which runs from (0.06, 0.05) to
    // (0.08, 0.05).
    EXPECT_EQ(ClickAt({0.07, 0.05, 0}), kJobAnswerFinished);
    EXPECT_EQ(steps, 1);
    const auto codes = Codes();
    // The two lines stay and the rectangle gives way to its four sides, which follow from index 2.
    ASSERT_EQ(codes.size(), 6u);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 0);
    ExpectNear(WorldPoints(codes[2])[1], {0.08, 0.05, 0}, "first side");
    ExpectUndoRedo(before);
}

TEST_F(ModifyJob, SelectCommandAnswersThePickedCodesAndChangesNothing) {
    const auto before = Snapshot();
    Start(kModSeleziona, kSubSelezionaUno);
    EXPECT_EQ(ClickAt({0.04, 0.03, 0}), kJobAnswerSelected);
    ASSERT_EQ(job.resultBlockBytes, 4);
    EXPECT_EQ(static_cast<const int32_t*>(job.resultBlock)[0], b);
    // Follow stops at the selected answer so that the codes can be read from the result block; the
    // test then runs the routine once more itself to let the command finish.
    EXPECT_EQ(Follow(Send(ModifyObject, 0, 0)), kJobAnswerFinished);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(steps, 0);
}

// Copy mode with the repeat key held: after each store the command stands again at its arrival
// point, on the copies just made, so every further point stores one more set of copies.
TEST_F(ModifyJob, CopyWithTheRepeatKeyCopiesTheCopiesAtEveryFurtherPoint) {
    SetCopyDefault(1);
    // The lists are numbered from 401, so number 406 is at index 5. It is saved and put back
    // because the test replaces its first entry and its count.
    ListaCodici& table = document.liste[406 - 401];
    const ListaCodici saved = table;
    table.numero = 1;
    table.codici[0] = kOpzioneModifica1 | (1 << 24);
    Start(kModTrasla);
    Preselect({a});
    Right();
    Typed(kA0);
    ValoriPRO().ctrlPremuto = 1;
    record().rememberedValues.s211[0] = 0.01;
    EXPECT_EQ(Typed({0.02, 0.01, 0}), kJobAnswerGoOn);
    EXPECT_EQ(record().promptId, 11459) << "the arrival point again";
    EXPECT_EQ(record().inputKind, kInputPoint);
    record().rememberedValues.s211[0] = 0.01;
    // The second shift starts from the first copy: 0.01 + 0.01 = 0.02, then 0.02 + 0.01 = 0.03.
    // Copying the original again would have put this copy at 0.02 too.
    EXPECT_EQ(Typed({0.03, 0.01, 0}), kJobAnswerGoOn);
    // The key state is not part of the input record, so it is cleared by hand before the right
    // button ends the command.
    ValoriPRO().ctrlPremuto = 0;
    table = saved;
    EXPECT_EQ(Right(), kJobAnswerFinished);
    EXPECT_EQ(steps, 2);
    const auto codes = Codes();
    ASSERT_EQ(codes.size(), 4u);
    ExpectNear(WorldPoints(codes[2])[0], {0.02, 0.01, 0}, "first copy");
    ExpectNear(WorldPoints(codes[3])[0], {0.03, 0.01, 0}, "the copy of the copy");
}

TEST_F(ModifyJob, SequenceStoresItsCopiesAfterTheDialogTheObjectsAndThreePoints) {
    const auto before = Snapshot();
    Start(kModSequenza);
    ASSERT_EQ(record().inputKind, kInputSequenceDialog);
    ASSERT_GE(record().auxBufferBytes, static_cast<int32_t>(sizeof(SequenceData)));
    SequenceData data{};
    data.kind = 1;
    data.serie[0].count = 2;
    data.serie[0].flags = 1;
    data.serie[0].step[1] = 0.01;
    // Fills the buffer as the dialog would have done; the size check above keeps the copy within
    // it.
    std::memcpy(record().auxBuffer, &data, sizeof data);
    Follow(Send(ModifyObject, kJobEventDialogOk, 0));
    Preselect({a});
    Right();
    Typed({0, 0, 0});
    Typed({0, 0, 0});
    MoveTo({0.02, 0.04, 0});
    EXPECT_EQ(record().previewShown, 1);
    Typed({0.02, 0.02, 0});
    EXPECT_EQ(steps, 1);
    const std::vector<int32_t> codes = Codes();
    // The copies are stored directly behind their original, between a and b, not at the end of the
    // module.
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes[0], a);
    EXPECT_EQ(codes[3], b);
    for (int32_t k = 1; k <= 2; ++k) {
        const std::vector<Vettore3> got = WorldPoints(codes[static_cast<size_t>(k)]);
        // The third point lies (0.02, 0.02) from the first two, which shifts the first copy; the
        // second adds one step of 0.01 in y. The starts therefore land at (0.03, 0.03) and (0.03,
        // 0.04).
        const double y = 0.02 + 0.01 * (k - 1);
        ExpectNear(got[0], {kA0.x + 0.02, kA0.y + y, 0}, "start of a copy");
        ExpectNear(got[1], {kA1.x + 0.02, kA1.y + y, 0}, "end of a copy");
    }
    ExpectUndoRedo(before);
}

TEST_F(ModifyJob, DisplayOrderMovesThePickedObjectBehindAll) {
    const auto before = Snapshot();
    Start(kModOrdine, kSubDietroATutti);
    Preselect({b});
    Right();
    EXPECT_EQ(steps, 1);
    // Codes follow the drawing order, so the object behind all the others comes first.
    EXPECT_EQ(Codes(), (std::vector<int32_t>{b, a}));
    ExpectUndoRedo(before);
}

// A square surface of side 0.02, its frame's origin at a corner.
const std::vector<Vettore3> kSquare = {{0, 0, 0}, {0.02, 0, 0}, {0.02, 0.02, 0}, {0, 0.02, 0}};

TEST_F(ModifyJob, JoinPicksTheReceivingSurfaceThenTheOthersAndStoresAtTheRightButton) {
    // The surfaces share the edge x = 0.04, so the clicks below go to the outer edges x = 0.02 and
    // x = 0.06, where only one of them can be picked. The first pick keeps its code and the second
    // object disappears.
    const int32_t first = AddSurface(kSquare, {{1, 2, 3, 4}}, {0.02, 0.04, 0});
    const int32_t second = AddSurface(kSquare, {{1, 2, 3, 4}}, {0.04, 0.04, 0});
    EmptyUndo();
    const auto before = Snapshot();
    EXPECT_EQ(Start(kModCambia), kJobAnswerGoOn);
    ClickAt({0.02, 0.05, 0});
    EXPECT_EQ(Selected(), (std::vector<int32_t>{first}));
    ClickAt({0.06, 0.05, 0});
    EXPECT_EQ(Selected(), (std::vector<int32_t>{first, second}));
    EXPECT_EQ(Right(), kJobAnswerFinished);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{a, b, first}));
    ExpectUndoRedo(before);
}

TEST_F(ModifyJob, AttachPicksTheObjectItsThreeNodesAndTheObjectsToHang) {
    const int32_t target = AddSurface(kSquare, {{1, 2, 3, 4}}, {0.02, 0.04, 0});
    EmptyUndo();
    const auto before = Snapshot();
    EXPECT_EQ(Start(kModAttacca), kJobAnswerGoOn);
    ClickAt({0.02, 0.05, 0});
    EXPECT_EQ(Selected(), (std::vector<int32_t>{target}));
    // Origin on the fourth corner, x axis on the third, y direction on the first.
    for (Vettore3 node : {Vettore3{0.02, 0.06, 0}, Vettore3{0.04, 0.06, 0}, Vettore3{0.02, 0.04, 0}})
        ClickAt(node);
    ClickAt({0.03, 0.01, 0});
    EXPECT_EQ(Selected(), (std::vector<int32_t>{target, a}));
    EXPECT_EQ(Right(), kJobAnswerFinished);
    EXPECT_EQ(steps, 1);
    OggettoEspanso o = Expand(a);
    ASSERT_EQ(o.numLegami, 1);
    // Copied out before the expanded object is terminated, because the checks below still read it.
    // The tie is held by the hung line, not by the surface.
    const VoceLegame tie = LegameOggetto(o, 1);
    TerminateOggetto(o);
    EXPECT_EQ(tie.tipo, kLegameAppeso);
    EXPECT_EQ(tie.codice, target);
    // Nodes are numbered from 1 in the order of kSquare: (0.02, 0.06) is the fourth corner, (0.04,
    // 0.06) the third and (0.02, 0.04) the first.
    EXPECT_EQ((std::vector<int32_t>{tie.nodo1, tie.nodo2, tie.nodo3}), (std::vector<int32_t>{4, 3, 1}));
    ExpectUndoRedo(before);
}

TEST_F(ModifyJob, CommandsNotCarriedOutEndAtOnce) {
    for (int32_t command : {kModProprieta, kModIncolla}) {
        EXPECT_EQ(Start(command), kJobAnswerFinished) << command;
    }
}

} // namespace

namespace {

// The cutting commands driven by the user's clicks, with a third line crossing the first's
// extension at x = 0.06 (from y = 0 to 0.05); each stream stores one undo step and leaves the lines given.
struct CutStream {
    const char* name;
    int32_t command;
    int32_t sub;
    std::vector<Vettore3> clicks; // a null point stands for a right click
    std::vector<std::vector<Vettore3>> expected; // every line of the module, in drawing order
};

TEST_F(ModifyJob, CuttingStreamsStoreOneUndoStepFromClicks) {
    // Only x is compared with this marker, so a real click must not have x = -1.
    const Vettore3 right{-1, -1, -1};
    // A break point on the pixel grid, where a click lands exactly.
    const Vettore3 cut{113 * jobtest::kPixel, 0.01, 0};
    // The corner lengthens a from 0.05 to 0.06 and keeps the clicked upper part of the third line.
    // The break puts the new piece right behind a. Trim and extend first pick the third line as
    // edge and close that choice with the right button; the next click then marks the part of b
    // beyond 0.06 to remove, or the end of a to lengthen.
    const std::vector<CutStream> streams = {
        {"corner", kModCima, 0, {{0.03, 0.01, 0}, {0.06, 0.025, 0}},
         {{kA0, {0.06, 0.01, 0}}, {kB0, kB1}, {{0.06, 0.01, 0}, {0.06, 0.05, 0}}}},
        {"break at one point", kModSpezza, kSubSpezza1, {{0.02, 0.01, 0}, cut},
         {{kA0, cut}, {cut, kA1}, {kB0, kB1}, {{0.06, 0.0, 0}, {0.06, 0.05, 0}}}},
        {"trim at the edge", kModTaglia, 0, {{0.06, 0.045, 0}, right, {0.065, 0.03, 0}},
         {{kA0, kA1}, {kB0, {0.06, 0.03, 0}}, {{0.06, 0.0, 0}, {0.06, 0.05, 0}}}},
        {"extend to the boundary", kModEstendi, 0, {{0.06, 0.045, 0}, right, {0.04, 0.01, 0}},
         {{kA0, {0.06, 0.01, 0}}, {kB0, kB1}, {{0.06, 0.0, 0}, {0.06, 0.05, 0}}}},
    };
    const int32_t c = AddLine({0.06, 0.0, 0}, {0.06, 0.05, 0});
    EmptyUndo();
    const std::vector<uint8_t> start = Snapshot();
    for (const CutStream& s : streams) {
        SCOPED_TRACE(s.name);
        steps = 0;
        Start(s.command, s.sub);
        for (const Vettore3& p : s.clicks)
            if (p.x == right.x)
                Right();
            else
                ClickAt(p);
        EXPECT_EQ(steps, 1);
        const auto codes = Codes();
        ASSERT_EQ(codes.size(), s.expected.size());
        for (size_t i = 0; i < codes.size(); ++i) {
            const auto ends = WorldPoints(codes[i]);
            ExpectNear(ends[0], s.expected[i][0], "start");
            ExpectNear(ends[1], s.expected[i][1], "end");
        }
        ExpectUndoRedo(start);
        // Back to the three lines for the next stream.
        accesstest::Apply(document, *module, lastStep);
        // Every stream's expected lines assume the three starting lines, so the test stops here if
        // the undo did not bring back exactly that state.
        ASSERT_EQ(Snapshot(), start);
        // The answer to the last click is not checked, so the command may still be waiting; it is
        // ended before the next Start zeroes its record.
        if (record().jobKind == kJobModify && record().objectBuilt.fissa) Send(ModifyObject, kJobEventEnd, 0);
    }
    (void)c;
}

} // namespace

} // namespace modify_job_test
