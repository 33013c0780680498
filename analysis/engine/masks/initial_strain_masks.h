// The initial elastic strains of the components (command 10120): one page per section of a
// resisting material and per bar group, each with the axial strain ez and the curvatures cx, cy,
// shown one after the other as a wizard and written straight into the stored component records.
// Annulla on any page puts every page's values back.
#pragma once

#include <cstdint>

struct MaskDescriptor;

inline constexpr int32_t kFirstStrainPage = 10121; // sections 1-10: 10121-10130
inline constexpr int32_t kLastStrainPage = 10132;  // bar groups 1-2: 10131-10132

// confirmed 1 after "&Fine", else 0. Without section 1 it shows 11002; with no page to show it
// shows nothing.
void InputCOAZ(int32_t& confirmed);
// Clears the descriptor and builds the page; a page id outside 10121-10132 is fatal.
void InputCOAZ_Mask(MaskDescriptor& descriptor, const int32_t& pageId);
// Direction 1 the component's three values into the value buffer, any other value back into the
// stored record.
void InputCOAZ_Memory(MaskDescriptor& descriptor, const int32_t& direction);

// Plugs the exchange into the mask checks and the command 10120 into the data menu.
void InstallInitialStrainMaskRoutines();
