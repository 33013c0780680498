// The functions the CAD engine calls in the program for every drawing pass and every error:
// the fatal-error path, number texts, rounding and string-table texts. Plain functions with
// integer results; the number and system wrappers take their arguments by value.
#pragma once

#include <cstdint>
#include <string_view>

// Reports a fatal error of the routine named by the first length characters of text.
// In the programs this shows the name once and ends the program; under a recording handler
// (tests) it returns, and the caller returns without completing its work.
void CADFatalError(const char* text, int32_t length);
inline void CADFatalError(std::string_view routine) {
    CADFatalError(routine.data(), static_cast<int32_t>(routine.size()));
}

double CADFloor(double x);
double CADCeil(double x);

// Formats value in fixed (style 1), exponent (2) or general (3) notation with the given number of
// decimals and, with sign 1, a leading sign, always in the C locale. When the text is shorter than
// size characters it is written as UTF-16 into buffer (NUL-terminated), its first "e" becomes "E"
// and a first exponent digit "0" is removed (1.5e+05 -> 1.5E+5); length = its characters.
// Otherwise buffer[0] = 0 (when size > 0) and length = 0. Allocates nothing.
void FormatNumberForEngine(char16_t* buffer, int32_t& length, int32_t size, double value, int32_t style,
                           int32_t decimals, int32_t sign);

// Copies string id of the CAD program's string table into text as UTF-16, truncated to
// capacity - 1 characters and without a terminator. Returns the number of characters written,
// 0 when the id does not exist. instance is accepted for the callers' sake and not used.
int32_t CADLoadString(const void* instance, int32_t id, char16_t* text, int32_t capacity);
