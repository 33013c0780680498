// The grid editor's answers to its grid, cell entry, rows appended by "+", and the buttons that
// close it, with the values asserted in the descriptor's buffer.
#include <QAbstractButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "analysis/app/grid_mask_dialog.h"
#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/services/engine_callbacks.h"
#include "platform/ui/profile.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"

namespace grid_mask_dialog_test {

namespace {

// Two columns per row: an editable integer and a double the engine shows read-only (code 200).
class GridMaskTest : public ::testing::Test {
  protected:
    // Builds the descriptor in the order its parts depend on: the profile path first, then the
    // zeroed descriptor, then the columns, and the rows last, since SetRows sizes the buffer from
    // rowSize.
    void SetUp() override {
        // A profile of this test only.
        ASSERT_TRUE(profile_.isValid());
        // QSettings objects that already exist keep their old path, so the path is set before the
        // profile key and before a dialog reads a stored size or direction.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile_.path());
        platform::SetProfileKey("Velbo Software", "PXR");
        // Zeroed as a whole, so a field not set below (options, maxRows, the first column's check
        // code) starts at 0. It also has to come before SetRows, which hands the descriptor to
        // FreeMaskValues before allocating anything.
        std::memset(&descriptor_, 0, sizeof descriptor_);
        descriptor_.maskId = 10075;
        // The mask gets routines that do nothing, so the tests see the dialog's own behaviour. The
        // call returns the routines registered before, which TearDown puts back because the
        // registration outlives the fixture.
        previous_ = SetMaskRoutines(10075, MaskRoutines{[](MaskDescriptor&, const int32_t&) {}, nullptr,
                                                        [](ErrorList&, MaskDescriptor&) {}});
        descriptor_.columns = 2;
        descriptor_.dataTypes[0] = kMaskInt32;
        descriptor_.byteSizes[0] = 4;
        descriptor_.dataTypes[1] = kMaskDouble;
        descriptor_.byteSizes[1] = 8;
        descriptor_.checkCodes[1] = 200;
        descriptor_.unitCodes[1] = -1200;
        descriptor_.widths[0] = descriptor_.widths[1] = 8;
        // One packed row: 4 bytes for the integer and 8 for the double. A test that changes a byte
        // size has to change this sum too, as SetRows allocates rows times this.
        descriptor_.rowSize = 12;
        SetRows(2);
    }
    // Runs after the test body has ended, so the dialog a test holds in a local pointer is already
    // destroyed when the buffer is freed.
    void TearDown() override {
        FreeMaskValues(descriptor_);
        SetMaskRoutines(10075, previous_);
    }
    // Replaces the buffer with one of the given number of rows. Rows and columns count from 1
    // here: row 1 holds 10 and 1.5, row 2 holds 20 and 2.5. The cells are written with memcpy
    // because a double in a packed 12-byte row need not be aligned.
    void SetRows(int32_t rows) {
        FreeMaskValues(descriptor_);
        descriptor_.rows = rows;
        AllocateMaskValues(descriptor_, rows * descriptor_.rowSize);
        for (int32_t row = 1; row <= rows; ++row) {
            const int32_t integer = row * 10;
            const double real = row + 0.5;
            std::memcpy(MaskCellAddress(descriptor_, row, 1), &integer, 4);
            std::memcpy(MaskCellAddress(descriptor_, row, 2), &real, 8);
        }
    }
    // Reads the first column straight from the buffer, not through the dialog, so an assertion on
    // it proves what was stored and not what is shown. The row counts from 1.
    int32_t Integer(int32_t row) {
        int32_t value;
        std::memcpy(&value, MaskCellAddress(descriptor_, row, 1), 4);
        return value;
    }
    // The dialog works on the fixture's own descriptor, so its edits and row counts can be read
    // back there. Options, maximum rows and check codes that a test needs are set before this
    // call.
    std::unique_ptr<CDOCMaskInputDlg> Open(int32_t flags = kMaskWizardClear) {
        auto dialog = std::make_unique<CDOCMaskInputDlg>(descriptor_, flags, nullptr);
        EXPECT_TRUE(dialog->Create());
        return dialog;
    }
    // Puts a question to the dialog as its grid would, with the code in wParam and the cell in
    // lParam. Beyond the returned number, the dialog answers by writing into info, such as the
    // text of a cell or the selection limit of a refused entry.
    static LRESULT Ask(CDOCMaskInputDlg& dialog, int32_t code, LVCellInfo& info) {
        return dialog.WindowProc(WM_LVGRID_NOTIFY, WPARAM(code), reinterpret_cast<LPARAM>(&info));
    }
    static LRESULT Ask(CDOCMaskInputDlg& dialog, int32_t code) {
        return dialog.WindowProc(WM_LVGRID_NOTIFY, WPARAM(code), 0);
    }
    // Row and column count from 0 here, unlike in MaskCellAddress: Text(dialog, 1, 1) shows the
    // cell that SetRows wrote as row 2, column 2.
    static QString Text(CDOCMaskInputDlg& dialog, int32_t row, int32_t column) {
        LVCellInfo info;
        info.row = row;
        info.column = column;
        EXPECT_EQ(Ask(dialog, kLVCellText, info), 1);
        return info.text;
    }

