// The masks of the sections' thermal parameters: one grid per section that is not air with its
// conductivity, specific heat and density tables (10171-10180), and four forms with one field per
// section for the air voids' convection, radiation and wall emission and concrete's free water
// (10070-10073). The value buffers are exchanged with the section records.
#pragma once

#include <cstdint>

struct MaskDescriptor;
struct SezComponentInfo;

// Clears descriptor and fills it for maskId from the 13 component entries; the value buffer is
// not allocated. Another mask id is fatal.
void InputPTMat_Mask(MaskDescriptor& descriptor, const int32_t& maskId, const SezComponentInfo* components);
// Direction 1 records to buffer, 2 buffer to records (every present section is stored back);
// another direction changes nothing. A mask id outside the family is fatal.
void InputPTMat_Memory(MaskDescriptor& descriptor, const int32_t& direction);

// The wizard of the thermal masks of the present sections: 1 when it ended with the data kept, 0
// when cancelled or when section 1 is absent.
void InputPTMat(int32_t& result);

// Plugs the exchange and the checks of these masks into the mask checks.
void InstallThermalParameterMaskRoutines();
