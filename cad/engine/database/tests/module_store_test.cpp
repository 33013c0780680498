/*
 * Tests the life of modules in a document: creation with defaults, insertion and deletion in the
 * tables kept per kind, opening and closing, use counters, and copies of style tables, modules and
 * whole documents. A fixture owns the document, and its helpers reach a kind's table or one
 * element of it. The copy tests fill a module with recognisable values, copy it, and compare
 * contents byte by byte while checking that the main buffers are separate. Bad kinds and codes
 * must be reported to the error recorder and leave outputs as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/procedure/tree/procedure_callbacks.h"
#include "cad/services/procedure_tree.h"
#include "testsupport/fatal_recorder.h"

namespace module_store_test {

namespace {

constexpr int32_t kKinds[] = {kModuloDisegno, kModuloBlocco, kModuloProcesso, kModuloProcedura,
                              kModuloVariabili};

std::u16string Name(const RecordModulo& module) {
    return std::u16string(module.nome);
}

// A document record in a zero-filled block, as the application allocates it.
class Document : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes before any module is made, because process and procedure modules carry a procedure
        // tree from their creation on.
        InstallProcedureTree();
        Allocate(doc, static_cast<int32_t>(sizeof(RecordDocumento)));
        CreateDocumento(*doc);
    }
    void TearDown() override {
        // Terminating releases what the document holds; the block of the record itself came from
        // Allocate and has to be freed separately, afterwards.
        TerminateDocumento(*doc);
        Deallocate(doc);
    }
    RecordModulo* Insert(int32_t kind, const char16_t* name) {
        // Stays null when the insertion is refused, for instance for a bad kind. The document owns
        // the module that is returned.
        RecordModulo* module = nullptr;
        InsertNewModulo(*doc, module, kind, name);
        return module;
    }
    // IndiceTipoModulo counts from 1 while the array starts at 0.
    Box& Table(int32_t kind) { return doc->moduli[IndiceTipoModulo(kind) - 1]; }
    // Refers to the table's own storage, which insertions and deletions can resize, so fetch the
    // element again after either instead of keeping the reference.
    ElementModulo& Element(int32_t kind, int32_t pos) {
        return *reinterpret_cast<ElementModulo*>(BoxElementAt(Table(kind), pos));
    }
    RecordDocumento* doc = nullptr;
};

// The box picks both the code and the position. Only the first 16 bytes of the 32-byte element are
// set: a zero, the data size, the code and the type. The data are plain bytes rather than a packed
// object, so such objects suit tests that copy or count them, not tests that expand them.
void AddObject(RecordModulo& module, int32_t type, const std::vector<uint8_t>& data) {
    int32_t code = 0, pos = 0;
    NewCodeBox(module.oggetti, code, pos);
    uint8_t element[32] = {};
    const int32_t words[4] = {0, static_cast<int32_t>(data.size()), code, type};
    std::memcpy(element, words, sizeof words);
    BoxElementIns(module.oggetti, pos, element, data.data());
}

void AddStyle(StiliModulo& table, int32_t code, int32_t counter, const std::vector<uint8_t>& record,
              const std::u16string& name) {
    const int32_t pos = table.voci.count + 1;
    BoxElementHead entry{0, static_cast<int32_t>(record.size()), code, counter};
    BoxElementIns(table.voci, pos, &entry, record.data());
    BoxElementHead nameHead{0, static_cast<int32_t>(name.size() * 2), 0, 0};
    BoxElementIns(table.nomi, pos, &nameHead, name.data());
}

// Replaces the module's procedure with one whose root holds a statement (EXIT) before its end
// node.
void GiveStatements(RecordModulo& module) {
    const int32_t block[] = {-1, 9, 0, 2, 12, 99, 0};
    // The length is given in bytes: seven ints of 4 make 28.
    LoadProcessoTree(module, block, sizeof block);
}

TEST_F(Document, NewDocumentHasEmptyModuleTablesAndDefaultCodeLists) {
    for (int32_t kind : kKinds) {
        EXPECT_EQ(Table(kind).kind, kBoxModuli);
        EXPECT_EQ(Table(kind).count, 0);
    }
    const std::vector<std::vector<int32_t>> lists = {
        {131174, 131175, 131173},
        {131174, 131175, 131173, 131183},
        {131174, 131175, 131173, 131273},
        {},
        {131174, 131175, 131173, 131293, 131294},
        {131174, 131175, 131173, 131184, 131185, 131186},
        {131174, 131175, 131173, 131184, 131185, 131186},
        {131174, 131175, 131173, 131184, 131186},
        {131174, 131175, 131173, 131184, 131186},
        {131174, 131175, 131173, 131184, 131185, 131186},
    };
    for (int32_t i = 0; i < kNumListeCodici; ++i) {
        const ListaCodici& list = doc->liste[i];
        // Ten lists have expected contents, the fourth of them empty. Every list after the tenth
        // must be empty too, so raising kNumListeCodici needs no change here unless a new list has
        // defaults.
        const std::vector<int32_t> expected = i < 10 ? lists[static_cast<size_t>(i)] : std::vector<int32_t>{};
        EXPECT_EQ(std::vector<int32_t>(list.codici, list.codici + list.numero), expected) << i + 1;
    }
    EXPECT_NE(doc->dati1, nullptr);
    EXPECT_NE(doc->dati2, nullptr);
    EXPECT_EQ(doc->dimDati1, 0);
    EXPECT_EQ(doc->numListe, 0);
}

TEST_F(Document, ModuleCodesAreNeverReusedWhileDense) {
    for (int32_t i = 1; i <= 3; ++i)
        EXPECT_EQ(Insert(kModuloDisegno, u"M")->codice, i);
    EliminaModulo(*doc, kModuloDisegno, 2);
    EXPECT_EQ(Table(kModuloDisegno).count, 2);
    // Code 2 is free again, but the new module gets 4, one past the highest code given. It sits at
    // position 3, because only two modules were left; code and position differ from here on.
    RecordModulo* fourth = Insert(kModuloDisegno, u"Quarto");
    EXPECT_EQ(fourth->codice, 4);
    EXPECT_EQ(Name(*fourth), u"Quarto");
    EXPECT_EQ(Element(kModuloDisegno, 3).code, 4);
    EXPECT_EQ(Element(kModuloDisegno, 3).counter, 0);
    EXPECT_EQ(Element(kModuloDisegno, 3).modulo, fourth);
}

// The table starts with 1024 bytes, 64 elements of 16. Insertion 65 makes room for the 64 present
// plus 10, which is 1184 bytes and lasts up to 74 modules; insertion 75 needs (10 + 74) * 16 =
// 1344. Reading element 74 at the end shows that growth carries the old entries over.
TEST_F(Document, ModuleTableHoldsSixtyFourModulesThenGrowsByTen) {
    for (int32_t i = 1; i <= 64; ++i)
        Insert(kModuloVariabili, u"V");
    EXPECT_EQ(Table(kModuloVariabili).capacity, 1024);
    Insert(kModuloVariabili, u"V");
    EXPECT_EQ(Table(kModuloVariabili).capacity, (10 + 64) * 16);
    for (int32_t i = 66; i <= 74; ++i)
        Insert(kModuloVariabili, u"V");
    EXPECT_EQ(Table(kModuloVariabili).capacity, (10 + 64) * 16);
    Insert(kModuloVariabili, u"V");
    EXPECT_EQ(Table(kModuloVariabili).capacity, (10 + 74) * 16);
    EXPECT_EQ(Element(kModuloVariabili, 74).code, 74);
    EXPECT_EQ(Element(kModuloVariabili, 74).modulo->codice, 74);
}

TEST_F(Document, DeletingTheOnlyModuleShrinksTheTable) {
    Insert(kModuloBlocco, u"B");
    EliminaModulo(*doc, kModuloBlocco, 1);
    EXPECT_EQ(Table(kModuloBlocco).count, 0);
    // The size is worked out from the count before the deletion: one module plus 10 spare
    // elements, 176 bytes instead of the initial 1024.
    EXPECT_EQ(Table(kModuloBlocco).capacity, (10 + 1) * 16);
}

TEST_F(Document, NewModuleHasItsDefaults) {
    RecordModulo* module = Insert(kModuloProcesso, u"P");
    EXPECT_EQ(module->tipo, kModuloProcesso);
    EXPECT_EQ(module->aperto, 0);
    const double autos[] = {1, 1, 1, std::numbers::pi / 2, std::numbers::pi / 2, 2, 1, 1, 1, 1, 1};
    for (int i = 0; i < kNumValoriAutomatici; ++i)
        EXPECT_EQ(module->valoriAutomatici[i], autos[i]) << i;
    double real;
    int32_t word;
    // The print state is a plain byte block, so its values are copied out by offset: a double at
    // byte 8, then four ints from byte 72 to 87.
    std::memcpy(&real, module->stampa + 8, 8);
    EXPECT_EQ(real, 1.0);
    const int32_t ints[] = {16777215, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        std::memcpy(&word, module->stampa + 72 + 4 * i, 4);
        EXPECT_EQ(word, ints[i]);
    }
    std::memcpy(&word, module->stampa + kPrintFlagOffset, 4);
    EXPECT_EQ(word, 0);
    for (int32_t i = 0; i < kNumTipiStile; ++i) {
        EXPECT_EQ(module->stili[i].testa.tipo, kStileColore + i);
        EXPECT_EQ(module->stili[i].voci.kind, kBoxStili);
        EXPECT_EQ(module->stili[i].nomi.kind, kBoxDati);
    }
    EXPECT_EQ(module->oggetti.kind, kBoxOggetti);
    EXPECT_EQ(module->variabili.kind, kBoxVariabili);
    EXPECT_EQ(module->nomiVariabili.kind, kBoxDati);
    EXPECT_NE(module->grc, nullptr);
    EXPECT_EQ(ViewRecordReal(module->grc, kGRCScale), 1.0);
    // A process has a tree from the start, but one without statements. Only that second check
    // matters for deletion; a drawing has no tree at all.
    EXPECT_NE(module->alberoProcedura, nullptr);
    EXPECT_EQ(ProcessoHasStatements(*module), 0);
    EXPECT_EQ(Insert(kModuloDisegno, u"D")->alberoProcedura, nullptr);
}

TEST_F(Document, OpenWithCodeZeroCreatesOpensAndReturnsTheCode) {
    Insert(kModuloDisegno, u"A");
    RecordModulo* module = nullptr;
    // Passing 0 asks for a new module, and the variable comes back as 2, since A already has code
    // 1. Any other code opens the module that has it, so no name is needed further down.
    int32_t code = 0;
    OpenModulo(*doc, module, kModuloDisegno, code, u"Nuovo");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(module->aperto, 1);
    // Opening sets the view: creation leaves the scale at 1.0, and after the open it is 0.01 with
    // the origin at -1, -1.
    EXPECT_EQ(ViewRecordReal(module->grc, kGRCOriginX), -1.0);
    EXPECT_EQ(ViewRecordReal(module->grc, kGRCOriginY), -1.0);
    EXPECT_EQ(ViewRecordReal(module->grc, kGRCScale), 0.01);
    CloseModulo(*module);
    EXPECT_EQ(module->aperto, 0);
    RecordModulo* again = nullptr;
    int32_t existing = 1;
    OpenModulo(*doc, again, kModuloDisegno, existing, nullptr);
    EXPECT_EQ(again, Element(kModuloDisegno, 1).modulo);
    EXPECT_EQ(again->aperto, 1);
}

// Zero is skipped in both directions: lowering 1 gives -1, and raising -1 gives 1. A counter of 0
// is therefore found on a module that has not been counted yet, as after insertion, while -1 marks
// one whose uses were taken back.
TEST(UseCounter, RaisesAndLowersThroughMinusOne) {
    struct Case {
        int32_t counter, step, expected;
    } cases[] = {{0, 1, 1}, {1, -1, -1}, {-1, 1, 1}, {4, 1, 5}, {3, -1, 2}, {2, -1, 1}};
    testsupport::FatalErrorRecorder fatal;
    for (const auto& c : cases) {
        int32_t counter = c.counter;
        NewCodeC(counter, c.step);
        EXPECT_EQ(counter, c.expected) << c.counter << " " << c.step;
    }
    EXPECT_TRUE(fatal.empty());
}

TEST(UseCounter, LoweringANonPositiveCounterRepairsItAndAnOtherStepIsReported) {
    testsupport::FatalErrorRecorder fatal;
    for (int32_t start : {-1, 0}) {
        int32_t counter = start;
        // The false result tells the caller that there was no use to take back. The counter is set
        // to -1 all the same, from 0 as well as from -1.
        EXPECT_FALSE(NewCodeC(counter, -1)) << start;
        EXPECT_EQ(counter, -1);
    }
    EXPECT_TRUE(fatal.empty()) << "a counter gone wrong is repaired, never fatal";
    int32_t counter = 3;
    NewCodeC(counter, 2);
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"NewCodeC"}));
}

// Each obstacle is tried alone, so counter and open state go back to 0 before the next one. A
// counter of -1 blocks deletion just as a positive one would be expected to differ from 0; then
// come an open module, an object, a variable and, for a procedure, statements in its tree.
TEST_F(Document, OnlyAnUnusedClosedEmptyModuleMayBeDeleted) {
    RecordModulo* draw = Insert(kModuloDisegno, u"D");
    EXPECT_EQ(TestModuloEliminabile(*doc, kModuloDisegno, 1), 1);
    Element(kModuloDisegno, 1).counter = -1;
    EXPECT_EQ(TestModuloEliminabile(*doc, kModuloDisegno, 1), 0);
    Element(kModuloDisegno, 1).counter = 0;
    draw->aperto = 1;
    EXPECT_EQ(TestModuloEliminabile(*doc, kModuloDisegno, 1), 0);
    draw->aperto = 0;
    AddObject(*draw, 200200, {1, 2, 3});
    EXPECT_EQ(TestModuloEliminabile(*doc, kModuloDisegno, 1), 0);

    RecordModulo* vars = Insert(kModuloVariabili, u"V");
    uint8_t variable[60] = {};
    BoxElementIns(vars->variabili, 1, variable, nullptr);
    EXPECT_EQ(TestModuloEliminabile(*doc, kModuloVariabili, 1), 0);

    RecordModulo* procedure = Insert(kModuloProcedura, u"P");
    EXPECT_EQ(TestModuloEliminabile(*doc, kModuloProcedura, 1), 1);
    GiveStatements(*procedure);
    EXPECT_EQ(TestModuloEliminabile(*doc, kModuloProcedura, 1), 0);
}

TEST_F(Document, BadKindsAndMissingCodesAreReportedWithOutputsUnset) {
    testsupport::FatalErrorRecorder fatal;
    // An impossible address that is never followed; finding it unchanged shows that the call did
    // not even write null.
    Box* table = reinterpret_cast<Box*>(0x1);
    GetPointerBoxModuli(*doc, 10601, table);
    EXPECT_EQ(table, reinterpret_cast<Box*>(0x1));
    RecordModulo* module = nullptr;
    GetPointerModulo(*doc, kModuloDisegno, 5, module);
    EXPECT_EQ(module, nullptr);
    InsertNewModulo(*doc, module, 0, u"X");
    EXPECT_EQ(module, nullptr);
    EliminaModulo(*doc, kModuloDisegno, 5);
    RecordModulo loose{};
    CreateModulo(loose, 0);
    EXPECT_EQ(loose.grc, nullptr);
    // Five bad calls give five names in the order of the calls. Insertion and deletion are
    // reported by the lower function that noticed the problem, so InsertNewModulo appears as a
    // second GetPointerBoxModuli and EliminaModulo as BoxElementDel.
    EXPECT_EQ(fatal.names(),
              (std::vector<std::string>{"GetPointerBoxModuli", "GetPointerModulo", "GetPointerBoxModuli",
                                        "BoxElementDel", "CreateModulo"}));
}

TEST(StyleTable, NewTableOfEachKindHasItsHead) {
    struct Case {
        int32_t kind;
        double scale;
    } cases[] = {{20101, 0.0}, {20102, 1.0}, {20103, 1.0}, {20104, 7.0}, {20105, 1.0}, {20106, 1.0}};
    for (const auto& c : cases) {
        StiliModulo table;
        CreateStiliModuloSetScala(table, c.kind);
        EXPECT_EQ(table.testa.tipo, c.kind);
        EXPECT_EQ(table.testa.codiceCorrente, 1);
        EXPECT_EQ(table.testa.scala, c.scale);
        EXPECT_EQ(table.testa.scala2, -c.scale);
        // For kind 20101 the scale is 0.0 and the second one is -0.0. The comparison above treats
        // both zeros as equal, so the sign bit has to be tested on its own.
        EXPECT_EQ(std::signbit(table.testa.scala2), true);
        EXPECT_EQ(table.voci.count, 0);
        TerminateStiliModulo(table);
    }
}

TEST(StyleTable, BadKindIsReportedAndLeavesScaleZero) {
    testsupport::FatalErrorRecorder fatal;
    StiliModulo table;
    CreateStiliModuloSetScala(table, 20107);
    EXPECT_EQ(table.testa.scala, 0.0);
    // The boxes were not created for the bad kind, which is why this table is not terminated,
    // unlike those in the test above.
    EXPECT_EQ(table.voci.kind, 0);
    RecordModulo module{};
    EXPECT_EQ(PointerStiliModulo(module, 20100), nullptr);
    // Kinds start at 20101, so 20103 belongs to index 2. This call is valid and adds nothing to
    // the reported names.
    EXPECT_EQ(PointerStiliModulo(module, 20103), &module.stili[2]);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"CreateStiliModuloSetScala", "PointerStiliModulo"}));
}

// Fills a module with something in every part that a copy must carry.
void Fill(RecordModulo& module, uint8_t seed) {
    // The seed runs through most values, so modules filled with different seeds can be told apart.
    // Expects a module that has just been created: objects, styles and variables are added to what
    // is there, and later checks count on exactly two objects and one style per table.
    module.limiti.tick = seed;
    module.limiti.massimo[0] = seed * 2.0;
    module.ultimaModifica[3] = seed;
    module.variabiliModificate = 1;
    module.tickModifica = seed + 1;
    module.tickVariabili = seed + 2;
    module.inizializzazioneGlobali = 1;
    module.flags = 1;
    // Each buffer and its size field are set together; copying and comparing go by the size field.
    Reallocate(module.icona, 100);
    module.dimIcona = 100;
    std::memset(module.icona, seed, 100);
    Reallocate(module.descrizione, 10);
    module.dimDescrizione = 10;
    std::memset(module.descrizione, seed + 1, 10);
    module.grc[kGRCStoredOffset + 500] = seed;
    module.layerCorrente = -5;
    module.layer[3].flags = 9;
    module.layer[3].nome[0] = u'L';
    module.layer[255].numOggetti = seed;
    for (int32_t i = 0; i < kNumTipiStile; ++i)
        AddStyle(module.stili[i], 1, 3, std::vector<uint8_t>(8, seed), u"Stile");
    module.stili[2].testa.codiceCorrente = 1;
    AddObject(module, 200200, std::vector<uint8_t>(100, seed));
    AddObject(module, 202200, std::vector<uint8_t>(80, seed + 1));
    uint8_t variable[60] = {};
    const int32_t words[4] = {0, 8, 1, 2};
    std::memcpy(variable, words, 16);
    const uint8_t value[8] = {seed, 1, 2, 3, 4, 5, 6, 7};
    BoxElementIns(module.variabili, 1, variable, value);
    uint8_t nameHead[8] = {};
    const int32_t nameWords[2] = {0, 4};
    std::memcpy(nameHead, nameWords, 8);
    BoxElementIns(module.nomiVariabili, 1, nameHead, u"ab");
    Reallocate(module.valoriCorrenti, 200);
    module.dimValoriCorrenti = 200;
    static_cast<uint8_t*>(module.valoriCorrenti)[150] = seed;
    module.stampa[100] = seed;
    // This value and the open state below are the two that a copy must not take over: it keeps the
    // default 2.0 and stays closed.
    module.valoriAutomatici[kAutoScala] = 9.0;
    module.aperto = 1;
}

// Equal contents with different addresses are what make a copy deep. Sizes and counts use ASSERT
// so that no memory comparison runs with a length the copy does not have. A failed ASSERT leaves
// only this helper, and the calling test goes on.
void ExpectSameContent(const RecordModulo& copy, const RecordModulo& source) {
    EXPECT_EQ(copy.tipo, source.tipo);
    EXPECT_EQ(copy.codice, source.codice);
    EXPECT_EQ(0, std::memcmp(&copy.limiti, &source.limiti, sizeof copy.limiti));
    EXPECT_EQ(0, std::memcmp(copy.ultimaModifica, source.ultimaModifica, 8));
    EXPECT_EQ(copy.tickModifica, source.tickModifica);
    EXPECT_EQ(copy.flags, source.flags);
    EXPECT_EQ(Name(copy), Name(source));
    ASSERT_EQ(copy.dimIcona, source.dimIcona);
    EXPECT_NE(copy.icona, source.icona);
    EXPECT_EQ(0, std::memcmp(copy.icona, source.icona, static_cast<size_t>(source.dimIcona)));
    ASSERT_EQ(copy.dimDescrizione, source.dimDescrizione);
    EXPECT_EQ(0,
              std::memcmp(copy.descrizione, source.descrizione, static_cast<size_t>(source.dimDescrizione)));
    EXPECT_NE(copy.grc, source.grc);
    EXPECT_EQ(0, std::memcmp(copy.grc, source.grc, kSizeGRC));
    EXPECT_EQ(copy.layerCorrente, source.layerCorrente);
    EXPECT_EQ(0, std::memcmp(copy.layer, source.layer, sizeof copy.layer));
    for (int32_t i = 0; i < kNumTipiStile; ++i) {
        EXPECT_EQ(0, std::memcmp(&copy.stili[i].testa, &source.stili[i].testa, sizeof(TestaStiliModulo)));
        ASSERT_EQ(copy.stili[i].voci.count, source.stili[i].voci.count);
        EXPECT_NE(copy.stili[i].voci.heap, source.stili[i].voci.heap);
        EXPECT_EQ(copy.stili[i].voci.heapSize, source.stili[i].voci.heapSize);
        // nextFree counts from 1, so nextFree - 1 is the number of heap bytes in use. The rest of
        // the heap is not compared, as its contents have no meaning.
        ASSERT_EQ(copy.stili[i].voci.nextFree, source.stili[i].voci.nextFree);
        EXPECT_EQ(0, std::memcmp(copy.stili[i].voci.heap, source.stili[i].voci.heap,
                                 static_cast<size_t>(source.stili[i].voci.nextFree - 1)));
    }
    for (auto [a, b] :
         {std::pair{&copy.oggetti, &source.oggetti}, std::pair{&copy.variabili, &source.variabili},
          std::pair{&copy.nomiVariabili, &source.nomiVariabili}}) {
        ASSERT_EQ(a->count, b->count);
        EXPECT_NE(a->heap, b->heap);
        EXPECT_EQ(0, std::memcmp(a->elements, b->elements, static_cast<size_t>(b->count) * 4));
        EXPECT_EQ(a->heapSize, b->heapSize);
        ASSERT_EQ(a->nextFree, b->nextFree);
        EXPECT_EQ(0, std::memcmp(a->heap, b->heap, static_cast<size_t>(b->nextFree - 1)));
    }
    ASSERT_EQ(copy.dimValoriCorrenti, source.dimValoriCorrenti);
    EXPECT_EQ(0, std::memcmp(copy.valoriCorrenti, source.valoriCorrenti,
                             static_cast<size_t>(source.dimValoriCorrenti)));
    EXPECT_EQ(0, std::memcmp(copy.stampa, source.stampa, kSizePrintState));
    EXPECT_EQ(ProcessoHasStatements(copy), ProcessoHasStatements(source));
}

TEST_F(Document, CopyModuloIsDeepButKeepsDefaultAutomaticValuesAndIsClosed) {
    for (int32_t kind : kKinds) {
        RecordModulo* source = Insert(kind, u"Sorgente");
        Fill(*source, 7);
        if (kind == kModuloProcesso || kind == kModuloProcedura) GiveStatements(*source);
        RecordModulo copy;
        CreateModulo(copy, kind);
        CopyModulo(copy, *source);
        ExpectSameContent(copy, *source);
        EXPECT_EQ(copy.valoriAutomatici[kAutoScala], 2.0);
        EXPECT_EQ(copy.aperto, 0);
        if (kind == kModuloProcesso || kind == kModuloProcedura) {
            EXPECT_EQ(ProcessoHasStatements(copy), 1);
        }
        // Changing the source afterwards leaves the copy alone.
        BoxElementDel(source->oggetti, 1);
        // Flips the first heap byte, which Fill had set to the seed 7. If the copy shared this
        // heap it would now read 248.
        source->stili[0].voci.heap[0] ^= 0xFF;
        EXPECT_EQ(copy.oggetti.count, 2);
        EXPECT_EQ(copy.stili[0].voci.heap[0], 7);
        TerminateModulo(copy);
    }
}

TEST_F(Document, CopyAllStyleTablesKeepsOrClearsUseCounters) {
    RecordModulo* source = Insert(kModuloDisegno, u"S");
    Fill(*source, 3);
    for (int32_t option : {0, 1}) {
        RecordModulo* target = Insert(kModuloDisegno, u"T");
        // Option 1 sets the use counters to 0 and option 0 keeps the 3 from Fill. Codes stay the
        // same in both cases, and no objects are copied, so the caller chooses the option by
        // whether the users of the styles come along.
        CopyAllStiliModulo(*target, *source, option);
        for (int32_t i = 0; i < kNumTipiStile; ++i) {
            ASSERT_EQ(target->stili[i].voci.count, 1);
            const auto* head =
                reinterpret_cast<const BoxElementHead*>(BoxElementAt(target->stili[i].voci, 1));
            EXPECT_EQ(head->fourth, option == 1 ? 0 : 3);
            EXPECT_EQ(head->code, 1);
        }
        EXPECT_EQ(target->oggetti.count, 0);
    }
}

TEST_F(Document, CopyDocumentCopiesEveryModuleOfEveryKindDeeply) {
    doc->testa[4] = 44;
    doc->tickGlobali = 9;
    for (int32_t kind : kKinds) {
        for (uint8_t i = 1; i <= 3; ++i) {
            RecordModulo* module = Insert(kind, u"Modulo");
            Fill(*module, i);
            if (i == 2 && (kind == kModuloProcesso || kind == kModuloProcedura)) GiveStatements(*module);
        }
        // Leaves codes 1 and 3 at positions 1 and 2. The copy must keep this gap and the highest
        // code, since placements refer to modules by code and would point elsewhere after
        // renumbering.
        EliminaModulo(*doc, kind, 2);
        Element(kind, 1).counter = 2;
    }
    RecordDocumento* copy = nullptr;
    Allocate(copy, static_cast<int32_t>(sizeof(RecordDocumento)));
    CreateDocumento(*copy);
    CopyDocumento(*copy, *doc);
    EXPECT_EQ(copy->testa[4], 44);
    // The header travels with the copy, but tickGlobali does not: 9 in the source, 0 here.
    EXPECT_EQ(copy->tickGlobali, 0);
    EXPECT_EQ(copy->liste[0].numero, 3); // the copy keeps the lists it was created with
    for (int32_t kind : kKinds) {
        const Box& from = Table(kind);
        const Box& to = copy->moduli[IndiceTipoModulo(kind) - 1];
        ASSERT_EQ(to.count, 2);
        // The copied table is sized for its two modules exactly, without the 10 spare elements
        // that an insertion adds.
        EXPECT_EQ(to.capacity, 2 * 16);
        EXPECT_EQ(to.highestCode, from.highestCode);
        for (int32_t pos = 1; pos <= 2; ++pos) {
            const auto* a = reinterpret_cast<const ElementModulo*>(BoxElementAt(to, pos));
            const auto* b = reinterpret_cast<const ElementModulo*>(BoxElementAt(from, pos));
            EXPECT_EQ(a->code, b->code);
            EXPECT_EQ(a->counter, b->counter);
            ASSERT_NE(a->modulo, b->modulo);
            ExpectSameContent(*a->modulo, *b->modulo);
            EXPECT_EQ(a->modulo->aperto, 0);
        }
    }
    TerminateDocumento(*copy);
    Deallocate(copy);
}

TEST_F(Document, CopyOfNewDocumentHasEmptyCodeLists) {
    RecordDocumento* copy = nullptr;
    Allocate(copy, static_cast<int32_t>(sizeof(RecordDocumento)));
    // Only the module tables are created by hand. CreateDocumento would also fill the code lists,
    // and then it could not be seen that CopyDocumento leaves them alone; in the zero-filled block
    // they must still be empty.
    for (Box& table : copy->moduli)
        CreateBox(table, kBoxModuli);
    CopyDocumento(*copy, *doc);
    for (const ListaCodici& list : copy->liste)
        EXPECT_EQ(list.numero, 0);
    for (Box& table : copy->moduli)
        TerminateBox(table);
    Deallocate(copy);
}

TEST_F(Document, DuplicateAppendsACopyUnderANewCodeAndName) {
    RecordModulo* source = Insert(kModuloBlocco, u"Originale");
    Fill(*source, 5);
    Insert(kModuloBlocco, u"Altro");
    DuplicaModulo(*doc, kModuloBlocco, 1, u"Copia");
    ASSERT_EQ(Table(kModuloBlocco).count, 3);
    // Fetched after the duplication, which may have resized the table. The new entry takes the
    // next code and starts with counter 0, since nothing places the copy yet.
    const ElementModulo& added = Element(kModuloBlocco, 3);
    EXPECT_EQ(added.code, 3);
    EXPECT_EQ(added.counter, 0);
    EXPECT_EQ(added.modulo->codice, 3);
    EXPECT_EQ(Name(*added.modulo), u"Copia");
    EXPECT_EQ(added.modulo->oggetti.count, 2);
    EXPECT_EQ(0, std::memcmp(added.modulo->layer, source->layer, sizeof source->layer));
}

TEST_F(Document, DuplicateCountsTheCopysLinksToGlobalVariables) {
    RecordModulo* globals = Insert(kModuloVariabili, u"Globali");
    const int32_t value = 0;
    uint8_t global[60] = {};
    const int32_t globalWords[4] = {0, 4, 1, 0};
    std::memcpy(global, globalWords, sizeof globalWords);
    BoxElementIns(globals->variabili, 1, global, &value);

    RecordModulo* drawing = Insert(kModuloDisegno, u"Disegno");
    uint8_t linked[60] = {};
    // The second and third ints are data size and code; the last two hold the link, here to the
    // variables module and to its variable with code 1. The second variable leaves them 0 and must
    // not be counted.
    const int32_t linkedWords[6] = {0, 4, 1, 0, globals->codice, 1};
    std::memcpy(linked, linkedWords, sizeof linkedWords);
    BoxElementIns(drawing->variabili, 1, linked, &value);
    uint8_t unlinked[60] = {};
    const int32_t unlinkedWords[4] = {0, 4, 2, 0};
    std::memcpy(unlinked, unlinkedWords, sizeof unlinkedWords);
    BoxElementIns(drawing->variabili, 2, unlinked, &value);

    DuplicaModulo(*doc, kModuloDisegno, drawing->codice, u"Copia");
    DuplicaModulo(*doc, kModuloDisegno, drawing->codice, u"Copia 2");
    // The drawing's own link was written straight into the box and never counted, so the global
    // variable stood at 0. Each of the two copies adds one use, which gives 2.
    int32_t counter = 0;
    std::memcpy(&counter, BoxElementAt(globals->variabili, 1) + 12, 4);
    EXPECT_EQ(counter, 2);
}

} // namespace

} // namespace module_store_test
