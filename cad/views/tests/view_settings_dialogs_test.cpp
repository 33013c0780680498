// The 2-D/3-D and 3-D world dialogs on a module's view record.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <numbers>
#include <vector>

#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/unit_records.h"
#include "cad/views/view_settings_dialogs.h"
#include "testsupport/dialog_test_support.h"

namespace view_settings_dialogs_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;

// Dialogs work directly on the drawing module's view record, so each test sets codes there, drives
// the controls and reads the same codes back.
class ViewSettingsDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        InitUnitSettings();
        InstallCADResourceStrings();
        module = d.drawing;
    }
    // Waits until the dialog is active, since the tests depend on keyboard focus and on its loss.
    void Open(CDialog& dialog) {
        ASSERT_TRUE(dialog.Create());
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    int32_t Int(int32_t code) const {
        int32_t v = 0;
        LoadValueGRC(*module, &v, code);
        return v;
    }
    void SetInt(int32_t code, int32_t v) { StoreValueGRC(*module, &v, code); }
    std::vector<double> Triple(int32_t code) const {
        double v[3];
        LoadValueGRC(*module, v, code);
        return {v[0], v[1], v[2]};
    }
    bool Checked(CDialog& dialog, int id) {
        // The id must belong to a radio button; for another control the cast gives null.
        return qobject_cast<QRadioButton*>(dialog.GetDlgItem(id))->isChecked();
    }

    accesstest::Documento d;
    // Points into d, which owns the module.
    RecordModulo* module = nullptr;
    MessageRecorder messages;
};

// Each group maps a button to a code: 1783 stands for 13 and 1784 for 21 in code 272, 1763 for 3
// and 1764 for 4 in code 273.
TEST_F(ViewSettingsDialogs, KindOfViewShowsAndStoresTheCodesOfTheCheckedButtons) {
    SetInt(272, 13);
    SetInt(273, 3);
    CImpostaVisualizzazione dialog(*module);
    Open(dialog);
    EXPECT_TRUE(Checked(dialog, 1757)) << "2-D";
    EXPECT_TRUE(Checked(dialog, 1783)) << "coloured surfaces";
    EXPECT_TRUE(Checked(dialog, 1763)) << "axonometry 30";
    ClickControl(dialog, 1758);
    ClickControl(dialog, 1784);
    ClickControl(dialog, 1764);
    ClickControl(dialog, IDOK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Int(271), 3);
    EXPECT_EQ(Int(272), 21);
    EXPECT_EQ(Int(273), 4);
}

// With 14 no button of the group matches, so OK has no choice to store and must leave the value as
// it was.
TEST_F(ViewSettingsDialogs, UnknownRepresentationChecksNoButtonAndIsKeptOnOk) {
    SetInt(272, 14);
    CImpostaVisualizzazione dialog(*module);
    Open(dialog);
    for (int id : {1759, 1760, 1783, 1784})
        EXPECT_FALSE(Checked(dialog, id)) << id;
    ClickControl(dialog, IDOK);
    EXPECT_EQ(Int(272), 14);
    EXPECT_EQ(Int(271), 2);
}

// The bar is relative: its position is a step in degrees added to the stored radians, after which
// it returns to 0. One page gives 1.2 + 0.174533 = 1.374533.
TEST_F(ViewSettingsDialogs, WorldTrackBarSendsItsStepAndShowsTheMovedTriple) {
    CImpostaVisualizzazione2 dialog(*module, nullptr);
    Open(dialog);
    EXPECT_EQ(GetWindowText(dialog.GetDlgItem(1772)), "1.2");
    QSlider* xx = dialog.TrackBar(1, 0);
    ASSERT_NE(xx, nullptr);
    EXPECT_EQ(xx->minimum(), -100);
    EXPECT_EQ(xx->maximum(), 100);
    xx->setFocus();
    QTest::keyClick(xx, Qt::Key_PageUp); // one page: ten degrees
    const double moved = 1.2 + 10 * std::numbers::pi / 180;
    EXPECT_NEAR(Triple(275)[0], moved, 1e-12);
    EXPECT_EQ(Triple(275)[2], 2.35);
    // The edit shows 15 significant digits, so the comparison is on text formatted the same way.
    EXPECT_EQ(GetWindowText(dialog.GetDlgItem(1772)), QString::number(moved, 'g', 15));
    EXPECT_TRUE(QTest::qWaitFor([xx] { return xx->value() == 0; }, 1000)) << "the bar rests at 0 again";
    EXPECT_TRUE(dialog.m_bChanged);
    // The neighbouring codes 277 and 278 are read to show that the step reached only the triple it
    // belongs to.
    EXPECT_EQ(Int(278), 1) << "the 3-D switch is not the step";
    EXPECT_NEAR(Triple(277)[0], 1 / std::sqrt(3.0), 1e-15) << "the light direction is not the step";
    dialog.EndDialog(IDCANCEL);
}

TEST_F(ViewSettingsDialogs, WorldEditStoresItsTripleWhenItLosesTheFocus) {
    CImpostaVisualizzazione2 dialog(*module, nullptr);
    Open(dialog);
    TypeInto(dialog, 1780, "7.5");
    // Moving the focus away is what triggers the store; the wait allows for it arriving through
    // the event loop.
    dialog.GetDlgItem(1766)->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([this] { return Triple(276)[1] == 7.5; }, 1000));
    EXPECT_EQ(Triple(274), (std::vector<double>{101, 101, 101}));
    // OK must check the field before closing: a bad number leaves the dialog open, and a corrected
    // one is then stored.
    TypeInto(dialog, 1766, "x");
    ClickControl(dialog, IDOK);
    EXPECT_TRUE(dialog.isVisible()) << "a bad number keeps the dialog open";
    EXPECT_EQ(messages.Texts().back(), "ATTENZIONE! Numero non valido.");
    TypeInto(dialog, 1766, "50");
    ClickControl(dialog, IDOK);
    EXPECT_FALSE(dialog.isVisible());
    // Only the first component changes; the other two keep their 101.
    EXPECT_EQ(Triple(274), (std::vector<double>{50, 101, 101}));
}

} // namespace

} // namespace view_settings_dialogs_test
