/*
 * Runs the store step of the modify commands on a small drawing and checks what it leaves in the
 * module, the undo buffer, the selection and the input record. A test selects objects, adds the
 * command's points, puts typed values in the record if needed and takes a snapshot before the
 * store; the step reads its input from that one shared record and leaves its result code there.
 * Successful changes are then checked for geometry and for undo and redo, refused ones for
 * equality with the snapshot. The export tests use the same path but pass a file descriptor, and
 * look at the bytes written and the messages shown.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/commands/modify_script.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/commands/tests/modify_fixture.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/style_record.h"

namespace store_modified_test {

namespace {

using modifytest::ExpectNear;
using Points = std::vector<Vettore3>;

// Starts with two horizontal lines, l1 from (0, 0) to (1, 0) and l2 from (0, 1) to (2, 1). The
// different lengths and heights let a test tell the two apart after a transform.
class StoreModified : public modifytest::ModifyFixture {
  protected:
    void SetUp() override {
        ModifyFixture::SetUp();
        l1 = AddLine({0, 0, 0}, {1, 0, 0});
        l2 = AddLine({0, 1, 0}, {2, 1, 0});
        // Adding the lines is itself a change, so the buffer is emptied; what it holds later comes
        // from the test's own steps.
        EmptyUndo();
    }
    // Point entries: picked (kind 50) unless typed is set, which makes the second one typed (33).
    void Points(const std::vector<Vettore3>& points, bool typed = false) {
        for (size_t i = 0; i < points.size(); ++i) {
            // The record carries the point to AddPointSK, so both fields must be set before the
            // call. View and model coordinates are given the same value.
            record().point = record().modelPoint = points[i];
            // Only the entry at index 1 can be typed, so the flag has no effect on a single point.
            // For a typed second point the store takes its value from rememberedValues and not
            // from the coordinates given here.
            AddPointSK(record(), typed && i == 1 ? kInputDigitato : 50, 51);
        }
    }
    // The outcome is left in record().result, which the caller has to check; nothing is asserted
    // here.
    void Store(int32_t command, int32_t copyMode) {
        record().command = command;
        record().copyMode = copyMode;
        ModifyObject_Store(document, *module, record());
    }
    int32_t l1 = 0, l2 = 0;
};

// One transform of the two lines: the points given, and where each line's two ends go.
struct Transform {
    const char* name;
    int32_t command;
    std::vector<Vettore3> points;
    bool typed;
    // Null for rows that work from picked points alone, so callers test it before the call. It
    // runs after the points are added.
    std::function<void(RecordInput&)> typedValue;
    std::vector<std::vector<Vettore3>> expected; // per line, in selection order
};

// Shared by the in-place test and the copy test, so both must reach the same coordinates. The
// quarter turn maps (x, y) to (-y, x), taking (2, 1) to (-1, 2); the mirror swaps x and y, giving
// (1, 2); the factor 2 about the origin gives (4, 2). In the typed rows the second point, (9, 9)
// or (5, 5), is deliberately unlike the typed value: the move goes by (-1, 2), so (2, 1) ends at
// (1, 3).
std::vector<Transform> Transforms() {
    return {
        {"move",
         kModTrasla,
         {{0, 0, 0}, {3, 4, 0}},
         false,
         nullptr,
         {{{3, 4, 0}, {4, 4, 0}}, {{3, 5, 0}, {5, 5, 0}}}},
        {"move typed",
         kModTrasla,
         {{0, 0, 0}, {9, 9, 0}},
         true,
         [](RecordInput& r) { r.rememberedValues.s211[0] = -1, r.rememberedValues.s211[1] = 2; },
         {{{-1, 2, 0}, {0, 2, 0}}, {{-1, 3, 0}, {1, 3, 0}}}},
        {"rotate a quarter turn",
         kModRuota,
         {{0, 0, 0}, {0, 1, 0}},
         false,
         nullptr,
         {{{0, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {-1, 2, 0}}}},
        {"mirror in y = x",
         kModSpecchio,
         {{0, 0, 0}, {1, 1, 0}},
         false,
         nullptr,
         {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 2, 0}}}},
        {"scale by a typed factor",
         kModScala,
         {{0, 0, 0}, {5, 5, 0}},
         true,
         [](RecordInput& r) { r.rememberedValues.s601 = 2; },
         {{{0, 0, 0}, {2, 0, 0}}, {{0, 2, 0}, {4, 2, 0}}}},
    };
}

TEST_F(StoreModified, TransformsMoveTheSelectionInPlaceAsOneUndoStep) {
    for (const Transform& t : Transforms()) {
        SCOPED_TRACE(t.name);
        // The fixture is torn down and rebuilt by hand so that a row does not start from the lines
        // moved by the row before it. Starting with TearDown keeps the calls paired with the SetUp
        // before the test and the TearDown after it.
        TearDown();
        SetUp();
        Select({l1, l2});
        Points(t.points, t.typed);
        if (t.typedValue) t.typedValue(record());
        // Taken once the input is complete and right before the store, so any difference found
        // later is the store's doing.
        const auto before = Snapshot();
        Store(t.command, 0);
        EXPECT_EQ(record().result, 0);
        EXPECT_EQ(Codes(), (std::vector<int32_t>{l1, l2})) << "the objects keep their codes and places";
        const int32_t lines[2] = {l1, l2};
        for (int k = 0; k < 2; ++k) {
            const auto got = WorldPoints(lines[k]);
            ExpectNear(got[0], t.expected[k][0], "start");
            ExpectNear(got[1], t.expected[k][1], "end");
        }
        EXPECT_EQ(Selected(), (std::vector<int32_t>{l1, l2}));
        ExpectUndoRedo(before);
    }
}

TEST_F(StoreModified, CopyModeAppendsTransformedCopiesThatBecomeTheSelection) {
    for (const Transform& t : Transforms()) {
        SCOPED_TRACE(t.name);
        TearDown();
        SetUp();
        Select({l1, l2});
        Points(t.points, t.typed);
        if (t.typedValue) t.typedValue(record());
        const auto l1Points = WorldPoints(l1);
        const auto before = Snapshot();
        Store(t.command, 1);
        EXPECT_EQ(record().result, 0);
        const std::vector<int32_t> codes = Codes();
        // Fatal because the copies are read at indexes 2 and 3: the sources keep the first two
        // places and the copies are appended behind them.
        ASSERT_EQ(codes.size(), 4u);
        EXPECT_EQ(Selected(), (std::vector<int32_t>{codes[2], codes[3]}));
        for (int k = 0; k < 2; ++k) {
            const auto got = WorldPoints(codes[2 + k]);
            ExpectNear(got[0], t.expected[k][0], "copy start");
            ExpectNear(got[1], t.expected[k][1], "copy end");
        }
        ExpectNear(WorldPoints(l1)[1], l1Points[1], "the source stays");
        ExpectUndoRedo(before);
    }
}

TEST_F(StoreModified, OffsetMovesTheLineToThePickedSide) {
    Select({l1});
    // The first point only gives the side: (0.5, 1) lies above the line on y = 0. The second is
    // marked typed so that the distance comes from s301, which moves the line to y = 0.5.
    Points({{0.5, 1, 0}, {0, 0, 0}}, true);
    record().rememberedValues.s301 = 0.5;
    const auto before = Snapshot();
    Store(kModOffset, 0);
    ASSERT_EQ(record().result, 0);
    const auto got = WorldPoints(l1);
    ExpectNear(got[0], {0, 0.5, 0}, "start");
    ExpectNear(got[1], {1, 0.5, 0}, "end");
    ExpectUndoRedo(before);
}

// A change that cannot be made whole leaves the module, its undo buffer and the selection as they
// were: here the second of three selected objects is gone when the store runs.
TEST_F(StoreModified, FailedStoreLeavesModuleUnchanged) {
    struct Case {
        const char* name;
        int32_t command;
        int32_t copyMode;
        int32_t result;
    };
    const Case cases[] = {
        {"move with a vanished object", kModTrasla, 0, kRisultatoStoreRifiutato},
        {"copy with a vanished object", kModTrasla, 1, kRisultatoStoreRifiutato},
        {"delete with a vanished object", kModCancella, 0, kRisultatoStoreRifiutato},
        {"stretch with a vanished object", kModStira, 0, kRisultatoStoreRifiutato},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const int32_t gone = AddLine({5, 5, 0}, {6, 6, 0});
        OggettoEspanso unused{};
        // Removes the object at place 3, the line just added after l1 and l2, while its code stays
        // in gone. unused only fills the object argument of the call.
        AccessMDOgg(document, *module, unused, 3, kAccessoElimina, 0, 0);
        // Adding and deleting the third line are changes too; without this the check for an empty
        // undo buffer could not show that the refused store left nothing.
        EmptyUndo();
        // The missing object stands between two that exist, so a valid one comes both before and
        // after the point of failure.
        Select({l1, gone, l2});
        Points({{0, 0, 0}, {3, 4, 0}});
        const auto before = Snapshot();
        const auto selection = Selected();
        Store(c.command, c.copyMode);
        EXPECT_EQ(record().result, c.result);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(TestUndoVuoto(module->undo), 1) << "no undo step is left behind";
        EXPECT_EQ(Selected(), selection);
    }
}

// A change that would give an object a value past the range of a number is one the object list
// refuses (no document could hold it): the store is refused whole with the result that makes the
// job say "numero non valido", after the first line was already changed, which is taken back.
TEST_F(StoreModified, AResultPastTheRangeOfANumberIsRefusedWholeAndChangesNothing) {
    struct Case {
        const char* name;
        int32_t command;
        int32_t copyMode;
        std::vector<Vettore3> points;
        bool typed;
        std::function<void(RecordInput&)> typedValue;
        bool circle = false; // the far object: a circle of radius 1e300 at the origin, else a line at 1e308
    };
    const auto scale = [](RecordInput& r) { r.rememberedValues.s601 = 1e9; };
    // The largest double is about 1.797e308. The move takes 1e308 to 2.5e308, the factor 1e9 takes
    // it to 1e317, and the circle's radius goes from 1e300 to 1e309, all past that limit. The same
    // changes applied to l1 stay finite, so only the far object can cause the refusal.
    const Case cases[] = {
        {"move", kModTrasla, 0, {{0, 0, 0}, {1.5e308, 0, 0}}, false, nullptr},
        {"copies of a move", kModTrasla, 1, {{0, 0, 0}, {1.5e308, 0, 0}}, false, nullptr},
        {"scale by the largest typed factor", kModScala, 0, {{0, 0, 0}, {5, 5, 0}}, true, scale},
        {"scale of a circle's radius", kModScala, 0, {{0, 0, 0}, {5, 5, 0}}, true, scale, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        geotest::Curva circle(kTipoCerchio);
        circle.Reale(kDimRiferimento, 1e300);
        // Both far objects are finite when stored; only the command pushes them out of range. The
        // circle is built for every row but added only where the row asks for it.
        const int32_t far = c.circle ? Add(circle.o) : AddLine({1e308, 0, 0}, {1.1e308, 0, 0});
        EmptyUndo();
        Select({l1, far});
        Points(c.points, c.typed);
        if (c.typedValue) c.typedValue(record());
        const auto before = Snapshot();
        Store(c.command, c.copyMode);
        EXPECT_EQ(record().result, kRisultatoValoreNonValido);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(TestUndoVuoto(module->undo), 1) << "no undo step is left behind";
        EXPECT_EQ(Selected(), (std::vector<int32_t>{l1, far}));
    }
}

TEST_F(StoreModified, CopiesAreTiedAmongThemselvesOnlyAndFollowTheirSourcesOrder) {
    const int32_t l3 = AddLine({0, 2, 0}, {1, 2, 0});
    // The ties are set in both directions, l1 with l2 and l2 with l3. As l3 is not selected,
    // copying has one tie to carry over and one to drop.
    accesstest::SetTies(*module, l1, {l2});
    accesstest::SetTies(*module, l2, {l1, l3});
    accesstest::SetTies(*module, l3, {l2});
    EmptyUndo();
    // Picked in reverse drawing order.
    Select({l2, l1});
    Points({{0, 0, 0}, {10, 0, 0}});
    const auto before = Snapshot();
    Store(kModTrasla, 1);
    const std::vector<int32_t> codes = Codes();
    ASSERT_EQ(codes.size(), 5u);
    // The three sources fill places 0 to 2, so the copies are at 3 and 4. They follow drawing
    // order although l2 was selected first.
    const int32_t c1 = codes[3], c2 = codes[4];
    ExpectNear(WorldPoints(c1)[0], {10, 0, 0}, "the copy of the first line comes first");
    ExpectNear(WorldPoints(c2)[0], {10, 1, 0}, "then the copy of the second");
    EXPECT_EQ(TieCodes(c1), (std::vector<int32_t>{c2}));
    EXPECT_EQ(TieCodes(c2), (std::vector<int32_t>{c1})) << "the tie to the line outside is not copied";
    EXPECT_EQ(TieCodes(l2), (std::vector<int32_t>{l1, l3})) << "the sources keep their ties";
    ExpectUndoRedo(before);
}

TEST_F(StoreModified, DeleteRemovesEverySelectedObjectAndEmptiesTheSelection) {
    const int32_t l3 = AddLine({0, 2, 0}, {1, 2, 0});
    const int32_t kept = AddLine({0, 3, 0}, {1, 3, 0});
    EmptyUndo();
    // Selected out of drawing order on purpose: places shift as objects are removed, so deletion
    // must find the right ones whatever order they were picked in.
    Select({l3, l1, l2});
    const auto before = Snapshot();
    Store(kModCancella, 0);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{kept}));
    EXPECT_EQ(record().selCount, 0);
    // Although three steps are recorded, the check that follows still expects the whole drawing of
    // the snapshot back.
    EXPECT_EQ(accesstest::GetInt(module->undo, 8), 3) << "one delete step per object";
    ExpectUndoRedo(before);
}

TEST_F(StoreModified, StretchMovesOnlyThePickedNodes) {
    Select({l1});
    // An entry pairs an object's code with its number of nodes, and the flags follow in the same
    // order, one byte per node: the first two belong to l1, the last two to l2. Only l1's second
    // node is picked, and the points (1, 0) and (2, 1) move it by (1, 1).
    VoceStiraOggetto list[2] = {{l1, 2}, {l2, 2}};
    uint8_t flags[4] = {0, 1, 0, 0};
    Allocate(record().stretchList, static_cast<int32_t>(sizeof list));
    std::memcpy(record().stretchList, list, sizeof list);
    Allocate(record().stretchFlags, 4);
    std::memcpy(record().stretchFlags, flags, sizeof flags);
    // Counts the entries of the list, not the bytes of the flags.
    record().stretchCount = 2;
    Points({{1, 0, 0}, {2, 1, 0}});
    const auto before = Snapshot();
    Store(kModStira, 0);
    ExpectNear(WorldPoints(l1)[0], {0, 0, 0}, "unpicked start stays");
    ExpectNear(WorldPoints(l1)[1], {2, 1, 0}, "picked end moves");
    ExpectNear(WorldPoints(l2)[1], {2, 1, 0}, "an object outside the selection stays");
    ExpectUndoRedo(before);
    // The test allocated both buffers itself, so it releases them, after the undo check and not
    // before, while the record may still refer to them.
    Deallocate(record().stretchList);
    Deallocate(record().stretchFlags);
}

TEST_F(StoreModified, SelectionCommandChangesNothingAndRecordsNoArea) {
    Select({l1});
    const auto before = Snapshot();
    Store(kModSeleziona, 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(record().areaCount, 0);
    EXPECT_EQ(TestUndoVuoto(module->undo), 1);
}

// The hook is a plain function with no place for a test object, so its findings go into globals.
// The count grows with each call, while g_rect keeps only the last rectangle.
int32_t g_invalidated = 0;
int32_t g_rect[4] = {};
void RecordRect(uint8_t*, const int32_t (&rect)[4]) {
    ++g_invalidated;
    std::memcpy(g_rect, rect, sizeof rect);
}

TEST_F(StoreModified, RecordedAreasRepaintTheOldAndNewPlaceClippedToTheWindow) {
    // The setter returns the hook it replaces, which the last line puts back for later tests. The
    // checks between are all non-fatal, so a failure does not skip that line.
    const InvalidaAreaFn previous = SetInvalidaArea(RecordRect);
    g_invalidated = 0;
    Select({l1});
    Points({{0, 0, 0}, {0.001, 0.001, 0}});
    Store(kModTrasla, 0);
    // The order matters: the store records the area of the old place, this call adds the new one,
    // and RectangleObjects_Invalida hands them to the hook and sets the count back to 0.
    RectangleObjects(document, *module, record());
    EXPECT_EQ(record().areaCount, 2) << "the old place at the store, the new one after";
    RectangleObjects_Invalida(*module, record());
    EXPECT_EQ(g_invalidated, 4) << "the two areas and the crosses of the two points";
    EXPECT_EQ(record().areaCount, 0);
    EXPECT_GE(g_rect[0], 0);
    EXPECT_LE(g_rect[2], jobtest::kWidth);
    EXPECT_LE(g_rect[3], jobtest::kHeight);
    EXPECT_LT(g_rect[0], g_rect[2]);
    SetInvalidaArea(previous);
}

// The export to a plug-in's exchange file: the selection is written from the origin point; the
// user learns how many pictures stayed behind, and a failed write refuses the store.
class StoreExport : public StoreModified {
  protected:
    // The descriptor travels in extraCode and the single point is the origin of the export.
    // targetCode, which chooses the kind of file, is left alone, so a test has to set it before
    // calling.
    void Export(int file) {
        record().subCommand = kSubEsportaScambio;
        record().extraCode = file;
        Points({{0, 0, 0}});
        Store(kModEsporta, 0);
    }
    accesstest::MessageRecorder messages;
};

// The notice names the file the user chose: the exchange file of a native export, the DXF of an
// export of the reduced kind (which only the DXF plug-in asks for).
TEST_F(StoreExport, PicturesLeftOutAreCountedForTheUser) {
    OggettoEspanso picture{};
    CreateOggettoTipo(picture, kTipoImmagine);
    const int32_t code = Add(picture);
    // The local object is released as soon as it has been added; from here on the picture is
    // reached only through its code.
    TerminateOggetto(picture);
    struct Case {
        int32_t kind;
        const char* notice;
    } cases[] = {
        {0,
         "Le immagini non possono essere esportate nel file di scambio.\nImmagini non esportate:\n1     \n"},
        {115201, "Le immagini non possono essere esportate nel DXF.\nImmagini non esportate:\n1     \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The recorder keeps its messages through both rows, so the new one is found by comparing
        // with the number seen so far.
        const size_t told = messages.texts().size();
        Select({l1, code});
        record().targetCode = c.kind;
        // mkstemp writes the chosen name over the X characters, so the path must be a writable
        // array and is made afresh for each row.
        char path[] = "/tmp/store-export-XXXXXX";
        const int file = ::mkstemp(path);
        ASSERT_GE(file, 0);
        Export(file);
        // Seeking to the end returns the file's size. The descriptor is still open after the
        // export, and closing it is left to the test.
        const off_t written = ::lseek(file, 0, SEEK_END);
        ::close(file);
        ::unlink(path);
        EXPECT_EQ(record().result, 0);
        EXPECT_GT(written, 0);
        ASSERT_EQ(messages.texts().size(), told + 1);
        EXPECT_EQ(messages.texts().back(), c.notice) << "the whole notice, and the number of pictures";
    }
}

TEST_F(StoreExport, DamagedPiecesLeftOutOfReducedRecordsAreCountedInOneMessage) {
    // Two points whose symbol kind lies outside the fifteen the reduced records know.
    std::vector<int32_t> selected{l1};
    // Both damaged points go in beside the sound line l1, so the export has something valid to
    // write and is expected to succeed, with one message for the two and not one each.
    for (int i = 0; i < 2; ++i) {
        OggettoEspanso point{};
        CreateOggettoTipo(point, kTipoPunto);
        RecordStilePunto style{};
        style.dm = 1;
        style.TY = 16;
        std::memcpy(point.fissa + 128, &style, sizeof style);
        selected.push_back(Add(point));
        TerminateOggetto(point);
    }
    Select(selected);
    record().targetCode = 115201;
    char path[] = "/tmp/store-export-XXXXXX";
    const int file = ::mkstemp(path);
    ASSERT_GE(file, 0);
    Export(file);
    ::close(file);
    ::unlink(path);
    EXPECT_EQ(record().result, 0);
    ASSERT_EQ(messages.texts().size(), 1u);
    // Finding the text at position 0 means that the message starts with it; the number is looked
    // for separately, at the start of a line.
    EXPECT_EQ(messages.texts()[0].rfind("Alcuni dati del disegno sono danneggiati", 0), 0u)
        << messages.texts()[0];
    EXPECT_NE(messages.texts()[0].find("\n2"), std::string::npos) << messages.texts()[0];
}

TEST_F(StoreExport, AFailedWriteIsToldAndRefusesTheStore) {
    Select({l1, l2});
    const auto before = Snapshot();
    // On Linux this device can be opened for writing, but writes to it fail as if the disk were
    // full. The failure therefore comes during the export and not when the file is opened.
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    Export(full);
    ::close(full);
    EXPECT_EQ(record().result, kRisultatoStoreRifiutato);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Errore di scrittura del file di scambio. Esportazione non eseguita.");
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(StoreExport, TheFileKindOfTheJobChoosesNativeOrReducedRecords) {
    struct Case {
        int32_t kind;
        const char* present;
        const char* absent;
    } cases[] = {{0, "\r\nPT\r\n", "\r\nx2 "}, {115201, "\r\nx2 ", "\r\nPT\r\n"}};
    for (const Case& c : cases) {
        Select({l1});
        record().targetCode = c.kind;
        char path[] = "/tmp/store-export-XXXXXX";
        const int file = ::mkstemp(path);
        ASSERT_GE(file, 0);
        Export(file);
        std::string text(static_cast<size_t>(::lseek(file, 0, SEEK_END)), '\0');
        // pread reads from offset 0 whatever the file position is, which the size query has just
        // moved to the end.
        ASSERT_EQ(::pread(file, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
        ::close(file);
        ::unlink(path);
        EXPECT_NE(text.find(c.present), std::string::npos) << c.kind << "\n" << text;
        EXPECT_EQ(text.find(c.absent), std::string::npos) << c.kind << "\n" << text;
    }
}

} // namespace

} // namespace store_modified_test
