#include "platform/core/c_number.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>

namespace platform {

std::string FormatCNumber(double value, char conversion, int precision, bool plusSign) {
    const std::chars_format format = conversion == 'f'   ? std::chars_format::fixed
                                     : conversion == 'e' ? std::chars_format::scientific
                                                         : std::chars_format::general;
    // Room for the widest fixed text of a double (about 310 digits) and its decimals.
    char text[700];
    char* first = text;
    if (plusSign && !std::signbit(value)) *first++ = '+';
    const auto [end, error] =
        std::to_chars(first, text + sizeof text, value, format, precision < 0 ? 6 : precision);
    if (error != std::errc()) return {};
    return std::string(text, static_cast<size_t>(end - text));
}

std::string FormatCPrintf(const char* format, double value) {
    // The C library's own formatting, switched to the C locale for this thread only: the
    // toolkit sets the process locale to the user's, which would write "1,5".
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(cLocale);
    char text[512];
    int n = std::snprintf(text, sizeof text, format, value);
    std::string result;
    if (n >= static_cast<int>(sizeof text)) {
        result.resize(static_cast<size_t>(n) + 1);
        n = std::snprintf(result.data(), result.size(), format, value);
        result.resize(n > 0 ? static_cast<size_t>(n) : 0);
    } else if (n > 0) {
        result.assign(text, static_cast<size_t>(n));
    }
    uselocale(previous);
    return result;
}

size_t ReadCNumber(std::string_view text, double& value) {
    const char* begin = text.data();
    const char* last = begin + text.size();
    const char* first = begin;
    // from_chars takes a minus sign but not a plus sign; strtod takes both.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') return 0;
    }
    double number = 0;
    const auto [end, error] = std::from_chars(first, last, number, std::chars_format::general);
    if (end == first) return 0;
    // Out of range: the text is still a number; as in the C library it reads as infinity, or as
    // zero when its exponent is far below the smallest double.
    if (error == std::errc::result_out_of_range) {
        const std::string_view read(first, static_cast<size_t>(end - first));
        const size_t e = read.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < read.size() && read[e + 1] == '-';
        number = std::copysign(tiny ? 0.0 : HUGE_VAL, *first == '-' ? -1.0 : 1.0);
    }
    value = number;
    return static_cast<size_t>(end - begin);
}

} // namespace platform
