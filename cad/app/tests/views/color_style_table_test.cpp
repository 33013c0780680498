// The colour style table opened offscreen on a drawing module's table: palette of the standard
// colours, colour edits and scroll bars, new entries and their swatches.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "cad/app/tests/views/style_table_test_support.h"
#include "cad/views/color_style_table.h"
#include "testsupport/dialog_test_support.h"

namespace color_style_table_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;

// Opens two dialogs on style colours: the table of a drawing module, and a smaller one that edits
// a primary and a secondary colour for its opener. The table tests compare the module's stored
// bytes before and after, because edits stay in the dialog until it is closed with OK. In both
// dialogs each colour component has an edit and a scroll bar that follow each other, the bar
// running backwards: its position is 255 minus the component. The control numbers below serve both
// fixtures.
constexpr int kList = 1041;
constexpr int kPalette = 1035;
constexpr int kPrimaryRed = 1030;
constexpr int kPrimaryGreen = 1002;
constexpr int kPrimaryBlue = 1004;
constexpr int kPrimaryRedBar = 1379;
constexpr int kApply = 1042;
constexpr int kNew = 1044;

// Fixture for the table dialog. The recorder is a member so that it covers the whole test, and a
// test can show that no message appeared.
class ColorStyleTable : public styletest::StyleTableTest {
  protected:
    void ClickPalette(CTabellaColoreDlg& dialog, int column, int row) {
        QWidget* palette = dialog.GetDlgItem(kPalette);
        ASSERT_NE(palette, nullptr);
        // Centre of the cell, past a one pixel border: column 3 with cells 10 wide gives 1 + 30 +
        // 5 = 36.
        const QPoint at(1 + column * dialog.m_nCellWidth + dialog.m_nCellWidth / 2,
                        1 + row * dialog.m_nCellHeight + dialog.m_nCellHeight / 2);
        QTest::mouseClick(palette, Qt::LeftButton, {}, at);
    }
    // Gives null when the control is missing or is not a scroll bar.
    static QScrollBar* Bar(CDialog& dialog, int id) { return qobject_cast<QScrollBar*>(dialog.GetDlgItem(id)); }
    MessageRecorder messages;
};

TEST_F(ColorStyleTable, StandardColoursAreOnlyInThePalette) {
    const QByteArray before = styletest::TableBytes(*d.drawing, kStileColore);
    CTabellaColoreDlg dialog;
    Open(dialog);
    // The list stays empty although the title counts 20 elements, since the standard colours are
    // shown only in the palette.
    EXPECT_EQ(List(dialog, kList)->count(), 0);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Stili colore (20 elementi)"));
    ClickPalette(dialog, 3, 1);
    // Ten cells to a row, so column 3 of row 1 is index 13; codes count from 1, which makes it 14.
    EXPECT_EQ(dialog.m_nPaletteIndex, 13);
    EXPECT_EQ(dialog.m_current.entry.code, 14) << "table position 14";
    EXPECT_EQ(List(dialog, kList)->currentRow(), -1);
    const auto standard = styletest::StoredRecord<RecordStileColore>(*d.drawing, kStileColore, 14);
    EXPECT_EQ(Text(dialog, kPrimaryRed), QString::number(GetRValue(static_cast<COLORREF>(standard.C1))));
    for (int id : {kPrimaryRed, kPrimaryGreen, kPrimaryBlue, kApply})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    // The position is compared with itself before the paging, so the check does not depend on the
    // colour's actual value.
    const int position = Bar(dialog, kPrimaryRedBar)->value();
    Bar(dialog, kPrimaryRedBar)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Bar(dialog, kPrimaryRedBar)->value(), position) << "a standard colour cannot change";
    // In this dialog 101 is the control that ends it with IDOK, and 999 the one that ends it with
    // IDCANCEL.
    ClickControl(dialog, 101);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(styletest::TableBytes(*d.drawing, kStileColore), before) << "OK without a change stores nothing";
}

TEST_F(ColorStyleTable, ANewColourTakesItsEditsIntoTheModuleOnOk) {
    const QByteArray before = styletest::TableBytes(*d.drawing, kStileColore);
    CTabellaColoreDlg dialog;
    Open(dialog);
    ClickControl(dialog, 1046);
    ClickControl(dialog, kNew);
    ASSERT_EQ(List(dialog, kList)->count(), 1);
    EXPECT_EQ(List(dialog, kList)->currentRow(), 0);
    // Above the range of a component, so the edit is brought back to 255 and the bar moves to 255
    // - 255 = 0.
    TypeInto(dialog, kPrimaryRed, "300");
    EXPECT_EQ(Text(dialog, kPrimaryRed), QStringLiteral("255"));
    EXPECT_EQ(Bar(dialog, kPrimaryRedBar)->value(), 0) << "the top of the bar is 255";
    TypeInto(dialog, kPrimaryGreen, "20");
    TypeInto(dialog, kPrimaryBlue, "30");
    // The green bar one line down lowers green by one.
    Bar(dialog, 1380)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Text(dialog, kPrimaryGreen), QStringLiteral("19"));
    // Apply takes the edits into the dialog's copy only, as the unchanged bytes checked below
    // show.
    ClickControl(dialog, kApply);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(styletest::TableBytes(*d.drawing, kStileColore), before) << "nothing reaches the module before OK";
    ClickControl(dialog, 101);
    ASSERT_EQ(dialog.result(), IDOK);
    // The 20 standard colours hold codes 1 to 20, so the first new entry is 21.
    const auto stored = styletest::StoredRecord<RecordStileColore>(*d.drawing, kStileColore, 21);
    // Red was typed as 300 and limited to 255, green was typed as 20 and lowered to 19 by the bar,
    // and blue is as typed.
    EXPECT_EQ(static_cast<COLORREF>(stored.C1), RGB(255, 19, 30));
}

