// CProcessFrame: the window of a process or procedure module. Its client area is a splitter of
// two panes, the block tree (CProcessView) and the drawing the procedure makes; the tree's side
// and width are kept in the settings cache ("LoudFrame"). The frame owns the debugger of the
// procedure language (Go, Step, Stop, Break and the watch window), the runs that regenerate the
// procedure for data input, printing and print preview, the move and copy of blocks, and the
// Drawing blocks that follow the objects the engine adds, deletes and restores in the module.
#pragma once

#include <cstdint>
#include <functional>

#include "cad/app/module_frame.h"
#include "cad/procedure/procedure_tree_view.h"
#include "cad/engine/procedure/tree/execution.h"

class CSplitterWnd;
class CProcessView;
class CCADPProcesso;
class CWatchVariableFrame;

// Commands of the procedure window.
inline constexpr UINT kCmdDebugGo = 33080;
inline constexpr UINT kCmdDebugStep = 33081;
inline constexpr UINT kCmdDebugStop = 33082;
inline constexpr UINT kCmdDebugBreak = 33083;
inline constexpr UINT kCmdDebugWatch = 33024;
inline constexpr UINT kCmdTreeAtRight = 33049;
inline constexpr UINT kCmdRegenDataInput = 33070;
inline constexpr UINT kCmdRegenPreview = 33084;
inline constexpr UINT kCmdRegenPrint = 33085;
// The print and print preview commands of a view.
inline constexpr UINT kCmdViewPrintDirect = 57608;
inline constexpr UINT kCmdViewPrintPreview = 57609;

// The question before a copy of blocks that hold Drawing blocks (OK/Cancel).
inline constexpr int32_t kMsgCopiaNodiDisegno = 3231;

// Layout settings of the procedure windows.
inline constexpr const char* kSezioneLoudFrame = "LoudFrame";
inline constexpr int32_t kDefaultSplitPos = 150;

// The object record of WM_CAD_NOTIFY 52: kind 4 added or 5 deleted, the object's code, its type
// (not used), and for an added object where its Drawing block goes: 0 before the tree view's
// first selected block, a code before (positive) or after (negative) the Drawing block of that
// object.
struct ObjectNoticeRecord {
    int32_t kind = 0;
    int32_t code = 0;
    int32_t type = 0;
    int32_t reference = 0;
};
inline constexpr int32_t kNoticeObjectAdded = 4;
inline constexpr int32_t kNoticeObjectDeleted = 5;

class CProcessFrame : public CCADFrame, public ProcessFrameLink, public ProcessoTreeWatcher {
  public:
    CProcessFrame();
    ~CProcessFrame() override;

    CSplitterWnd* splitter = nullptr;
    // Column of the tree pane (0 left, 1 right); the drawing is in the other one.
    int32_t treeColumn = 0;
    bool panesReady = false;
    // The module's block tree; the module owns it.
    CCADPProcesso* root = nullptr;
    bool previewClosed = false;
    CWatchVariableFrame* watchWindow = nullptr;

    BOOL OnCreateClient(CDocument* document, const std::function<CView*()>& newView) override;
    void InitialUpdateViews() override;
    void SetModule(const QString& name, int32_t code, int32_t kind, int32_t sourceCode, int32_t sourceKind,
                   BOOL copyView, BOOL copyStyles) override;
    // The drawing pane, none before the panes exist.
    CCADView* GetDrawingView() const override;
    // Flag 2 repaints the drawing, flag 1 the texts of every tree line.
    void Refresh(int32_t flags) override;
    virtual CProcessView* GetTreeView() const;

    // Moves or copies the record's blocks to just before its target, as one undo step; false when
    // nothing changed (no such target, or the user declined to copy Drawing blocks).
    bool MoveCopyNodes(NodeMoveRecord& record);
    // Replays a tree edit block of the module's undo stack on the tree (see tree_edits.h).
    int32_t ReplayTreeEdits(const uint8_t* record, void*& result);
    // Where the Drawing block of an object sits (words 9-12 of position), and back.
    void RememberObjectNode(int32_t* words);
    void RestoreObjectNode(const int32_t* words);
    void ObjectNotice(const ObjectNoticeRecord& record);

    // The debugger.
    void OnDebugGo();
    void OnDebugStep();
    void OnDebugStop();
    void OnDebugBreak();
    void OnDebugWatch();
    void ShowWatchWindow(bool show);
    // Runs the tree under the debugger in the given state; the run's result.
    int32_t RunDebugger(int32_t state);

    // Command 33049: the tree moves to the other column.
    void OnTreeAtRight();
    void OnRegenDataInput();
    void OnRegenPrint();
    void OnRegenPreview();
    // Runs the tree in the print-collecting mode: printBlocks lists each print block once per
    // pass through it.
    void CollectPrintBlocks();

    LRESULT OnAppNotify(WPARAM code, LPARAM data) override;
    LRESULT OnDebuggerMessage(WPARAM wParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;
    void OnMDIActivate(BOOL activate) override;
    void OnClose() override;

    // ProcessFrameLink
    RecordModulo* Module() const override { return m_pModule; }
    void NotifyDebugger(int32_t wParam) override;
    bool EscapePressed() override;
    void PumpWhilePaused() override;

    // ProcessoTreeWatcher: the module's tree is going before this window (its document closes).
    void TreeGoing(CCADPProcesso& tree) override;

    // The procedure window that shows module, or none.
    static CProcessFrame* FrameOf(const RecordModulo& module);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    bool CreatePanes();
    // The two panes change columns as they are, each keeping its width.
    void SwapPanes();
    void LinkTreeView();
    // Runs the tree once in mode inside a repaint bracket; the run's result.
    int32_t RunTree(int32_t mode);
    // Print (57608) or preview (57609) of every collected print block.
    void PrintBlocks(UINT command);
    bool RefuseWhileDebugging();
    // Has the window show what the runs drew into the drawing pane's picture so far.
    void ShowDrawnSoFar();
    // The drawing pane's error of its last repaint run is over: the status bar stops quoting it.
    void ForgetRunError();
    void SaveSplitPos();
    CProcessView* treeView_ = nullptr;
    CCADView* drawView_ = nullptr;
    bool escape_ = false;
    bool splitSaved_ = false;
    // Runs of the tree under way (a paused one among them).
    int32_t runDepth_ = 0;
};

// Makes the drawing pane of a procedure window.
CCADView* NewProcedureDrawView();

// Has the engine's notices about the objects of process and procedure modules reach the window
// that shows the module.
void InstallProcedureFrameHooks();
