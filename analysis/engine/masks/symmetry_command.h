// The symmetry command of the component data-base grids: completes a drawn half or quarter of a
// vertex, bar or tendon list by mirroring.
#pragma once

#include <cstdint>

struct MaskDescriptor;

// Mirror masks of the component data bases, each with its row size.
inline constexpr int32_t kMaskDbVertices = 17025; // 16-byte rows
inline constexpr int32_t kMaskDbBars = 17026;     // 24-byte rows
inline constexpr int32_t kMaskDbTendons = 17027;  // 40-byte rows

// Completes the descriptor's rows by mirroring its first half (quarter for mode 3); any mask but
// the three above shows message 18438 and changes nothing.
void InputSimmetria(MaskDescriptor& descriptor, const int32_t& mode);
