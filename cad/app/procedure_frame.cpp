/*
 * Holds the block tree and its drawing side by side and runs the procedure for debugging, data
 * input and printing. Commands and notifications from either pane arrive here and are passed to
 * the tree view, the drawing view or the tree itself. The regeneration and debug commands go
 * through RunTree, while debugState, changed by commands handled during a pause, steers a debug
 * run already under way. The engine's notices find the frame of a module through the list of live
 * frames and keep Drawing blocks in step with the module's objects. Panes may be rebuilt, so code
 * here looks them up when needed and accepts their absence.
 */
#include "cad/app/procedure_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cad/app/cad_app.h"
#include "cad/app/procedure_cad_view.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/render/repaint.h"
#include "cad/procedure/procedure_tree_view.h"
#include "cad/engine/procedure/tree/action_blocks.h"
#include "cad/engine/procedure/tree/blocks.h"
#include "cad/engine/procedure/tree/procedure_callbacks.h"
#include "cad/engine/procedure/tree/tree_edits.h"
#include "cad/procedure/watch_window.h"
#include "cad/services/message_peek.h"
#include "cad/services/procedure_tree_notices.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/print_setup.h"
#include "cad/shell/shell_message.h"
#include "cad/views/cad_messages.h"
#include "cad/views/cad_view.h"
#include "platform/ui/splitter.h"
#include "platform/ui/window_title_width.h"
#include "uilib/profile_cache.h"

namespace {

constexpr int32_t kKindProcedure = kModuloProcedura;
constexpr UINT kCmdProprietaBlocco = 33022;
constexpr int32_t kToolbarMask = 2046;
constexpr int32_t kRootValue = 9;
const QString kTreeAtRight = QStringLiteral("TreeAtRight");
const QString kSplitPos = QStringLiteral("SplitPos");

QString Section() {
    return QString::fromLatin1(kSezioneLoudFrame);
}

// The procedure windows alive now, so that the engine's notices find the one of a module.
std::vector<CProcessFrame*>& LiveFrames() {
    // A static inside the function exists from its first use, so it does not depend on the order
    // in which globals are built. The constructor adds each frame and the destructor takes it out,
    // so FrameOf does not meet a dead one.
    static std::vector<CProcessFrame*> frames;
    return frames;
}

RecordDocumento* EngineDocument() {
    CCADBaseApp* app = CADApp();
    return app ? app->EngineDocument() : nullptr;
}

void RefuseWithMessage() {
    ShellMessageBox(kMsgDebuggerAttivo, platform::MessageIcon::Exclamation);
}

// Tells the main window that the document changed.
void DocumentModified() {
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) app->m_pMainWnd->SendMessage(WM_CAD_NOTIFY, 29, 0);
}

// Watches the Esc key for the runs of one frame: a run asks whether Esc is down between blocks.
class EscapeWatch : public QObject {
  public:
    explicit EscapeWatch(bool& down) : down_(down) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeat is skipped so that the flag follows the real key: a press sets it and
            // the release clears it. The filter returns false, which lets the event go on to its
            // usual receiver.
            if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
                down_ = event->type() == QEvent::KeyPress;
        }
        return false;
    }

  private:
    // Refers to the frame's escape_, so the frame must outlive the watch; RunTree keeps the watch
    // on its stack and takes it off the application before leaving.
    bool& down_;
};

// What a replay tells the window: the tree view forgets a leaving block, the frame too.
class FrameReplayHost : public TreeEditHost {
  public:
    explicit FrameReplayHost(CProcessFrame& frame) : frame_(frame) {}
    RecordModulo* Module() override { return frame_.m_pModule; }
    void NodeLeaving(CCADPNode& node) override {
        // The tree view is told first, by number, while the block still exists; then the frame's
        // own references to it are dropped.
        if (CProcessView* view = frame_.GetTreeView()) view->OnAppNotify(kNotifyNodoRimosso, node.number);
        ForgetRemovedNode(frame_, node);
    }

  private:
    CProcessFrame& frame_;
};

// Takes the selected state off a block's line and its subtree's, and the selected flag off the
// blocks.
void ClearSelectionMarks(CCADPNode& node) {
    // Goes down the whole subtree, since a child can be marked on its own. Blocks without a line
    // in the tree control just lose the flag; for the others the disabled and expanded states are
    // passed on unchanged.
    node.flags &= ~kFlagNodoSelezionato;
    if (node.treeCtrl && node.treeItem)
        node.treeCtrl->SetItemState(node.treeItem, false, node.Disabled(), node.treeCtrl->IsItemExpanded(node.treeItem));
    for (CCADPNode* child : node.children)
        ClearSelectionMarks(*child);
}

} // namespace

CCADView* NewProcedureDrawView() {
    return new CProcCADView;
}