TEST_F(ColorStyleTable, AnnullaLeavesTheModulesTableAsItWas) {
    const QByteArray before = styletest::TableBytes(*d.drawing, kStileColore);
    CTabellaColoreDlg dialog;
    Open(dialog);
    ClickControl(dialog, kNew);
    TypeInto(dialog, kPrimaryRed, "12");
    // Applied on purpose before leaving, to show that even applied edits are dropped by the
    // cancel.
    ClickControl(dialog, kApply);
    ClickControl(dialog, 999);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(styletest::TableBytes(*d.drawing, kStileColore), before);
}

TEST_F(ColorStyleTable, BothColoursSwatchSplitsAtItsMiddle) {
    CTabellaColoreDlg dialog;
    Open(dialog);
    dialog.m_nSwatchMode = 2;
    QImage image(20, 4, QImage::Format_RGB32);
    // A known white ground makes the pixel that the swatch skips recognisable.
    image.fill(Qt::white);
    QPainter painter(&image);
    // Standard colour 1 and a new entry whose colours differ from it.
    dialog.FillColourSwatch(painter, image.rect(), 1);
    // The painter has to be finished before the image is read.
    painter.end();
    const auto standard = styletest::StoredRecord<RecordStileColore>(*d.drawing, kStileColore, 1);
    const auto rgb = [](int32_t c) {
        const auto r = static_cast<COLORREF>(c);
        return qRgb(GetRValue(r), GetGValue(r), GetBValue(r));
    };
    EXPECT_EQ(image.pixel(0, 1), rgb(standard.C1));
    // With a width of 20 the middle is x = 10: the first colour fills 0 to 9, the second 11 to 19,
    // and 10 keeps the white ground.
    EXPECT_EQ(image.pixel(9, 1), rgb(standard.C1));
    EXPECT_EQ(image.pixel(10, 1), qRgb(255, 255, 255)) << "the middle pixel is left alone";
    EXPECT_EQ(image.pixel(11, 1), rgb(standard.C2));
    EXPECT_EQ(image.pixel(19, 1), rgb(standard.C2));
    ClickControl(dialog, 999);
}

} // namespace

namespace {

// Fixture for the two colour dialog, which is opened without a modal loop so that the test can
// drive it directly.
class StileColore : public styletest::StyleTableTest {
  protected:
    void Show(CDialog& dialog) {
        ASSERT_TRUE(dialog.Create());
        dialog.activateWindow();
        // Waits until the window is active, so that typing and clicks go to a dialog that has the
        // focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

TEST_F(StileColore, EditsAndBarsSetBothColoursForTheOpener) {
    CStileColoreDlg dialog;
    // Set before the dialog is shown, because its controls are expected to start from these
    // colours.
    dialog.m_colours.Set(static_cast<int32_t>(RGB(10, 20, 30)), static_cast<int32_t>(RGB(40, 50, 60)));
    Show(dialog);
    EXPECT_EQ(Text(dialog, kPrimaryGreen), QStringLiteral("20"));
    // Green is 20, so the bar stands at 255 - 20 = 235.
    EXPECT_EQ(qobject_cast<QScrollBar*>(dialog.GetDlgItem(1380))->value(), 235);
    TypeInto(dialog, kPrimaryRed, "300");
    EXPECT_EQ(Text(dialog, kPrimaryRed), QStringLiteral("255"));
    // Moves the secondary blue bar to its top, which sets the edit 1005 to 255.
    qobject_cast<QScrollBar*>(dialog.GetDlgItem(1384))->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(Text(dialog, 1005), QStringLiteral("255")) << "the top of a bar is 255";
    ClickControl(dialog, IDOK);
    ASSERT_EQ(dialog.result(), IDOK);
    // Only the typed red and the blue moved by the bar differ from the starting colours; the other
    // four components must come back as they were.
    EXPECT_EQ(static_cast<COLORREF>(dialog.m_colours.Primary()), RGB(255, 20, 30));
    EXPECT_EQ(static_cast<COLORREF>(dialog.m_colours.Secondary()), RGB(40, 50, 255));
}

TEST_F(StileColore, PrimaryOnlyLeavesTheSecondaryColourAlone) {
    CStileColoreDlg dialog;
    // Has to be set before Show for the secondary controls to come up disabled.
    dialog.m_bPrimaryOnly = 1;
    Show(dialog);
    // The secondary colour's edits and bars are among these controls; the primary red edit is
    // checked separately as still usable.
    for (int id : {1040, 1003, 1005, 1382, 1383, 1384})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    EXPECT_TRUE(Enabled(dialog, kPrimaryRed));
    ClickControl(dialog, IDCANCEL);
    EXPECT_EQ(dialog.result(), IDCANCEL);
}

} // namespace

} // namespace color_style_table_test
