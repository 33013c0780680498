// Numbers as fixed-width single-byte fields (blanks are padding, positions 1-based) and reals
// into UTF-16 arrays. The syntax checks return 0 for a valid number, 1 for an all-blank field,
// -1 for a field of no characters and otherwise the position of the first bad character.
// Nothing here allocates.
#pragma once

#include <cstdint>

int32_t CheckDigits(const char* text, int32_t n);
int32_t CheckInt4Syntax(const char* text, int32_t n);
int32_t CheckReal8Syntax(const char* text, int32_t n);
int32_t StringToInt4(int32_t& value, const char* text, int32_t n);
int32_t StringToReal8(double& value, const char* text, int32_t n);
// alignment 0 right (result width), 1 left (result the characters written), else right (0).
int32_t Int4ToString(int32_t value, char* text, int32_t width, int32_t alignment);
// style 1 fixed, 2 exponent, 3 general; sign 1 always writes a sign.
int32_t Real8ToString(double value, char* text, int32_t width, int32_t style, int32_t decimals, int32_t sign);
int32_t Real8ToUCString(double value, char16_t* text, int32_t width, int32_t style, int32_t decimals,
                        int32_t sign);