// Enters the frame in the live list and ties the commands to their handlers. The update rules keep
// the regeneration commands and closing off during a debug session; the handlers check again, as a
// command can arrive without its menu item having been updated.
CProcessFrame::CProcessFrame() {
    LiveFrames().push_back(this);
    MapCommand(kCmdDebugGo, [this] { OnDebugGo(); });
    MapCommand(kCmdDebugStep, [this] { OnDebugStep(); });
    MapCommand(kCmdDebugStop, [this] { OnDebugStop(); });
    MapCommand(kCmdDebugBreak, [this] { OnDebugBreak(); });
    MapCommand(kCmdDebugWatch, [this] { OnDebugWatch(); });
    MapCommand(kCmdTreeAtRight, [this] { OnTreeAtRight(); });
    MapCommand(kCmdRegenDataInput, [this] { OnRegenDataInput(); });
    MapCommand(kCmdRegenPrint, [this] { OnRegenPrint(); });
    MapCommand(kCmdRegenPreview, [this] { OnRegenPreview(); });
    MapCommand(kCmdCloseModule, [this] { SendMessage(WM_CLOSE); });
    // Go, Step and Stop stay enabled in every state: the first two start a session or steer the
    // one in progress, and Stop on an idle frame leaves it idle.
    for (UINT id : {kCmdDebugGo, kCmdDebugStep, kCmdDebugStop})
        MapUpdate(id, [](CCmdUI* ui) { ui->Enable(TRUE); });
    // Break has a meaning just for a run going freely. In step mode the change it makes, from go
    // to step, is already in force.
    MapUpdate(kCmdDebugBreak, [this](CCmdUI* ui) { ui->Enable(debugState == kDebugGo); });
    MapUpdate(kCmdDebugWatch, [this](CCmdUI* ui) {
        ui->Enable(debugState != kDebugInattivo);
        ui->SetCheck(watchWindow ? 1 : 0);
    });
    MapUpdate(kCmdTreeAtRight, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(treeColumn == 1 ? 1 : 0);
    });
    // A run started while the debugger holds a paused run would run the same tree again under it.
    MapUpdate(kCmdRegenDataInput, [this](CCmdUI* ui) {
        ui->Enable(m_nModuleKind == kKindProcedure && debugState == kDebugInattivo);
    });
    for (UINT id : {kCmdRegenPreview, kCmdRegenPrint})
        MapUpdate(id, [this](CCmdUI* ui) {
            // Printing and previewing also need an application printer, while the data input run
            // does not.
            ui->Enable(m_nModuleKind == kKindProcedure && HasApplicationPrinter() && debugState == kDebugInattivo);
        });
    MapUpdate(kCmdCloseModule, [this](CCmdUI* ui) { ui->Enable(debugState == kDebugInattivo); });
}

CProcessFrame::~CProcessFrame() {
    // Must come before the splitter is deleted, because the width is read from it. If closeEvent
    // has already stored the width, this call does nothing.
    SaveSplitPos();
    delete watchWindow;
    watchWindow = nullptr;
    // The panes go before the tree's link to this frame does.
    delete splitter;
    // The panes are children of the splitter and die with it, so their pointers are cleared in the
    // same step. DetachFromView below then finds no view left to serve.
    splitter = nullptr;
    treeView_ = nullptr;
    drawView_ = nullptr;
    if (root) root->DetachFromView();
    auto& frames = LiveFrames();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
}

void CProcessFrame::TreeGoing(CCADPProcesso& tree) {
    if (root != &tree) return;
    // The panes hear of it themselves.
    root = nullptr;
    // All three point into the tree that is going, as do the entries of printBlocks, so none may
    // outlive it.
    pausedNode = lastNode = stopNode = nullptr;
    printBlocks.clear();
}

CProcessFrame* CProcessFrame::FrameOf(const RecordModulo& module) {
    for (CProcessFrame* frame : LiveFrames())
        if (frame->m_pModule == &module) return frame;
    return nullptr;
}

// ---- the panes ----------------------------------------------------------------------------------

BOOL CProcessFrame::OnCreateClient(CDocument* document, const std::function<CView*()>&) {
    // A nonzero profile value puts the tree in column 1, else in column 0. CreatePanes depends on
    // this being set, and on the splitter being in place.
    treeColumn = LVGetProfileInt(Section(), kTreeAtRight, 0) != 0 ? 1 : 0;
    splitter = new CSplitterWnd(Qt::Horizontal);
    setWidget(splitter);
    if (!CreatePanes()) return FALSE;
    if (drawView_) drawView_->SetDocument(document);
    return TRUE;
}

