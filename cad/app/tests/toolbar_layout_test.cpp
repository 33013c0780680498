// The main window's toolbars: which are shown for which module window, the layout the user
// arranged kept in the profile and restored by the next start of the program, the change of
// button size, and the layer box fed from the active module's layers.
#include <QAbstractItemView>
#include <QApplication>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <gtest/gtest.h>

#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_record.h"
#include "cad/views/draw_toolbar.h"
#include "cad/views/layer_box.h"
#include "platform/ui/toolbar.h"

namespace toolbar_layout_test {

namespace {

using apptest::RunningApp;

// Tests toolbar code at three depths: the rectangle text of a layout record, the bars of a running
// main window, and a second process started on the same profile folder. The window tests create
// their own program and usually open a module first, because the kind of the active window decides
// which bars appear. Visibility is compared as a whole, with Shown reading the bars and Bits
// spelling out the expected mask.
struct RectCase {
    const char* text;
    int32_t left, right, top, bottom;
};

TEST(ToolbarRect, IsReadAsLeftRightTopBottom) {
    // A part that is no number reads as 0, missing parts repeat the last one given, and a number
    // too large stops at the 32-bit maximum. So "1,2" gives left 1, right 2, and then 2 for both
    // top and bottom.
    for (const RectCase& c : {RectCase{"10,210,40,70", 10, 210, 40, 70}, RectCase{"-3,+4,x,7", -3, 4, 0, 7},
                              RectCase{"1,2", 1, 2, 2, 2}, RectCase{"5", 5, 5, 5, 5},
                              RectCase{"99999999999,1,1,1", 2147483647, 1, 1, 1}}) {
        ToolbarLayoutRecord record;
        // Set beforehand to show that reading a rectangle that is not empty leaves the floating
        // mark alone.
        record.floating = 1;
        ParseToolbarRect(QString::fromLatin1(c.text), record);
        EXPECT_EQ(record.left, c.left) << c.text;
        EXPECT_EQ(record.right, c.right) << c.text;
        EXPECT_EQ(record.top, c.top) << c.text;
        EXPECT_EQ(record.bottom, c.bottom) << c.text;
        EXPECT_EQ(record.floating, 1) << c.text;
    }
    // The record holds 1, 2, 3, 4 as left, top, right, bottom, while the text puts right second,
    // hence "1,3,2,4".
    ToolbarLayoutRecord record{1, 1, 2, 3, 4, 59419};
    EXPECT_EQ(FormatToolbarRect(record), QString("1,3,2,4"));
    // The record still holds the rectangle and the floating mark from above, so empty text has to
    // clear both.
    ParseToolbarRect(u"", record);
    EXPECT_TRUE(record.EmptyRect());
    EXPECT_EQ(record.floating, 0) << "an empty rectangle is never floating";
}

std::vector<bool> Shown(CMainFrame& frame) {
    std::vector<bool> shown;
    for (int i = 0; i < kToolbarCount; ++i)
        shown.push_back(frame.ToolBar(i)->isVisible());
    return shown;
}

// Bit i stands for toolbar i, the same index that Shown uses, so the two vectors can be compared
// directly.
std::vector<bool> Bits(uint32_t mask) {
    std::vector<bool> bits;
    for (int i = 0; i < kToolbarCount; ++i)
        bits.push_back(((mask >> i) & 1u) != 0);
    return bits;
}

TEST(Toolbars, AFirstStartDocksTheChosenBarsOfADrawingWindowAtTheTop) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    EXPECT_EQ(Shown(run.frame()), Bits(1)) << "no module window: the main bar alone";
    run.OpenModule("Pianta");
    // 0x4BF has bits 0 to 5, 7 and 10 set: bars 6, 8 and 9 stay hidden.
    EXPECT_EQ(Shown(run.frame()), Bits(0x4BF));
    for (int i = 0; i < kToolbarCount; ++i) {
        if (!run.frame().ToolBar(i)->isVisible()) continue;
        EXPECT_FALSE(run.frame().ToolBar(i)->isFloating()) << i;
        EXPECT_EQ(run.frame().toolBarArea(run.frame().ToolBar(i)), Qt::TopToolBarArea) << i;
        EXPECT_TRUE(run.frame().ToolbarPlaced(i)) << i;
    }
    // The flyouts of the editing and insertion bars.
    EXPECT_EQ(run.frame().ToolBar(1)->FlyoutCommands(), (std::vector<UINT>{33113, 33100, 33101}));
    EXPECT_EQ(run.frame().ToolBar(1)->FlyoutResources(), (std::vector<UINT>{147, 246, 248}));
    EXPECT_EQ(run.frame().ToolBar(2)->FlyoutCommands(),
              (std::vector<UINT>{33102, 33103, 33104, 33105, 33106, 33107, 33108, 33109, 33110, 33114}));
    EXPECT_NE(run.frame().ToolBar(10)->LayerBox(), nullptr);
    EXPECT_EQ(run.frame().ToolBar(4)->windowTitle(), QString("Zoom"));
}

TEST(Toolbars, TheProgrammingBarsShowOnlyInProcessWindowsAndOnlyWhenChosen) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CCADFrame* process = run.OpenModule("Calcolo", 10301);
    ASSERT_NE(process, nullptr);
    // A process window alone is not enough: the user's selection must also include bars 8 and 9.
    EXPECT_FALSE(run.frame().ToolBar(8)->isVisible());
    EXPECT_FALSE(run.frame().ToolBar(9)->isVisible());
    run.frame().m_nTBUserSelect = 0x7FF;
    // Writing the selection mask does not move any bar by itself; request 0 of this message makes
    // the frame apply it.
    run.frame().SendMessage(WM_CAD_TOOLBARS, 0, 0);
    EXPECT_EQ(Shown(run.frame()), Bits(0x7FF));
    run.OpenModule("Pianta");
    // The selection is still 0x7FF. The drawing window takes out bars 8 and 9, bits 0x300, which
    // leaves 0x4FF.
    EXPECT_EQ(Shown(run.frame()), Bits(0x4FF)) << "a drawing window never shows them";
    // Other requests of the message change nothing.
    run.frame().m_nTBUserSelect = 1;
    // Applying the new selection of 1 would leave the main bar alone, so the unchanged mask shows
    // that request 3 was ignored.
    run.frame().SendMessage(WM_CAD_TOOLBARS, 3, 0);
    EXPECT_EQ(Shown(run.frame()), Bits(0x4FF));
}

