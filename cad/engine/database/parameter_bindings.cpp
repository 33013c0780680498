// The usability of an object's parameter bindings in its module, and their unbinding.
#include "cad/engine/database/parameter_bindings.h"

#include <algorithm>
#include <cstring>

#include "cad/engine/database/box.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/variables.h"

namespace {

// Parameter positions common to every type (origin and rotation angles); a polyline's further
// positions are its elements' reals.
constexpr int32_t kParametriRiferimento = 6;
// A dimension's points take three entries each after the placement, the third being its text.
constexpr int32_t kParametriPuntoQuota = 3;
// A label's text is its second own field, after its height.
constexpr int32_t kPosizioneTestoScritta = kParametriRiferimento + 2;

// Whether the field at the position of an object of the type keeps a text rather than a number.
bool CampoTesto(int32_t objectType, int32_t position) {
    if (objectType == kTipoScritta) return position == kPosizioneTestoScritta;
    if (objectType == kTipoQuota)
        return position > kParametriRiferimento &&
               (position - kParametriRiferimento) % kParametriPuntoQuota == 0;
    return false;
}

// The characters a text field keeps before its terminating zero: a label's text slot, a
// dimension point's text slot.
int32_t CaratteriCampoTesto(int32_t objectType) {
    return (objectType == kTipoScritta ? kMaxCaratteriScritta : kMaxCaratteriElementoQuota) - 1;
}

} // namespace

bool VariabileParametro(const RecordModulo& module, const int32_t* entry, VoceVariabile& v) {
    const int32_t pos = BoxElementFind(module.variabili, entry[0]);
    if (pos == 0) return false;
    std::memcpy(&v, BoxElementAt(module.variabili, pos), sizeof v);
    if (v.tipo != kVariabileIntera && v.tipo != kVariabileReale && v.tipo != kVariabileTesto) return false;
    if (v.dimensioni > 2 || (v.dimensioni > 0 && entry[1] == 0) || (v.dimensioni == 2 && entry[2] == 0))
        return false;
    return v.tipo != kVariabileTesto || DimElementoVariabile(v) >= 2;
}

bool ParametroUsabile(const RecordModulo& module, int32_t objectType, int32_t position,
                      const int32_t* entry) {
    if (entry[0] == 0) return true;
    VoceVariabile v;
    if (!VariabileParametro(module, entry, v)) return false;
    return (v.tipo == kVariabileTesto) == CampoTesto(objectType, position);
}

int32_t SvincolaParametriInutilizzabili(const RecordModulo& module, OggettoEspanso& oggetto,
                                        const std::vector<int32_t>& released) {
    if (oggetto.numParametri <= 0 || !oggetto.parametri) return 0;
    // Never past the list's block, whatever the count says.
    const int32_t count = std::min(oggetto.numParametri, std::max(0, oggetto.dimParametri) / kDimParametro);
    int32_t cleared = 0;
    for (int32_t b = 1; b <= count; ++b) {
        int32_t* entry = oggetto.parametri + 3 * (b - 1);
        if (entry[0] == 0) continue;
        const bool gone = std::find(released.begin(), released.end(), entry[0]) != released.end();
        if (!gone && ParametroUsabile(module, oggetto.tipo, b, entry)) continue;
        entry[0] = entry[1] = entry[2] = 0;
        ++cleared;
    }
    return cleared;
}

std::unordered_map<int32_t, int32_t> CaratteriCampiTestoLegati(const RecordModulo& module) {
    std::unordered_map<int32_t, int32_t> fewest;
    for (int32_t pos = 1; pos <= module.oggetti.count; ++pos) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(module, pos, o);
        if ((o.tipo == kTipoScritta || o.tipo == kTipoQuota) && o.parametri) {
            const int32_t count = std::min(o.numParametri, std::max(0, o.dimParametri) / kDimParametro);
            for (int32_t b = 1; b <= count; ++b) {
                const int32_t code = o.parametri[3 * (b - 1)];
                if (code == 0 || !CampoTesto(o.tipo, b)) continue;
                const auto [at, added] = fewest.emplace(code, CaratteriCampoTesto(o.tipo));
                if (!added) at->second = std::min(at->second, CaratteriCampoTesto(o.tipo));
            }
        }
        TerminateOggetto(o);
    }
    return fewest;
}

std::unordered_map<int32_t, int32_t> CaratteriGlobaliLegati(RecordDocumento& document,
                                                            int32_t variablesModule) {
    std::unordered_map<int32_t, int32_t> fewest;
    for (const int32_t kind : {kModuloDisegno, kModuloBlocco, kModuloProcesso, kModuloProcedura}) {
        Box* modules = nullptr;
        GetPointerBoxModuli(document, kind, modules);
        for (int32_t m = 1; modules && m <= modules->count; ++m) {
            const RecordModulo* module =
                reinterpret_cast<const ElementModulo*>(BoxElementAt(*modules, m))->modulo;
            if (!module) continue;
            for (const auto& [code, characters] : CaratteriCampiTestoLegati(*module)) {
                const int32_t pos = BoxElementFind(module->variabili, code);
                if (pos == 0) continue;
                VoceVariabile v;
                std::memcpy(&v, BoxElementAt(module->variabili, pos), sizeof v);
                if (v.moduloGlobale != variablesModule || v.codiceGlobale == 0) continue;
                const auto [at, added] = fewest.emplace(v.codiceGlobale, characters);
                if (!added) at->second = std::min(at->second, characters);
            }
        }
    }
    return fewest;
}
