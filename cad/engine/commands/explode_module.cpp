// Explode of a module instance: copies of the placed module's objects, placed as the instance
// places them, collected in a temporary module of the placed module's kind and then merged into
// the current module as a module merge does, so styles, codes and ties are translated the same
// way.
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "cad/engine/commands/explode.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/code_tables.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_merge.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/use_counters.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/dispatch.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/services/engine_services.h"
#include "cad/services/import_name_wizard.h"

namespace {

ExplodeProcessoFn g_explodeProcesso = nullptr;

// One running explode: where the copies go, the instance that places them and the ties to carry
// over (code in the placed module, code in the temporary module).
struct StatoEsplodi {
    RecordModulo* target = nullptr;
    const OggettoEspanso* instance = nullptr;
    std::vector<int32_t> ties;
    bool rifiutato = false; // a copy was one the object list refuses: nothing is merged
};
// Explodes run one inside the other only through a procedure tree; the innermost is the last.
std::vector<StatoEsplodi*> g_stati;

// The per-object step: expanded with its parameters evaluated, placed by the instance frame,
// scaled about the instance origin, mirrored with the instance, and appended to the target under
// a new code with no parameters.
void CopiaTrasformata(RecordDocumento& d, RecordModulo& placed, int32_t position, StatoEsplodi& stato) {
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggettoModulo(placed, position, o);
    ParametriOggetto(placed, o);
    Vettore3 origin;
    MatriceRotazione R;
    RiferimentoFissa(stato.instance->fissa, origin, R);
    RuotaOggettoMatrice(o, {0, 0, 0}, R, kRuotaMondo);
    TraslaOggetto(o, origin);
    double factor = RealeFissa(stato.instance->fissa, kOffModuloScala);
    if (factor != 1.0) ScalaOggetto(o, origin, factor);
    int32_t instanceMode = 0;
    ModoOggetto(const_cast<OggettoEspanso&>(*stato.instance), instanceMode, 1);
    if (instanceMode & kModoSpecchiato) {
        int32_t mode = 0;
        ModoOggetto(o, mode, 1);
        mode ^= kModoSpecchiato;
        ModoOggetto(o, mode, 2);
    }
    RecordModulo& target = *stato.target;
    o.numParametri = 0;
    // A copy that no document may hold (placed so far that a value overflowed) refuses the
    // explode, as the object list would refuse it.
    if (stato.rifiutato || !OggettoAmmesso(target, o)) {
        stato.rifiutato = true;
        TerminateOggetto(o);
        return;
    }
    int32_t code = 0, pos = 0;
    NewCodeBox(target.oggetti, code, pos);
    if (pos != 0) {
        if (o.numLegami > 0) {
            stato.ties.push_back(o.codice);
            stato.ties.push_back(code);
        }
        o.codice = code;
        AggiornaContatori(d, target, o, kContatoriAumenta);
        DescrittoreOggetto descriptor{};
        uint8_t* packed = nullptr;
        Allocate(packed, 64);
        ComprimiOggetto(o, descriptor, packed);
        if (packed) {
            BoxElementIns(target.oggetti, pos, &descriptor, packed);
            Deallocate(packed);
        }
    }
    TerminateOggetto(o);
}

// The view record's instance frame while the placed module is processed: the instance's placement
// composed into it, one level deeper, as the renderer composes it for drawing.
struct FrameIstanza {
    static constexpr int32_t kStart = kGRCLivelloIstanza;
    static constexpr int32_t kEnd = kGRCMatriceIstanza + 72;
    uint8_t* grc;
    uint8_t saved[kEnd - kStart];
    double angle;
    int32_t purpose;

