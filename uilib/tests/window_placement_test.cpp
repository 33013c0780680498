/*
 * Checks that a window's placement survives being saved to the settings cache and loaded again,
 * and that a rectangle off the screen is refused or moved. Some tests work on the record alone,
 * storing one and loading it over known defaults; others pass real widgets through the save and
 * restore functions. Only the dialog test flushes to the file and empties the cache in between.
 * The last test covers the binary archive form and its errors.
 */
#include "uilib/window_placement.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/ui/archive.h"
#include "platform/ui/profile.h"
#include "uilib/profile_cache.h"

namespace window_placement_test {

namespace {

class WindowPlacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
        LVProfileSections().RemoveAll();
        platform::SetProfileKey("Velbo Software", "PXR");
    }
    void TearDown() override { LVProfileSections().RemoveAll(); }
    // Writes to the cache without a flush, which is enough for a load in the same test; the fields
    // not passed here are saved as 0.
    static void Store(const QString& section, const RECT& r, int32_t showCmd) {
        LVWindowPlacement p;
        p.showCmd = static_cast<uint32_t>(showCmd);
        p.rcNormalPosition = r;
        p.Save(section);
    }

    QTemporaryDir dir_;
};

LVWindowPlacement Defaults() {
    LVWindowPlacement p;
    // SW_SHOW and the 100 by 200 rectangle differ from what the tests store, so a result shows
    // whether the caller's values or the stored ones won.
    p.showCmd = SW_SHOW;
    p.rcNormalPosition = {10, 20, 110, 220};
    return p;
}

TEST_F(WindowPlacementTest, AFirstRunKeepsTheCallersPlacement) {
    LVWindowPlacement p = Defaults();
    LVLoadWindowPlacement(p, "MainDOC");
    EXPECT_EQ(p.length, 44u);
    EXPECT_EQ(p.showCmd, static_cast<uint32_t>(SW_SHOW));
    EXPECT_EQ(p.rcNormalPosition.right, 110);
}

// A stored rectangle that meets the screen applies, moved inside the screen as far as it fits; one
// that does not leaves the caller's.
TEST_F(WindowPlacementTest, StoredRectanglesApplyOnlyWhileTheyMeetThePrimaryScreen) {
    const QRect screen = platform::PrimaryScreenRect();
    struct Case {
        const char* what;
        RECT stored;
        bool applied;
        int32_t left; // where it applies
        int32_t top;
    };
    // The expected positions take the screen to start at 0,0. On a screen 1920 wide, the one-pixel
    // case runs from 1919 to 2320, is 401 wide and moves to 1920 - 401 = 1519. The case starting
    // at 1920 shares no pixel, because right edges are exclusive.
    const Case cases[] = {
        {"inside", {5, 6, 300, 200}, true, 5, 6},
        {"one pixel overlap at the right",
         {screen.width() - 1, 0, screen.width() + 400, 300},
         true,
         screen.width() - 401,
         0},
        {"partly above the screen", {30, -100, 430, 200}, true, 30, 0},
        {"wholly right of the screen", {screen.width(), 0, screen.width() + 400, 300}, false, 10, 20},
        {"wholly above the screen", {0, -500, 400, 0}, false, 10, 20},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString section = QString("Case%1").arg(n++);
        Store(section, c.stored, SW_SHOWMAXIMIZED);
        LVWindowPlacement p = Defaults();
        LVLoadWindowPlacement(p, section);
        EXPECT_EQ(p.rcNormalPosition.left, c.left) << c.what;
        EXPECT_EQ(p.rcNormalPosition.top, c.top) << c.what;
        // Moving a rectangle must not resize it; 100 is the width from Defaults, 110 - 10.
        EXPECT_EQ(p.rcNormalPosition.right - p.rcNormalPosition.left,
                  c.applied ? c.stored.right - c.stored.left : 100)
            << c.what;
        // The show command goes with the rectangle: when the rectangle is dropped, the stored
        // maximised state must not remain.
        EXPECT_EQ(p.showCmd, static_cast<uint32_t>(c.applied ? SW_SHOWMAXIMIZED : SW_SHOW)) << c.what;
    }
}

