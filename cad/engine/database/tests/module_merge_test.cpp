/*
 * Exercises merging one module into another, where objects, styles, layers and module references
 * must arrive under codes that fit the target. The source is first mapped into code tables and its
 * styles are matched with the target's or marked as new; only then does the merge run and
 * translate references through those tables. Helpers pack lines, fills and instances into a module
 * and unpack them again, so the checks work on stored data. The later tests cover which kinds may
 * be merged and the single undo record that must reverse a whole merge.
 */
#include "cad/engine/database/module_merge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/code_tables.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/undo.h"
#include "object_access_test_support.h"
#include "testsupport/fatal_recorder.h"

namespace module_merge_test {

namespace {

constexpr int32_t kRefColore = 128; // a line's colour and line style references
constexpr int32_t kRefLinea = 132;

// Entry and name go into separate boxes, and the shared position is all that links them. The
// name's size counts bytes and no terminator is stored, so Rosso takes 10.
void AddStyle(RecordModulo& m, int32_t kind, int32_t code, int32_t counter, const std::vector<uint8_t>& record,
              const std::u16string& name) {
    StiliModulo& t = m.stili[kind - kStileColore];
    const int32_t pos = t.voci.count + 1;
    BoxElementHead head{0, static_cast<int32_t>(record.size()), code, counter};
    BoxElementIns(t.voci, pos, &head, record.data());
    DescrittoreNomeStile d{0, static_cast<int32_t>(2 * name.size())};
    BoxElementIns(t.nomi, pos, &d, name.data());
}
std::vector<uint8_t> Colour(int32_t c1, int32_t c2) {
    RecordStileColore r{c1, c2};
    std::vector<uint8_t> b(8);
    std::memcpy(b.data(), &r, 8);
    return b;
}
std::vector<uint8_t> Line(double width) {
    RecordStileLinea r;
    InitStileLinea(r);
    r.sp = width;
    std::vector<uint8_t> b(sizeof r);
    std::memcpy(b.data(), &r, sizeof r);
    return b;
}

// Appends a line with the given colour and line style references and at most one tie.
void AddLine(RecordModulo& m, int32_t code, int32_t colour, int32_t line, int32_t tie = -1, double x = 0) {
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoRetta);
    o.codice = code;
    std::memcpy(o.fissa + kRefColore, &colour, 4);
    std::memcpy(o.fissa + kRefLinea, &line, 4);
    // A merge rewrites codes, styles and ties, so the value at byte 64 is what lets a test
    // recognise a line afterwards.
    std::memcpy(o.fissa + 64, &x, 8);
    // A tie with code 0 is still a tie, so only negative values mean none. The tie occupies 24
    // bytes with the object code at byte 8, where ReadLine looks for it.
    if (tie >= 0) {
        std::memset(o.legami, 0, 24);
        std::memcpy(o.legami + 8, &tie, 4);
        o.numLegami = 1;
    }
    DescrittoreOggetto d{};
    uint8_t* block = nullptr;
    Allocate(block, 64);
    ComprimiOggetto(o, d, block);
    BoxElementIns(m.oggetti, m.oggetti.count + 1, &d, block);
    Deallocate(block);
    TerminateOggetto(o);
}

struct Linea {
    int32_t code, colour, line, tie;
    double x;
};
Linea ReadLine(const RecordModulo& m, int32_t pos) {
    DescrittoreOggetto d;
    std::memcpy(&d, BoxElementAt(m.oggetti, pos), sizeof d);
    OggettoEspanso o;
    CreateOggetto(o);
    EspandiOggetto(o, BoxElementData(m.oggetti, pos), d);
    Linea l{o.codice, 0, 0, -1, 0};
    std::memcpy(&l.colour, o.fissa + kRefColore, 4);
    std::memcpy(&l.line, o.fissa + kRefLinea, 4);
    std::memcpy(&l.x, o.fissa + 64, 8);
    if (o.numLegami > 0) std::memcpy(&l.tie, o.legami + 8, 4);
    TerminateOggetto(o);
    return l;
}

const BoxElementHead& StyleAt(const RecordModulo& m, int32_t kind, int32_t pos) {
    return *reinterpret_cast<const BoxElementHead*>(BoxElement(m.stili[kind - kStileColore].voci, pos, 16));
}
std::u16string StyleName(const RecordModulo& m, int32_t kind, int32_t pos) {
    const Box& names = m.stili[kind - kStileColore].nomi;
    const auto* d = reinterpret_cast<const DescrittoreNomeStile*>(BoxElement(names, pos, 8));
    const auto* u = reinterpret_cast<const char16_t*>(BoxElementData(names, pos));
    return std::u16string(u, u + d->dataSize / 2);
}

// Creates and releases a target, a source and the code tables between them. Fill both modules
// first, then call Map, then merge; anything put into the source after Map would be missing from
// the tables.
struct Modules {
    Modules() {
        CreateModulo(target, kModuloDisegno);
        CreateModulo(source, kModuloDisegno);
        CreateTabelleCodici(tables);
    }
    ~Modules() {
        TerminateTabelleCodici(tables);
        TerminateModulo(target);
        TerminateModulo(source);
    }
    // The source must be in the tables before its styles can be compared with the target's, and
    // additions come last because only styles without a match need one.
    void Map() {
        MappaOggettiModulo(source, tables);
        MappaStiliModulo(source, tables);
        AbbinaStiliMappe(target, source, tables);
        AggiungiStiliMappe(target, tables);
    }
    RecordModulo target;
    RecordModulo source;
    TabelleCodici tables;
};

TEST(ModuleMerge, ObjectsArriveWithStylesMatchedOrAddedAndTiesFollowingThem) {
    Modules m;
    AddStyle(m.target, kStileColore, 21, 1, Colour(255, 0), u"Rosso");
    AddStyle(m.target, kStileColore, 22, 1, Colour(0, 255), u"Blu");
    AddLine(m.target, 1, 21, 0, -1, 100.0);
    const std::vector<uint8_t> ownObject(BoxElementData(m.target.oggetti, 1),
                                         BoxElementData(m.target.oggetti, 1) + 200);

    // Code 21 is Rosso in the target but BLU here, so references cannot be carried over unchanged.
    // Names are compared without regard to case: BLU collides with Blu and gets a new name and
    // code, while rosso is matched to code 21.
    AddStyle(m.source, kStileColore, 21, 2, Colour(9, 9), u"BLU");     // same name, other colour
    AddStyle(m.source, kStileColore, 30, 3, Colour(255, 0), u"rosso"); // equal to the target's
    AddStyle(m.source, kStileLinea, 5, 1, Line(0.5), u"Spessa");
    // This line is tied to one that comes after it, so the tie can be translated only with the new
    // codes of all objects at hand. The zero tie and zero line style of the second line stand for
    // no reference and must stay 0.
    AddLine(m.source, 1, 21, 5, 2, 1.0);
    AddLine(m.source, 2, 30, 0, 0, 2.0);
    m.Map();

    const VoceCodiceStile* colours = VociStili(m.tables, kTabStiliColore);
    EXPECT_EQ(colours[0].stato, kStatoRinominato);
    EXPECT_EQ(colours[1].stato, kStatoAbbinato);
    EXPECT_EQ(std::u16string(colours[1].nuovoNome), u"Rosso"); // as the target writes it
    EXPECT_EQ(VociStili(m.tables, kTabStiliColore + 1)[0].stato, kStatoAggiunto);

    testsupport::FatalErrorRecorder fatal;
    IncorporaModulo(m.target, m.source, m.tables, 0, 0);
    EXPECT_TRUE(fatal.empty()) << fatal.last();

    ASSERT_EQ(m.target.oggetti.count, 3);
    EXPECT_EQ(std::memcmp(BoxElementData(m.target.oggetti, 1), ownObject.data(), 16), 0);
    EXPECT_EQ(ReadLine(m.target, 1).colour, 21);
    EXPECT_EQ(ReadLine(m.target, 1).x, 100.0);

    ASSERT_EQ(m.target.stili[0].voci.count, 3);
    // Counters travel as stored in the style entry, not as a count of arriving objects: only one
    // source line uses code 30, yet 3 is added.
    EXPECT_EQ(StyleAt(m.target, kStileColore, 1).fourth, 4); // 1 + the source's 3 uses
    const int32_t added = StyleAt(m.target, kStileColore, 3).code;
    EXPECT_NE(added, 21);
    EXPECT_NE(added, 22);
    EXPECT_EQ(StyleAt(m.target, kStileColore, 3).fourth, 2);
    EXPECT_EQ(StyleName(m.target, kStileColore, 3), std::u16string(colours[0].nuovoNome));
    EXPECT_NE(StyleName(m.target, kStileColore, 3), u"BLU");
    ASSERT_EQ(m.target.stili[1].voci.count, 1);
    const int32_t line = StyleAt(m.target, kStileLinea, 1).code;

    const Linea a = ReadLine(m.target, 2);
    const Linea b = ReadLine(m.target, 3);
    EXPECT_EQ(a.x, 1.0);
    EXPECT_EQ(a.colour, added);
    EXPECT_EQ(a.line, line);
    EXPECT_EQ(a.tie, b.code);
    EXPECT_EQ(b.colour, 21);
    EXPECT_EQ(b.line, 0);
    EXPECT_EQ(b.tie, 0);
    EXPECT_NE(a.code, 1);
    EXPECT_NE(b.code, 1);
    EXPECT_EQ(VociOggetti(m.tables)[0].nuovoCodice, a.code);
}

TEST(ModuleMerge, InsertPositionPlacesObjectsBeforeTheOneThere) {
    Modules m;
    for (int32_t i = 1; i <= 10; ++i) AddLine(m.target, i, 0, 0, -1, i);
    for (int32_t i = 1; i <= 3; ++i) AddLine(m.source, i, 0, 0, -1, 100 + i);
    m.Map();
    // The last two arguments name the gap after position 7 and before position 8, so the old
    // eighth line ends up at 11, behind the three new ones. Passing 0 and 0, as the other tests
    // do, appends at the end.
    IncorporaModulo(m.target, m.source, m.tables, 7, 8);
    ASSERT_EQ(m.target.oggetti.count, 13);
    EXPECT_EQ(ReadLine(m.target, 7).x, 7.0);
    EXPECT_EQ(ReadLine(m.target, 8).x, 101.0);
    EXPECT_EQ(ReadLine(m.target, 10).x, 103.0);
    EXPECT_EQ(ReadLine(m.target, 11).x, 8.0);
}

TEST(ModuleMerge, LayersComeOnlyWhereTheTargetHasNone) {
    Modules m;
    struct Case {
        // A layer with target flags 0 takes flags and name from the source, so layer 3 goes from 0
        // to 5. Layer 4 already has flags 2 and keeps them. Layer 0 is the exception: it is not
        // taken even though its target flags are 0.
        int32_t layer, targetFlags, sourceFlags, expectedFlags;
    } cases[] = {{0, 0, 5, 0}, {3, 0, 5, 5}, {4, 2, 5, 2}, {-127, 0, 9, 9}, {127, 0, 0, 0}};
    for (const Case& c : cases) {
        m.target.layer[IndiceLayer(c.layer)].flags = c.targetFlags;
        m.source.layer[IndiceLayer(c.layer)].flags = c.sourceFlags;
        m.source.layer[IndiceLayer(c.layer)].nome[0] = u'S';
    }
    m.Map();
    IncorporaModulo(m.target, m.source, m.tables, 0, 0);
    for (const Case& c : cases) {
        const VoceLayer& v = m.target.layer[IndiceLayer(c.layer)];
        EXPECT_EQ(v.flags, c.expectedFlags) << c.layer;
        // Layer 127 has flags 0 on both sides, so equal flags alone do not prove a transfer; the
        // second condition keeps the test from expecting a name there.
        EXPECT_EQ(v.nome[0], c.expectedFlags == c.sourceFlags && c.sourceFlags != 0 ? u'S' : u'\0') << c.layer;
    }
    EXPECT_EQ(m.target.oggetti.count, 0);
}

TEST(ModuleMerge, FaultyTablesAreFatalWithTheirNames) {
    // Each case damages the tables after Map: a state the merge does not accept, no entry for an
    // object that exists, and a match with a name the target does not have.
    struct Case {
        const char* expected;
        void (*spoil)(Modules&);
    } cases[] = {
        {"IncorporaModulo", [](Modules& m) { VociStili(m.tables, kTabStiliColore)[0].stato = 4; }},
        {"IncorporaModulo", [](Modules& m) { m.tables.tabelle[kTabOggetti].numero = 0; }},
        {"IncorporaModuloResetEStiCodeG",
         [](Modules& m) {
             VoceCodiceStile& v = VociStili(m.tables, kTabStiliColore)[0];
             v.stato = kStatoAbbinato;
             std::memcpy(v.nuovoNome, u"Nessuno", 16);
         }},
    };
    for (const Case& c : cases) {
        Modules m;
        AddStyle(m.source, kStileColore, 21, 0, Colour(1, 1), u"A");
        AddLine(m.source, 1, 21, 0);
        m.Map();
        c.spoil(m);
        testsupport::FatalErrorRecorder fatal;
        IncorporaModulo(m.target, m.source, m.tables, 0, 0);
        // Only the first report is compared, since the merge may go on after it and report more.
        EXPECT_EQ(fatal.names().front(), c.expected);
    }
}

} // namespace