    QTemporaryDir profile_;
    MaskDescriptor descriptor_;
    MaskRoutines previous_{};
};

TEST_F(GridMaskTest, ShowsTheRowsOfTheBufferFormattedInTheirUnits) {
    auto dialog = Open();
    EXPECT_EQ(Ask(*dialog, kLVRowCount), 2);
    EXPECT_EQ(Ask(*dialog, kLVColumnCount), 2);
    // An index from 0, so two rows give 1.
    EXPECT_EQ(Ask(*dialog, kLVLastRow), 1);
    EXPECT_EQ(Text(*dialog, 0, 0), "10");
    EXPECT_EQ(Text(*dialog, 1, 1), "2.50");
    LVCellInfo info;
    info.row = 0;
    info.column = 1;
    EXPECT_EQ(Ask(*dialog, kLVCanEditCell, info), 0);
    info.column = 0;
    EXPECT_EQ(Ask(*dialog, kLVCanEditCell, info), 1);
}

TEST_F(GridMaskTest, FixedRowSetShowsTheMaximumButReadsOnlyRowsTheBufferHolds) {
    // Five rows are shown while the buffer still holds the two rows, 24 bytes, made by SetUp.
    descriptor_.options = kMaskFixedRows;
    descriptor_.maxRows = 5;
    auto dialog = Open();
    EXPECT_EQ(Ask(*dialog, kLVRowCount), 5);
    EXPECT_EQ(Ask(*dialog, kLVLastRow), 4);
    EXPECT_EQ(Text(*dialog, 1, 1), "2.50");
    // Rows 3 and 4 lie beyond the buffer. They have to come back empty, and refuse editing,
    // without their cells being read.
    EXPECT_EQ(Text(*dialog, 3, 1), "");
    EXPECT_EQ(Text(*dialog, 4, 0), "");
    LVCellInfo info;
    info.row = 3;
    EXPECT_EQ(Ask(*dialog, kLVCanEditCell, info), 0);
    EXPECT_EQ(Ask(*dialog, kLVHasAppendButton), 0);
}

// A refused entry leaves the 10 that SetRows put in row 1, which is why the refused cases below
// expect 10.
struct CommitCase {
    const char* typed;
    LRESULT accepted;
    int32_t stored; // row 1's integer afterwards
};

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class GridCommitTest : public GridMaskTest, public ::testing::WithParamInterface<CommitCase> {};

// A refused entry is said in one box, which asks for a whole number of the cell's range, and is
// selected whole in its cell (-1), whatever the fault, so that the value typed next replaces it.
TEST_P(GridCommitTest, StoresWholeNumbersAndSelectsARefusedEntryWhole) {
    const CommitCase& entry = GetParam();
    std::vector<std::string> boxes;
    // The hook answers each box at once, so no box waits for a user. It holds a reference to the
    // local vector and therefore must be replaced by the previous hook before the vector goes out
    // of scope.
    const auto previous = pxr::shell::SetMessageBoxHook([&](const pxr::shell::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return kIdOk;
    });
    auto dialog = Open();
    LVCellInfo info;
    info.row = 0;
    info.column = 0;
    info.text = entry.typed;
    EXPECT_EQ(Ask(*dialog, kLVCommitText, info), entry.accepted);
    pxr::shell::SetMessageBoxHook(previous);
    EXPECT_EQ(Integer(1), entry.stored);
    if (!entry.accepted) {
        EXPECT_EQ(info.limit, -1);
        EXPECT_EQ(boxes, std::vector<std::string>{
                             "Immettere un numero intero compreso tra -2147483648 e 2147483647."});
    } else {
        EXPECT_TRUE(boxes.empty());
    }
}

// Leading blanks are accepted, but trailing letters, an empty text and a decimal comma are not.
// 99999999999 is a whole number, yet it exceeds the 32-bit maximum of 2147483647 and is refused as
// well.
INSTANTIATE_TEST_SUITE_P(Entries, GridCommitTest,
                         ::testing::Values(CommitCase{"7", 1, 7}, CommitCase{"  -3", 1, -3},
                                           CommitCase{"12ab", 0, 10}, CommitCase{"", 0, 10},
                                           CommitCase{"nan", 0, 10}, CommitCase{"99999999999", 0, 10},
                                           CommitCase{"0,5", 0, 10}));

TEST_F(GridMaskTest, TypedRealsKeepTheirDigitsBelowTheShownDecimals) {
    descriptor_.checkCodes[1] = 0; // the real column editable
    auto dialog = Open();
    CLVGridWnd* grid = dialog->Grid();
    const struct {
        const char* typed;
        double stored;
        const char* shown;
    } cases[] = {
        {"0.000314", 0.000314, "0.000314"}, {"1.23456", 1.23456, "1.23"}, {"-0.004", -0.004, "-0.004"}};
    // Two decimals are shown unless they would leave nothing of the number: 1.23456 shows as 1.23,
    // while 0.000314 and -0.004 would both round to zero and show their own digits instead.
    for (const auto& entry : cases) {
        grid->SetCurrentCell(0, 1);
        ASSERT_TRUE(grid->StartEdit());
        // With the old text selected, the first key replaces it; otherwise the digits would be
        // added to the value already in the cell.
        grid->m_editor->selectAll();
        QTest::keyClicks(grid->m_editor, entry.typed);
        QTest::keyClick(grid->m_editor, Qt::Key_Return);
        double stored = 0;
        std::memcpy(&stored, MaskCellAddress(descriptor_, 1, 2), 8);
        // Compared exactly and not within a tolerance, so storing the rounded text shown in the
        // cell would fail for 1.23456.
        EXPECT_EQ(stored, entry.stored) << entry.typed;
        EXPECT_EQ(Text(*dialog, 0, 1), entry.shown) << entry.typed;
    }
}

TEST_F(GridMaskTest, RefusedEntryKeepsTheEditorAndTheDialogOpen) {
    auto dialog = Open();
    CLVGridWnd* grid = dialog->Grid();
    grid->SetCurrentCell(0, 0);
    ASSERT_TRUE(grid->StartEdit());
    grid->m_editor->setText("12ab");
    QTest::keyClick(grid->m_editor, Qt::Key_Return);
    EXPECT_EQ(grid->m_editor->selectedText(), "12ab");
    // OK tries to commit the open editor first. The text is still refused, so the dialog must
    // neither close nor touch the stored 10.
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog->GetDlgItem(1)), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Integer(1), 10);
    // Typed over the refused text, the value replaces it whole.
    QTest::keyClicks(grid->m_editor, "12");
    EXPECT_EQ(grid->m_editor->text(), "12");
    // No Return was pressed after 12, so this click alone has to commit the open editor before the
    // dialog closes.
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog->GetDlgItem(1)), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Integer(1), 12);
}

