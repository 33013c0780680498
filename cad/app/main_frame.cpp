/*
 * Runs the program's main window: it builds the menus, toolbars and bottom bars, opens and places
 * the module windows, and relays messages between them, the engine and the current document. Most
 * traffic passes through WindowProc into OnAppNotify, which answers a notification code itself or
 * hands it to the active module window. Module windows are asked about their state by the same
 * codes: 11 gives the module's code, 17 its kind and 8 its address. Create has to succeed before
 * the other methods are used, since it makes the bars, docks, status bar and timer they reach
 * without testing most of them. After a change to the document's contents the handlers send code
 * 29, and after a change of module window code 38, which brings menu, bars and panes into line.
 */
#include "cad/app/main_frame.h"

#include <algorithm>

#include <QApplication>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMdiArea>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <sys/file.h>

#include "cad/app/analysis_link.h"
#include "cad/app/cad_app.h"
#include "cad/app/cad_doc.h"
#include "cad/app/cad_status_bar.h"
#include "cad/app/command_options.h"
#include "cad/app/module_dialogs.h"
#include "cad/app/module_frame.h"
#include "cad/app/small_select_dialogs.h"
#include "cad/engine/database/document_merge.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/procedure/var_input_dialog.h"
#include "cad/shell/angle_unit_dialog.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/color_dialog.h"
#include "cad/shell/dialog_lists.h"
#include "cad/shell/keyboard_hook.h"
#include "cad/shell/linear_unit_dialog.h"
#include "cad/shell/temp_folder.h"
#include "cad/views/cad_messages.h"
#include "cad/views/cad_view.h"
#include "cad/views/draw_toolbar.h"
#include "cad/views/layer_box.h"
#include "cad/views/number_bars.h"
#include "platform/ui/beep.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/window_placement.h"
#include "uilib/profile_cache.h"
#include "uilib/window_placement.h"

namespace {

// Ids 65280 to 65288 stand for up to nine listed windows, and 65289 opens the dialog with all of
// them. FillWindowList and the command handler in the constructor both derive the list index from
// this base.
constexpr UINT kWindowListFirst = 65280;
constexpr UINT kWindowListMore = 65289;
constexpr UINT kCmdOpenModule = 32897;
constexpr UINT kCmdGlobalVariables = 33037;
constexpr UINT kCmdInputBar = 33051;
constexpr UINT kCmdOutputBar = 32903;
constexpr UINT kCmdImportDocument = 32886;
constexpr UINT kCmdExportMetafile = 32958;
constexpr int32_t kValueInputBar = 92;
constexpr int32_t kValueOutputBar = 93;
// A limit in bytes of the log file, not in characters: AppendOutputText cuts the file before it
// decodes the text.
constexpr int32_t kMaxLogShown = 16000;
constexpr int32_t kKindDrawing = 10101;
constexpr int32_t kKindBlock = 10201;
// Index into m_aToolBars of the toolbar asked for the layer box; it has to stay below
// kToolbarCount.
constexpr size_t kLayerToolbar = 10;
// Commands that stay enabled in restricted mode: views and snaps.
constexpr UINT kRestrictedAllowed[] = {32819, 32820, 32822, 32823, 32824, 32825, 32826, 32866, 33042};

QString String(int32_t id) {
    return platform::LoadResourceString(id);
}

// Consulted by OnCmdMsg for update requests while m_bRestricted is set. An id outside the range
// and the list is shown disabled.
bool AllowedWhenRestricted(UINT id) {
    if (id >= 33000 && id <= 33010) return true;
    for (UINT allowed : kRestrictedAllowed)
        if (id == allowed) return true;
    return false;
}

// A bar at the bottom of the frame without a title bar of its own, hidden at first.
QDockWidget* BottomBar(CMainFrame* frame, QWidget* content, const QString& name) {
    // The frame owns the dock and the dock owns its content. The object name identifies the dock
    // to Qt when a window layout is saved or restored, so it must stay unique and unchanged.
    auto* dock = new QDockWidget(frame);
    dock->setObjectName(name);
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty widget takes the place of the title bar, because a dock without features would
    // still draw its standard one.
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setWidget(content);
    frame->addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->hide();
    return dock;
}

// Keeps the MDI area's background painted by the preferences when its size changes.
class BackgroundWatcher : public QObject {
  public:
    // Being a child of the frame, the watcher is deleted with it and needs no owner of its own.
    explicit BackgroundWatcher(CMainFrame* frame) : QObject(frame), frame_(frame) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) frame_->UpdateBackground();
        // False lets the event go on to the area, which still has to lay out its windows for the
        // new size.
        return false;
    }

  private:
    CMainFrame* frame_;
};

} // namespace

// Only maps commands; the docks, toolbars and status bar do not exist until Create. The handlers
// therefore capture the frame itself and read members such as m_pInputDock when a command runs,
// not now.
CMainFrame::CMainFrame() {
    setAcceptDrops(true);
    setWindowIcon(QIcon(QStringLiteral(":/icons/torvelimax.svg")));
    MapCommand(kCmdOpenModule, [this] { OnOpenModule(); });
    MapCommand(kCmdGlobalVariables, [this] { OnGlobalVariables(); });
    MapCommand(kCmdImportDocument, [this] { OnImportDocument(); });
    MapCommand(34060, [this] { OnSelectToolbars(); });
    MapCommand(kCmdInputBar, [this] { ToggleBarInModule(m_pInputDock, kValueInputBar); });
    MapCommand(kCmdOutputBar, [this] { ToggleBarInModule(m_pOutputDock, kValueOutputBar); });
    for (const auto& bar :
         {std::pair{kCmdInputBar, kValueInputBar}, std::pair{kCmdOutputBar, kValueOutputBar}}) {
        // A plain copy: clang 14 cannot capture a structured binding in a lambda.
        const auto code = bar.second;
        MapUpdate(bar.first, [this, code](CCmdUI* ui) {
            // The bars belong to the active module window: without one there is nothing to show.
            CCADFrame* frame = ActiveModuleFrame();
            ui->Enable(frame != nullptr);
            int32_t value = 0;
            // The check mark follows the value stored in the module, not the dock's visibility, so
            // it is right even while code 58 has hidden the bars.
            if (frame && frame->m_pModule) LoadValueGRC(*frame->m_pModule, &value, code);
            ui->SetCheck(value != 0 ? 1 : 0);
        });
    }
    MapCommandRange(kWindowListFirst, kWindowListMore, [this](UINT id) {
        // The index refers to the list FillWindowList built when the menu last opened: id 65282
        // gives index 2, the third window. The size test below covers an id beyond a shorter list.
        const size_t index = id - kWindowListFirst;
        if (id != kWindowListMore) {
            if (index < m_aWindowList.size()) ActivateModuleFrame(m_aWindowList[index]);
            return;
        }
        // The dialog gets the full set of frames, because m_aWindowList holds nine at most.
        const std::vector<CCADFrame*> frames = GetModuleFrames();
        CSelectWindow dialog(std::vector<CMDIChildWnd*>(frames.begin(), frames.end()), ActiveModuleFrame(),
                             this);
        if (dialog.DoModal() != IDOK) return;
        if (auto* chosen = dynamic_cast<CCADFrame*>(dialog.m_pFrame)) ActivateModuleFrame(chosen);
    });
    MapUpdateRange(33100, 33131, [](CCmdUI* ui) { ui->Enable(TRUE); });
    MapUpdate(33047, [](CCmdUI* ui) { ui->Enable(FALSE); });
    MapCommand(32779, [this] { OnLinearUnits(); });
    MapCommand(32902, [this] {
        CCADBaseApp* app = CADApp();
        // The dialog edits a copy, so a cancelled dialog leaves the application's unit as it was.
        // Only an accepted one marks the document as changed through code 29.
        AngleUnit unit = app->m_unitAngle;
        if (!EditAngleUnit(unit, this)) return;
        app->m_unitAngle = unit;
        SendMessage(WM_CAD_NOTIFY, 29, 0);
    });
    MapCommand(ID_WINDOW_CASCADE, [this] { MDICascade(); });
    MapCommand(ID_WINDOW_TILE_HORZ, [this] { MDITile(); });
    MapCommand(ID_WINDOW_TILE_VERT, [this] { MDITile(); });
    MapCommand(ID_WINDOW_ARRANGE, [this] { MDIIconArrange(); });
}