// Builds both panes and links them to the frame. panesReady stays false until the end, so
// GetDrawingView answers null and SaveSplitPos stores nothing while the panes are half made. On
// failure the tree view is deleted here, since no splitter owns it yet.
bool CProcessFrame::CreatePanes() {
    panesReady = false;
    const int32_t split = std::max(1, LVGetProfileInt(Section(), kSplitPos, kDefaultSplitPos));
    auto* tree = new CProcessView;
    CCADView* drawing = NewProcedureDrawView();
    if (!drawing) {
        delete tree;
        return false;
    }
    tree->frame = this;
    tree->root = root;
    // The drawing view's messages go to this frame, not to the splitter between them.
    drawing->frame = this;
    // Leaves the drawing at least one pixel when the frame is narrower than the stored split. With
    // a split of 300 and a width of 200 the total becomes 301, so the sizes are 300 and 1.
    const int total = std::max(width(), split + 1);
    if (treeColumn == 0) {
        splitter->AddPane(tree);
        splitter->AddPane(drawing);
    } else {
        splitter->AddPane(drawing);
        splitter->AddPane(tree);
    }
    // The tree keeps its width when the window is resized and the drawing takes up the difference.
    splitter->setStretchFactor(treeColumn, 0);
    splitter->setStretchFactor(1 - treeColumn, 1);
    QList<int> sizes{0, 0};
    // Sizes go by column. With the tree at the right, a split of 250 and a total of 1000, the list
    // is {750, 250}.
    sizes[treeColumn] = split;
    sizes[1 - treeColumn] = total - split;
    splitter->setSizes(sizes);
    treeView_ = tree;
    drawView_ = drawing;
    // The root may still be null when the window is being created. SetModule calls the same method
    // again once it has read the root.
    LinkTreeView();
    SetActiveView(drawing);
    panesReady = true;
    tree->setFocus();
    return true;
}

void CProcessFrame::LinkTreeView() {
    if (auto* view = dynamic_cast<CProcCADView*>(drawView_)) view->SetProcessFrame(this, root);
    CProcessView* tree = treeView_;
    if (!tree) return;
    tree->frame = this;
    tree->root = root;
    // Looks the drawing view up at each call instead of capturing it, so the callback still
    // reaches the right pane after OnTreeAtRight has replaced both.
    tree->highlighter = [this] {
        if (auto* view = dynamic_cast<CProcCADView*>(drawView_)) view->HighlightSelection();
    };
    tree->contextMenu = [this](const QPoint& screen) {
        QMenuBar bar;
        LoadMenu(&bar, kProcessBlockMenu, kProcessBlockMenuCount);
        // The block menu's items follow the rules of the same commands in the Debug menu.
        const CMenu popup = CMenu(&bar).GetSubMenu(0);
        UpdatePopupItems(popup, *this);
        popup.TrackPopupMenu(screen, this);
    };
    tree->properties = [this] { OnCmdMsg(kCmdProprietaBlocco, nullptr); };
}

void CProcessFrame::InitialUpdateViews() {
    if (treeView_) treeView_->OnInitialUpdate();
    if (drawView_) drawView_->OnInitialUpdate();
}

CProcessView* CProcessFrame::GetTreeView() const {
    return treeView_;
}

CCADView* CProcessFrame::GetDrawingView() const {
    // Hides the view until its pane is linked and placed, so callers must be ready for null even
    // after the pointer has been set.
    return panesReady ? drawView_ : nullptr;
}

void CProcessFrame::SaveSplitPos() {
    // The width is stored once per frame: closeEvent and the destructor both come here, and the
    // second call must not overwrite the first with sizes taken during teardown. A tree pane of
    // zero width is not stored, so the next window does not open with the tree hidden.
    if (splitSaved_ || !splitter || !panesReady) return;
    splitSaved_ = true;
    const QList<int> sizes = splitter->sizes();
    if (treeColumn < sizes.size() && sizes[treeColumn] > 0)
        LVWriteProfileInt(Section(), kSplitPos, sizes[treeColumn]);
}

void CProcessFrame::OnTreeAtRight() {
    // Swaps 0 and 1. The choice goes to the profile at once, so new procedure windows follow it,
    // while those already open keep their layout.
    treeColumn = 1 - treeColumn;
    LVWriteProfileInt(Section(), kTreeAtRight, treeColumn);
    // A run under way (one the debugger holds paused) draws into the drawing pane and marks its
    // blocks in the tree pane's lines: the panes it uses stay and only change sides.
    if (runDepth_ > 0 || debugState != kDebugInattivo) {
        SwapPanes();
        return;
    }
    // Read now because the view that holds it is deleted below; the new drawing view is given the
    // same document.
    CDocument* document = drawView_ ? drawView_->GetDocument() : nullptr;
    // The frame must let go of the active view before it is deleted. Clearing panesReady as well
    // makes GetDrawingView answer null until CreatePanes has finished.
    SetActiveView(nullptr);
    panesReady = false;
    // The old panes go first: the tree's blocks are shown by one view at a time.
    delete treeView_;
    delete drawView_;
    treeView_ = nullptr;
    drawView_ = nullptr;
    if (!CreatePanes()) return;
    if (document) drawView_->SetDocument(document);
    InitialUpdateViews();
    if (QWidget* main = drawView_->MainWindow()) ::SendMessage(main, WM_CAD_NOTIFY, 38, 0);
}

void CProcessFrame::SwapPanes() {
    // treeColumn already has its new value here. Sizes follow their panes: {250, 750} with the
    // tree at the left becomes {750, 250} with it at the right, so the tree keeps its 250.
    if (!splitter || splitter->GetPaneCount() != 2) return;
    const QList<int> sizes = splitter->sizes();
    QWidget* right = splitter->GetPane(1);
    // Putting the right pane first moves the left one to the right.
    splitter->insertWidget(0, right);
    splitter->setStretchFactor(treeColumn, 0);
    splitter->setStretchFactor(1 - treeColumn, 1);
    splitter->setSizes({sizes.value(1), sizes.value(0)});
}

