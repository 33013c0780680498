/*
 * Runs the program's main and MDI child windows: menus, shortcut keys, titles, status text,
 * closing, and the order in which commands look for a handler. Menu picks and keys both become
 * WM_COMMAND messages, while OnCmdMsg passes a command id from the active view outwards until
 * something answers. Closing goes through closeEvent, which clears closing_, calls OnClose and
 * goes on only if that set the flag. An MDI child also marks itself with the "suiteClosing"
 * property, so that it stops counting as active or listed while Qt still holds the window.
 */
#include "platform/ui/frame_wnd.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStyle>

#include "platform/ui/doc_view.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/win_app.h"

CFrameWnd::CFrameWnd(QWidget* parent) : QMainWindow(parent), CMessageWnd(this) {}

CFrameWnd::~CFrameWnd() = default;

void CFrameWnd::LoadFrame(const MenuItemDef* menu, int menuCount, const AccelDef* accels, int accelCount,
                          const QString& title) {
    SetMenuSet(CreateMenuSet(menu, menuCount));
    LoadAccelTable(accels, accelCount);
    // Stored first, because OnUpdateFrameTitle builds the window title from it.
    m_strTitle = title;
    OnUpdateFrameTitle(TRUE);
}

// The pop-ups returned belong to the frame but are not in its bar yet. SetMenuSet puts them there,
// so several sets can be built and exchanged.
CFrameWnd::MenuSet CFrameWnd::CreateMenuSet(const MenuItemDef* menu, int count) {
    // Built in a scratch bar, then the pop-ups are moved to the frame so they outlive the bar.
    QMenuBar scratch;
    LoadMenu(&scratch, menu, count);
    MenuSet set;
    for (QAction* action : scratch.actions()) {
        QMenu* popup = action->menu();
        if (!popup) continue;
        // setParent without flags would clear the pop-up's window flags and make it a plain child
        // widget, so they are passed along.
        popup->setParent(this, popup->windowFlags());
        set.push_back(popup);
        // A pop-up reports the commands of its own items and of its sub-pop-ups' items.
        QObject::connect(popup, &QMenu::triggered, this, [this](QAction* chosen) {
            const UINT id = CommandIdOf(chosen);
            if (id != 0) SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        });
        QList<QMenu*> all = popup->findChildren<QMenu*>();
        all.prepend(popup);
        // Unlike triggered, aboutToShow is not passed up from a sub-pop-up, so each one is
        // connected for itself.
        for (QMenu* each : all) {
            QObject::connect(each, &QMenu::aboutToShow, this, [this, each] {
                const QList<QAction*> top = menuBar()->actions();
                // Looked up at the moment of opening, since SetMenuSet may have changed the bar. A
                // sub-pop-up is not in the bar, so indexOf gives -1 and 0 is passed on.
                const qsizetype index = top.indexOf(each->menuAction());
                OnInitMenuPopup(CMenu(each), static_cast<UINT>(std::max<qsizetype>(0, index)), FALSE);
            });
        }
    }
    return set;
}

void CFrameWnd::SetMenuSet(const MenuSet& menu) {
    QMenuBar* bar = menuBar();
    // removeAction takes the old pop-ups out of the bar without deleting them, so their set can be
    // put back later.
    for (QAction* action : bar->actions())
        bar->removeAction(action);
    for (QMenu* popup : menu)
        bar->addAction(popup->menuAction());
}

CMenu CFrameWnd::GetMenu() const {
    return CMenu(menuBar());
}

void CFrameWnd::LoadAccelTable(const AccelDef* accels, int count) {
    for (int i = 0; i < count; ++i) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(accels[i].keys)), this);
        shortcut->setContext(Qt::WindowShortcut);
        const UINT id = accels[i].id;
        QObject::connect(shortcut, &QShortcut::activated, this, [this, id] {
            // A key does what its menu item does, and nothing while that item is disabled.
            CCmdUI state(id);
            // Only a handler that answers and disables the command stops the key. If nothing
            // answers the query, the message is still sent.
            if (OnCmdMsg(id, &state) && !state.m_bEnabled) return;
            // The high word is 1 for a key, where a menu pick sends 0.
            SendMessage(WM_COMMAND, MAKEWPARAM(id, 1), 0);
        });
    }
}

CView* CFrameWnd::GetActiveView() const {
    return activeView_;
}

void CFrameWnd::SetActiveView(CView* view) {
    activeView_ = view;
}

CDocument* CFrameWnd::GetActiveDocument() const {
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

CMessageWnd* CFrameWnd::GetActiveFrame() {
    return this;
}

// The view comes first and also asks its document, then the frame's own handlers are tried, then
// the application's. The first TRUE ends the search, so a view can take a command over from the
// frame.
BOOL CFrameWnd::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(id, ui)) return TRUE;
    if (CCmdTarget::OnCmdMsg(id, ui)) return TRUE;
    if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(id, ui)) return TRUE;
    return FALSE;
}

