/*
 * Runs an application object, a main frame, a child frame, a view and a document in one process
 * and checks how commands, menus, status panes, closing and document templates work across them.
 * Most tests start from one fixture that wires these objects together. Its handlers append the
 * name of their target to a log, so the final text tells who took a command and in which order.
 * Commands come in by message, menu action, key press or tracked popup, while the update hooks are
 * called directly. The template tests build their own application, since there the template has to
 * make the document, frame and view.
 */
#include "platform/ui/frame_wnd.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

#include "platform/ui/doc_view.h"
#include "platform/ui/profile.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/win_app.h"

namespace frame_test {

namespace {

// No test gives kUnhandled a handler of either kind, which the test of disabled items relies on.
constexpr UINT kCut = 100, kPaste = 101, kGrid = 102, kUnhandled = 103, kNested = 104;

// The first number is the depth: an entry belongs to the last popup one level above it, so
// "&Dentro" (2) goes into "&Altro" (1), and that into "&File" (0). Id 0 with a text opens a popup,
// id 0 without one is a separator. The tests reach items by position, so a row added or moved here
// shifts the indexes they use.
const MenuItemDef kMenu[] = {
    {0, 0, "&File"},  {1, kCut, "&Taglia\tCtrl+X"}, {1, 0, nullptr},
    {1, 0, "&Altro"}, {2, kNested, "&Dentro"},      {1, kUnhandled, "&Niente"},
    {0, 0, "&Vista"}, {1, kGrid, "&Griglia"},       {1, kPaste, "&Incolla"},
};
const AccelDef kAccels[] = {{"Ctrl+X", kCut}};

// Who took a command, in the order the routing met them.
struct Log {
    // Names are joined without a separator: a command taken by the frame and then one taken by the
    // view read "frameview".
    std::string taken;
};

class TestDocument : public CDocument {};
class TestView : public CView {};

// Only the document is deleted by the fixture itself; the child is handed to the frame and the
// view to the child.
struct FrameFixture {
    CWinApp app{"FrameTest"};
    CMDIFrameWnd frame;
    TestDocument* document = new TestDocument;
    CMDIChildWnd* child = new CMDIChildWnd;
    TestView* view = new TestView;
    Log log;

