// Default unit texts of variable values and the hooks the shell replaces them with.
#include "cad/engine/procedure/expression/unit_texts.h"

#include <charconv>

namespace {

std::string DefaultLength(double metres, bool withUnit) {
    return FormatGeneral(metres) + (withUnit ? " m" : "");
}
std::string DefaultAngle(double radians, bool withUnit) {
    return FormatGeneral(radians) + (withUnit ? " rad" : "");
}
// The whole text must be consumed, so "1.5x" fails. Leading blanks and a plus sign fail too, as
// from_chars does not skip them.
bool DefaultParseAngle(std::string_view text, double& radians) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), radians);
    return ec == std::errc() && ptr == text.data() + text.size();
}
double DefaultFactor() {
    return 1.0;
}

UnitTextHooks& Hooks() {
    // Built on first use, so the hooks are ready even when called during the start-up of other
    // static objects.
    static UnitTextHooks hooks{DefaultLength, DefaultAngle, DefaultParseAngle, DefaultFactor};
    return hooks;
}

} // namespace

UnitTextHooks SetUnitTextHooks(const UnitTextHooks& hooks) {
    // A copy, not a reference: the assignments below overwrite the same object, and the caller
    // needs the old pointers to restore them.
    const UnitTextHooks previous = Hooks();
    UnitTextHooks& now = Hooks();
    now.formatLength = hooks.formatLength ? hooks.formatLength : DefaultLength;
    now.formatAngle = hooks.formatAngle ? hooks.formatAngle : DefaultAngle;
    now.parseAngle = hooks.parseAngle ? hooks.parseAngle : DefaultParseAngle;
    now.linearFactor = hooks.linearFactor ? hooks.linearFactor : DefaultFactor;
    return previous;
}

const UnitTextHooks& CurrentUnitTextHooks() {
    return Hooks();
}

std::string FormatGeneral(double value) {
    // Far more room than six significant digits with sign and exponent can take.
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}
