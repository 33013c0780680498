/*
 * Gives the engine its error reports, rounding, number texts and string-table texts. The functions
 * keep no state between calls and can be called in any order. Results go into the caller's
 * buffers, with a count of 0 when there is nothing to deliver.
 */
#include "cad/services/engine_services.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "cad/services/string_table.h"
#include "platform/core/codepage.h"
#include "platform/core/fatal.h"
#include "platform/core/whole_chars.h"

void CADFatalError(const char* text, int32_t length) {
    int32_t n = 0;
    // Stops at a NUL or at length, whichever comes first; null text or a negative length gives an
    // empty name.
    if (text) {
        while (n < length && text[n] != '\0') ++n;
    }
    platform::ReportFatalError(std::string_view(text ? text : "", static_cast<size_t>(n)));
}

double CADFloor(double x) { return std::floor(x); }
double CADCeil(double x) { return std::ceil(x); }

void FormatNumberForEngine(char16_t* buffer, int32_t& length, int32_t size, double value, int32_t style,
                           int32_t decimals, int32_t sign) {
    length = 0;
    // A negative precision means "not given", as in the C library: six decimals.
    const int precision = decimals < 0 ? 6 : decimals;
    const std::chars_format format = style == 1   ? std::chars_format::fixed
                                     : style == 2 ? std::chars_format::scientific
                                                  : std::chars_format::general;
    // The largest double has 309 digits before the point, so six decimals fit; a precision too
    // long for the array makes to_chars fail, and the result is empty.
    char text[400];
    char* first = text;
    // The sign bit is tested, not value >= 0, because to_chars writes -0.0 with its own minus.
    if (sign == 1 && !std::signbit(value)) *first++ = '+';
    const auto [end, ec] = std::to_chars(first, text + sizeof text, value, format, precision);
    const int32_t n = ec == std::errc() ? static_cast<int32_t>(end - text) : -1;
    // Measured before the exponent loses its zero: 1.5e+05 has 7 characters and needs size 8. The
    // loop below never lengthens the text, so the terminator fits too.
    if (n < 0 || n >= size) {
        if (buffer && size > 0) buffer[0] = 0;
        return;
    }
    int32_t out = 0;
    bool exponentSeen = false;
    for (int32_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c == 'e' && !exponentSeen) {
            exponentSeen = true;
            buffer[out++] = u'E';
            // Keep the exponent sign, drop a leading zero of the exponent digits.
            if (i + 1 < n && (text[i + 1] == '+' || text[i + 1] == '-')) {
                buffer[out++] = static_cast<char16_t>(text[i + 1]);
                ++i;
            }
            // Drops one zero at most: e+05 becomes E+5, e+00 becomes E+0 and e+100 stays whole.
            if (i + 1 < n && text[i + 1] == '0') ++i;
            continue;
        }
        buffer[out++] = static_cast<char16_t>(c);
    }
    buffer[out] = 0;
    length = out;
}

int32_t CADLoadString(const void* /*instance*/, int32_t id, char16_t* text, int32_t capacity) {
    const char* utf8 = cad::FindString(id);
    // A capacity of 0 must stop here, since capacity - 1 would turn into a huge size_t below.
    if (!utf8 || !text || capacity <= 0) return 0;
    const std::u16string wide = platform::Utf8ToUtf16(utf8);
    // The resource is loaded into a buffer of capacity - 1 characters.
    const int32_t n =
        static_cast<int32_t>(platform::WholeCharsPrefix(wide, static_cast<size_t>(capacity - 1)));
    std::memcpy(text, wide.data(), static_cast<size_t>(n) * sizeof(char16_t));
    return n;
}
