/*
 * Turns a run of the block tree into the picture of the pane. OnDraw decides whether a paint runs
 * the procedure or just clears the background; DrawModule does the run, keeps its outcome in
 * lastError, adds the highlight of the selected blocks and logs an error line. OnAppNotify later
 * turns the same outcome into the status text and the tree's selection. The commands talk to the
 * next run through redrawFlags and the shared repaint request, which is zeroed once the drawing
 * that used it has ended. Without a root nothing is run, and while the debugger is active both
 * OnDraw and the highlight step aside.
 */
#include "cad/app/procedure_cad_view.h"

#include <QMouseEvent>
#include <algorithm>

#include "cad/app/main_frame.h"
#include "cad/engine/commands/modify_script.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/repaint.h"
#include "cad/procedure/io_block_editors.h"
#include "cad/procedure/procedure_tree_view.h"
#include "cad/engine/procedure/tree/blocks.h"
#include "cad/engine/procedure/tree/execution.h"
#include "cad/engine/procedure/tree/procedure_callbacks.h"
#include "cad/shell/shell_message.h"
#include "cad/views/cad_messages.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/ansi_text.h"
#include "platform/ui/win_app.h"

namespace {

constexpr int32_t kMsgErroreIn = 290; // "Errore in %s: %s"
// The module value that holds the module's flags.
constexpr int32_t kValoreFlagModulo = 4;
// The view value that hands redrawFlags to the runs.
constexpr int32_t kGRCValoreRidisegno = 1;
// The view value of the two device handles the view record draws through.
constexpr int32_t kGRCValoreDevice = 5;
// The view-record operation that sets the repaint box from a pixel rectangle.
constexpr int32_t kVistaBoxRidisegno = 14;
// Repaint request kinds: after refreshing pending values; the inverted highlight.
constexpr int32_t kRichiestaAggiorna = 1;
constexpr int32_t kRichiestaEvidenzia = 3;
// The drawing blocks' flag that the tree view sets on the selected blocks.
constexpr int32_t kMascheraSelezionati = kFlagNodoSelezionato;
constexpr WPARAM kNotifyRidisegnato = 6;
constexpr WPARAM kNotifyOggettoScelto = 47;

CMainFrame* MainFrameOf(QWidget* window) {
    return dynamic_cast<CMainFrame*>(window);
}

} // namespace

CProcCADView::CProcCADView(QWidget* parent) : CExchangeView(parent) {
    MapCommand(kCmdAbilitaPaint, [this] { OnTogglePaint(); });
    MapUpdate(kCmdAbilitaPaint, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(paintEnabled != 0 ? 1 : 0);
    });
    // Replaces the drawing view's own redraw.
    MapCommand(kCmdRedraw, [this] { OnRedraw(); });
}

CProcCADView::~CProcCADView() = default;

void CProcCADView::SetProcessFrame(ProcessFrameLink* frameLink, CCADPProcesso* tree) {
    link = frameLink;
    root = tree;
}

// Compares before clearing, since a notice about another tree must leave the picture alone. With
// root null, DrawModule and HighlightSelection return before they touch a block.
void CProcCADView::TreeGoing(CCADPProcesso& tree) {
    if (root == &tree) root = nullptr;
}

bool CProcCADView::Debugging() const {
    return link && link->debugState != kDebugInattivo;
}

void CProcCADView::OnInitialUpdate() {
    CExchangeView::OnInitialUpdate();
    RecordModulo* module = GetModule();
    // A root given through SetProcessFrame wins; the module's own tree is the fallback. The paint
    // choice is then read from the module's flags, where OnTogglePaint stores it.
    if (!root && module) root = ProcessoTree(*module);
    if (module) {
        int32_t flags = 0;
        LoadValueMD(*module, &flags, kValoreFlagModulo);
        paintEnabled = (flags & kFlagPaintAbilitato) != 0 ? 1 : 0;
    }
}

// ---- painting -----------------------------------------------------------------------------------

void CProcCADView::OnDraw(HDC dc) {
    // The debugger's run drew into the view: a repaint would run the procedure a second time.
    if (Debugging()) return;
    // A raster printer gets the full picture even with repainting turned off. Any bit of
    // redrawFlags has the same effect on the screen, so an open print set-up keeps the drawing
    // alive too.
    const bool printing = GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER;
    if (paintEnabled != 0 || printing || redrawFlags != 0) {
        // The old value is put back rather than false, so a draw nested inside a printed page does
        // not end PrintingPage() for the rest of that page. The frame's EscapePressed relies on it
        // to keep events out while a page is drawn.
        const bool wasPrinting = printingPage_;
        printingPage_ = printing;
        CExchangeView::OnDraw(dc);
        printingPage_ = wasPrinting;
        return;
    }
    RecordModulo* module = GetModule();
    uint8_t* grc = GetDrawContext();
    if (!module || !grc) return;
    // The view record is lent the paint's device just for clearing the background. Its own two
    // handles are read first and put back after, or later drawing would go to a device context
    // that ends with this paint.
    uint32_t devices[2] = {0, 0};
    LoadValueGRC(*module, devices, kGRCValoreDevice);
    SetDeviceGRC(grc, dc, dc);
    ClearBackground(dc, *module);
    SetDeviceGRC(grc, devices[0], devices[1]);
}

