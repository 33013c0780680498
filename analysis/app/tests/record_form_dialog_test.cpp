// The record form driven as a user drives it: typing into fields, leaving them, Enter,
// radio buttons and check boxes, and the buttons that close it. The values are asserted in the
// descriptor's buffer, where the engine reads them.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

#include "analysis/app/record_form_dialog.h"
#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/store/error_list.h"

namespace record_form_dialog_test {

namespace {

// Columns of the fixture record.
enum Column { kInteger, kReal, kRadioA, kRadioB, kCheck, kText, kNoEdit, kColumns };

// Drives a real dialog over a one-row record held in a local buffer, sending key and mouse events
// and then comparing the controls with the bytes behind them. SetUp describes the columns,
// installs a record check and stores the starting values; Open builds the form on that descriptor,
// and the tests act through Edit, Enter or direct clicks before reading cells back with Read. The
// descriptor and its buffer are shared by form and test, so they must outlive the dialog. The
// parameterized suites derive from this fixture and repeat one scenario over a table of cases.
class RecordFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(&descriptor_, 0, sizeof descriptor_);
        // A table whose record check the test installs: an integer of 13 is an error.
        descriptor_.maskId = 10075;
        // The routines are registered under the mask id outside this object, so the ones replaced
        // are kept and put back in TearDown; otherwise later tests would meet this check.
        previous_ = SetMaskRoutines(10075, MaskRoutines{[](MaskDescriptor&, const int32_t&) {}, nullptr,
                                                        [](ErrorList& list, MaskDescriptor& descriptor) {
                                                            int32_t value;
                                                            // The integer is the first column, so its four bytes
                                                            // open the row and can be read without a cell
                                                            // address.
                                                            std::memcpy(&value, MaskValues(descriptor), 4);
                                                            if (value == 13) ErrorListAdd(list, 18111, 2);
                                                        }});
        descriptor_.rows = 1;
        descriptor_.columns = kColumns;
        const int32_t types[] = {kMaskInt32, kMaskDouble,   kMaskInt32, kMaskInt32,
                                 kMaskInt32, kMaskAnsiText, kMaskInt32};
        // The size of 0 in the last column is what leaves it without an edit; its data type alone
        // would not.
        const int32_t sizes[] = {4, 8, 4, 4, 4, 8, 0};
        // The check code picks the control: 511 and 512 give the two radio buttons, 501 the check
        // box, and 0 a plain edit.
        const int32_t checks[] = {0, 0, 511, 512, 501, 0, 0};
        const int32_t units[] = {0, -1200, 0, 0, 0, 0, 0};
        int32_t offset = 0;
        for (int i = 0; i < kColumns; ++i) {
            descriptor_.dataTypes[i] = types[i];
            descriptor_.byteSizes[i] = sizes[i];
            descriptor_.checkCodes[i] = checks[i];
            descriptor_.unitCodes[i] = units[i];
            descriptor_.widths[i] = 10;
            offset += sizes[i];
        }
        // Plain sum of the sizes with no padding: 4 + 8 + 4 + 4 + 4 + 8 + 0 = 32 bytes, within the
        // 64 of the buffer.
        descriptor_.rowSize = offset;
        // Has to come before the writes below, which reach their cells through the descriptor.
        SetMaskValues(descriptor_, buffer_);
        Write<int32_t>(kInteger, 5);
        Write<double>(kReal, 1.5);
        Write<int32_t>(kRadioA, 1);
    }
    // The dialogs are locals of the test bodies, so they are already destroyed when the buffer is
    // detached here.
    void TearDown() override {
        SetMaskValues(descriptor_, nullptr);
        SetMaskRoutines(10075, previous_);
    }

    // Rows and columns count from 1 in MaskCellAddress while the enum counts from 0, hence the +
    // 1. The bytes are copied because a packed row need not align its cells: the double follows a
    // 4-byte integer.
    template <typename T> T Read(int column) {
        T value;
        std::memcpy(&value, MaskCellAddress(descriptor_, 1, column + 1), sizeof value);
        return value;
    }
    template <typename T> void Write(int column, T value) {
        std::memcpy(MaskCellAddress(descriptor_, 1, column + 1), &value, sizeof value);
    }

    // Opens the form without blocking and waits until it has the focus.
    std::unique_ptr<CDOCDlgInputDlg> Open(int32_t flags = kMaskWizardClear) {
        auto dialog = std::make_unique<CDOCDlgInputDlg>(descriptor_, flags, nullptr);
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(dialog->Create());
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }
    // Edits have the id 2000 + column. Gives null where there is no such control or it is not a
    // line edit.
    QLineEdit* Edit(CDOCDlgInputDlg& dialog, int column) {
        return qobject_cast<QLineEdit*>(dialog.GetDlgItem(2000 + column));
    }
    // Types text into a field (replacing its text) and leaves it with Tab.
    void Enter(CDOCDlgInputDlg& dialog, int column, const char* text) {
        QLineEdit* edit = Edit(dialog, column);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        // Lets events queued by leaving the field run, so that the caller sees the final focus and
        // buffer.
        QCoreApplication::processEvents();
    }

