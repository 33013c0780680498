// CMainFrame: the program's main window, an MDI frame whose children are the module windows.
// It owns the status bar, the number input and output bars, the toolbars, the output log file,
// the progress bar of long operations and the 5-second timer that drives the autosave. It is the
// hub of WM_CAD_NOTIFY between module frames, views and the document: it answers its own codes
// and passes every other code to the active module frame. It shows the engine's messages, builds
// the window list, and opens and restores module windows.
#pragma once

#include <QFile>
#include <QImage>
#include <QMutex>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "cad/app/toolbar_layout.h"
#include "platform/ui/frame_wnd.h"

class CCADFrame;
class CCADToolBar;
class CCADStatusBar;
class CExchangeInterfaceArray;
class CInputNumDlg;
class COutputNumDlg;
class QDockWidget;
class QProgressBar;
class QTimer;

inline constexpr UINT kAutosaveTimer = 111;
inline constexpr int kAutosaveTimerPeriod = 5000; // ms
inline constexpr int32_t kMaxModuleFrames = 32;
inline constexpr int32_t kToolbarCount = 11;
inline constexpr uint32_t kDefaultToolbarSelection = 1215; // toolbars 0-5, 7 and 10

// What the module selection dialog gives back when the user opens a module.
class CMainFrame;

struct ModuleChoice {
    QString name;
    int32_t code = 0; // 0: a new module
    int32_t kind = 0;
    int32_t sourceCode = 0;
    int32_t sourceKind = 0;
    BOOL copyView = FALSE;
    BOOL copyStyles = FALSE;
};

// Runs the toolbar selection dialog on the two toolbar masks; FALSE when cancelled. Tests
// install a runner that answers without a window; nullptr restores the dialog. Returns the
// runner installed before.
using SelectToolbarRunner = BOOL (*)(CMainFrame* frame, uint32_t& select, uint32_t& flag);
SelectToolbarRunner SetSelectToolbarRunner(SelectToolbarRunner runner);

class CMainFrame : public CMDIFrameWnd {
  public:
    CMainFrame();
    ~CMainFrame() override;

    // Builds the window: menus, toolbars, bars, placement, log file and timer. FALSE on failure.
    BOOL Create();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;
    void OnInitMenuPopup(CMenu popup, UINT index, BOOL sysMenu) override;
    LRESULT OnSetMessageString(WPARAM id, LPARAM text) override;
    void OnIdleUpdateCmdUI() override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;

    LRESULT OnAppNotify(WPARAM code, LPARAM data);
    LRESULT OnEngineMessage(WPARAM wParam, LPARAM stringId);
    LRESULT OnProgress(WPARAM step, LPARAM value);

    // Module frames, topmost first (children whose module code is not 0).
    std::vector<CCADFrame*> GetModuleFrames() const;
    CCADFrame* FindFrameByModule(int32_t code, int32_t kind) const;
    CCADFrame* FindFrameByName(const QString& name, int32_t kind) const;
    // The active child when it is a module frame.
    CCADFrame* ActiveModuleFrame() const;
    // Appends to the output log and shows its last 16000 bytes in the output bar.
    void AppendOutputText(const QByteArray& text);
    // Empties the output log and the output bar when the log is open.
    void ClearOutputText();
    void OnOpenModule();
    // Picks or names a variables module and edits its variables; OK tells every module frame
    // (WM_CAD_NOTIFY 12) and marks the document modified.
    void OnGlobalVariables();
    // File > Importa > Documento: asks for a document file and adds all its modules to the open
    // document, each under a name of its own where the document already has the name. A cancelled
    // prompt or a file that is not read leaves the document as it was.
    void OnImportDocument();
    // Edits the current linear unit; on OK the document is marked modified and the visible input
    // bar is laid out again for the new unit.
    void OnLinearUnits();
    // Makes a module window for a module (from the template of its kind) and shows it.
    CCADFrame* OpenModuleFrame(const ModuleChoice& choice);
    void RestoreModuleFrames();

    CCADStatusBar* StatusBar() const { return m_wndStatusBar; }
    CInputNumDlg* InputBar() const { return m_wndInputBar; }
    COutputNumDlg* OutputBar() const { return m_wndOutputBar; }
    QProgressBar* ProgressBar() const { return m_pProgress; }
    int32_t ProgressScale() const { return m_nProgressScale; }
    const QString& LogPath() const { return m_strLogPath; }
    CCADToolBar* ToolBar(int index) const { return m_aToolBars[static_cast<size_t>(index)]; }
    // Re-applies the background preferences to the MDI area.
    void UpdateBackground();