struct CountCase {
    int count;
    bool read;
};

TEST(Toolbars, TheStoredCountLimitsTheRecordsRead) {
    // A count of n covers records 0 to n - 1: record 3 is read with 4 but not with 3, and record
    // 10 only with 20. A count above the number of stored bars is accepted.
    for (const CountCase& c :
         {CountCase{20, true}, CountCase{0, false}, CountCase{4, true}, CountCase{3, false}}) {
        RunningApp run([&](const std::string&) {
            // The settings object is local to the callback, so its destructor writes the values
            // out before the callback returns.
            QSettings profile(QSettings::IniFormat, QSettings::UserScope, "Pelkari", "Torvelimax");
            profile.setValue("CADToolbar/TBCount", c.count);
            profile.setValue("CADToolbar/TBRect3", "10,210,40,70");
            profile.setValue("CADToolbar/TBDockBarID3", 59421);
            profile.setValue("CADToolbar/TBRect10", "1,2,3,4");
        });
        ASSERT_TRUE(run.started());
        const ToolbarLayoutRecord& record = run.frame().ToolbarLayout(3);
        // The text runs left, right, top, bottom; a record outside the count keeps its zeros, the
        // dock bar included.
        EXPECT_EQ(record.left, c.read ? 10 : 0) << c.count;
        EXPECT_EQ(record.right, c.read ? 210 : 0) << c.count;
        EXPECT_EQ(record.top, c.read ? 40 : 0) << c.count;
        EXPECT_EQ(record.bottom, c.read ? 70 : 0) << c.count;
        EXPECT_EQ(record.dock, c.read ? 59421 : 0) << c.count;
        EXPECT_EQ(run.frame().ToolbarLayout(10).left, c.count > 10 ? 1 : 0) << c.count;
    }
}

// The program as the next start of it meets the profile: a process of its own that opens a
// drawing window and tells where each toolbar is.
struct BarState {
    bool shown = false;
    bool floating = false;
    // A dock bar identifier, compared with constants such as kDockBarLeft.
    int side = 0;
    QPoint at;
};

