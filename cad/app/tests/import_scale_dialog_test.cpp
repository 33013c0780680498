/*
 * Checks the dialog that asks for the unit, scale and options of an imported file. Each test first
 * writes the remembered choice to the profile, then creates and opens the dialog, works its
 * controls by their ids and compares what they show. Where OK is pressed, the resulting scale and
 * flags are read from the dialog's members, and one test also reads them back from the profile.
 * The profile must be written before the dialog is created, since that is where its starting
 * values come from.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "cad/app/import_scale_dialog.h"
#include "testsupport/dialog_test_support.h"
#include "uilib/profile_cache.h"

namespace import_scale_dialog_test {

namespace {

using dialogtest::MessageRecorder;

const QString kSection = QStringLiteral("DXFImport");

class ImportScaleDialog : public ::testing::Test {
  protected:
    // Waits for the window to become active, so that focus and key presses reach it. A failing
    // ASSERT leaves only this helper, not the calling test.
    void Open(CDXFImportScaleDlg& dialog) {
        ASSERT_TRUE(dialog.Create());
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    static QCheckBox* Check(CDXFImportScaleDlg& dialog, int id) {
        return qobject_cast<QCheckBox*>(dialog.GetDlgItem(id));
    }
    static QString Text(CDXFImportScaleDlg& dialog, int id) { return GetWindowText(dialog.GetDlgItem(id)); }
    static void Ok(CDXFImportScaleDlg& dialog) {
        QWidget* button = dialog.GetDlgItem(IDOK);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Being a fixture member, it records from before the dialog exists until the test ends. The
    // texts accumulate, so the second refusal is expected at index 1.
    MessageRecorder messages_;
};

TEST_F(ImportScaleDialog, ShowsTheFormatAndStartsFromTheRememberedChoice) {
    LVWriteProfileInt(kSection, "DXFUnit", 7); // mm
    LVWriteProfileDouble(kSection, "DXFScale", 5.0);
    // The flags are bits: 9 is 1 + 8, which checks 1681 and 1684 and leaves 1682, the bit of value
    // 2, clear.
    LVWriteProfileInt(kSection, "DXFFlags", 9);
    CDXFImportScaleDlg dialog("DXF", 1, 15);
    Open(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Importa DXF");
    EXPECT_TRUE(Text(dialog, 1515)
                    .startsWith("I valori memorizzati in Torvelimax sono in metri mentre i valori del "
                                "file DXF sono senza unità."));
    EXPECT_TRUE(Text(dialog, 1515).contains("dei valori DXF oppure"));
    // The scale is the size of one file unit in metres, and the labels read so.
    EXPECT_EQ(Text(dialog, 1514), "1 unità DXF =");
    EXPECT_EQ(Text(dialog, 1516), "m");
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(1679));
    ASSERT_EQ(combo->count(), 10);
    EXPECT_EQ(combo->itemText(0), "Utente");
    // The remembered unit is an index into the list, where 0 is "Utente" and 7 is "mm".
    EXPECT_EQ(combo->currentText(), "mm");
    // A fixed unit replaces the remembered scale by its own, and the edit is for "Utente" only.
    EXPECT_EQ(Text(dialog, 1680), "0.001");
    EXPECT_FALSE(dialog.GetDlgItem(1680)->isEnabled());
    EXPECT_TRUE(Check(dialog, 1681)->isChecked());
    EXPECT_FALSE(Check(dialog, 1682)->isChecked());
    EXPECT_TRUE(Check(dialog, 1684)->isChecked());
}

TEST_F(ImportScaleDialog, AUserScaleMustBePositiveAndTheChoiceIsRemembered) {
    LVWriteProfileInt(kSection, "DXFUnit", 0);
    LVWriteProfileDouble(kSection, "DXFScale", 2.5);
    LVWriteProfileInt(kSection, "DXFFlags", 0);
    CDXFImportScaleDlg dialog("DXF", 1, 15);
    Open(dialog);
    ASSERT_TRUE(dialog.GetDlgItem(1680)->isEnabled());
    EXPECT_EQ(Text(dialog, 1680), "2.5");
    // Zero is the boundary: the scale must be strictly positive, and a refused value leaves the
    // dialog open for correction.
    dialogtest::TypeInto(dialog, 1680, "0");
    Ok(dialog);
    ASSERT_EQ(MessageRecorder::Texts().size(), 1u);
    EXPECT_EQ(MessageRecorder::Texts()[0], "ATTENZIONE! Inserire un numero maggiore di 0.");
    EXPECT_TRUE(dialog.isVisible());
    // A decimal comma is named as the reason, not the range.
    dialogtest::TypeInto(dialog, 1680, "0,3048");
    Ok(dialog);
    ASSERT_EQ(MessageRecorder::Texts().size(), 2u);
    EXPECT_EQ(MessageRecorder::Texts()[1],
              "ATTENZIONE! Numero non valido.\nIl separatore decimale è il punto: \"0.3048\".");
    EXPECT_TRUE(dialog.isVisible());
    dialogtest::TypeInto(dialog, 1680, "0.3048");
    dialogtest::ClickControl(dialog, 1683);
    Ok(dialog);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_DOUBLE_EQ(dialog.m_dScale, 0.3048);
    // All flags started clear, so the one box clicked, 1683, accounts for the value 4.
    EXPECT_EQ(dialog.m_nFlags, 4);
    EXPECT_EQ(LVGetProfileInt(kSection, "DXFUnit", -1), 0);
    EXPECT_DOUBLE_EQ(LVGetProfileDouble(kSection, "DXFScale", 0), 0.3048);
    EXPECT_EQ(LVGetProfileInt(kSection, "DXFFlags", -1), 4);
}

TEST_F(ImportScaleDialog, OnlyTheOptionsThePlugInHonoursCanBeChosen) {
    LVWriteProfileInt(kSection, "DXFUnit", 4);
    // All four options are remembered, but the last constructor argument permits only the first:
    // 15 & 1 leaves 1.
    LVWriteProfileInt(kSection, "DXFFlags", 15);
    CDXFImportScaleDlg dialog("XYZ", 0, 1);
    Open(dialog);
    EXPECT_TRUE(Check(dialog, 1681)->isEnabled());
    for (int id : {1682, 1683, 1684})
        EXPECT_FALSE(Check(dialog, id)->isEnabled()) << id;
    // With 0 as the second argument the unit and scale controls are disabled, and the remembered
    // unit 4 must not affect the scale, which stays 1.
    for (int id : {1513, 1679, 1514, 1516, 1680})
        EXPECT_FALSE(dialog.GetDlgItem(id)->isEnabled()) << id;
    Ok(dialog);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.m_nFlags, 1);
    EXPECT_DOUBLE_EQ(dialog.m_dScale, 1.0);
}

TEST_F(ImportScaleDialog, ChoosingAUnitPutsItsScaleIntoTheEdit) {
    LVWriteProfileInt(kSection, "DXFUnit", 0);
    CDXFImportScaleDlg dialog("DXF", 1, 15);
    Open(dialog);
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(1679));
    combo->setFocus();
    // A key press counts as a choice by the user, whereas setCurrentIndex would not emit the combo
    // box's activated signal. One step down from "Utente" reaches "km", and one kilometre is 1000
    // metres.
    QTest::keyClick(combo, Qt::Key_Down); // "km"
    EXPECT_EQ(Text(dialog, 1680), "1000");
    EXPECT_FALSE(dialog.GetDlgItem(1680)->isEnabled());
}

} // namespace

} // namespace import_scale_dialog_test
