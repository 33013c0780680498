#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

#include "cad/engine/database/tests/variable_entry.h"
#include "cad/engine/procedure/expression/unit_texts.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/shell/unit_records.h"
#include "cad/shell/unit_text.h"
#include "cad/shell/unit_text_hooks.h"
#include "platform/ui/ansi_text.h"

namespace unit_text_hooks_test {

namespace {

// Rules and typed values of procedure variables follow the units the user chose, not metres.
TEST(UnitTextHooks, ProcedureValueTextsFollowTheCurrentUnits) {
    const CurrentUnits saved = ApplicationUnits();
    const UnitTextHooks before = CurrentUnitTextHooks();
    InitUnitSettings();
    LinearUnit& mm = ApplicationUnits().m_unitLinear;
    mm.m_dFactor = 0.001;
    mm.m_nKind = kLinearUser;
    mm.m_nFormat = 1;
    mm.m_nDecimals = 1;
    SetUnitAbbrev(mm, QStringLiteral("mm"));
    InstallUnitTextHooks();

    EXPECT_EQ(ValidationRuleText(kCheckMaggiore, 0.5, 0, true, kUnitaLunghezza, "l"), "l > 500.0 mm");
    EXPECT_DOUBLE_EQ(CurrentUnitTextHooks().linearFactor(), 0.001);
    double radians = 0;
    ASSERT_TRUE(CurrentUnitTextHooks().parseAngle("1", radians));
    EXPECT_DOUBLE_EQ(radians, 1.0); // the default angle unit is radians

    SetUnitTextHooks(before);
    ApplicationUnits() = saved;
}

// An angle in degrees, minutes and seconds: its mark "°" is one character of the texts the
// variables show and take, not the two bytes of its UTF-8 form ("90Â°" in the grids and rules,
// and a value typed with its mark refused).
TEST(UnitTextHooks, AnAngleVariableShowsAndTakesItsDegreeMark) {
    const CurrentUnits saved = ApplicationUnits();
    const UnitTextHooks before = CurrentUnitTextHooks();
    InitUnitSettings();
    AngleUnit& degrees = ApplicationUnits().m_unitAngle;
    degrees.m_nKind = kAngleDegMinSec;
    degrees.m_dFactor = 1.0;
    SetUnitAbbrev(degrees, QString(QChar(0xB0)));
    InstallUnitTextHooks();

    const QString right = FormatAngle(true, false, std::numbers::pi / 2);
    ASSERT_TRUE(right.contains(QChar(0xB0))) << right.toStdString();
    EXPECT_EQ(ValidationRuleText(kCheckMinore, std::numbers::pi / 2, 0, true, kUnitaAngolo, "a"),
              "a < " + platform::QStringToAnsi(right));

    CCADVarValue angle;
    VoceVariabile entry = database_test::VariableEntry(kVariabileReale);
    entry.attributi = kUnitaAngolo;
    angle.SetOwnValue(entry, u"a");
    const QString typed = FormatAngle(true, false, std::numbers::pi / 4); // with its marks
    ASSERT_TRUE(typed.contains(QChar(0xB0))) << typed.toStdString();
    int32_t errorPos = 0;
    ASSERT_TRUE(SetValueFromText(typed.toStdU16String(), errorPos, angle, 0, 0)) << typed.toStdString();
    double stored = 0;
    std::memcpy(&stored, angle.ElementAt(0, 0), 8);
    EXPECT_NEAR(stored, std::numbers::pi / 4, 1e-9);
    EXPECT_EQ(QString::fromStdU16String(angle.FormatValueText(true, false)),
              QStringLiteral("0.785398 (") + typed + QStringLiteral(")"));

    SetUnitTextHooks(before);
    ApplicationUnits() = saved;
}

} // namespace

} // namespace unit_text_hooks_test