    FrameIstanza(uint8_t* g, const OggettoEspanso& instance) : grc(g) {
        std::memcpy(saved, grc + kStart, sizeof saved);
        angle = grc::Real(grc, kGRCAngoloIstanza);
        purpose = grc::Int(grc, kGRCScopo);
        grc::SetInt(grc, kGRCScopo, kScopoEsplodi);
        Vettore3 o;
        MatriceRotazione M;
        TrasformazioneOModulo(instance.fissa, o, M);
        const auto U = grc::Get<MatriceRotazione>(grc, kGRCMatriceIstanza);
        const auto u = grc::Get<Vettore3>(grc, kGRCOrigineIstanza);
        auto apply = [&](const Vettore3& p, bool point) {
            Vettore3 q{U.m[0] * p.x + U.m[3] * p.y + U.m[6] * p.z, U.m[1] * p.x + U.m[4] * p.y + U.m[7] * p.z,
                       U.m[2] * p.x + U.m[5] * p.y + U.m[8] * p.z};
            if (point) q = {q.x + u.x, q.y + u.y, q.z + u.z};
            return q;
        };
        MatriceRotazione UM;
        for (int j = 0; j < 3; ++j) {
            const Vettore3 column = apply({M.m[3 * j], M.m[3 * j + 1], M.m[3 * j + 2]}, false);
            UM.m[3 * j] = column.x, UM.m[3 * j + 1] = column.y, UM.m[3 * j + 2] = column.z;
        }
        grc::SetInt(grc, kGRCLivelloIstanza, grc::Int(grc, kGRCLivelloIstanza) + 1);
        grc::Put(grc, kGRCOrigineIstanza, apply(o, true));
        grc::Put(grc, kGRCMatriceIstanza, UM);
        double a = std::atan2(UM.m[1], UM.m[0]);
        if (a < 0) a += 2 * std::numbers::pi;
        grc::SetReal(grc, kGRCAngoloIstanza, a);
        int32_t mode = 0;
        ModoOggetto(const_cast<OggettoEspanso&>(instance), mode, 1);
        if (mode & kModoSpecchiato)
            grc::SetInt(grc, kGRCSpecchioIstanza, grc::Int(grc, kGRCSpecchioIstanza) ^ kModoSpecchiato);
    }
    ~FrameIstanza() {
        std::memcpy(grc + kStart, saved, sizeof saved);
        grc::SetReal(grc, kGRCAngoloIstanza, angle);
        grc::SetInt(grc, kGRCScopo, purpose);
    }
    FrameIstanza(const FrameIstanza&) = delete;
    FrameIstanza& operator=(const FrameIstanza&) = delete;
};

// The copies of the placed module's objects into the temporary module.
void Raccogli(RecordDocumento& d, RecordModulo& module, RecordModulo& placed, const OggettoEspanso& instance,
              StatoEsplodi& stato) {
    FrameIstanza frame(module.grc, instance);
    uint8_t* ownRecord = placed.grc;
    placed.grc = module.grc;
    if (module.tipo == kModuloProcedura) TransfertCurrentGlobalVar(d, module);
    SetVariabiliCorrentiMod(d, placed, 1);
    switch (placed.tipo) {
    case kModuloDisegno:
    case kModuloBlocco:
        for (int32_t pos = 1; pos <= placed.oggetti.count; ++pos)
            CopiaTrasformata(d, placed, pos, stato);
        break;
    case kModuloProcesso:
    case kModuloProcedura:
        if (g_explodeProcesso) g_explodeProcesso(d, placed);
        break;
    default:
        CADFatalError("EsplodiOggetto_Modulo");
        break;
    }
    if (placed.tipo == kModuloProcedura) {
        TransfertCurrentGlobalVar(d, placed);
        TransfertGlobalCurrentVar(d, module);
    }
    placed.grc = ownRecord;
}

// Merges the temporary module's objects into module right after position; false when the user
// cancelled the name clashes (nothing is merged).
bool Incorpora(RecordDocumento& d, RecordModulo& module, RecordModulo& temporary, StatoEsplodi& stato,
               int32_t position, int32_t instanceCode) {
    TabelleCodici tables;
    CreateTabelleCodici(tables);
    MappaOggettiModulo(temporary, tables);
    MappaStiliModulo(temporary, tables);
    AbbinaStiliMappe(module, temporary, tables);
    AggiungiStiliMappe(module, tables);
    int32_t cancelled = 0;
    ShowImportNameWizard(d, module, tables, cancelled);
    if (cancelled == 0) {
        RipristinaTie(temporary, stato.ties.data(), static_cast<int32_t>(stato.ties.size() / 2),
                      kRipristinaTutti);
        IncorporaModulo(module, temporary, tables, position, instanceCode);
    }
    TerminateTabelleCodici(tables);
    return cancelled == 0;
}

// Gives back what the copies counted of the modules they place: they never reached the module.
void Scontare(RecordDocumento& d, RecordModulo& temporary) {
    OggettoEspanso o{};
    CreateOggetto(o);
    for (int32_t pos = 1; pos <= temporary.oggetti.count; ++pos) {
        EspandiOggettoModulo(temporary, pos, o);
        AggiornaContatori(d, temporary, o, kContatoriDiminuisci);
    }
    TerminateOggetto(o);
}

} // namespace

