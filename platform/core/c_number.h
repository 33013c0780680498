// Numbers as text in the C locale, whatever locale the user runs: what the programs write and
// read as text (engine texts, files, settings, unit texts) never takes a decimal comma.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The printf conversion "%.<precision><conversion>" ('f', 'e' or 'g') of value, with a leading
// "+" on values without a minus sign when plusSign is set ("%+.3f").
std::string FormatCNumber(double value, char conversion, int precision, bool plusSign = false);

// value through a printf format that holds one conversion of a double ("%.2f", "%+.3e", "%10g",
// text around it too), with the point as decimal separator whatever the user's locale. For
// formats that come from data (a unit's format) where FormatCNumber's fixed pieces do not fit.
std::string FormatCPrintf(const char* format, double value);

// Reads the longest number at the very start of text (optional sign, digits with an optional
// point, optional exponent; "inf" and "nan" too) into value. Returns the characters read, 0 when
// text does not start with a number.
size_t ReadCNumber(std::string_view text, double& value);

} // namespace platform
