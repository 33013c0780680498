// The dialogs of the section components: the geometry of a geometric section (commands
// 10001-10010, mask 17025), a bar group (10011, 10012, mask 17026) and the tendons (10033, mask
// 17027). Each has a header page (name, description, type, data-base load) and a second page for
// the chosen type; the component's record changes only when the user finishes with "Fine".
#pragma once

#include <cstdint>

struct MaskDescriptor;

// Page 1 is the header, page 2 the page of the working element's type. The page 2 of a type that
// has none leaves the descriptor cleared (mask id 0).
void InputSezGeo_Mask(MaskDescriptor& descriptor, const int32_t& command, const int32_t& page);
void InputSezArm_Mask(MaskDescriptor& descriptor, const int32_t& command, const int32_t& page);
void InputSezCav_Mask(MaskDescriptor& descriptor, const int32_t& command, const int32_t& page);

// The label of parameter number (1-based) of a standard shape's page ("B   =[§V] [§UdM], larghezza
// sezione"); 0 for a type or a number the page has not.
int32_t ShapeParameterLabel(int32_t type, int32_t number);

// Entries; result 1 when the user finished with "Fine" and the record was stored, 0 otherwise.
// A command outside the entry's range is fatal.
void InputSezGeo(const int32_t& command, int32_t& result);
void InputSezArm(const int32_t& command, int32_t& result);
void InputSezCav(const int32_t& command, int32_t& result);