// The log lives no longer than the window. It is closed before it is removed, and both happen only
// if OpenLog made a file.
CMainFrame::~CMainFrame() {
    delete m_pProgress;
    if (m_bLogOpen) {
        m_fileLog.close();
        QFile::remove(m_strLogPath);
    }
}

// Builds everything the window shows, in an order that matters: menus first, then the toolbars and
// bars that the stored layout refers to, and last the log and the timer. FALSE tells the caller
// that the toolbars could not be loaded; by then neither log nor timer exists.
BOOL CMainFrame::Create() {
    m_mainMenu = CreateMenuSet(kMainMenu, kMainMenuCount);
    m_moduleMenu = CreateMenuSet(kModuleMenu, kModuleMenuCount);
    // The option sub-pop-ups of the module menu, filled once.
    m_processMenu = CreateMenuSet(kModuleMenu, kModuleMenuCount);
    for (MenuSet* menu : {&m_moduleMenu, &m_processMenu}) {
        // The set is installed for a moment so that GetMenu returns it and its option pop-ups can
        // be filled. The main menu is installed after both.
        SetMenuSet(*menu);
        FillModuleMenuOptions(GetMenu());
    }
    // "Debug" goes after "&Strumenti", behind the pop-ups found by position.
    const MenuSet debug = CreateMenuSet(kProcessDebugMenu, kProcessDebugMenuCount);
    // The position is limited to the end of the set: with ten pop-ups the insertion is at index 7,
    // with five at index 5. It comes after the filling above, so no position moves before that is
    // done.
    m_processMenu.insert(m_processMenu.begin() + std::min<ptrdiff_t>(7, std::ssize(m_processMenu)),
                         debug.begin(), debug.end());
    SetMenuSet(m_mainMenu);
    // ChooseMenu compares addresses with this pointer, so it has to name the set really installed.
    m_pShownMenu = &m_mainMenu;
    LoadAccelTable(kAccelerators, kAcceleratorCount);
    LoadAccelTable(kProcessAccelerators, kProcessAcceleratorCount);
    m_strTitle = QStringLiteral("Torvelimax");
    // The viewport is watched, not the area itself, since UpdateBackground sizes its picture by
    // the viewport.
    MDIClient()->viewport()->installEventFilter(new BackgroundWatcher(this));
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    for (int i = 0; i < kToolbarCount; ++i) {
        auto* bar = new CCADToolBar(this, static_cast<UINT>(i));
        // The titles are consecutive strings from 966, one per toolbar index, so the order of the
        // toolbars and of these strings must stay the same.
        bar->setWindowTitle(String(966 + i));
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        addToolBar(Qt::TopToolBarArea, bar);
        // All start hidden; OnShowToolbars below decides which appear once selection, buttons and
        // layout are loaded.
        bar->hide();
        m_aToolBars[static_cast<size_t>(i)] = bar;
    }

    m_wndStatusBar = new CCADStatusBar(this);
    SetStatusBar(m_wndStatusBar);
    m_wndInputBar = new CInputNumDlg;
    m_wndOutputBar = new COutputNumDlg;
    m_pInputDock = BottomBar(this, m_wndInputBar, QStringLiteral("inputBar"));
    m_pOutputDock = BottomBar(this, m_wndOutputBar, QStringLiteral("outputBar"));

    LVWindowPlacement placement;
    // This size is the starting value: it is read into the placement first, and the stored
    // placement is then loaded over it.
    resize(1024, 720);
    GetWindowPlacement(this, &placement);
    placement.showCmd = SW_SHOW;
    LVLoadWindowPlacement(placement, QStringLiteral("Main"));
    SetWindowPlacement(this, &placement);

    m_nTBUserSelect = LVGetProfileFlags(QStringLiteral("CADToolbar"), QStringLiteral("TBUserSelect"),
                                        kDefaultToolbarSelection);
    m_nTBUserFlag = LVGetProfileFlags(QStringLiteral("CADToolbar"), QStringLiteral("TBUserFlag"), 0);
    // The buttons are loaded before the layout, and the layout before the toolbars are shown, so
    // that they appear once and in their final places.
    if (!LoadToolBars()) return FALSE;
    LoadToolbarLayout();
    OnShowToolbars();
    UpdateBackground();
    OpenLog();

    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kAutosaveTimerPeriod);
    m_pTimer->setTimerType(Qt::CoarseTimer);
    // The timeout is sent on as WM_TIMER, so WindowProc stays the one place where timer work
    // starts.
    QObject::connect(m_pTimer, &QTimer::timeout, this, [this] { SendMessage(WM_TIMER, kAutosaveTimer, 0); });
    m_pTimer->start();
    OnUpdateFrameTitle(TRUE);
    return TRUE;
}

// Tries up to 100 names and stops at the first file it can create. If none works, m_bLogOpen stays
// unset, and the destructor and ClearOutputText then leave the file alone.
void CMainFrame::OpenLog() {
    // A name of our own in the user's private temporary folder, held open while the program runs.
    const QString folder = QString::fromStdString(CadTempFolder());
    if (folder.isEmpty()) return;
    for (int attempt = 0; attempt < 100 && !m_bLogOpen; ++attempt) {
        const QString path =
            folder + QStringLiteral("~LOG%1.TMP")
                         .arg(static_cast<quint32>(QCoreApplication::applicationPid() * 131 + attempt), 0, 16)
                         .toUpper();
        if (QFileInfo::exists(path)) continue;
        m_fileLog.setFileName(path);
        // NewOnly makes the opening fail if the file has appeared since the test above, so a log
        // of another process is never truncated.
        if (m_fileLog.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::NewOnly)) {
            // Locked while the program runs: the next start removes only a log nobody holds.
            ::flock(m_fileLog.handle(), LOCK_EX | LOCK_NB);
            // The path is kept for the destructor, and the flag below also ends the loop.
            m_strLogPath = path;
            m_bLogOpen = TRUE;
        }
    }
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == g_nLinkMessage) {
        CCADApp* app = CADMainApp();
        return app ? app->OnLinkMessage(wParam, lParam) : 0;
    }
    switch (message) {
    case WM_TIMER:
        if (wParam != kAutosaveTimer) return 0;
        // Goes to AutosaveTick through OnAppNotify. The link clients are checked on the same beat,
        // whether or not a copy is saved.
        SendMessage(WM_CAD_NOTIFY, 10, 0);
        if (CCADApp* app = CADMainApp()) app->CheckLinkClients();
        return 0;
    case WM_CAD_ENGINEMESSAGE:
        return OnEngineMessage(wParam, lParam);
    case WM_CAD_NOTIFY:
        return OnAppNotify(wParam, lParam);
    case WM_CAD_FRAMECOMMAND: {
        CCADFrame* frame = ActiveModuleFrame();
        return frame ? frame->SendMessage(WM_CAD_FRAMECOMMAND, wParam, lParam) : 0;
    }
    case WM_CAD_TOOLBARS:
        if (wParam == 0) OnShowToolbars();
        return 0;
    case WM_CAD_PROGRESS:
        return OnProgress(wParam, lParam);
    default:
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
}

