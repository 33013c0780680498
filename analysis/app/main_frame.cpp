/*
 * Binds the program's commands to their handlers, builds the frame's bars and passes menu choices
 * on to the engine. The constructor only maps commands; the menu and the bars exist after
 * OnCreate, so handlers that can run earlier test their pointers. A chosen engine item leaves its
 * path in menuPath_ and sends its command id; OnEngineCommand then walks that path, runs the
 * engine on a temporary work file and passes the outcome to AfterEngineCommand. A result that asks
 * for a refresh is kept in lastResult_, so that a change of units can repeat the refresh without
 * running the command again. The drawing codes of the last request are held apart, in
 * g_shownDrawings, because the free function RequestCadDrawings records them.
 */
#include "analysis/app/main_frame.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <memory>

#include "analysis/app/application.h"
#include "analysis/app/cad_link.h"
#include "analysis/app/document.h"
#include "analysis/app/print_parts.h"
#include "analysis/app/progress_dialog.h"
#include "analysis/app/text_dialogs.h"
#include "analysis/app/unit_dialogs.h"
#include "analysis/app/units_menu.h"
#include "analysis/app/view.h"
#include "analysis/app/wait_cursor.h"
#include "analysis/engine/store/exchange_folder.h"
#include "analysis/engine/store/fds_export.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/services/shell_text.h"
#include "platform/core/codepage.h"
#include "platform/core/pointer_ids.h"
#include "platform/ui/splitter.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/toolbar.h"
#include "uilib/profile_cache.h"
#include "uilib/window_placement.h"