    // The view has its document and the child its view before the child joins the frame.
    // Activation comes last, so that the frame has an active child from which to route commands.
    FrameFixture() {
        app.m_pMainWnd = &frame;
        frame.LoadFrame(kMenu, std::size(kMenu), kAccels, std::size(kAccels), "Prova");
        view->SetDocument(document);
        child->SetView(view);
        frame.AddChild(child);
        child->show();
        frame.show();
        frame.MDIActivate(child);
    }
    ~FrameFixture() { delete document; }
    // Gives every target that is named a handler of id that writes its name.
    void Handle(UINT id, const std::string& targets) {
        // The name is looked for as a part of the text, which works because none of the five names
        // occurs within another. The handler keeps the bare pointer to the name, so callers must
        // pass literals, which outlive it.
        auto add = [&](CCmdTarget& target, const char* name) {
            if (targets.find(name) != std::string::npos)
                target.MapCommand(id, [this, name] { log.taken += name; });
        };
        add(*view, "view");
        add(*document, "doc");
        add(*child, "child");
        add(frame, "frame");
        add(app, "app");
    }
};

TEST(FrameRouting, ACommandGoesToTheFirstTargetAlongViewDocumentChildFrameApplication) {
    // Each row drops the first target of the row before. The whole log is compared, so a second
    // target that also took the command would fail the case: "viewdoc" is not "view".
    struct Case {
        const char* handlers;
        const char* taker;
    } cases[] = {
        {"view doc child frame app", "view"},
        {"doc child frame app", "doc"},
        {"child frame app", "child"},
        {"frame app", "frame"},
        {"app", "app"},
        {"", ""},
    };
    for (const Case& c : cases) {
        FrameFixture setup;
        setup.Handle(kPaste, c.handlers);
        // The command number travels in the low word of wParam. The message is sent, not posted,
        // so the log is complete when the call returns.
        setup.frame.SendMessage(WM_COMMAND, MAKEWPARAM(kPaste, 0), 0);
        EXPECT_EQ(setup.log.taken, c.taker) << "handlers: " << c.handlers;
    }
}

TEST(FrameRouting, MenuItemsAndAcceleratorsSendTheirCommand) {
    FrameFixture setup;
    setup.Handle(kCut, "frame");
    setup.Handle(kNested, "view");
    CMenu file = setup.frame.GetMenu().GetSubMenu(0);
    file.ActionAt(0)->trigger();
    // Position 2 of "&File" is "&Altro", after "&Taglia" and the separator; its only item is
    // "&Dentro".
    file.GetSubMenu(2).ActionAt(0)->trigger();
    EXPECT_EQ(setup.log.taken, "frameview");
    setup.frame.activateWindow();
    // Activation is granted by the window system some time after it is asked for, and Qt fires a
    // window's shortcuts only while that window is active, so the key press has to wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&setup.frame));
    QTest::keyClick(setup.view, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(setup.log.taken, "frameviewframe");
}

TEST(FrameMenu, TableGivesPopupsSeparatorsAndIdsByPosition) {
    FrameFixture setup;
    CMenu bar = setup.frame.GetMenu();
    ASSERT_EQ(bar.GetMenuItemCount(), 2);
    CMenu file = bar.GetSubMenu(0);
    // Four direct entries: "&Taglia", the separator, "&Altro" and "&Niente". "&Dentro" counts in
    // its own popup only.
    ASSERT_EQ(file.GetMenuItemCount(), 4);
    EXPECT_EQ(file.GetMenuItemID(0), kCut);
    EXPECT_EQ(file.GetMenuItemID(1), 0u);
    EXPECT_EQ(file.GetMenuItemID(2), kMenuPopupId);
    EXPECT_EQ(file.GetSubMenu(2).GetMenuItemID(0), kNested);
    EXPECT_EQ(file.GetMenuString(0), QString("&Taglia\tCtrl+X"));
    EXPECT_EQ(bar.GetMenuString(1), QString("&Vista"));
    EXPECT_EQ(file.FindItem(kUnhandled), 3);
}

// The items cover four cases: kPaste has a command handler and no update handler, kGrid only an
// update handler that sets the check, kCut an update handler that disables it, and kUnhandled
// nothing at all.
TEST(FrameMenu, OpeningAPopupAsksUpdateHandlersAndDisablesItemsNobodyHandles) {
    FrameFixture setup;
    setup.Handle(kPaste, "doc");
    bool gridOn = true;
    setup.child->MapUpdate(kGrid, [&](CCmdUI* ui) { ui->SetCheck(gridOn ? 1 : 0); });
    setup.frame.MapUpdate(kCut, [](CCmdUI* ui) { ui->Enable(FALSE); });
    CMenu vista = setup.frame.GetMenu().GetSubMenu(1);
    CMenu file = setup.frame.GetMenu().GetSubMenu(0);
    setup.frame.OnInitMenuPopup(vista, 1, FALSE);
    setup.frame.OnInitMenuPopup(file, 0, FALSE);
    EXPECT_TRUE(vista.ActionAt(0)->isChecked());
    EXPECT_TRUE(vista.ActionAt(1)->isEnabled());
    EXPECT_FALSE(file.ActionAt(0)->isEnabled());
    EXPECT_FALSE(file.ActionAt(3)->isEnabled());
    // The update handler holds gridOn by reference, so the check follows the new value only if
    // opening the popup asks the handler again.
    gridOn = false;
    setup.frame.OnInitMenuPopup(vista, 1, FALSE);
    EXPECT_FALSE(vista.ActionAt(0)->isChecked());
}

TEST(FrameMenu, PopupsCanBeEditedAndTrackedWithTheirCommandPosted) {
    FrameFixture setup;
    setup.Handle(kGrid, "frame");
    QMenu popup;
    CMenu menu(&popup);
    menu.AppendMenu(MF_STRING, kGrid, "Griglia");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | MF_CHECKED, kPaste, "Incolla");
    ASSERT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_TRUE(menu.ActionAt(2)->isChecked());
    // Removal is by position: the separator at 1 goes and kPaste moves from 2 to 1.
    menu.RemoveMenu(1);
    EXPECT_EQ(menu.GetMenuItemID(1), kPaste);
    // The runner stands in for the user and picks the first action, kGrid, so no popup waits for a
    // click. It is set outside the fixture and has to be taken out again below, or later tests
    // would inherit it.
    SetPopupMenuRunner([](QMenu* shown, const QPoint&) { return shown->actions().front(); });
    menu.TrackPopupMenu(QPoint(10, 10), &setup.frame);
    SetPopupMenuRunner(nullptr);
    EXPECT_EQ(setup.log.taken, "");
    // Tracking only posts the command, hence the empty log just before; it reaches the frame when
    // its posted events are delivered.
    QCoreApplication::sendPostedEvents(&setup.frame);
    EXPECT_EQ(setup.log.taken, "frame");
    menu.RemoveAll();
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
}

TEST(FrameClose, AFrameThatRefusesToCloseStaysOpen) {
    // Closing happens in the base OnClose, so a frame refuses simply by not calling it.
    struct Stubborn : CMDIChildWnd {
        bool allow = false;
        void OnClose() override {
            if (allow) CMDIChildWnd::OnClose();
        }
    };
    FrameFixture setup;
    QPointer<Stubborn> stubborn = new Stubborn;
    setup.frame.AddChild(stubborn);
    stubborn->show();
    stubborn->SendMessage(WM_CLOSE);
    EXPECT_TRUE(stubborn->isVisible());
    EXPECT_EQ(setup.frame.MDIChildren().size(), 2u);
    stubborn->allow = true;
    stubborn->SendMessage(WM_CLOSE);
    EXPECT_EQ(setup.frame.MDIChildren().size(), 1u);
    // No event loop runs here, so deferred deletes are delivered by hand before the QPointer is
    // expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(stubborn.isNull());
}

TEST(FrameMdi, ChildrenAreListedTopmostFirstAndActivationIsReported) {
    struct Watched : CMDIChildWnd {
        std::string* log;
        std::string name;
        void OnMDIActivate(BOOL on) override { *log += (on ? "+" : "-") + name; }
    };
    FrameFixture setup;
    std::string log;
    auto* a = new Watched;
    auto* b = new Watched;
    // Log and name are set before the children join the frame, because OnMDIActivate writes
    // through the log pointer, which has no default value.
    a->log = b->log = &log;
    a->name = "a";
    b->name = "b";
    setup.frame.AddChild(a);
    setup.frame.AddChild(b);
    a->show();
    b->show();
    setup.frame.MDIActivate(a);
    // Drops what showing the children and the first activation wrote, leaving the single change
    // from a to b: the old child is told before the new one.
    log.clear();
    setup.frame.MDIActivate(b);
    EXPECT_EQ(log, "-a+b");
    const auto children = setup.frame.MDIChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], b);
    EXPECT_EQ(setup.frame.MDIGetActive(), b);
}

