// A variable entry for tests: the given type and shape, with the byte length of its value.
#pragma once

#include <cstdint>

#include "cad/engine/database/variables.h"

namespace database_test {

inline VoceVariabile VariableEntry(uint8_t type, uint8_t dims = 0, int16_t l1 = 0, int16_t u1 = 0,
                                   int16_t l2 = 0, int16_t u2 = 0, uint8_t textLength = 0) {
    VoceVariabile e{};
    e.tipo = type;
    e.dimensioni = dims;
    e.lunghezzaTesto = textLength;
    e.inferiore1 = l1;
    e.superiore1 = u1;
    e.inferiore2 = l2;
    e.superiore2 = u2;
    int32_t count = 1;
    if (dims >= 1) count *= u1 - l1 + 1;
    if (dims >= 2) count *= u2 - l2 + 1;
    e.lunghezza = count * DimElementoVariabile(e);
    return e;
}

} // namespace database_test
