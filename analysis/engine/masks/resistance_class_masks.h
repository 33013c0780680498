// The strength-class masks (10217-10220, asked for by class code 200201 concrete, 200202
// structural steel, 200204 reinforcing steel, 200205 tendon steel) and the automatic-data masks
// (10211-10216) that decide whether and how the default tables versus temperature are set.
#pragma once

#include <cstdint>

struct MaskDescriptor;

// Shows the class list of the code; the choice is left in the family's class field (0 none).
void InputClassRes(const int32_t& classCode);
// Another code is fatal.
void InputClassRes_Mask(MaskDescriptor& descriptor, const int32_t& classCode);

// Shows automatic-data mask 10211-10216; result 1 after OK, 0 after cancel.
void InputInitMode(const int32_t& maskId, int32_t& result);
// Another id is fatal.
void InputInitMode_Mask(MaskDescriptor& descriptor, const int32_t& maskId);
