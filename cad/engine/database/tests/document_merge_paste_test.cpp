// The paste of one document into another, as the paste command chains the steps: the root
// module's styles and objects are mapped, the modules are matched or renamed, the name wizard
// accepts, the modules are merged, then the root module's objects go into the current module.
// The two documents clash on module names in every module table and on style names in every
// style table; nothing may be lost and the target's own objects must stay as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cad/services/import_name_wizard.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/code_tables.h"
#include "cad/engine/database/document_merge.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_merge.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "testsupport/fatal_recorder.h"

namespace document_merge_paste_test {

namespace {

// A stored style record of the kind whose first size field is set to variant.
std::vector<uint8_t> Stile(int32_t kind, double variant) {
    StileEspanso r;
    std::memset(r.byte, 0, sizeof r.byte);
    int32_t at = 0;
    switch (kind) {
    case kStileColore: {
        const int32_t c = static_cast<int32_t>(variant);
        std::memcpy(r.byte, &c, 4);
        std::memcpy(r.byte + 4, &c, 4);
        at = -1;
        break;
    }
    case kStileLinea: InitStileLinea(*reinterpret_cast<RecordStileLinea*>(r.byte)); at = 8; break;
    case kStileTesto: InitStileTesto(*reinterpret_cast<RecordStileTesto*>(r.byte)); at = 4; break;
    case kStileQuota: InitStileQuota(*reinterpret_cast<RecordStileQuota*>(r.byte)); break;
    case kStileCampitura: InitStileTratteggio(*reinterpret_cast<RecordStileTratteggio*>(r.byte)); break;
    case kStilePunto: InitStilePunto(*reinterpret_cast<RecordStilePunto*>(r.byte)); break;
    default: break;
    }
    if (at >= 0) std::memcpy(r.byte + at, &variant, 8);
    int32_t length = 0;
    ComprimiStile(r.byte, length, kind);
    return std::vector<uint8_t>(r.byte, r.byte + length);
}

void AddStyle(RecordModulo& m, int32_t kind, int32_t code, const std::vector<uint8_t>& record,
              const std::u16string& name) {
    StiliModulo& t = m.stili[kind - kStileColore];
    const int32_t pos = t.voci.count + 1;
    BoxElementHead head{0, static_cast<int32_t>(record.size()), code, 1};
    BoxElementIns(t.voci, pos, &head, record.data());
    DescrittoreNomeStile d{0, static_cast<int32_t>(2 * name.size())};
    BoxElementIns(t.nomi, pos, &d, name.data());
}

// Objects that refer to every style kind: (type, offsets of the references by kind, -1 none).
struct Riferimenti {
    int32_t tipo;
    int32_t at[6];
};
constexpr Riferimenti kOggetti[] = {
    {kTipoRetta, {128, 132, -1, -1, -1, -1}},     {kTipoScritta, {112, -1, 116, -1, -1, -1}},
    {kTipoQuota, {-1, -1, -1, 124, -1, -1}},      {kTipoRiempimento, {120, -1, -1, -1, 124, -1}},
    {kTipoPunto, {112, -1, -1, -1, -1, 116}},
};

void AddObject(RecordModulo& m, const Riferimenti& r, int32_t code, int32_t styleCode) {
    OggettoEspanso o;
    CreateOggettoTipo(o, r.tipo);
    o.codice = code;
    for (int32_t at : r.at)
        if (at >= 0) std::memcpy(o.fissa + at, &styleCode, 4);
    if (r.tipo == kTipoRetta) {
        const double far = 1.0 + code;
        std::memcpy(o.fissa + 96, &far, 8);
    }
    DescrittoreOggetto d{};
    uint8_t* block = nullptr;
    Allocate(block, 64);
    ComprimiOggetto(o, d, block);
    BoxElementIns(m.oggetti, m.oggetti.count + 1, &d, block);
    Deallocate(block);
    TerminateOggetto(o);
}

void AddInstance(RecordModulo& m, int32_t code, int32_t kind, int32_t placed) {
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoModulo);
    o.codice = code;
    std::memcpy(o.fissa + 120, &kind, 4);
    std::memcpy(o.fissa + 124, &placed, 4);
    DescrittoreOggetto d{};
    uint8_t* block = nullptr;
    Allocate(block, 64);
    ComprimiOggetto(o, d, block);
    BoxElementIns(m.oggetti, m.oggetti.count + 1, &d, block);
    Deallocate(block);
    TerminateOggetto(o);
}

RecordModulo* Add(RecordDocumento& d, int32_t kind, const char16_t* name) {
    RecordModulo* m = nullptr;
    InsertNewModulo(d, m, kind, name);
    return m;
}

std::vector<uint8_t> Record(const StiliModulo& t, int32_t code) {
    const int32_t pos = BoxElementFind(t.voci, code);
    if (pos == 0) return {};
    const auto* h = reinterpret_cast<const BoxElementHead*>(BoxElement(t.voci, pos, 16));
    const uint8_t* data = BoxElementData(t.voci, pos);
    return std::vector<uint8_t>(data, data + h->dataSize);
}

struct Esteso {
    explicit Esteso(const RecordModulo& m, int32_t pos) {
        std::memcpy(&d, BoxElementAt(m.oggetti, pos), sizeof d);
        CreateOggetto(o);
        EspandiOggetto(o, BoxElementData(m.oggetti, pos), d);
    }
    ~Esteso() { TerminateOggetto(o); }
    int32_t Word(int32_t at) const {
        int32_t v;
        std::memcpy(&v, o.fissa + at, 4);
        return v;
    }
    DescrittoreOggetto d;
    OggettoEspanso o;
};

TEST(DocumentPaste, EveryIncomingObjectKeepsEquivalentStylesAndModulesAndTheTargetsOwnStayAsTheyWere) {
    RecordDocumento target, source;
    CreateDocumento(target);
    CreateDocumento(source);

    // Both documents have a module of every kind named "Comune"; both have a block "Porta".
    for (int32_t kind : {kModuloDisegno, kModuloBlocco, kModuloProcesso, kModuloProcedura, kModuloVariabili}) {
        Add(target, kind, u"Comune");
        Add(source, kind, u"COMUNE");
    }
    Add(target, kModuloBlocco, u"Porta"); // target block code 2
    RecordModulo* current = Add(target, kModuloDisegno, u"Corrente");
    Add(source, kModuloBlocco, u"porta"); // source block code 2, matched
    Add(source, kModuloBlocco, u"Nuovo"); // source block code 3, added
    RecordModulo* root = Add(source, kModuloDisegno, u"Radice");
    source.testa[1] = kModuloDisegno;
    source.testa[2] = root->codice;

    // Styles of every kind. Target: "Uguale" (code 1) and "Diverso" (code 2). Source: "uguale"
    // with the same record (code 5), "DIVERSO" with another record (code 6), "Solo" (code 7).
    for (int32_t kind = kStileColore; kind <= kStilePunto; ++kind) {
        AddStyle(*current, kind, 1, Stile(kind, 11), u"Uguale");
        AddStyle(*current, kind, 2, Stile(kind, 12), u"Diverso");
        AddStyle(*root, kind, 5, Stile(kind, 11), u"uguale");
        AddStyle(*root, kind, 6, Stile(kind, 13), u"DIVERSO");
        AddStyle(*root, kind, 7, Stile(kind, 14), u"Solo");
    }
    int32_t code = 1;
    for (const Riferimenti& r : kOggetti) AddObject(*current, r, code++, 2);
    const int32_t own = current->oggetti.count;
    std::vector<std::vector<uint8_t>> ownBytes;
    for (int32_t pos = 1; pos <= own; ++pos) {
        const auto* d = reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(current->oggetti, pos));
        const uint8_t* data = BoxElementData(current->oggetti, pos);
        ownBytes.emplace_back(data, data + d->lunghezza);
    }
    code = 1;
    for (int32_t style : {5, 6, 7})
        for (const Riferimenti& r : kOggetti) AddObject(*root, r, code++, style);
    AddInstance(*root, code++, kModuloBlocco, 2);
    AddInstance(*root, code++, kModuloBlocco, 3);
    AddInstance(*root, code++, kModuloProcesso, 1);