TEST(StatusBar, PanesTakeTheirTextsFromUpdateHandlersAndTheStretchPaneTakesTheRest) {
    FrameFixture setup;
    auto* bar = new CStatusBar;
    setup.frame.SetStatusBar(bar);
    const UINT ids[] = {ID_SEPARATOR, 500, 501};
    bar->SetIndicators(ids, 3);
    // The fixed width gives the rectangles below known bounds: the stretch pane must take over 400
    // of the 600, leaving less than 200 to the other two.
    bar->setFixedWidth(600);
    setup.frame.MapUpdate(500, [](CCmdUI* ui) { ui->SetText("GRIGLIA"); });
    setup.frame.MapUpdate(501, [](CCmdUI* ui) { ui->Enable(FALSE); });
    // The handlers only answer when asked; this call is what carries their text and disabled state
    // into the panes.
    setup.frame.OnIdleUpdateCmdUI();
    EXPECT_EQ(bar->GetPaneText(bar->CommandToIndex(500)), QString("GRIGLIA"));
    EXPECT_TRUE(bar->GetPaneStyle(2) & SBPS_DISABLED);
    const QRect first = bar->GetItemRect(0);
    const QRect last = bar->GetItemRect(2);
    EXPECT_GT(first.width(), 400);
    EXPECT_LE(last.right(), 600);
    EXPECT_LT(first.right(), bar->GetItemRect(1).left());
    // The text goes as a pointer in lParam, so the message must be sent: a sent message is handled
    // before the call returns.
    setup.frame.SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>("Pronto"));
    EXPECT_EQ(bar->GetPaneText(0), QString("Pronto"));
}

TEST(DocTemplate, OpeningMakesADocumentInANewChildFrameWithItsViewAndExitKeepsItAsRecent) {
    QTemporaryDir profile;
    // Must come before the profile is opened, so that the recent files go to the temporary folder
    // and not to the user's own settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile.path());
    CWinApp app{"FrameTest"};
    app.SetRegistryKey("Prove");
    app.LoadStdProfileSettings(4);
    CMDIFrameWnd frame;
    app.m_pMainWnd = &frame;
    auto* docTemplate = new CMultiDocTemplate(
        0, [] { return new TestDocument; }, [] { return new CMDIChildWnd; }, [] { return new TestView; });
    app.AddDocTemplate(docTemplate);
    CDocument* document = app.OpenDocumentFile("/tmp/some folder/pianta è.grc");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetTitle(), QString("pianta è.grc"));
    ASSERT_EQ(frame.MDIChildren().size(), 1u);
    EXPECT_EQ(frame.GetActiveDocument(), document);
    EXPECT_EQ(app.RecentFiles().value(0), QString("/tmp/some folder/pianta è.grc"));
    app.OnFileNew();
    EXPECT_EQ(docTemplate->Documents().size(), 2u);
    EXPECT_EQ(frame.MDIChildren().size(), 2u);
    app.ExitInstance();
    // Setting the key again reads the profile afresh, so the entry found below was really written
    // to the file by ExitInstance.
    platform::SetProfileKey("Prove", "FrameTest");
    EXPECT_EQ(platform::GetProfileString("Recent File List", "File1", ""),
              QString("/tmp/some folder/pianta è.grc"));
}

