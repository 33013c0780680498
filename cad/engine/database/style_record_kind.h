// Style kinds (TipoStile): which of a module's six style tables, and which record layout, a
// style belongs to.
#pragma once

#include <cstdint>

inline constexpr int32_t kStileColore = 20101;
inline constexpr int32_t kStileLinea = 20102;
inline constexpr int32_t kStileTesto = 20103;
inline constexpr int32_t kStileQuota = 20104;
inline constexpr int32_t kStileCampitura = 20105; // fill (hatch)
inline constexpr int32_t kStilePunto = 20106;
inline constexpr int32_t kNumTipiStile = 6;
