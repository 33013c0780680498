// The values of a mask's cells as the mask dialogs show and take them: the text of a stored value
// in the column's unit, and a typed text converted and stored into the value buffer.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/app/mask_column_unit.h"
#include "analysis/engine/masks/mask_descriptor.h"

namespace pxr::shell {

bool IsMaskIntegerType(int32_t type);
bool IsMaskRealType(int32_t type);
int32_t ReadMaskInteger(const uint8_t* cell, int32_t type);
// Integers of the logical types are stored as 0 or 1.
void WriteMaskInteger(uint8_t* cell, int32_t type, int32_t value);
// The numbers a cell of an integer type keeps (a logical takes any 32-bit number as true or false).
void MaskIntegerRange(int32_t type, int32_t& lowest, int32_t& highest);

// The ANSI text of cell (row, column), both 1-based: integers "%d", reals in the unit's format,
// texts without trailing blanks; empty outside the buffer.
std::string MaskCellText(const MaskDescriptor& descriptor, int32_t row, int32_t column, const MaskColumnUnit& unit);

// Stores an ANSI text into cell (row, column). Texts are cut to the field; numbers must be whole
// (ParseMaskInteger, ParseMaskReal) and reals are converted to the stored unit at the precision
// typed, whatever the unit's format shows. Integers must fit the cell's width and reals the
// column's limits (LargestShownReal). False when the text is refused, with the error position
// (-1: the whole text) and the reason as the mask's box says it; nothing is stored then.
bool StoreMaskCellText(MaskDescriptor& descriptor, int32_t row, int32_t column, const std::string& text,
                       const MaskColumnUnit& unit, int32_t& errorPosition, std::string& refusal);

// The same for the dialogs, which show and take Unicode: a UTF-16 text cell keeps every character
// it can hold, the other cells go through their ANSI text.
std::u16string MaskCellWideText(const MaskDescriptor& descriptor, int32_t row, int32_t column,
                                const MaskColumnUnit& unit);
bool StoreMaskCellWideText(MaskDescriptor& descriptor, int32_t row, int32_t column,
                           const std::u16string& text, const MaskColumnUnit& unit, int32_t& errorPosition,
                           std::string& refusal);

} // namespace pxr::shell
