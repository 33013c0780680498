/*
 * Checks the counters that record how often a module, a variable or a style is referred to. The
 * tests build objects in memory, pass them to AggiornaContatori directly or through an insert, and
 * read the counters back from the table entries. ControllaContatori is then run over whole
 * documents, with right and with spoiled counters, to see which notices it gives and what it puts
 * back. The last test checks ties between objects through ControllaTie. Recorders collect the
 * fatal errors and messages raised while they are in scope, so they are created before the call
 * under test.
 */
#include "cad/engine/database/use_counters.h"

#include <gtest/gtest.h>

#include <functional>

#include "object_access_test_support.h"
#include "testsupport/fatal_recorder.h"

namespace use_counters_test {

using namespace accesstest;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts from its own document and no
// counter carries over.
struct UseCounters : ::testing::Test {
    int32_t VariableCounter(const RecordModulo& m, int32_t code) {
        // The counter sits at byte 12 of the entry. The position found is used without a check, so
        // the code has to exist in the table.
        return GetInt(BoxElementAt(m.variabili, BoxElementFind(m.variabili, code)), 12);
    }
    // Places the block in the module by an instance and by a module fill.
    void PlaceBlockTwice(RecordModulo& m) {
        // Both inserts raise the block's counter by one, so a call adds 2.
        Oggetto instance(kTipoModulo);
        SetInstance(instance.o, kModuloBlocco, d.block->codice);
        d.Insert(m, instance.o);
        Oggetto fill(kTipoRiempimento);
        SetModuleFill(fill.o, kModuloBlocco, d.block->codice);
        d.Insert(m, fill.o);
    }
    Documento d;
};

TEST_F(UseCounters, OnlyPositiveStyleReferencesCount) {
    RecordModulo& m = *d.drawing;
    // The starting values are read first, so the test does not depend on what a new drawing
    // already counts.
    const int32_t line = StyleCounter(m, kIndiceLinea, 1);
    const int32_t colour = StyleCounter(m, kIndiceColore, 1);
    Oggetto o(kTipoRetta);
    SetStyle(o.o, kIndiceLinea, 1);
    SetStyle(o.o, kIndiceColore, 0); // its own colour
    AggiornaContatori(d.doc, m, o.o, kContatoriAumenta);
    EXPECT_EQ(StyleCounter(m, kIndiceLinea, 1), line + 1);
    EXPECT_EQ(StyleCounter(m, kIndiceColore, 1), colour);
    AggiornaContatori(d.doc, m, o.o, kContatoriDiminuisci);
    EXPECT_EQ(StyleCounter(m, kIndiceLinea, 1), line);
}

TEST_F(UseCounters, ParameterIndexFieldsCountOnlyWhenPositive) {
    RecordModulo& m = *d.drawing;
    const int32_t a = d.AddVariable(m, u"A");
    const int32_t b = d.AddVariable(m, u"B");
    const int32_t c = d.AddVariable(m, u"C");
    Oggetto o(kTipoPunto);
    // The positive entries a, c and the later b give 1 each. The zeros and -b are passed over; if
    // -b counted as well, b would reach 2.
    SetParameters(o.o, {a, -b, c, 0, b, 0});
    AggiornaContatori(d.doc, m, o.o, kContatoriAumenta);
    EXPECT_EQ(VariableCounter(m, a), 1);
    EXPECT_EQ(VariableCounter(m, b), 1); // only through the second entry
    EXPECT_EQ(VariableCounter(m, c), 1);
    AggiornaContatori(d.doc, m, o.o, kContatoriDiminuisci);
    EXPECT_EQ(VariableCounter(m, a), -1); // referred to earlier, no longer
}

TEST_F(UseCounters, ReferencesToMissingEntriesAreSkipped) {
    RecordModulo& m = *d.drawing;
    Oggetto o(kTipoRetta);
    // Neither code is in its table, and the object is never inserted, so AggiornaContatori itself
    // has to pass over the dangling references.
    SetStyle(o.o, kIndiceLinea, 4711);
    SetParameters(o.o, {999, 0, 0});
    testsupport::FatalErrorRecorder fatal;
    AggiornaContatori(d.doc, m, o.o, kContatoriAumenta);
    EXPECT_TRUE(fatal.empty());
}

// A counter gone wrong (here: set to 0 with its user still in place) meets a command that lowers
// it: the counter is repaired and the notice the reader gives for it names its module; the program
// goes on.
TEST_F(UseCounters, LoweringACounterBelowZeroRepairsItWithANoticeNotAFatalError) {
    RecordModulo& m = *d.drawing;
    const int32_t variable = d.AddVariable(m, u"A");
    // One object refers to both the block and the variable, so lowering it moves two counters. It
    // serves the first two cases below.
    Oggetto o(kTipoModulo);
    SetInstance(o.o, kModuloBlocco, d.block->codice);
    SetParameters(o.o, {variable, 0, 0});
    d.Insert(m, o.o);
    Oggetto line(kTipoRetta);
    SetStyle(line.o, kIndiceLinea, 1);
    d.Insert(m, line.o);
    // The closures refer to this test's locals, so they act on the live document when they run.
    // The repaired value is -1 for a module or variable without users, but 0 for a style.
    struct Case {
        OggettoEspanso& object;
        const char* counter;
        std::function<void()> spoil;
        std::function<int32_t()> read;
        int32_t repaired;
        const char* notice;
        const char* module;
    } const cases[] = {
        {o.o, "module", [&] { ModuleElement(d.doc, *d.block).counter = 0; },
         [&] { return ModuleElement(d.doc, *d.block).counter; }, -1, "contatore del modulo", "Blocco"},
        {o.o, "variable", [&] { PutInt(BoxElementAt(m.variabili, 1) + 12, 0); },
         [&] { return VariableCounter(m, variable); }, -1, "contatori delle variabili", "Disegno"},
        {line.o, "style",
         [&] {
             const Box& entries = m.stili[kIndiceLinea].voci;
             reinterpret_cast<BoxElementHead*>(BoxElementAt(entries, BoxElementFind(entries, 1)))->fourth = 0;
         },
         [&] { return StyleCounter(m, kIndiceLinea, 1); }, 0, "contatori degli stili linea", "Disegno"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        c.spoil();
        testsupport::FatalErrorRecorder fatal;
        MessageRecorder messages;
        // In the first case the module counter is repaired from 0 to -1 with a notice, while the
        // variable counter goes from 1 to -1 as usual. Hence one message is expected although two
        // counters move.
        AggiornaContatori(d.doc, m, c.object, kContatoriDiminuisci);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        EXPECT_EQ(c.read(), c.repaired);
        // This must be an ASSERT, because the next checks index the first message.
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_NE(messages.texts()[0].find(c.notice), std::string::npos) << messages.texts()[0];
        EXPECT_NE(messages.texts()[0].find(c.module), std::string::npos) << messages.texts()[0];
        // The first two cases share an object. Without this raise the second would start with the
        // block's counter at -1 instead of 1.
        AggiornaContatori(d.doc, m, c.object, kContatoriAumenta); // the right counts again
    }
}

TEST_F(UseCounters, PlacedModulesCountOncePerInstance) {
    PlaceBlockTwice(*d.drawing);
    EXPECT_EQ(ModuleElement(d.doc, *d.block).counter, 2);
}

// A drawing placing the block by an instance and by a module fill, and a block nesting it, each
// duplicated: every copy places the block again, so its counter is what a recount finds (no
// notice), and deleting every placing object in every copy ends it at "no longer used".
TEST_F(UseCounters, DuplicatedModulesCountTheModulesTheirCopiesPlace) {
    RecordModulo* nesting = d.Open(kModuloBlocco, u"Annidato");
    PlaceBlockTwice(*d.drawing);
    Oggetto nested(kTipoModulo);
    SetInstance(nested.o, kModuloBlocco, d.block->codice);
    d.Insert(*nesting, nested.o);
    // The drawing gives 2 and the nesting block 1.
    ASSERT_EQ(ModuleElement(d.doc, *d.block).counter, 3);

    DuplicaModulo(d.doc, kModuloDisegno, d.drawing->codice, u"Copia");
    DuplicaModulo(d.doc, kModuloBlocco, nesting->codice, u"Annidato 2");
    // The copied drawing adds 2 and the copied nesting block 1, so 3 becomes 6.
    EXPECT_EQ(ModuleElement(d.doc, *d.block).counter, 6);
    {
        // The inner scope ends this recorder before the next one starts. The streamed texts()[0]
        // is evaluated only when the check fails, so an empty list is not indexed.
        MessageRecorder messages;
        ControllaContatori(d.doc);
        EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
    }

    testsupport::FatalErrorRecorder fatal;
    MessageRecorder messages;
    // Placements sit in drawings and in blocks alike, so both tables are walked.
    for (int32_t kind : {kModuloDisegno, kModuloBlocco}) {
        Box* table = nullptr;
        GetPointerBoxModuli(d.doc, kind, table);
        for (int32_t pos = 1; pos <= table->count; ++pos) {
            RecordModulo& m = *reinterpret_cast<ElementModulo*>(BoxElementAt(*table, pos))->modulo;
            // Object 1 is deleted until none is left, because the list shrinks with each deletion.
            // The sixth placement to go takes the block's counter from 1 to -1, not to 0.
            while (m.oggetti.count > 0) {
                Oggetto unused(kTipoPunto);
                AccessMDOgg(d.doc, m, unused.o, 1, kAccessoElimina, 0, 0);
            }
        }
    }
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
    EXPECT_EQ(ModuleElement(d.doc, *d.block).counter, -1);
}

TEST_F(UseCounters, RightCountersAfterReadingShowNoMessage) {
    Oggetto o(kTipoRetta);
    SetStyle(o.o, kIndiceLinea, 1);
    const int32_t v = d.AddVariable(*d.drawing, u"V");
    SetParameters(o.o, {v, 0, 0});
    // The objects have to be inserted, since the recount works on what the document holds.
    d.Insert(*d.drawing, o.o);
    Oggetto instance(kTipoModulo);
    SetInstance(instance.o, kModuloBlocco, d.block->codice);
    d.Insert(*d.drawing, instance.o);
    MessageRecorder messages;
    ControllaContatori(d.doc);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(UseCounters, WrongTablesAreRepairedWithOneMessageEach) {
    RecordModulo& m = *d.drawing;
    Oggetto o(kTipoRetta);
    SetStyle(o.o, kIndiceLinea, 1);
    d.Insert(m, o.o);
    const int32_t right = StyleCounter(m, kIndiceLinea, 1);
    // Two wrong colour counters and one wrong dimension counter.
    auto wrong = [&](int32_t k, int32_t pos, int32_t value) {
        reinterpret_cast<BoxElementHead*>(BoxElementAt(m.stili[k].voci, pos))->fourth = value;
    };
    wrong(kIndiceColore, 1, 7);
    // The second colour is spoiled only if the table has one. The number of messages stays the
    // same, as a table gives one notice however many of its counters are wrong.
    if (m.stili[kIndiceColore].voci.count >= 2) wrong(kIndiceColore, 2, 3);
    wrong(kIndiceQuota, 1, 5);
    wrong(kIndiceLinea, 1, right + 4);
    ModuleElement(d.doc, *d.block).counter = 9;
    MessageRecorder messages;
    ControllaContatori(d.doc);
    // Colour, line and dimension tables of the drawing, then the block's own counter: four
    // notices, each naming its module.
    ASSERT_EQ(messages.texts().size(), 4u);
    EXPECT_NE(messages.texts()[0].find("Disegno"), std::string::npos);
    EXPECT_NE(messages.texts()[3].find("Blocco"), std::string::npos);
    EXPECT_EQ(StyleCounter(m, kIndiceLinea, 1), right);
    EXPECT_EQ(GetInt(BoxElementAt(m.stili[kIndiceColore].voci, 1), 12), 0);
    // Nothing places the block here, so the recount gives 0. The value -1 is reached by lowering a
    // counter that was in use.
    EXPECT_EQ(ModuleElement(d.doc, *d.block).counter, 0);
}

using Ties = UseCounters;

TEST_F(Ties, EveryTieNeedsExactlyOnePartnerEntry) {
    struct Case {
        std::vector<int32_t> fromA; // partners of A (by object index 0 = A, 1 = B, 2 = no object)
        std::vector<int32_t> fromB;
        int32_t status;
        size_t messages;
    };
    // A pair is right when A names B once and B names A once. No return entry, a doubled one ({0,
    // 0}) or a partner that does not exist (index 2) gives status 1 and one message.
    const Case cases[] = {
        {{1}, {0}, 0, 0}, {{1}, {}, 1, 1}, {{1}, {0, 0}, 1, 1},
        {{}, {}, 0, 0},   {{2}, {}, 1, 1}, {{1}, {0, 2}, 1, 1},
    };
    for (const Case& c : cases) {
        Documento doc;
        RecordModulo& m = *doc.drawing;
        Oggetto a(kTipoPunto);
        Oggetto b(kTipoPunto);
        // The codes are known only after the inserts, so both objects go in before any tie is set.
        const int32_t codes[2] = {doc.Insert(m, a.o), doc.Insert(m, b.o)};
        auto partners = [&](const std::vector<int32_t>& list) {
            std::vector<int32_t> out;
            for (int32_t i : list)
                out.push_back(i < 2 ? codes[i] : codes[1] + 1000);
            return out;
        };
        SetTies(m, codes[0], partners(c.fromA));
        SetTies(m, codes[1], partners(c.fromB));
        MessageRecorder messages;
        // Starting at -1, a value no case expects, shows whether ControllaTie sets the status at
        // all.
        int32_t status = -1;
        ControllaTie(doc.doc, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(messages.texts().size(), c.messages);
    }
}

} // namespace

} // namespace use_counters_test