// Runs the tree between OnDrawMD and OnDrawMDEnd, with the flags and a cleared error value stored
// in the view record before Execute. Without a document, a view record or a root it leaves
// everything as it was, lastError included.
void CProcCADView::DrawModule(RecordModulo& module) {
    RecordDocumento* document = Document();
    if (!document || !module.grc || !root) return;
    RecordRidisegno& request = RepaintRequest();
    request[1] = jobs.GetFeedbackKind();
    OnDrawMD(*document, module, request);
    drawingComplete = 0;
    StoreValueGRC(module, &redrawFlags, kGRCValoreRidisegno);
    int32_t noError = 0;
    StoreValueGRC(module, &noError, kGRCValoreErrore);

    RunRecord run;
    run.mode = kRunDisegna;
    run.drawContext = document;
    run.module = &module;
    const int32_t result = root->Execute(run);
    // Takes off the one-time request and leaves the print bit: flags of 3 become 2, and 1 becomes
    // 0. The view record gets the new value too, so it does not go on showing a request already
    // served.
    redrawFlags &= ~kRidisegnoRichiesto;
    StoreValueGRC(module, &redrawFlags, kGRCValoreRidisegno);
    int32_t stopped = 0;
    LoadValueGRC(module, &stopped, kGRCValoreStop);
    // A repaint that gave way to waiting input is drawn again by the next one: it is no error of
    // the procedure.
    lastError = result == kRunInterrotto && stopped != 0 ? kRunOk : result;

    // The highlight goes over a finished picture. After an error, a stop block or an interruption
    // it is left out, as objects that the run did not draw would be inverted over the bare
    // background.
    if (result == kRunOk && stopped == 0) DrawSelectedBlocks(*document, module);
    // A run ended by an error still counts as complete; a nonzero stop value is what leaves 0
    // here.
    drawingComplete = stopped != 0 ? 0 : 1;
    OnDrawMDEnd(*document, module, request);
    std::fill(std::begin(request), std::end(request), 0);

    const QByteArray line = ErrorLine();
    if (!line.isEmpty())
        if (CMainFrame* main = MainFrameOf(MainWindow())) main->AppendOutputText(line + "\r\n");
}

// Both 0 and the -1 of a run that ended at the stop block give an empty line, as neither is an
// error. The text names the frame's last block, so it is right just as long as no other run has
// moved lastNode on.
QByteArray CProcCADView::ErrorLine() const {
    if (lastError <= 0 || !link || !link->lastNode) return {};
    const QString code = QString::fromStdString(link->lastNode->GetCodeText());
    const QString error = ShellString(RunResultStringId(lastError));
    return QString::asprintf(ShellString(kMsgErroreIn).toUtf8().constData(), code.toUtf8().constData(),
                             error.toUtf8().constData())
        .toUtf8();
}

void CProcCADView::HighlightSelection() {
    if (Debugging() || !root) return;
    RecordModulo* module = GetModule();
    RecordDocumento* document = Document();
    if (!module || !module->grc || !document) return;
    DrawSelectedBlocks(*document, *module);
    // DrawSelectedBlocks leaves its highlight kind in the shared request. Zeroing it here keeps
    // the next repaint from being taken for a highlight pass; DrawModule does the same at its own
    // end.
    std::fill(std::begin(RepaintRequest()), std::end(RepaintRequest()), 0);
    FlushBackBuffer();
}

// Widens the repaint box to the whole client area first, since a box left from a partial repaint
// would cut the highlight. The tree is then run in the marked mode, with the mask choosing the
// blocks that carry the selected flag. The callers clear the request afterwards.
void CProcCADView::DrawSelectedBlocks(RecordDocumento& document, RecordModulo& module) {
    const int32_t client[4] = {0, 0, width(), height()};
    SetVistaGRC(module.grc, client, kVistaBoxRidisegno);
    RecordRidisegno& request = RepaintRequest();
    request[0] = kRichiestaEvidenzia;
    OnDrawMD(document, module, request);
    RunRecord marked;
    marked.mode = kRunDisegnaMarcati;
    marked.flagMask = kMascheraSelezionati;
    marked.drawContext = &document;
    marked.module = &module;
    root->Execute(marked);
    OnDrawMDEnd(document, module, request);
}