CCADFrame* CMainFrame::ActiveModuleFrame() const {
    return dynamic_cast<CCADFrame*>(MDIGetActive());
}

// A child that answers 0 to code 11 is not counted. The vector is a snapshot, so callers may close
// windows while walking through it.
std::vector<CCADFrame*> CMainFrame::GetModuleFrames() const {
    std::vector<CCADFrame*> frames;
    for (CMDIChildWnd* child : MDIChildren()) {
        auto* frame = dynamic_cast<CCADFrame*>(child);
        if (frame && frame->SendMessage(WM_CAD_NOTIFY, 11, 0) != 0) frames.push_back(frame);
    }
    return frames;
}

// Code and kind must both match. Code 0 can match a frame that answers 0, which is why
// OnOpenModule ignores a result found for it.
CCADFrame* CMainFrame::FindFrameByModule(int32_t code, int32_t kind) const {
    for (CMDIChildWnd* child : MDIChildren()) {
        auto* frame = dynamic_cast<CCADFrame*>(child);
        if (frame && frame->SendMessage(WM_CAD_NOTIFY, 11, 0) == code &&
            frame->SendMessage(WM_CAD_NOTIFY, 17, 0) == kind)
            return frame;
    }
    return nullptr;
}

CCADFrame* CMainFrame::FindFrameByName(const QString& name, int32_t kind) const {
    for (CCADFrame* frame : GetModuleFrames()) {
        if (!frame->m_pModule || frame->SendMessage(WM_CAD_NOTIFY, 17, 0) != kind) continue;
        // Module value 1 gives the address of the module's name slot.
        const char16_t* text = nullptr;
        LoadValueMD(*frame->m_pModule, &text, 1);
        // The name slot need not end with a zero: the search stops at its capacity, and a name
        // that fills the slot is taken at full length.
        if (text && QString::fromUtf16(text, std::find(text, text + kSlotNomeModulo, u'\0') - text) == name)
            return frame;
    }
    return nullptr;
}

// The meaning of data and of the result depends on the code; results that are addresses travel as
// LRESULT and are cast back by the caller. A code without a case goes to the active module window,
// and gives 0 when there is none.
LRESULT CMainFrame::OnAppNotify(WPARAM code, LPARAM data) {
    CCADBaseApp* app = CADApp();
    CCADDoc* document = app ? app->m_pCurrentDoc : nullptr;
    switch (code) {
    case 10:
        AutosaveTick();
        return 0;
    // Both codes go unchanged to every module window, not just the active one; OnGlobalVariables
    // uses 12 after an edit.
    case 12:
    case 23:
        for (CCADFrame* frame : GetModuleFrames())
            frame->SendMessage(WM_CAD_NOTIFY, code, data);
        return 0;
    case 20:
        // The bar's address is given only while it is visible, so a caller such as OnLinearUnits
        // can take 0 as nothing to refresh.
        return m_pInputDock && m_pInputDock->isVisible() ? reinterpret_cast<LRESULT>(m_wndInputBar) : 0;
    case 24:
        // Here data is the address of a module record, compared with what each child answers to
        // code 8. The result is the frame showing that module, or 0.
        for (CMDIChildWnd* child : MDIChildren())
            if (child->SendMessage(WM_CAD_NOTIFY, 8, 0) == data)
                return reinterpret_cast<LRESULT>(dynamic_cast<CCADFrame*>(child));
        return 0;
    case 29:
        // The usual last step after a change to the document; without a document it does nothing.
        if (document) document->SetModifiedFlag(TRUE);
        return 0;
    case 31:
        // The frames are closed from a snapshot, as closing changes the MDI area's own list. The
        // layout is saved afterwards.
        for (CCADFrame* frame : GetModuleFrames())
            frame->SendMessage(WM_CLOSE);
        SaveToolbarLayout();
        // The log is the closing document's output: the next document starts with none.
        ClearOutputText();
        return 0;
    case 32:
        if (!document) return 0;
        // Adds one entry per window to three parallel arrays, where the same index must mean the
        // same window. RestoreModuleFrames reads them back, and entries already present are kept.
        for (CCADFrame* frame : GetModuleFrames()) {
            WINDOWPLACEMENT placement{};
            placement.length = sizeof placement;
            GetWindowPlacement(frame, &placement);
            document->m_aPlacements.push_back(placement);
            document->m_aModuleCodes.push_back(
                static_cast<int32_t>(frame->SendMessage(WM_CAD_NOTIFY, 11, 0)));
            document->m_aModuleKinds.push_back(
                static_cast<int32_t>(frame->SendMessage(WM_CAD_NOTIFY, 17, 0)));
        }
        return 0;
    case 33:
        // The windows come first, because the two bars take their state from the module that is
        // active afterwards.
        RestoreModuleFrames();
        UpdateBarFromModule(m_pInputDock, kValueInputBar);
        UpdateBarFromModule(m_pOutputDock, kValueOutputBar);
        return 0;
    case 34:
        OnUpdateFrameTitle(TRUE);
        return 0;
    case 38: {
        // Brings the whole window into line with the module now active. The menu and bars follow
        // the module, then the toolbars, and last the status bar.
        ChooseMenu();
        UpdateBarFromModule(m_pInputDock, kValueInputBar);
        UpdateBarFromModule(m_pOutputDock, kValueOutputBar);
        SendMessage(WM_CAD_TOOLBARS, 0, 0);
        // The remembered set of panes is dropped before the idle message, whose handler chooses
        // the panes anew.
        m_wndStatusBar->ForgetPaneSet();
        SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
        m_wndStatusBar->OnUpdateCmdUI(this);
        // The input bar's event record is cleared, so it does not stay tied to an event of the
        // module shown before.
        m_wndInputBar->SetEventRecord(nullptr);
        if (data == 1) {
            if (GetModuleFrames().empty()) {
                // The width has to be taken while the bars are still laid out; once they are
                // hidden it can no longer be read from them.
                CaptureOutputBarWidth();
                m_pInputDock->hide();
                m_pOutputDock->hide();
            }
            if (CCADFrame* active = ActiveModuleFrame()) active->SendMessage(WM_CAD_NOTIFY, 35, 0);
        }
        return 0;
    }
    case 49:
        return m_bPreviewPrinted;
    case 51: {
        auto* edit = static_cast<QPlainTextEdit*>(m_wndOutputBar->Edit());
        // Only the active frame may fill the output control, so a request naming another frame, or
        // none, goes no further. The control is enabled in either case.
        if (reinterpret_cast<CCADFrame*>(data) == ActiveModuleFrame() && data != 0)
            ActiveModuleFrame()->SendMessage(WM_CAD_NOTIFY, 50, reinterpret_cast<LPARAM>(edit));
        edit->setEnabled(true);
        return 0;
    }
    case 56: {
        CCADFrame* frame = ActiveModuleFrame();
        auto* module =
            frame ? reinterpret_cast<RecordModulo*>(frame->SendMessage(WM_CAD_NOTIFY, 8, 0)) : nullptr;
        // Refills the layer box from the active module, with value 40 as the layer selected.
        // Without a module or a layer box nothing changes.
        CLayerBox* box = m_aToolBars[kLayerToolbar]->LayerBox();
        if (!module || !box) return 0;
        int32_t layer = 0;
        LoadValueMD(*module, &layer, 40);
        FillLayerCombo(box, *module, layer);
        return 0;
    }
    case 57:
        if (CLayerBox* box = m_aToolBars[kLayerToolbar]->LayerBox()) box->setEnabled(data != 0);
        return 0;
    case 58:
        if (data == 1) {
            // With data 1 the status bar and both bars make way, and with data 2 they return. The
            // modules' stored values are untouched meanwhile, so the return needs no other memory
            // of which bars were shown.
            CaptureOutputBarWidth();
            m_wndStatusBar->hide();
            m_pInputDock->hide();
            m_pOutputDock->hide();
        } else if (data == 2) {
            m_wndStatusBar->show();
            UpdateBarFromModule(m_pInputDock, kValueInputBar);
            UpdateBarFromModule(m_pOutputDock, kValueOutputBar);
        }
        return 0;
    case 59:
        // The sense is inverted: data 0 turns restriction on, anything else turns it off. The
        // layer box is no menu command, so it is switched here separately.
        m_bRestricted = data == 0;
        if (CLayerBox* box = m_aToolBars[kLayerToolbar]->LayerBox()) box->setEnabled(data != 0);
        return 0;
    case 200:
    case 201:
    case 202:
    case 203:
    case 204: {
        static constexpr int32_t kKinds[] = {10101, 10201, 10301, 10401, 10501};
        // The code selects the kind and data is the module's code: 202 gives index 2, kind 10301.
        // The case labels and the table must keep the same length and order.
        return reinterpret_cast<LRESULT>(FindFrameByModule(static_cast<int32_t>(data), kKinds[code - 200]));
    }
    default: {
        CCADFrame* frame = ActiveModuleFrame();
        return frame ? frame->SendMessage(WM_CAD_NOTIFY, code, data) : 0;
    }
    }
}

