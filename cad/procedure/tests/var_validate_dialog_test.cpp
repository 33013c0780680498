// The validation dialog: its conditions, the bounds they enable, the example text and the
// bounds of real variables in the current units.
#include "cad/procedure/var_validate_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "cad/procedure/tests/var_dialog_fixture.h"
#include "cad/shell/unit_records.h"

namespace var_validate_dialog_test {

namespace {

class VarValidateDlg : public vartest::VarDialogTest {
  protected:
    // The unit settings are shared by the whole program and one test changes them. They are reset
    // before and after each test, so that centimetres do not leak into another one.
    void SetUp() override {
        VarDialogTest::SetUp();
        InitUnitSettings();
    }
    void TearDown() override {
        InitUnitSettings();
        VarDialogTest::TearDown();
    }
    static QLineEdit* Edit(CDialog& dialog, int id) {
        return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id));
    }
    static QString Example(CDialog& dialog) { return qobject_cast<QLabel*>(dialog.GetDlgItem(1666))->text(); }
    // Sends real mouse events near the top left corner of the control; without a point the click
    // would go to its centre.
    static void Click(CDialog& dialog, int id) {
        QTest::mouseClick(dialog.GetDlgItem(id), Qt::LeftButton, {}, QPoint(4, 4));
    }
};

TEST_F(VarValidateDlg, ABoundIsEnabledByItsConditionAndTheExampleFollows) {
    CCADVarValidateDlg dialog;
    dialog.m_strName = QStringLiteral("n");
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.windowTitle(), "Validazione n");
    EXPECT_FALSE(Edit(dialog, 1659)->isEnabled());
    EXPECT_EQ(Example(dialog), "Nessun controllo");
    Click(dialog, 1656); // x >= x1
    EXPECT_TRUE(Edit(dialog, 1659)->isEnabled());
    // Each bound depends on its own condition, and none has been chosen yet for the second one.
    EXPECT_FALSE(Edit(dialog, 1665)->isEnabled());
    EXPECT_EQ(Example(dialog), "n >= 0");
    Edit(dialog, 1659)->setText("1");
    Click(dialog, 1662); // x > x2
    Edit(dialog, 1665)->setText("10");
    // Replaces the condition x > x2 chosen just before: the conditions on one bound exclude each
    // other, and the example shows only the last.
    Click(dialog, 1661); // x <= x2
    EXPECT_EQ(Example(dialog), "10 >= n >= 1");
    dialog.Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog.result(), IDOK);
    // The two conditions are packed into one word, a byte for each: 2 * 256 + 4 = 516.
    EXPECT_EQ(dialog.RuleWord(), 2 * 256 + 4);
    EXPECT_EQ(dialog.m_nX1, 1);
    EXPECT_EQ(dialog.m_nX2, 10);
}

// Bounds are held in the base unit and only shown and typed in the current one. With a factor of
// 0.01 the stored 0.125 is shown as 12.5 cm, and a typed 30 becomes 30 * 0.01 = 0.30. A number
// typed without a unit is taken in the current one.
TEST_F(VarValidateDlg, TheBoundsOfALengthAreTypedInTheCurrentUnit) {
    LinearUnit& unit = ApplicationUnits().m_unitLinear;
    unit.m_dFactor = 0.01;
    unit.m_nDecimals = 1;
    SetUnitAbbrev(unit, QStringLiteral("cm"));
    CCADVarValidateDlg dialog;
    // Type and attribute must be set before Create, which fills the bound's text from them: a real
    // variable that holds a length.
    dialog.m_nType = 1;
    dialog.m_nAttribute = 1;
    dialog.m_nCondition1 = 3;
    dialog.m_dX1 = 0.125;
    dialog.m_strName = QStringLiteral("luce");
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(Edit(dialog, 1659)->text(), "12.5 cm");
    Edit(dialog, 1659)->setText("30");
    dialog.Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_DOUBLE_EQ(dialog.m_dX1, 0.30);
}

TEST_F(VarValidateDlg, ABadBoundKeepsTheDialogOpen) {
    CCADVarValidateDlg dialog;
    // Sets a condition on the first bound, so that OK has to read its text. "uno" is not a number,
    // which gives one message and leaves the dialog open.
    dialog.m_nCondition1 = 1;
    ASSERT_TRUE(dialog.Create());
    Edit(dialog, 1659)->setText("uno");
    dialog.Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(vartest::Shown().size(), 1u);
}

} // namespace

} // namespace var_validate_dialog_test