// ---- the module ---------------------------------------------------------------------------------

void CProcessFrame::SetModule(const QString& name, int32_t code, int32_t kind, int32_t sourceCode,
                              int32_t sourceKind, BOOL copyView, BOOL copyStyles) {
    CCADFrame::SetModule(name, code, kind, sourceCode, sourceKind, copyView, copyStyles);
    // Cleared first so that a frame left without a module does not hold on to the former module's
    // tree. The root takes the module's name, and both panes are then given the new root.
    root = nullptr;
    if (m_pModule) LoadValueMD(*m_pModule, &root, kRootValue);
    if (root) root->name = m_strModuleName.toStdString();
    LinkTreeView();
}

void CProcessFrame::Refresh(int32_t flags) {
    // The bits are independent: 2 repaints both panes through notification 5, and 1 refreshes the
    // tree's lines from the root. A value of 3 does both.
    if (flags & 2) OnAppNotify(5, 0);
    if ((flags & 1) && root) root->RefreshItem(true);
}

// ---- notifications ------------------------------------------------------------------------------

LRESULT CProcessFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgDebugger) return OnDebuggerMessage(wParam);
    return CCADFrame::WindowProc(message, wParam, lParam);
}

// Serves the codes that concern the tree, the drawing or the debugger and leaves the rest to the
// base frame. The data argument changes meaning with the code: a number for 37, a pointer to a
// record for 13, 52, 53 and 54. A null record is ignored, yet the code still answers 1.
LRESULT CProcessFrame::OnAppNotify(WPARAM code, LPARAM data) {
    switch (code) {
    case 4:
        DocumentModified();
        return 1;
    case 5:
        if (treeView_) treeView_->viewport()->update();
        if (CCADView* view = GetDrawingView()) view->InvalidateView();
        return 1;
    case 13:
        if (data) MoveCopyNodes(*reinterpret_cast<NodeMoveRecord*>(data));
        return 1;
    case 21:
        // Answers with the view's address as the result, null while the panes are being rebuilt.
        return reinterpret_cast<LRESULT>(GetDrawingView());
    case 26:
        if (CCADView* view = GetDrawingView()) view->setFocus();
        return 1;
    // The drawing view sends some of these codes to the frame, which hands them to the tree view.
    // The two panes thus cooperate without knowing each other. With no tree view the answer is 0.
    case kNotifyPuoInserireDisegno:
    case kNotifyPrimoSelezionato:
    case kNotifySvuotaSelezione:
    case kNotifySelezionaNodo:
        return treeView_ ? treeView_->OnAppNotify(static_cast<int32_t>(code), data) : 0;
    case 37:
        PushViewUndo(static_cast<int32_t>(data));
        return 1;
    case 44:
        return kToolbarMask;
    case 48:
        if (CCADView* view = GetDrawingView()) return view->SendMessage(WM_CAD_NOTIFY, code, data);
        return 0;
    case 52:
        if (data) ObjectNotice(*reinterpret_cast<const ObjectNoticeRecord*>(data));
        return 1;
    case 53:
        if (data) RememberObjectNode(reinterpret_cast<int32_t*>(data));
        return 1;
    case 54:
        if (data) RestoreObjectNode(reinterpret_cast<const int32_t*>(data));
        return 1;
    case 61:
        // Ends the waiting loop in PrintBlocks and, at its next turn, the previews still to come.
        previewClosed = true;
        return 0;
    case 62:
        // The answer is 0 with the debugger idle. During a session the user sees the refusal
        // message and the caller gets 1.
        if (debugState == kDebugInattivo) return 0;
        RefuseWithMessage();
        return 1;
    default:
        return CCADFrame::OnAppNotify(code, data);
    }
}

LRESULT CProcessFrame::OnDebuggerMessage(WPARAM wParam) {
    switch (wParam) {
    case kDebugNotificaPausa:
        // The drawing so far, the paused Drawing block's object inverted, shows while the run waits.
        ShowDrawnSoFar();
        // The tree's selection follows the paused block, and the watch window then shows the
        // values as they stand at the pause. Either window may be missing, for example when the
        // user has closed the watch.
        if (treeView_ && pausedNode) treeView_->SelectNode(pausedNode);
        if (watchWindow) watchWindow->Refresh();
        break;
    case kDebugNotificaChiudi:
        ShowWatchWindow(false);
        break;
    case kDebugNotificaRiprende:
        if (watchWindow) watchWindow->Refresh();
        break;
    default:
        break;
    }
    return 0;
}