void CMainFrame::AutosaveTick() {
    CCADBaseApp* app = CADApp();
    // A nonzero answer to code 1 postpones the copy. The last tick is not changed, so the next
    // timer message tries again.
    if (CCADFrame* frame = ActiveModuleFrame(); frame && frame->SendMessage(WM_CAD_NOTIFY, 1, 0) != 0) return;
    CCADDoc* document = app ? app->m_pCurrentDoc : nullptr;
    if (!document) return;
    // A 64-bit monotonic clock: the interval test keeps working however long the program runs.
    const int64_t now = MonotonicMilliseconds();
    // The setting is in minutes and the clock in milliseconds: with 10 minutes and a last tick of
    // 1000000, nothing happens before 1600000.
    if (now < static_cast<int64_t>(app->m_nAutoSaveTime) * 60000 + document->m_nLastSaveTick) return;
    if (document->m_bChangedSinceAutoSave && app->m_bAutoSave) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        app->m_bInAutoSave = TRUE;
        // Saving runs through the document's ordinary save, but to the temporary copy's path.
        // Title, modified flag and link setting are therefore noted first and put back afterwards,
        // so the user's document does not appear saved or renamed.
        const QString title = document->GetTitle();
        const BOOL modified = document->IsModified();
        document->SetModifiedFlag(TRUE);
        const BOOL linkDrawingsOnly = document->m_bLinkDrawingsOnly;
        document->m_bAutoSaving = TRUE;
        // An empty path counts as a failed copy and never reaches the save.
        const BOOL saved = !TempCopyPath.isEmpty() && document->OnSaveDocument(TempCopyPath);
        document->m_bAutoSaving = FALSE;
        document->SetModifiedFlag(modified);
        document->SetTitle(title);
        document->m_bLinkDrawingsOnly = linkDrawingsOnly;
        // A copy that could not be written is tried again at the next tick.
        document->m_bChangedSinceAutoSave = saved ? FALSE : TRUE;
        app->m_bInAutoSave = FALSE;
        QApplication::restoreOverrideCursor();
    }
    // The interval starts again here even if nothing had changed or autosave is off.
    document->m_nLastSaveTick = now;
}

