// The drawing pane of a procedure window. Its picture is not the module's stored objects but what
// running the procedure draws: every repaint runs the block tree in drawing mode, then draws the
// objects of the drawing blocks selected in the tree highlighted. A run-time error ends the
// drawing where it occurred, goes to the output log and the status bar, and the failing block
// becomes the tree's selection. Automatic repainting can be turned off for slow procedures (the
// choice is kept in the module); while the debugger runs, the view keeps what the debug run drew.
// The view reaches its frame only through ProcessFrameLink and WM_CAD_NOTIFY codes to the frame
// window, so any window that answers them can hold it.
#pragma once

#include <QByteArray>
#include <cstdint>

#include "cad/app/exchange_view.h"
#include "cad/procedure/procedure_draw_view.h"
#include "cad/engine/procedure/tree/procedure_callbacks.h"
#include "cad/engine/procedure/tree/procedure_node.h"

class CCADPProcesso;
struct RecordDocumento;
struct RecordModulo;
class ProcessFrameLink;

// Commands of the drawing pane.
inline constexpr UINT kCmdAbilitaPaint = 33079; // "Abilita &WM_PAINT"
// Bits of redrawFlags, handed to the runs as view value 1.
inline constexpr int32_t kRidisegnoRichiesto = 1; // one full repaint asked for ("&Ridisegna")
inline constexpr int32_t kRidisegnoStampa = 2;    // a print block's dialog is open

class CProcCADView : public CExchangeView, public ProcedureDrawView, public ProcessoTreeWatcher {
  public:
    explicit CProcCADView(QWidget* parent = nullptr);
    ~CProcCADView() override;

    // The frame that shows the tree, and the tree; the frame sets them before the initial update
    // (a root left unset is the module's tree).
    void SetProcessFrame(ProcessFrameLink* frameLink, CCADPProcesso* tree = nullptr);

    ProcessFrameLink* link = nullptr;
    CCADPProcesso* root = nullptr;
    // 0 the last repaint's run succeeded, -1 it stopped at the frame's stop block, above 0 the
    // run-time error (message 293 + error).
    int32_t lastError = 0;
    int32_t paintEnabled = 1;
    int32_t redrawFlags = 0;
    // The status bar's text of the last error, UTF-8.
    QByteArray errorText;

    void OnInitialUpdate() override;
    // Nothing while the debugger runs; the procedure's picture when repainting is on, when
    // printing or when a repaint was asked for; otherwise only the background.
    void OnDraw(HDC dc) override;
    BOOL CanInsertObjects() const override;
    BOOL CanModifyObjects() const override;
    void DrawModule(RecordModulo& module) override;
    // An interactive command starts and ends: the highlight of the selected drawing blocks is
    // taken away for the command and drawn again after it.
    void DisableLayerCombo() override;
    void EnableLayerCombo() override;

    // Draws the objects of the selected drawing blocks inverted: once shows the highlight, a
    // second time takes it away. Nothing while the debugger runs.
    void HighlightSelection();
    // True while the frame's debugger runs.
    bool Debugging() const;
    // True while the view draws a page for the printer or the print preview.
    bool PrintingPage() const { return printingPage_; }

    // ProcedureDrawView
    QWidget* PickWidget() override;
    bool StartObjectPick(int32_t quantity) override;
    void PickMouseEvent(QEvent::Type type, Qt::MouseButton button, const QPoint& point) override;
    bool PickActive() override;
    int32_t PickedObjectCode() override;

    // ProcessoTreeWatcher: the drawn tree is going; the view draws nothing from then on.
    void TreeGoing(CCADPProcesso& tree) override;

  protected:
    LRESULT OnAppNotify(WPARAM code, LPARAM data) override;

  private:
    // The highlight pass: the objects of the selected drawing blocks drawn inverted over the
    // whole window.
    void DrawSelectedBlocks(RecordDocumento& document, RecordModulo& module);
    void OnTogglePaint();
    void OnRedraw();
    // "Errore in <block's code line>: <error text>" of the last run, empty when there is none.
    QByteArray ErrorLine() const;

    bool printingPage_ = false;
};
