#include "cad/shell/variable_record_check.h"

#include <cmath>
#include <cstring>

#include "cad/engine/database/box.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/variables.h"

namespace {

// Every element of values (length bytes of reals) that is no finite number becomes 0; true when
// any did.
bool ResetReals(uint8_t* values, int32_t length) {
    if (!values) return false;
    bool reset = false;
    for (int32_t at = 0; at + 8 <= length; at += 8) {
        double value = 0;
        std::memcpy(&value, values + at, sizeof value);
        if (std::isfinite(value)) continue;
        value = 0;
        std::memcpy(values + at, &value, sizeof value);
        reset = true;
    }
    return reset;
}

} // namespace

bool ResetDamagedVariableValues(RecordModulo& module) {
    bool reset = false;
    for (int32_t k = 1; k <= module.variabili.count; ++k) {
        const auto& entry = *reinterpret_cast<const VoceVariabile*>(BoxElementAt(module.variabili, k));
        if (entry.tipo != kVariabileReale || entry.lunghezza <= 0) continue;
        reset |= ResetReals(BoxElementData(module.variabili, k), entry.lunghezza);
        reset |= ResetReals(ValoreCorrenteVariabile(module, k), entry.lunghezza);
    }
    return reset;
}
