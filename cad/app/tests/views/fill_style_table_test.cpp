// The fill style table: the rebalance of pattern values, and the dialog opened offscreen on a
// drawing module's table, driven family by family.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <numbers>

#include "cad/app/tests/views/style_table_test_support.h"
#include "cad/views/fill_style_table.h"
#include "cad/views/spin_button.h"
#include "testsupport/dialog_test_support.h"

namespace fill_style_table_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;

// The values in use must add up to 1 after one of them has changed. The changed value stays, the
// others give way, and values that the type does not use become 0.
TEST(RebalanceHatchFields, ValuesAddUpToOneAroundTheChangedOne) {
    struct Case {
        const char* name;
        int32_t type, k;
        // Holds the six values before and after the call. In the last case the second value of 0.9
        // leaves 0.1, which goes to the first value, so the third and fourth drop to 0.
        double in[6], out[6];
    };
    const Case cases[] = {
        {"continuous", 0, 1, {0.3, 0.2, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}},
        {"2/2 from the first", 1, 1, {0.7, 0.5, 0.1, 0, 0, 0}, {0.7, 0.3, 0, 0, 0, 0}},
        {"2/2 from the second", 1, 2, {0.7, 0.4, 0, 0, 0, 0}, {0.6, 0.4, 0, 0, 0, 0}},
        {"4/4 first raised", 2, 1, {0.6, 0.2, 0.1, 0.2, 0.3, 0}, {0.6, 0.2, 0.1, 0.1, 0, 0}},
        {"6/6 preset", 3, 1, {0.5, 0.1, 0.1, 0.1, 0.1, 0.1}, {0.5, 0.1, 0.1, 0.1, 0.1, 0.1}},
        {"4/4 second too large", 2, 2, {0.5, 0.9, 0.1, 0.2, 0, 0}, {0.1, 0.9, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillFamilyFields f;
        f.type = c.type;
        std::copy(std::begin(c.in), std::end(c.in), f.values);
        // The second argument is the number of the changed value, counted from 1. With type 1 and
        // values 0.7 and 0.4, a change of the second gives 0.6 and 0.4, while a change of the
        // first would keep the 0.7.
        RebalanceHatchFields(f, c.k);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(f.values[i], c.out[i], 1e-12) << i;
    }
}

constexpr int kUse = 1463;
constexpr int kType = 1051;
constexpr int kStepX = 1345;
constexpr int kStepY = 1348;
constexpr int kInclination = 1347;
constexpr int kFamilySpin = 1466;
constexpr int kApply = 1154;
// The ids are in the order of the values they show, not in numeric order, so index i here matches
// index i of the expected texts.
constexpr int kValues[6] = {1045, 1002, 1005, 1049, 1003, 1004};

class FillStyleTable : public styletest::StyleTableTest {
  protected:
    void Pick(CDialog& dialog, int id, int index) {
        auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(id));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand to make the dialog react.
        emit combo->activated(index);
    }
    // Turns family 1 on (continuous, steps 0 and 1) so that its fields can be edited.
    void UseFirstFamily(CTabellaTrattDlg& dialog) {
        // The control toggles, so a family that is already in use must not be clicked.
        if (!dialog.m_families[0].use) ClickControl(dialog, kUse);
        ASSERT_EQ(dialog.m_families[0].use, 1);
    }
    MessageRecorder messages;
};

TEST_F(FillStyleTable, ChoosingDashedSixSixPresetsTheSixValues) {
    CTabellaTrattDlg dialog;
    Open(dialog);
    ClickControl(dialog, 1159);
    UseFirstFamily(dialog);
    Pick(dialog, kType, 3);
    const char* shown[6] = {"0.5", "0.1", "0.1", "0.1", "0.1", "0.1"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Text(dialog, kValues[i]), QString::fromLatin1(shown[i])) << i;
        EXPECT_TRUE(Enabled(dialog, kValues[i]));
    }
    // Going back from six values to two keeps the first at 0.5 and closes the fields beyond the
    // second.
    Pick(dialog, kType, 1);
    EXPECT_EQ(Text(dialog, kValues[0]), QStringLiteral("0.5"));
    EXPECT_FALSE(Enabled(dialog, kValues[2])) << "2/2 uses two values";
    ClickControl(dialog, 999);
}