namespace {

// Appends a module instance (or a fill in module mode) placing (kind, code).
void AddPlacement(RecordModulo& m, int32_t code, int32_t kind, int32_t placed, bool fill = false) {
    OggettoEspanso o;
    CreateOggettoTipo(o, fill ? kTipoRiempimento : kTipoModulo);
    o.codice = code;
    // Fill and instance keep the module reference at different offsets, but in both the code
    // follows the kind 4 bytes later, which lets Placed read either with one offset. Mode byte 3
    // makes the fill refer to a module.
    if (fill) {
        o.fissa[kOffRiempimentoModo] = 3;
        std::memcpy(o.fissa + kOffRiempimentoModulo, &kind, 4);
        std::memcpy(o.fissa + kOffRiempimentoModulo + 4, &placed, 4);
    } else {
        const double one = 1.0;
        for (int32_t at : {96, 104, 112}) std::memcpy(o.fissa + at, &one, 8);
        std::memcpy(o.fissa + 120, &kind, 4);
        std::memcpy(o.fissa + 124, &placed, 4);
    }
    DescrittoreOggetto d{};
    uint8_t* block = nullptr;
    Allocate(block, 64);
    ComprimiOggetto(o, d, block);
    BoxElementIns(m.oggetti, m.oggetti.count + 1, &d, block);
    Deallocate(block);
    TerminateOggetto(o);
}

std::pair<int32_t, int32_t> Placed(const RecordModulo& m, int32_t pos) {
    DescrittoreOggetto d;
    std::memcpy(&d, BoxElementAt(m.oggetti, pos), sizeof d);
    OggettoEspanso o;
    CreateOggetto(o);
    EspandiOggetto(o, BoxElementData(m.oggetti, pos), d);
    int32_t kind = 0, code = 0;
    const int32_t at = o.tipo == kTipoModulo ? 120 : kOffRiempimentoModulo;
    std::memcpy(&kind, o.fissa + at, 4);
    std::memcpy(&code, o.fissa + at + 4, 4);
    TerminateOggetto(o);
    return {kind, code};
}

// Result 0 allows the merge and 1 refuses it. The modules are empty, so the kinds alone decide; a
// drawing into a block is absent because that answer depends on what the drawing places.
TEST(ModuleMerge, WhichModulesMayBePlacedIntoWhich) {
    struct Case {
        int32_t source, target, result;
    } cases[] = {
        {kModuloDisegno, kModuloDisegno, 0},   {kModuloBlocco, kModuloDisegno, 0},
        {kModuloProcesso, kModuloDisegno, 0},  {kModuloProcedura, kModuloDisegno, 1},
        {kModuloProcedura, kModuloProcesso, 1}, {kModuloBlocco, kModuloBlocco, 0},
        {kModuloProcesso, kModuloBlocco, 1},   {kModuloProcedura, kModuloProcedura, 0},
        {kModuloDisegno, kModuloProcedura, 0}, {kModuloDisegno, kModuloVariabili, 1},
        {kModuloVariabili, kModuloDisegno, 1},
    };
    for (const Case& c : cases) {
        RecordModulo m;
        CreateModulo(m, c.source);
        int32_t result = -1;
        TestIncorporaModulo(m, c.target, result);
        EXPECT_EQ(result, c.result) << c.source << " into " << c.target;
        TerminateModulo(m);
    }
}

TEST(ModuleMerge, ADrawingGoesIntoABlockOnlyWhenItPlacesNothingButBlocks) {
    RecordModulo m;
    CreateModulo(m, kModuloDisegno);
    // Codes 4 and 5 belong to no document. That does not matter, as the check is given none and
    // can judge only by the kinds placed.
    AddPlacement(m, 1, kModuloBlocco, 4);
    AddPlacement(m, 2, kModuloBlocco, 5, true);
    int32_t result = -1;
    TestIncorporaModulo(m, kModuloBlocco, result);
    EXPECT_EQ(result, 0);
    AddPlacement(m, 3, kModuloProcesso, 2);
    TestIncorporaModulo(m, kModuloBlocco, result);
    EXPECT_EQ(result, 1);
    TerminateModulo(m);
}

TEST(ModuleMerge, ModuleReferencesFollowTheModuleTablesOnlyWhenModulesTravel) {
    for (const bool travelling : {false, true}) {
        Modules m;
        AddPlacement(m.source, 1, kModuloBlocco, 5);
        AddPlacement(m.source, 2, kModuloBlocco, 5, true);
        m.Map();
        // Map makes no table for modules. Without one the placed code stays 5; with an entry
        // leading from 5 to 9, both the instance and the fill must point at 9.
        if (travelling) {
            NuovaTabellaCodici(m.tables, kTabModuliBlocco, 1);
            VociModuli(m.tables, kTabModuliBlocco)[0] = VoceCodiceModulo{kStatoAggiunto, 5, 9, {}, {}};
        }
        testsupport::FatalErrorRecorder fatal;
        IncorporaModulo(m.target, m.source, m.tables, 0, 0);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        const int32_t expected = travelling ? 9 : 5;
        EXPECT_EQ(Placed(m.target, 1), std::make_pair(kModuloBlocco, expected));
        EXPECT_EQ(Placed(m.target, 2), std::make_pair(kModuloBlocco, expected));
    }
}

TEST(ModuleMerge, AReferenceToAVariablesModuleIsFatal) {
    Modules m;
    AddPlacement(m.source, 1, kModuloVariabili, 1);
    m.Map();
    testsupport::FatalErrorRecorder fatal;
    IncorporaModulo(m.target, m.source, m.tables, 0, 0);
    EXPECT_EQ(fatal.last(), "IncorporaModulo");
}

} // namespace