BOOL CProcessFrame::OnCmdMsg(UINT id, CCmdUI* ui) {
    // A null ui marks a real command, which first ends the jobs running in the view. Queries for
    // the state of a menu item pass through here often and must leave those jobs alone.
    if (!ui) EndViewJobs(id);
    // Both panes' commands reach them whichever has the focus: the pane without it first, then
    // the one with it, then the frame.
    const bool drawingActive = drawView_ && drawView_->hasFocus();
    CCmdTarget* first = drawingActive ? static_cast<CCmdTarget*>(treeView_) : drawView_;
    CCmdTarget* second = drawingActive ? static_cast<CCmdTarget*>(drawView_) : treeView_;
    for (CCmdTarget* pane : {first, second})
        if (pane && pane->OnCmdMsg(id, ui)) return TRUE;
    return CCmdTarget::OnCmdMsg(id, ui);
}

// ---- closing and activation ---------------------------------------------------------------------

void CProcessFrame::OnClose() {
    // A paused run is still on the call stack below this message, so destroying the frame now
    // would pull the tree and the panes from under it. The user has to stop the debugger first.
    if (debugState != kDebugInattivo) {
        RefuseWithMessage();
        return;
    }
    ShowWatchWindow(false);
    CCADFrame::OnClose();
}

void CProcessFrame::closeEvent(QCloseEvent* event) {
    CCADFrame::closeEvent(event);
    // The base class may refuse the close. Storing the width then would use up the single save
    // allowed and lose later moves of the splitter.
    if (event->isAccepted()) SaveSplitPos();
}

void CProcessFrame::OnMDIActivate(BOOL activate) {
    CCADFrame::OnMDIActivate(activate);
    if (activate || debugState == kDebugInattivo) return;
    // Another window took over: debugging ends, and a paused run ends with "Interruzione del debug".
    debugState = kDebugInattivo;
    ShowWatchWindow(false);
}

// ---- the debugger -------------------------------------------------------------------------------

void CProcessFrame::NotifyDebugger(int32_t wParam) {
    SendMessage(kMsgDebugger, static_cast<WPARAM>(wParam), 0);
}

void CProcessFrame::ShowDrawnSoFar() {
    if (CCADView* view = GetDrawingView()) view->FlushBackBuffer();
}

// Asked by a run between blocks. It lets waiting key events in, which lets the watch installed by
// RunTree change escape_, and returns that flag. While a page is being drawn it answers false
// without looking, so a page cannot be interrupted this way.
bool CProcessFrame::EscapePressed() {
    // A page being printed or previewed is drawn through the view record as the page set it up:
    // what the window system has queued (the window growing as the bars hide for the preview, a
    // repaint of the pane) would change that record in the middle of the page.
    if (const auto* view = dynamic_cast<const CProcCADView*>(drawView_); view && view->PrintingPage())
        return false;
    // A debug run draws into the pane as it goes; what it drew shows when the events are let in.
    if (debugState != kDebugInattivo) ShowDrawnSoFar();
    // Looking for a waiting key lets the window system's key events reach the watch.
    alignas(8) uint8_t message[64] = {};
    CADPeekMessage(message, 0, WM_KEYDOWN, WM_KEYDOWN, 0);
    return escape_;
}

// One turn of the wait of a paused run. Commands handled in here, such as Go, Step or Stop, change
// debugState, which the run can look at on return. The wait blocks until some event arrives.
void CProcessFrame::PumpWhilePaused() {
    // Sleep until something comes rather than spin, then handle all that waits.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    CCADBaseApp* app = CADApp();
    if (!app || !app->m_pMainWnd) return;
    // The program is ending: the paused run ends too.
    if (app->PumpWaitingMessages() == 0) debugState = kDebugInattivo;
}

// Executes the whole tree in the given mode and returns its result, or 0 when there is no root,
// module or document. The Escape watch covers just this run: it is installed with the flag cleared
// and removed before it goes out of scope, as the application must not keep a filter that is gone.
int32_t CProcessFrame::RunTree(int32_t mode) {
    RecordDocumento* document = EngineDocument();
    if (!root || !m_pModule || !document) return 0;
    EscapeWatch escapeWatch(escape_);
    escape_ = false;
    qApp->installEventFilter(&escapeWatch);
    RecordRidisegno& request = RepaintRequest();
    // Tells OnTreeAtRight that a run is using the panes, so it swaps them instead of deleting
    // them.
    ++runDepth_;
    OnDrawMD(*document, *m_pModule, request);
    RunRecord run;
    run.mode = mode;
    run.drawContext = document;
    run.module = m_pModule;
    const int32_t result = root->Execute(run);
    OnDrawMDEnd(*document, *m_pModule, request);
    --runDepth_;
    std::fill(std::begin(request), std::end(request), 0);
    qApp->removeEventFilter(&escapeWatch);
    escape_ = false;
    return result;
}

void CProcessFrame::ForgetRunError() {
    auto* view = dynamic_cast<CProcCADView*>(drawView_);
    // Errors are above 0, so a success or a stop at the stop block is left as it is. The prompt is
    // shown again because the status bar would otherwise keep the old text.
    if (!view || view->lastError <= 0) return;
    // The status text quotes the frame's last block, which a debug run moves on: an old error
    // left in place would be pinned on every block the run pauses at.
    view->lastError = kRunOk;
    view->errorText.clear();
    view->ShowIdlePrompt();
}