TEST_F(WindowPlacementTest, TheHideFlagHidesWhateverWasStored) {
    Store("MainDOC", {5, 6, 300, 200}, SW_SHOWMAXIMIZED);
    LVWindowPlacement p = Defaults();
    LVLoadWindowPlacement(p, "MainDOC", TRUE);
    EXPECT_EQ(p.showCmd, static_cast<uint32_t>(SW_HIDE));
}

TEST_F(WindowPlacementTest, ADialogGetsItsSizeBackAfterARestart) {
    QWidget parent;
    parent.resize(600, 500);
    // The parent owns this widget and the second one below and deletes both, so the test does not.
    auto* dialog = new QWidget(&parent);
    dialog->setGeometry(30, 40, 250, 150);
    LVSaveWindowPlacement("TSLTable", dialog);
    ASSERT_TRUE(LVFlushProfile());
    LVProfileSections().RemoveAll();
    platform::SetProfileKey("Velbo Software", "PXR");

    auto* again = new QWidget(&parent);
    again->setGeometry(0, 0, 100, 100);
    LVWindowPlacement p;
    // The record is filled from the new widget first, because its values serve as defaults for
    // keys that are not stored.
    GetWindowPlacement(again, &p);
    LVRestoreDialogPlacement(p, "TSLTable", again, FALSE);
    EXPECT_EQ(again->geometry(), QRect(30, 40, 250, 150));
}

TEST_F(WindowPlacementTest, AWindowReturnsToItsStoredCornerKeepingItsSize) {
    Store("ErrorWnd", {40, 50, 240, 150}, SW_SHOWNORMAL);
    QWidget window;
    window.resize(300, 200);
    LVWindowPlacement p;
    GetWindowPlacement(&window, &p);
    // The stored rectangle is 200 by 100, but only its corner is used, so the window stays 300 by
    // 200.
    LVRestoreWindowPosition(p, "ErrorWnd", &window, FALSE);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(300, 200));
    // The stored corner is the window's inside, as GetWindowPlacement gives it, not its frame.
    if (platform::CanPlaceTopLevelWindows()) {
        EXPECT_EQ(window.geometry().topLeft(), QPoint(40, 50));
    }
    LVRestoreWindowPosition(p, "ErrorWnd", &window, TRUE);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(WindowPlacementTest, AMaximisedMainWindowKeepsItsNormalRectangle) {
    QWidget window;
    window.setGeometry(60, 70, 320, 240);
    window.show();
    window.showMaximized();
    LVSaveWindowPlacement("Main", &window);
    EXPECT_EQ(LVGetProfileInt("Main", "wp.showCmd", 0), SW_SHOWMAXIMIZED);
    // 320 is the width set before maximising, so the saved rectangle must be the normal one and
    // not the maximised one.
    EXPECT_EQ(LVGetProfileInt("Main", "wp.right", 0) - LVGetProfileInt("Main", "wp.left", 0), 320);
}

TEST_F(WindowPlacementTest, TheArchiveFormIsFortyFourBytesAndAShortOneIsRefused) {
    LVWindowPlacement p = Defaults();
    p.ptMaxPosition = {-1, -2};
    CMemFile file;
    {
        // The inner scope destroys this archive before the file is measured and rewound, so no
        // output can still be waiting in it.
        CArchive out(&file, CArchive::store);
        LVWriteWindowPlacement(out, p);
    }
    ASSERT_EQ(file.GetLength(), 44);
    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    LVWindowPlacement read;
    LVReadWindowPlacement(in, read);
    EXPECT_EQ(read.ptMaxPosition.y, -2);
    EXPECT_EQ(read.rcNormalPosition.bottom, 220);

    // Forty bytes hold ten of the eleven 4-byte fields, so the read fails at the last one,
    // rcNormalPosition.bottom.
    const QByteArray bytes = file.Bytes().left(40);
    CMemFile shortFile(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
    CArchive shortIn(&shortFile, CArchive::load);
    try {
        LVReadWindowPlacement(shortIn, read);
        FAIL() << "no end-of-file error";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    try {
        LVWriteWindowPlacement(shortIn, read);
        FAIL() << "no read-only error";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
}

} // namespace

} // namespace window_placement_test
