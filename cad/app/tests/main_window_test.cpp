/*
 * Starts the program and checks its main window as a user meets it: the menus, toolbars, status
 * panes and module windows, and the profile that is written at exit and read at start. Most tests
 * open module windows through a RunningApp, then send the frame a message or trigger a menu action
 * and look at the outcome. WM_CAD_NOTIFY carries many requests, told apart by the code in its
 * first parameter. Idle is run after a window is closed or rearranged, so that panes and layout
 * have caught up before they are read. The stored-profile test makes its own CCADApp instead,
 * because the values must be in place before InitInstance.
 */
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include "cad/app/about_dialog.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/drawing_window_support.h"
#include "cad/views/cad_messages.h"
#include "cad/views/cad_view.h"
#include "cad/views/draw_toolbar.h"
#include "cad/views/number_bars.h"

namespace main_window_test {

namespace {

using apptest::PaneIds;
using apptest::RunningApp;

// Fetches the bar anew at each call, since opening or closing a module window changes its menus.
// The texts keep their '&' marks, so expected values must contain them.
QStringList TopMenuTexts(CFrameWnd& frame) {
    QStringList texts;
    const CMenu bar = frame.GetMenu();
    for (int i = 0; i < bar.GetMenuItemCount(); ++i)
        texts << bar.GetMenuString(i);
    return texts;
}

TEST(MainWindow, StartShowsTheProgramMenuTheMainToolbarAndTheIdleStatusBar) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CMainFrame& frame = run.frame();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.windowTitle(), QString("Torvelimax - Torvelimax1"));
    EXPECT_EQ(TopMenuTexts(frame), (QStringList{"&File", "&Modulo", "&Impostazioni", "&Finestra", "&?"}));
    EXPECT_TRUE(frame.ToolBar(0)->isVisible());
    EXPECT_EQ(frame.ToolBar(0)->windowTitle(), QString("Principale"));
    for (int i = 1; i < kToolbarCount; ++i)
        EXPECT_FALSE(frame.ToolBar(i)->isVisible()) << i;
    // The panes are read after an idle pass, which gives the status bar the chance to choose those
    // that suit the current state.
    run.Idle();
    EXPECT_EQ(PaneIds(run.statusBar()), (std::vector<UINT>{ID_SEPARATOR, kPaneProgram}));
    EXPECT_FALSE(frame.InputBar()->isVisible());
    EXPECT_FALSE(frame.OutputBar()->isVisible());
    EXPECT_EQ(run.app().m_nLinkClients, 1);
    // A document exists from the start, although no module window is open to show it.
    ASSERT_NE(run.app().m_pCurrentDoc, nullptr);
    EXPECT_TRUE(frame.MDIChildren().empty());
}

TEST(MainWindow, AModuleWindowBringsTheModuleMenuAndTheModePanes) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CCADFrame* module = run.OpenModule("Pianta");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetWindowText(), QString("Modulo Disegno: Pianta"));
    EXPECT_NE(module->m_nModuleCode, 0);
    const QStringList menus = TopMenuTexts(run.frame());
    ASSERT_EQ(menus.size(), 11);
    EXPECT_EQ(menus[4], QString("&Inserisci"));
    EXPECT_EQ(PaneIds(run.statusBar()), (std::vector<UINT>{kPaneMessage, kPaneGrid, kPaneSnap, kPaneOrtho,
                                                           kPaneCx, kPaneSx, kPaneZx, kPaneOM}));
    // Toolbars of a drawing window: 0-5, 7 and 10 by default.
    for (int i = 0; i < kToolbarCount; ++i)
        EXPECT_EQ(run.frame().ToolBar(i)->isVisible(), ((kDefaultToolbarSelection >> i) & 1u) != 0) << i;
    // Closing the last module window must undo both changes: the bar goes from eleven menus back
    // to five, and the status bar from eight panes to the two of the idle program.
    module->SendMessage(WM_CLOSE);
    run.Idle();
    EXPECT_EQ(TopMenuTexts(run.frame()).size(), 5);
    EXPECT_EQ(PaneIds(run.statusBar()).size(), 2u);
}

