// The options of the thermal analysis: the fire exposure time (mask 10075, minutes on screen,
// seconds in the document), the mesh element size (10074) with the mesh grid that follows from the
// sections' extent, and the nominal fire curve (10044). Each driver shows its mask with OK and
// Annulla and returns confirmed 1 after OK, 0 after Annulla; Annulla leaves the document as it was,
// even though the record check stored the values while the mask was open.
#pragma once

#include <cstdint>

struct ErrorList;
struct MaskDescriptor;

inline constexpr int32_t kMaskExposureTime = 10075;
// The longest exposure (s) the thermal analysis takes: 24 hours, six times the longest standard
// fire rating (R 240). Beyond it the analysis would step for hours, and no fire lasts so long.
inline constexpr double kLongestExposure = 1440.0 * 60.0;
inline constexpr int32_t kMaskMeshSize = 10074;
inline constexpr int32_t kMaskFireCurve = 10044;
inline constexpr int32_t kFireCurveCount = 8;

void InputREI(int32_t& confirmed);
void InputMESH(int32_t& confirmed);
void InputCurTemp(int32_t& confirmed);

// Direction 1 RecordDOC into the value buffer, any other value back.
void InputREI_Memory(MaskDescriptor& descriptor, const int32_t& direction);
void InputMESH_Memory(MaskDescriptor& descriptor, const int32_t& direction);
void InputCurTemp_Memory(MaskDescriptor& descriptor, const int32_t& direction);

// The descriptors (cleared first; the value buffer is not allocated).
void InputREI_Mask(MaskDescriptor& descriptor);
void InputMESH_Mask(MaskDescriptor& descriptor);
void InputCurTemp_Mask(MaskDescriptor& descriptor);

// Errors: 14261 exposure time not positive; 14781 / 14782 element smaller than 1 mm / larger than
// 1 m; 14072 no fire curve (or an unknown one).
void ControlREI(ErrorList& list);
void ControlMESH(ErrorList& list);
void ControlCurTemp(ErrorList& list);
// The mesh grid of RecordDOC (columns, rows, origin, diagonal bound, steps and origin in tenths of
// a millimetre) from the extent of the present sections widened by one element on every side;
// 14792 when there is no extent or the grid would pass 32000 elements from the origin. The grid
// values are only meaningful when no message was added.
void ControlMESHSize(ErrorList& list);

// Plugs the exchange and checks into the mask checks and the three commands into the data menu
// (10044 and 10045 open the fire curves).
void InstallThermalOptionMaskRoutines();
