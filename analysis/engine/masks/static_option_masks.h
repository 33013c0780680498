// The options of the analysis at the ultimate limit state: calculation type and shear verification
// kind (mask 10025, command 10023), reference system (10030), stress-strain laws (10038) and shear
// method (10039). Each driver shows its mask with OK and Annulla; confirmed 1 after OK, 0 after
// Annulla, which puts the earlier values back.
#pragma once

#include <cstdint>

struct ErrorList;
struct MaskDescriptor;

inline constexpr int32_t kMaskCalculationType = 10025;
inline constexpr int32_t kMaskReferenceSystem = 10030;
inline constexpr int32_t kMaskLaws = 10038;
inline constexpr int32_t kMaskShearMethod = 10039;

// The only laws this version offers.
inline constexpr int32_t kConcreteLaw = 104;
inline constexpr int32_t kStructuralSteelLaw = 203;
inline constexpr int32_t kReinforcingSteelLaw = 403;
inline constexpr int32_t kTendonLaw = 504;

void InputTCALC(int32_t& confirmed);
void InputXYRIF(int32_t& confirmed);
void InputCURMAT(int32_t& confirmed);
void InputOPZVTAG(int32_t& confirmed);

// The descriptors (cleared first; the value buffer is not allocated).
void InputTCALC_Mask(MaskDescriptor& descriptor);
void InputXYRIF_Mask(MaskDescriptor& descriptor);
void InputCURMAT_Mask(MaskDescriptor& descriptor);
void InputOPZVTAG_Mask(MaskDescriptor& descriptor);

// Direction 1 RecordDOC into the value buffer, any other value back.
void InputTCALC_Memory(MaskDescriptor& descriptor, const int32_t& direction);
void InputXYRIF_Memory(MaskDescriptor& descriptor, const int32_t& direction);
void InputCURMAT_Memory(MaskDescriptor& descriptor, const int32_t& direction);
void InputOPZVTAG_Memory(MaskDescriptor& descriptor, const int32_t& direction);

// Errors: 14089 no domain type; 18540 no reference system; 14081-14084 a law other than the
// offered one; 14085 a shear method other than 1.
void ControlTCALC(ErrorList& list);
void ControlXYRIF(ErrorList& list);
void ControlCURMAT(ErrorList& list);
void ControlOPZVTAG(ErrorList& list);

// Plugs the exchanges and checks into the mask checks and the commands 10023, 10030, 10038 and
// 10039 into the data menu.
void InstallStaticOptionMaskRoutines();