// Starts a session in go or step state and returns when its run is over, whatever number of pauses
// it had. The state is set before the run because the blocks consult the frame as they execute.
// The old error and the old picture are cleared first, so that what is seen belongs to this run.
int32_t CProcessFrame::RunDebugger(int32_t state) {
    debugState = state;
    ForgetRunError();
    ShowWatchWindow(true);
    if (treeView_) treeView_->setFocus();
    // The run draws over an empty view.
    if (CCADView* view = GetDrawingView(); view && m_pModule && view->BackBufferDC()) {
        view->ClearBackground(view->BackBufferDC(), *m_pModule);
        view->FlushBackBuffer();
    }
    const int32_t result = RunTree(kRunDisegna);
    ShowDrawnSoFar();
    // The result is announced even when the run succeeded, since the end of a debug run may show
    // no other sign.
    ShellMessageBox(RunResultStringId(result), platform::MessageIcon::Information);
    return result;
}

void CProcessFrame::OnDebugGo() {
    // With a session under way the run is already waiting further down the call stack. Changing
    // the state is enough to let it go on, and a second RunDebugger would execute the same tree
    // inside itself. OnDebugStep works in the same way.
    if (debugState == kDebugInattivo)
        RunDebugger(kDebugGo);
    else
        debugState = kDebugGo;
}

void CProcessFrame::OnDebugStep() {
    if (debugState == kDebugInattivo)
        RunDebugger(kDebugStep);
    else
        debugState = kDebugStep;
}

void CProcessFrame::OnDebugStop() {
    // Does not unwind the run itself: it changes the state, and a paused run sees that once the
    // command has been handled.
    debugState = kDebugInattivo;
    ShowWatchWindow(false);
    ForgetRunError();
}

void CProcessFrame::OnDebugBreak() {
    // From idle it must do nothing, or the frame would seem to be debugging without a run.
    if (debugState == kDebugGo) debugState = kDebugStep;
}

void CProcessFrame::OnDebugWatch() {
    if (debugState == kDebugInattivo) return;
    // Works as a toggle: closes the window when there is one and opens it when there is none.
    ShowWatchWindow(watchWindow == nullptr);
}

void CProcessFrame::ShowWatchWindow(bool show) {
    if (!show) {
        // Deleting a null pointer is harmless, so hiding a window that was not open needs no test.
        // The pointer is cleared because it also serves as the record of whether the window is
        // open.
        delete watchWindow;
        watchWindow = nullptr;
        return;
    }
    if (watchWindow || !m_pModule) return;
    watchWindow = new CWatchVariableFrame(*m_pModule, this);
    watchWindow->Create();
    // Over the bottom of the tree pane, its own height kept.
    if (treeView_) {
        const QPoint bottomLeft = treeView_->mapToGlobal(QPoint(0, treeView_->height()));
        // The frame height includes the caption, while resize below sets the inner height.
        // Subtracting the full height puts the window's lower edge level with the bottom of the
        // tree pane.
        const int height = watchWindow->frameGeometry().height();
        // Never narrower than its caption, which the desktop would cut.
        const int width = std::max(treeView_->width(), WindowTitleWidth(watchWindow->windowTitle()));
        watchWindow->resize(width, watchWindow->height());
        watchWindow->move(bottomLeft.x(), bottomLeft.y() - height);
    }
    watchWindow->show();
}

// ---- regeneration runs --------------------------------------------------------------------------

bool CProcessFrame::RefuseWhileDebugging() {
    if (debugState == kDebugInattivo) return false;
    RefuseWithMessage();
    return true;
}

void CProcessFrame::OnRegenDataInput() {
    if (RefuseWhileDebugging()) return;
    RunTree(kRunInputDati);
}

void CProcessFrame::CollectPrintBlocks() {
    // Emptied first so that blocks from an earlier collection are not printed again. The list is
    // whatever this run leaves in printBlocks.
    printBlocks.clear();
    RunTree(kRunStampe);
}

// Prints or previews in turn each block the collecting run met. For every one the drawing is made
// to stop at that block, its page layout and printer are installed, the view's own command is run
// and the settings are put back. The stop block is cleared at the end, or later repaints would
// stop there too.
void CProcessFrame::PrintBlocks(UINT command) {
    CollectPrintBlocks();
    // Works on a copy, because the views run the tree again while printing and the member may
    // change under the loop.
    const CCADPNodeArray blocks = printBlocks;
    const bool preview = command == kCmdViewPrintPreview;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (preview && previewClosed) break;
        auto* block = static_cast<CCADPStampa*>(blocks[i]);
        CCADView* view = GetDrawingView();
        if (!view || !m_pModule) break;
        stopNode = block;
        block->InstallPrintSettings(*m_pModule);
        // Counts the earlier entries for the same block, which is listed once for each time the
        // collecting run met it. For the list A, B, A the counts are 0, 0 and 1, so the third
        // print passes over the first meeting and stops at the second.
        block->skipCount = static_cast<int32_t>(std::count(blocks.begin(), blocks.begin() + static_cast<ptrdiff_t>(i), block));
        view->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
        bool quitting = false;
        if (preview) {
            CCADBaseApp* app = CADApp();
            // The preview stays open after its command has returned, so messages are handled here
            // until it ends. Going on at once would install the next block's settings under a
            // preview still showing this one.
            while (view->printingPreview != 0 && !previewClosed && app)
                if (app->PumpWaitingMessages() == 0) {
                    quitting = true;
                    break;
                }
        }
        // Comes before the test for quitting, so the module gets its settings back even when the
        // program is ending. The 0 stands for a set-up that was not accepted, unlike the 1 by
        // which a block takes new settings.
        block->RestorePrintSettings(*m_pModule, 0);
        if (quitting) break;
    }
    stopNode = nullptr;
}