TEST(ModuleMergeUndo, OneUndoOfTheMergeRemovesTheMergedObjectsAndAddedStyles) {
    accesstest::Documento d;
    RecordModulo& target = *d.drawing;
    ASSERT_NE(target.undo, nullptr);
    AddLine(target, 1, 0, 0, -1, 100.0);
    // Takes away what was recorded so far, so that the record read after the merge describes the
    // merge alone. The snapshot follows AddLine, hence undo must return to one object.
    accesstest::TakeUndo(target);
    const auto before = accesstest::Snapshot(target);
    const int32_t lineStyles = target.stili[1].voci.count;

    RecordModulo source;
    CreateModulo(source, kModuloDisegno);
    TabelleCodici tables;
    CreateTabelleCodici(tables);
    AddStyle(source, kStileLinea, 5, 2, Line(0.7), u"Spessa nuova");
    AddLine(source, 1, 0, 5, 2, 1.0);
    AddLine(source, 2, 0, 5, 1, 2.0);
    MappaOggettiModulo(source, tables);
    MappaStiliModulo(source, tables);
    AbbinaStiliMappe(target, source, tables);
    AggiungiStiliMappe(target, tables);

    testsupport::FatalErrorRecorder fatal;
    IncorporaModulo(target, source, tables, 0, 0);
    ASSERT_TRUE(fatal.empty()) << fatal.last();
    ASSERT_EQ(target.oggetti.count, 3);
    ASSERT_EQ(target.stili[1].voci.count, lineStyles + 1);

    const auto record = accesstest::TakeUndo(target);
    ASSERT_EQ(accesstest::GetInt(record.data(), 4), kUndoGruppo);
    // The group wraps the objects' record (two inserted steps of 32 bytes) and six style
    // records, of which the line styles' one lists the added style.
    const int32_t objects = accesstest::GetInt(record.data(), 8);
    EXPECT_EQ(objects, 12 + 2 * 32);
    // The 80 is a group head of 8 bytes plus six style records of 12, and the 16 is the step for
    // the added style. With 76 bytes of objects the total is 172.
    EXPECT_EQ(accesstest::GetInt(record.data(), 0), 80 + objects + 16);
    // Skipping the group head, the objects' record and the empty colour record leads to byte 8 +
    // 76 + 12 = 96. From there, offset 4 holds the kind and offset 8 the number of steps.
    EXPECT_EQ(accesstest::GetInt(record.data(), 8 + objects + 12 + 4), kUndoStili + 2);
    EXPECT_EQ(accesstest::GetInt(record.data(), 8 + objects + 12 + 8), 1);

    const auto inverse = accesstest::Apply(d.doc, target, record);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(target.oggetti.count, 1);
    EXPECT_EQ(target.stili[1].voci.count, lineStyles);
    EXPECT_EQ(accesstest::Snapshot(target), before);
    // Redo brings the merge back.
    accesstest::Apply(d.doc, target, inverse);
    EXPECT_EQ(target.oggetti.count, 3);
    EXPECT_EQ(target.stili[1].voci.count, lineStyles + 1);

    TerminateTabelleCodici(tables);
    TerminateModulo(source);
}