TEST_F(FillStyleTable, CoincidingLinesAreRefusedAfterLeavingTheStep) {
    CTabellaTrattDlg dialog;
    Open(dialog);
    ClickControl(dialog, 1159);
    UseFirstFamily(dialog);
    // With 1 here the lines lie apart while the inclination is being edited. Once the step is back
    // at 0, with no inclination and no step in x, each line would fall on the one before it.
    TypeInto(dialog, kStepY, "1");
    TypeInto(dialog, kInclination, "0");
    TypeInto(dialog, kStepY, "0");
    EXPECT_TRUE(messages.Texts().empty());
    QElapsedTimer clock;
    clock.start();
    dialog.GetDlgItem(kStepX)->setFocus();
    // Read at once after the focus change, before the event loop has had a chance to run the
    // timer.
    const bool early = messages.Texts().empty();
    // On a slow machine the timer may already be due by now, so the early check counts only while
    // less than 90 ms have passed.
    if (clock.elapsed() < 90) EXPECT_TRUE(early) << "the message waits for its timer";
    // The macro keeps processing events until the message arrives, which lets the timer fire.
    QTRY_COMPARE(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts().back(), "ATTENZIONE! Lo spostamento della linea deve essere maggiore di 0.");
    // The focus had moved to the x step; the refusal brings it back to the field that has to be
    // corrected.
    EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(kStepY));
    // The family spin refuses to move while the lines coincide.
    PressSpinArrow(dialog.GetDlgItem(kFamilySpin), true);
    // Families are indexed from 0, so 0 is still family 1. The refused move gives a second
    // message, which is awaited in the same way as the first.
    EXPECT_EQ(dialog.m_nFamily, 0);
    QTRY_COMPARE(messages.Texts().size(), 2u);
    ClickControl(dialog, 999);
}

TEST_F(FillStyleTable, OnlyTheFamilyAfterTheLastOneInUseIsReachable) {
    CTabellaTrattDlg dialog;
    Open(dialog);
    ClickControl(dialog, 1159);
    ASSERT_LE(dialog.HighestFamilyInUse(), 0) << "the standard style uses family 1 at most";
    // Starts the test with no family in use, whichever state the standard style came with.
    if (dialog.m_families[0].use) ClickControl(dialog, kUse);
    // The pages are the families in use plus the one after them: one page with none in use, two
    // once family 1 is on.
    EXPECT_EQ(dialog.PageCount(), 1);
    EXPECT_FALSE(Enabled(dialog, kStepY)) << "a family not in use is not edited";
    PressSpinArrow(dialog.GetDlgItem(kFamilySpin), true);
    EXPECT_EQ(dialog.m_nFamily, 0);
    ClickControl(dialog, kUse);
    EXPECT_EQ(dialog.PageCount(), 2);
    // Keeps the lines of family 1 apart, since the spin would otherwise refuse to leave it for
    // that reason.
    TypeInto(dialog, kStepY, "1");
    PressSpinArrow(dialog.GetDlgItem(kFamilySpin), true);
    EXPECT_EQ(dialog.m_nFamily, 1);
    EXPECT_EQ(dialog.m_strip.Caption(), QStringLiteral("Linea 2"));
    EXPECT_EQ(dialog.m_strip.EdgesBefore(), 1);
    PressSpinArrow(dialog.GetDlgItem(kFamilySpin), true);
    // Family 2 is shown but has not been turned on, so the page count stays at 2 and the press has
    // nowhere to go.
    EXPECT_EQ(dialog.m_nFamily, 1) << "family 3 follows no family in use";
    ClickControl(dialog, 999);
}

TEST_F(FillStyleTable, AnInclinationBeyondATurnIsStoredWithinIt) {
    const QByteArray before = styletest::TableBytes(*d.drawing, kStileCampitura);
    CTabellaTrattDlg dialog;
    Open(dialog);
    ClickControl(dialog, 1159);
    UseFirstFamily(dialog);
    TypeInto(dialog, kStepY, "1");
    // One full turn is taken off, 370 - 360 = 10 degrees, and the record holds the result in
    // radians, about 0.1745.
    TypeInto(dialog, kInclination, "370");
    ClickControl(dialog, kApply);
    EXPECT_TRUE(messages.Texts().empty());
    // The applied style is still in the dialog alone; the module changes when button 101 closes
    // it.
    EXPECT_EQ(styletest::TableBytes(*d.drawing, kStileCampitura), before);
    ClickControl(dialog, 101);
    ASSERT_EQ(dialog.result(), IDOK);
    const auto stored = styletest::StoredRecord<RecordStileTratteggio>(*d.drawing, kStileCampitura, 1);
    EXPECT_NEAR(stored.LF[0].xy, 10 * std::numbers::pi / 180, 1e-12);
    // Bit 0 of the mask marks family 1 as in use.
    EXPECT_EQ(stored.maschera & 1, 1u);
}

} // namespace

} // namespace fill_style_table_test
