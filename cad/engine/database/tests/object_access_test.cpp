/*
 * Drives insertion, replacement, deletion and moving of objects in a module, and checks the
 * resulting object order, counters and undo records. Many tests empty the undo buffer with
 * TakeUndo so that only their own steps are counted, make a change, then read the record or
 * compare two Snapshots. In a record the integer at offset 8 is the number of steps, which start
 * at offset 12. Apply carries out a record and returns the one that reverses it.
 */
#include "cad/engine/database/object_access.h"

#include <gtest/gtest.h>

#include <limits>

#include "cad/engine/database/use_counters.h"
#include "cad/engine/database/view_record.h"
#include "object_access_test_support.h"
#include "testsupport/fatal_recorder.h"

namespace object_access_test {

using namespace accesstest;

namespace {

struct ObjectAccess : ::testing::Test {
    // The defaults append the line; pos counts from 1 and serves the placements before and after.
    // Returns the new object's code, which stays with it when its position changes.
    int32_t Add(RecordModulo& m, double x, int32_t pos = 0, int32_t placement = kInserisciInFondo) {
        Oggetto o(kTipoRetta);
        SetFrame(o.o, x, 0, 0);
        SetStyle(o.o, kIndiceLinea, 1);
        return d.Insert(m, o.o, pos, placement);
    }
    Documento d;
};

// Positions refer to the order at each call: a, then a b, then c a b, and inserting e before
// position 2 gives c e a b.
TEST_F(ObjectAccess, InsertPlacementsPutTheObjectWhereAsked) {
    RecordModulo& m = *d.drawing;
    const int32_t a = Add(m, 1, 0, kInserisciInFondo);
    EXPECT_EQ(Codes(m), (std::vector<int32_t>{a}));
    const int32_t b = Add(m, 2, 1, kInserisciDopo);  // after the last: appended
    const int32_t c = Add(m, 3, 1, kInserisciPrima); // drawn first
    const int32_t e = Add(m, 4, 2, 7);               // unknown placement acts as "before"
    EXPECT_EQ(Codes(m), (std::vector<int32_t>{c, e, a, b}));
    EXPECT_NE(a, b);
}

TEST_F(ObjectAccess, InsertStampsTheChangeTickAndRecordsOneStep) {
    RecordModulo& m = *d.drawing;
    m.tickModifica = INT32_MIN;
    Add(m, 1);
    EXPECT_GT(m.tickModifica, INT32_MIN);
    const auto record = TakeUndo(m);
    EXPECT_EQ(GetInt(record.data(), 8), 1);
    EXPECT_EQ(GetInt(record.data(), 12), 1);
}

TEST_F(ObjectAccess, ReplaceKeepsPositionAndRecordsRemovedThenInserted) {
    RecordModulo& m = *d.drawing;
    Add(m, 1);
    const int32_t b = Add(m, 2);
    Add(m, 3);
    TakeUndo(m);
    Oggetto circle(kTipoCerchio);
    // The replacement carries the code of the object it replaces, so position 2 still answers to
    // b.
    circle.o.codice = b;
    AccessMDOgg(d.doc, m, circle.o, 2, kAccessoSostituisci, 0, 0);
    EXPECT_EQ(Descriptor(m, 2).codice, b);
    EXPECT_EQ(Descriptor(m, 2).tipo, kTipoCerchio);
    const auto record = TakeUndo(m);
    ASSERT_EQ(GetInt(record.data(), 8), 2);
    // The sign of a step's first integer tells its kind: -2 is a removal at position 2, and 2 an
    // insertion there.
    EXPECT_EQ(GetInt(record.data(), 12), -2);
    // Steps vary in length: a fixed part of kDimPassoOggetto bytes, then as many bytes as the
    // integer at offset 16 says. The second step starts right after them.
    EXPECT_EQ(GetInt(record.data(), 12 + kDimPassoOggetto + GetInt(record.data(), 16)), 2);
}

// An object that no document may hold (here a length past the range of a number, as a scaled or
// typed value can give) is refused by insert and replace alike, counted as refused, and leaves the
// module, its counters and its undo buffer as they were; the same object made whole is stored.
TEST_F(ObjectAccess, ObjectNoDocumentMayHoldIsRefusedAndChangesNothing) {
    RecordModulo& m = *d.drawing;
    const int32_t a = Add(m, 1);
    TakeUndo(m);
    const auto before = Snapshot(m);
    const auto tick = m.tickModifica;
    const uint32_t refused = OggettiRifiutati();
    Oggetto line(kTipoRetta);
    SetFrame(line.o, 2, 0, 0);
    SetStyle(line.o, kIndiceLinea, 1);
    PutReal(line.o.fissa + 96, std::numeric_limits<double>::infinity());
    EXPECT_FALSE(AccessMDOgg(d.doc, m, line.o, 0, kAccessoInserisci, kInserisciInFondo, 0));
    line.o.codice = a;
    EXPECT_FALSE(AccessMDOgg(d.doc, m, line.o, 1, kAccessoSostituisci, 0, 0));
    EXPECT_EQ(OggettiRifiutati(), refused + 2);
    EXPECT_EQ(Codes(m), std::vector<int32_t>{a});
    EXPECT_EQ(Snapshot(m), before);
    // The tick may move even when the object is refused, so it is checked apart from the snapshot.
    EXPECT_GE(m.tickModifica, tick);
    EXPECT_EQ(GetInt(TakeUndo(m).data(), 8), 0) << "no step recorded";
    PutReal(line.o.fissa + 96, 1e300);
    EXPECT_TRUE(AccessMDOgg(d.doc, m, line.o, 1, kAccessoSostituisci, 0, 0));
    EXPECT_EQ(OggettiRifiutati(), refused + 2);
}

TEST_F(ObjectAccess, InsertThenDeleteLeavesEveryCounterAsItWas) {
    RecordModulo& m = *d.drawing;
    const int32_t v = d.AddVariable(m, u"V");
    // Taken after the variable is added, because the deletion gives back only what the object
    // itself took.
    const auto before = Snapshot(m);
    Oggetto o(kTipoRetta);
    SetStyle(o.o, kIndiceLinea, 1);
    SetStyle(o.o, kIndiceColore, 1);
    SetParameters(o.o, {v, 0, 0});
    d.Insert(m, o.o);
    // Without this check the last comparison would also hold if the snapshot did not see the
    // counters.
    EXPECT_NE(Snapshot(m), before);
    AccessMDOgg(d.doc, m, o.o, 1, kAccessoElimina, 0, 0);
    EXPECT_EQ(Snapshot(m), before);
}

TEST_F(ObjectAccess, MovesShiftTheObjectsBetween) {
    struct Case {
        int32_t from, to;
        // Original positions, counted from 1, in the order expected after the move: taking 5 to 2
        // pushes 2, 3 and 4 one place on. A move to the same position records no step.
        std::vector<int32_t> order;
        int32_t steps;
    };
    const Case cases[] = {
        {5, 2, {1, 5, 2, 3, 4, 6}, 1},
        {2, 5, {1, 3, 4, 5, 2, 6}, 1},
        {3, 3, {1, 2, 3, 4, 5, 6}, 0},
    };
    for (const Case& c : cases) {
        Documento doc;
        RecordModulo& m = *doc.drawing;
        std::vector<int32_t> codes;
        for (int32_t i = 0; i < 6; ++i) {
            Oggetto o(kTipoPunto);
            codes.push_back(doc.Insert(m, o.o));
        }
        TakeUndo(m);
        AccessOggMove(m, c.from, c.to);
        std::vector<int32_t> expected;
        for (int32_t k : c.order)
            expected.push_back(codes[k - 1]);
        EXPECT_EQ(Codes(m), expected);
        EXPECT_EQ(GetInt(TakeUndo(m).data(), 8), c.steps);
    }
}

TEST_F(ObjectAccess, BadAccessIsFatalAndChangesOnlyTheTick) {
    RecordModulo& m = *d.drawing;
    Add(m, 1);
    TakeUndo(m);
    const auto before = Snapshot(m);
    Oggetto o(kTipoPunto);
    testsupport::FatalErrorRecorder fatal;
    struct Case {
        int32_t position, access, placement;
        const char* name;
    };
    // The module holds one object, so replacing at 2, deleting at 0 and inserting before 5 are out
    // of range. In the third row the position is valid and the read access itself is refused.
    const Case cases[] = {
        {2, kAccessoSostituisci, 0, "AccessMDOgg"},
        {0, kAccessoElimina, 0, "AccessMDOgg"},
        {1, kAccessoLeggi, 0, "AccessMDOgg"},
        {5, kAccessoInserisci, kInserisciPrima, "AccessMDOgg"},
    };
    for (const Case& c : cases) {
        // Otherwise the name left by the previous row would satisfy this row's check.
        fatal.clear();
        AccessMDOgg(d.doc, m, o.o, c.position, c.access, c.placement, 0);
        EXPECT_EQ(fatal.last(), c.name);
        EXPECT_EQ(Snapshot(m), before);
    }
    AccessOggReplace(m, o.o, 3);
    EXPECT_EQ(fatal.last(), "AccessOggReplace");
    EXPECT_EQ(GetInt(m.undo, 8), 0);
}

int32_t gDrawn = 0;
int32_t gMode = 0;

TEST_F(ObjectAccess, DeleteListHandsBackItsOwnUndoRecord) {
    RecordModulo& m = *d.drawing;
    const int32_t a = Add(m, 1);
    Add(m, 2);
    const int32_t c = Add(m, 3);
    // The three insertions are still in the module's own buffer; the list deletion must add
    // nothing there, as its steps go to block.
    const int32_t ownSteps = GetInt(m.undo, 8);
    accesstest::PutInt(m.grc + kGRCScopo, 3);
    gDrawn = 0;
    SetAccessDrawing([](RecordDocumento&, RecordModulo&, int32_t) { ++gDrawn; },
                     [](uint8_t*, int32_t mode) { gMode = mode; });
    void* block = nullptr;
    Allocate(block, 16);
    const int32_t codes[2] = {c, a};
    AccessOggDeleteList(d.doc, m, codes, 2, block);
    // The hooks are not set for one module only, so they are taken out before later tests run.
    SetAccessDrawing(nullptr, nullptr);
    EXPECT_EQ(m.oggetti.count, 1);
    EXPECT_EQ(gDrawn, 2);
    EXPECT_EQ(gMode, 302);
    EXPECT_EQ(GetInt(m.grc, kGRCScopo), 3);
    EXPECT_EQ(GetInt(m.undo, 8), ownSteps);
    ASSERT_EQ(GetInt(block, 4), kUndoOggetti);
    EXPECT_EQ(GetInt(block, 8), 2);
    // The integer at offset 0 is the record's length in bytes. The copy is made before block is
    // freed, since Apply needs the record afterwards.
    const std::vector<uint8_t> record(static_cast<uint8_t*>(block),
                                      static_cast<uint8_t*>(block) + GetInt(block, 0));
    Deallocate(block);
    Apply(d.doc, m, record);
    EXPECT_EQ(m.oggetti.count, 3);
    EXPECT_EQ(Descriptor(m, 1).codice, a);
    EXPECT_EQ(Descriptor(m, 3).codice, c);
}

TEST_F(ObjectAccess, DetailedTypesNameFillsByModeAndInstancesByKind) {
    RecordModulo& m = *d.drawing;
    struct Case {
        int32_t type;
        int32_t fillMode;
        int32_t instanceKind;
        // A fill gives 205100 plus ten times its mode, so mode 2 gives 205120; a module instance
        // gives its kind, and the line its plain type.
        int32_t detailed;
    };
    const Case cases[] = {
        {kTipoRiempimento, 2, 0, 205120}, {kTipoRiempimento, 0, 0, 205100},
        {kTipoRiempimento, 4, 0, 205140}, {kTipoModulo, 0, kModuloBlocco, kModuloBlocco},
        {kTipoRetta, 0, 0, kTipoRetta},
    };
    for (const Case& c : cases) {
        Oggetto o(c.type);
        if (c.type == kTipoRiempimento) o.o.fissa[kOffRiempimentoModo] = static_cast<uint8_t>(c.fillMode);
        if (c.type == kTipoModulo) SetInstance(o.o, c.instanceKind, d.block->codice);
        int32_t code = d.Insert(m, o.o);
        GetTipoOggetto(m, code);
        EXPECT_EQ(code, c.detailed);
    }
}

TEST_F(ObjectAccess, TypeOfPlacedModulesIsTheHighestRank) {
    int32_t rank = -1;
    GetTypeElemMD(*d.drawing, rank);
    EXPECT_EQ(rank, 0);
    RecordModulo* other = d.Open(kModuloDisegno, u"Altro");
    Oggetto instance(kTipoModulo);
    SetInstance(instance.o, kModuloBlocco, d.block->codice);
    d.Insert(*d.drawing, instance.o);
    GetTypeElemMD(*d.drawing, rank);
    EXPECT_EQ(rank, 1);
    // The block instance stays in the drawing, so rank 2 shows that the highest rank wins. A
    // module used by a fill counts like a placed one.
    Oggetto fill(kTipoRiempimento);
    SetModuleFill(fill.o, kModuloDisegno, other->codice);
    d.Insert(*d.drawing, fill.o);
    GetTypeElemMD(*d.drawing, rank);
    EXPECT_EQ(rank, 2);
}

TEST_F(ObjectAccess, ModuleWithoutUndoBufferRecordsNothing) {
    RecordModulo& m = *d.drawing;
    // With a null buffer, insertion and moving must still change the objects, and must not create
    // a buffer.
    Deallocate(m.undo);
    Add(m, 1);
    Add(m, 2);
    AccessOggMove(m, 1, 2);
    EXPECT_EQ(m.undo, nullptr);
    EXPECT_EQ(m.oggetti.count, 2);
    Allocate(m.undo, 0);
}

} // namespace

namespace {

TEST(ObjectAccessTies, InsertEntersTheOtherEndAndUndoTakesItBack) {
    Documento d;
    RecordModulo& m = *d.drawing;
    Oggetto a(kTipoPunto);
    const int32_t codeA = d.Insert(m, a.o);
    TakeUndo(m);
    const auto before = Snapshot(m);

    Oggetto b(kTipoPunto);
    // The third integer names the object at the other end by its code, so A is inserted first to
    // have one.
    const int32_t tie[6] = {2, 0, codeA, 0, 0, 0};
    std::memcpy(b.o.legami, tie, sizeof tie);
    b.o.numLegami = 1;
    d.Insert(m, b.o);
    EXPECT_EQ(Descriptor(m, 1).numLegami, 1); // A holds the other end
    int32_t status = -1;
    ControllaTie(d.doc, status);
    EXPECT_EQ(status, 0);

    const auto record = TakeUndo(m);
    // Taken before undoing: the first Apply must return to the state without B, and applying the
    // record it hands back must restore this one.
    const auto after = Snapshot(m);
    const auto redo = Apply(d.doc, m, record);
    EXPECT_EQ(Snapshot(m), before);
    Apply(d.doc, m, redo);
    EXPECT_EQ(Snapshot(m), after);

    Oggetto unused(kTipoPunto);
    // The redo has put B back at position 2. The tie to withdraw comes from the stored object,
    // since the point passed in was given none.
    AccessMDOgg(d.doc, m, unused.o, 2, kAccessoElimina, 0, 0);
    EXPECT_EQ(Descriptor(m, 1).numLegami, 0); // deleting B withdraws A's end
}

} // namespace

} // namespace object_access_test