// Runs the session program on the given folder and parses what it prints. A bar it does not report
// keeps the defaults, hidden and at 0,0, so a failed start shows up in the caller's expectations
// too.
std::vector<BarState> ToolbarsOfANewStart(const std::string& folder) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder));
    // On Unix QSettings looks for the user's INI files under this directory, so the new process
    // reads the profile kept in the folder instead of the one of whoever runs the test.
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(folder + "/config"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    // Error output goes to the test's own, which keeps standard output for the lines parsed below.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(CAD_APP_SESSION_EXE, {"toolbars"});
    EXPECT_TRUE(process.waitForFinished(30000));
    std::vector<BarState> bars(kToolbarCount);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        const QStringList parts = line.split(' ');
        // A line has seven parts: "TOOLBAR 5 1 1 1 300 200" means bar 5, shown, floating, side 1,
        // at 300,200. Other output is passed over.
        if (parts.size() != 7 || parts[0] != "TOOLBAR") continue;
        const int i = parts[1].toInt();
        // The index comes from another process's text and is checked before it is used on the
        // vector.
        if (i < 0 || i >= kToolbarCount) continue;
        bars[static_cast<size_t>(i)] = {parts[2] == "1", parts[3] == "1", parts[4].toInt(),
                                        QPoint(parts[5].toInt(), parts[6].toInt())};
    }
    return bars;
}

TEST(Toolbars, TheArrangedLayoutComesBackInTheNextStartOfTheProgram) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    run.OpenModule("Pianta");
    CMainFrame& frame = run.frame();
    // The user docks "Modifica" on the left, "Zoom" and then "Formato" on a row of its own at
    // the bottom, and pulls "Snap" off as a floating bar.
    frame.addToolBar(Qt::LeftToolBarArea, frame.ToolBar(3));
    // Order matters here: the break applies to the next bar added to the area, so it must come
    // between "Zoom" and "Formato".
    frame.addToolBar(Qt::BottomToolBarArea, frame.ToolBar(4));
    frame.addToolBarBreak(Qt::BottomToolBarArea);
    frame.addToolBar(Qt::BottomToolBarArea, frame.ToolBar(7));
    CCADToolBar* snap = frame.ToolBar(5);
    // The flags turn the bar into a window of its own. Changing them hides a widget in Qt, so it
    // has to be shown again afterwards.
    snap->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    snap->move(300, 200);
    snap->show();
    // The main window lays its bars out while events are processed; positions read earlier would
    // be stale.
    QApplication::processEvents();
    const QRect zoom = frame.ToolBar(4)->geometry();
    const QRect format = frame.ToolBar(7)->geometry();
    // If both bars shared a row here, the later check that "Formato" keeps its own would prove
    // nothing.
    ASSERT_NE(zoom.top(), format.top());
    std::vector<QPoint> before;
    for (int i = 0; i < kToolbarCount; ++i)
        before.push_back(frame.ToolBar(i)->geometry().topLeft());
    // The program ends with its document and saves the layout.
    run.app().m_pCurrentDoc->SetModifiedFlag(FALSE);
    frame.SendMessage(WM_CLOSE);
    // The profile is read, and the second process started, after the program has ended, when the
    // layout has been written.
    run.Exit();
    QSettings profile = run.Profile();
    EXPECT_EQ(profile.value("CADToolbar/TBCount").toInt(), 11);
    EXPECT_EQ(profile.value("CADToolbar/TBDockBarID3").toInt(), kDockBarLeft);
    EXPECT_EQ(profile.value("CADToolbar/TBFloating5").toInt(), 1);
    EXPECT_EQ(profile.value("CADToolbar/TBDockBarID5").toInt(), 1) << "a horizontal floating bar";
    // Only the left edge is compared: the number after it is the right edge, which depends on the
    // bar's width.
    EXPECT_TRUE(profile.value("CADToolbar/TBRect5").toString().startsWith("300,"));

    const std::vector<BarState> bars = ToolbarsOfANewStart(run.folder());
    EXPECT_TRUE(bars[3].shown);
    EXPECT_FALSE(bars[3].floating);
    EXPECT_EQ(bars[3].side, kDockBarLeft);
    EXPECT_EQ(bars[4].side, kDockBarBottom);
    EXPECT_EQ(bars[7].side, kDockBarBottom);
    EXPECT_EQ(bars[4].at, zoom.topLeft());
    EXPECT_EQ(bars[7].at, format.topLeft()) << "Formato keeps its own row";
    EXPECT_TRUE(bars[5].floating);
    EXPECT_EQ(bars[5].at, QPoint(300, 200));
    EXPECT_EQ(bars[0].side, kDockBarTop);
    EXPECT_FALSE(bars[8].shown);
    // Every docked bar is back where it was, the top row in its order.
    for (int i = 0; i < kToolbarCount; ++i) {
        // Hidden bars have no place to compare, and the floating one was checked above against its
        // screen position.
        if (bars[static_cast<size_t>(i)].shown && !bars[static_cast<size_t>(i)].floating) {
            EXPECT_EQ(bars[static_cast<size_t>(i)].at, before[static_cast<size_t>(i)]) << i;
        }
    }
}