// A number the field's check refuses (here one not greater than zero) is selected whole in its
// cell after its box, so that the value typed next replaces it and is the value kept.
TEST_F(GridMaskTest, AValueTheFieldsCheckRefusesIsSelectedWholeAndTheNextValueReplacesIt) {
    descriptor_.checkCodes[0] = 102;
    std::vector<std::string> boxes;
    const auto previous = pxr::shell::SetMessageBoxHook([&](const pxr::shell::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return kIdOk;
    });
    auto dialog = Open();
    CLVGridWnd* grid = dialog->Grid();
    grid->SetCurrentCell(0, 0);
    ASSERT_TRUE(grid->StartEdit());
    grid->m_editor->selectAll();
    // -5 is a valid whole number in range, so it passes the parsing and is stopped by the check
    // code alone.
    QTest::keyClicks(grid->m_editor, "-5");
    QTest::keyClick(grid->m_editor, Qt::Key_Return);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(grid->m_editing);
    EXPECT_EQ(grid->m_editor->selectedText(), "-5");
    // Typed without selecting first: only the selection left by the refusal makes the cell 7 and
    // not -57.
    QTest::keyClicks(grid->m_editor, "7");
    QTest::keyClick(grid->m_editor, Qt::Key_Return);
    pxr::shell::SetMessageBoxHook(previous);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Integer(1), 7);
}

