#include "analysis/app/mask_column_unit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "analysis/engine/store/fds_import.h"
#include "platform/core/c_number.h"

namespace pxr::shell {

namespace {

// From this magnitude on a fixed form would show more integer digits than a double holds.
constexpr double kLargestFixedReal = 1e15;

MaskColumnUnit DefaultResolver(int32_t unitCode) {
    MaskColumnUnit unit;
    if (unitCode < 0) {
        // |code| / 100 = number type x 10 + decimals; |code| % 100 = dimension (0: none).
        const int32_t code = -unitCode;
        const int32_t style = code / 100;
        const int32_t decimals = style % 10;
        const char kind = style / 10 == 2 ? 'e' : style / 10 == 3 ? 'g' : 'f';
        unit.format = "%." + std::to_string(decimals) + kind;
    }
    return unit;
}

ColumnUnitResolver& Resolver() {
    static ColumnUnitResolver resolver;
    return resolver;
}

// Where the number starts: after leading blanks and tabs.
size_t NumberStart(const std::string& text) {
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    return start;
}

// The whole text after leading blanks must be one number; a leading "+" is allowed.
template <typename T, typename Style>
bool ParseNumber(const std::string& text, T& value, int32_t& errorPosition, Style style, bool* outOfRange) {
    if (outOfRange) *outOfRange = false;
    const size_t start = NumberStart(text);
    if (start == text.size()) {
        errorPosition = -1;
        return false;
    }
    const char* last = text.data() + text.size();
    const char* digits = text.data() + start;
    if (*digits == '+' && digits + 1 < last && digits[1] != '-' && digits[1] != '+') ++digits;
    const auto [end, error] = std::from_chars(digits, last, value, style);
    bool finite = true;
    if constexpr (std::is_floating_point_v<T>) finite = std::isfinite(value);
    if (error != std::errc() || !finite) {
        errorPosition = static_cast<int32_t>(start);
        // A number too large for the type reads whole: it is refused for its size, not its form.
        // (A real too close to 0 is out of range too, but no limit would tell the user why.)
        if (outOfRange && error == std::errc::result_out_of_range && end == last) {
            *outOfRange = true;
            if constexpr (std::is_floating_point_v<T>) {
                double magnitude = 0;
                platform::ReadCNumber(std::string_view(digits, size_t(last - digits)), magnitude);
                *outOfRange = std::isinf(magnitude);
            }
        }
        return false;
    }
    if (end != last) {
        errorPosition = static_cast<int32_t>(end - text.data());
        return false;
    }
    return true;
}

} // namespace

ColumnUnitResolver SetColumnUnitResolver(ColumnUnitResolver resolver) {
    return std::exchange(Resolver(), std::move(resolver));
}

MaskColumnUnit ResolveColumnUnit(int32_t unitCode) {
    return Resolver() ? Resolver()(unitCode) : DefaultResolver(unitCode);
}

std::string FormatShownReal(double stored, int32_t unitCode, const MaskColumnUnit& unit) {
    const double shown = ToShownReal(stored, unitCode, unit);
    // Shown and read with the point whatever the user's locale: the field reader takes the point
    // only, so a shown "0,30" could not be edited or given back.
    std::string text = platform::FormatCPrintf(unit.format.empty() ? "%f" : unit.format.c_str(), shown);
    double back = 0;
    const size_t start = NumberStart(text);
    platform::ReadCNumber(std::string_view(text).substr(start), back);
    if (!std::isfinite(shown)) return text;
    if (std::fabs(shown) >= kLargestFixedReal) {
        // Digits beyond a double's precision say nothing and would make the field hundreds of
        // characters wide: the value is shown with the fewest significant digits that give it
        // back whole.
        for (int digits = 1; digits <= 17; ++digits) {
            text = platform::FormatCNumber(shown, 'g', digits);
            platform::ReadCNumber(text, back);
            if (back == shown) break;
        }
        return text;
    }
    if (shown == 0 || back != 0) return text;
    return SmallRealText(shown);
}

std::string SmallRealText(double value) {
    std::string text;
    for (int digits = 1; digits <= 17; ++digits) {
        text = platform::FormatCNumber(value, 'g', digits);
        double back = 0;
        platform::ReadCNumber(text, back);
        if (static_cast<float>(back) == static_cast<float>(value)) break;
    }
    return text;
}

double ToShownReal(double stored, int32_t unitCode, const MaskColumnUnit& unit) {
    if (unitCode == kTemperatureUnit) return stored - unit.factor;
    return unit.factor != 0 ? stored / unit.factor : stored;
}

double ToStoredReal(double shown, int32_t unitCode, const MaskColumnUnit& unit) {
    return unitCode == kTemperatureUnit ? shown + unit.factor : shown * unit.factor;
}

double LargestShownReal(bool singlePrecision, int32_t unitCode, const MaskColumnUnit& unit) {
    const double stored = singlePrecision ? double(std::numeric_limits<float>::max()) : kFdsLargestReal;
    if (unitCode == kTemperatureUnit) return stored - std::fabs(unit.factor);
    return unit.factor != 0 ? stored / std::fabs(unit.factor) : stored;
}

std::string RealRefusalText(bool beyondLimits, double largest, const std::string& typed) {
    if (!beyondLimits) {
        // A number written with the decimal comma of the user's language: the fields read the
        // point whatever the language, and the box says so with the number as it is to be typed.
        if (typed.find(',') != std::string::npos) {
            std::string dotted = typed;
            std::replace(dotted.begin(), dotted.end(), ',', '.');
            double value = 0;
            int32_t position = 0;
            if (ParseMaskReal(dotted, value, position)) {
                const auto trimmed = [](const std::string& text) {
                    const size_t first = text.find_first_not_of(' ');
                    return first == std::string::npos
                               ? std::string()
                               : text.substr(first, text.find_last_not_of(' ') - first + 1);
                };
                return "Immettere un numero con il punto come separatore decimale (" + trimmed(dotted) +
                       ", non " + trimmed(typed) + ").";
            }
        }
        return "Immettere un numero.";
    }
    const std::string limit = platform::FormatCNumber(largest, 'g', 6);
    return "Immettere un numero compreso tra -" + limit + " e " + limit + ".";
}

std::string IntegerRefusalText(int32_t lowest, int32_t highest) {
    return "Immettere un numero intero compreso tra " + std::to_string(lowest) + " e " +
           std::to_string(highest) + ".";
}

bool ParseMaskInteger(const std::string& text, int32_t& value, int32_t& errorPosition, bool* outOfRange) {
    return ParseNumber(text, value, errorPosition, 10, outOfRange);
}

bool ParseMaskReal(const std::string& text, double& value, int32_t& errorPosition, bool* outOfRange) {
    return ParseNumber(text, value, errorPosition, std::chars_format::general, outOfRange);
}

} // namespace pxr::shell
