// The usability of an object's parameter bindings in its module, and their unbinding.
#include "cad/engine/database/parameter_bindings.h"

#include <algorithm>
#include <cstring>

#include "cad/engine/database/box.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/variables.h"

namespace {

// Parameter positions common to every type (origin and rotation angles); a polyline's further
// positions are its elements' reals.
constexpr int32_t kParametriRiferimento = 6;

} // namespace

bool ParametroUsabile(const RecordModulo& module, int32_t objectType, int32_t position,
                      const int32_t* entry) {
    if (entry[0] == 0) return true;
    const int32_t pos = BoxElementFind(module.variabili, entry[0]);
    if (pos == 0) return false;
    VoceVariabile v;
    std::memcpy(&v, BoxElementAt(module.variabili, pos), sizeof v);
    if (v.tipo != kVariabileIntera && v.tipo != kVariabileReale && v.tipo != kVariabileTesto) return false;
    if (v.dimensioni > 2 || (v.dimensioni > 0 && entry[1] == 0) || (v.dimensioni == 2 && entry[2] == 0))
        return false;
    if (v.tipo == kVariabileTesto &&
        (DimElementoVariabile(v) < 2 || (objectType == kTipoPolilinea && position > kParametriRiferimento)))
        return false;
    return true;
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
