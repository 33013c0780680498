// The section components mask (command 10047): page 10047 switches each of the thirteen
// components on or off, page 10017 gives each present geometric section its material type.
#pragma once

#include <cstdint>

struct ErrorList;
struct MaskDescriptor;

inline constexpr int32_t kMaskComponents = 10047;
inline constexpr int32_t kMaskMaterialTypes = 10017;

// The two-page dialog; result 1 after "Fine", 0 after cancel (every page then as on entry).
void InputESEZ(int32_t& result);
// The descriptor of page 10047 or 10017; another id is fatal.
void InputESEZ_Mask(MaskDescriptor& descriptor, const int32_t& maskId);
// Direction 1 (or -1, which leaves the base section's flag as it is) memory to mask, 2 mask to
// memory: a component switched off keeps its data, one switched on that never existed starts as
// a record of zeros.
void InputESEZ_Memory(MaskDescriptor& descriptor, const int32_t& direction);
// The messages of page maskId, or of both pages when it is 0.
void ControlESEZ(ErrorList& list, const int32_t& maskId);

// Plugs the exchange and the check of both pages into the mask checks.
void InstallSectionComponentsMaskRoutines();