// The hundred an id falls in decides how the text is told: 143xx only beeps, 145xx, 146xx and
// 147xx show a box, and 148xx shows a box and ends the program. An id such as 14450 does nothing.
LRESULT CMainFrame::OnEngineMessage(WPARAM wParam, LPARAM stringId) {
    if (wParam != 1) return 0;
    const QString text = String(static_cast<int32_t>(stringId));
    if (stringId >= 14300 && stringId <= 14399) {
        MessageBeep(MB_ICONEXCLAMATION);
    } else if ((stringId >= 14500 && stringId <= 14599) || (stringId >= 14700 && stringId <= 14799)) {
        AfxMessageBox(text, MB_OK);
    } else if (stringId >= 14600 && stringId <= 14699) {
        AfxMessageBox(text, MB_OKCANCEL);
    } else if (stringId >= 14800 && stringId <= 14899) {
        AfxMessageBox(text, MB_OK);
        // Queued, so the engine call that sent the message can return before the event loop ends.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    return 0;
}

void CMainFrame::MoveProgressBar() {
    if (!m_pProgress) return;
    const int index = m_wndStatusBar->CommandToIndex(kPaneMessage);
    // The progress bar lies over the message pane, and gets an empty rectangle when the current
    // set of panes has none. Called again at each resize, since the bar is not part of the status
    // bar's layout.
    m_pProgress->setGeometry(index >= 0 ? m_wndStatusBar->GetItemRect(index) : QRect());
}

// Step 1 sets the position, step 2 ends the display, and any other step starts it with value as
// the total. A position that arrives without a bar is ignored.
LRESULT CMainFrame::OnProgress(WPARAM step, LPARAM value) {
    if (step == 1) {
        if (m_pProgress) m_pProgress->setValue(static_cast<int>(value / m_nProgressScale));
        return 0;
    }
    if (step == 2) {
        if (m_pProgress) {
            delete m_pProgress;
            m_pProgress = nullptr;
            // Wakes the idle update, which redraws the panes the bar was covering.
            PostMessage(WM_KICKIDLE, 0, 0);
        }
        return 0;
    }
    // A start while an earlier bar is still there replaces it, so two never overlap.
    delete m_pProgress;
    m_pProgress = new QProgressBar(m_wndStatusBar);
    m_pProgress->setTextVisible(false);
    const int64_t total = value;
    int64_t upper = total;
    m_nProgressScale = 1;
    // The scale doubles until the total fits below 65536: 200000 gives 100000 at scale 2 and 50000
    // at scale 4. A later position of 100000 then shows as 25000, half way.
    if (total >= 65536) {
        m_nProgressScale = 2;
        while (total / m_nProgressScale > 65535)
            m_nProgressScale *= 2;
        upper = total / m_nProgressScale;
    }
    m_pProgress->setRange(0, static_cast<int>(upper));
    MoveProgressBar();
    m_pProgress->show();
    return 0;
}

bool CMainFrame::focusNextPrevChild(bool next) {
    // The number bar disables its fields when a command's step ends, often while one of them has
    // the keyboard. The toolkit then hands the keyboard to the next widget of the tab chain, which
    // may be the drawing of another module window: that window would come to the front, its
    // activation would end the running command, and what the user types next would go there.
    QWidget* focus = QApplication::focusWidget();
    // All of this must hold: the widget with the keyboard is disabled, lies outside the MDI area,
    // and the active module has a drawing view. Otherwise the tab chain works as usual.
    if (focus && !focus->isEnabled() && !MDIClient()->isAncestorOf(focus))
        if (CCADFrame* frame = ActiveModuleFrame())
            if (CCADView* view = frame->GetDrawingView()) {
                view->setFocus(Qt::OtherFocusReason);
                return true;
            }
    return CMDIFrameWnd::focusNextPrevChild(next);
}

// Handles only the idle message; all others go straight to the framework. The active frame may
// replace id or text in the record, and without such a frame the idle string stays.
LRESULT CMainFrame::OnSetMessageString(WPARAM id, LPARAM text) {
    if (id != AFX_IDS_IDLEMESSAGE) return CMDIFrameWnd::OnSetMessageString(id, text);
    m_wndStatusBar->ChoosePanes();
    CADPromptRecord record{static_cast<UINT>(id), nullptr};
    // The record is a local passed by address, which works because SendMessage returns only after
    // the frame has filled it.
    if (CCADFrame* frame = ActiveModuleFrame())
        frame->SendMessage(WM_CAD_NOTIFY, 2, reinterpret_cast<LPARAM>(&record));
    // Idle messages arrive constantly, so the pane is written only when the string id differs from
    // the last one.
    if (record.stringId != m_nIDLastMessage) {
        // Id 0 together with a text means that the prompt is the text itself, in UTF-8; otherwise
        // the id names a resource string.
        const QString shown = record.stringId == 0 && record.text
                                  ? QString::fromUtf8(record.text)
                                  : String(static_cast<int32_t>(record.stringId));
        if (int index = m_wndStatusBar->CommandToIndex(kPaneMessage); index >= 0)
            m_wndStatusBar->SetPaneText(index, shown);
        m_nIDLastMessage = m_nIDTracking = record.stringId;
    }
    return CMDIFrameWnd::OnSetMessageString(record.stringId, reinterpret_cast<LPARAM>(record.text));
}

void CMainFrame::OnIdleUpdateCmdUI() {
    // The idle message: the status bar chooses its panes and shows the running command's prompt.
    SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    CMDIFrameWnd::OnIdleUpdateCmdUI();
}

void CMainFrame::OnUpdateFrameTitle(BOOL addToTitle) {
    CCADBaseApp* app = CADApp();
    CCADDoc* document = app ? app->m_pCurrentDoc : nullptr;
    if (addToTitle && document && !document->GetTitle().isEmpty())
        setWindowTitle(m_strTitle + QStringLiteral(" - ") + document->GetTitle());
    else
        setWindowTitle(m_strTitle);
}

void CMainFrame::FillWindowList(CMenu popup) {
    // Trailing separators and listed windows go; the window commands stay.
    for (int i = popup.GetMenuItemCount() - 1; i >= 0; --i) {
        const UINT id = popup.GetMenuItemID(i);
        if (id >= ID_WINDOW_FIRST && id <= ID_WINDOW_LAST) break;
        // Id 0 is a separator. A sub-pop-up is spared although its id may lie above the first
        // window id, and the first item of another sort ends the removal.
        if (id == 0 || (id >= kWindowListFirst && id != kMenuPopupId))
            popup.RemoveMenu(i);
        else
            break;
    }
    m_aWindowList.clear();
    const std::vector<CCADFrame*> frames = GetModuleFrames();
    // The list is left empty here, which OnInitMenuPopup takes as the sign to disable the window
    // commands.
    if (frames.empty()) return;
    CCADFrame* active = ActiveModuleFrame();
    if (frames.size() <= 9) {
        m_aWindowList = frames;
    } else {
        // With more than nine windows the ninth place is kept for the active one if it is not
        // among the first eight. With twelve windows and the eleventh active, the list holds 1 to
        // 8 and 11.
        m_aWindowList.assign(frames.begin(), frames.begin() + 8);
        const bool activeListed =
            std::find(m_aWindowList.begin(), m_aWindowList.end(), active) != m_aWindowList.end();
        m_aWindowList.push_back(active && !activeListed ? active : frames[8]);
    }
    popup.AppendMenu(MF_SEPARATOR);
    for (size_t i = 0; i < m_aWindowList.size(); ++i) {
        QString title = m_aWindowList[i]->GetWindowText();
        // A single ampersand would mark a shortcut letter, so those of the title are doubled. The
        // one in front of the number is meant and lets a digit choose the window.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        popup.AppendMenu(m_aWindowList[i] == active ? MF_CHECKED : MF_STRING,
                         kWindowListFirst + static_cast<UINT>(i),
                         QStringLiteral("&%1 %2").arg(i + 1).arg(title));
    }
    if (frames.size() > 9) popup.AppendMenu(MF_STRING, kWindowListMore, String(943));
}

// One item per plug-in: under Importa (first item "&Documento...") once, under Esporta (first
// item "&Metafile") while it holds nothing else.
void CMainFrame::AppendPluginItems(CMenu popup, const CExchangeInterfaceArray& plugins) {
    // The pop-up is recognised by its first item, as menus carry no other mark here; a change to
    // the first item of either menu would stop its plug-ins from appearing.
    const UINT first = popup.GetMenuItemID(0);
    UINT base = 0;
    if (first == kCmdImportDocument && popup.FindItem(kCmdPluginImportFirst) < 0)
        base = kCmdPluginImportFirst;
    else if (first == kCmdExportMetafile && popup.GetMenuItemCount() <= 1)
        base = kCmdPluginExportFirst;
    if (base == 0) return;
    // The id is the base plus the plug-in's index, so index 2 always means the third plug-in in
    // both menus. The limit keeps the ids inside the range reserved for them.
    for (int32_t i = 0; i < plugins.GetSize() && i < kMaxPlugins; ++i)
        popup.AppendMenu(MF_STRING, base + static_cast<UINT>(i), plugins.GetAt(i)->m_strName);
}

