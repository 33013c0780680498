// The shear verification of the base section at the fire exposure time: the driver that loads the
// section and leads the user through its masks (material values, stirrup legs, chord and excluded
// zones, the section quantities at ambient and at the verification temperature, the strut angle
// and the table of actions with their resistances), and the masks' descriptors, exchange and checks.
#pragma once

#include <cstdint>

struct ErrorList;
struct MaskDescriptor;
struct SezioneSLU;

// The keys of the masks, in the order they are shown.
inline constexpr int32_t kShearMaskMaterials = 11300;
inline constexpr int32_t kShearMaskLegs = 11301;
inline constexpr int32_t kShearMaskLegAngles = 11302;
inline constexpr int32_t kShearMaskChords = 11304;
inline constexpr int32_t kShearMaskExcluded = 11305;
inline constexpr int32_t kShearMaskAmbient = 11306;
inline constexpr int32_t kShearMaskHot = 11307;
inline constexpr int32_t kShearMaskStruts = 11310;
inline constexpr int32_t kShearMaskActions = 11311;
// Titles: every mask, and the action table of types 2 and 3.
inline constexpr int32_t kShearTitle = 10160;
inline constexpr int32_t kShearTitleNoStirrups = 10159;

// status 0 when the verification ended with "Fine", 1 when it was refused or cancelled.
void VerificaTaglio(int32_t& status);
// The masks over the loaded section; result 1 "Fine", 0 cancelled (every value as it was).
void InputVTAG(SezioneSLU& section, int32_t& result);

// A non-zero key clears the descriptor and builds that mask; key 0 rebuilds the descriptor for its
// own key and the current data, keeping its value buffer and rows.
void InputVTAG_Mask(MaskDescriptor& descriptor, const int32_t& key);
// Direction 1 memory to mask, 2 mask to memory with the derivations of "AUTO SET DATI".
void InputVTAG_Memory(MaskDescriptor& descriptor, const int32_t& direction);
// The messages of one mask, from packet 4102 and the shear globals.
void ControlVTAG(ErrorList& list, const int32_t& key);

// Puts the masks' routines into the mask checks (titles 10159 and 10160).
void InstallShearRoutines();