ExplodeProcessoFn SetExplodeProcesso(ExplodeProcessoFn run) {
    const ExplodeProcessoFn previous = g_explodeProcesso;
    g_explodeProcesso = run;
    return previous;
}

void EsplodiOggetto_Modulo(RecordDocumento& d, RecordModulo& module, OggettoEspanso& instance,
                           int32_t position) {
    if (!module.grc) return;
    const int32_t kind = InteroFissa(instance.fissa, kOffModuloTipo);
    const int32_t code = InteroFissa(instance.fissa, kOffModuloCodice);
    RecordModulo* placed = nullptr;
    GetPointerModulo(d, kind, code, placed);
    if (!placed) return;
    // An instance whose copies would place the module they land in (a damaged file holds one)
    // gives nothing, as the renderer draws nothing for it; so does one met below the renderer's
    // nesting limit.
    if (grc::Int(module.grc, kGRCLivelloIstanza) >= kMaxLivelloIstanza) {
        ReportDatoInutilizzabile("EsplodiOggetto_Modulo_Livello");
        return;
    }
    int32_t found = 0;
    TestRicorsioneModulo(d, module.tipo, module.codice, kind, code, found);
    if (found == 1) {
        ReportDatoInutilizzabile("EsplodiOggetto_Modulo_Ricorsione");
        return;
    }
    RecordModulo temporary;
    CreateModulo(temporary, placed->tipo);
    CopyAllStiliModulo(temporary, *placed, 1);
    StatoEsplodi stato;
    stato.target = &temporary;
    stato.instance = &instance;
    g_stati.push_back(&stato);
    Raccogli(d, module, *placed, instance, stato);
    g_stati.pop_back();
    for (StiliModulo& table : temporary.stili)
        RiduceStili(table);
    RipristinaColoriStandard(temporary.stili[0]);
    if (stato.rifiutato ||
        (temporary.oggetti.count > 0 && !Incorpora(d, module, temporary, stato, position, instance.codice)))
        Scontare(d, temporary);
    TerminateModulo(temporary);
}

void InserisciOggettoTrasformato(RecordDocumento& d, RecordModulo& module, int32_t position) {
    if (g_stati.empty() || position < 1 || position > module.oggetti.count) return;
    CopiaTrasformata(d, module, position, *g_stati.back());
}

void GetParametriOggetto(RecordModulo& module, int32_t code, int32_t*& block, int32_t& count) {
    // A code the module lacks is the lookup's fatal error.
    count = 0;
    const int32_t pos = KEBox(module.oggetti, code);
    if (pos == 0) return;
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggettoModulo(module, pos, o);
    count = o.numParametri;
    if (block)
        Reallocate(block, count * kDimParametro);
    else
        Allocate(block, count * kDimParametro);
    if (block && count > 0) std::memcpy(block, o.parametri, static_cast<size_t>(count) * kDimParametro);
    TerminateOggetto(o);
}
