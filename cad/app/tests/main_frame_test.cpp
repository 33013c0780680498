/*
 * Drives the running main frame with progress, engine, timer and menu messages, and checks the
 * bars, boxes, menus and document they change. Most tests send a message to the frame and read the
 * result right after the call, so the handling must be finished when SendMessage returns. A test
 * starts its own RunningApp and reaches the frame, the app and the current document through it.
 * Two pieces of state lie outside that object: the beep counter, which is compared with a value
 * taken beforehand, and TempCopyPath, which the autosave test sets and clears again.
 */
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "cad/app/tests/app_test_support.h"
#include "cad/shell/linear_unit_dialog.h"
#include "cad/views/cad_messages.h"
#include "cad/views/cad_view.h"
#include "cad/views/number_bars.h"
#include "platform/ui/beep.h"

namespace main_frame_test {

namespace {

using apptest::RunningApp;

TEST(MainFrame, ProgressTotalsAboveSixteenBitsAreScaledByAPowerOfTwo) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    struct Case {
        LPARAM total;
        int scale;
        int upper;
    } cases[] = {{65535, 1, 65535}, {65536, 2, 32768}, {200000, 4, 50000}, {10, 1, 10}};
    CMainFrame& frame = run.frame();
    // The cases run without ending the previous progress, so a new start must set the scale
    // afresh: after 200000 the total 10 brings it back from 4 to 1. For 200000, halving once
    // leaves 100000, still above 65535, and halving again gives 50000, hence scale 4.
    for (const Case& c : cases) {
        frame.SendMessage(WM_CAD_PROGRESS, 0, c.total);
        ASSERT_NE(frame.ProgressBar(), nullptr);
        EXPECT_EQ(frame.ProgressScale(), c.scale) << c.total;
        EXPECT_EQ(frame.ProgressBar()->maximum(), c.upper) << c.total;
    }
    // The first parameter is the step: 0 starts with a total, 1 reports a position, 2 ends and
    // removes the bar. Positions are divided by the scale of the total, so 100000 / 4 = 25000,
    // half of the maximum 50000.
    frame.SendMessage(WM_CAD_PROGRESS, 0, 200000);
    frame.SendMessage(WM_CAD_PROGRESS, 1, 100000);
    EXPECT_EQ(frame.ProgressBar()->value(), 25000);
    frame.SendMessage(WM_CAD_PROGRESS, 2, 0);
    EXPECT_EQ(frame.ProgressBar(), nullptr);
}

TEST(MainFrame, TheOutputBarShowsTheLogsTailFromALineStart) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CMainFrame& frame = run.frame();
    ASSERT_FALSE(frame.LogPath().isEmpty());
    QPlainTextEdit* edit = frame.OutputBar()->Edit();
    frame.AppendOutputText("prima riga\nseconda\n");
    EXPECT_EQ(edit->toPlainText(), QString("prima riga\nseconda\n"));
    // 20000 bytes: the tail starts after the first line feed at or after byte 4000.
    QByteArray log;
    // Each line carries the offset at which it starts, so no two lines are alike and a tail cut at
    // the wrong place cannot match by chance.
    while (log.size() < 20000)
        log += QByteArray("riga ") + QByteArray::number(log.size()) + "\n";
    log.truncate(20000);
    // Empties the log of the 19 bytes written above; otherwise the tail of the longer file would
    // begin at another offset.
    QFile::resize(frame.LogPath(), 0);
    frame.AppendOutputText(log);
    // The search includes byte 4000 itself, and feed + 1 is the start of the next line. At most
    // the last 15999 bytes are therefore shown, never a line without its beginning.
    const qsizetype feed = log.indexOf('\n', 4000);
    EXPECT_EQ(edit->toPlainText(), QString::fromLatin1(log.mid(feed + 1)));
    // Copied now because it is needed after Exit, which must remove the log file.
    const QString path = frame.LogPath();
    run.Exit();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(MainFrame, EngineMessagesBeepShowABoxOrEndByTheirRange) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    docfiletest::MessageObserver boxes;
    CMainFrame& frame = run.frame();
    const int64_t beeps = platform::MessageBeepCount();
    frame.SendMessage(WM_CAD_ENGINEMESSAGE, 1, 14350);
    EXPECT_EQ(platform::MessageBeepCount(), beeps + 1);
    // Neither of these may show a box: 14450 lies in a range without one, and 14508 is sent with 2
    // here. The same 14508 sent with 1 shows its text below.
    frame.SendMessage(WM_CAD_ENGINEMESSAGE, 1, 14450);
    frame.SendMessage(WM_CAD_ENGINEMESSAGE, 2, 14508);
    EXPECT_TRUE(boxes.texts().empty());
    frame.SendMessage(WM_CAD_ENGINEMESSAGE, 1, 14508);
    frame.SendMessage(WM_CAD_ENGINEMESSAGE, 1, 14702);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Oggetto non selezionato", "File incompatibile"}));
}