// Carries the wanted flag to the runner below, a plain function that cannot capture a test's
// variables.
uint32_t gChosenFlag = 0;
// Takes the place of the selection dialog: it answers as if confirmed, changes the flag and leaves
// the selection mask untouched, so the same bars must remain shown.
BOOL ChooseLargeButtons(CMainFrame*, uint32_t&, uint32_t& flag) {
    flag = gChosenFlag;
    return TRUE;
}

TEST(Toolbars, LargeButtonsKeepEveryShownBarWhereItWas) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    run.OpenModule("Pianta");
    CMainFrame& frame = run.frame();
    // Moves a bar out of the top area, so that a rebuild that put everything back at the top would
    // be noticed.
    frame.addToolBar(Qt::RightToolBarArea, frame.ToolBar(5));
    QApplication::processEvents();
    const int smallSize = frame.ToolBar(2)->iconSize().width();
    gChosenFlag = 1;
    const SelectToolbarRunner previous = SetSelectToolbarRunner(&ChooseLargeButtons);
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(34060, 0), 0);
    // Put back as soon as the command has returned, since the runner outlives this test and would
    // answer for later ones.
    SetSelectToolbarRunner(previous);
    QApplication::processEvents();
    EXPECT_EQ(frame.m_nTBUserFlag, 1u);
    EXPECT_GT(frame.ToolBar(2)->iconSize().width(), smallSize);
    EXPECT_EQ(frame.toolBarArea(frame.ToolBar(5)), Qt::RightToolBarArea);
    EXPECT_TRUE(frame.ToolBar(5)->isVisible());
    EXPECT_EQ(Shown(frame), Bits(0x4BF));
    ASSERT_NE(frame.ToolBar(10)->LayerBox(), nullptr) << "the layer box is made again";
    EXPECT_GT(frame.ToolBar(10)->LayerBox()->count(), 0) << "and holds the module's layers";
}

TEST(Toolbars, TheLayerBoxListsTheModuleLayersAndMakesTheChosenOneCurrent) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CCADFrame* module = run.OpenModule("Pianta");
    ASSERT_NE(module, nullptr);
    // The layer is written straight into the module's record; the box learns of it through the
    // notification sent below.
    VoceLayer& walls = module->m_pModule->layer[IndiceLayer(5)];
    walls.flags = 0x80000000u;
    // Eight bytes are the four UTF-16 letters of "Muri" without their terminating zero.
    std::memcpy(walls.nome, u"Muri", 8);
    run.frame().SendMessage(WM_CAD_NOTIFY, 56, 0);
    CLayerBox* box = run.frame().ToolBar(10)->LayerBox();
    ASSERT_NE(box, nullptr);
    // Row 0 is layer 0 and row 1 is layer 5, so a row and its layer number differ. That is why the
    // value read back at the end must be 5 and not 1.
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(1), QString("  5  Muri"));
    EXPECT_EQ(box->currentIndex(), 0) << "layer 0 is current";

    // The choice is made by mouse in the open list because QComboBox reports a user's choice
    // separately from an index set by code.
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(box->model()->index(1, 0)).center());
    QApplication::processEvents();
    int32_t current = 0;
    LoadValueMD(*module->m_pModule, &current, 40);
    EXPECT_EQ(current, 5);

    // Notification 57 carries the new state in its last argument: 0 disables the box, 1 enables
    // it.
    run.frame().SendMessage(WM_CAD_NOTIFY, 57, 0);
    EXPECT_FALSE(box->isEnabled());
    run.frame().SendMessage(WM_CAD_NOTIFY, 57, 1);
    EXPECT_TRUE(box->isEnabled());
}

} // namespace
// A button's picture: drawn at the toolbar's sizes and at twice them for high-density screens, and
// not the initials drawn for a button without a picture of its own.
void ExpectDrawnPicture(const QIcon& icon, const QString& tip, const QString& where) {
    // A failed assertion leaves this helper but not the calling test, so the remaining buttons are
    // still examined.
    ASSERT_FALSE(icon.isNull()) << where.toStdString();
    for (int size : {16, 24}) {
        const QPixmap picture = icon.pixmap(QSize(size, size));
        ASSERT_FALSE(picture.isNull()) << where.toStdString() << " at " << size;
        EXPECT_EQ(picture.size(), QSize(size, size)) << where.toStdString();
        EXPECT_NE(picture.toImage(), ToolbarButtonGlyph(tip, size).pixmap(size, size).toImage())
            << where.toStdString() << " shows its initials at " << size;
        // At a device pixel ratio of 2 the pixmap's size counts real pixels: 16 gives 32 and 24
        // gives 48. An icon with small bitmaps alone would come back smaller.
        const QPixmap sharp = icon.pixmap(QSize(size, size), 2.0);
        EXPECT_EQ(sharp.size(), QSize(2 * size, 2 * size))
            << where.toStdString() << " on a high-density screen";
    }
}