TEST(ModuleMergeUndo, AModuleWithoutUndoBufferGetsNone) {
    Modules m;
    if (m.target.undo) Deallocate(m.target.undo);
    m.target.undo = nullptr;
    AddLine(m.source, 1, 0, 0);
    m.Map();
    IncorporaModulo(m.target, m.source, m.tables, 0, 0);
    EXPECT_EQ(m.target.oggetti.count, 1);
    EXPECT_EQ(m.target.undo, nullptr);
}

TEST(ModuleMergeUndo, AMergeWithoutObjectsStillGivesAWellFormedGroup) {
    accesstest::Documento d;
    RecordModulo& target = *d.drawing;
    accesstest::TakeUndo(target);
    // Wipes the group's size and kind and the first inner size, so the 12 found below must come
    // from this merge and cannot be left over.
    std::memset(target.undo, 0, 12);
    Modules m;
    AddStyle(m.source, kStileLinea, 5, 0, Line(0.9), u"Solo stile");
    // The steps of Map are written out because the target is the document's drawing, while Map
    // would match against the target inside the helper.
    MappaOggettiModulo(m.source, m.tables);
    MappaStiliModulo(m.source, m.tables);
    AbbinaStiliMappe(target, m.source, m.tables);
    AggiungiStiliMappe(target, m.tables);
    const int32_t lineStyles = target.stili[1].voci.count;
    testsupport::FatalErrorRecorder fatal;
    IncorporaModulo(target, m.source, m.tables, 0, 0);
    ASSERT_EQ(target.stili[1].voci.count, lineStyles + 1);
    const auto record = accesstest::TakeUndo(target);
    EXPECT_EQ(accesstest::GetInt(record.data(), 8), 12); // an empty objects' record, not 0 bytes
    accesstest::Apply(d.doc, target, record);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(target.stili[1].voci.count, lineStyles);
}

} // namespace module_merge_test
