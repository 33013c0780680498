// Native export of a selection: the written-once table, the per-object dispatcher with its layer
// and style blocks, and the module passes.
#include "cad/engine/exchange/selection_export.h"

#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/exchange/gif_file_blocks.h"
#include "cad/engine/exchange/gif_rows.h"
#include "cad/engine/exchange/gif_styles.h"
#include "cad/engine/exchange/object_blocks.h"
#include "cad/engine/exchange/reduced_records.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/geometry/tie_placement.h"
#include "cad/engine/render/data_report.h"
#include "cad/services/engine_services.h"

namespace {

constexpr int32_t kPrimoStile = 20101;
constexpr int32_t kOffFillTipoGIF = kOffRiempimentoModo;
constexpr int8_t kFillBloccoGIF = 3;

struct Chiave4 {
    int32_t a, b, c, d;
    bool operator==(const Chiave4&) const = default;
};
struct HashChiave4 {
    size_t operator()(const Chiave4& k) const {
        uint64_t h = 1469598103934665603ull;
        for (int32_t v : {k.a, k.b, k.c, k.d})
            h = (h ^ static_cast<uint32_t>(v)) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

// The running export: the first matching row of every key is indexed, so a table of 200,000 rows
// is searched in constant time while the first match still wins as in a scan.
struct Esportazione {
    ContestoGIF* context = nullptr;
    RecordDocumento* document = nullptr;
    RecordModulo* module = nullptr;                              // the module whose objects are being written
    std::vector<int32_t> selezione;                              // per-object flags of that module
    std::unordered_map<Chiave4, int32_t, HashChiave4> perModulo; // (kind, code, 0, 0) -> row
    std::unordered_map<Chiave4, int32_t, HashChiave4> perChiavi; // all four keys -> row
    EsitoEsportaGIF esito;
};
Esportazione* gCorrente = nullptr;
ExportProcessoFn gExportProcesso = nullptr;

// The indexes live with the running export; a table used outside one (tests of the table alone)
// gets its own.
Esportazione& IndiciDi(const ContestoGIF& c) {
    static Esportazione solo;
    if (gCorrente && gCorrente->context == &c) return *gCorrente;
    if (solo.context != &c || c.mappa.empty()) {
        solo = Esportazione{};
        solo.context = const_cast<ContestoGIF*>(&c);
    }
    return solo;
}

int32_t Trova(const ContestoGIF& c, int32_t kind, int32_t code, int32_t third, int32_t fourth, int32_t cls) {
    Esportazione& e = IndiciDi(c);
    if (cls == kClasseModulo) {
        const auto it = e.perModulo.find({kind, code, 0, 0});
        return it == e.perModulo.end() ? 0 : it->second;
    }
    if (cls == kClasseStile || cls == kClasseLayer) {
        const auto it = e.perChiavi.find({kind, code, third, fourth});
        return it == e.perChiavi.end() ? 0 : it->second;
    }
    return 0;
}

} // namespace

void SetExportProcesso(ExportProcessoFn run) {
    gExportProcesso = run;
}

void EsportaGIF_MOD_Table(ContestoGIF& c, int32_t kind, int32_t code, int32_t third, int32_t fourth,
                          int32_t cls) {
    if (Trova(c, kind, code, third, fourth, cls) != 0) return;
    const int32_t row = static_cast<int32_t>(c.mappa.size()) + 1;
    const int32_t number = (cls == kClasseModulo || cls == kClasseStile) ? row : 0;
    c.mappa.push_back({kind, code, third, fourth, number, 0});
    Esportazione& e = IndiciDi(c);
    e.perModulo.try_emplace({kind, code, 0, 0}, row);
    e.perChiavi.try_emplace({kind, code, third, fourth}, row);
}

int32_t EsportaGIF_Numero(const ContestoGIF& c, int32_t kind, int32_t code, int32_t third, int32_t fourth,
                          int32_t cls) {
    const int32_t row = Trova(c, kind, code, third, fourth, cls);
    return row == 0 ? 0 : c.mappa[static_cast<size_t>(row - 1)].numero;
}

int32_t EsportaGIF_Scritto(ContestoGIF& c, int32_t kind, int32_t code, int32_t third, int32_t fourth,
                           int32_t cls) {
    const int32_t row = Trova(c, kind, code, third, fourth, cls);
    if (row == 0) return 0;
    VoceMappaGIF& r = c.mappa[static_cast<size_t>(row - 1)];
    const int32_t was = r.flag;
    r.flag = 1;
    return was;
}

namespace {

// The default record of a slot's style kind, written over the object's own copy: the style the
// drawing uses for an object whose style code names no table entry.
void StileDefault(int32_t slot, uint8_t* place) {
    auto put = [place](auto record) { std::memcpy(place, &record, sizeof record); };
    switch (slot) {
    case 0: put(RecordStileColore{}); break;
    case 1: { RecordStileLinea r; InitStileLinea(r); put(r); break; }
    case 2: { RecordStileTesto r; InitStileTesto(r); put(r); break; }
    case 3: { RecordStileQuota r; InitStileQuota(r); put(r); break; }
    case 4: { RecordStileTratteggio r; InitStileTratteggio(r); put(r); break; }
    case 5: { RecordStilePunto r; InitStilePunto(r); put(r); break; }
    default: break;
    }
}

// The style block of a slot from the object's own (stored, expanded) record.
void ScriviBloccoStile(ContestoGIF& c, int32_t slot, int32_t number, const uint8_t* record,
                       const char16_t* name) {
    switch (slot) {
    case 0:
        EsportaGIF_StileColore(c, number, *reinterpret_cast<const RecordStileColore*>(record), name,
                               kModoBloccoStile);
        break;
    case 1:
        EsportaGIF_StileLinea(c, number, *reinterpret_cast<const RecordStileLinea*>(record), name,
                              kModoBloccoStile);
        break;
    case 2:
        EsportaGIF_StileTesto(c, number, *reinterpret_cast<const RecordStileTesto*>(record), name,
                              kModoBloccoStile);
        break;
    case 5:
        EsportaGIF_StilePunto(c, number, *reinterpret_cast<const RecordStilePunto*>(record), name,
                              kModoBloccoStile);
        break;
    case 3:
        EsportaGIF_StileQuota(c, number, *reinterpret_cast<const RecordStileQuota*>(record), name,
                              kModoBloccoStile);
        break;
    case 4:
        EsportaGIF_StileRiempimento(c, number, *reinterpret_cast<const RecordStileTratteggio*>(record), name,
                                    kModoBloccoStile);
        break;
    default:
        break;
    }
}

} // namespace

void EsportaGIF(ContestoGIF& c, RecordModulo& M, OggettoEspanso& O) {
    if (O.tipo == kTipoImmagine) {
        // Exchange files have no picture record: the caller tells the user how many were left out.
        if (gCorrente) ++gCorrente->esito.immaginiSaltate;
        return;
    }
    const LayoutOggetto* layout = LayoutTipoOggetto(O.tipo);
    if (!layout || ParolaChiaveOggettoGIF(O.tipo).empty()) {
        CADFatalError("EsportaGIF");
        return;
    }
    c.HM = EsportaGIF_Numero(c, M.tipo, M.codice, 0, 0, kClasseModulo);
    c.HO = (O.tipo == kTipoRiempimento || O.numLegami > 0) ? O.codice : 0;

    // The module an instance or a block fill repeats.
    int32_t moduleNumber = 0;
    int32_t offModulo = -1;
    if (O.tipo == kTipoModulo) offModulo = kOffModuloTipo;
    if (O.tipo == kTipoRiempimento && static_cast<int8_t>(O.fissa[kOffFillTipoGIF]) == kFillBloccoGIF)
        offModulo = kOffRiempimentoModulo;
    if (offModulo >= 0) {
        int32_t kind, code;
        std::memcpy(&kind, O.fissa + offModulo, 4);
        std::memcpy(&code, O.fissa + offModulo + 4, 4);
        EsportaGIF_MOD_Table(c, kind, code, 0, 0, kClasseModulo);
        moduleNumber = EsportaGIF_Numero(c, kind, code, 0, 0, kClasseModulo);
    }

    // Styles from the module's tables, as stored: the file carries the user's styles, never the
    // forms a view prepares for its screen (scaled sizes, hidden widths, its colour mode).
    intptr_t refs[7] = {};
    StiliOggetto(O, refs, kStiliLeggiValori);
    int32_t mode = 0;
    ModoOggetto(O, mode, 1);
    std::array<std::u16string, kSlotStiliGIF> names;
    std::array<int32_t, kSlotStiliGIF> codes{};
    for (int32_t slot = 0; slot < kSlotStiliGIF; ++slot) {
        c.stile[slot] = 0;
        if (layout->slot[slot] < 0) continue;
        int32_t ref = static_cast<int32_t>(refs[slot + 1]);
        if (ref > 0 && BoxElementFind(M.stili[slot].voci, ref) < 1) {
            // A style code the module's table lacks is damaged document data: the object goes
            // out with the kind's default style written inline, as the drawing shows it.
            ReportDatoInutilizzabile("PointerStile");
            StileDefault(slot, O.fissa + layout->slot[slot]);
            ref = 0;
        }
        if (ref > 0) {
            BoxElementHead entry{};
            entry.code = ref;
            StileEspanso record{};
            DescrittoreNomeStile nameEntry{};
            char16_t name[kSlotNomeStile + 1] = {};
            AccessStiEdit(M, M.stili[slot], entry, record.byte, nameEntry, name, 0, kAccessoLeggi);
            std::memcpy(O.fissa + layout->slot[slot], record.byte,
                        static_cast<size_t>(DimensioneStileEspanso(kPrimoStile + slot)));
            names[slot].assign(name, static_cast<size_t>(std::min(nameEntry.dataSize / 2, kMaxNomeStile)));
        }
        // Objects that carry their own colour or line style write it inline.
        if ((slot == 0 && (mode & 0x10)) || (slot == 1 && (mode & 0x20))) ref = 0;
        codes[slot] = ref;
        if (ref > 0) {
            EsportaGIF_MOD_Table(c, M.tipo, M.codice, kPrimoStile + slot, ref, kClasseStile);
            c.stile[slot] = EsportaGIF_Numero(c, M.tipo, M.codice, kPrimoStile + slot, ref, kClasseStile);
        }
    }

    RaddrizzaRiflessione(O);
    bool written = false;
    if (c.tipoFile == kFileGIFRidotto)
        written = EsportaGIF_Ridotto(c, M, O, moduleNumber);
    else if (c.tipoFile == kFileGIFNativo)
        written = EsportaGIF_Oggetto(c, O, moduleNumber);
    if (!written) return; // an empty text: nothing, not even its layer

    EsportaGIF_MOD_Table(c, M.tipo, M.codice, 0, O.layer, kClasseLayer);
    if (EsportaGIF_Scritto(c, M.tipo, M.codice, 0, O.layer, kClasseLayer) == 0)
        EsportaGIF_Layer(c, M.layer[IndiceLayer(O.layer)], O.layer);
    for (int32_t slot = 0; slot < kSlotStiliGIF; ++slot) {
        if (codes[slot] <= 0) continue;
        if (EsportaGIF_Scritto(c, M.tipo, M.codice, kPrimoStile + slot, codes[slot], kClasseStile) != 0)
            continue;
        ScriviBloccoStile(c, slot, c.stile[slot], O.fissa + layout->slot[slot], names[slot].c_str());
    }
}

namespace {

// Prepares the object at position of the module (parameters evaluated, tied objects placed) and
// writes it.
void PreparaEScrivi(Esportazione& e, RecordModulo& M, int32_t position) {
    OggettoEspanso O{};
    CreateOggetto(O);
    EspandiOggettoModulo(M, position, O);
    ParametriOggetto(M, O);
    ApplicaTieOggetto(M, O);
    EsportaGIF(*e.context, M, O);
    TerminateOggetto(O);
}

// Every selected object of the module: in table order, or as its procedure draws them.
void ScriviOggetti(Esportazione& e, RecordModulo& M) {
    RecordModulo* previous = e.module;
    e.module = &M;
    if (M.tipo == kModuloDisegno || M.tipo == kModuloBlocco) {
        for (int32_t p = 1; p <= M.oggetti.count; ++p)
            if (e.selezione[static_cast<size_t>(p - 1)] == 1) PreparaEScrivi(e, M, p);
    } else if ((M.tipo == kModuloProcesso || M.tipo == kModuloProcedura) && gExportProcesso) {
        gExportProcesso(*e.document, M);
    }
    e.module = previous;
}

} // namespace

void EsportaGIFKE_Oggetto(RecordModulo& module, int32_t position) {
    Esportazione* e = gCorrente;
    if (!e || e->module != &module || position < 1 || position > static_cast<int32_t>(e->selezione.size()))
        return;
    if (e->selezione[static_cast<size_t>(position - 1)] == 1) PreparaEScrivi(*e, module, position);
}

EsitoEsportaGIF EsportaGIFKE(RecordDocumento& document, RecordModulo& module, const int32_t* codes,
                             int32_t count, platform::FileHandle file, const double (&base)[3], double pixelX,
                             double pixelY, int32_t fileKind) {
    ContestoGIF c;
    c.file = file;
    c.tipoFile = fileKind == 0 ? kFileGIFNativo : fileKind;
    c.raccogli = true;
    std::copy(std::begin(base), std::end(base), c.origine);
    Esportazione e;
    e.context = &c;
    e.document = &document;
    Esportazione* outer = gCorrente;
    gCorrente = &e;

    EsportaGIF_Start(c);
    EsportaGIF_DataFile(c, pixelX, pixelY);
    c.HM = 1;
    EsportaGIF_Modulo(c, module, module.tipo, 1);
    int32_t written = 0;
    if (c.tipoFile == kFileGIFNativo) EsportaGIF_OriginTranslate(c, written);
    EsportaGIF_MOD_Table(c, module.tipo, module.codice, 0, 0, kClasseModulo);

    // Positions by code from one pass over the table, so a large selection costs linear time.
    e.selezione.assign(static_cast<size_t>(module.oggetti.count), 0);
    std::unordered_map<int32_t, int32_t> positions;
    positions.reserve(static_cast<size_t>(module.oggetti.count));
    for (int32_t p = 1; p <= module.oggetti.count; ++p)
        positions.try_emplace(reinterpret_cast<const BoxElementHead*>(BoxElementAt(module.oggetti, p))->code, p);
    for (int32_t i = 0; i < count; ++i) {
        const auto found = positions.find(codes[i]);
        // Codes of no object are passed over.
        if (found != positions.end()) e.selezione[static_cast<size_t>(found->second - 1)] = 1;
    }
    if (module.tipo == kModuloProcesso || module.tipo == kModuloProcedura)
        SetVariabiliCorrentiMod(document, module, 0);
    ScriviOggetti(e, module);

    // Module passes: modules added while a pass writes are taken by the next one.
    for (;;) {
        const int32_t n = static_cast<int32_t>(c.mappa.size());
        for (int32_t row = 2; row <= n; ++row) {
            const VoceMappaGIF r = c.mappa[static_cast<size_t>(row - 1)];
            if (r.valore1 != 0 || r.flag != 0 ||
                (r.chiave1 != kModuloDisegno && r.chiave1 != kModuloBlocco && r.chiave1 != kModuloProcesso &&
                 r.chiave1 != kModuloProcedura))
                continue;
            c.mappa[static_cast<size_t>(row - 1)].flag = 1;
            RecordModulo* used = nullptr;
            GetPointerModulo(document, r.chiave1, r.chiave2, used);
            if (!used) continue;
            if (!used->aperto) AddStandardStiliModulo(*used);
            c.HM = r.numero;
            EsportaGIF_Modulo(c, *used, used->tipo, 0);
            if (module.tipo == kModuloProcedura) TransfertCurrentGlobalVar(document, module);
            if (used->tipo == kModuloProcesso || used->tipo == kModuloProcedura)
                SetVariabiliCorrentiMod(document, *used, 1);
            std::vector<int32_t> saved;
            saved.swap(e.selezione);
            e.selezione.assign(static_cast<size_t>(used->oggetti.count), 1);
            ScriviOggetti(e, *used);
            e.selezione.swap(saved);
            if (used->tipo == kModuloProcedura) {
                TransfertCurrentGlobalVar(document, *used);
                TransfertGlobalCurrentVar(document, module);
            }
        }
        if (static_cast<int32_t>(c.mappa.size()) == n) break;
    }
    EsportaGIF_End(c);
    e.esito.scritturaFallita = c.scritturaFallita ? 1 : 0;
    e.esito.testiModificati = c.testiModificati;
    e.esito.datiSaltati = c.datiSaltati;
    // Damaged pieces are told once for the whole export, never one by one.
    if (c.datiSaltati > 0) ReportDatoInutilizzabile(kTagDatiSaltatiRidotti);
    gCorrente = outer;
    return e.esito;
}