// ---- commands -----------------------------------------------------------------------------------

void CProcCADView::OnTogglePaint() {
    paintEnabled = paintEnabled != 0 ? 0 : 1;
    if (RecordModulo* module = GetModule()) {
        int32_t flags = 0;
        LoadValueMD(*module, &flags, kValoreFlagModulo);
        // The module's flags are read, changed in one bit and written back, so the other flags in
        // the same value survive the toggle.
        flags = paintEnabled != 0 ? flags | kFlagPaintAbilitato : flags & ~kFlagPaintAbilitato;
        StoreValueMD(*module, &flags, kValoreFlagModulo);
    }
    // Turning repainting off leaves the present picture on the screen until the next paint, which
    // clears to the background.
    if (paintEnabled != 0) InvalidateView();
    SendToFrame(WM_CAD_NOTIFY, kNotifyModuloModificato, 0);
}

void CProcCADView::OnRedraw() {
    // The output bar is a log: what this run shows goes after what the runs before showed.
    RepaintRequest()[0] = kRichiestaAggiorna;
    // The bit makes OnDraw run the procedure once even when repainting is off; DrawModule takes it
    // away after the run.
    redrawFlags |= kRidisegnoRichiesto;
    InvalidateView();
}

BOOL CProcCADView::CanInsertObjects() const {
    if (Debugging()) return FALSE;
    return SendToFrame(WM_CAD_NOTIFY, kNotifyPuoInserireDisegno, 0) != 0 ? TRUE : FALSE;
}

BOOL CProcCADView::CanModifyObjects() const {
    return Debugging() ? FALSE : TRUE;
}

void CProcCADView::DisableLayerCombo() {
    CExchangeView::DisableLayerCombo();
    HighlightSelection();
}

void CProcCADView::EnableLayerCombo() {
    CExchangeView::EnableLayerCombo();
    HighlightSelection();
}

// ---- notifications ------------------------------------------------------------------------------

LRESULT CProcCADView::OnAppNotify(WPARAM code, LPARAM data) {
    if (code == 2 && data) {
        // The text is kept in a member because the record receives a bare pointer into it. A local
        // string would be gone by the time the caller reads the record. With no error the base
        // class supplies the prompt.
        errorText = ErrorLine();
        if (!errorText.isEmpty()) {
            auto* record = reinterpret_cast<CADPromptRecord*>(data);
            record->stringId = 0;
            record->text = errorText.constData();
            return 0;
        }
    }
    if (code == kNotifyRidisegnato) {
        // After a repaint that failed, the frame is asked to select the failing block in the tree.
        // The status bar message is posted, not sent, so it is handled after this notification has
        // returned.
        if (lastError > 0 && link && link->lastNode) {
            SendToFrame(WM_CAD_NOTIFY, kNotifySelezionaNodo, reinterpret_cast<LPARAM>(link->lastNode));
            if (QWidget* main = MainWindow())
                ::PostMessage(main, WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
        }
        return 0;
    }
    return CExchangeView::OnAppNotify(code, data);
}

// ---- the object pick of the block dialogs -------------------------------------------------------

QWidget* CProcCADView::PickWidget() {
    return this;
}

bool CProcCADView::StartObjectPick(int32_t quantity) {
    // The edit job is the pick's: it cannot pick while it runs a drawing command.
    if (Debugging() || !GetModule() || !Document() || jobs.Contains(&editJob)) return false;
    // Starts a selection job for the given quantity. The job may end at once, so the answer is
    // whether it is still in the list, not whether it was started.
    StartEditJob(kModSeleziona, kSubSelezionaUno, quantity, 0);
    return PickActive();
}

void CProcCADView::PickMouseEvent(QEvent::Type type, Qt::MouseButton button, const QPoint& point) {
    const QPointF local(point);
    const QPointF global(mapToGlobal(point));
    // Qt reports the buttons held after the event: a press includes the button itself, while a
    // release no longer does. Moves are passed as made with no button down. The point is in this
    // widget's coordinates.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, local, global, button, held, Qt::NoModifier);
    switch (type) {
    case QEvent::MouseButtonPress:
        mousePressEvent(&event);
        break;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(&event);
        break;
    case QEvent::MouseMove:
        mouseMoveEvent(&event);
        break;
    default:
        break;
    }
    // Shows what the handler drew without waiting for a paint, which would run the whole procedure
    // again.
    FlushBackBuffer();
}

bool CProcCADView::PickActive() {
    return jobs.Contains(&editJob);
}

int32_t CProcCADView::PickedObjectCode() {
    return static_cast<int32_t>(OnAppNotify(kNotifyOggettoScelto, 0));
}
