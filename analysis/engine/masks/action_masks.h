// The actions of the resistance domains: the axial forces of the 2-D N-Mx-My domains (grid 10057,
// packet 4004), the verification actions (grid 10152, packet 4011), the reference axial action
// (form 10151, packet 4010) and the precision level of the domain calculation (form 10063). Each
// returns 1 after OK and 0 after Annulla, which stores the values read on entry back.
#pragma once

#include <cstdint>

struct MaskDescriptor;

inline constexpr int32_t kMaskAxialForces = 10057;
inline constexpr int32_t kMaskVerifyActions = 10152;
inline constexpr int32_t kMaskReferenceAction = 10151;
inline constexpr int32_t kMaskDomainPrecision = 10063;

// Rows of the packets: Nz then a 64-unit name (136 bytes); Nz, Mx, My then a 64-unit description
// (152 bytes).
inline constexpr int32_t kAxialForceRowBytes = 136;
inline constexpr int32_t kVerifyActionRowBytes = 152;
inline constexpr int32_t kMaxAxialForces = 20;
inline constexpr int32_t kMaxVerifyActions = 100;

void InputNZDOMI(int32_t& result);
void InputSVDOMI(int32_t& result);
void InputNRIF(int32_t& result);
void InputLevNpx(int32_t& result);

// The descriptors with rows rows (cleared first; the value buffer is not allocated).
void InputNZDOMI_Mask(MaskDescriptor& descriptor, int32_t rows);
void InputSVDOMI_Mask(MaskDescriptor& descriptor, int32_t rows);
void InputNRIF_Mask(MaskDescriptor& descriptor);
void InputLevNpx_Mask(MaskDescriptor& descriptor);

// Plugs the commands 10063, 10151 and 10152 into the data menu.
void InstallActionMaskRoutines();
