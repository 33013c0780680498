// How variable values that are lengths and angles are written and read in the user's current
// units. The shell installs its unit formatting at start-up; until then, and in tests that
// install nothing, lengths are metres and angles radians.
#pragma once

#include <string>
#include <string_view>

// Texts cross in the ANSI code page, as the variable texts they go into.
struct UnitTextHooks {
    // Length in metres as text in the current linear unit, followed by the unit's name when asked.
    std::string (*formatLength)(double metres, bool withUnit) = nullptr;
    // Angle in radians as text in the current angle unit, followed by its mark when asked.
    std::string (*formatAngle)(double radians, bool withUnit) = nullptr;
    // Reads an angle typed in the current angle unit; false on a syntax error.
    bool (*parseAngle)(std::string_view text, double& radians) = nullptr;
    // Metres in one current linear unit.
    double (*linearFactor)() = nullptr;
};

// Installs hooks (a null member keeps the default for it) and returns the previous ones.
UnitTextHooks SetUnitTextHooks(const UnitTextHooks& hooks);
const UnitTextHooks& CurrentUnitTextHooks();

// "%g" in the C locale.
std::string FormatGeneral(double value);