// The recent-file items take the place of the first recent-file command of a pop-up.
static void FillRecentFiles(CMenu popup) {
    int first = -1;
    // Runs backwards so that a removal does not shift the items still to be visited, and first
    // ends as the lowest position. Items at 5, 6 and 7 go in the order 7, 6, 5 and leave first at
    // 5.
    for (int i = popup.GetMenuItemCount() - 1; i >= 0; --i) {
        const UINT id = popup.GetMenuItemID(i);
        if (id < ID_FILE_MRU_FILE1 || id > ID_FILE_MRU_LAST) continue;
        first = i;
        popup.RemoveMenu(i);
    }
    if (first < 0) return;
    CWinApp* app = AfxGetApp();
    const QStringList recent = app ? app->RecentFiles() : QStringList();
    if (recent.isEmpty()) {
        // The placeholder carries a recent-file id, so the next opening of the pop-up finds the
        // place again.
        popup.InsertMenu(first, MF_STRING, ID_FILE_MRU_FILE1, QStringLiteral("File recente"));
        popup.EnableMenuItem(ID_FILE_MRU_FILE1, false);
        return;
    }
    for (int i = 0; i < recent.size(); ++i) {
        QString shown = recent[i];
        // A single ampersand would mark a mnemonic; a doubled one shows as itself.
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The path is filled in last, so a "%1" inside it is not taken for a place marker. The
        // first item reads "&1 plan.dat" and has 1 as its mnemonic.
        popup.InsertMenu(first + i, MF_STRING, ID_FILE_MRU_FILE1 + i,
                         QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
    }
}

void CFrameWnd::OnInitMenuPopup(CMenu popup, UINT, BOOL) {
    // Done before the loop, so that the items just inserted get their state from it too.
    FillRecentFiles(popup);
    for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
        QAction* action = popup.ActionAt(i);
        const UINT id = CommandIdOf(action);
        if (id == 0) continue;
        if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST && AfxGetApp() &&
            AfxGetApp()->RecentFiles().isEmpty())
            continue; // the placeholder stays disabled
        UpdateCommandItem(action, *this);
    }
}

// A text other than zero is the address of a UTF-8 string and wins over id; otherwise id names a
// string resource. With both zero the bar gets an empty text.
LRESULT CFrameWnd::OnSetMessageString(WPARAM id, LPARAM text) {
    QString message;
    if (text != 0) {
        message = QString::fromUtf8(reinterpret_cast<const char*>(text));
    } else if (id != 0) {
        message = platform::LoadResourceString(static_cast<int32_t>(id));
    }
    // The bar decides which pane shows the message (the first one unless it says otherwise).
    const QByteArray utf8 = message.toUtf8();
    // The bytes sit in a named local, so the address stays valid for the whole call.
    if (statusBar_) statusBar_->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(utf8.constData()));
    m_nIDLastMessage = static_cast<UINT>(id);
    return 0;
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    if (statusBar_) statusBar_->OnUpdateCmdUI(this);
    for (CToolBar* bar : findChildren<CToolBar*>(Qt::FindDirectChildrenOnly))
        bar->OnUpdateCmdUI(this);
}

void CFrameWnd::SetStatusBar(CStatusBar* bar) {
    statusBar_ = bar;
    QMainWindow::setStatusBar(bar);
}

// A base title "Editor" and a document "Sheet1" give "Editor - Sheet1". Without a document, or
// with one that has no title, the base title stands alone.
void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    CDocument* document = GetActiveDocument();
    if (addToTitle && document && !document->GetTitle().isEmpty())
        setWindowTitle(m_strTitle + QStringLiteral(" - ") + document->GetTitle());
    else
        setWindowTitle(m_strTitle);
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // close() leads to closeEvent, so this message can be refused just like a click on the
        // close button.
        close();
        return 0;
    case WM_SETMESSAGESTRING:
        return OnSetMessageString(wParam, lParam);
    case WM_IDLEUPDATECMDUI:
        OnIdleUpdateCmdUI();
        return 0;
    case WM_KICKIDLE:
        if (CWinApp* app = AfxGetApp()) app->RunIdle();
        return 0;
    default:
        return CMessageWnd::WindowProc(message, wParam, lParam);
    }
}

bool CFrameWnd::event(QEvent* event) {
    // Posted messages arrive as Qt events and are taken out before QMainWindow handles the rest.
    if (DispatchPostedMessage(event)) return true;
    return QMainWindow::event(event);
}

