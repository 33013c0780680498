#include "cad/engine/database/document_merge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cad/services/import_name_wizard.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/code_tables.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/variables.h"
#include "testsupport/fatal_recorder.h"

namespace document_merge_test {

namespace {

RecordModulo* Add(RecordDocumento& d, int32_t kind, const std::u16string& name, int32_t counter = 0) {
    RecordModulo* m = nullptr;
    InsertNewModulo(d, m, kind, name.c_str());
    Box* table = nullptr;
    GetPointerBoxModuli(d, kind, table);
    reinterpret_cast<ElementModulo*>(BoxElement(*table, table->count, 16))->counter = counter;
    return m;
}

void AddVariable(RecordModulo& m, int32_t code, int32_t globalModule, int32_t globalCode, int32_t counter = 0) {
    VoceVariabile v{};
    v.lunghezza = 4;
    v.codice = code;
    v.contatore = counter;
    v.moduloGlobale = globalModule;
    v.codiceGlobale = globalCode;
    v.tipo = 13;
    const int32_t value = 7;
    BoxElementIns(m.variabili, m.variabili.count + 1, &v, &value);
    const char16_t name[2] = {u'v', static_cast<char16_t>(u'0' + code)};
    ElementoNomeVariabile n{0, 4};
    BoxElementIns(m.nomiVariabili, m.nomiVariabili.count + 1, &n, name);
}
const VoceVariabile& Var(const RecordModulo& m, int32_t pos) {
    return *reinterpret_cast<const VoceVariabile*>(BoxElement(m.variabili, pos, 60));
}

const Box& Table(RecordDocumento& d, int32_t kind) {
    Box* table = nullptr;
    GetPointerBoxModuli(d, kind, table);
    return *table;
}
const ElementModulo& At(RecordDocumento& d, int32_t kind, int32_t pos) {
    return *reinterpret_cast<const ElementModulo*>(BoxElement(Table(d, kind), pos, 16));
}
std::u16string Name(const RecordModulo& m) { return std::u16string(m.nome); }

struct Documents {
    Documents() {
        CreateDocumento(target);
        CreateDocumento(source);
        CreateTabelleCodici(tables);
    }
    ~Documents() {
        TerminateTabelleCodici(tables);
        TerminateDocumento(target);
        TerminateDocumento(source);
    }
    RecordDocumento target;
    RecordDocumento source;
    TabelleCodici tables;
};

constexpr int32_t kKinds[] = {kModuloDisegno, kModuloBlocco, kModuloProcesso, kModuloProcedura, kModuloVariabili};

// Both documents have one module of every kind under the same name, letter case aside.
void Clash(Documents& d) {
    for (int32_t kind : kKinds) {
        Add(d.target, kind, u"Comune");
        Add(d.source, kind, u"COMUNE", 3);
    }
}

TEST(DocumentMerge, ImportAddsEveryModuleUnderANameTheTargetLacks) {
    Documents d;
    Clash(d);
    RecordModulo* globals = At(d.source, kModuloVariabili, 1).modulo;
    AddVariable(*globals, 4, 0, 0, 1);
    RecordModulo* drawing = At(d.source, kModuloDisegno, 1).modulo;
    AddVariable(*drawing, 1, At(d.source, kModuloVariabili, 1).code + 0, 4);
    AddVariable(*drawing, 2, 0, 9); // unlinked: the stray global code is cleared
    // The target's own variables module gets a higher code, so codes differ after the merge.
    Add(d.target, kModuloVariabili, u"Altri");

    CreaTabelleModuli(d.source, d.tables);
    RinominaModuliIncorporati(d.target, d.tables);
    testsupport::FatalErrorRecorder fatal;
    IncorporaDocumento(d.target, d.source, d.tables);
    EXPECT_TRUE(fatal.empty()) << fatal.last();

    for (int32_t kind : kKinds) {
        const Box& table = Table(d.target, kind);
        const int32_t own = kind == kModuloVariabili ? 2 : 1;
        ASSERT_EQ(table.count, own + 1) << kind;
        EXPECT_EQ(Name(*At(d.target, kind, 1).modulo), u"Comune") << kind;
        const RecordModulo& added = *At(d.target, kind, own + 1).modulo;
        EXPECT_NE(Name(added), u"COMUNE") << kind;
        EXPECT_NE(Name(added), u"Comune") << kind;
        EXPECT_EQ(added.codice, At(d.target, kind, own + 1).code) << kind;
        EXPECT_EQ(added.tipo, kind);
        // No object of the source places them: the counter the source gave them is not taken.
        EXPECT_EQ(At(d.target, kind, own + 1).counter, 0);
        EXPECT_EQ(Table(d.source, kind).count, 1) << kind; // the source keeps its own
    }
    const RecordModulo& addedDrawing = *At(d.target, kModuloDisegno, 2).modulo;
    ASSERT_EQ(addedDrawing.variabili.count, 2);
    EXPECT_EQ(Var(addedDrawing, 1).moduloGlobale, At(d.target, kModuloVariabili, 3).code);
    EXPECT_EQ(Var(addedDrawing, 1).codiceGlobale, 4);
    EXPECT_EQ(Var(addedDrawing, 2).moduloGlobale, 0);
    EXPECT_EQ(Var(addedDrawing, 2).codiceGlobale, 0);
    EXPECT_EQ(Var(*drawing, 2).codiceGlobale, 9); // the source module is only read
}

// An instance (or a module fill) placing the module of a kind and code, at the end of m.
void Place(RecordModulo& m, int32_t kind, int32_t placed, bool fill = false);

TEST(DocumentMerge, PasteMatchesNamesAndCountsNothingOfWhatTheMatchedModulesPlace) {
    Documents d;
    Add(d.target, kModuloDisegno, u"Pianta", 1);
    Add(d.target, kModuloBlocco, u"Porta", 2);
    Add(d.source, kModuloDisegno, u"PIANTA");
    Add(d.source, kModuloBlocco, u"porta", 2);
    Add(d.source, kModuloVariabili, u"Globali");
    RecordModulo* drawing = At(d.source, kModuloDisegno, 1).modulo;
    RecordModulo* globals = At(d.source, kModuloVariabili, 1).modulo;
    AddVariable(*globals, 5, 0, 0, 1);
    AddVariable(*drawing, 1, At(d.source, kModuloVariabili, 1).code, 5);
    Place(*drawing, kModuloBlocco, 1);
    Place(*drawing, kModuloBlocco, 1, true);

    CreaTabelleModuli(d.source, d.tables);
    AbbinaModuliPerNome(d.target, d.tables);
    RinominaModuliIncorporati(d.target, d.tables);
    int32_t result = -1;
    ShowImportNameWizard(d.target, *At(d.target, kModuloDisegno, 1).modulo, d.tables, result);
    ASSERT_EQ(result, 0); // the stand-in accepts the proposed states
    const VoceCodiceModulo& matched = VociModuli(d.tables, kTabModuliDisegno)[0];
    EXPECT_EQ(matched.stato, kStatoAbbinato);
    EXPECT_EQ(std::u16string(matched.nuovoNome), u"Pianta");
    EXPECT_EQ(VociModuli(d.tables, kTabModuliVariabili)[0].stato, kStatoAggiunto);

    IncorporaDocumento(d.target, d.source, d.tables);
    // The target keeps its own drawing and block: what the source's copies of them place and link
    // to stays behind and counts for nothing.
    EXPECT_EQ(Table(d.target, kModuloDisegno).count, 1);
    EXPECT_EQ(At(d.target, kModuloDisegno, 1).counter, 1);
    EXPECT_EQ(Table(d.target, kModuloBlocco).count, 1);
    EXPECT_EQ(At(d.target, kModuloBlocco, 1).counter, 2);
    ASSERT_EQ(Table(d.target, kModuloVariabili).count, 1);
    EXPECT_EQ(Var(*At(d.target, kModuloVariabili, 1).modulo, 1).contatore, 0);
}

TEST(DocumentMerge, TheRootModuleStaysOutOfTheTables) {
    Documents d;
    Add(d.source, kModuloBlocco, u"A");
    Add(d.source, kModuloBlocco, u"B");
    Add(d.source, kModuloBlocco, u"C");
    d.source.testa[1] = kModuloBlocco;
    d.source.testa[2] = At(d.source, kModuloBlocco, 2).code;
    CreaTabelleModuli(d.source, d.tables);
    ASSERT_EQ(d.tables.tabelle[kTabModuliBlocco].numero, 2);
    EXPECT_EQ(std::u16string(VociModuli(d.tables, kTabModuliBlocco)[1].vecchioNome), u"C");
}

TEST(DocumentMerge, TwoIncomingModulesOfOneNameAreBothAddedTheFirstRenamed) {
    Documents d;
    Add(d.source, kModuloDisegno, u"Doppio");
    Add(d.source, kModuloDisegno, u"doppio");
    CreaTabelleModuli(d.source, d.tables);
    RinominaModuliIncorporati(d.target, d.tables);
    const VoceCodiceModulo* v = VociModuli(d.tables, kTabModuliDisegno);
    EXPECT_EQ(v[0].stato, kStatoRinominato);
    EXPECT_EQ(v[1].stato, kStatoAggiunto);
    IncorporaDocumento(d.target, d.source, d.tables);
    EXPECT_EQ(Table(d.target, kModuloDisegno).count, 2);
}

TEST(DocumentMerge, FaultyStatesAndRootsAreFatal) {
    {
        Documents d;
        Add(d.source, kModuloDisegno, u"X");
        CreaTabelleModuli(d.source, d.tables);
        VociModuli(d.tables, kTabModuliDisegno)[0].stato = 4;
        testsupport::FatalErrorRecorder fatal;
        IncorporaDocumento(d.target, d.source, d.tables);
        EXPECT_EQ(fatal.last(), "*");
        EXPECT_EQ(Table(d.target, kModuloDisegno).count, 0);
    }
    {
        Documents d;
        Add(d.source, kModuloVariabili, u"G");
        d.source.testa[1] = kModuloVariabili;
        d.source.testa[2] = At(d.source, kModuloVariabili, 1).code;
        testsupport::FatalErrorRecorder fatal;
        CreaTabelleModuli(d.source, d.tables);
        EXPECT_EQ(fatal.last(), "*");
    }
}

} // namespace

namespace {

void Place(RecordModulo& m, int32_t kind, int32_t placed, bool fill) {
    OggettoEspanso o;
    CreateOggettoTipo(o, fill ? kTipoRiempimento : kTipoModulo);
    o.codice = m.oggetti.count + 1;
    const int32_t at = fill ? kOffRiempimentoModulo : 120;
    if (fill) o.fissa[kOffRiempimentoModo] = 3;
    std::memcpy(o.fissa + at, &kind, 4);
    std::memcpy(o.fissa + at + 4, &placed, 4);
    DescrittoreOggetto d{};
    uint8_t* block = nullptr;
    Allocate(block, 64);
    ComprimiOggetto(o, d, block);
    BoxElementIns(m.oggetti, m.oggetti.count + 1, &d, block);
    Deallocate(block);
    TerminateOggetto(o);
}
int32_t PlacedCode(const RecordModulo& m, int32_t pos) {
    DescrittoreOggetto d;
    std::memcpy(&d, BoxElementAt(m.oggetti, pos), sizeof d);
    OggettoEspanso o;
    CreateOggetto(o);
    EspandiOggetto(o, BoxElementData(m.oggetti, pos), d);
    int32_t code = 0;
    std::memcpy(&code, o.fissa + (o.tipo == kTipoModulo ? 124 : kOffRiempimentoModulo + 4), 4);
    TerminateOggetto(o);
    return code;
}

TEST(DocumentMerge, PlacementsFollowAddedAndMatchedModulesWhateverTheirOrder) {
    Documents d;
    // Target: blocks "Porta" (1) and "Tavolo" (2) and drawing "Pianta" (1).
    Add(d.target, kModuloBlocco, u"Porta");
    Add(d.target, kModuloBlocco, u"Tavolo");
    Add(d.target, kModuloDisegno, u"Pianta");
    // Source: drawing "Pianta" placing block 2 "Finestra" (added), block 1 "PORTA" (matched) and,
    // through a module fill, drawing 2 "Dettaglio" that comes after it in its table.
    RecordModulo* pianta = Add(d.source, kModuloDisegno, u"Pianta");
    Add(d.source, kModuloDisegno, u"Dettaglio");
    Add(d.source, kModuloBlocco, u"PORTA");
    Add(d.source, kModuloBlocco, u"Finestra");
    Place(*pianta, kModuloBlocco, 2);
    Place(*pianta, kModuloBlocco, 1);
    Place(*pianta, kModuloDisegno, 2, true);

    CreaTabelleModuli(d.source, d.tables);
    AbbinaModuliPerNome(d.target, d.tables);
    VociModuli(d.tables, kTabModuliDisegno)[0].stato = kStatoAggiunto; // the wizard adds "Pianta"
    std::memcpy(VociModuli(d.tables, kTabModuliDisegno)[0].nuovoNome, u"Pianta", 14);
    RinominaModuliIncorporati(d.target, d.tables);
    testsupport::FatalErrorRecorder fatal;
    IncorporaDocumento(d.target, d.source, d.tables);
    ASSERT_TRUE(fatal.empty()) << fatal.last();

    ASSERT_EQ(Table(d.target, kModuloDisegno).count, 3);
    const RecordModulo& added = *At(d.target, kModuloDisegno, 2).modulo;
    EXPECT_NE(Name(added), u"Pianta");
    ASSERT_EQ(added.oggetti.count, 3);
    const int32_t finestra = VociModuli(d.tables, kTabModuliBlocco)[1].nuovoCodice;
    EXPECT_EQ(finestra, 3);
    EXPECT_EQ(PlacedCode(added, 1), finestra);
    EXPECT_EQ(PlacedCode(added, 2), 1); // the target's own "Porta"
    EXPECT_EQ(PlacedCode(added, 3), At(d.target, kModuloDisegno, 3).code);
    EXPECT_EQ(PlacedCode(*pianta, 1), 2); // the source keeps its own links
    // The target's own modules are as they were.
    EXPECT_EQ(Name(*At(d.target, kModuloDisegno, 1).modulo), u"Pianta");
    EXPECT_EQ(At(d.target, kModuloDisegno, 1).modulo->oggetti.count, 0);
}

// A target and a source whose merge takes every path: a matched block, an incoming drawing and
// two incoming blocks whose names clash with the target's and with each other, placements of
// added and matched modules, a variable linked to the source's globals.
void Scene(Documents& d) {
    Add(d.target, kModuloBlocco, u"Porta");
    Add(d.target, kModuloBlocco, u"Tavolo");
    Add(d.target, kModuloDisegno, u"Pianta");
    Add(d.target, kModuloVariabili, u"Globali");
    RecordModulo* pianta = Add(d.source, kModuloDisegno, u"Pianta");
    Add(d.source, kModuloDisegno, u"Dettaglio", 1);
    Add(d.source, kModuloBlocco, u"PORTA", 2);
    RecordModulo* finestra = Add(d.source, kModuloBlocco, u"Finestra", 1);
    Add(d.source, kModuloBlocco, u"FINESTRA", 1);
    RecordModulo* globals = Add(d.source, kModuloVariabili, u"Globali", 1);
    AddVariable(*globals, 4, 0, 0, 1);
    AddVariable(*pianta, 1, At(d.source, kModuloVariabili, 1).code, 4);
    Place(*pianta, kModuloBlocco, 2);
    Place(*pianta, kModuloBlocco, 1);
    Place(*pianta, kModuloDisegno, 2, true);
    Place(*finestra, kModuloBlocco, 3);
    CreaTabelleModuli(d.source, d.tables);
    AbbinaModuliPerNome(d.target, d.tables);
    VociModuli(d.tables, kTabModuliDisegno)[0].stato = kStatoAggiunto;
    RinominaModuliIncorporati(d.target, d.tables);
}

// What the merge leaves in a document: per kind and position, the name, code, counter and
// placements of each module and the links of its variables.
std::vector<std::string> Contents(RecordDocumento& document) {
    std::vector<std::string> rows;
    for (int32_t kind : kKinds) {
        for (int32_t pos = 1; pos <= Table(document, kind).count; ++pos) {
            const ElementModulo& e = At(document, kind, pos);
            std::string row =
                std::to_string(kind) + " " + std::to_string(e.code) + " " + std::to_string(e.counter) + " ";
            for (char16_t c : Name(*e.modulo))
                row += static_cast<char>(c);
            row += " codice " + std::to_string(e.modulo->codice) + " places";
            for (int32_t o = 1; o <= e.modulo->oggetti.count; ++o)
                row += " " + std::to_string(PlacedCode(*e.modulo, o));
            row += " links";
            for (int32_t v = 1; v <= e.modulo->variabili.count; ++v)
                row += " " + std::to_string(Var(*e.modulo, v).moduloGlobale) + "/" +
                       std::to_string(Var(*e.modulo, v).codiceGlobale) + "/" +
                       std::to_string(Var(*e.modulo, v).contatore);
            rows.push_back(row);
        }
    }
    return rows;
}

TEST(DocumentMerge, AMergeThatConsumesItsSourceLeavesTheSameDocumentAndReleasesTheCopiedModules) {
    Documents copied, consumed;
    Scene(copied);
    Scene(consumed);
    testsupport::FatalErrorRecorder fatal;
    IncorporaDocumento(copied.target, copied.source, copied.tables);
    IncorporaDocumento(consumed.target, consumed.source, consumed.tables, true);
    ASSERT_TRUE(fatal.empty()) << fatal.last();

    // Kind, code, counter, name, placed codes, variable links (global module / code / counter).
    const std::vector<std::string> expected = {
        "10101 1 0 Pianta codice 1 places links",
        "10101 2 0 Pianta_1 codice 2 places 3 1 3 links 2/4/0",
        "10101 3 1 Dettaglio codice 3 places links",
        "10201 1 1 Porta codice 1 places links",
        "10201 2 0 Tavolo codice 2 places links",
        "10201 3 1 Finestra_1 codice 3 places 4 links",
        "10201 4 1 FINESTRA codice 4 places links",
        "10501 1 0 Globali codice 1 places links",
        "10501 2 0 Globali_1 codice 2 places links 0/0/1",
    };
    EXPECT_EQ(Contents(copied.target), expected);
    EXPECT_EQ(Contents(consumed.target), expected);
    // Every source module is either matched (kept, its uses counted on the target's module) or
    // copied (released once copied); the source's tables keep their elements.
    for (int32_t kind : kKinds) {
        const int32_t table = IndiceTabellaModuli(kind);
        const VoceCodiceModulo* voci = VociModuli(consumed.tables, table);
        ASSERT_EQ(Table(consumed.source, kind).count, consumed.tables.tabelle[table].numero) << kind;
        for (int32_t i = 0; i < consumed.tables.tabelle[table].numero; ++i) {
            const ElementModulo& e = At(consumed.source, kind, i + 1);
            EXPECT_EQ(e.code, voci[i].vecchioCodice);
            EXPECT_EQ(e.modulo != nullptr, voci[i].stato == kStatoAbbinato) << kind << " " << i;
        }
    }
}

// A paste: the root module "R" of the source places block "C" (by an instance and a module fill),
// which places block "B", which places block "A"; a drawing "Altro" that comes in places "C" too.
// Whichever of them the target has already (matched
// by name), its own copy stays and what the source's copy places is not placed again; the others
// come in, each counting the placements that came with it. The source's counters say more (they
// count the source's other uses) and are not taken.
TEST(DocumentMerge, APasteCountsThePlacementsOfTheRootAndOfTheModulesCopiedIn) {
    const struct Case {
        const char* matched; // the blocks the target has, by letter
        int32_t a, b, c;     // the counters after the merge
    } cases[] = {
        {"", 1, 1, 3},  {"C", 1, 0, 3}, {"CB", 0, 0, 3}, {"CBA", 0, 0, 3},
        {"B", 0, 1, 3}, {"A", 1, 1, 3}, {"BA", 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matched);
        Documents d;
        const std::string matched = c.matched;
        for (const char* name : {"A", "B", "C"})
            if (matched.find(name) != std::string::npos)
                Add(d.target, kModuloBlocco, std::u16string(1, name[0]));
        // Source blocks A (1), B (2), C (3), another drawing placing C, and the root R.
        Add(d.source, kModuloBlocco, u"A", 5);
        RecordModulo* b = Add(d.source, kModuloBlocco, u"B", 5);
        RecordModulo* cc = Add(d.source, kModuloBlocco, u"C", 5);
        RecordModulo* other = Add(d.source, kModuloDisegno, u"Altro");
        RecordModulo* root = Add(d.source, kModuloDisegno, u"R");
        Place(*b, kModuloBlocco, 1);
        Place(*cc, kModuloBlocco, 2);
        Place(*other, kModuloBlocco, 3);
        Place(*root, kModuloBlocco, 3);
        Place(*root, kModuloBlocco, 3, true);
        d.source.testa[1] = kModuloDisegno;
        d.source.testa[2] = root->codice;
        CreaTabelleModuli(d.source, d.tables);
        AbbinaModuliPerNome(d.target, d.tables);
        RinominaModuliIncorporati(d.target, d.tables);
        testsupport::FatalErrorRecorder fatal;
        IncorporaDocumento(d.target, d.source, d.tables);
        ASSERT_TRUE(fatal.empty()) << fatal.last();
        const auto counter = [&d](char16_t name) {
            for (int32_t pos = 1; pos <= Table(d.target, kModuloBlocco).count; ++pos)
                if (Name(*At(d.target, kModuloBlocco, pos).modulo) == std::u16string(1, name))
                    return At(d.target, kModuloBlocco, pos).counter;
            return -100;
        };
        EXPECT_EQ(counter(u'A'), c.a);
        EXPECT_EQ(counter(u'B'), c.b);
        EXPECT_EQ(counter(u'C'), c.c);
    }
}

TEST(DocumentMerge, APlacementOfAVariablesModuleOrOfAnUnknownModuleIsFatal) {
    struct Case {
        int32_t kind, code;
        const char* expected;
    } cases[] = {{kModuloVariabili, 1, "IncorporaDocumento_NewLinkMD"},
                 {kModuloBlocco, 7, "IncorporaDocumentoNewCodeGEM"}};
    for (const Case& c : cases) {
        Documents d;
        RecordModulo* m = Add(d.source, kModuloDisegno, u"A");
        Add(d.source, kModuloBlocco, u"B");
        Place(*m, c.kind, c.code);
        CreaTabelleModuli(d.source, d.tables);
        RinominaModuliIncorporati(d.target, d.tables);
        testsupport::FatalErrorRecorder fatal;
        IncorporaDocumento(d.target, d.source, d.tables);
        EXPECT_EQ(fatal.last(), c.expected);
    }
}

} // namespace

} // namespace document_merge_test