namespace pxr::app {
namespace {

// The order of the top-level entries matters: OnCreate finds the engine's two menus by their
// position in the menu bar, and OnEngineCommand chooses between Input and Esegui by the same
// positions.
const MenuItemDef kMainMenu[] = {
#include "analysis/app/resources/main_menu.inc"
};
const AccelDef kAccelerators[] = {
#include "analysis/app/resources/accelerators.inc"
};
// The toolbar of resource 128 (0: a separator).
const UINT kToolBarButtons[] = {57600, 57601, 57603, 0, 57607, 0, 57664};
// The status bar: the message pane, then the keyboard indicators.
const UINT kIndicators[] = {ID_SEPARATOR, 59137, 59138, 59139};

// OnCreate restores the window from this profile section and OnDestroy writes to it, so both must
// use the same name.
constexpr const char* kPlacementSection = "MainDOC";
constexpr int32_t kValueMainWindow = 1;

// The pictures of the toolbar's standard actions, from the desktop's icon theme (the files of the
// shared icon resources where the theme has none).
const ToolbarIconDef kToolBarIcons[] = {
    {57600, "document-new", true},   {57601, "document-open", true}, {57603, "document-save", true},
    {57607, "document-print", true}, {57664, "help-about", true},
};

// The caller removes the file; OnEngineCommand does so once the command's text has been shown.
QString TempWorkFile() { return QString::fromStdString(DOCMakeTempFileName(".TMP")); }

// The drawing codes the engine asked the CAD program to show last.
struct ShownDrawings {
    // Both codes at 0 mean that no drawing was requested, and RenameShownDrawings then does
    // nothing; one code other than 0 is enough for it to go on.
    int32_t first = 0;
    int32_t second = 0;
};
ShownDrawings g_shownDrawings;

} // namespace

CDOCMainFrame::CDOCMainFrame() {
    // A new main window starts with no drawings of its own shown.
    g_shownDrawings = {};
    // The handler drops the id because the item is identified by menuPath_, which the menu action
    // sets just before it sends the command.
    MapCommandRange(kFirstEngineCommand, kLastEngineCommand, [this](UINT) { OnEngineCommand(); });
    MapCommand(kToolBarCommand, [this] { toolBar_->setVisible(!toolBar_->isVisible()); });
    MapUpdate(kToolBarCommand, [this](CCmdUI* ui) { ui->SetCheck(toolBar_ && toolBar_->isVisible()); });
    MapCommand(kStatusBarCommand, [this] { statusBar_->setVisible(!statusBar_->isVisible()); });
    MapUpdate(kStatusBarCommand,
                    [this](CCmdUI* ui) { ui->SetCheck(statusBar_ && statusBar_->isVisible()); });
    MapCommandRange(kFirstUnitCommand, kLastUnitCommand, [this](UINT id) { OnUnitCommand(id); });
    // This id, 21205, lies outside the range 21110-21134 mapped above, so it needs its own entry
    // here and for the update handler below.
    MapCommand(kSurfaceForceUnitCommand, [this] { OnUnitCommand(kSurfaceForceUnitCommand); });
    // The shell knows derived categories the engine keeps no record of: their commands have no
    // dialog, so wherever they show they are disabled.
    const auto unitUpdate = [](CCmdUI* ui) { ui->Enable(UnitCommandHasDialog(ui->m_nID)); };
    MapUpdateRange(kFirstUnitCommand, kLastUnitCommand, unitUpdate);
    MapUpdate(kSurfaceForceUnitCommand, unitUpdate);
    // Loading can change the units in which drawings are shown, so the refresh is repeated; saving
    // changes nothing on display and needs none.
    MapCommand(kLoadUnitsCommand, [this] {
        DOCLoadSaveUnits(0);
        RefreshStep();
    });
    MapCommand(kSaveUnitsCommand, [] { DOCLoadSaveUnits(1); });
    MapCommand(kExportFdsCommand, [] {
        WaitCursor wait;
        CommandResult result{};
        EsportaFile(1, result);
    });
    // The engine's export of any other kind only says that the function is not enabled.
    MapCommandRange(kFirstDisabledExportCommand, kLastDisabledExportCommand, [](UINT) {
        CommandResult result{};
        EsportaFile(2, result);
    });
    MapCommand(kIdleExportCommand, [] {});
    printing_ = std::make_unique<CDOCPrinting>(*this);
    MapCommand(kPrintCommand, [this] { printing_->OnFilePrint(); });
    MapCommand(kPrintPreviewCommand, [this] { printing_->OnFilePrintPreview(); });
    MapCommand(kPageSetupCommand, [this] { printing_->OnFilePageSetup(); });
    MapCommand(kEditPreviewCommand, [this] { printing_->OnEditPreview(); });
    MapCommand(kPrintFontCommand, [this] { printing_->OnPrintFont(); });
    // The part is the distance from the first id: 21164 opens part 0, 21170 part 6 and 21179 part
    // 15.
    MapCommandRange(kFirstEditPrintCommand, kLastEditPrintCommand, [this](UINT id) {
        printing_->OnEditPrintPart(static_cast<int32_t>(id - kFirstEditPrintCommand));
    });
    setAcceptDrops(true);
    // A modal dialog that is already open becomes the owner, so the message window comes up in
    // front of it and not behind it. DoModal returns only when the user closes the window, so the
    // work file has to exist until then.
    showCommandFile = [this](const QString& workFile, int32_t titleId) {
        QWidget* owner = QApplication::activeModalWidget();
        CErrorMessageDlg dialog(owner ? owner : this);
        dialog.m_nMode = 1;
        dialog.m_strPath = workFile;
        dialog.m_nTitleId = titleId;
        dialog.DoModal();
    };
}

CDOCMainFrame::~CDOCMainFrame() = default;

BOOL CDOCMainFrame::OnCreate() {
    LoadFrame(kMainMenu, static_cast<int>(std::size(kMainMenu)), kAccelerators,
              static_cast<int>(std::size(kAccelerators)), QStringLiteral("PXR"));
    // The engine's boxes are owned by this window.
    const auto id = static_cast<DOCWindow>(platform::PointerId(this));
    // The engine receives the window as an id made from its pointer, so the value holds only as
    // long as this frame object lives.
    PutValueGV(&id, kValueMainWindow);

    // An engine pop-up carries its path from the start, so that it is rebuilt when it opens.
    const QList<QAction*> top = menuBar()->actions();
    for (int32_t position : {kDataMenuPosition, kAnalysisMenuPosition}) {
        // OnInitMenuPopup rebuilds only pop-ups whose path is an engine path, so this one-element
        // path starts the chain. The position is checked first, since a shorter menu bar would
        // otherwise be read past its end.
        if (position < top.size() && top[position]->menu()) SetPath(top[position]->menu(), MenuPath{position});
    }

    setWindowIcon(QIcon(QStringLiteral(":/icons/pxr.svg")));
    SetToolbarIcons(kToolBarIcons, static_cast<int>(std::size(kToolBarIcons)));
    toolBar_ = new CToolBar(this, kToolBarCommand);
    toolBar_->LoadToolBar(kToolBarButtons, static_cast<int>(std::size(kToolBarButtons)));
    toolBar_->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, toolBar_);