void CProcessFrame::OnRegenPrint() {
    if (RefuseWhileDebugging()) return;
    PrintBlocks(kCmdViewPrintDirect);
}

void CProcessFrame::OnRegenPreview() {
    if (RefuseWhileDebugging()) return;
    // Must be reset before the loop: a preview closed in an earlier command would otherwise end
    // this one before its first block.
    previewClosed = false;
    m_bProcedurePreview = TRUE;
    PrintBlocks(kCmdViewPrintPreview);
    m_bProcedurePreview = FALSE;
}

// ---- Drawing blocks of the module's objects -----------------------------------------------------

void CProcessFrame::ObjectNotice(const ObjectNoticeRecord& record) {
    if (!root) return;
    // A deleted object takes its Drawing block with it. The tree view hears of it while the block
    // is still in place, then the block leaves its parent and the frame's references go; the
    // delete comes last, when nothing here points to it any more.
    if (record.kind == kNoticeObjectDeleted) {
        CCADPNode* block = nullptr;
        if (root->FindDrawingNode(record.code, block) != 1 || !block) return;
        if (treeView_) treeView_->OnAppNotify(kNotifyNodoRimosso, block->number);
        block->RemoveFromParent();
        ForgetRemovedNode(*this, *block);
        if (pausedNode == block) pausedNode = nullptr;
        delete block;
        return;
    }
    if (record.kind != kNoticeObjectAdded) return;
    CCADPNode* reference = nullptr;
    // The reference is an object code whose sign tells the side. With 40 the new block takes the
    // index of object 40's block, with -40 the index after it. With 0 the first selected block
    // serves as reference.
    if (record.reference == 0) {
        if (treeView_) reference = reinterpret_cast<CCADPNode*>(treeView_->OnAppNotify(kNotifyPrimoSelezionato, 0));
        // Nothing selected: the block goes at the end of the procedure.
        if (!reference && !root->children.empty()) reference = root->children.back();
    } else {
        root->FindDrawingNode(std::abs(record.reference), reference);
    }
    // The root has no parent, so it cannot serve as reference: there would be no list of children
    // to insert into.
    if (!reference || !reference->parent) return;
    auto block = CreateNode(kNodoDisegno, true);
    static_cast<CCADPDisegno*>(block.get())->objectCode = record.code;
    block->frame = this;
    const int32_t index = reference->GetIndexInParent() + (record.reference < 0 ? 1 : 0);
    reference->parent->InsertChild(index, block.release());
}

void CProcessFrame::RememberObjectNode(int32_t* words) {
    CCADPNode* block = nullptr;
    if (!root || root->FindDrawingNode(words[2], block) != 1 || !block || !block->parent) return;
    // Keeps where the block stands in words 8 to 11: the parent's number, its own number, its
    // index among the children and its flags. RestoreObjectNode reads the same words, so the two
    // must change together. Word 2 holds the object's code.
    words[8] = block->parent->number;
    words[9] = block->number;
    words[10] = block->GetIndexInParent();
    words[11] = block->flags;
}

void CProcessFrame::RestoreObjectNode(const int32_t* words) {
    CCADPNode* parent = nullptr;
    // The parent is found by number, not by pointer, since its node may have been made anew in the
    // meantime. If it is no longer in the tree, nothing is restored.
    if (!root || root->FindByNumber(words[8], parent) != 1 || !parent) return;
    auto block = CreateNode(kNodoDisegno, false);
    static_cast<CCADPDisegno*>(block.get())->objectCode = words[2];
    // The new block takes its old number and flags, so that later lookups by number find it as
    // they did before the removal.
    block->number = words[9];
    block->flags = words[11];
    block->frame = this;
    parent->InsertChild(words[10], block.release());
}

// ---- tree edits ---------------------------------------------------------------------------------

int32_t CProcessFrame::ReplayTreeEdits(const uint8_t* record, void*& result) {
    if (!root) return 0;
    // The host lets the replay report each leaving block, so that the tree view and the frame drop
    // it before it is gone.
    FrameReplayHost host(*this);
    return ReplayTreeUndoRecord(*root, record, result, &host);
}