TEST_F(GridMaskTest, StoredSizeIsUsedOnlyWhenLargerThanTheComputedOne) {
    // Measured while the profile holds no size. The temporary dialog is destroyed at the end of
    // this statement, before the sizes below are written.
    const QSize computed = Open()->size();
    // One dimension is stored smaller and the other larger, to show that each is judged by itself:
    // the width stays as computed and the height grows by 40.
    platform::WriteProfileInt("MKInput#10075", "Width", computed.width() - 50);
    platform::WriteProfileInt("MKInput#10075", "Height", computed.height() + 40);
    auto dialog = Open();
    EXPECT_EQ(dialog->size(), QSize(computed.width(), computed.height() + 40));
    dialog->resize(computed.width() + 70, computed.height() + 40);
    // The size is saved on Cancel too, unlike the move direction, which is kept only on OK.
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog->GetDlgItem(1005)), Qt::LeftButton);
    EXPECT_EQ(platform::GetProfileInt("MKInput#10075", "Width", 0), computed.width() + 70);
}

TEST_F(GridMaskTest, MoveDirectionIsKeptOnlyWhenTheTableIsConfirmed) {
    platform::WriteProfileInt("MKInput", "Priority", 0);
    // Cancel comes first on purpose: it must leave the 0 written above, whereas after OK the
    // stored value would already be 1.
    for (int button : {1005, 1}) {
        auto dialog = Open();
        dialog->WindowProc(WM_COMMAND, MAKEWPARAM(1423, BN_CLICKED), 0);
        QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog->GetDlgItem(button)), Qt::LeftButton);
        EXPECT_EQ(platform::GetProfileInt("MKInput", "Priority", -1), button == 1 ? 1 : 0);
    }
}

// While a cell is edited the direction radios show a whole down arrow and a whole right arrow
// beside their indicators, whatever fonts the system has.
TEST_F(GridMaskTest, DirectionRadiosShowWholeDownAndRightArrows) {
    auto dialog = Open();
    // Tells the dialog that a cell editor is open, the state in which the radios are visible.
    Ask(*dialog, kLVEditorShown);
    for (const bool right : {false, true}) {
        auto* radio = qobject_cast<QRadioButton*>(dialog->GetDlgItem(right ? 1423 : 1422));
        ASSERT_NE(radio, nullptr);
        EXPECT_TRUE(radio->isVisible());
        EXPECT_GE(radio->width(), radio->sizeHint().width()) << "nothing of it is cut off";
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        option.icon = radio->icon();
        option.iconSize = radio->iconSize();
        // The contents rectangle leaves out the round indicator, whose dark outline would
        // otherwise be counted as part of the arrow.
        const QRect contents = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        const QImage picture = radio->grab().toImage();
        // The dark pixels beside the indicator: the arrow.
        QRect ink;
        // Uniting a null rectangle with a pixel gives that pixel, so ink ends as the bounding box
        // of the dark pixels.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = std::max(0, contents.left()); x < picture.width(); ++x)
                if (qGray(picture.pixel(x, y)) < 100) ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty()) << "an arrow is drawn";
        // The font height serves as the scale, so the limits hold for any font. With a height of
        // 16 the arrow must be at least 8 long, and if it is 8 across, longer than 8 * 5 / 4 = 10.
        const int side = radio->fontMetrics().height();
        const int along = right ? ink.width() : ink.height();
        const int across = right ? ink.height() : ink.width();
        EXPECT_GE(along, side / 2) << right;
        EXPECT_GT(along, across * 5 / 4) << right << " points " << (right ? "right" : "down");
        // Ink in the last column, width - 1, could mean that the arrow's tip was cut off there.
        EXPECT_LT(ink.right(), picture.width() - 1) << "the arrow ends inside the radio";
    }
}

