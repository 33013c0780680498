// CCADFrame: the MDI child window of one module of the document. It binds the window to its
// engine module, names the window after it, remembers the last ten commands the user started,
// keeps the texts of the three command panes of the status bar, answers the status bar's
// requests (repeat the last command, its variants, its values, the recent commands) and the
// notification codes of its module. It runs undo and redo through the module's stacks in the
// application's undo store, records the view steps of zoom and pan commands, and saves and loads
// module templates. CMDSFrame shows drawing and block modules, CProcessFrame
// (procedure_frame.h) process and procedure modules.
#pragma once

#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "cad/shell/shell_host.h"
#include "platform/ui/frame_wnd.h"

struct RecordModulo;
class CCADView;

inline constexpr int32_t kMaxRecentCommands = 10;
// Pane ids of the command panes.
inline constexpr UINT kPaneCommand = 32849;
inline constexpr UINT kPaneSubCommand = 32850;
inline constexpr UINT kPaneValues = 33041;
// Commands of the module frames.
inline constexpr UINT kCmdUndo = 57643;
inline constexpr UINT kCmdRedo = 57644;
inline constexpr UINT kCmdSaveTemplate = 33062;
inline constexpr UINT kCmdLoadTemplate = 33063;
inline constexpr UINT kCmdDeleteNullObjects = 32961;
inline constexpr UINT kCmdCloseModule = 33034;
inline constexpr UINT kCmdModuleVariables = 33043;
inline constexpr UINT kCmdUserVariables = 33069;
// Format > Styles: the colour, line, text, dimension, fill and point style tables.
inline constexpr UINT kCmdStyleTableFirst = 32773;
inline constexpr UINT kCmdStyleTableLast = 32778;

// The undo record of a view change: length 36, kind 50003, 1, then the module's origin x, y and
// scale (view values 31, 32 and 33).
#pragma pack(push, 4)
struct ViewUndoRecord {
    int32_t length;
    int32_t kind;
    int32_t count;
    double values[3];
};
#pragma pack(pop)
static_assert(sizeof(ViewUndoRecord) == 36);

// The record of WM_CAD_NOTIFY code 15: the engine reports the running command's option.
struct CADCommandRecord {
    int32_t unused;
    int32_t engineCode;
    int32_t option;
};

class CCADFrame : public CMDIChildWnd, public ModuleWindowLink {
  public:
    CCADFrame();
    ~CCADFrame() override;

    // Binds the frame to a module of the current document (code 0: a new module).
    virtual void SetModule(const QString& name, int32_t code, int32_t kind, int32_t sourceCode,
                           int32_t sourceKind, BOOL copyView, BOOL copyStyles);
    virtual CCADView* GetDrawingView() const;
    // Refresh flags of a dialog: 2 repaints the drawing.
    virtual void Refresh(int32_t flags);
    void UpdateTitle();

    // Recent commands: the command joins the list as newest, replacing any command of its group
    // (first..last); the oldest of ten drops out.
    void AddRecentCommand(int32_t command, int32_t first, int32_t last) override;
    // The main menu's text of a command (of its group when it lies in a sub-pop-up), without the
    // shortcut part; empty when the menu has no such command.
    QString MenuTextOf(int32_t command) const;
    // The last command (0 when none).
    int32_t LastCommand() const override { return m_nRecent > 0 ? m_aRecent[m_nRecent - 1] : 0; }
    void ShowRunningCommand(int32_t command) override { m_nRunningCommand = command; }
    // The command the status panes name: the running command that is not among the recent
    // ones while the view runs it, else the last command.
    int32_t ShownCommand();
    bool ProcedurePreviewRunning() const override { return m_bProcedurePreview; }

    // Undo and redo of the module's last step; nothing on an empty stack.
    void OnUndo();
    void OnRedo();
    // Pushes an engine record (its first word is its length) onto the module's undo stack under
    // the description of m_nUndoCommand, or of the last command when that is 0; the redo stack is
    // emptied.
    void PushUndo(const void* record);
    // Pushes the module's present origin and scale as a view step of the command.
    void PushViewUndo(int32_t command);
    // Tells the other windows what an engine record changed: frames that show this module
    // repaint, and the view forgets the cached pictures of objects that no longer exist.
    void NotifyChanges(const void* record);
    // The template file prompt: TRUE with the chosen path on OK.
    virtual BOOL PromptTemplateFile(bool open, int32_t titleId, QString& path);
    void OnSaveTemplate();
    void OnLoadTemplate();
    // Counts the module's null objects, asks which kinds to delete and deletes them as one undo
    // step.
    void OnDeleteNullObjects();
    // The variables dialog and the user variables dialog on the frame's module: OK marks the
    // document modified; either button hands the dialog's change flags to Refresh.
    void OnModuleVariables();
    void OnUserVariables();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT OnAppNotify(WPARAM code, LPARAM data);
    LRESULT OnFrameCommand(WPARAM code, LPARAM data);
    // Before a command runs, every drawing view lets its running jobs end (WM_CAD_ENDJOBS).
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;
    void OnMDIActivate(BOOL activate) override;
    void OnClose() override;

    RecordModulo* m_pModule = nullptr;
    int32_t m_nModuleCode = 0;
    int32_t m_nModuleKind = 0;
    QString m_strModuleName;
    std::array<int32_t, kMaxRecentCommands> m_aRecent{}; // entry 0 oldest
    int32_t m_nRecent = 0;
    int32_t m_nRunningCommand = 0; // a running command left out of the recent commands, or 0
    QString m_strPaneCommand;
    QString m_strPaneSubCommand;
    QString m_strPaneValues;
    int32_t m_nSubCommandId = 0;
    int32_t m_nUndoCommand = 0;
    BOOL m_bEatClick = FALSE;
    // Set while a procedure window previews its print blocks one after the other: the preview then
    // goes on to the next block instead of the next page.
    BOOL m_bProcedurePreview = FALSE;

  protected:
    // Every drawing view lets its running jobs end before command id runs.
    static void EndViewJobs(UINT id);
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The click that activates the window never reaches the drawing (m_bEatClick).
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The view learns that its window moved (WM_MOVE).
    void moveEvent(QMoveEvent* event) override;

  private:
    void OnUpdatePane(CCmdUI* ui);
    // One undo (or redo) step; false when nothing was applied.
    bool StepUndo(bool undo);
    void OnUpdateUndoRedo(CCmdUI* ui, bool undo);
    // Applies a view step's origin and scale; returns the view step that goes back.
    std::vector<uint8_t> RestoreView(const std::vector<uint8_t>& record);
    ViewUndoRecord CurrentView() const;
    // Lets the frame see the clicks on its drawing view first.
    void WatchView();
    bool m_bEatRelease = false;
    void ApplyCommandOption(CADCommandRecord& record);
    // The recent commands as a pop-up at a screen point; with the query commands for code 21.
    void ShowRecentMenu(const QPoint& point, bool withQueries);
    static void PostToMain(UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT SendToMain(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT SendToView(UINT message, WPARAM wParam, LPARAM lParam) const;
};

// Frames of drawing and block modules: their toolbar mask is 1278.
class CMDSFrame : public CCADFrame {
  public:
    CMDSFrame();
    LRESULT OnAppNotify(WPARAM code, LPARAM data) override;
    // Format > Styles: the style table of the command's kind on the frame's module.
    void OnStyleTable(UINT id);
};