TEST(Toolbars, EveryButtonOfEveryBarAndFlyoutShowsAPicture) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    run.OpenModule("Pianta");
    CMainFrame& frame = run.frame();
    // Counted so that bars without any buttons cannot make the test pass.
    int buttons = 0;
    for (int i = 0; i < kToolbarCount; ++i) {
        CCADToolBar* bar = frame.ToolBar(i);
        for (QAction* action : bar->actions()) {
            const UINT id = action->data().toUInt();
            if (action->isSeparator() || id == 0) continue;
            ++buttons;
            ExpectDrawnPicture(action->icon(), action->toolTip(),
                               QStringLiteral("bar %1 button %2").arg(i).arg(id));
        }
        // Each flyout opens from its button as the user presses it, and its buttons are drawn too.
        for (UINT command : bar->FlyoutCommands()) {
            auto* pressed = qobject_cast<QToolButton*>(bar->widgetForAction(bar->ButtonOf(command)));
            ASSERT_NE(pressed, nullptr) << command;
            // The flyout exists while the button is held down, so its buttons are examined between
            // this press and the release below.
            QTest::mousePress(pressed, Qt::LeftButton);
            CFlyoutToolBar* flyout = bar->Flyout();
            ASSERT_NE(flyout, nullptr) << command;
            for (int k = 0; k < flyout->ButtonCount(); ++k)
                ExpectDrawnPicture(flyout->Button(k)->icon(), flyout->Button(k)->toolTip(),
                                   QStringLiteral("flyout of %1 button %2").arg(command).arg(k));
            // Released away from every flyout button: the flyout closes and runs nothing.
            QTest::mouseRelease(pressed, Qt::LeftButton, {}, QPoint(-200, -200));
            EXPECT_EQ(bar->Flyout(), nullptr);
        }
    }
    EXPECT_GT(buttons, 100);
}

TEST(Toolbars, TheProgramAndItsDocumentWindowsShowTheirOwnIcons) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CCADFrame* module = run.OpenModule("Pianta");
    ASSERT_NE(module, nullptr);
    const QImage program = QIcon(":/icons/torvelimax.svg").pixmap(32, 32).toImage();
    // A missing resource gives a null image, and two null images compare equal, so this has to be
    // ruled out before the comparisons.
    ASSERT_FALSE(program.isNull());
    EXPECT_EQ(QApplication::windowIcon().pixmap(32, 32).toImage(), program);
    EXPECT_EQ(run.frame().windowIcon().pixmap(32, 32).toImage(), program);
    const QImage document = QIcon(":/icons/application-x-torvelimax-drawing.svg").pixmap(16, 16).toImage();
    ASSERT_FALSE(document.isNull());
    // Icons have no comparison of their own, so both are rendered at the same size and their
    // images compared.
    EXPECT_EQ(module->windowIcon().pixmap(16, 16).toImage(), document) << "not the toolkit's logo";
}

} // namespace toolbar_layout_test