TEST(MainWindow, TheHubAnswersItsOwnCodesAndPassesOthersToTheActiveModuleWindow) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CCADFrame* first = run.OpenModule("Uno");
    CCADFrame* second = run.OpenModule("Due", 10201);
    CMainFrame& frame = run.frame();
    // Codes 200 and 201 find a window by its module code, here a drawing and a block. The code
    // must also suit the kind: 202 gets the drawing window's valid code and still answers 0.
    EXPECT_EQ(frame.SendMessage(WM_CAD_NOTIFY, 200, first->m_nModuleCode), reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(frame.SendMessage(WM_CAD_NOTIFY, 201, second->m_nModuleCode),
              reinterpret_cast<LRESULT>(second));
    EXPECT_EQ(frame.SendMessage(WM_CAD_NOTIFY, 202, first->m_nModuleCode), 0);
    // Code 24 takes the module's address instead of its code, and answers with the window that
    // holds it.
    EXPECT_EQ(frame.SendMessage(WM_CAD_NOTIFY, 24, reinterpret_cast<LPARAM>(first->m_pModule)),
              reinterpret_cast<LRESULT>(first));
    // Not a code of its own: the active module window answers (its kind).
    EXPECT_EQ(frame.SendMessage(WM_CAD_NOTIFY, 17, 0), 10201);
    // Code 29 marks the document changed.
    run.app().m_pCurrentDoc->SetModifiedFlag(FALSE);
    frame.SendMessage(WM_CAD_NOTIFY, 29, 0);
    EXPECT_TRUE(run.app().m_pCurrentDoc->IsModified());
    // The status bar's request to repeat the last command reaches the view's handler.
    int repeated = 0;
    // The handler is mapped on the view and not on the frame, so the counter rises only if the
    // command travels from the main window through the active module window to its view.
    second->GetDrawingView()->MapCommand(32843, [&] { ++repeated; });
    // Gives the window a last command; the repeat request that follows has to find 32843 here.
    second->AddRecentCommand(32843, 32843, 32846);
    frame.SendMessage(WM_CAD_FRAMECOMMAND, 1, 0);
    EXPECT_EQ(repeated, 1);
    // A menu command routed through the main window to the active module window.
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(32843, 0), 0);
    EXPECT_EQ(repeated, 2);
}

TEST(MainWindow, ExitWritesTheProfile) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    // Differs from the 1.0 expected of the vertical scale below, so the profile shows that each
    // scale is written under its own key, as text with six decimals.
    run.app().m_dMonitorScaleH = 1.25;
    run.frame().m_nTBUserSelect = 3;
    run.frame().SendMessage(WM_CLOSE);
    EXPECT_FALSE(run.frame().isVisible());
    // The profile is read after Exit, when all that the program writes while closing is in place.
    run.Exit();
    QSettings profile(QSettings::IniFormat, QSettings::UserScope, "Pelkari", "Torvelimax");
    EXPECT_EQ(profile.value("Settings/MHScale").toString(), QString("1.250000"));
    EXPECT_EQ(profile.value("Settings/MVScale").toString(), QString("1.000000"));
    EXPECT_EQ(profile.value("CADToolbar/TBUserSelect").toInt(), 3);
    // Only the presence of the key is checked, as the window's position can differ from one screen
    // to another.
    EXPECT_TRUE(profile.contains("Main/wp.right"));
}

TEST(MainWindow, TheStoredMarginsAndScalesAreReadAtStart) {
    docfiletest::Sandbox sandbox;
    {
        // The inner block ends the life of this QSettings, whose destructor writes pending
        // changes, before the app reads the same profile.
        QSettings profile(QSettings::IniFormat, QSettings::UserScope, "Pelkari", "Torvelimax");
        profile.setValue("DOCPrint/Margins", "100,200,300,400");
        profile.setValue("Settings/MVScale", "0.5");
    }
    CCADApp app;
    ASSERT_TRUE(app.InitInstance());
    // The stored order is left, right, top, bottom, not the left, top, right, bottom of a usual
    // rectangle: the second number, 200, is the right margin.
    EXPECT_EQ(app.m_rcMargins.left(), 100);
    EXPECT_EQ(app.m_rcMargins.right(), 200);
    EXPECT_EQ(app.m_rcMargins.top(), 300);
    EXPECT_EQ(app.m_rcMargins.bottom(), 400);
    EXPECT_DOUBLE_EQ(app.m_dMonitorScaleV, 0.5);
    EXPECT_TRUE(app.m_aManualCommands.empty());
    EXPECT_TRUE(app.m_strDefaultFolder.endsWith('/'));
    app.ExitInstance();
}

} // namespace

namespace {

TEST(AboutBox, ShowsTheProgramVersionAndTheMakersAddressAsALink) {
    CAboutDlg dialog;
    // Create shows the dialog without a modal loop, so the test goes on and can read its controls.
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.windowTitle(), QString("Informazioni su Torvelimax..."));
    EXPECT_EQ(GetWindowText(dialog.GetDlgItem(1754)), QString("Torvelimax APPLICATIVO vers. 1.12"));
    auto* link = qobject_cast<QLabel*>(dialog.GetDlgItem(1755));
    ASSERT_NE(link, nullptr);
    // With this flag the label opens the link by itself. The test reads the flag and does not
    // click, so no browser starts.
    EXPECT_TRUE(link->openExternalLinks());
    dialog.close();
}

} // namespace

