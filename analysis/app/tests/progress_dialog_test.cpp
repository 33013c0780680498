// The progress window as a calculation drives it: open, updates, cancel, close, and the input
// of other windows held back until the calculation ends.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include "analysis/app/progress_dialog.h"

namespace progress_dialog_test {

namespace {

// One call of the engine entry.
int32_t Progress(const char* text, int32_t position, int32_t code) {
    // Starts at a value the tests never expect from a handled update: a result of -1 means the
    // call left the flag alone, while 0 or 1 was written by it.
    int32_t cancel = -1;
    DOCProgress(text, position, code, cancel);
    return cancel;
}

// Needs an open window: ProgressWindow() is null once code 3 has closed it, and the lookup would
// go through that null pointer.
QAbstractButton* CancelButton() {
    return qobject_cast<QAbstractButton*>(pxr::shell::ProgressWindow()->GetDlgItem(1007));
}

class ProgressDialogTest : public ::testing::Test {
  protected:
    // The window is shared by the whole process, so one left open by a test, even by a failed
    // ASSERT, would reach the next. Closing again when none is open does no harm.
    void TearDown() override { Progress("", 0, 3); }
};

TEST_F(ProgressDialogTest, OpensCaptionedWithTheCancelButtonOnlyWhenAsked) {
    for (int32_t code : {0, 1}) {
        Progress("Mesh", 0, code);
        CDOCProgressDlg* window = pxr::shell::ProgressWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), "Mesh");
        EXPECT_EQ(CancelButton()->isVisible(), code == 1);
        Progress("", 0, 3);
        EXPECT_EQ(pxr::shell::ProgressWindow(), nullptr);
    }
}

TEST_F(ProgressDialogTest, UpdateShowsPositionAndTextAndAcceptedCharacters) {
    Progress("Analisi termica", 0, 1);
    // The engine's text is in single-byte characters: \xb0 is the degree sign in Latin-1, and the
    // label must show it as the same character as the UTF-8 literal below.
    EXPECT_EQ(Progress("Calcolo temperatura \xb0", 40, 2), 0);
    CDOCProgressDlg* window = pxr::shell::ProgressWindow();
    EXPECT_EQ(window->findChild<QProgressBar*>()->value(), 40);
    EXPECT_EQ(qobject_cast<QLabel*>(window->GetDlgItem(1010))->text(), QString::fromUtf8("Calcolo temperatura °"));
}

TEST_F(ProgressDialogTest, WithoutCancelButtonTheFlagStaysZeroEvenOnEsc) {
    Progress("Mesh", 0, 0);
    // Esc closes an ordinary QDialog; here it must neither hide the window nor raise the flag.
    QTest::keyClick(pxr::shell::ProgressWindow(), Qt::Key_Escape);
    EXPECT_EQ(Progress("Calcolo mesh", 50, 2), 0);
    EXPECT_NE(pxr::shell::ProgressWindow(), nullptr);
    EXPECT_TRUE(pxr::shell::ProgressWindow()->isVisible());
}

TEST_F(ProgressDialogTest, ClickOnCancelIsSeenAtTheNextUpdateAndStays) {
    Progress("Domini Nz,Mx,My", 0, 1);
    EXPECT_EQ(Progress("1", 10, 2), 0);
    QTest::mouseClick(CancelButton(), Qt::LeftButton);
    EXPECT_EQ(pxr::shell::ProgressWindow()->CancelFlag(), 1);
    // The click set the flag in the window; each later update hands it back, and none resets it.
    EXPECT_EQ(Progress("2", 20, 2), 1);
    EXPECT_EQ(Progress("3", 30, 2), 1);
}

TEST_F(ProgressDialogTest, UnknownCodesAndUpdatesWithoutWindowChangeNothing) {
    EXPECT_EQ(Progress("x", 10, 2), 0);
    Progress("x", 0, 3);
    EXPECT_EQ(pxr::shell::ProgressWindow(), nullptr);
    Progress("Mesh", 0, 1);
    Progress("Calcolo mesh", 30, 2);
    CDOCProgressDlg* window = pxr::shell::ProgressWindow();
    // Code 7 is ignored whole: the flag keeps its -1, and neither 90 nor "altro" replaces the 30
    // and the text of the update before.
    EXPECT_EQ(Progress("altro", 90, 7), -1);
    EXPECT_EQ(pxr::shell::ProgressWindow(), window);
    EXPECT_EQ(window->findChild<QProgressBar*>()->value(), 30);
    EXPECT_EQ(qobject_cast<QLabel*>(window->GetDlgItem(1010))->text(), "Calcolo mesh");
}

TEST_F(ProgressDialogTest, OtherInputAndPostedCommandsWaitUntilTheWindowCloses) {
    QWidget main;
    QLineEdit* edit = new QLineEdit(&main);
    main.show();
    pxr::shell::SetProgressOwner(&main);
    Progress("Mesh", 0, 1);
    edit->setFocus();
    // These keys must be held, not dropped: the field is still empty after two updates and reads
    // "ab" after the close.
    QTest::keyClicks(edit, "ab");
    struct Recorder : CWnd {
        using CWnd::CWnd;
        LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
            received.push_back(message);
            return 0;
        }
        std::vector<UINT> received;
    };
    auto* recorder = new Recorder(&main);
    recorder->PostMessage(WM_APP + 5);
    Progress("Calcolo mesh", 50, 2);
    Progress("Calcolo mesh", 60, 2);
    EXPECT_EQ(edit->text(), "");
    EXPECT_TRUE(recorder->received.empty());
    Progress("", 0, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), "ab");
    EXPECT_EQ(recorder->received, std::vector<UINT>{WM_APP + 5});
    // main lives on this test's stack, so the owner is cleared before it is destroyed.
    pxr::shell::SetProgressOwner(nullptr);
}

} // namespace

} // namespace progress_dialog_test
