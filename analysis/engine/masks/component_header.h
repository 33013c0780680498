// The header page shared by the component masks: the data-base load box, the name (its first 21
// characters), the description and one exclusive choice flag per layout type.
#pragma once

#include <cstdint>
#include <span>

// Fills row from the element (its name at byte 0 and description at byte 128); the flag of
// current is set, the others cleared.
void ComponentHeaderToMask(uint8_t* row, int32_t rowBytes, int32_t loadBox, const void* element,
                           std::span<const int32_t> types, int32_t current);
// Copies name and description back into the element (the name trimmed of blanks) and returns
// the type of the first set flag, 0 when none is set; loadBox receives the box.
int32_t ComponentHeaderToMemory(const uint8_t* row, int32_t& loadBox, void* element, std::span<const int32_t> types);
