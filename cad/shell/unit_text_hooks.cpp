#include "cad/shell/unit_text_hooks.h"

#include "cad/engine/procedure/expression/unit_texts.h"
#include "cad/shell/unit_records.h"
#include "cad/shell/unit_text.h"

namespace {

std::string LengthText(double metres, bool withUnit) {
    return FormatLength(1, withUnit, false, metres).toStdString();
}

std::string AngleText(double radians, bool withUnit) {
    return FormatAngle(withUnit, false, radians).toStdString();
}

bool AngleFromText(std::string_view text, double& radians) {
    const AngleUnit* unit = g_pCurrentAngleUnit ? g_pCurrentAngleUnit : &ApplicationUnits().m_unitAngle;
    return ParseAngle(*unit, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), radians,
                      false) != 0;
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