void CFrameWnd::closeEvent(QCloseEvent* event) {
    // Cleared on each attempt, so the answer to an earlier one does not count. An OnClose that
    // returns without setting it keeps the window open, and OnDestroy is then not run.
    closing_ = false;
    OnClose();
    if (!closing_) {
        event->ignore();
        return;
    }
    OnDestroy();
    event->accept();
}

void CFrameWnd::OnClose() {
    // Closing the main window closes the program: every document may first keep its changes.
    CWinApp* app = AfxGetApp();
    // The first refusal returns with closing_ still false and keeps the program open. Documents
    // asked before it may already have been saved. A frame that is not the main window closes
    // without asking.
    if (app && app->m_pMainWnd == this) {
        for (const auto& docTemplate : app->DocTemplates())
            for (CDocument* document : docTemplate->Documents())
                if (!document->SaveModified()) return;
    }
    closing_ = true;
}

void CFrameWnd::OnDestroy() {}

// MDI frame.

CMDIFrameWnd::CMDIFrameWnd(QWidget* parent) : CFrameWnd(parent), mdiArea_(new QMdiArea(this)) {
    setCentralWidget(mdiArea_);
    mdiArea_->setActivationOrder(QMdiArea::StackingOrder);
    QObject::connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // Repeated reports of the same window are dropped. Qt reports nullptr when no child is
        // active, and then only the previous child is told.
        if (lastActive_ == window) return;
        auto* previous = dynamic_cast<CMDIChildWnd*>(lastActive_.data());
        // Stored before the calls below, so that an activation they cause is compared with the new
        // window. The old child hears FALSE before the new one hears TRUE.
        lastActive_ = window;
        if (previous) previous->OnMDIActivate(FALSE);
        if (auto* child = dynamic_cast<CMDIChildWnd*>(window)) child->OnMDIActivate(TRUE);
    });
}

CMDIFrameWnd::~CMDIFrameWnd() {
    // The area is deleted later, by the base class, and may still report activations then. By that
    // time lastActive_ is gone, so the connection has to end here.
    QObject::disconnect(mdiArea_, nullptr, this, nullptr);
}

void CMDIFrameWnd::ForgetChild(CMDIChildWnd* child) {
    if (lastActive_ == child) lastActive_ = nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const {
    QMdiSubWindow* window = mdiArea_->activeSubWindow();
    // No child is active while another window, such as a dialog, has the activation. The current
    // child then stands in, so commands still reach its view.
    if (!window) window = mdiArea_->currentSubWindow();
    // A child that is closing is no longer the active one.
    if (window && window->property("suiteClosing").toBool()) return nullptr;
    return dynamic_cast<CMDIChildWnd*>(window);
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::MDIChildren() const {
    std::vector<CMDIChildWnd*> children;
    // Qt lists the topmost window last, so reading backwards puts the topmost child first in the
    // result.
    const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::StackingOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        auto* child = dynamic_cast<CMDIChildWnd*>(*it);
        if (child && !(*it)->isHidden() && !child->property("suiteClosing").toBool())
            children.push_back(child);
    }
    return children;
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* child) {
    if (child) mdiArea_->setActiveSubWindow(child);
}

void CMDIFrameWnd::MDITile() {
    mdiArea_->tileSubWindows();
}

void CMDIFrameWnd::MDICascade() {
    // The toolkit's own cascade sizes each window to its contents' size hint, which for a drawing
    // view is a bare title bar. Here each window takes the area less one title-bar step for every
    // window, never less than two thirds of it; a run that would leave the area starts again at
    // its top left. The active window ends on top.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::StackingOrder))
        if (!sub->isHidden() && !sub->isMinimized()) windows.push_back(sub);
    if (windows.isEmpty()) return;
    // Remembered before windows are restored and raised, which can change the activation.
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    for (QMdiSubWindow* sub : windows)
        if (sub->isMaximized()) sub->showNormal();
    const QSize room = mdiArea_->viewport()->size();
    // At least 8 pixels, so the division by step further down cannot be by zero.
    const int step = std::max(
        8, windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front()));
    const int n = static_cast<int>(windows.size());
    // In an area of 900 by 600 with a step of 30, four windows get 780 by 480. Twelve would get
    // 540 by 240, so the two-thirds limit makes them 600 by 400.
    const int width = std::max(room.width() * 2 / 3, room.width() - n * step);
    const int height = std::max(room.height() * 2 / 3, room.height() - n * step);
    // The number of steps that fit before a window would leave the area. For the twelve windows
    // above, the spare room is 300 by 200, so run is 200 / 30 + 1 = 7 and the eighth window starts
    // at the top left again.
    const int run = std::max(1, std::min(room.width() - width, room.height() - height) / step + 1);
    for (int k = 0; k < n; ++k) {
        const int offset = (k % run) * step;
        windows[k]->setGeometry(offset, offset, width, height);
        windows[k]->raise();
    }
    if (active && !active->isHidden() && !active->isMinimized()) {
        active->raise();
        mdiArea_->setActiveSubWindow(active);
    }
}

