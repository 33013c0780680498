// Values with units in drawing texts: the factor, format and symbol of a unit code, one value as a
// text, and a text-table row whose "[§V]" and "[§UdM]" placeholders are filled from a value block.
// A displayed value is the internal value divided by the factor.
#pragma once

#include <cstdint>

// Field kinds of MKRowToUCString.
inline constexpr int32_t kFieldInteger = 13;
inline constexpr int32_t kFieldReal = 34;

// Composed unit code: -(format * 1000 + decimals * 100 + kind).
constexpr int32_t ComposedUnitCode(int32_t format, int32_t decimals, int32_t kind) {
    return -(format * 1000 + decimals * 100 + kind);
}

// A unit category (1000-1602) or a composed code; format 1 fixed, 2 exponent, 3 either; sign 1
// forces '+'. Code 0, unknown categories, formats and kinds are fatal ("ParametriUdM", "ValuesUdM").
void ParametriUdM(const int32_t& code, double& factor, int32_t& format, int32_t& decimals, int32_t& sign);
// The symbol of a category (16 units, zero-filled first) and its length; unknown categories are
// fatal "ValuesUdM".
void SimboloUdM(const int32_t& code, char16_t* symbol, int32_t& length);
// value right-aligned in width units; with sign 1 a positive value gets '+' before its first digit.
void ValoreUdMToUCString(const double& value, char16_t* text, const int32_t& width, const int32_t& format,
                         const int32_t& decimals, const int32_t& sign);
// The text of id into row (length units, the last one set to 0) with field i's value (read from
// values after the sizes of the fields before it) in place of the i-th "[§V]" and, when its unit
// is not 0, its unit's symbol in place of the next "[§UdM]".
void MKRowToUCString(char16_t* row, const int32_t& length, const int32_t& id, const void* values,
                     const int32_t* widths, const int32_t* kinds, const int32_t* sizes, const int32_t* units,
                     const int32_t* trims, const int32_t& count);
