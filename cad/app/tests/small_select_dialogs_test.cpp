// The toolbar, window and null-object selection dialogs: what they show from the caller's data
// and what the caller reads back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QMdiArea>
#include <QTest>
#include <memory>
#include <vector>

#include "cad/app/small_select_dialogs.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/shell/cad_resources.h"
#include "cad/views/tests/modal_guard.h"
#include "platform/ui/frame_wnd.h"
#include "testsupport/dialog_test_support.h"

namespace small_select_dialogs_test {

namespace {

using dialogtest::ClickControl;

// Creates the dialog without a modal loop, so control returns to the test, which then clicks the
// boxes itself. The wait matters because mouse input is sent right after.
void Open(CDialog& dialog) {
    ASSERT_TRUE(dialog.Create());
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// The id has to belong to a check box: for another kind of widget the cast yields null, which is
// dereferenced at once.
bool Checked(CDialog& dialog, int id) {
    return qobject_cast<QCheckBox*>(dialog.GetDlgItem(id))->isChecked();
}

TEST(SelectToolbarDlg, BoxesFollowTheirBitsAndOtherBitsSurvive) {
    // Bits 0 to 10 and 12 to 15 are set, giving 0xF7FF. The high group is there to show that bits
    // outside the boxes come back unchanged.
    const uint32_t select = 0x7FF | 0xF000;
    CSelectToolbarDlg dialog(select, 0x6, nullptr);
    Open(dialog);
    EXPECT_TRUE(Checked(dialog, 1587));
    EXPECT_TRUE(Checked(dialog, 1597));
    EXPECT_FALSE(Checked(dialog, 1586)) << "large buttons is bit 0 of the flags";
    ClickControl(dialog, 1587); // "Principale" off
    ClickControl(dialog, 1586); // large buttons on
    ClickControl(dialog, IDOK);
    EXPECT_FALSE(dialog.isVisible());
    // Only bit 0 has gone: 0xF7FF becomes 0xF7FE.
    EXPECT_EQ(dialog.m_nTBUserSelect, (select & ~1u));
    // 0x6 gains bit 0 and becomes 0x7, so bits 1 and 2 pass through untouched.
    EXPECT_EQ(dialog.m_nTBUserFlag, 0x7u);
}

TEST(SelectWindow, ListsTheTitlesPreselectsAndRefusesOkWithoutASelection) {
    QMdiArea area;
    std::vector<CMDIChildWnd*> frames;
    // The order matters: a title's place here is both its index in frames and the row expected in
    // the list.
    for (const char* title : {"Pianta", "Sezione", "Prospetto"}) {
        auto* frame = new CMDIChildWnd;
        frame->setWindowTitle(QString::fromUtf8(title));
        area.addSubWindow(frame);
        frames.push_back(frame);
    }
    {
        CSelectWindow dialog(frames, frames[1], nullptr);
        Open(dialog);
        auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(1499));
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(2)->text(), "Prospetto");
        EXPECT_EQ(list->currentRow(), 1);
        // visualItemRect answers in viewport coordinates, which is why the clicks go to the
        // viewport and not to the list itself.
        const QPoint third = list->visualItemRect(list->item(2)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third);
        // A double click accepts the row and closes the dialog without OK.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.m_pFrame, frames[2]);
    }
    CSelectWindow dialog(frames, nullptr, nullptr);
    Open(dialog);
    auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(1499));
    EXPECT_TRUE(list->selectedItems().isEmpty());
    ClickControl(dialog, IDOK);
    EXPECT_TRUE(dialog.isVisible()) << "OK without a selection does nothing";
    EXPECT_EQ(dialog.m_pFrame, nullptr);
    // The refused OK left the dialog open, so the test ends it itself.
    dialog.EndDialog(IDCANCEL);
}

TEST(SelectWindow, TheWindowListsLastItemBringsTheChosenModuleWindowForward) {
    apptest::RunningApp run;
    ASSERT_TRUE(run.started());
    CCADFrame* first = run.OpenModule("Pianta");
    run.OpenModule("Sezione");
    // The second module must be the active one, or bringing the first forward would prove nothing.
    ASSERT_NE(first, run.frame().ActiveModuleFrame());
    const QString active = run.frame().ActiveModuleFrame()->GetWindowText();
    const QString wanted = first->GetWindowText();
    // Set up before the command is sent, because the dialog runs modally inside SendMessage and
    // has closed by the time that returns.
    modalguard::WhenModal<CSelectWindow>([&](CSelectWindow& dialog) {
        auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(1499));
        ASSERT_EQ(list->count(), 2);
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_EQ(list->currentItem()->text(), active) << "the active window is preselected";
        const QList<QListWidgetItem*> found = list->findItems(wanted, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found.front());
        ClickControl(dialog, IDOK);
    });
    run.frame().SendMessage(WM_COMMAND, 65289, 0);
    run.Idle();
    EXPECT_EQ(run.frame().ActiveModuleFrame(), first);
}

// The non-parametric count is the total less the parametric ones: 5 and 2 give 3, while 2 and 2
// give 0. A box whose count is 0 is disabled.
TEST(CancellaNullDlg, EachBoxCountsItsOwnNullObjectsOnce) {
    InstallCADResourceStrings();
    struct Case {
        int32_t total, parametric;
        const char* nonParametricText;
        const char* parametricText;
        bool nonParametricOn, parametricOn;
    } cases[] = {
        {5, 2, "Oggetti nulli non parametrici (3 trovati)", "Oggetti nulli parametrici (2 trovati)", true,
         true},
        {2, 2, "Oggetti nulli non parametrici (0 trovati)", "Oggetti nulli parametrici (2 trovati)", false,
         true},
        {0, 0, "Oggetti nulli non parametrici (0 trovati)", "Oggetti nulli parametrici (0 trovati)", false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        CCancellaNullDlg dialog(c.total, c.parametric, nullptr);
        Open(dialog);
        EXPECT_EQ(GetWindowText(dialog.GetDlgItem(1738)), c.nonParametricText);
        EXPECT_EQ(GetWindowText(dialog.GetDlgItem(1737)), c.parametricText);
        EXPECT_EQ(dialog.GetDlgItem(1738)->isEnabled(), c.nonParametricOn);
        EXPECT_EQ(dialog.GetDlgItem(1737)->isEnabled(), c.parametricOn);
        EXPECT_FALSE(Checked(dialog, 1738));
        // Only an enabled box is clicked. Box 1738 is never touched, so its result must stay 0
        // even where it could have been ticked.
        if (c.parametricOn) ClickControl(dialog, 1737);
        ClickControl(dialog, IDOK);
        EXPECT_EQ(dialog.m_bNonParametric, 0);
        EXPECT_EQ(dialog.m_bParametric, c.parametricOn ? 1 : 0);
    }
}

} // namespace

} // namespace small_select_dialogs_test