    MaskDescriptor descriptor_;
    MaskRoutines previous_{};
    alignas(8) uint8_t buffer_[64] = {};
};

TEST_F(RecordFormTest, LaysOutOneControlPerColumnAndShowsTheValues) {
    auto dialog = Open();
    EXPECT_EQ(Edit(*dialog, kInteger)->text(), "5");
    EXPECT_EQ(Edit(*dialog, kReal)->text(), "1.50");
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(dialog->GetDlgItem(2040 + kRadioA))->isChecked());
    // Its cell was never written and is still 0 from the buffer's initializer.
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(dialog->GetDlgItem(2040 + kRadioB))->isChecked());
    EXPECT_NE(dialog->GetDlgItem(2020 + kCheck), nullptr);
    // A column without bytes has its label and no edit.
    EXPECT_EQ(dialog->GetDlgItem(2000 + kNoEdit), nullptr);
    // Ids are grouped by kind, each offset by the column: 2000 edits, 2020 check boxes, 2040 radio
    // buttons, 2060 labels.
    EXPECT_NE(dialog->GetDlgItem(2060 + kNoEdit), nullptr);
    EXPECT_EQ(dialog->focusWidget(), Edit(*dialog, kInteger));
}

TEST_F(RecordFormTest, IntegerWithTrailingLettersKeepsTheFocusSelectedWholeAndTheNextValueReplacesIt) {
    auto dialog = Open();
    Enter(*dialog, kInteger, "12ab");
    QLineEdit* edit = Edit(*dialog, kInteger);
    EXPECT_EQ(dialog->focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), "12ab");
    EXPECT_EQ(edit->selectionStart(), 0);
    // The leading 12 is not taken from the refused text: the cell keeps its starting value.
    EXPECT_EQ(Read<int32_t>(kInteger), 5);
    // Typed straight after the refusal, the value replaces the refused text.
    QTest::keyClicks(edit, "34");
    QTest::keyClick(edit, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(Read<int32_t>(kInteger), 34);
}

struct RealCase {
    const char* typed;
    bool accepted;
    double stored;               // when accepted
    const char* shown = nullptr; // the field's text afterwards, when accepted
};

class RealEntryTest : public RecordFormTest, public ::testing::WithParamInterface<RealCase> {};

TEST_P(RealEntryTest, StoresTheTypedValueOrRefusesTheEntry) {
    const RealCase& entry = GetParam();
    auto dialog = Open();
    Enter(*dialog, kReal, entry.typed);
    QLineEdit* edit = Edit(*dialog, kReal);
    if (entry.accepted) {
        // Exact comparison: 1.23456 is shown as 1.23, yet the cell must hold the typed number and
        // not the rounded text.
        EXPECT_EQ(Read<double>(kReal), entry.stored);
        EXPECT_EQ(edit->text().toStdString(), entry.shown);
        EXPECT_NE(dialog->focusWidget(), edit);
    } else {
        // A refused entry leaves the value written by SetUp.
        EXPECT_DOUBLE_EQ(Read<double>(kReal), 1.5);
        EXPECT_EQ(dialog->focusWidget(), edit);
        // Selected whole, whatever the fault.
        EXPECT_EQ(edit->selectedText(), edit->text());
    }
}

// Two decimals are the normal display, but -0.004 would read as zero that way and so keeps its
// digits. Refused are non-finite words, 1e999 because it exceeds the range of a double, trailing
// characters, a decimal comma and a blank entry; a leading space or plus sign is accepted.
INSTANTIATE_TEST_SUITE_P(Entries, RealEntryTest,
                         ::testing::Values(RealCase{"1.23456", true, 1.23456, "1.23"},
                                           RealCase{" 2.5", true, 2.5, "2.50"},
                                           RealCase{"+3", true, 3.0, "3.00"},
                                           // Below the shown decimals: kept, and shown with its digits.
                                           RealCase{"0.000314", true, 0.000314, "0.000314"},
                                           RealCase{"-0.004", true, -0.004, "-0.004"},
                                           RealCase{"3.14159e-7", true, 3.14159e-7, "3.14159e-07"},
                                           RealCase{"0", true, 0.0, "0.00"}, RealCase{"nan", false, 0},
                                           RealCase{"inf", false, 0}, RealCase{"-inf", false, 0},
                                           RealCase{"1e999", false, 0}, RealCase{"4.5x", false, 0},
                                           RealCase{"1,5", false, 0}, RealCase{" ", false, 0}));

