/*
 * Runs the folder browser for real and answers it from a timer. Browse() blocks in a modal loop,
 * so WhenShown must be called before it.
 */
#include "cad/shell/folder_browser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

namespace folder_browser_test {

namespace {

// Acts on the browser once it runs: records what it shows, then accepts or cancels it.
void WhenShown(bool accept, QString& shownFolder, QString& status, CLVBrowseForFolder& browser) {
    // The lambda fills the caller's variables by reference, so they must outlive Browse(); the
    // timer fires inside its event loop.
    QTimer::singleShot(50, [&, accept] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownFolder = dialog->directory().absolutePath();
        status = browser.m_strStatusText;
        // accept() is protected in QFileDialog but public in QDialog; the virtual call still runs
        // the file dialog's own version.
        QDialog* base = dialog;
        accept ? base->accept() : base->reject();
    });
}

TEST(FolderBrowser, OpensOnTheInitialFolderAndReturnsTheChoiceOrNothing) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir("salvataggi"));
    const QString initial = root.path() + "/salvataggi";
    struct Case {
        bool accept;
        QString result;
    };
    for (const Case& c : {Case{true, initial}, Case{false, QString()}}) {
        CLVBrowseForFolder browser("Cartella", initial);
        QString shown, status;
        WhenShown(c.accept, shown, status, browser);
        EXPECT_EQ(browser.Browse(), c.result);
        EXPECT_EQ(shown, initial);
        EXPECT_EQ(status, initial);
        // The window handle must not outlast the window once Browse() has returned.
        EXPECT_EQ(browser.m_hWnd, nullptr);
    }
}

} // namespace

} // namespace folder_browser_test