// A frame that lays out its own client area: two views of the document side by side, or none.
class TwoPaneFrame : public CMDIChildWnd {
  public:
    explicit TwoPaneFrame(bool refuse) : refuse_(refuse) {}
    // The view factory is ignored, as this frame makes its own views. A refusal returns before any
    // widget exists, so it leaves nothing to undo.
    BOOL OnCreateClient(CDocument* document, const std::function<CView*()>&) override {
        if (refuse_) return FALSE;
        auto* panes = new QWidget;
        for (UpdateCountingView*& view : views) {
            view = new UpdateCountingView(panes);
            view->SetDocument(document);
        }
        setWidget(panes);
        SetActiveView(views[1]);
        return TRUE;
    }
    // Goes through both pointers without a check, so it may run only after OnCreateClient has made
    // the panes.
    void InitialUpdateViews() override {
        for (UpdateCountingView* view : views)
            view->OnInitialUpdate();
    }
    // Function bodies above may use this type because they are compiled with the whole class
    // known, but the views array needs it declared first.
    struct UpdateCountingView : CView {
        using CView::CView;
        void OnInitialUpdate() override { ++updates; }
        int updates = 0;
    };
    UpdateCountingView* views[2] = {};

  private:
    bool refuse_;
};

TEST(DocTemplate, AFrameMayBuildItsOwnPanesAndEachGetsItsInitialUpdate) {
    CWinApp app{"FrameTest"};
    CMDIFrameWnd frame;
    app.m_pMainWnd = &frame;
    bool refuse = false;
    // The factory holds refuse by reference, so the same template makes a good frame first and a
    // refusing one after the flag changes.
    auto* docTemplate = new CMultiDocTemplate(
        0, [] { return new TestDocument; }, [&refuse] { return new TwoPaneFrame(refuse); },
        [] { return new TestView; });
    app.AddDocTemplate(docTemplate);
    CDocument* document = docTemplate->OpenDocumentFile(QString());
    ASSERT_EQ(frame.MDIChildren().size(), 1u);
    auto* child = dynamic_cast<TwoPaneFrame*>(frame.MDIChildren().front());
    ASSERT_NE(child, nullptr);
    // Two and not three: the template's own view factory has added nothing.
    EXPECT_EQ(document->Views().size(), 2u);
    EXPECT_EQ(child->GetActiveView(), child->views[1]);
    for (const auto* view : child->views)
        EXPECT_EQ(view->updates, 1);

    // A frame that cannot make its panes is not made.
    refuse = true;
    EXPECT_EQ(docTemplate->CreateNewFrame(document), nullptr);
    EXPECT_EQ(frame.MDIChildren().size(), 1u);
}

} // namespace

namespace {

TEST(DocTemplate, ASingleDocumentTemplateKeepsOneDocumentInOneFrame) {
    CWinApp app{"FrameTest"};
    int frames = 0;
    auto* docTemplate = new CSingleDocTemplate(
        0, [] { return new TestDocument; },
        [&frames] {
            ++frames;
            return new CFrameWnd;
        },
        [] { return new TestView; });
    app.AddDocTemplate(docTemplate);
    CDocument* first = app.OpenDocumentFile("/tmp/a.fds");
    CDocument* second = app.OpenDocumentFile("/tmp/b.fds");
    // The second open reuses the document object, so the pointer stays the same while its path
    // changes from a.fds to b.fds.
    EXPECT_EQ(first, second);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(first->GetPathName(), QString("/tmp/b.fds"));
    ASSERT_NE(app.m_pMainWnd, nullptr);
    EXPECT_EQ(app.m_pMainWnd->GetActiveDocument(), first);
    EXPECT_TRUE(app.m_pMainWnd->windowTitle().endsWith("b.fds"));
    // The frame came from the factory by new, and is deleted here while the application object
    // still exists.
    delete app.m_pMainWnd;
}

} // namespace

} // namespace frame_test