TEST_F(RecordFormTest, EnterMovesOnStoringTheValue) {
    auto dialog = Open();
    QLineEdit* edit = Edit(*dialog, kInteger);
    edit->selectAll();
    QTest::keyClicks(edit, "42");
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Return pressed in a field acts like leaving it and must not trigger a closing button.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(GetDlgCtrlID(dialog->focusWidget()), 2000 + kReal);
    EXPECT_EQ(Read<int32_t>(kInteger), 42);
}

TEST_F(RecordFormTest, RadioClearsItsGroupAndCheckBoxStoresItsState) {
    auto dialog = Open();
    auto* radio = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(2040 + kRadioB));
    // Clicks near the left edge at mid-height, where the indicator is; the default point is the
    // widget's centre, which can fall outside the part that reacts.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    // Choosing B must also rewrite A's cell, which SetUp had set to 1, so the record never holds
    // two chosen options.
    EXPECT_EQ(Read<int32_t>(kRadioA), 0);
    EXPECT_EQ(Read<int32_t>(kRadioB), 1);
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(dialog->GetDlgItem(2040 + kRadioA))->isChecked());
    auto* box = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(2020 + kCheck));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_EQ(Read<int32_t>(kCheck), 1);
}

TEST_F(RecordFormTest, TextFieldStoresAtMostItsSizeLessOne) {
    auto dialog = Open();
    Enter(*dialog, kText, "abcdefghij");
    // The cell has 8 bytes: seven characters and the terminator, so "abcdefghij" is cut after "g".
    EXPECT_STREQ(reinterpret_cast<const char*>(MaskCellAddress(descriptor_, 1, kText + 1)), "abcdefg");
}

struct ButtonCase {
    int32_t flags;
    int button;
    int result;
};

class FormButtonTest : public RecordFormTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(FormButtonTest, ClosesWithTheButtonsResultKeepingATypedValue) {
    const ButtonCase& entry = GetParam();
    auto dialog = Open(entry.flags);
    QLineEdit* edit = Edit(*dialog, kInteger);
    edit->selectAll();
    QTest::keyClicks(edit, "7");
    // No Tab is sent first: the 7 is still being edited when the button is clicked, so closing has
    // to store it.
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog->GetDlgItem(entry.button)), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), entry.result);
    // For the cancelling buttons only the result is checked; what the buffer then holds is left
    // open.
    if (entry.result != kMaskButtonCancel) {
        EXPECT_EQ(Read<int32_t>(kInteger), 7);
    }
}

// Rows with kMaskWizardClear use the single form's buttons, the others the wizard's. Hence two
// cancelling buttons, 1005 and 1009, with the same result, and 1010 closing with the same result
// as 1004.
INSTANTIATE_TEST_SUITE_P(Rows, FormButtonTest,
                         ::testing::Values(ButtonCase{kMaskWizardClear, 1004, kMaskButtonOk},
                                           ButtonCase{kMaskWizardClear, 1005, kMaskButtonCancel},
                                           ButtonCase{kMaskBackEnabled, 1006, kMaskButtonBack},
                                           ButtonCase{kMaskNextEnabled, 1007, kMaskButtonNext},
                                           ButtonCase{kMaskFinishEnabled, 1008, kMaskButtonFinish},
                                           ButtonCase{0, 1009, kMaskButtonCancel},
                                           ButtonCase{kMaskWizardClear | kMaskPrintRow, 1010, kMaskButtonOk},
                                           ButtonCase{kMaskWizardClear | kMaskUpdateRow, 1012,
                                                      kMaskButtonFormUpdate}));

TEST_F(RecordFormTest, RecordWithErrorsKeepsTheFormOpen) {
    auto dialog = Open();
    // 13 is a valid integer, so the field itself accepts it; it is the record check installed in
    // SetUp that objects when OK is clicked.
    Enter(*dialog, kInteger, "13");
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog->GetDlgItem(1004)), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Edit(*dialog, kInteger)->text(), "13");
}

TEST_F(RecordFormTest, WizardButtonsFollowTheirFlags) {
    // Without kMaskWizardClear the form shows the wizard's buttons. Back and Finish still exist
    // but are disabled, and the single form's OK exists but is hidden.
    auto dialog = Open(kMaskNextEnabled);
    EXPECT_FALSE(dialog->GetDlgItem(1006)->isEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(1007)->isEnabled());
    EXPECT_FALSE(dialog->GetDlgItem(1008)->isEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(1009)->isVisible());
    EXPECT_FALSE(dialog->GetDlgItem(1004)->isVisible());
}

} // namespace

} // namespace record_form_dialog_test