void CMainFrame::OnInitMenuPopup(CMenu popup, UINT index, BOOL sysMenu) {
    bool hasWindowCommands = false;
    for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
        const UINT id = popup.GetMenuItemID(i);
        hasWindowCommands = hasWindowCommands || (id >= ID_WINDOW_FIRST && id <= ID_WINDOW_LAST);
    }
    if (hasWindowCommands) {
        FillWindowList(popup);
        if (m_aWindowList.empty()) {
            // Without a module window the window commands have nothing to arrange: they show
            // disabled rather than as the last update left them.
            for (int i = 0; i < popup.GetMenuItemCount(); ++i)
                if (const UINT id = popup.GetMenuItemID(i); id >= ID_WINDOW_FIRST && id <= ID_WINDOW_LAST)
                    popup.EnableMenuItem(id, false);
            return;
        }
    }
    CCADBaseApp* app = CADApp();
    if (app) AppendPluginItems(popup, app->m_aPlugins);
    // The manuals are added to the pop-up that starts with the about command, and only once:
    // finding the first of them shows that they are already there.
    if (app && popup.GetMenuItemID(0) == ID_APP_ABOUT && !app->m_aManualCommands.empty() &&
        popup.FindItem(app->m_aManualCommands.front()) < 0) {
        popup.AppendMenu(MF_SEPARATOR);
        // Commands and strings are parallel arrays, so the string array must be at least as long
        // as the command array.
        for (size_t i = 0; i < app->m_aManualCommands.size(); ++i)
            popup.AppendMenu(MF_STRING, app->m_aManualCommands[i], String(app->m_aManualStrings[i]));
    }
    // The framework's update; the window-list entries keep their check marks.
    CMDIFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
    for (size_t i = 0; i < m_aWindowList.size() && hasWindowCommands; ++i)
        popup.CheckMenuItem(kWindowListFirst + static_cast<UINT>(i), m_aWindowList[i] == ActiveModuleFrame());
}

// A call with ui asks for a command's state, one without it runs the command. The current document
// is asked first, then the visible bars, then the framework, and TRUE ends the search.
BOOL CMainFrame::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (m_bRestricted && ui) {
        if (!AllowedWhenRestricted(id)) {
            ui->Enable(FALSE);
            return TRUE;
        }
    }
    CCADBaseApp* app = CADApp();
    if (app && app->m_pCurrentDoc && app->m_pCurrentDoc->OnCmdMsg(id, ui)) return TRUE;
    if (m_pInputDock && m_pInputDock->isVisible() && m_wndInputBar->OnCmdMsg(id, ui)) return TRUE;
    if (m_pOutputDock && m_pOutputDock->isVisible() && m_wndOutputBar->OnCmdMsg(id, ui)) return TRUE;
    // The frame's own map is asked directly, so that its answer can be overridden below; running a
    // window command takes the normal way.
    if (ui && id >= ID_WINDOW_FIRST && id <= ID_WINDOW_LAST && CCmdTarget::OnCmdMsg(id, ui)) {
        // Arranging icons needs a minimized window; the other window commands any window.
        ui->Enable(id == ID_WINDOW_ARRANGE ? MDIHasIcons() : !GetModuleFrames().empty());
        return TRUE;
    }
    return CMDIFrameWnd::OnCmdMsg(id, ui);
}

void CMainFrame::OnClose() {
    // During a preview the window stays open. After that each module window is asked with code 62,
    // and a single nonzero answer stops the closing before anything is written.
    if (m_bInPreview) return;
    for (CCADFrame* frame : GetModuleFrames())
        if (frame->SendMessage(WM_CAD_NOTIFY, 62, 0) != 0) return;
    LVWriteProfileFlags(QStringLiteral("CADToolbar"), QStringLiteral("TBUserSelect"), m_nTBUserSelect);
    LVWriteProfileFlags(QStringLiteral("CADToolbar"), QStringLiteral("TBUserFlag"), m_nTBUserFlag);
    CMDIFrameWnd::OnClose();
}

void CMainFrame::OnDestroy() {
    // The program ends with its document: the module windows are closing with it.
    SaveToolbarLayout();
    // Layout and placement are saved ahead of the framework's own handling, while the window still
    // has them.
    LVSaveWindowPlacement(QStringLiteral("Main"), this);
    m_pTimer->stop();
    CMDIFrameWnd::OnDestroy();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    CMDIFrameWnd::resizeEvent(event);
    MoveProgressBar();
}

void CMainFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // The old state must have been minimized and the new one not; maximising or a plain
        // restore does not count.
        if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized)) {
            // Restoring the window: the engine learns whether Ctrl is held.
            SyncCtrlKey();
        }
    }
    CMDIFrameWnd::changeEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Without this acceptance Qt would deliver no drop. The files themselves are examined only in
    // dropEvent.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        // Entries that are no local files are passed over, so the first local one is opened even
        // if it is not first in the list.
        if (!url.isLocalFile()) continue;
        if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(url.toLocalFile());
        break; // one document at a time
    }
}

BOOL CMainFrame::RunSelectModuleDialog(ModuleChoice& choice) {
    CSelectModuloDlg dialog(0, this);
    // On cancel the caller's choice stays untouched.
    if (dialog.DoModal() != IDOK) return FALSE;
    choice.name = dialog.m_strName;
    choice.code = dialog.m_nCode;
    choice.kind = dialog.m_nKind;
    choice.sourceCode = dialog.m_nSourceCode;
    choice.sourceKind = dialog.m_nSourceKind;
    choice.copyView = dialog.m_bCopyView;
    choice.copyStyles = dialog.m_bCopyStyles;
    return TRUE;
}

// The frame is activated before it gets code 35, and a minimized one is restored last, so choosing
// a window also brings it into view.
void CMainFrame::ActivateModuleFrame(CCADFrame* frame) {
    if (!frame) return;
    MDIActivate(frame);
    frame->SendMessage(WM_CAD_NOTIFY, 35, 0);
    if (frame->isMinimized()) frame->showNormal();
}

void CMainFrame::OnLinearUnits() {
    CCADBaseApp* app = CADApp();
    LinearUnit unit = app->m_unitLinear;
    if (!EditLinearUnit(unit, this)) return;
    app->m_unitLinear = unit;
    SendMessage(WM_CAD_NOTIFY, 29, 0);
    // The address is 0 while the input bar is hidden. A visible one is laid out anew, since its
    // fields show values in the unit just changed.
    if (auto* bar = reinterpret_cast<CInputNumDlg*>(SendMessage(WM_CAD_NOTIFY, 20, 0))) bar->RecalcLayout();
}

void CMainFrame::OnOpenModule() {
    // The limit is tested before the dialog appears, so the user makes no choice that could not be
    // opened.
    if (GetModuleFrames().size() >= static_cast<size_t>(kMaxModuleFrames)) {
        AfxMessageBox(String(944).replace(QStringLiteral("%d"), QString::number(kMaxModuleFrames)));
        return;
    }
    ModuleChoice choice;
    if (!RunSelectModuleDialog(choice)) return;
    // A module already open gets its existing window, so it is never opened twice from here. Code
    // 0 is excluded and always opens a window; it also marks the document as changed below.
    if (CCADFrame* frame = FindFrameByModule(choice.code, choice.kind); frame && choice.code != 0) {
        ActivateModuleFrame(frame);
        return;
    }
    CCADFrame* frame = OpenModuleFrame(choice);
    if (!frame) return;
    SendMessage(WM_CAD_NOTIFY, 38, 0);
    if (choice.code == 0) SendMessage(WM_CAD_NOTIFY, 29, 0);
}

void CMainFrame::OnGlobalVariables() {
    CCADBaseApp* app = CADApp();
    RecordDocumento* document = app ? app->EngineDocument() : nullptr;
    if (!document) return;
    CBlockNameSelectDlg pick(kModuloVariabili, kPickOpen, this);
    if (pick.DoModal() != IDOK) return;
    CCADVarInputDlg dialog(*document, pick.m_strName, pick.m_nCode, this);
    if (dialog.DoModal() != IDOK) return;
    // The module windows are told first, then the document is marked as changed; a cancel in
    // either dialog reaches neither.
    SendMessage(WM_CAD_NOTIFY, 12, 0);
    SendMessage(WM_CAD_NOTIFY, 29, 0);
}

