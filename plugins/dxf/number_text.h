// Numbers read from and written to the plug-in's texts (exchange keys, DXF values), always in the
// C locale whatever locale the host process runs in.
#pragma once

#include <cstdint>
#include <string>

namespace dxf {

// The integer at the start of text as the C function atoi reads it: leading white space, an
// optional sign, then decimal digits; 0 when there is none. Values beyond 32 bits are clamped.
// A null text gives 0.
int32_t TextToInt(const char* text);

// The real at the start of text as the C function atof reads it (C locale): leading white space,
// an optional sign, a decimal or hexadecimal number with exponent, "inf" or "nan"; 0.0 when there
// is none. A null text gives 0.0.
double TextToReal(const char* text);

// The shortest text that reads back as exactly the same double (C locale), right-aligned with
// blanks in a field of at least width characters.
std::string RealToText(double value, int32_t width = 0);
// "%d" of value into text (at least 12 bytes), NUL-ended; returns text.
const char* IntToText(int32_t value, char* text);

} // namespace dxf
