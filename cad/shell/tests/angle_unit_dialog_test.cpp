/*
 * Drives the angle unit dialog through its control numbers and checks the texts it shows, the
 * messages it raises and the record it leaves. In the fixture, SetUp copies the default unit into
 * the dialog, a test may alter that copy, and Open then creates the window on it. Clicks and typed
 * text follow, and OK or Cancel ends the exchange. The code under test reaches the current record
 * through a global pointer, so Open aims it at the dialog's copy and TearDown puts it back. The
 * last test goes through EditAngleUnit and its modal loop instead.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "cad/shell/angle_unit_dialog.h"
#include "testsupport/dialog_test_support.h"

namespace angle_unit_dialog_test {

namespace {

using dialogtest::MessageRecorder;

constexpr double kPi = 3.141592653589793;

// The dialog open on a copy of the default angle unit, as the program's command runs it.
class AngleUnitDialog : public ::testing::Test {
  protected:
    // The settings are initialised before the copy, so a test starts from the default unit
    // whatever ran before it.
    void SetUp() override {
        InitUnitSettings();
        dialog_.m_unit = ApplicationUnits().m_unitAngle;
    }
    // Kept apart from SetUp so that a test can change m_unit first; the controls show the record
    // as it stands when the window is created.
    void Open() {
        g_pCurrentAngleUnit = &dialog_.m_unit;
        ASSERT_TRUE(dialog_.Create());
        // Focus changes send their events only in the active window.
        dialog_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
    }
    // The dialog is destroyed with the fixture, so the pointer must not stay on its record.
    void TearDown() override { g_pCurrentAngleUnit = &ApplicationUnits().m_unitAngle; }

    void Click(int id) { dialogtest::ClickControl(dialog_, id); }
    void Type(int id, const QString& text) { dialogtest::TypeInto(dialog_, id, text); }
    QString Text(int id) const { return GetWindowText(dialog_.GetDlgItem(id)); }
    // The focus moves on, and the handlers of the control left behind have run.
    void LeaveFocus() {
        dialog_.NextDlgCtrl();
        QCoreApplication::processEvents();
    }

    // Declared before the dialog, so it is constructed first and outlives it.
    MessageRecorder messages_;
    CUnitaMisuraAng dialog_;
};

TEST_F(AngleUnitDialog, OpensOnTheRecordWithItsSampleAndWithoutTopographicAngles) {
    Open();
    EXPECT_EQ(dialog_.windowTitle(), QStringLiteral("Unità di Misura Angolare"));
    // A full turn is 2 pi = 6.28319 rad, which three decimals round to 6.283.
    EXPECT_EQ(Text(1122), QStringLiteral("1 angolo giro = 6.283 rad"));
    EXPECT_EQ(Text(1117), QStringLiteral("rad"));
    EXPECT_TRUE(qobject_cast<QRadioButton*>(dialog_.GetDlgItem(1179))->isChecked());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(dialog_.GetDlgItem(1138))->isChecked()); // 3 decimals
    EXPECT_TRUE(qobject_cast<QRadioButton*>(dialog_.GetDlgItem(1186))->isChecked()); // East
    EXPECT_FALSE(dialog_.GetDlgItem(1183)->isEnabled());
    // The direction field takes input only while the user direction (1190) is chosen; here East
    // is.
    EXPECT_FALSE(dialog_.GetDlgItem(1121)->isEnabled());
    auto* range = qobject_cast<QComboBox*>(dialog_.GetDlgItem(1712));
    ASSERT_EQ(range->count(), 3);
    EXPECT_EQ(range->itemText(2), QStringLiteral("-PI ÷ +PI"));
    EXPECT_EQ(range->currentIndex(), 0);
}

// A record with more decimals than the radios offer (255) shows and samples the most they do.
TEST_F(AngleUnitDialog, MoreDecimalsThanTheDialogOffersShowAsEight) {
    // Set before Open, because the test is about a record that arrives with this value.
    dialog_.m_unit.m_nDecimals = 255;
    Open();
    EXPECT_EQ(Text(1122), QStringLiteral("1 angolo giro = 6.28318531 rad"));
    EXPECT_TRUE(qobject_cast<QRadioButton*>(dialog_.GetDlgItem(1143))->isChecked()); // 8 decimals
}

TEST_F(AngleUnitDialog, TheSampleShowsAFullTurnInTheUnitDecimalsAndRangeChosen) {
    // The clicks are made in order: 1180, 1181 and 1182 choose the unit, while 1124 and 1137
    // choose no decimals and two. The half turn range folds 360 degrees back to 0, which is why
    // the second sample differs from the first.
    struct Case {
        uint8_t range;
        std::vector<int> clicks;
        const char* sample;
    };
    const std::vector<Case> cases = {
        {kRangeNone, {1180}, "1 angolo giro = 360.000 GssD"},
        {kRangeHalfTurn, {1180}, "1 angolo giro = 0.000 GssD"},
        {kRangeNone, {1181, 1124}, "1 angolo giro = 400 gon"},
        {kRangeNone, {1182, 1137}, "1 angolo giro = 360\xc2\xb0 0' 0.00\""},
        {kRangeNone, {1180, 1342, 1185}, "1 angolo giro = +360.000 GssD"}, // shown anticlockwise
    };
    for (const Case& c : cases) {
        // Each case gets its own dialog, so the choices of one do not reach the next.
        CUnitaMisuraAng dialog;
        dialog.m_unit = ApplicationUnits().m_unitAngle;
        dialog.m_unit.m_nRange = c.range;
        // The pointer has to move with each case, since the dialog of the one before is gone.
        g_pCurrentAngleUnit = &dialog.m_unit;
        ASSERT_TRUE(dialog.Create());
        for (int id : c.clicks) {
            QWidget* control = dialog.GetDlgItem(id);
            // A radio button reacts only over its indicator and label. A point 6 pixels from the
            // left edge hits the indicator, where the centre of a wide control might miss both.
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
        }
        EXPECT_EQ(GetWindowText(dialog.GetDlgItem(1122)), QString::fromUtf8(c.sample)) << c.sample;
    }
}

TEST_F(AngleUnitDialog, OkWritesTheUnitChosenIntoTheRecord) {
    Open();
    Click(1180); // sexagesimal
    Click(1139); // 4 decimals
    Click(1185); // clockwise
    Click(1187); // North
    // Entry 1 is the range from 0 to 2 pi.
    qobject_cast<QComboBox*>(dialog_.GetDlgItem(1712))->setCurrentIndex(1);
    Click(IDOK);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), IDOK);
    const AngleUnit& unit = dialog_.m_unit;
    EXPECT_EQ(unit.m_nKind, kAngleSexagesimal);
    // The factor is the size of one unit in radians.
    EXPECT_DOUBLE_EQ(unit.m_dFactor, kPi / 180);
    EXPECT_EQ(unit.m_nDecimals, 4);
    // Compared as a whole, so any further flag would fail the test.
    EXPECT_EQ(unit.m_nFlags, kAngleClockwise);
    EXPECT_EQ(unit.m_nZeroCode, 2);
    // North is stored as a quarter turn anticlockwise from East, even though the unit itself
    // counts clockwise.
    EXPECT_DOUBLE_EQ(unit.m_dZeroDirection, kPi / 2);
    EXPECT_EQ(unit.m_nRange, kRangeFullTurn);
    EXPECT_EQ(UnitName(unit), QStringLiteral("gradi sessadecimali"));
    EXPECT_EQ(UnitAbbrev(unit), QStringLiteral("GssD"));
    // What the dialog makes a document's unit is read with.
    EXPECT_TRUE(IsAngleUnitSound(unit));
}

TEST_F(AngleUnitDialog, ATypedAbbreviationStaysWithItsUnitUpToEightCharacters) {
    Open();
    // Exactly 8 characters, the most that the record takes, so OK raises no message.
    Type(1117, QStringLiteral("radianti"));
    Click(1180);
    // The other unit brings its own abbreviation; the typed one must return when radians are
    // chosen again.
    EXPECT_EQ(Text(1117), QStringLiteral("GssD"));
    Click(1179);
    EXPECT_EQ(Text(1117), QStringLiteral("radianti"));
    Click(IDOK);
    EXPECT_EQ(UnitAbbrev(dialog_.m_unit), QStringLiteral("radianti"));
    EXPECT_EQ(dialog_.m_unit.m_nAbbrevLen, 8);
    EXPECT_TRUE(MessageRecorder::Texts().empty());
}

// The record keeps 8 characters of abbreviation: a longer one was cut there without a word; OK now
// says the limit, selects what the record would leave out, and the dialog stays until it fits.
TEST_F(AngleUnitDialog, AnAbbreviationLongerThanTheRecordKeepsIsRefusedWithTheLeftOutPartSelected) {
    Open();
    auto* edit = qobject_cast<QLineEdit*>(dialog_.GetDlgItem(1117));
    edit->selectAll();
    // 14 characters: the first 8, "radianti", would fit, and the remaining 6 are what the dialog
    // selects.
    dialogtest::TypeText(edit, QStringLiteral("radianti-lungo"));
    Click(IDOK);
    EXPECT_TRUE(dialog_.isVisible());
    ASSERT_FALSE(MessageRecorder::Texts().empty());
    EXPECT_EQ(MessageRecorder::Texts().back(), "ATTENZIONE! Il campo accetta al massimo 8 caratteri.");
    EXPECT_TRUE(edit->hasFocus());
    // The text stays whole, so the user can shorten it instead of typing it again.
    EXPECT_EQ(edit->text(), QStringLiteral("radianti-lungo"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("-lungo"));
    edit->selectAll();
    // Exactly 8 characters, so this one is accepted.
    dialogtest::TypeText(edit, QStringLiteral("rad-lung"));
    Click(IDOK);
    EXPECT_EQ(dialog_.result(), IDOK);
    EXPECT_EQ(UnitAbbrev(dialog_.m_unit), QStringLiteral("rad-lung"));
}

// The record keeps its abbreviation in the single-byte code page: a character it lacks was turned
// into "?" without a word; OK now names it and the dialog stays.
TEST_F(AngleUnitDialog, AnAbbreviationCharacterTheRecordCannotKeepIsNamedAndRefused) {
    Open();
    auto* edit = qobject_cast<QLineEdit*>(dialog_.GetDlgItem(1117));
    edit->selectAll();
    // All three letters are Cyrillic, but only the first is named and selected.
    dialogtest::TypeText(edit, QStringLiteral("рад"));
    Click(IDOK);
    EXPECT_TRUE(dialog_.isVisible());
    ASSERT_FALSE(MessageRecorder::Texts().empty());
    EXPECT_EQ(MessageRecorder::Texts().back(), "ATTENZIONE! Il carattere р non è ammesso in questo campo.");
    EXPECT_EQ(edit->selectedText(), QStringLiteral("р"));
    edit->selectAll();
    // The degree sign is outside ASCII, yet the code page has it: the limit is the code page, not
    // plain letters.
    dialogtest::TypeText(edit, QStringLiteral("r°"));
    Click(IDOK);
    EXPECT_EQ(dialog_.result(), IDOK);
    EXPECT_EQ(UnitAbbrev(dialog_.m_unit), QStringLiteral("r°"));
}

TEST_F(AngleUnitDialog, ATypedUserDirectionComesBackWhenUserIsChosenAgain) {
    Open();
    Click(1180); // sexagesimal
    Click(1190); // user
    EXPECT_TRUE(dialog_.GetDlgItem(1121)->isEnabled());
    Type(1121, QStringLiteral("30"));
    Click(1187); // North
    // North shows its own 90 degrees in the disabled field, without losing the 30 typed before.
    EXPECT_EQ(Text(1121), QStringLiteral("90.000 GssD"));
    EXPECT_FALSE(dialog_.GetDlgItem(1121)->isEnabled());
    Click(1190);
    EXPECT_EQ(Text(1121), QStringLiteral("30.000 GssD"));
    Click(IDOK);
    EXPECT_EQ(dialog_.m_unit.m_nZeroCode, kZeroUser);
    // The record holds radians whatever the unit shown: 30 degrees is pi / 6.
    EXPECT_NEAR(dialog_.m_unit.m_dZeroDirection, kPi / 6, 1e-12);
}

TEST_F(AngleUnitDialog, AUserDirectionOfTheRecordIsShownInItsUnit) {
    dialog_.m_unit.m_nKind = kAngleDegMinSec;
    dialog_.m_unit.m_nDecimals = 0;
    dialog_.m_unit.m_nZeroCode = kZeroUser;
    // 10.5 degrees, which the field must show as 10 degrees 30 minutes.
    dialog_.m_unit.m_dZeroDirection = 10.5 * kPi / 180;
    SetUnitAbbrev(dialog_.m_unit, QString(QChar(0xB0)));
    Open();
    EXPECT_EQ(Text(1121), QString::fromUtf8("10\xc2\xb0 30' 0\""));
    Type(1121, QString::fromUtf8("-20\xc2\xb0 15' 0\""));
    Click(IDOK);
    EXPECT_EQ(dialog_.result(), IDOK);
    // The minus sign covers the minutes too: -(20 + 15/60) = -20.25, not -19.75.
    EXPECT_NEAR(dialog_.m_unit.m_dZeroDirection, -20.25 * kPi / 180, 1e-12);
}

TEST_F(AngleUnitDialog, AnUnreadableDirectionIsReportedOnceAndKeepsTheDialogOpen) {
    Open();
    Click(1190);
    Type(1121, QStringLiteral("nord"));
    // Losing the focus is enough to have the text checked, before any OK.
    LeaveFocus();
    EXPECT_EQ(MessageRecorder::Texts(), std::vector<std::string>{"ATTENZIONE! Angolo non valido."});
    EXPECT_EQ(dialog_.focusWidget(), dialog_.GetDlgItem(1121)) << "back to the text to correct it";
    EXPECT_EQ(Text(1121), QStringLiteral("nord"));
    // A second round of events gives a repeated report the chance to appear; the count must stay
    // at one.
    QCoreApplication::processEvents();
    EXPECT_EQ(MessageRecorder::Texts().size(), 1u);

    // OK checks the text again and adds a second message.
    Click(IDOK);
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_EQ(MessageRecorder::Texts().size(), 2u);
    // Cancel closes the dialog although its text is still unreadable.
    Click(IDCANCEL);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), IDCANCEL);
}

TEST(EditAngleUnit, TheRecordChangesOnlyOnOkAndTheCurrentRecordComesBack) {
    InitUnitSettings();
    MessageRecorder messages;
    for (int button : {IDCANCEL, IDOK}) {
        AngleUnit record = ApplicationUnits().m_unitAngle;
        const AngleUnit* seenWhileOpen = nullptr;
        // EditAngleUnit does not return until its dialog closes, so the clicks are queued
        // beforehand and run inside its event loop. The captured references stay valid because
        // that call is still in progress.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<CUnitaMisuraAng*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seenWhileOpen = g_pCurrentAngleUnit;
            EXPECT_EQ(seenWhileOpen, &dialog->m_unit);
            QWidget* sexagesimal = dialog->GetDlgItem(1180);
            QTest::mouseClick(sexagesimal, Qt::LeftButton, {}, QPoint(6, sexagesimal->height() / 2));
            QTest::mouseClick(dialog->GetDlgItem(button), Qt::LeftButton);
        });
        const bool ok = EditAngleUnit(record);
        EXPECT_EQ(ok, button == IDOK);
        // The dialog edits a copy, which is how Cancel can leave the record as it was.
        EXPECT_NE(seenWhileOpen, &record);
        EXPECT_EQ(g_pCurrentAngleUnit, &ApplicationUnits().m_unitAngle);
        EXPECT_EQ(record.m_nKind, button == IDOK ? kAngleSexagesimal : kAngleRadians);
    }
}

} // namespace

} // namespace angle_unit_dialog_test