void CMainFrame::OnImportDocument() {
    CCADBaseApp* app = CADApp();
    RecordDocumento* document = app ? app->EngineDocument() : nullptr;
    if (!document) return;
    // Success is judged by the number of modules in five kinds, counted before and after: 7 and
    // then 10 marks the document as changed, while 7 and 7 leaves it alone.
    const auto modules = [document] {
        int32_t total = 0;
        for (int32_t kind :
             {kModuloDisegno, kModuloBlocco, kModuloProcesso, kModuloProcedura, kModuloVariabili}) {
            int32_t count = 0;
            GetNumModuli(*document, count, kind);
            total += count;
        }
        return total;
    };
    const int32_t before = modules();
    // The program's reader asks for the file and tells the user why one is not read; the
    // engine then adds the modules read, or nothing.
    ImportaDocumento(*document, kFileImportazione);
    if (modules() != before) SendMessage(WM_CAD_NOTIFY, 29, 0);
}

// Makes a window for the chosen module, or returns null if the template or the frame is lacking.
// It does not send code 38, so callers do that once, after one window or after many.
CCADFrame* CMainFrame::OpenModuleFrame(const ModuleChoice& choice) {
    CCADApp* app = CADMainApp();
    if (!app) return nullptr;
    const bool drawing = choice.kind == kKindDrawing || choice.kind == kKindBlock;
    CMultiDocTemplate* docTemplate = drawing ? app->m_pDrawingTemplate : app->m_pProcessTemplate;
    if (!docTemplate) return nullptr;
    auto* frame = dynamic_cast<CCADFrame*>(docTemplate->CreateNewFrame(app->m_pCurrentDoc));
    if (!frame) return nullptr;
    // The frame gets its module before its initial update, so that the views already find it when
    // they are first updated.
    frame->SetModule(choice.name, choice.code, choice.kind, choice.sourceCode, choice.sourceKind,
                     choice.copyView, choice.copyStyles);
    // The new frame is not shown yet, so it is not among the module frames.
    const bool alone = GetModuleFrames().empty();
    docTemplate->InitialUpdateFrame(frame, app->m_pCurrentDoc, TRUE);
    PlaceNewModuleFrame(frame, alone);
    frame->SendMessage(WM_CAD_NOTIFY, 35, 0);
    return frame;
}

void CMainFrame::PlaceNewModuleFrame(CCADFrame* frame, bool alone) {
    // A child frame would otherwise take the size its view asks for, which is next to nothing.
    // Alone it is maximised, and so it is beside others while they are (the area carries that
    // over); otherwise, and when it is restored, it has three quarters of the area, each further
    // window one title bar lower.
    const bool maximise = alone || frame->isMaximized();
    // The geometry set below has to become the normal one, to which the window returns when
    // restored; a maximised window is therefore made normal first.
    if (frame->isMaximized()) frame->showNormal();
    QMdiArea* area = MDIClient();
    const QSize room = area ? area->viewport()->size() : QSize();
    constexpr int kMinWidth = 320, kMinHeight = 240;
    const QSize size(std::max(room.width() * 3 / 4, kMinWidth), std::max(room.height() * 3 / 4, kMinHeight));
    const int step = std::max(frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame), 1);
    // The new frame is counted by now, so it is taken off.
    const int others = static_cast<int>(GetModuleFrames().size()) - 1;
    // The number of steps that fit before a window would leave the area. With a room of 1200 by
    // 800 the window is 900 by 600, and with a 30 pixel step min(300, 200) / 30 gives 6.
    const int fits = std::max(std::min(room.width() - size.width(), room.height() - size.height()) / step, 0);
    // Seven positions then repeat: three other windows give an offset of 90, seven bring it back
    // to 0. A room smaller than the minimum size gives no steps and offset 0.
    const int offset = step * (fits > 0 ? others % (fits + 1) : 0);
    frame->setGeometry(QRect(QPoint(offset, offset), size));
    if (maximise) frame->showMaximized();
}

namespace {

// A stored placement as the window takes it: at most the size of the area that shows it (or of
// the screen, while the area is smaller) and with a part of it inside, wherever the file put it (a
// window from a larger screen, or bytes that hold no window at all). Its state stays as stored.
WINDOWPLACEMENT FittedPlacement(WINDOWPLACEMENT placement, const QMdiArea* area) {
    constexpr int64_t kSmallest = 40;
    const QSize room =
        (area ? area->viewport()->size() : QSize()).expandedTo(platform::PrimaryScreenRect().size());
    // At least 40 even for an empty room, because std::clamp needs a lower bound that does not
    // exceed the upper one.
    const int64_t roomWidth = std::max<int64_t>(room.width(), kSmallest);
    const int64_t roomHeight = std::max<int64_t>(room.height(), kSmallest);
    RECT& r = placement.rcNormalPosition;
    // Calculated in 64 bits, as the difference of two extreme 32-bit edges would overflow. A
    // reversed or empty rectangle comes out 40 wide.
    const int64_t width = std::clamp<int64_t>(int64_t{r.right} - r.left, kSmallest, roomWidth);
    const int64_t height = std::clamp<int64_t>(int64_t{r.bottom} - r.top, kSmallest, roomHeight);
    // At least 40 pixels stay inside at either side. In a room 1920 wide, a window stored from
    // 3000 to 3800 moves to 1880 and keeps its width of 800.
    const int64_t left = std::clamp<int64_t>(r.left, kSmallest - width, roomWidth - kSmallest);
    // The top has a stricter limit than the left: it never goes above 0, so the title bar stays
    // within reach.
    const int64_t top = std::clamp<int64_t>(r.top, 0, roomHeight - kSmallest);
    r = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + width),
         static_cast<int32_t>(top + height)};
    return placement;
}

} // namespace

void CMainFrame::RestoreModuleFrames() {
    CCADApp* app = CADMainApp();
    CCADDoc* document = app ? app->m_pCurrentDoc : nullptr;
    if (!document) return;
    // Painting is held back while the windows open one after another. Every way out past this
    // point must turn it on again, which is why the early return stands above.
    setUpdatesEnabled(false);
    RecordDocumento* engine = app->EngineDocument();
    // Runs from the last entry to the first, so the first stored window is opened last.
    for (size_t i = document->m_aPlacements.size(); i-- > 0;) {
        // The arrays come from a file and may differ in length; an entry without code or kind is
        // left out.
        if (i >= document->m_aModuleCodes.size() || i >= document->m_aModuleKinds.size()) continue;
        ModuleChoice choice;
        choice.code = document->m_aModuleCodes[i];
        choice.kind = document->m_aModuleKinds[i];
        // The reader keeps only entries of modules the document holds; any other would open a
        // window on a module that is not there.
        bool found = false;
        // Modules of variables have no window of this sort, so their entries are not looked up and
        // get skipped.
        const bool shown = choice.kind == kKindDrawing || choice.kind == kKindBlock ||
                           choice.kind == kModuloProcesso || choice.kind == kModuloProcedura;
        if (engine && shown) {
            int32_t count = 0;
            GetNumModuli(*engine, count, choice.kind);
            // The engine counts modules from 1. The search also supplies the name, which the
            // stored entry does not hold.
            for (int32_t position = 1; position <= count; ++position) {
                DOC_ValueMD summary{};
                ReadValueModulo(*engine, summary, position, choice.kind);
                if (summary.codice != choice.code) continue;
                choice.name = QString::fromUtf16(
                    summary.nome, std::find(std::begin(summary.nome), std::end(summary.nome), u'\0') -
                                      std::begin(summary.nome));
                found = true;
                break;
            }
        }
        if (!found) continue;
        CCADFrame* frame = OpenModuleFrame(choice);
        if (!frame) continue;
        const WINDOWPLACEMENT placement = FittedPlacement(document->m_aPlacements[i], MDIClient());
        // Applied after OpenModuleFrame, so the stored position replaces the one
        // PlaceNewModuleFrame worked out.
        SetWindowPlacement(frame, &placement);
    }
    // Sent once for all the windows, when the active one is settled.
    SendMessage(WM_CAD_NOTIFY, 38, 0);
    setFocus();
    setUpdatesEnabled(true);
    update();
}

