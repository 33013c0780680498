/*
 * Checks the queries and clean-up steps that work across the modules of a document: which module
 * places which, what a summary reports, how use counters fall when placements go, and what the
 * name and variable lists return. Every test starts from a fresh document held by the fixture, and
 * those about placement link modules through its helper before calling the function under test.
 * Bad kinds and codes are checked with a recorder that keeps the name of the reported error.
 */
#include "cad/engine/database/module_lists.h"

#include <gtest/gtest.h>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "object_access_test_support.h"
#include "testsupport/fatal_recorder.h"

namespace module_lists_test {

using namespace accesstest;

namespace {

struct ModuleLists : ::testing::Test {
    // Places module `placed` into `holder` through a module instance.
    void Place(RecordModulo& holder, const RecordModulo& placed) {
        Oggetto o(kTipoModulo);
        SetInstance(o.o, placed.tipo, placed.codice);
        d.Insert(holder, o.o);
    }
    // The first module is the one that would receive the second, so the call asks whether placing
    // b into a would close a loop.
    int32_t Recursion(const RecordModulo& a, const RecordModulo& b) {
        int32_t found = 0;
        TestRicorsioneModulo(d.doc, a.tipo, a.codice, b.tipo, b.codice, found);
        return found;
    }
    Documento d;
};

TEST_F(ModuleLists, RecursionFollowsPlacementsOneWay) {
    RecordModulo* x = d.Open(kModuloBlocco, u"X");
    RecordModulo* y = d.Open(kModuloBlocco, u"Y");
    RecordModulo* z = d.Open(kModuloBlocco, u"Z");
    Place(*x, *y);
    Place(*y, *z);
    EXPECT_EQ(Recursion(*z, *x), 1); // placing X into Z would make Z contain itself
    EXPECT_EQ(Recursion(*x, *z), 0);
    EXPECT_EQ(Recursion(*z, *z), 1);
    int32_t found = 0;
    ModuloContieneModulo(d.doc, *x, kModuloBlocco, z->codice, found);
    EXPECT_EQ(found, 1);
    // The search leaves this variable alone when it finds nothing, so the 1 from the call before
    // has to be cleared first.
    found = 0;
    ModuloContieneModulo(d.doc, *z, kModuloBlocco, x->codice, found);
    EXPECT_EQ(found, 0);
}

// A search that merely followed placements would circle between x and y for ever. Looking for w
// must end with 0, while x does find itself by way of y.
TEST_F(ModuleLists, ModulesThatPlaceEachOtherInARingAreSearchedOnce) {
    RecordModulo* x = d.Open(kModuloBlocco, u"X");
    RecordModulo* y = d.Open(kModuloBlocco, u"Y");
    RecordModulo* w = d.Open(kModuloBlocco, u"W");
    Place(*x, *y);
    Place(*y, *x); // a ring already in the document (a damaged file, say)
    EXPECT_EQ(Recursion(*w, *x), 0);
    int32_t found = 0;
    ModuloContieneModulo(d.doc, *x, kModuloBlocco, w->codice, found);
    EXPECT_EQ(found, 0);
    ModuloContieneModulo(d.doc, *x, kModuloBlocco, x->codice, found);
    EXPECT_EQ(found, 1);
}

TEST_F(ModuleLists, EmptyModuleContainsNothing) {
    // Neither 0 nor 1, so its survival shows that a miss writes nothing.
    int32_t found = 7;
    ModuloContieneModulo(d.doc, *d.block, kModuloDisegno, d.drawing->codice, found);
    EXPECT_EQ(found, 7);
    found = 0;
    ModuloContieneModulo(d.doc, *d.block, kModuloVariabili, 1, found);
    EXPECT_EQ(found, 0);
}

TEST_F(ModuleLists, ModuleReferenceOfObjects) {
    RecordModulo& m = *d.drawing;
    Place(m, *d.block);
    Oggetto solid(kTipoRiempimento);
    // Mode 1 makes this a fill without a module, so position 2 must report kind 0 and code 0, like
    // the plain line at position 3.
    solid.o.fissa[kOffRiempimentoModo] = 1;
    d.Insert(m, solid.o);
    Oggetto line(kTipoRetta);
    d.Insert(m, line.o);
    Oggetto moduleFill(kTipoRiempimento);
    SetModuleFill(moduleFill.o, kModuloBlocco, d.block->codice);
    d.Insert(m, moduleFill.o);
    struct Case {
        int32_t pos, kind, code;
    };
    const Case cases[] = {
        {1, kModuloBlocco, d.block->codice}, {2, 0, 0}, {3, 0, 0}, {4, kModuloBlocco, d.block->codice}};
    for (const Case& c : cases) {
        int32_t kind = -1;
        int32_t code = -1;
        GetModuloOggetto(m, c.pos, kind, code);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(code, c.code);
    }
    RecordModulo* other = d.Open(kModuloBlocco, u"Altro");
    SetModuloOggetto(m, 4, other->codice);
    int32_t kind = 0;
    int32_t code = 0;
    GetModuloOggetto(m, 4, kind, code);
    EXPECT_EQ(code, other->codice);
}

TEST_F(ModuleLists, SummaryOfAModuleAndOfAnInstance) {
    Place(*d.drawing, *d.block);
    DOC_ValueMD summary{};
    // An instance is looked up by its object code, not its position, so the code is read from the
    // descriptor first. The summary then describes the placed block.
    ReadValueOggettoModulo(d.doc, *d.drawing, summary, Descriptor(*d.drawing, 1).codice);
    EXPECT_EQ(summary.codice, d.block->codice);
    EXPECT_EQ(summary.contatore, 1);
    EXPECT_EQ(std::u16string(summary.nome), u"Blocco");
    ReadValueModulo(d.doc, summary, 1, kModuloDisegno);
    EXPECT_EQ(summary.numOggetti, 1);
    testsupport::FatalErrorRecorder fatal;
    ReadValueOggettoModulo(d.doc, *d.drawing, summary, 4711);
    EXPECT_EQ(fatal.last(), "ReadValueOggettoModulo_1");
}

TEST_F(ModuleLists, UnlinkLowersOncePerObject) {
    Place(*d.drawing, *d.block);
    Place(*d.drawing, *d.block);
    Place(*d.procedure, *d.block);
    ASSERT_EQ(ModuleElement(d.doc, *d.block).counter, 3);
    // Two of the three uses come from the drawing and one from the procedure, so the counter falls
    // from 3 to 1.
    ScollegaModulo(d.doc, kModuloDisegno, 1);
    EXPECT_EQ(ModuleElement(d.doc, *d.block).counter, 1);
    testsupport::FatalErrorRecorder fatal;
    ScollegaModulo(d.doc, kModuloVariabili, 1);
    EXPECT_EQ(fatal.last(), "ScollegaModulo-1");
}

TEST_F(ModuleLists, ReductionKeepsOnlyWhatTheRootNeeds) {
    RecordModulo* used = d.Open(kModuloBlocco, u"Usato");
    RecordModulo* inner = d.Open(kModuloBlocco, u"Interno");
    d.Open(kModuloBlocco, u"Inutile");
    Place(*used, *inner);
    Place(*d.drawing, *used);
    Place(*d.block, *inner); // Blocco goes, so Interno keeps one use
    const int32_t root = d.drawing->codice;
    // The drawing holds Usato and Usato holds Interno, so two blocks stay. Blocco and Inutile
    // cannot be reached from the root and go.
    RiduceDocumento(d.doc, kModuloDisegno, root);
    int32_t count = 0;
    GetNumModuli(d.doc, count, kModuloBlocco);
    EXPECT_EQ(count, 2);
    GetNumModuli(d.doc, count, kModuloProcedura);
    EXPECT_EQ(count, 0);
    GetNumModuli(d.doc, count, kModuloDisegno);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ModuleElement(d.doc, *inner).counter, 1);
}

TEST_F(ModuleLists, NameListsCutLongNamesToTheirSlot) {
    RecordModulo& m = *d.drawing;
    StiliModulo& lines = m.stili[kIndiceLinea];
    BoxElementHead entry{0, 0, ElementTSCodGfromCodS(lines, 1), 0};
    uint8_t record[kDimStileMassima] = {};
    DescrittoreNomeStile name{};
    char16_t slot[64] = {};
    // Reading first fills the entry and record with valid values; only the name is then replaced
    // before the same buffers are used to add a style.
    AccessStiEdit(m, lines, entry, record, name, slot, 0, kAccessoLeggi);
    const std::u16string forty(40, u'x');
    std::memcpy(slot, forty.data(), 80);
    name.dataSize = 80;
    AccessStiEdit(m, lines, entry, record, name, slot, 0, kAccessoAggiungi);

    void* list = nullptr;
    int32_t count = 0;
    GetListUCNomiStiliMD(m, list, count, kStileLinea);
    ASSERT_EQ(count, lines.voci.count);
    const auto* names = static_cast<const char16_t*>(list);
    // Names lie in slots of fixed width, so the added one starts after count - 1 slots. The string
    // ends at the terminator in the slot, which leaves 31 of the 40 characters.
    const std::u16string last(names + (count - 1) * kSlotNomeStile);
    EXPECT_EQ(last, std::u16string(31, u'x'));
    // The caller owns the returned list and must free it before reusing the pointer for the next
    // one.
    Deallocate(list);

    GetListUCNomiModuli(d.doc, list, count, kModuloBlocco);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(list)), u"Blocco");
    Deallocate(list);

    testsupport::FatalErrorRecorder fatal;
    GetListUCNomiStiliMD(m, list, count, 20107);
    EXPECT_EQ(fatal.last(), "GetListUCNomiStiliMD");
    EXPECT_EQ(list, nullptr);
}

TEST_F(ModuleLists, UnusedVariablesAreDeletedWithTheirNames) {
    RecordModulo* globals = d.Open(kModuloVariabili, u"Globali");
    const int32_t a = d.AddVariable(*globals, u"A");
    d.AddVariable(*globals, u"B");
    GetInt(BoxElementAt(globals->variabili, 1), 0);
    // The use counter is the int at byte 12 of a variable's element. With A raised to 2, only B is
    // unused; its name has to go with it, because both boxes must keep the same number of entries.
    accesstest::PutInt(BoxElementAt(globals->variabili, BoxElementFind(globals->variabili, a)) + 12, 2);
    int32_t left = 0;
    EliminaVariabiliNonUsate(*globals, left);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(globals->variabili.count, 1);
    EXPECT_EQ(globals->nomiVariabili.count, 1);
}

} // namespace

} // namespace module_lists_test
