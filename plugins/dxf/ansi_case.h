// Upper case of Windows-1252 texts, as the platform's ANSI upper-case mapping gives it.
#pragma once

#include <cstdint>

#include "plugins/dxf/cad_string.h"

// The upper-case byte of a Windows-1252 byte (a-z, the accented small letters, š œ ž ÿ).
unsigned char AnsiUpper(unsigned char c);
CCADString AnsiUpperText(const char* text);
// Compares the first n bytes (fewer when a text ends) ignoring case; 0 when equal.
int32_t AnsiCompareNoCase(const char* a, const char* b, int32_t n);