TEST_F(GridMaskTest, AppendButtonAddsRowsUpToTheMaximumOnly) {
    descriptor_.maxRows = 3;
    auto dialog = Open();
    EXPECT_EQ(Ask(*dialog, kLVHasAppendButton), 1);
    dialog->WindowProc(WM_COMMAND, MAKEWPARAM(kLVAppendButtonId, BN_CLICKED), 0);
    EXPECT_EQ(descriptor_.rows, 3);
    // The buffer has to grow from two rows to three, and the rows already in it must keep their
    // values.
    EXPECT_EQ(Integer(1), 10);
    EXPECT_EQ(Integer(2), 20);
    EXPECT_EQ(Ask(*dialog, kLVHasAppendButton), 0);
    // Sent although the button is no longer offered: the command itself has to hold the maximum.
    dialog->WindowProc(WM_COMMAND, MAKEWPARAM(kLVAppendButtonId, BN_CLICKED), 0);
    EXPECT_EQ(descriptor_.rows, 3);
}

TEST_F(GridMaskTest, DeletingPastTheLastRowChangesNothing) {
    auto dialog = Open();
    // DeleteRow counts from 0, so 5 is past both rows. Deleting row 0 afterwards moves the second
    // row up, and its 20 is then read as row 1.
    dialog->DeleteRow(5);
    EXPECT_EQ(descriptor_.rows, 2);
    dialog->DeleteRow(0);
    EXPECT_EQ(descriptor_.rows, 1);
    EXPECT_EQ(Integer(1), 20);
}

struct GridButtonCase {
    int32_t flags;
    int button;
    int32_t result;
};

class GridButtonTest : public GridMaskTest, public ::testing::WithParamInterface<GridButtonCase> {};

TEST_P(GridButtonTest, ClosesWithTheButtonsResult) {
    const GridButtonCase& entry = GetParam();
    auto dialog = Open(entry.flags);
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog->GetDlgItem(entry.button)), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), entry.result);
    // The pressed button is checked in the descriptor only for the results other than Cancel.
    if (entry.result != kMaskButtonCancel) {
        EXPECT_EQ(descriptor_.pressedButton, entry.result);
    }
}

// Each button is paired with the flags its dialog is opened with. Buttons 1005 and 1009 both end
// in the Cancel result, the second in a dialog opened with no flags.
INSTANTIATE_TEST_SUITE_P(Rows, GridButtonTest,
                         ::testing::Values(GridButtonCase{kMaskWizardClear, 1, kMaskButtonOk},
                                           GridButtonCase{kMaskWizardClear, 1005, kMaskButtonCancel},
                                           GridButtonCase{kMaskBackEnabled, 1006, kMaskButtonBack},
                                           GridButtonCase{kMaskNextEnabled, 1007, kMaskButtonNext},
                                           GridButtonCase{kMaskFinishEnabled, 1008, kMaskButtonFinish},
                                           GridButtonCase{0, 1009, kMaskButtonCancel},
                                           GridButtonCase{kMaskWizardClear | kMaskUpdateRow, 1013,
                                                          kMaskButtonUpdate}));

} // namespace

} // namespace grid_mask_dialog_test