    statusBar_ = new CStatusBar(this);
    // A failure here leaves before the size and the saved placement are applied.
    if (!statusBar_->SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators)))) return FALSE;
    SetStatusBar(statusBar_);
    setStatusBar(statusBar_);

    // The default size is set before the current placement is read, so that the placement handed
    // to the restore step starts from 900 by 640.
    resize(900, 640);
    LVWindowPlacement placement;
    GetWindowPlacement(this, &placement);
    placement.showCmd = SW_SHOW;
    placement.flags = 0;
    LVRestoreDialogPlacement(placement, QString::fromLatin1(kPlacementSection), this, FALSE);
    return TRUE;
}

void CDOCMainFrame::AdoptFirstView(CDOCView* view) {
    // The list is replaced, not extended, and splitter_ stays null, which is how the rest of the
    // class recognises the single-pane layout.
    views_ = {view};
    view->SetActivePane(1);
    view->SetCaptionHidden(1);
}

// The result is null when there is no active document or when it is of another type, so callers
// must test it.
CDOCDoc* CDOCMainFrame::Document() const { return dynamic_cast<CDOCDoc*>(GetActiveDocument()); }

void CDOCMainFrame::OnInitMenuPopup(CMenu popup, UINT index, BOOL sysMenu) {
    if (IsEngineMenuPath(PathOf(popup.Popup()))) {
        RebuildEnginePopup(popup.Popup());
        // Pop-ups made by the rebuild open through this same step.
        for (QAction* action : popup.Popup()->actions()) {
            QMenu* child = action->menu();
            // The property marks a submenu that is already connected. Without it, a submenu met
            // again would be connected a second time and one opening would run this step twice.
            if (child && !child->property("pxrConnected").toBool()) {
                child->setProperty("pxrConnected", true);
                QObject::connect(child, &QMenu::aboutToShow, this,
                                 [this, child] { OnInitMenuPopup(CMenu(child), 0, FALSE); });
            }
            if (!PathOf(action).isEmpty() && !action->menu()) {
                const auto command = static_cast<WPARAM>(PathOf(action).back());
                QObject::connect(action, &QAction::triggered, this, [this, action, command] {
                    // The path must be stored before the message is sent: SendMessage runs
                    // OnEngineCommand at once, and that reads menuPath_. The command id is the
                    // last element of the same path.
                    menuPath_ = PathOf(action);
                    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(command), 0), 0);
                });
                // The item's prompt is the text of its command id.
                QObject::connect(action, &QAction::hovered, this,
                                 [this, command] { SendMessage(WM_SETMESSAGESTRING, command, 0); });
            }
        }
    }
    CFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
}

LRESULT CDOCMainFrame::OnSetMessageString(WPARAM id, LPARAM text) {
    if (id >= kFirstEngineCommand && id <= kLastEngineCommand && statusBar_) {
        // Engine items are string ids: their prompt is their own text.
        statusBar_->SetPaneText(0, QString::fromStdString(DOCLoadString(static_cast<int32_t>(id))));
        // The base class is bypassed for engine items, so its record of the last prompt shown is
        // updated here. Before the status bar exists, these ids go to the base class as well.
        m_nIDLastMessage = m_nIDTracking = static_cast<UINT>(id);
        return 0;
    }
    return CFrameWnd::OnSetMessageString(id, text);
}