    TabelleCodici tables;
    CreateTabelleCodici(tables);
    MappaOggettiModulo(*root, tables);
    MappaStiliModulo(*root, tables);
    AbbinaStiliMappe(*current, *root, tables);
    AggiungiStiliMappe(*current, tables);
    CreaTabelleModuli(source, tables);
    AbbinaModuliPerNome(target, tables);
    RinominaModuliIncorporati(target, tables);
    int32_t cancelled = -1;
    ShowImportNameWizard(target, *current, tables, cancelled);
    ASSERT_EQ(cancelled, 0);
    testsupport::FatalErrorRecorder fatal;
    IncorporaDocumento(target, source, tables);
    int32_t refused = -1;
    TestIncorporaModulo(*root, current->tipo, refused);
    ASSERT_EQ(refused, 0);
    IncorporaModulo(*current, *root, tables, 0, 0);
    ASSERT_TRUE(fatal.empty()) << fatal.last();

    // The target's own objects are byte for byte as they were.
    ASSERT_EQ(current->oggetti.count, own + root->oggetti.count);
    for (int32_t pos = 1; pos <= own; ++pos) {
        const uint8_t* data = BoxElementData(current->oggetti, pos);
        EXPECT_EQ(std::vector<uint8_t>(data, data + ownBytes[static_cast<size_t>(pos - 1)].size()),
                  ownBytes[static_cast<size_t>(pos - 1)]);
    }
    // Every incoming object refers to styles whose records equal those it had in the source.
    for (int32_t i = 1; i <= root->oggetti.count; ++i) {
        const Esteso mine(*root, i);
        const Esteso theirs(*current, own + i);
        ASSERT_EQ(theirs.o.tipo, mine.o.tipo);
        intptr_t a[7], b[7];
        StiliOggetto(mine.o, a, kStiliLeggiValori);
        StiliOggetto(theirs.o, b, kStiliLeggiValori);
        for (int32_t k = 0; k < 6; ++k) {
            if (a[k + 1] == 0) continue;
            const std::vector<uint8_t> was = Record(root->stili[k], static_cast<int32_t>(a[k + 1]));
            const std::vector<uint8_t> is = Record(current->stili[k], static_cast<int32_t>(b[k + 1]));
            ASSERT_FALSE(was.empty());
            EXPECT_EQ(is, was) << "object " << i << " style kind " << k;
        }
    }
    // Each style table: the two own entries, then "DIVERSO" renamed and "Solo"; names unique.
    for (int32_t k = 0; k < 6; ++k) {
        const StiliModulo& t = current->stili[k];
        ASSERT_EQ(t.voci.count, 4) << k;
        EXPECT_EQ(reinterpret_cast<const BoxElementHead*>(BoxElement(t.voci, 1, 16))->fourth, 2) << k;
        char16_t name[32] = {};
        for (int32_t pos = 1; pos <= 4; ++pos) {
            const auto* d = reinterpret_cast<const DescrittoreNomeStile*>(BoxElement(t.nomi, pos, 8));
            std::memset(name, 0, sizeof name);
            std::memcpy(name, BoxElementData(t.nomi, pos), static_cast<size_t>(d->dataSize));
            EXPECT_EQ(CompareBoxUCNome(t.nomi, name, pos), 0) << k << " " << pos;
        }
    }
    // Module placements: the matched "Porta", the added "Nuovo", the process matched by name.
    const int32_t n = root->oggetti.count;
    const Esteso porta(*current, own + n - 2), nuovo(*current, own + n - 1), processo(*current, own + n);
    EXPECT_EQ(porta.Word(124), 2);
    RecordModulo* placed = nullptr;
    GetPointerModulo(target, kModuloBlocco, nuovo.Word(124), placed);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->nome[0], u'N');
    GetPointerModulo(target, kModuloProcesso, processo.Word(124), placed);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(processo.Word(124), 1);
    EXPECT_EQ(std::u16string(placed->nome), u"Comune");

    TerminateTabelleCodici(tables);
    TerminateDocumento(source);
    TerminateDocumento(target);
}

} // namespace

} // namespace document_merge_paste_test
