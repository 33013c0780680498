// CDOCMainFrame: the one frame window of PXR. It carries the menu bar, the toolbar and the status
// bar, hosts the view (two side by side on request), rebuilds the engine's "&Inserisci" and
// "&Analisi" menus each time one of their pop-ups opens, sends the chosen engine command to the
// engine's Input or Esegui, and shows the text the command wrote for the user.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/app/engine_menu.h"
#include "analysis/engine/store/command_dispatch.h"
#include "platform/ui/frame_wnd.h"

class CStatusBar;
class CToolBar;
class CSplitterWnd;

namespace pxr::app {

class CCADLink;
class CDOCPrinting;
class CDOCView;
class CDOCDoc;

// The frame's notification message and its codes.
inline constexpr UINT WM_DOCFRAME_NOTIFY = WM_APP + 13;
inline constexpr WPARAM kNotifyNewDocument = 1;
inline constexpr WPARAM kNotifyPainted = 2;
inline constexpr WPARAM kNotifyPaneClicked = 3;
inline constexpr WPARAM kNotifyNoPrintFile = 4;
inline constexpr WPARAM kNotifyRefresh = 5;
inline constexpr WPARAM kNotifyResized = 6;
inline constexpr WPARAM kNotifyRebuildPanes = 7;
inline constexpr WPARAM kNotifyStartDrawings = 8;
inline constexpr WPARAM kNotifySplitterTracking = 9;

inline constexpr UINT kMainResourceId = 128;
inline constexpr UINT kToolBarCommand = 59392;
inline constexpr UINT kStatusBarCommand = 59393;
inline constexpr UINT kFirstUnitCommand = 21110; // 21110-21134: the unit dialogs
inline constexpr UINT kLastUnitCommand = 21134;
inline constexpr UINT kSurfaceForceUnitCommand = 21205;
inline constexpr UINT kFirstEditPrintCommand = 21164; // print parts 0-15
inline constexpr UINT kLastEditPrintCommand = 21179;
inline constexpr UINT kExportFdsCommand = 21181; // "Esporta file FdS..."
// Export commands without a menu item: 21184-21186 answer that the function is not enabled,
// 21187 does nothing.
inline constexpr UINT kFirstDisabledExportCommand = 21184;
inline constexpr UINT kLastDisabledExportCommand = 21186;
inline constexpr UINT kIdleExportCommand = 21187;

// The engine's drawing request (the drawing codes of a command, 0: none): the drawings are written
// for the CAD program as the engine asks, and the codes kept for RenameShownDrawings.
void RequestCadDrawings(CommandResult& result, const int32_t& first, const int32_t& second);

class CDOCMainFrame : public CFrameWnd {
  public:
    CDOCMainFrame();
    ~CDOCMainFrame() override;

    // Menus, accelerators, bars, the engine's owner window and the saved placement. FALSE when
    // a bar cannot be made.
    BOOL OnCreate();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnInitMenuPopup(CMenu popup, UINT index, BOOL sysMenu) override;
    LRESULT OnSetMessageString(WPARAM id, LPARAM text) override;

    // Runs the engine command of the last chosen engine item (the menu path).
    void OnEngineCommand();
    // After an engine command: a refresh of the drawings, and the command's text for the user.
    void AfterEngineCommand(const QString& workFile, const CommandResult& result);

    // The path of the engine item chosen last.
    const MenuPath& GetMenuPath() const { return menuPath_; }
    const CommandResult& LastCommandResult() const { return lastResult_; }
    CToolBar* ToolBar() const { return toolBar_; }
    CStatusBar* StatusBar() const { return statusBar_; }
    // The panes, left to right; the first is the main pane.
    const std::vector<CDOCView*>& Views() const { return views_; }
    CDOCDoc* Document() const;

    // Shows the text a command wrote into its work file under the text of titleId, in the
    // message-list window. Tests replace it to look at the window without its modal loop.
    std::function<void(const QString& workFile, int32_t titleId)> showCommandFile;

    // Printing and print preview of the report parts; the print-editing commands 21164-21179 open
    // part 0-15 in the print-text editor.
    CDOCPrinting& Printing() const { return *printing_; }

    // A refresh of the CAD program's drawings (its link comes with the drawing exchange).
    std::function<void()> postCadRefresh;
    // The link with the CAD program, let go when the window goes.
    CCADLink* cadLink = nullptr;

    // Records the view the framework placed as the first pane.
    void AdoptFirstView(CDOCView* view);

    // The drawings the CAD program shows follow the project, while the link stands: after File >
    // Nuovo the new project's section takes the old project's drawings' place; after a save under
    // another name the drawings shown last are written again under the project's new name.
    void ShowNewProjectDrawings();
    void RenameShownDrawings();

  protected:
    // While a calculation runs the program ends only after it: the progress window asks.
    void OnClose() override;
    void OnDestroy() override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    LRESULT OnDocNotify(WPARAM code, LPARAM lParam);
    void RunStartupDrawings();
    bool CadLinked() const;
    void RefreshStep();
    void OnUnitCommand(UINT id);
    bool CreateViews(int panes);
    void RebuildPanes(LPARAM wanted);

    CToolBar* toolBar_ = nullptr;
    CStatusBar* statusBar_ = nullptr;
    CSplitterWnd* splitter_ = nullptr;
    std::vector<CDOCView*> views_;
    CommandResult lastResult_{};
    MenuPath menuPath_;
    std::unique_ptr<CDOCPrinting> printing_;
};

} // namespace pxr::app