void CDOCMainFrame::OnEngineCommand() {
    const QString workFile = TempWorkFile();
    WaitCursor wait;
    EngineFile file = 0;
    const QByteArray name = workFile.toUtf8();
    OpenFile(file, name.constData(), kCreateAlways, kAccessReadWrite);
    // A handle of 0 means the work file could not be opened; the engine is then not called, and
    // only the removal at the end runs.
    if (file != 0) {
        CommandResult result{};
        result.outputFile = file;
        MenuNode node = WalkMenuPath(menuPath_);
        // The first element of the path is the top-level menu position. With an empty path neither
        // call is made, the result stays zeroed and AfterEngineCommand has nothing to do.
        if (!menuPath_.isEmpty() && menuPath_.front() == kDataMenuPosition)
            Input(node, result);
        else if (!menuPath_.isEmpty() && menuPath_.front() == kAnalysisMenuPosition)
            Esegui(node, result);
        const int32_t keep = 0;
        // The file is closed before its text is shown, because the message window gets the path
        // and not the open handle.
        CloseFile(file, name.constData(), keep);
        AfterEngineCommand(workFile, result);
    }
    QFile::remove(workFile);
}

void RequestCadDrawings(CommandResult& result, const int32_t& first, const int32_t& second) {
    // The codes are recorded before the drawings are written, whatever the writing gives.
    g_shownDrawings = {first, second};
    WriteCadDrawings(result, first, second);
}

void CDOCMainFrame::AfterEngineCommand(const QString& workFile, const CommandResult& result) {
    // Only results with a refresh are kept, so a command that merely writes a text does not
    // displace the one RefreshStep relies on.
    if (result.refresh != 0) {
        SendMessage(WM_DOCFRAME_NOTIFY, kNotifyRefresh, 0);
        if (postCadRefresh) postCadRefresh();
        lastResult_ = result;
    }
    if (result.textTitle > 0 && showCommandFile) showCommandFile(workFile, result.textTitle);
}

void CDOCMainFrame::OnUnitCommand(UINT id) {
    // The dialog belongs to this function and is freed on return; ids without a dialog give null
    // and end here. The refresh below follows however the dialog was closed, Cancel included.
    const std::unique_ptr<CUnitaMisuraDlg> dialog(CreateUnitDialog(id));
    if (!dialog) return;
    dialog->DoModal();
    RefreshStep();
}

void CDOCMainFrame::RunStartupDrawings() {
    WaitCursor wait;
    MenuNode node{};
    node.node = 10;
    CommandResult result{};
    Esegui(node, result);
    // There is no work file in this run, so the path is empty.
    AfterEngineCommand(QString(), result);
}

bool CDOCMainFrame::CadLinked() const {
    // The pointer may be set while the other program's window is gone, so both are tested, the
    // pointer first.
    return cadLink && platform::IsWindow(cadLink->m_hWnd);
}

void CDOCMainFrame::ShowNewProjectDrawings() {
    // Unlinked, the drawings of the old project are no longer the ones to rename.
    g_shownDrawings = {};
    // The codes are cleared before this run, not after it, so that those of a drawing request made
    // during the run are kept.
    if (CadLinked()) RunStartupDrawings();
}

void CDOCMainFrame::RenameShownDrawings() {
    // RequestCadDrawings takes references and assigns g_shownDrawings, so it is given a local copy
    // and not the global's own fields.
    const ShownDrawings shown = g_shownDrawings;
    if (!CadLinked() || (shown.first == 0 && shown.second == 0)) return;
    WaitCursor wait;
    CommandResult result{};
    RequestCadDrawings(result, shown.first, shown.second);
    AfterEngineCommand(QString(), result);
}

void CDOCMainFrame::RefreshStep() {
    lastResult_.textTitle = 0;
    // Until a command has asked for a refresh, lastResult_ is zeroed and this does nothing.
    if (lastResult_.refresh != 0) {
        SendMessage(WM_DOCFRAME_NOTIFY, kNotifyRefresh, 0);
        if (postCadRefresh) postCadRefresh();
    }
}

