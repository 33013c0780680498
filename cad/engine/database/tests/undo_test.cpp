/*
 * Checks that undo records, once applied, restore a module's objects and style tables exactly, and
 * that the inverse record which applying returns leads forward again. Most tests follow one path:
 * edit, take the record, apply it, compare with an earlier state, then apply the inverse. A record
 * starts with its byte length and kind; a group then holds whole records, while the others hold a
 * step count and, from byte 12, the steps. Object edits write into a current undo buffer that must
 * be emptied before the edit under test, whereas style records come from comparing the module's
 * table with an edited copy. Damaged records are expected to be refused by name, with the checked
 * state unchanged.
 */
#include "cad/engine/database/undo.h"

#include <gtest/gtest.h>

#include <random>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "object_access_test_support.h"
#include "testsupport/fatal_recorder.h"

namespace undo_test {

using namespace accesstest;

namespace {

void Clone(StiliModulo& target, const StiliModulo& source) {
    // The target must be set up for the source's style type before it can take the copy; the
    // caller later terminates it.
    CreateStiliModuloSetScala(target, source.testa.tipo);
    CopyStiliModulo(target, source);
}

std::vector<uint8_t> Record(std::vector<int32_t> words) {
    // The length word is not worked out here: callers state it themselves, which lets them build
    // records whose length is wrong.
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

TEST(UndoEmpty, BareHeadersCountAsEmpty) {
    struct Case {
        std::vector<int32_t> words;
        int32_t empty;
    };
    // A plain record is empty at 12 bytes with no steps. The group case is 8 bytes of group head
    // plus three bare 12-byte headers, 44 in all, and a group without sub-records is empty too.
    const Case cases[] = {
        {{12, kUndoOggetti, 0}, 1},
        {{44, kUndoOggetti, 1, 1, 0, 7, 201100, 0, 0, 0, 0}, 0},
        {{44, kUndoGruppo, 12, kUndoOggetti, 0, 12, kUndoOggetti, 0, 12, kUndoStili + 2, 0}, 1},
        {{8, kUndoGruppo}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestUndoVuoto(Record(c.words).data()), c.empty);
    // A group whose total says one byte more than three bare headers is not empty.
    auto group = Record({44, kUndoGruppo, 12, kUndoOggetti, 0, 12, kUndoOggetti, 0, 12, kUndoOggetti, 0, 0});
    // The extra word at the end makes the buffer 48 bytes, so a stated length of 45 still lies
    // inside it.
    PutInt(group.data(), 45);
    EXPECT_EQ(TestUndoVuoto(group.data()), 0);
}

// --- object steps --------------------------------------------------------------------------------

struct UndoOggetti : ::testing::Test {
    int32_t AddLine(RecordModulo& m, double x) {
        Oggetto line(kTipoRetta);
        // The x value is what tells one line from another in the snapshots.
        SetFrame(line.o, x, 0, 0);
        SetStyle(line.o, kIndiceLinea, 1);
        return d.Insert(m, line.o);
    }
    Documento d;
};

TEST_F(UndoOggetti, ReplaceUndoesToTheOldObjectAtItsPosition) {
    RecordModulo& m = *d.drawing;
    for (int32_t i = 0; i < 4; ++i)
        AddLine(m, i);
    // Discards the steps of the four insertions, so that the next record holds the replacement
    // alone.
    TakeUndo(m);
    const auto before = Snapshot(m);

    Oggetto other(kTipoCerchio);
    SetFrame(other.o, 50, 50, 0);
    // The replacement takes over the code of the object it displaces, so position 3 keeps its
    // identity.
    other.o.codice = Descriptor(m, 3).codice;
    AccessMDOgg(d.doc, m, other.o, 3, kAccessoSostituisci, 0, 0);
    const auto record = TakeUndo(m);
    ASSERT_EQ(GetInt(record.data(), 8), 2);
    EXPECT_LT(GetInt(record.data(), 12), 0); // first the removed step ...
    const auto after = Snapshot(m);

    const auto inverse = Apply(d.doc, m, record);
    EXPECT_EQ(Snapshot(m), before);
    EXPECT_EQ(Descriptor(m, 3).tipo, kTipoRetta);
    // The inverse lists a removed step (of the circle) and then an inserted one, both at 3.
    ASSERT_EQ(GetInt(inverse.data(), 8), 2);
    EXPECT_EQ(GetInt(inverse.data(), 12), -3);
    // Steps have no fixed size: the second begins after the 12-byte record header, the first
    // step's head and the data whose length stands at byte 16, which is 4 bytes into that step.
    const int32_t second = 12 + kDimPassoOggetto + GetInt(inverse.data(), 16);
    EXPECT_EQ(GetInt(inverse.data(), second), 3);

    Apply(d.doc, m, inverse);
    EXPECT_EQ(Snapshot(m), after);
}

TEST_F(UndoOggetti, ProcedureModuleStepsCarryFortyEightByteHeads) {
    RecordModulo& m = *d.procedure;
    AddLine(m, 1);
    const auto inserted = TakeUndo(m);
    // An inserted step carries no object data, since undoing it only needs the position; the
    // removed step below is longer by exactly that data.
    EXPECT_EQ(GetInt(inserted.data(), 0), 12 + kDimPassoOggettoAlbero);

    // Must be read before the deletion, while the object still has a descriptor.
    const int32_t data = Descriptor(m, 1).lunghezza - kDimTestaOggetto;
    Oggetto unused(kTipoPunto);
    AccessMDOgg(d.doc, m, unused.o, 1, kAccessoElimina, 0, 0);
    const auto removed = TakeUndo(m);
    EXPECT_EQ(GetInt(removed.data(), 0), 12 + kDimPassoOggettoAlbero + data);
    Apply(d.doc, m, removed);
    EXPECT_EQ(m.oggetti.count, 1);
}

TEST_F(UndoOggetti, GroupInverseListsTheLastRecordsInverseFirst) {
    RecordModulo& m = *d.drawing;
    AddLine(m, 1);
    const auto first = TakeUndo(m);
    AddLine(m, 2);
    const auto second = TakeUndo(m);
    // Sub-records are applied in order: undoing both commands takes the later one first.
    std::vector<uint8_t> group = Record({0, kUndoGruppo});
    group.insert(group.end(), second.begin(), second.end());
    group.insert(group.end(), first.begin(), first.end());
    // The length word was left at 0 and can be filled in only once both sub-records are in.
    PutInt(group.data(), static_cast<int32_t>(group.size()));

    const auto inverse = Apply(d.doc, m, group);
    EXPECT_EQ(m.oggetti.count, 0);
    ASSERT_EQ(GetInt(inverse.data(), 4), kUndoGruppo);
    // The inverse of the last sub-record (the first line, at position 1) comes first.
    EXPECT_EQ(GetInt(inverse.data(), 8 + 12), -1);
    Apply(d.doc, m, inverse);
    EXPECT_EQ(m.oggetti.count, 2);
}

TEST_F(UndoOggetti, DamagedRecordIsRefusedWholeWithoutChangingTheModule) {
    RecordModulo& m = *d.drawing;
    AddLine(m, 1);
    AddLine(m, 2);
    TakeUndo(m);
    Oggetto unused(kTipoPunto);
    AccessMDOgg(d.doc, m, unused.o, 2, kAccessoElimina, 0, 0);
    auto record = TakeUndo(m);
    // Taken after the deletion, when one line is left. A refused record must leave exactly this
    // state.
    const auto before = Snapshot(m);
    struct Case {
        int32_t offset;
        int32_t value;
    };
    const Case cases[] = {
        {0, static_cast<int32_t>(record.size()) - 4}, // data overruns the length
        {8, 1000},                                    // more steps than fit
        {16, -5},                                     // negative data length
        {8, -1},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy in one word, so a refusal can be traced to that word.
        auto bad = record;
        PutInt(bad.data() + c.offset, c.value);
        testsupport::FatalErrorRecorder fatal;
        Apply(d.doc, m, bad);
        EXPECT_EQ(fatal.last(), "UndoRedoOggetti");
        // The damage has to be noticed before the first step is applied, or the deleted line would
        // already be back.
        EXPECT_EQ(Snapshot(m), before);
    }
}

// Random inserts, replaces, moves and deletes, one undo record each; undoing all returns the
// module byte for byte, and redoing all gives back the final state byte for byte.
// The parameter entries of the object at pos, as bound now (three words each).
std::vector<int32_t> ParametersAt(const RecordModulo& m, int32_t pos) {
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggetto(o, BoxElementData(m.oggetti, pos), Descriptor(m, pos));
    // Each entry is three words. They are copied out before TerminateOggetto releases the object;
    // an object without entries gives an empty list.
    std::vector<int32_t> words(o.parametri, o.parametri + 3 * o.numParametri);
    TerminateOggetto(o);
    return words;
}

TEST_F(UndoOggetti, RemovedObjectsKeepOnlyTheBindingsTheModuleCanStillServe) {
    for (RecordModulo* m : {d.drawing, d.procedure}) {
        SCOPED_TRACE(m->tipo);
        const int32_t kept = d.AddVariable(*m, u"A");
        const int32_t released = d.AddVariable(*m, u"B"); // deleted, its code taken by a new one
        const int32_t retyped = d.AddVariable(*m, u"L");  // made Logico once its circle is deleted
        // A circle with its origin bound to A and its radius to L; another with its radius to B.
        Oggetto first(kTipoCerchio), second(kTipoCerchio);
        for (Oggetto* o : {&first, &second}) {
            SetFrame(o->o, 0, 0, 0);
            PutReal(o->o.fissa + 96, 1.0);
        }
        // Seven entries of three words each. Word 0 opens the first entry, the origin, and word 18
        // opens the seventh (6 * 3), the radius.
        std::vector<int32_t> words(3 * 7, 0);
        words[0] = kept;
        words[18] = retyped;
        SetParameters(first.o, words);
        std::fill(words.begin(), words.end(), 0);
        words[18] = released;
        SetParameters(second.o, words);
        d.Insert(*m, first.o);
        d.Insert(*m, second.o);
        AddLine(*m, 5);
        TakeUndo(*m);
        Oggetto unused(kTipoPunto);
        // Position 2 goes first, because deleting position 1 would move the second circle down to
        // it. Both deletions end up in one record.
        AccessMDOgg(d.doc, *m, unused.o, 2, kAccessoElimina, 0, 0);
        AccessMDOgg(d.doc, *m, unused.o, 1, kAccessoElimina, 0, 0);
        const auto removed = TakeUndo(*m);
        AddLine(*m, 6);
        const auto inserted = TakeUndo(*m);
        // L, no longer used by a stored object, becomes Logico as Edita > Variabili retypes it.
        VoceVariabile logical{};
        logical.tipo = kVariabileLogica;
        logical.lunghezza = 4;
        logical.codice = retyped;
        const int32_t value = 1;
        ElementoNomeVariabile name{0, 2};
        AccessEditVar(d.doc, *m, logical, &value, name, u"L", kAccessoSostituisci);
        // The later command, the inserted line, is undone first, and the two circles come back
        // after it.
        std::vector<uint8_t> group = Record({0, kUndoGruppo});
        group.insert(group.end(), inserted.begin(), inserted.end());
        group.insert(group.end(), removed.begin(), removed.end());
        PutInt(group.data(), static_cast<int32_t>(group.size()));

        // Two bindings are cleared in the record itself: the first circle's radius, as L now has
        // another type, and the second's, as B is in the released list. B is still defined in the
        // module here, so the list alone tells the call to drop it. A stays bound.
        EXPECT_EQ(UndoSvincolaParametri(*m, group, {released}), 2);
        // Done once, nothing is left to clear.
        const std::vector<uint8_t> once = group;
        EXPECT_EQ(UndoSvincolaParametri(*m, group, {released}), 0);
        EXPECT_EQ(group, once);

        testsupport::FatalErrorRecorder fatal;
        Apply(d.doc, *m, group);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        ASSERT_EQ(m->oggetti.count, 3);
        // The first circle comes back with its origin binding only, all other words zero.
        std::vector<int32_t> expected(3 * 7, 0);
        expected[0] = kept;
        EXPECT_EQ(ParametersAt(*m, 1), expected);
        // With its one binding cleared, the second circle has no entries left, not seven empty
        // ones.
        EXPECT_EQ(ParametersAt(*m, 2), std::vector<int32_t>{});
        EXPECT_EQ(Descriptor(*m, 2).tipo, kTipoCerchio);
    }
}

// A record that would bring back into the block "Blocco" an instance or module fill of the block
// itself, or of a block placing it directly or through another, is found in a record of its own
// and inside a group, whether the placing came back by undoing the deletion or by redoing the
// insertion; placements of blocks that do not place "Blocco", and other objects, are not.
TEST(UndoRicorsione, RecordsBringingBackAPlacementOfTheModuleItselfAreFound) {
    // Says what the block "Altro" holds when the record is tested, except for Itself, where
    // "Blocco" is the block being placed.
    enum Placed { Itself, Direct, Through, Unrelated };
    struct Case {
        const char* name;
        int32_t type;
        Placed placed;
        int32_t recursive;
    };
    const Case cases[] = {
        {"instance of the block itself", kTipoModulo, Itself, 1},
        {"module fill of the block itself", kTipoRiempimento, Itself, 1},
        {"instance of a block placing it", kTipoModulo, Direct, 1},
        {"module fill of a block placing it", kTipoRiempimento, Direct, 1},
        {"instance of a block placing it through another", kTipoModulo, Through, 1},
        {"module fill of a block placing it through another", kTipoRiempimento, Through, 1},
        {"instance of a block placing it not", kTipoModulo, Unrelated, 0},
        {"module fill of a block placing it not", kTipoRiempimento, Unrelated, 0},
        {"a line", kTipoRetta, Direct, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Documento d;
        RecordModulo& block = *d.block;
        RecordModulo* altro = d.Open(kModuloBlocco, u"Altro");
        RecordModulo* terzo = d.Open(kModuloBlocco, u"Terzo");
        RecordModulo* placed = c.placed == Itself ? &block : altro;
        // Only instances and module fills refer to another module; for the line, the last argument
        // has no effect.
        const auto place = [&](RecordModulo& in, int32_t type, const RecordModulo& what) {
            Oggetto o(type);
            SetFrame(o.o, 0, 0, 0);
            if (type == kTipoModulo) SetInstance(o.o, what.tipo, what.codice);
            if (type == kTipoRiempimento) SetModuleFill(o.o, what.tipo, what.codice);
            d.Insert(in, o.o);
        };
        TakeUndo(block);
        place(block, c.type, *placed);
        const std::vector<uint8_t> inserted = TakeUndo(block);
        // Applying the insertion's record takes the object out and yields the redo record;
        // applying that puts it back, so that it can then be deleted. Both deleted and redo would
        // thus bring the same object back.
        const std::vector<uint8_t> redo = Apply(d.doc, block, inserted);
        Apply(d.doc, block, redo);
        Oggetto unused(kTipoPunto);
        AccessMDOgg(d.doc, block, unused.o, block.oggetti.count, kAccessoElimina, 0, 0);
        const std::vector<uint8_t> deleted = TakeUndo(block);
        // The object has to be out of the block before the placements below are made; otherwise
        // they would close a real cycle in the document.
        ASSERT_EQ(block.oggetti.count, 0);
        // What places "Blocco" now, made while the object was away.
        if (c.placed == Direct) place(*altro, kTipoRiempimento, block);
        if (c.placed == Through) {
            place(*altro, kTipoModulo, *terzo);
            place(*terzo, kTipoRiempimento, block);
        }
        // The placement runs the other way, from Terzo to Altro. Nothing leads from Altro to
        // "Blocco", so the record must not be reported.
        if (c.placed == Unrelated) place(*terzo, kTipoModulo, *altro);

        for (const std::vector<uint8_t>* record : {&deleted, &redo}) {
            EXPECT_EQ(UndoTestRicorsione(d.doc, block, *record), c.recursive);
            std::vector<uint8_t> group = Record({0, kUndoGruppo});
            // The sub-record that only removes comes first, so the search has to go on past it to
            // find the placement.
            group.insert(group.end(), inserted.begin(), inserted.end());
            group.insert(group.end(), record->begin(), record->end());
            PutInt(group.data(), static_cast<int32_t>(group.size()));
            EXPECT_EQ(UndoTestRicorsione(d.doc, block, group), c.recursive) << "in a group";
        }
        // Undoing an insertion takes the object away and places nothing, whatever the other blocks
        // hold by now.
        EXPECT_EQ(UndoTestRicorsione(d.doc, block, inserted), 0) << "a record that only removes";
    }
}

TEST_F(UndoOggetti, RandomEditsUndoAndRedoExactly) {
    for (RecordModulo* m : {d.drawing, d.procedure}) {
        // A fixed seed repeats the same edits on each run, so a failure can be reproduced; adding
        // the module type gives the two modules different sequences.
        std::mt19937 random(1234 + m->tipo);
        const int32_t variable = d.AddVariable(*m, u"V");
        for (int32_t i = 0; i < 5; ++i)
            AddLine(*m, i);
        TakeUndo(*m);
        const auto initial = Snapshot(*m);
        std::vector<std::vector<uint8_t>> undo;
        for (int32_t step = 0; step < 300; ++step) {
            const int32_t n = m->oggetti.count;
            const int32_t what = static_cast<int32_t>(random() % 4);
            // Positions run from 1 to n. With fewer than two objects the step below is forced to
            // be an insertion, so the module never runs empty and the other edits find a valid
            // position.
            const int32_t pos = n > 0 ? 1 + static_cast<int32_t>(random() % n) : 0;
            if (what == 0 || n < 2) {
                static const int32_t kTypes[] = {kTipoRetta, kTipoCerchio, kTipoPoligono, kTipoPunto};
                Oggetto o(kTypes[random() % 4]);
                SetFrame(o.o, step, -step, 0.5);
                SetStyle(o.o, kIndiceLinea, static_cast<int32_t>(random() % 3));
                SetStyle(o.o, kIndiceColore, static_cast<int32_t>(random() % 3));
                if (random() % 2) SetParameters(o.o, {variable, -1, 0});
                AccessMDOgg(d.doc, *m, o.o, pos, kAccessoInserisci, 1 + static_cast<int32_t>(random() % 3),
                            0);
            } else if (what == 1) {
                Oggetto o(kTipoRettangolo);
                SetFrame(o.o, -step, step, 1);
                SetStyle(o.o, kIndiceLinea, 2);
                // As in an ordinary replacement, the new rectangle keeps the code of the object at
                // that position.
                o.o.codice = Descriptor(*m, pos).codice;
                AccessMDOgg(d.doc, *m, o.o, pos, kAccessoSostituisci, 0, 0);
            } else if (what == 2) {
                AccessOggMove(*m, pos, 1 + static_cast<int32_t>(random() % n));
            } else {
                Oggetto unused(kTipoPunto);
                AccessMDOgg(d.doc, *m, unused.o, pos, kAccessoElimina, 0, 0);
            }
            // Taking the record after each edit gives every edit a record of its own, which the
            // backward replay below depends on.
            undo.push_back(TakeUndo(*m));
        }
        const auto final = Snapshot(*m);
        std::vector<std::vector<uint8_t>> redo;
        // Each record is valid only for the state its edit left behind, so they are applied from
        // the last to the first.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            redo.push_back(Apply(d.doc, *m, *it));
            TakeUndo(*m); // moves replayed while applying land in the current buffer
        }
        EXPECT_EQ(Snapshot(*m), initial);
        // The first inverse collected belongs to the last edit, so redoing from the first edit
        // onward means walking this list backward as well.
        for (auto it = redo.rbegin(); it != redo.rend(); ++it) {
            Apply(d.doc, *m, *it);
            TakeUndo(*m);
        }
        EXPECT_EQ(Snapshot(*m), final);
    }
}

// --- style steps ---------------------------------------------------------------------------------

struct UndoStili : ::testing::Test {
    // Three more line styles, copies of the standard one under their own names.
    void SetUp() override {
        m = d.drawing;
        for (const char16_t* text : {u"Alfa", u"Beta", u"Gamma"}) {
            BoxElementHead entry{0, 0, ElementTSCodGfromCodS(Lines(), 1), 0};
            uint8_t record[kDimStileMassima] = {};
            DescrittoreNomeStile name{};
            char16_t slot[kSlotNomeStile] = {};
            // Reads the first style with its data and name; only the name is then changed before
            // the entry is added as a new one.
            AccessStiEdit(*m, Lines(), entry, record, name, slot, 0, kAccessoLeggi);
            const std::u16string n = text;
            std::memcpy(slot, n.data(), n.size() * 2);
            // Name lengths are in bytes, two for each character: "Alfa" gives 8.
            name.dataSize = static_cast<int32_t>(n.size() * 2);
            AccessStiEdit(*m, Lines(), entry, record, name, slot, 0, kAccessoAggiungi);
        }
    }
    StiliModulo& Lines() { return m->stili[kIndiceLinea]; }
    std::u16string NameAt(const StiliModulo& t, int32_t pos) {
        const auto* e = reinterpret_cast<const DescrittoreNomeStile*>(BoxElementAt(t.nomi, pos));
        return std::u16string(reinterpret_cast<const char16_t*>(BoxElementData(t.nomi, pos)),
                              static_cast<size_t>(e->dataSize / 2));
    }
    std::vector<uint8_t> Save(const StiliModulo& edited) {
        void* buffer = nullptr;
        // 12 bytes hold a record without steps. The record is afterwards read through buffer
        // again, its first word telling how many bytes are in use.
        Allocate(buffer, 12);
        UndoSaveStili(*m, edited, buffer);
        const int32_t used = GetInt(buffer, 0);
        std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + used);
        Deallocate(buffer);
        return out;
    }
    // The shell's store of an edited table: the module's table is replaced by the edited one.
    void Store(StiliModulo& edited) {
        // The edited table must be a separate one, since the module's table is destroyed before
        // the copy is made. The caller still owns edited and has to terminate it.
        TerminateStiliModulo(Lines());
        Clone(Lines(), edited);
    }
    Documento d;
    RecordModulo* m = nullptr;
};

TEST_F(UndoStili, UnchangedTableGivesNoSteps) {
    StiliModulo copy{};
    Clone(copy, Lines());
    const auto record = Save(copy);
    EXPECT_EQ(GetInt(record.data(), 0), 12);
    EXPECT_EQ(GetInt(record.data(), 4), kUndoStili + 2);
    // The header is written even when nothing changed, so a step count of 0 is what marks such a
    // record.
    EXPECT_EQ(GetInt(record.data(), 8), 0);
    TerminateStiliModulo(copy);
}

TEST_F(UndoStili, RenameIsOneRemovedAndOneInsertedStepAndUndoRestoresTheName) {
    ASSERT_GE(Lines().voci.count, 2);
    const std::u16string oldName = NameAt(Lines(), 2);
    const int32_t code = ElementTSCodGfromCodS(Lines(), 2);
    StiliModulo edited{};
    Clone(edited, Lines());
    // Rename entry 2 through the table editor of a scratch module that holds the edited table.
    BoxElementHead entry{0, 0, code, 0};
    uint8_t record[kDimStileMassima] = {};
    DescrittoreNomeStile name{};
    char16_t text[kSlotNomeStile] = {};
    AccessStiEdit(*m, edited, entry, record, name, text, 0, kAccessoLeggi);
    const std::u16string newName = u"Nuova";
    std::memcpy(text, newName.data(), newName.size() * 2);
    name.dataSize = static_cast<int32_t>(newName.size() * 2);
    AccessStiEdit(*m, edited, entry, record, name, text, 0, kAccessoSostituisci);

    // Has to come before Store: the steps are found by comparing the edited table with the one
    // still in the module.
    const auto undo = Save(edited);
    ASSERT_EQ(GetInt(undo.data(), 8), 2);
    // The negative position marks the step for the old entry, removed from position 2; the
    // inserted one follows it.
    EXPECT_EQ(GetInt(undo.data(), 12), -2);
    Store(edited);
    TerminateStiliModulo(edited);
    EXPECT_EQ(NameAt(Lines(), 2), newName);

    const auto redo = Apply(d.doc, *m, undo);
    EXPECT_EQ(NameAt(Lines(), 2), oldName);
    // The name changed but the code did not, so whatever refers to the style by code still finds
    // it.
    EXPECT_EQ(ElementTSCodGfromCodS(Lines(), 2), code);
    Apply(d.doc, *m, redo);
    EXPECT_EQ(NameAt(Lines(), 2), newName);
}

TEST_F(UndoStili, DeletedAndAddedEntriesComeBackInTheirOrder) {
    const int32_t n = Lines().voci.count;
    ASSERT_GE(n, 3);
    StiliModulo before{};
    Clone(before, Lines());
    StiliModulo edited{};
    Clone(edited, Lines());
    // Remove the first entry, move the last to the front and append a copy of the second.
    BoxElementDel(edited.voci, 1);
    BoxElementDel(edited.nomi, 1);
    {
        // Head, name and both data blocks are copied out first, because the deletions below take
        // away what the box pointers refer to.
        BoxElementHead e = *reinterpret_cast<BoxElementHead*>(BoxElementAt(edited.voci, n - 1));
        DescrittoreNomeStile nm = *reinterpret_cast<DescrittoreNomeStile*>(BoxElementAt(edited.nomi, n - 1));
        std::vector<uint8_t> data(BoxElementData(edited.voci, n - 1),
                                  BoxElementData(edited.voci, n - 1) + e.dataSize);
        std::vector<uint8_t> text(BoxElementData(edited.nomi, n - 1),
                                  BoxElementData(edited.nomi, n - 1) + nm.dataSize);
        BoxElementDel(edited.voci, n - 1);
        BoxElementDel(edited.nomi, n - 1);
        BoxElementIns(edited.voci, 1, &e, data.data());
        BoxElementIns(edited.nomi, 1, &nm, text.data());
        // The appended entry is a copy of the one just moved to the front, under code 99 so that
        // the two can be told apart.
        e.code = 99;
        BoxElementIns(edited.voci, edited.voci.count + 1, &e, data.data());
        BoxElementIns(edited.nomi, edited.nomi.count + 1, &nm, text.data());
    }
    const auto undo = Save(edited);
    Store(edited);
    TerminateStiliModulo(edited);
    Apply(d.doc, *m, undo);
    // Two removals and two insertions leave the edited table at n entries as well, so the count
    // proves little; the comparison by position below is the real check.
    ASSERT_EQ(Lines().voci.count, n);
    for (int32_t p = 1; p <= n; ++p) {
        EXPECT_EQ(ElementTSCodGfromCodS(Lines(), p), ElementTSCodGfromCodS(before, p));
        EXPECT_EQ(NameAt(Lines(), p), NameAt(before, p));
    }
    TerminateStiliModulo(before);
}

TEST_F(UndoStili, TheCurrentEntryAndTheScalesComeBackWithTheEntries) {
    const TestaStiliModulo head = Lines().testa;
    StiliModulo edited{};
    Clone(edited, Lines());
    // These three values belong to the table's head, not to an entry, and no entry is touched.
    // That is why a single step is expected.
    edited.testa.codiceCorrente = ElementTSCodGfromCodS(Lines(), 3);
    edited.testa.scala = head.scala * 4;
    edited.testa.scala2 = head.scala2 + 0.5;
    const auto undo = Save(edited);
    EXPECT_EQ(GetInt(undo.data(), 8), 1) << "one step for the table's own values";
    Store(edited);
    TerminateStiliModulo(edited);

    const auto redo = Apply(d.doc, *m, undo);
    EXPECT_EQ(Lines().testa.codiceCorrente, head.codiceCorrente);
    // Exact comparison is intended: the scales are stored and restored as they are, not
    // recalculated.
    EXPECT_EQ(Lines().testa.scala, head.scala);
    EXPECT_EQ(Lines().testa.scala2, head.scala2);
    Apply(d.doc, *m, redo);
    EXPECT_EQ(Lines().testa.codiceCorrente, ElementTSCodGfromCodS(Lines(), 3));
    EXPECT_EQ(Lines().testa.scala, head.scala * 4);
    EXPECT_EQ(Lines().testa.scala2, head.scala2 + 0.5);
}

TEST_F(UndoStili, AValuesStepOfAnotherLengthIsRefusedWhole) {
    testsupport::FatalErrorRecorder fatal;
    const TestaStiliModulo head = Lines().testa;
    // The length of 36 adds up: 12 bytes of header, a step head of 16 and 8 bytes of data. The
    // step at position 0, for the table's own values, is refused because 8 bytes is not the length
    // of those values.
    const auto bad = Record({12 + 16 + 8, kUndoStili + 2, 1, 0, 8, 7, 0, 0, 0});
    void* result = nullptr;
    Allocate(result, 64);
    UndoRedoStili(*m, bad.data(), result);
    Deallocate(result);
    EXPECT_EQ(fatal.last(), "UndoRedoStili");
    EXPECT_EQ(Lines().testa.codiceCorrente, head.codiceCorrente);
}

TEST_F(UndoStili, FaultsAreReportedByName) {
    // One recorder serves the whole test. Each expected name differs from the one before it, so a
    // report that failed to come would show as a mismatch.
    testsupport::FatalErrorRecorder fatal;
    StiliModulo copy{};
    Clone(copy, Lines());
    void* none = nullptr;
    UndoSaveStili(*m, copy, none);
    EXPECT_EQ(fatal.last(), "UndoSaveStili_1");
    // Not a type that UndoSaveStili accepts. The proper type is put back below before the table is
    // terminated.
    copy.testa.tipo = 20107;
    void* buffer = nullptr;
    Allocate(buffer, 64);
    UndoSaveStili(*m, copy, buffer);
    EXPECT_EQ(fatal.last(), "UndoSaveStili");
    copy.testa.tipo = kStileLinea;
    TerminateStiliModulo(copy);

    const auto bad = Record({12, kUndoStili + 7, 0});
    UndoRedoStili(*m, bad.data(), buffer);
    EXPECT_EQ(fatal.last(), "UndoRedoStili");
    void* missing = nullptr;
    // The kind is one that can be applied; here it is the null result pointer that is reported,
    // under a name of its own.
    UndoRedoStili(*m, Record({12, kUndoStili + 1, 0}).data(), missing);
    EXPECT_EQ(fatal.last(), "UndoRedoStili_1");
    Deallocate(buffer);
}

TEST(UndoGroup, MoreThanTenRecordsIsRefused) {
    Documento d;
    // The length is right, 8 + 11 * 12 = 140 bytes, and each sub-record is a valid empty one, so
    // only their number can cause the refusal.
    std::vector<int32_t> words = {8 + 11 * 12, kUndoGruppo};
    for (int32_t i = 0; i < 11; ++i)
        words.insert(words.end(), {12, kUndoOggetti, 0});
    testsupport::FatalErrorRecorder fatal;
    Apply(d.doc, *d.drawing, Record(words));
    EXPECT_EQ(fatal.last(), "UndoRedo");
}

} // namespace

} // namespace undo_test