TEST(MainFrame, TheWindowMenuListsNineWindowsAtMostAndTheActiveOne) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    // Without a module window the window menu is at index 3. With no windows to list, opening it
    // must add nothing, not even a separator.
    CMenu window = run.frame().GetMenu().GetSubMenu(3);
    const int commands = window.GetMenuItemCount();
    run.frame().OnInitMenuPopup(window, 3, FALSE);
    EXPECT_EQ(window.GetMenuItemCount(), commands);
    std::vector<CCADFrame*> frames;
    for (int i = 0; i < 12; ++i)
        frames.push_back(run.OpenModule(QString("M%1").arg(i)));
    // Windows are listed topmost first: the active one, then the others from the newest.
    run.frame().MDIActivate(frames.front());
    // Opening module windows changes the menu bar, so the pop-up is fetched again, now at index 9.
    window = run.frame().GetMenu().GetSubMenu(9);
    run.frame().OnInitMenuPopup(window, 9, FALSE);
    const int base = window.GetMenuItemCount() - 11; // separator, 9 windows, "more"
    ASSERT_EQ(window.GetMenuItemID(base), 0u);
    EXPECT_EQ(window.GetMenuString(base + 1), QString("&1 Modulo Disegno: M0"));
    EXPECT_TRUE(window.ActionAt(base + 1)->isChecked());
    // M0 is first because it was activated last; then come M11, M10 and so on down, which puts M4
    // ninth. M1 to M3 are left to the last item.
    EXPECT_EQ(window.GetMenuString(base + 9), QString("&9 Modulo Disegno: M4"));
    EXPECT_FALSE(window.ActionAt(base + 9)->isChecked());
    EXPECT_EQ(window.GetMenuString(base + 10), QString("&Altre finestre..."));
    // Opening it again lists the windows once.
    run.frame().OnInitMenuPopup(window, 9, FALSE);
    EXPECT_EQ(window.GetMenuItemCount(), base + 11);
}

// A view whose command may be running, and a document that counts its autosaves.
struct BusyView : CCADView {
    BOOL running = FALSE;
    BOOL IsCommandRunning() const override { return running; }
};
struct CountingDoc : CCADDoc {
    std::vector<QString> saves;
    // Notes the path and writes no file; TRUE reports the save as done.
    BOOL OnSaveDocument(const QString& path) override {
        saves.push_back(path);
        return TRUE;
    }
};

TEST(MainFrame, TheAutosaveTickSavesAChangedDocumentIntoItsCopyOncePerInterval) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CCADApp& app = run.app();
    delete app.m_pCurrentDoc;
    auto* document = new CountingDoc;
    document->SetTitle("Pianta.grc");
    TempCopyPath = "/tmp/copia";
    auto* frame = new CMDSFrame;
    auto* view = new BusyView;
    frame->SetView(view);
    run.frame().AddChild(frame);
    frame->show();
    run.frame().MDIActivate(frame);
    // 61 seconds ago is past the interval, while due + 30000, 31 seconds ago, is not yet, so the
    // test holds for an interval between the two.
    const int64_t due = MonotonicMilliseconds() - 61000;
    struct Case {
        BOOL running, changed, autoSave, modified;
        int64_t last;
        size_t saves;
        bool restarted;
    } cases[] = {
        {FALSE, TRUE, TRUE, TRUE, due, 1, true},          // due and changed: saved
        {TRUE, TRUE, TRUE, TRUE, due, 0, false},          // a command runs: nothing, interval kept
        {FALSE, FALSE, TRUE, TRUE, due, 0, true},         // unchanged since the last autosave
        {FALSE, TRUE, FALSE, TRUE, due, 0, true},         // autosave off: the interval restarts
        {FALSE, TRUE, TRUE, TRUE, due + 30000, 0, false}, // not due yet
    };
    for (const Case& c : cases) {
        document->saves.clear();
        view->running = c.running;
        document->SetModifiedFlag(c.modified);
        // Set after SetModifiedFlag, so that the case's own value stands whatever that call does
        // to it.
        document->m_bChangedSinceAutoSave = c.changed;
        document->m_nLastSaveTick = c.last;
        app.m_bAutoSave = c.autoSave;
        run.frame().SendMessage(WM_TIMER, kAutosaveTimer, 0);
        EXPECT_EQ(document->saves.size(), c.saves);
        EXPECT_EQ(document->m_nLastSaveTick != c.last, c.restarted);
        // An autosave writes a copy, so the document must stay modified and keep its title: the
        // user's own file has not been saved.
        EXPECT_EQ(document->IsModified(), c.modified);
        EXPECT_EQ(document->GetTitle(), QString("Pianta.grc"));
        if (c.saves) {
            EXPECT_EQ(document->saves.front(), QString("/tmp/copia"));
            EXPECT_FALSE(document->m_bChangedSinceAutoSave);
        }
    }
    // The path is global and would otherwise stay set for the tests that follow.
    TempCopyPath.clear();
}

TEST(MainFrame, TheLinearUnitCommandChangesTheUnitAndTheDocumentOnlyOnOk) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    run.OpenModule("Uno");
    CDocument* document = run.app().m_pCurrentDoc;
    ASSERT_NE(document, nullptr);
    // Cancel comes first because it expects the unit still in metres; after OK the inches would
    // remain.
    for (int button : {IDCANCEL, IDOK}) {
        document->SetModifiedFlag(FALSE);
        // The dialog is modal and holds SendMessage until it closes, so the clicks are queued
        // beforehand and run in the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<CUnitaMisuraLin*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QWidget* inches = dialog->GetDlgItem(1503);
            // Clicks near the left edge, at half height, where the button's mark is, and not in
            // the middle of a control that may be wider than its text.
            QTest::mouseClick(inches, Qt::LeftButton, {}, QPoint(6, inches->height() / 2));
            QTest::mouseClick(dialog->GetDlgItem(button), Qt::LeftButton);
        });
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(32779, 0), 0);
        const bool ok = button == IDOK;
        EXPECT_EQ(run.app().m_unitLinear.m_nKind, ok ? 4 : kLinearMetres);
        // The factor is metres per unit: one inch is 0.0254 m.
        EXPECT_DOUBLE_EQ(run.app().m_unitLinear.m_dFactor, ok ? 0.0254 : 1.0);
        EXPECT_EQ(document->IsModified(), ok);
    }
}

} // namespace

} // namespace main_frame_test