LRESULT CDOCMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DOCFRAME_NOTIFY) return OnDocNotify(wParam, lParam);
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

LRESULT CDOCMainFrame::OnDocNotify(WPARAM code, LPARAM lParam) {
    switch (code) {
    case kNotifyPaneClicked:
        if (splitter_) {
            // The sender must pass a CDOCView pointer in lParam, since the cast cannot check it.
            auto* clicked = reinterpret_cast<CDOCView*>(lParam);
            for (CDOCView* view : views_)
                view->SetActivePane(view == clicked ? 1 : 0);
            SetActiveView(clicked);
        }
        break;
    case kNotifyRebuildPanes:
        RebuildPanes(lParam);
        break;
    case kNotifyStartDrawings:
        RunStartupDrawings();
        break;
    default:
        break;
    }
    return 0;
}

bool CDOCMainFrame::CreateViews(int panes) {
    CDocument* document = GetActiveDocument();
    // The list is emptied first because setting a new central widget makes Qt delete the old one,
    // and the old views with it.
    views_.clear();
    if (panes == 1) {
        auto* view = new CDOCView;
        view->SetDocument(document);
        setCentralWidget(view);
        SetActiveView(view);
        views_ = {view};
    } else {
        splitter_ = new CSplitterWnd(Qt::Horizontal, this);
        auto* left = new CDOCView;
        auto* right = new CDOCView;
        left->SetDocument(document);
        right->SetDocument(document);
        // The left pane starts with half the frame's width, for example 450 of 900.
        splitter_->AddPane(left, width() / 2);
        splitter_->AddPane(right, 0);
        setCentralWidget(splitter_);
        SetActiveView(left);
        views_ = {left, right};
    }
    for (CDOCView* view : views_)
        view->SetActivePane(view == views_.front() ? 1 : 0);
    return true;
}

void CDOCMainFrame::RebuildPanes(LPARAM wanted) {
    // The request is a range, not a count: 100-199 asks for one pane and 200-299 for two. With two
    // panes, 150 rebuilds to one; with one pane already, 150 builds nothing and the existing view
    // is only initialised again below.
    const bool toOne = splitter_ && wanted >= 100 && wanted <= 199;
    const bool toTwo = !splitter_ && wanted >= 200 && wanted <= 299;
    if (toOne || toTwo) {
        // The old panes go with the central widget; the document stays.
        splitter_ = nullptr;
        if (!CreateViews(toOne ? 1 : 2)) {
            QApplication::quit();
            return;
        }
    }
    if (!views_.empty()) views_.front()->SetCaptionHidden(0);
    for (CDOCView* view : views_)
        view->OnInitialUpdate();
}

void CDOCMainFrame::OnClose() {
    if (CDOCProgressDlg* progress = pxr::shell::ProgressWindow()) {
        // Returning without the base call keeps the window open; the progress window takes over
        // the request.
        progress->RequestOwnerClose();
        return;
    }
    CFrameWnd::OnClose();
}

void CDOCMainFrame::OnDestroy() {
    // The split position is the width of the left pane, so it is written only when there are two
    // panes, and before the base class takes the window down.
    if (splitter_ && !views_.empty())
        LVWriteProfileInt(QString::fromLatin1(kPlacementSection), QStringLiteral("SplitPos"), views_.front()->width());
    LVSaveWindowPlacement(QString::fromLatin1(kPlacementSection), this);
    if (cadLink) cadLink->Disconnect();
    CFrameWnd::OnDestroy();
}

void CDOCMainFrame::moveEvent(QMoveEvent* event) {
    CFrameWnd::moveEvent(event);
    SendMessage(WM_DOCFRAME_NOTIFY, kNotifyResized, 0);
}

void CDOCMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL is accepted while dragging; whether it is a local file is tested only at the drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CDOCMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first item counts: if it is not a local file the drop is ignored, even when a local
    // one follows, and further files are not opened.
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    event->acceptProposedAction();
    if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(urls.front().toLocalFile());
}

} // namespace pxr::app
