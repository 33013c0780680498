// A module's style table: one per style kind, with its entries (kind-3 Box, the compressed
// style records in its heap) and their names (a parallel kind-5 Box).
#pragma once

#include <cstddef>
#include <cstdint>

#include "cad/engine/database/box.h"

struct RecordModulo;

inline constexpr int32_t kStileColore = 20101;
inline constexpr int32_t kStileLinea = 20102;
inline constexpr int32_t kStileTesto = 20103;
inline constexpr int32_t kStileQuota = 20104;
inline constexpr int32_t kStileCampitura = 20105;
inline constexpr int32_t kStilePunto = 20106;
inline constexpr int32_t kNumTipiStile = 6;

// The head is copied as one block and stored in style files beside the two Boxes.
struct TestaStiliModulo {
    int32_t tipo;           // style kind 20101..20106
    int32_t codiceCorrente; // code of the entry last chosen in the style dialog
    double scala;           // preview scale 1 : N
    double scala2;          // second scale
};
static_assert(sizeof(TestaStiliModulo) == 24);
static_assert(offsetof(TestaStiliModulo, scala) == 8 && offsetof(TestaStiliModulo, scala2) == 16);

struct StiliModulo {
    TestaStiliModulo testa;
    Box voci; // kind 3: heap offset, length, code, use counter; data = compressed record
    Box nomi; // kind 5: heap offset, length; data = UTF-16 name without terminator
};

void CreateStiliModuloSetScala(StiliModulo& table, int32_t kind);
void InitTestaStiliModulo(StiliModulo& table, int32_t kind);
void TerminateStiliModulo(StiliModulo& table);
void CopyStiliModulo(StiliModulo& target, const StiliModulo& source);
// The module's table of that kind, or nullptr after the fatal report "PointerStiliModulo".
StiliModulo* PointerStiliModulo(RecordModulo& module, int32_t kind);
