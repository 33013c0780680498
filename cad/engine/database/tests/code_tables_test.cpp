/*
 * Checks the tables that turn a document's old codes into new ones: their creation, refilling and
 * release, and the three lookups that search them. The module lookup replaces the code through a
 * reference, while the style and object lookups return the new one, and the two ways treat code 0
 * differently. Tests of failed lookups keep a fatal-error recorder alive, so the call returns and
 * the name it reported can be compared.
 */
#include "cad/engine/database/code_tables.h"

#include <gtest/gtest.h>

#include "platform/core/memory.h"
#include "testsupport/fatal_recorder.h"

namespace code_tables_test {

namespace {

TEST(CodeTables, FreshRecordHasThirteenEmptyTablesOfMinimumBlocks) {
    TabelleCodici record;
    CreateTabelleCodici(record);
    for (const TabellaCodici& t : record.tabelle) {
        // An empty table still owns a block, so numero tells that it has no entries; a null blocco
        // marks a terminated table.
        ASSERT_NE(t.blocco, nullptr);
        EXPECT_EQ(t.numero, 0);
    }
    TerminateTabelleCodici(record);
    for (const TabellaCodici& t : record.tabelle) EXPECT_EQ(t.blocco, nullptr);
}

TEST(CodeTables, NewTableIsZeroFilledAndSizedByEntryKind) {
    TabelleCodici record;
    CreateTabelleCodici(record);
    struct Case {
        int32_t index;
        int32_t entry;
    } cases[] = {{kTabModuliProcedura, 524}, {kTabModuliVariabili, 524}, {kTabStiliColore, 140},
                 {kTabStiliPunto, 140},      {kTabOggetti, 12},          {kTabRiservata, 140}};
    for (const Case& c : cases) {
        EXPECT_EQ(DimVoceTabellaCodici(c.index), c.entry);
        NuovaTabellaCodici(record, c.index, 3);
        EXPECT_EQ(record.tabelle[c.index].numero, 3);
        const auto* bytes = static_cast<const uint8_t*>(record.tabelle[c.index].blocco);
        // Bytes are compared instead of fields, 3 * 524 = 1572 for a module table; the assertion
        // stops at the first nonzero one and prints the table index.
        for (int32_t i = 0; i < 3 * c.entry; ++i) ASSERT_EQ(bytes[i], 0) << c.index;
    }
    // A refill drops the old contents.
    VociOggetti(record)[0].vecchioCodice = 9;
    NuovaTabellaCodici(record, kTabOggetti, 1);
    EXPECT_EQ(VociOggetti(record)[0].vecchioCodice, 0);
    TerminateTabelleCodici(record);
}

TEST(CodeTables, ModuleKindsMapToTheirTables) {
    EXPECT_EQ(IndiceTabellaModuli(10401), 0);
    EXPECT_EQ(IndiceTabellaModuli(10301), 1);
    EXPECT_EQ(IndiceTabellaModuli(10101), 2);
    EXPECT_EQ(IndiceTabellaModuli(10201), 3);
    EXPECT_EQ(IndiceTabellaModuli(10501), 4);
    // A kind without a table yields -1, which must be ruled out before the result is used as an
    // index.
    EXPECT_EQ(IndiceTabellaModuli(20101), -1);
}

TEST(CodeTables, ModuleLookupTakesTheFirstEntryOfTheOldCode) {
    VoceCodiceModulo table[3] = {};
    table[0].vecchioCodice = 4;
    table[0].nuovoCodice = 40;
    table[1].vecchioCodice = 7;
    table[1].nuovoCodice = 70;
    table[2].vecchioCodice = 7;
    table[2].nuovoCodice = 71;
    // Entries 1 and 2 both hold old code 7; entry 1 wins, so code becomes 70 and not 71.
    int32_t code = 7;
    IncorporaDocumentoNewCodeGEM(table, 3, code);
    EXPECT_EQ(code, 70);
    code = 0;
    table[1].vecchioCodice = 0;
    IncorporaDocumentoNewCodeGEM(table, 3, code);
    EXPECT_EQ(code, 70); // 0 is looked up like any other code
}

TEST(CodeTables, MissingCodesAreFatalWithEachLookupsName) {
    testsupport::FatalErrorRecorder recorder;
    VoceCodiceModulo modules[1] = {};
    modules[0].vecchioCodice = 1;
    int32_t code = 5;
    IncorporaDocumentoNewCodeGEM(modules, 1, code);
    EXPECT_EQ(recorder.last(), "IncorporaDocumentoNewCodeGEM");
    // A failed module lookup leaves the caller's code as it was, whereas the two lookups below
    // answer 0.
    EXPECT_EQ(code, 5);
    EXPECT_EQ(IncorporaDocumento_NewCodeGES(nullptr, 0, 5), 0);
    EXPECT_EQ(recorder.last(), "IncorporaDocumento_NewCodeGES");
    EXPECT_EQ(IncorporaDocumento_NewCodeGEO(nullptr, 0, 5), 0);
    EXPECT_EQ(recorder.last(), "IncorporaDocumento_NewCodeGEO");
    EXPECT_EQ(recorder.names().size(), 3u);
}

TEST(CodeTables, StyleAndObjectLookupsGiveZeroForZeroEvenOnEmptyTables) {
    testsupport::FatalErrorRecorder recorder;
    EXPECT_EQ(IncorporaDocumento_NewCodeGES(nullptr, 0, 0), 0);
    EXPECT_EQ(IncorporaDocumento_NewCodeGEO(nullptr, 0, 0), 0);
    VoceCodiceStile styles[2] = {};
    styles[0].vecchioCodice = 3;
    styles[0].nuovoCodice = 12;
    styles[1].vecchioCodice = 8;
    styles[1].nuovoCodice = 13;
    EXPECT_EQ(IncorporaDocumento_NewCodeGES(styles, 2, 8), 13);
    VoceCodiceOggetto objects[1] = {{201100, 6, 60}};
    EXPECT_EQ(IncorporaDocumento_NewCodeGEO(objects, 1, 6), 60);
    EXPECT_TRUE(recorder.empty());
}

} // namespace

} // namespace code_tables_test
