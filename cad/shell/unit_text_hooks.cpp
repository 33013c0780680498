#include "cad/shell/unit_text_hooks.h"

#include "cad/engine/procedure/expression/unit_texts.h"
#include "cad/shell/unit_records.h"
#include "cad/shell/unit_text.h"
#include "platform/ui/ansi_text.h"

namespace {

// The variable texts these hooks serve are in the ANSI code page (a unit's mark "°" is one byte
// there), so the texts cross in it both ways.
std::string LengthText(double metres, bool withUnit) {
    return platform::QStringToAnsi(FormatLength(1, withUnit, false, metres));
}

std::string AngleText(double radians, bool withUnit) {
    return platform::QStringToAnsi(FormatAngle(withUnit, false, radians));
}

bool AngleFromText(std::string_view text, double& radians) {
    const AngleUnit* unit = g_pCurrentAngleUnit ? g_pCurrentAngleUnit : &ApplicationUnits().m_unitAngle;
    return ParseAngle(*unit, platform::AnsiToQString(text), radians, false) != 0;
}

double LinearFactor() { return ApplicationUnits().m_unitLinear.m_dFactor; }

} // namespace

void InstallUnitTextHooks() {
    UnitTextHooks hooks;
    hooks.formatLength = LengthText;
    hooks.formatAngle = AngleText;
    hooks.parseAngle = AngleFromText;
    hooks.linearFactor = LinearFactor;
    SetUnitTextHooks(hooks);
}
