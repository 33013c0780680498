// The masks of the components' static parameters versus temperature (10191-10203): one grid per
// section of concrete, structural steel or generic resisting material, per bar group and for the
// tendons, with one temperature column and the component's ratio, strain and elongation tables.
#pragma once

#include <cstdint>

struct MaskDescriptor;
struct SezComponentInfo;

// Clears descriptor and fills it for maskId from the 13 component entries; a section of another
// material kind leaves it cleared. The value buffer is not allocated. Another mask id is fatal.
void InputPSMat_Mask(MaskDescriptor& descriptor, const int32_t& maskId, const SezComponentInfo* components);
// Direction 1 record to buffer; 2 buffer to record (the temperature column goes to every table the
// mask shows) and a present component is stored; another direction stores nothing.
void InputPSMat_Memory(MaskDescriptor& descriptor, const int32_t& direction);

// The wizard of the static masks of the present components: 1 when it ended with the data kept, 0
// when cancelled, when section 1 is absent or when no component has a static mask.
void InputPSMat(int32_t& result);

// Plugs the exchange and the check of these masks into the mask checks.
void InstallStaticParameterMaskRoutines();
