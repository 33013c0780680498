// Geometric quantities of objects that the procedure language reads like variables: the x and y
// of an object's reference node, its length, perimeter and area, from its current parameters and
// ties.
#pragma once

#include <cstdint>

struct RecordModulo;

// Message codes of ValoreGeometricoOggetto.
inline constexpr int32_t kMessaggioOggettoNonTrovato = 14519;
inline constexpr int32_t kMessaggioGrandezzaNonCalcolata = 14732;

// value := the quantity (112101..112105) of the object with the code; message 0 on success,
// 14519 when the object is absent, 14732 for another quantity code (value 0.0 for both).
void ValoreGeometricoOggetto(RecordModulo& module, int32_t code, int32_t quantity, double& value,
                             int32_t& message);
