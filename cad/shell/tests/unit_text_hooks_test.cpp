#include <gtest/gtest.h>

#include "cad/engine/procedure/expression/unit_texts.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/shell/unit_records.h"
#include "cad/shell/unit_text.h"
#include "cad/shell/unit_text_hooks.h"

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

} // namespace

} // namespace unit_text_hooks_test
