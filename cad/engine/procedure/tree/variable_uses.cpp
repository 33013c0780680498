/*
 * Adjusts variable use counters in two places: a module's own box of variables, and a plain array
 * of entries supplied by the caller.
 */
#include "cad/engine/procedure/tree/variable_uses.h"

#include "cad/engine/database/box.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/variables.h"

void UpdateVariableUse(RecordModulo& module, int32_t code, bool add) {
    // Position 0 means not found, so a code of 0 or below leaves by the same exit without a
    // search.
    const int32_t pos = code > 0 ? BoxElementFind(module.variabili, code) : 0;
    if (pos == 0) return;
    const auto* entry = reinterpret_cast<const VoceVariabile*>(BoxElementAt(module.variabili, pos));
    if (add || entry->contatore >= 1) UpdateCounterVar(module, code, add ? 1 : -1);
}

void CountVariableUse(VoceVariabile* entries, int32_t count, int32_t code) {
    for (int32_t k = 0; k < count; ++k)
        if (entries[k].codice == code) {
            ++entries[k].contatore;
            return;
        }
}