// Moves or copies the given blocks before the target and writes one undo record for the whole
// operation. Every refusal, the user's "Cancel" included, comes before the first change to the
// tree, so a false result leaves it untouched.
bool CProcessFrame::MoveCopyNodes(NodeMoveRecord& record) {
    if (!root || !record.nodes || record.nodes->empty()) return false;
    CCADPNodeArray& nodes = *record.nodes;
    CCADPNode* parent = nullptr;
    if (root->FindByNumber(record.target.parentNumber, parent) != 1 || !parent) return false;
    const int32_t count = static_cast<int32_t>(parent->children.size());
    // The index must name an existing child, because the blocks go before it. A parent with 3
    // children accepts 0 to 2, and 3 is refused.
    if (record.target.index < 0 || record.target.index >= count) return false;
    CCADPNode* target = parent->children[static_cast<size_t>(record.target.index)];
    // A block cannot go inside itself.
    if (nodes.ContainsNodeOrAncestor(target)) return false;
    TreeEditWriter writer;
    if (record.copy) {
        // Drawing blocks are gathered from whole subtrees, so one deep inside a copied block also
        // brings up the question. Without any, the copy goes ahead unasked.
        CCADPNodeArray drawings;
        for (CCADPNode* node : nodes)
            node->CollectDrawingNodes(drawings);
        if (!drawings.empty() &&
            ShellMessageBox(kMsgCopiaNodiDisegno, platform::MessageIcon::Exclamation,
                            platform::MessageButtons::OkCancel) != platform::kMessageOk)
            return false;
        CCADPNodeArray copies = CopyNodesBefore(nodes, target, writer, m_pModule);
        // The old selection loses its marks; the copies are the new selection.
        for (CCADPNode* node : nodes)
            ClearSelectionMarks(*node);
        // Replaces the contents of the caller's own array, so after a copy the caller finds the
        // new blocks in it and not the originals. A move leaves the array as it was.
        static_cast<std::vector<CCADPNode*>&>(nodes) = copies;
    } else {
        MoveNodesBefore(nodes, target, writer);
    }
    // The record is complete only after Finish, and it is pushed under a tag that tells a copy
    // from a move. It goes to the undo list of this module, found by code and kind.
    const std::vector<uint8_t> block = writer.Finish();
    if (CCADBaseApp* app = CADApp(); app && m_pModule)
        app->m_undo.GetModuleUndo(m_nModuleCode, m_nModuleKind)
            .Push(record.copy ? kTagDuplicazioneNodi : kTagSpostamentoNodi, block.data());
    DocumentModified();
    if (CCADView* view = GetDrawingView()) view->InvalidateView();
    return true;
}

// ---- the engine's notices -----------------------------------------------------------------------

void InstallProcedureFrameHooks() {
    // Gives the engine callbacks that know modules and not windows. Each looks for the module's
    // frame at the time of the notice and does nothing, or answers 0, when no procedure window
    // shows it. They capture nothing, so they can outlive any frame.
    ProcedureTreeNotices notices;
    notices.replayTreeUndo = [](RecordModulo& module, const uint8_t* record, void*& result) -> int32_t {
        CProcessFrame* frame = CProcessFrame::FrameOf(module);
        return frame ? frame->ReplayTreeEdits(record, result) : 0;
    };
    notices.rememberObjectNode = [](RecordModulo& module, PosizioneDisegno& position) {
        // The position's word array is passed as it is, so RememberObjectNode writes straight into
        // the engine's record, and notice 54 later hands the same layout back.
        if (CProcessFrame* frame = CProcessFrame::FrameOf(module))
            frame->SendMessage(WM_CAD_NOTIFY, 53, reinterpret_cast<LPARAM>(position.parole));
    };
    notices.restoreObjectNode = [](RecordModulo& module, PosizioneDisegno& position) {
        if (CProcessFrame* frame = CProcessFrame::FrameOf(module))
            frame->SendMessage(WM_CAD_NOTIFY, 54, reinterpret_cast<LPARAM>(position.parole));
    };
    notices.objectDeleted = [](RecordModulo& module, int32_t code) {
        if (CProcessFrame* frame = CProcessFrame::FrameOf(module)) {
            ObjectNoticeRecord record{kNoticeObjectDeleted, code, 0, 0};
            frame->SendMessage(WM_CAD_NOTIFY, 52, reinterpret_cast<LPARAM>(&record));
        }
    };
    notices.objectAdded = [](RecordModulo& module, int32_t code, int32_t type, int32_t reference) -> int32_t {
        CProcessFrame* frame = CProcessFrame::FrameOf(module);
        if (!frame) return 0;
        // The record lives on the stack, which is enough because SendMessage returns after the
        // frame has handled it. The answer is 1 whenever a frame was found, even if no block could
        // be placed.
        ObjectNoticeRecord record{kNoticeObjectAdded, code, type, reference};
        return static_cast<int32_t>(frame->SendMessage(WM_CAD_NOTIFY, 52, reinterpret_cast<LPARAM>(&record)));
    };
    SetProcedureTreeNotices(notices);
}