// The module's stored value alone decides whether the bar shows. Without an active module the bar
// is left as it is, so hiding it then is up to code 38.
void CMainFrame::UpdateBarFromModule(QDockWidget* bar, int32_t code) {
    CCADFrame* frame = ActiveModuleFrame();
    auto* module = frame ? reinterpret_cast<RecordModulo*>(frame->SendMessage(WM_CAD_NOTIFY, 8, 0)) : nullptr;
    if (!module || !bar) return;
    int32_t value = 0;
    LoadValueGRC(*module, &value, code);
    // The bars' row changes only when a bar comes or goes; else the user's width stays as it is.
    const bool changed = bar->isVisible() != (value != 0);
    // The width is read before the visibility changes the row, and the bars are placed and fitted
    // only after it.
    if (changed) CaptureOutputBarWidth();
    bar->setVisible(value != 0);
    bar->setEnabled(value != 0);
    if (changed) PlaceOutputBar();
    if (changed) FitInputBarAlone();
}

void CMainFrame::ToggleBarInModule(QDockWidget* bar, int32_t code) {
    CCADFrame* frame = ActiveModuleFrame();
    auto* module = frame ? reinterpret_cast<RecordModulo*>(frame->SendMessage(WM_CAD_NOTIFY, 8, 0)) : nullptr;
    if (module) {
        int32_t value = 0;
        LoadValueGRC(*module, &value, code);
        // Any nonzero value turns to 0. From 0 the input bar gets 3 and the output bar 1, so the
        // two values are not interchangeable.
        value = value != 0 ? 0 : (code == kValueInputBar ? 3 : 1);
        StoreValueGRC(*module, &value, code);
    }
    // The dock is not toggled directly: it follows the value just stored, so bar, check mark and
    // module agree.
    if (!GetModuleFrames().empty()) UpdateBarFromModule(bar, code);
}

void CMainFrame::ChooseMenu() {
    const CCADFrame* frame = ActiveModuleFrame();
    const bool process =
        frame && (frame->m_nModuleKind == kModuloProcesso || frame->m_nModuleKind == kModuloProcedura);
    const MenuSet* menu = !frame ? &m_mainMenu : process ? &m_processMenu : &m_moduleMenu;
    // Nothing is installed when the right set already shows, since this runs at every code 38.
    if (menu == m_pShownMenu) return;
    SetMenuSet(*menu);
    m_pShownMenu = menu;
}

// The file holds the whole output and the control only its tail, read back from the file after
// each addition. The lock keeps this apart from ClearOutputText, which uses the same file.
void CMainFrame::AppendOutputText(const QByteArray& text) {
    QMutexLocker lock(&m_csLog);
    QPlainTextEdit* edit = m_wndOutputBar->Edit();
    if (!m_bLogOpen) {
        edit->clear();
        edit->setEnabled(true);
        return;
    }
    // Reading the tail leaves the file position elsewhere, so each addition first goes to the end.
    m_fileLog.seek(m_fileLog.size());
    m_fileLog.write(text);
    m_fileLog.flush();
    const qint64 length = m_fileLog.size();
    const qint64 shown = std::min<qint64>(length, kMaxLogShown);
    // With 20000 bytes the cut falls at 4000. If the next line feed is byte 4050, the text starts
    // at 4051 and 15949 bytes are shown.
    qint64 start = length - shown;
    if (start > 0) {
        // Start after the first line feed at or after the cut, so no line shows half.
        m_fileLog.seek(start);
        char byte = 0;
        while (m_fileLog.getChar(&byte) && byte != '\n') {
        }
        // Starting behind a line feed also means that no UTF-8 character is split, as that byte
        // never occurs inside one.
        start = m_fileLog.pos();
    }
    m_fileLog.seek(start);
    const QByteArray tail = m_fileLog.read(shown);
    edit->setUpdatesEnabled(false);
    edit->setPlainText(QString::fromUtf8(tail));
    QTextCursor cursor = edit->textCursor();
    // The cursor goes to the end so that the newest output is in view; setting the text had put it
    // at the start.
    cursor.movePosition(QTextCursor::End);
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
    edit->setUpdatesEnabled(true);
    edit->setEnabled(true);
}

void CMainFrame::ClearOutputText() {
    QMutexLocker lock(&m_csLog);
    if (!m_bLogOpen) return;
    // The file is emptied but stays open and locked, so the next addition starts again at 0.
    m_fileLog.resize(0);
    m_wndOutputBar->Edit()->clear();
}

// Runs at every resize of the area, so the picture is read once and kept, and only the canvas is
// made anew. The plain colour serves whenever no picture is wanted or none could be read.
void CMainFrame::UpdateBackground() {
    CCADBaseApp* app = CADApp();
    QMdiArea* area = MDIClient();
    if (!app || !area) return;
    const QColor color = ColorOfRef(app->m_crBackColor);
    if (!app->m_bBackImageLoaded && app->m_nBackMode == 1 && !app->m_strBackImageName.isEmpty()) {
        // Set before the attempt, so a file that is absent or unreadable is not tried again at
        // each resize.
        app->m_bBackImageLoaded = true;
        QFile file(app->m_strBackImageName);
        // Only bitmap files are taken: their first two bytes are "BM".
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            // The file header of a bitmap takes 14 bytes, so anything not longer holds no picture.
            if (bytes.size() > 14 && bytes.startsWith("BM"))
                app->m_backImage = QImage::fromData(bytes, "BMP");
        }
    }
    const QImage& image = app->m_backImage;
    if (app->m_nBackMode != 1 || image.isNull()) {
        area->setBackground(color);
        return;
    }
    if (app->m_nBackImageMode == 1) {
        // A brush made of an image repeats it, which gives the tiled background without a canvas.
        area->setBackground(QBrush(image));
        return;
    }
    // At least one pixel each way, because a painter cannot work on an empty image.
    const QSize size = area->viewport()->size().expandedTo(QSize(1, 1));
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(color);
    QPainter painter(&canvas);
    if (app->m_nBackImageMode == 2)
        painter.drawImage(QRect(QPoint(0, 0), size), image);
    else
        painter.drawImage((size.width() - image.width()) / 2, (size.height() - image.height()) / 2, image);
    // Painting has to end before the canvas is handed to the brush, which shares its pixels.
    painter.end();
    area->setBackground(QBrush(canvas));
}
