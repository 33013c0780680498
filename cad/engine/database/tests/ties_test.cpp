/*
 * Exercises the tie lists of objects on two levels: editing the list of one unpacked object, and
 * keeping the lists of objects stored in a module in step with each other. The list tests work on
 * lone circles. The module tests first pack circles into a module through a shared fixture, then
 * run a tie operation and unpack the objects again to read what it left. Ties name their partner
 * by code while stored objects are reached by position, so lookups turn a code into a position
 * first. Refusals are observed through a recorder of fatal error names.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "testsupport/fatal_recorder.h"

// Tie entries compare by their bytes (found by argument lookup, so outside the unnamed namespace).
static bool operator==(const VoceLegame& a, const VoceLegame& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

namespace ties_test {

namespace {

struct Working {
    Working() { CreateOggettoTipo(o, kTipoCerchio); }
    ~Working() { TerminateOggetto(o); }
    OggettoEspanso o{};
};

std::vector<VoceLegame> ListOf(const OggettoEspanso& o) {
    std::vector<VoceLegame> all;
    // Tie positions count from 1, so the last valid one equals numLegami.
    for (int32_t t = 1; t <= o.numLegami; ++t)
        all.push_back(LegameOggetto(o, t));
    return all;
}

TEST(AccessTie, NormalisesAndEditsTheList) {
    Working w;
    VoceLegame e{2, 7, 15, 1, 2, 3};
    AccessTie(w.o, 0, e, 12);
    EXPECT_EQ(e, (VoceLegame{2, 0, 15, 0, 0, 0}));
    EXPECT_EQ(ListOf(w.o), std::vector<VoceLegame>{e});

    VoceLegame b{-4, 9, 16, 1, 2, 3}, c{4, 0, 17, 3, 2, 1};
    AccessTie(w.o, 0, b, 12);
    AccessTie(w.o, 0, c, 12);
    // AccessTie writes the normalised entry back into its argument. The second field is cleared,
    // while the last three values survive for 4 and -4 and are zeroed for 2, as e showed above.
    EXPECT_EQ(b, (VoceLegame{-4, 0, 16, 1, 2, 3}));
    VoceLegame r{2, 0, 20, 5, 5, 5};
    AccessTie(w.o, 2, r, 14);
    EXPECT_EQ(ListOf(w.o), (std::vector<VoceLegame>{e, {2, 0, 20, 0, 0, 0}, c}));
    VoceLegame unused{};
    AccessTie(w.o, 1, unused, 15);
    EXPECT_EQ(ListOf(w.o), (std::vector<VoceLegame>{{2, 0, 20, 0, 0, 0}, c}));
    VoceLegame first{4, 0, 30, 1, 1, 1};
    AccessTie(w.o, 1, first, 13);
    EXPECT_EQ(ListOf(w.o).front(), first);
    EXPECT_EQ(w.o.numLegami, 3);

    // Many entries grow the block.
    for (int32_t i = 0; i < 50; ++i) {
        VoceLegame more{2, 0, 100 + i, 0, 0, 0};
        AccessTie(w.o, 0, more, 12);
    }
    EXPECT_EQ(w.o.numLegami, 53);
    // The loop added codes 100 to 149 behind the 3 entries already there, so position 53 holds
    // 149.
    EXPECT_EQ(LegameOggetto(w.o, 53).codice, 149);

    struct Case {
        int32_t position, access;
        VoceLegame entry;
    };
    // With 53 entries, position 54 is out of range even for an insertion (13), and a deletion (15)
    // needs a real position. The last two rows have acceptable positions but first fields, 3 and
    // -2, that are not accepted.
    const Case refused[] = {{4 + 50, 11, {}},
                            {0, 15, {}},
                            {54, 13, {2, 0, 1, 0, 0, 0}},
                            {0, 12, {3, 0, 1, 0, 0, 0}},
                            {1, 14, {-2, 0, 1, 0, 0, 0}}};
    for (const Case& c2 : refused) {
        testsupport::FatalErrorRecorder recorder;
        // AccessTie may rewrite its entry, so the constant table row is copied first.
        VoceLegame entry = c2.entry;
        AccessTie(w.o, c2.position, entry, c2.access);
        EXPECT_EQ(recorder.last(), "AccessTie");
        EXPECT_EQ(w.o.numLegami, 53);
    }
}

// A document with one drawing module whose objects are circles with given ties.
class TieEnds : public ::testing::Test {
  protected:
    void SetUp() override {
        Allocate(doc, static_cast<int32_t>(sizeof(RecordDocumento)));
        CreateDocumento(*doc);
        InsertNewModulo(*doc, module, kModuloDisegno, u"Pianta");
    }
    void TearDown() override {
        // The document's contents go before the block that holds them; the module belongs to the
        // document and is not released here.
        TerminateDocumento(*doc);
        Deallocate(doc);
    }
    // Appends a circle with the code and ties; returns its position.
    int32_t Add(int32_t code, std::vector<VoceLegame> ties = {}) {
        Working w;
        w.o.codice = code;
        // Only this circle's side of a tie is written. The partner's entry must come from the test
        // itself or from TieObject.
        for (VoceLegame& e : ties)
            AccessTie(w.o, 0, e, 12);
        DescrittoreOggetto d{};
        uint8_t* data = nullptr;
        ComprimiOggetto(w.o, d, data);
        const int32_t pos = module->oggetti.count + 1;
        BoxElementIns(module->oggetti, pos, &d, data);
        // The box has taken its own copy by now, so the packed data is released here.
        Deallocate(data);
        return pos;
    }
    std::vector<VoceLegame> TiesOf(int32_t code) {
        Working w;
        EspandiOggettoModulo(*module, BoxElementFind(module->oggetti, code), w.o);
        return ListOf(w.o);
    }
    DescrittoreOggetto Descriptor(int32_t code) {
        DescrittoreOggetto d;
        std::memcpy(&d, BoxElementAt(module->oggetti, BoxElementFind(module->oggetti, code)), sizeof d);
        return d;
    }
    RecordDocumento* doc = nullptr;
    RecordModulo* module = nullptr;
};

TEST_F(TieEnds, InsertingAndDeletingKeepTheOppositeEnds) {
    Add(2);
    Add(3, {{2, 0, 1, 0, 0, 0}});
    const int32_t a = Add(1, {{-4, 0, 2, 3, 1, 2}, {2, 0, 3, 0, 0, 0}});
    TieObject(*module, a, kTieInserisci);
    // The opposite end has the sign turned and the code of the hanging object: {-4, 0, 2, 3, 1, 2}
    // in object 1 becomes {4, 0, 1, 3, 1, 2} in object 2, with the same last three values.
    EXPECT_EQ(TiesOf(2), (std::vector<VoceLegame>{{4, 0, 1, 3, 1, 2}}));
    EXPECT_EQ(TiesOf(3), (std::vector<VoceLegame>{{2, 0, 1, 0, 0, 0}}))
        << "an existing plain back-entry is kept";

    TieObject(*module, a, kTieRimuovi);
    EXPECT_TRUE(TiesOf(2).empty());
    EXPECT_TRUE(TiesOf(3).empty());
    // The descriptor carries its own tie count, which must follow the packed list.
    EXPECT_EQ(Descriptor(2).numLegami, 0);
}

TEST_F(TieEnds, ATieToAnObjectThatIsGoneIsReportedNotFollowed) {
    const int32_t a = Add(1, {{-4, 0, 99, 1, 0, 0}});
    testsupport::FatalErrorRecorder recorder;
    TieObject(*module, a, kTieInserisci);
    EXPECT_EQ(recorder.last(), "TieObject");
    recorder.clear();
    TieObject(*module, a, kTieRimuovi);
    EXPECT_EQ(recorder.last(), "TieObject");
}

TEST_F(TieEnds, RenumberingKeepsOrDropsTiesByTheTable) {
    Add(5, {{-4, 0, 10, 2, 3, 4}, {2, 0, 11, 0, 0, 0}});
    Add(6, {{2, 0, 11, 0, 0, 0}});
    // The table holds pairs of old and new code, here 10 to 20 and 5 to 15, and the count passed
    // is in pairs. Code 11 is not listed, so ties to it are dropped. Object 5 keeps its own code;
    // only codes inside ties are translated.
    const int32_t table[] = {10, 20, 5, 15};
    RipristinaTie(*module, table, 2, kRipristinaParziale);
    EXPECT_EQ(TiesOf(5), (std::vector<VoceLegame>{{-4, 0, 20, 2, 3, 4}}));
    EXPECT_EQ(Descriptor(5).numLegami, 1);
    EXPECT_EQ(Descriptor(6).numLegami, 0) << "an object whose partners all stayed out keeps no tie";

    testsupport::FatalErrorRecorder recorder;
    // Object 5 is now tied to 20, which this table lacks; with kRipristinaTutti that is an error
    // instead of a dropped tie.
    const int32_t partial[] = {99, 1};
    RipristinaTie(*module, partial, 1, kRipristinaTutti);
    EXPECT_EQ(recorder.last(), "RipristinaTie_1");
}

TEST_F(TieEnds, RecursionIsFoundThroughHangingObjectsAndCyclesEnd) {
    // 1 hangs on 2, 2 hangs on 3; 7 and 8 hang on each other (damaged data).
    Add(1, {{-4, 0, 2, 1, 0, 0}});
    Add(2, {{-4, 0, 3, 1, 0, 0}, {4, 0, 1, 1, 0, 0}});
    Add(3, {{4, 0, 2, 1, 0, 0}});
    Add(7, {{4, 0, 8, 1, 0, 0}, {-4, 0, 8, 1, 0, 0}});
    Add(8, {{4, 0, 7, 1, 0, 0}, {-4, 0, 7, 1, 0, 0}});
    Working candidate;
    struct Case {
        int32_t candidate, start, found;
    };
    // The search follows entries of 4, not -4: from 3 it reaches 2 and then 1, but from 1 it
    // reaches nothing. The start itself counts as a hit, and an absent start such as 42 finds
    // nothing.
    const Case cases[] = {{1, 3, 1}, {2, 3, 1}, {3, 1, 0}, {3, 3, 1}, {1, 7, 0}, {8, 7, 1}, {1, 42, 0}};
    for (const Case& c : cases) {
        candidate.o.codice = c.candidate;
        int32_t found = 0;
        TestRicorsioneTie(*module, candidate.o, c.start, found);
        EXPECT_EQ(found, c.found) << c.candidate << " from " << c.start;
    }
    // From 1 object 3 is not reachable, so the 1 set beforehand shows that the call leaves an
    // earlier hit standing.
    int32_t found = 1;
    candidate.o.codice = 3;
    TestRicorsioneTie(*module, candidate.o, 1, found);
    EXPECT_EQ(found, 1);
}

TEST(TieTests, HangingTestAndCopy) {
    Working a, b;
    VoceLegame plain{2, 0, 4, 0, 0, 0}, hang{-4, 0, 5, 1, 2, 3};
    AccessTie(a.o, 0, plain, 12);
    EXPECT_EQ(TestTieOggetto(a.o), 0);
    AccessTie(a.o, 0, hang, 12);
    EXPECT_EQ(TestTieOggetto(a.o), -1);

    VoceLegame own{2, 0, 9, 0, 0, 0};
    AccessTie(b.o, 0, own, 12);
    Working empty;
    // An empty source leaves the target's ties alone, whereas a filled one replaces them instead
    // of adding to them.
    CopyTieOggetto(b.o, empty.o);
    EXPECT_EQ(ListOf(b.o), std::vector<VoceLegame>{own});
    CopyTieOggetto(b.o, a.o);
    EXPECT_EQ(ListOf(b.o), ListOf(a.o));
}

} // namespace

} // namespace ties_test
