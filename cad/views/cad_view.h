// CCADView: the drawing view of a module frame. The engine does all drawing: the view binds the
// module's view record to one device context over its back buffer, kept for the view's life, so
// that the engine draws its XOR feedback (rubber bands, zoom windows, cross-hairs) through the
// same context outside any paint; the widget only copies changed parts of the back buffer to the
// screen. A repaint runs as a deferred step of the view's own (never inside a paint event), and
// stops early when a mouse move or Esc is waiting. The view keeps the stack of jobs that turn
// input into events for the engine's job routines, answers the frames' and the main window's
// notifications, keeps the history of views for "&Precedente" and the cache of decoded pictures.
#pragma once

#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

#include "cad/engine/render/repaint.h"
#include "cad/views/jobs.h"
#include "cad/views/picture_cache.h"
#include "cad/views/view_history.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/doc_view.h"

struct RecordDocumento;
struct RecordModulo;
class CInputNumDlg;

// What the view needs of the program: its engine document, whether an autosave runs now, and the
// monitor scale factors of the preferences. The program installs it at start-up.
struct CADViewShell {
    RecordDocumento* (*document)() = nullptr;
    bool (*autoSaving)() = nullptr;
    void (*monitorScale)(double& horizontal, double& vertical) = nullptr;
};
void SetCADViewShell(const CADViewShell& shell);
const CADViewShell& GetCADViewShell();

// The repaint request handed to the engine around every module repaint; cleared after each.
RecordRidisegno& RepaintRequest();

// Command ids of the view that the jobs use.
inline constexpr UINT kCmdZoomPrevious = 32824;
inline constexpr UINT kCmdRedraw = 32828;
inline constexpr UINT kCmdPanDynamic = 32866;
// The start code of "zoom to the extents".
inline constexpr int32_t kZoomExtents = 100400;

class CCADView : public CView {
  public:
    explicit CCADView(QWidget* parent = nullptr);
    ~CCADView() override;

    // The module and its view record, asked of the frame every time (notification 8 and 7).
    virtual RecordModulo* GetModule() const;
    virtual uint8_t* GetDrawContext() const;
    virtual BOOL CanInsertObjects() const { return TRUE; }
    virtual BOOL CanModifyObjects() const { return TRUE; }
    virtual void DrawModule(RecordModulo& module);
    virtual void DrawBackground(HDC dc, RecordModulo& module, uint8_t* grc);
    // Fills the clip box of dc with the module's background colour (the page area in a preview).
    void ClearBackground(HDC dc, RecordModulo& module);
    virtual void DisableLayerCombo();
    virtual void EnableLayerCombo();

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Nonzero while a job runs in the view.
    virtual BOOL IsCommandRunning() const { return !jobs.IsEmpty(); }

    // Draws the invalid part of the view into the back buffer now (the view's paint step); also
    // draws a printed page. A view whose picture is made otherwise decides here what to draw.
    virtual void OnDraw(HDC dc);
    // Marks a part of the view (all of it when empty) to be drawn again at the next paint step.
    void InvalidateView(const QRect& rect = QRect());
    // Runs the pending paint step at once, as the window system's update of a window does.
    void UpdateWindow();
    // Shows at once what drawing through the view's context changed in the back buffer.
    void FlushBackBuffer();

    // Jobs: pushes and starts a job (event 1 with the command and variant).
    void StartJob(CJob& job, int32_t command, int32_t subCommand);
    void StartZoomJob(int32_t command, int32_t subCommand = 0);
    void StartQueryJob(int32_t command);
    void StartPanJob();
    void StartEditJob(int32_t command, int32_t subCommand, int32_t extra, int32_t insert);
    // A menu command that inserts an object: a polyline command while a polyline is being
    // inserted changes the kind of its next element; otherwise a running edit job ends and the
    // insertion starts.
    void OnInsertCommand(UINT id);

    // Printing (print_job.h): a print set-up from the menu (mode 0) or a procedure's print block.
    void StartPrintJob(int32_t mode);
    BOOL IsPrintJobActive() const;

    // View history (zoom "&Precedente").
    void PushViewHistory(int32_t kind, int32_t command);
    void DropLastViewHistory();
    void OnZoomPrevious();

    // The program's pieces the jobs reach.
    RecordDocumento* Document() const;
    CInputNumDlg* NumberBar() const;
    void ShowIdlePrompt() const;
    void SetArrowCursor();
    // The job hides the cursor: the engine draws its own cross-hair.
    void HideCursor();
    bool CursorHidden() const { return cursorHidden_; }
    void SetPanCursor();
    // Closes and deletes the exchange file of a plug-in export or import in progress.
    void CloseExchangeFile();
    virtual void ExportToPlugin() {}
    LRESULT SendToFrame(UINT message, WPARAM wParam, LPARAM lParam) const;
    // Runs a command of the view (WM_COMMAND to itself).
    void RunViewCommand(UINT command);
    // Re-sends the last mouse position to the top job as a move.
    void ResendLastMouse();
    // The result dialog of a query (the values in the job's result block).
    virtual void ShowQueryResult(CQueryJob& job);
    // Whether a mouse move for the view is waiting in the input queue (looked at, not taken).
    bool MouseMoveWaiting() const;
    QWidget* MainWindow() const;
    // Drawing (repaint, feedback) happens now: a waiting mouse move or Esc stops it.
    bool EngineBusy() const { return engineDepth_ > 0; }

    // The device context over the back buffer.
    HDC BackBufferDC() const { return dc_; }
    const CPictureCache& PictureCache() const { return dibCache; }

    // Members named as the view's record of state.
    QWidget* frame = nullptr;
    int32_t drawingComplete = 1;
    int32_t printingPreview = 0;
    QRect previewPageRect;
    int32_t printPage = 1;      // the page a printer context draws (1-based)
    int32_t previewPrinted = 0; // the last preview was closed by its print button
    CJobList jobs;
    CEditJob editJob;
    CZoomJob zoomJob;
    CQueryJob queryJob;
    CInputWindowJob inputWindowJob;
    CPanJob panJob;
    CPrintJob printJob;
    int32_t rightDownIdle = 0;
    QPoint lastMouse;
    int32_t tipTextId = 0;
    QString tipText;
    int32_t importedModuleKind = 0;
    int32_t importedModuleCode = 0;
    int32_t exportPlugin = -1;
    QString exchangeFileName;
    int exchangeFile = -1;
    CViewHistory history;
    CPictureCache dibCache;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // The notification codes of the view.
    virtual LRESULT OnAppNotify(WPARAM code, LPARAM data);
    LRESULT OnEndJobs(WPARAM command, LPARAM extra);

  private:
    void OnChar(UINT character, UINT repeat, UINT flags);
    void SchedulePaint();
    void SetDeviceScale();
    // Asks the top job for the cursor, as before every mouse message.
    void AskJobForCursor();
    void ShowTip();
    QWidget* FindFrame() const;

    HDC dc_ = 0;
    QRect invalid_;
    bool paintPosted_ = false;
    bool cursorHidden_ = false;
    int32_t engineDepth_ = 0;
    // The last repaint's list of positions, kept so that its memory serves the next repaint.
    std::vector<int32_t> repaintPositions_;
    friend class CViewEngineScope;
};

// Every drawing view of the program, in order of creation.
std::vector<CCADView*>& CADViewList();