    BOOL m_bRestricted = FALSE;
    BOOL m_bPreviewPrinted = FALSE;
    BOOL m_bInPreview = FALSE;
    uint32_t m_nTBUserSelect = kDefaultToolbarSelection;
    uint32_t m_nTBUserFlag = 0;

    // The toolbars (toolbar_layout.cpp). LoadToolBars loads every bar's buttons, small or large
    // by bit 0 of m_nTBUserFlag, with the flyouts and the layer box; FALSE when one is missing.
    BOOL LoadToolBars();
    // Loads image into the toolbar; the buttons whose command is listed open its flyout.
    struct FlyoutDef {
        UINT command;
        UINT resource;
    };
    BOOL SetFlyouts(CCADToolBar* toolbar, UINT image, const FlyoutDef* flyouts, int count);
    void LoadToolbarLayout();
    void SaveToolbarLayout();
    void CaptureToolbarLayout();
    // Shows the toolbars of the user's choice that suit the active module window, and places
    // each the first time it shows after a load of the layout or of the buttons.
    void OnShowToolbars();
    // Command 34060: the user chooses the toolbars and the size of their buttons.
    void OnSelectToolbars();
    const ToolbarLayoutRecord& ToolbarLayout(int index) const { return m_aToolbarLayout[static_cast<size_t>(index)]; }
    BOOL ToolbarPlaced(int index) const { return m_aToolbarPlaced[static_cast<size_t>(index)]; }

  protected:
    void OnClose() override;
    void OnDestroy() override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The module selection dialog in open mode; FALSE when cancelled.
    virtual BOOL RunSelectModuleDialog(ModuleChoice& choice);
    // The keyboard leaving a bar's field that was disabled while it had it goes to the drawing of
    // the active module window, never along the tab chain into another module's window.
    bool focusNextPrevChild(bool next) override;

  private:
    void AutosaveTick();
    void FillWindowList(CMenu popup);
    void AppendPluginItems(CMenu popup, const CExchangeInterfaceArray& plugins);
    void ActivateModuleFrame(CCADFrame* frame);
    // Sizes a module window that has just been shown; alone tells that no other one is open.
    void PlaceNewModuleFrame(CCADFrame* frame, bool alone);
    void UpdateBarFromModule(QDockWidget* bar, int32_t code);
    void ToggleBarInModule(QDockWidget* bar, int32_t code);
    // The output bar shares the bottom row with the input bar; its width there is the user's
    // (the separator between them), kept in the profile. Capture reads it while both show.
    void CaptureOutputBarWidth();
    void PlaceOutputBar();
    // Alone in the bottom row the input bar takes its own height back, which the taller output
    // bar had given the row.
    void FitInputBarAlone();
    void PlaceToolbar(int index);
    void DockToolbars(Qt::ToolBarArea area, const std::vector<int>& placedNow);
    void MoveProgressBar();
    void OpenLog();
    // Shows the main menu or the module menu, by whether a module window is active.
    void ChooseMenu();

    CCADStatusBar* m_wndStatusBar = nullptr;
    QProgressBar* m_pProgress = nullptr;
    int32_t m_nProgressScale = 1;
    CInputNumDlg* m_wndInputBar = nullptr;
    COutputNumDlg* m_wndOutputBar = nullptr;
    QDockWidget* m_pInputDock = nullptr;
    QDockWidget* m_pOutputDock = nullptr;
    int m_nOutputBarWidth = 0;
    std::array<CCADToolBar*, kToolbarCount> m_aToolBars{};
    std::array<ToolbarLayoutRecord, kToolbarCount> m_aToolbarLayout{};
    std::array<BOOL, kToolbarCount> m_aToolbarPlaced{};
    QTimer* m_pTimer = nullptr;
    QMutex m_csLog;
    QFile m_fileLog;
    QString m_strLogPath;
    BOOL m_bLogOpen = FALSE;
    MenuSet m_mainMenu;
    MenuSet m_moduleMenu;
    // The module menu with the "Debug" pop-up, for process and procedure windows.
    MenuSet m_processMenu;
    const MenuSet* m_pShownMenu = nullptr;
    std::vector<CCADFrame*> m_aWindowList; // frames of the window-list commands 65280-65288
};