namespace {

TEST(MainWindow, ModuleWindowsCollectedBeforeASaveComeBackInTheirOrder) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CCADFrame* drawing = run.OpenModule("Pianta");
    CCADFrame* block = run.OpenModule("Blocco", 10201);
    // Kept as a number because code 31 closes the window below, after which the pointer must no
    // longer be used.
    const int32_t drawingCode = drawing->m_nModuleCode;
    CCADDoc* document = run.app().m_pCurrentDoc;
    // Three codes work in this order: 32 notes the open windows in the document, 31 closes them,
    // and 33 opens them again from what was noted.
    run.frame().SendMessage(WM_CAD_NOTIFY, 32, 0);
    // The window opened last comes first: the block, 10201, then the drawing, 10101.
    EXPECT_EQ(document->m_aModuleKinds, (std::vector<int32_t>{10201, 10101}));
    run.frame().SendMessage(WM_CAD_NOTIFY, 31, 0);
    // Deferred deletions wait for an event loop, which does not run here. Delivering them by hand
    // removes the closed windows before the frames are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(run.frame().GetModuleFrames().empty());
    (void)block;
    run.frame().SendMessage(WM_CAD_NOTIFY, 33, 0);
    const std::vector<CCADFrame*> frames = run.frame().GetModuleFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->GetWindowText(), QString("Modulo Blocco: Blocco"));
    EXPECT_EQ(frames[1]->GetWindowText(), QString("Modulo Disegno: Pianta"));
    // The reopened window must have the same module code as before, so that whatever refers to the
    // module by code still finds it.
    EXPECT_EQ(frames[1]->m_nModuleCode, drawingCode);
}

TEST(MainWindow, RestrictedModeLeavesOnlyViewAndSnapCommandsEnabled) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    run.OpenModule("Pianta");
    CMainFrame& frame = run.frame();
    // Gives these commands a handler, so that a disabled 32886 is due to the restricted mode and
    // not to a command nobody handles.
    frame.MapCommand(32819, [] {});
    frame.MapCommand(32886, [] {});
    frame.MapCommand(33042, [] {});
    // Code 59 with 0 enters the restricted mode; with 1, as below, it leaves it.
    frame.SendMessage(WM_CAD_NOTIFY, 59, 0);
    struct Case {
        UINT id;
        BOOL enabled;
    } cases[] = {{32819, TRUE}, {33042, TRUE}, {32886, FALSE}, {33011, FALSE}};
    for (const Case& c : cases) {
        // A new CCmdUI for each command, so that no enabled state is carried over from the case
        // before.
        CCmdUI ui(c.id);
        frame.OnCmdMsg(c.id, &ui);
        EXPECT_EQ(ui.m_bEnabled, c.enabled) << c.id;
    }
    frame.SendMessage(WM_CAD_NOTIFY, 59, 1);
    CCmdUI ui(32886);
    EXPECT_TRUE(frame.OnCmdMsg(32886, &ui));
    EXPECT_TRUE(ui.m_bEnabled);
}

// Finestra > Sovrapponi, from maximized and from tiled windows: each window keeps a usable size,
// each one title bar lower and to the right of the one below it, the active one on top.
TEST(MainWindow, CascadedWindowsKeepAUsableSizeOneStepApart) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    run.frame().resize(900, 700);
    CCADFrame* last = nullptr;
    for (const char* name : {"Primo", "Secondo", "Terzo"})
        last = run.OpenModule(name);
    ASSERT_NE(last, nullptr);
    QMdiArea* area = run.frame().MDIClient();
    QAction* cascade = apptest::FindMenuAction(run.frame().GetMenu(), ID_WINDOW_CASCADE);
    QAction* tile = apptest::FindMenuAction(run.frame().GetMenu(), ID_WINDOW_TILE_HORZ);
    ASSERT_NE(cascade, nullptr);
    ASSERT_NE(tile, nullptr);
    // The two starting points test different things: from maximized windows the cascade must first
    // restore them, and from tiled ones it must replace sizes that fill only a part of the area.
    for (const char* before : {"maximized", "tiled"}) {
        SCOPED_TRACE(before);
        if (std::string(before) == "maximized")
            area->activeSubWindow()->showMaximized();
        else
            tile->trigger();
        // Lets the maximized or tiled layout settle, so that the cascade starts from it.
        run.Idle();
        cascade->trigger();
        run.Idle();
        // Measured after the cascade, since the sub-windows' geometry is relative to this viewport
        // and leaving the maximized state may change its size.
        const QSize room = area->viewport()->size();
        // StackingOrder lists the windows from the bottom to the top. Index 2 is therefore the
        // topmost, which must be the active one and lie furthest down and to the right.
        const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::StackingOrder);
        ASSERT_EQ(windows.size(), 3);
        for (QMdiSubWindow* sub : windows) {
            EXPECT_FALSE(sub->isMaximized());
            // Half of the area in each direction is the least that counts as usable; the checks on
            // the right and bottom edges keep the steps from pushing a window out of view.
            EXPECT_GE(sub->width(), room.width() / 2);
            EXPECT_GE(sub->height(), room.height() / 2);
            EXPECT_LE(sub->geometry().right(), room.width());
            EXPECT_LE(sub->geometry().bottom(), room.height());
        }
        EXPECT_LT(windows[0]->y(), windows[1]->y());
        EXPECT_LT(windows[1]->y(), windows[2]->y());
        EXPECT_LT(windows[0]->x(), windows[1]->x());
        EXPECT_EQ(windows[2], area->activeSubWindow());
    }
}

} // namespace

} // namespace main_window_test