// Fills rows from the bottom left upwards, in the order the windows were created. In an area 500
// wide, icons of 200 by 30 sit at x 0 and 200; the third would reach 600, so it starts a new row
// 30 higher.
void CMDIFrameWnd::MDIIconArrange() {
    const QSize room = mdiArea_->viewport()->size();
    int x = 0;
    int bottom = room.height();
    int rowHeight = 0;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isHidden() || !sub->isMinimized()) continue;
        const QSize size = sub->size();
        if (x > 0 && x + size.width() > room.width()) {
            bottom -= rowHeight;
            x = 0;
            rowHeight = 0;
        }
        sub->move(x, bottom - size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}

bool CMDIFrameWnd::MDIHasIcons() const {
    for (QMdiSubWindow* sub : mdiArea_->subWindowList())
        if (!sub->isHidden() && sub->isMinimized()) return true;
    return false;
}

void CMDIFrameWnd::AddChild(CMDIChildWnd* child) {
    // The area takes ownership of the child. From here on GetMDIFrame finds this frame through the
    // child's parents.
    mdiArea_->addSubWindow(child);
}

CView* CMDIFrameWnd::GetActiveView() const {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveView() : nullptr;
}

CMessageWnd* CMDIFrameWnd::GetActiveFrame() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CMessageWnd*>(child) : this;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, CCmdUI* ui) {
    // The child asks its view, the document and its own handlers but not the application, which is
    // asked once, after this frame.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(id, ui)) return TRUE;
    if (CCmdTarget::OnCmdMsg(id, ui)) return TRUE;
    if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(id, ui)) return TRUE;
    return FALSE;
}

// MDI child frame.

CMDIChildWnd::CMDIChildWnd() : QMdiSubWindow(nullptr), CMessageWnd(this) {
    // A closed child is deleted by Qt, so a pointer to it must not be kept past its closing.
    setAttribute(Qt::WA_DeleteOnClose);
}

CMDIChildWnd::~CMDIChildWnd() {
    // While the frame itself is being destroyed, its MDI part is already gone, so the cast in
    // GetMDIFrame finds nothing and the call is skipped.
    if (CMDIFrameWnd* frame = GetMDIFrame()) frame->ForgetChild(this);
}

void CMDIChildWnd::SetView(CView* view) {
    view_ = view;
    // setWidget makes the view a child of this window, so it is destroyed with it.
    setWidget(view);
}

BOOL CMDIChildWnd::OnCreateClient(CDocument*, const std::function<CView*()>& newView) {
    // A missing view is no failure: the frame stays empty and InitialUpdateViews does nothing.
    // CreateNewFrame discards the frame only on FALSE.
    if (CView* view = newView ? newView() : nullptr) SetView(view);
    return TRUE;
}

void CMDIChildWnd::InitialUpdateViews() {
    if (view_) view_->OnInitialUpdate();
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    // The direct parent is a widget inside the MDI area, not the frame, so the whole chain of
    // parents is searched.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CMDIFrameWnd*>(w)) return frame;
    return nullptr;
}

void CMDIChildWnd::MDIActivate() {
    if (CMDIFrameWnd* frame = GetMDIFrame()) frame->MDIActivate(this);
}

void CMDIChildWnd::SetWindowText(const QString& text) {
    setWindowTitle(text);
}

QString CMDIChildWnd::GetWindowText() const {
    return windowTitle();
}

BOOL CMDIChildWnd::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (view_ && view_->OnCmdMsg(id, ui)) return TRUE;
    return CCmdTarget::OnCmdMsg(id, ui);
}

void CMDIChildWnd::OnMDIActivate(BOOL) {}

void CMDIChildWnd::OnClose() {
    // Tells closeEvent to go on. The property set next is also what DocumentFrameOf reads to avoid
    // closing this frame twice.
    closing_ = true;
    // From here on the frame no longer counts among the MDI frame's children.
    setProperty("suiteClosing", true);
}

LRESULT CMDIChildWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        close();
        return 0;
    }
    return CMessageWnd::WindowProc(message, wParam, lParam);
}

bool CMDIChildWnd::event(QEvent* event) {
    if (DispatchPostedMessage(event)) return true;
    return QMdiSubWindow::event(event);
}

void CMDIChildWnd::closeEvent(QCloseEvent* event) {
    closing_ = false;
    OnClose();
    if (!closing_) {
        event->ignore();
        return;
    }
    // The base class carries out the accepted close. The view is deleted along with the child
    // afterwards, and its destructor takes it off the document's list if it is still attached.
    QMdiSubWindow::closeEvent(event);
}
