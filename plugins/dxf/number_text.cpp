// Locale-free number parsing and formatting for the plug-in's texts.
#include "plugins/dxf/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace dxf {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool StartsWithIgnoringCase(const char* text, const char* word) {
    for (; *word != '\0'; ++text, ++word) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *word) return false;
    }
    return true;
}

} // namespace

const char* IntToText(int32_t value, char* text) {
    *std::to_chars(text, text + 11, value).ptr = '\0';
    return text;
}

int32_t TextToInt(const char* text) {
    if (text == nullptr) return 0;
    while (IsBlank(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Clamp instead of overflowing: atoi leaves the result undefined there.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            value = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

double TextToReal(const char* text) {
    if (text == nullptr) return 0.0;
    while (IsBlank(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    if (*text == '+' || *text == '-')
        return 0.0; // a second sign ends the number before it starts, as in atof
    double value = 0.0;
    const char* end = text + std::strlen(text);
    if (StartsWithIgnoringCase(text, "inf")) {
        value = std::numeric_limits<double>::infinity();
    } else if (StartsWithIgnoringCase(text, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // from_chars takes hexadecimal without its prefix; a lone "0x" is the number 0.
        std::from_chars(text + 2, end, value, std::chars_format::hex);
    } else {
        // from_chars rejects a leading sign after the one taken above, as atof does.
        auto result = std::from_chars(text, end, value, std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range) {
            // Out of range: atof gives infinity for huge values and (about) zero for tiny ones.
            bool tiny = false;
            const char* exponent = std::strpbrk(text, "eE");
            if (exponent != nullptr && exponent < result.ptr && exponent[1] == '-') tiny = true;
            value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        }
    }
    return negative ? -value : value;
}

std::string RealToText(double value, int32_t width) {
    char buffer[64];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    if (std::isfinite(value)) {
        // The shortest exact text decides how many significant digits are needed; the text
        // itself is then written in the familiar "%g" form with that many digits (at least six,
        // as "%g" has), so 0.0005 stays 0.0005 rather than 5e-04.
        int32_t digits = 0;
        int32_t trailingZeros = 0;
        bool leading = true;
        for (const char* p = buffer; p < end && *p != 'e'; ++p) {
            if (*p < '0' || *p > '9') continue;
            if (leading && *p == '0') continue;
            leading = false;
            ++digits;
            trailingZeros = *p == '0' ? trailingZeros + 1 : 0;
        }
        digits -= trailingZeros;
        int32_t precision = digits < 6 ? 6 : digits;
        char general[64];
        char* generalEnd =
            std::to_chars(general, general + sizeof general, value, std::chars_format::general, precision)
                .ptr;
        double back = 0.0;
        std::from_chars(general, generalEnd, back);
        if (back == value) {
            std::memcpy(buffer, general, static_cast<size_t>(generalEnd - general));
            end = buffer + (generalEnd - general);
        }
    }
    std::string text(buffer, end);
    if (width > 0 && static_cast<int32_t>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

} // namespace dxf
