/*
 * Runs one drawing window: mouse, key and message events go to the topmost job of a stack, the
 * engine draws into an off-screen raster buffer, and Qt paint events only copy that buffer to the
 * screen. Invalid areas collect in one rectangle, a posted paint step hands it to OnDraw, and an
 * engine scope delays that step while the engine is at work. The module and the engine's view
 * record are not held here but asked of the frame by message at each use, so either can be null.
 * OnInitialUpdate must run before drawing, as it attaches the jobs and points the engine at the
 * buffer.
 */
#include "cad/views/cad_view.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/job_feedback.h"
#include "cad/engine/commands/print_input.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/print_settings.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/grid_cursor.h"
#include "cad/views/cad_messages.h"
#include "cad/views/input_peek.h"
#include "cad/views/insert_commands.h"
#include "cad/views/number_bars.h"
#include "cad/views/print_job.h"
#include "cad/views/style_tables.h"
#include "cad/views/value_dialogs.h"
#include "cad/views/view_commands.h"
#include "cad/views/view_scale.h"
#include "platform/core/pointer_ids.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/raster_dc.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/win_app.h"

namespace {

CADViewShell g_shell;
// One request serves every view. DrawModule puts the feedback kind in slot 1, passes the array to
// OnDrawMD and OnDrawMDEnd, then zeroes it, so what a caller stores through RepaintRequest holds
// for one repaint only.
RecordRidisegno g_repaintRequest = {};

// The view's paint step, posted behind everything else that waits.
QEvent::Type PaintStepType() {
    // Registered once and kept, so that SchedulePaint and event() compare the same number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The bit values of Win32's MK_ flags, which jobs receive with each mouse message.
constexpr UINT kMkLButton = 0x0001;
constexpr UINT kMkRButton = 0x0002;
constexpr UINT kMkShift = 0x0004;
constexpr UINT kMkControl = 0x0008;

// Left button with Shift gives 1 | 4 = 5. On a release Qt's buttons() no longer holds the button
// let go, so a plain left release gives 0.
UINT MouseFlags(const QMouseEvent* event) {
    UINT flags = 0;
    if (event->buttons() & Qt::LeftButton) flags |= kMkLButton;
    if (event->buttons() & Qt::RightButton) flags |= kMkRButton;
    if (event->modifiers() & Qt::ShiftModifier) flags |= kMkShift;
    if (event->modifiers() & Qt::ControlModifier) flags |= kMkControl;
    return flags;
}

// The character a key press types, as the view's jobs take it (0 for none).
UINT CharacterOf(const QKeyEvent* event) {
    // These keys are mapped by key code rather than by their text. Tab and Backtab both give 9;
    // keyPressEvent looks at the event again to tell the direction.
    switch (event->key()) {
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    default:
        break;
    }
    const QString text = event->text();
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

} // namespace

// Drawing by the engine runs inside one of these: held input waits, a paint step asked for
// meanwhile runs once the engine is done, and what the engine drew into the back buffer (XOR
// feedback, markers) reaches the screen. The engine is also run from messages that never pass
// through this widget's own events (the number bar's values, the frame's requests), so the
// back buffer is shown here rather than only after the view's events.
class CViewEngineScope {
  public:
    // Scopes nest, as when a job's mouse handler leads to a repaint: the depth counts them and
    // only the outermost one flushes and reschedules.
    explicit CViewEngineScope(CCADView& view) : view_(view) { ++view_.engineDepth_; }
    ~CViewEngineScope() {
        if (--view_.engineDepth_ != 0) return;
        view_.FlushBackBuffer();
        // UpdateWindow returns without drawing while the engine is busy and leaves invalid_ as it
        // was, and its posted event is then used up. Without this new post the area would stay
        // undrawn until the next invalidation.
        if (!view_.invalid_.isEmpty()) view_.SchedulePaint();
    }

  private:
    CCADView& view_;
    CEngineInputScope input_;
};

std::vector<CCADView*>& CADViewList() {
    static std::vector<CCADView*> views;
    return views;
}

void SetCADViewShell(const CADViewShell& shell) {
    g_shell = shell;
}

const CADViewShell& GetCADViewShell() {
    return g_shell;
}

RecordRidisegno& RepaintRequest() {
    return g_repaintRequest;
}

// Builds what needs no frame yet: the back buffer and the command map. Whatever depends on the
// module or the view record waits for OnInitialUpdate.
CCADView::CCADView(QWidget* parent) : CView(parent) {
    InstallViewInputPeek();
    auto& views = CADViewList();
    if (std::find(views.begin(), views.end(), this) == views.end()) views.push_back(this);
    // Without tracking Qt reports moves only while a button is down, and jobs need them for
    // feedback between clicks.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers its whole rectangle from the back buffer, so Qt need not erase the
    // background first, which could flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (CJob* job :
         {static_cast<CJob*>(&editJob), static_cast<CJob*>(&zoomJob), static_cast<CJob*>(&queryJob),
          static_cast<CJob*>(&inputWindowJob), static_cast<CJob*>(&panJob), static_cast<CJob*>(&printJob)})
        job->view = this;
    std::fill(std::begin(g_repaintRequest), std::end(g_repaintRequest), 0);
    // A widget can still have no size here; the buffer is at least 1 x 1 and takes its real size
    // in resizeEvent.
    dc_ = CreateRasterDC(std::max(1, width()), std::max(1, height()));
    MapCommand(kCmdZoomPrevious, [this] { OnZoomPrevious(); });
    MapUpdate(kCmdZoomPrevious, [this](CCmdUI* ui) { ui->Enable(history.HasRecord()); });
    int32_t count = 0;
    const InsertCommand* inserts = InsertCommands(count);
    for (int32_t i = 0; i < count; ++i) {
        const UINT id = inserts[i].id;
        // The id is captured by value, since the handler runs long after this loop has ended.
        MapCommand(id, [this, id] { OnInsertCommand(id); });
    }
    MapViewCommands(*this);
    MapStyleCommands(*this);
    MapPrintCommands(*this);
}

CCADView::~CCADView() {
    auto& views = CADViewList();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    dibCache.Clear();
    CloseExchangeFile();
    // The engine's messages to this window go nowhere from now on.
    platform::ReleasePointerId(platform::PointerId(static_cast<QWidget*>(this)));
    if (dc_) DeleteDC(dc_);
}

// ---- the frame and the program ------------------------------------------------------------------

QWidget* CCADView::FindFrame() const {
    // The cached frame is set in OnInitialUpdate. Before that each call climbs the parents to the
    // nearest one that has a message window.
    if (frame) return frame;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (MessageWndOf(w)) return w;
    return nullptr;
}

LRESULT CCADView::SendToFrame(UINT message, WPARAM wParam, LPARAM lParam) const {
    QWidget* target = FindFrame();
    // Without a frame the answer is 0, which GetModule and GetDrawContext turn into null; their
    // callers must check for it.
    return target ? ::SendMessage(target, message, wParam, lParam) : 0;
}

RecordModulo* CCADView::GetModule() const {
    return reinterpret_cast<RecordModulo*>(SendToFrame(WM_CAD_NOTIFY, 8, 0));
}

uint8_t* CCADView::GetDrawContext() const {
    return reinterpret_cast<uint8_t*>(SendToFrame(WM_CAD_NOTIFY, 7, 0));
}

RecordDocumento* CCADView::Document() const {
    return g_shell.document ? g_shell.document() : nullptr;
}

QWidget* CCADView::MainWindow() const {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

CInputNumDlg* CCADView::NumberBar() const {
    QWidget* main = MainWindow();
    // The main window answers code 20 with the bar's address, carried as an LRESULT. Null when
    // there is no main window or it answers 0.
    return main ? reinterpret_cast<CInputNumDlg*>(::SendMessage(main, WM_CAD_NOTIFY, 20, 0)) : nullptr;
}

void CCADView::ShowIdlePrompt() const {
    if (QWidget* main = MainWindow()) ::SendMessage(main, WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
}

void CCADView::DisableLayerCombo() {
    if (QWidget* main = MainWindow()) ::SendMessage(main, WM_CAD_NOTIFY, 57, 0);
}

void CCADView::EnableLayerCombo() {
    if (QWidget* main = MainWindow()) ::SendMessage(main, WM_CAD_NOTIFY, 57, 1);
}

void CCADView::SetArrowCursor() {
    cursorHidden_ = false;
    setCursor(Qt::ArrowCursor);
}

void CCADView::HideCursor() {
    cursorHidden_ = true;
    setCursor(Qt::BlankCursor);
}

void CCADView::SetPanCursor() {
    cursorHidden_ = false;
    setCursor(Qt::OpenHandCursor);
}

void CCADView::CloseExchangeFile() {
    // A negative descriptor means no file is open. It goes back to -1 after closing, so a second
    // call, such as the destructor's, does nothing. The file belongs to the view: it is deleted
    // from disk once closed.
    if (exchangeFile < 0) return;
    ::close(exchangeFile);
    exchangeFile = -1;
    if (!exchangeFileName.isEmpty()) QFile::remove(exchangeFileName);
}

void CCADView::RunViewCommand(UINT command) {
    // A job that changed the view (a zoom) asks for the redraw: this view's window is drawn
    // again whoever else handles the command.
    if (command == kCmdRedraw) InvalidateView();
    SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void CCADView::ShowQueryResult(CQueryJob& job) {
    CQueryResultDlg dialog(this);
    FillQueryResult(dialog, job.eventRecord);
    dialog.DoModal();
}

bool CCADView::MouseMoveWaiting() const {
    // The message range starts and ends at WM_MOUSEMOVE, so other waiting input does not count.
    return ViewPeekMessage(nullptr, platform::PointerId(const_cast<CCADView*>(this)), WM_MOUSEMOVE,
                           WM_MOUSEMOVE, 0) != 0;
}

// ---- painting -----------------------------------------------------------------------------------

void CCADView::InvalidateView(const QRect& rect) {
    // An empty rectangle stands for the whole view. A rectangle wholly outside the view adds
    // nothing: in a view 800 wide, one starting at x = 900 intersects to empty, and no paint step
    // is posted unless an older area still waits.
    invalid_ |= (rect.isEmpty() ? this->rect() : rect) & this->rect();
    if (!invalid_.isEmpty()) SchedulePaint();
}

void CCADView::SchedulePaint() {
    // At most one paint step waits at a time; later invalidations only enlarge invalid_. event()
    // clears the mark before it draws, so an area invalidated during the drawing can post a new
    // step.
    if (paintPosted_) return;
    paintPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(PaintStepType()), Qt::LowEventPriority);
}

void CCADView::UpdateWindow() {
    // A paint step that comes while the engine draws waits for the engine to finish.
    if (invalid_.isEmpty() || EngineBusy() || !dc_) return;
    // The area is taken and cleared before drawing, so that whatever is invalidated while OnDraw
    // runs is kept for the next step instead of being wiped afterwards.
    const QRect area = invalid_;
    invalid_ = QRect();
    // QRect's right and bottom are the last pixels inside, a region's lie one beyond. An area from
    // x = 10, 5 pixels wide, has right() 14 and needs a region from 10 to 15. SelectClipRgn works
    // on a copy, so the region can be deleted at once.
    if (const HRGN region = CreateRectRgn(area.left(), area.top(), area.right() + 1, area.bottom() + 1)) {
        SelectClipRgn(dc_, region);
        DeleteObject(region);
    }
    OnDraw(dc_);
    // Jobs draw their feedback into this same device context between repaints; a clip left in
    // place would cut it to the last repainted area.
    SelectClipRgn(dc_, 0);
    FlushBackBuffer();
}

void CCADView::FlushBackBuffer() {
    if (!dc_) return;
    const QRect dirty = TakeRasterDCDirtyRect(dc_);
    // update() only queues a paint event; paintEvent later copies these pixels from the buffer.
    if (!dirty.isEmpty()) update(dirty);
}

void CCADView::paintEvent(QPaintEvent* event) {
    QImage* image = RasterDCImage(dc_);
    if (!image) return;
    QPainter painter(this);
    // Source and target are the same rectangle, because the buffer is kept at the size of the
    // widget.
    painter.drawImage(event->rect(), *image, event->rect());
}

void CCADView::SetDeviceScale() {
    uint8_t* grc = GetDrawContext();
    if (!grc || !dc_) return;
    // A factor of 1 in both directions holds when the shell gives no monitorScale hook.
    double h = 1.0, v = 1.0;
    if (g_shell.monitorScale) g_shell.monitorScale(h, v);
    SetViewDeviceScale(this, rect(), grc, dc_, h, v);
}

void CCADView::resizeEvent(QResizeEvent* event) {
    CView::resizeEvent(event);
    // A window squeezed to nothing keeps its old buffer and scale; the next real size sets both.
    if (width() < 1 || height() < 1) return;
    // The buffer is resized first, as SetDeviceScale hands this device context on together with
    // the new client rectangle.
    if (dc_) ResizeRasterDC(dc_, width(), height());
    SetDeviceScale();
    InvalidateView();
}

// Draws the module on the back buffer or on a printer, told apart by the device's TECHNOLOGY. The
// view record is pointed at the target device and its clip box for the time of the drawing and set
// back afterwards, so the code between must not return early.
void CCADView::OnDraw(HDC dc) {
    RecordModulo* module = GetModule();
    uint8_t* grc = GetDrawContext();
    if (!module || !grc) return;
    RECT clip{};
    // An empty clip means nothing can become visible, and the view record is left untouched.
    if (GetClipBox(dc, &clip) == NULLREGION) return;
    CViewEngineScope scope(*this);
    int32_t printing = GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER ? 1 : 0;
    int32_t frameOff = LoadPrintSettings(*module).printFrameOff;
    StoreValueMD(*module, &printing, 30);
    // A printed page leaves the view record exactly as it found it, repaint box included.
    std::vector<uint8_t> saved;
    if (printing) {
        int32_t size = 0;
        GetSizeStructure(size, 3);
        // The record is copied as raw bytes before the first SetVistaGRC below. A copy taken later
        // would already hold the printer's box and bring it back into the view.
        saved.assign(grc, grc + size);
    }
    const int32_t box[4] = {clip.left, clip.top, clip.right, clip.bottom};
    // Limits the repaint box to the clip, which lets DrawModule pass over objects outside it. The
    // box returns to the whole client area after the drawing.
    SetVistaGRC(grc, box, 14);
    if (printing) {
        // Handed over as an untyped pointer, so the order and width of the fields are fixed: four
        // 32-bit integers, then two doubles. The pixel sizes are in metres: at 600 dots per inch
        // 0.0254 / 600 is about 0.0000423 m. A device that reports 0 dots counts as 1, which
        // avoids a division by zero.
        struct Device {
            int32_t window, technology, width, height;
            double pixelWidth, pixelHeight;
        } device{static_cast<int32_t>(platform::PointerId(static_cast<QWidget*>(this))),
                 GetDeviceCaps(dc, TECHNOLOGY),
                 GetDeviceCaps(dc, HORZRES),
                 GetDeviceCaps(dc, VERTRES),
                 0.0254 / std::max(1, GetDeviceCaps(dc, LOGPIXELSX)),
                 0.0254 / std::max(1, GetDeviceCaps(dc, LOGPIXELSY))};
        SetVistaGRC(grc, &device, 1);
        RecordStampa page{};
        if (PaginaStampa(LoadPrintSettings(*module), printPage, page)) SetVistaGRC(grc, &page, 13);
    }
    const bool waitCursor = QCoreApplication::instance() != nullptr;
    // Qt stacks override cursors, so this call needs exactly one restore at the end, under the
    // same condition.
    if (waitCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
    uint32_t devices[2] = {0, 0};
    // The pair of devices in use is remembered, because the engine draws to dc only during this
    // repaint. OnInitialUpdate had set both to the back buffer, and feedback between repaints must
    // go there again.
    LoadValueGRC(*module, devices, 5);
    SetDeviceGRC(grc, dc, dc);
    if (printing) ClipAreaDisegno(grc);
    DrawBackground(dc, *module, grc);
    DrawModule(*module);
    // The print window is an aid on the screen, drawn over the objects only while the print job is
    // on top; it never reaches the printed page.
    if (!printing && jobs.Top() == &printJob)
        if (RecordDocumento* document = Document())
            DisegnaFinestraStampa(*document, *module, kFrameWindow | kFrameSheet);
    // Set back before the jobs redraw their feedback, so that it goes to the view's usual devices.
    SetDeviceGRC(grc, devices[0], devices[1]);
    const int32_t client[4] = {0, 0, width(), height()};
    SetVistaGRC(grc, client, 14);
    // Only the topmost job that draws feedback draws it again over the new picture.
    for (int32_t i = 0; i < jobs.GetCount(); ++i)
        if (jobs.Below(i)->RedrawFeedback()) break;
    if (!printing) PostMessage(WM_CAD_NOTIFY, 6, 0);
    if (printing) {
        // Undoes every change made to the record for the page: device, page, box and clipping.
        std::memcpy(grc, saved.data(), saved.size());
        StoreValueMD(*module, &frameOff, 30);
    }
    if (waitCursor) QApplication::restoreOverrideCursor();
}

void CCADView::DrawBackground(HDC dc, RecordModulo& module, uint8_t* grc) {
    ClearBackground(dc, module);
    if (GetDeviceCaps(dc, TECHNOLOGY) != DT_RASPRINTER) DisegnaGriglia(grc);
}

void CCADView::ClearBackground(HDC dc, RecordModulo& module) {
    RECT clip{};
    GetClipBox(dc, &clip);
    const bool printing = GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER;
    // A real print paints no background, so the paper stays as it is. The screen fills its clip
    // box, a preview its page.
    if (!printing || printingPreview == 1) {
        int32_t colour = 0;
        LoadValueGRC(module, &colour, 101);
        RECT area = clip;
        if (printingPreview == 1) {
            // The fill must reach the whole page even if only part of it is being repainted; the
            // clip box is set again after the fill.
            SelectClipRgn(dc, 0);
            if (!previewPageRect.isNull())
                area = RECT{previewPageRect.left(), previewPageRect.top(), previewPageRect.right() + 1,
                            previewPageRect.bottom() + 1};
            // Leaves the page's outline standing. A page rectangle from x = 10, 100 wide, becomes
            // 10 to 110 as a RECT and 11 to 108 here, so column 10 and columns 108 and 109 are not
            // painted.
            area.left += 1, area.top += 1, area.right -= 2, area.bottom -= 2;
        }
        const HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(colour));
        const HGDIOBJ previous = SelectObject(dc, brush);
        PatBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, PATCOPY);
        // GDI does not delete an object that is still selected, so the old brush goes back first.
        SelectObject(dc, previous);
        DeleteObject(brush);
        if (printingPreview == 1) {
            if (const HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom)) {
                ExtSelectClipRgn(dc, region, RGN_AND);
                DeleteObject(region);
            }
        }
    }
}

// Draws the objects one by one between OnDrawMD and OnDrawMDEnd. The end call is made after a stop
// too, so the two stay paired.
void CCADView::DrawModule(RecordModulo& module) {
    g_repaintRequest[1] = jobs.GetFeedbackKind();
    RecordDocumento* document = Document();
    if (!document) return;
    OnDrawMD(*document, module, g_repaintRequest);
    // Counts as incomplete until the loop has run to its end; a stop leaves it at 0.
    drawingComplete = 0;
    int32_t count = 0;
    LoadValueMD(module, &count, 11);
    bool stopped = false;
    // Objects whose boxes miss the repaint box are passed over (the repaint's list of positions
    // holds only those it may draw); the drawing order is kept. The list's memory is taken over
    // from the last repaint (a repaint entered from inside this one starts with an empty list).
    std::vector<int32_t> positions = std::move(repaintPositions_);
    const bool listed = OggettiDaDisegnareCDM(module, positions);
    const int32_t total = listed ? static_cast<int32_t>(positions.size()) : count;
    for (int32_t k = 0; k < total; ++k) {
        // Object positions start at 1: without a list, k = 0 draws object 1. A list already holds
        // such positions.
        DisegnaOggettoCDM(*document, module, listed ? positions[static_cast<size_t>(k)] : k + 1);
        int32_t stop = 0;
        // Asked after each object, so a long repaint can be broken off between two objects but not
        // inside one.
        LoadValueGRC(module, &stop, 4);
        if (stop != 0) {
            stopped = true;
            break;
        }
    }
    repaintPositions_ = std::move(positions);
    drawingComplete = stopped ? 0 : 1;
    OnDrawMDEnd(*document, module, g_repaintRequest);
    std::fill(std::begin(g_repaintRequest), std::end(g_repaintRequest), 0);
}

// ---- life ---------------------------------------------------------------------------------------

void CCADView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    InitComandi();
    RecordModulo* module = GetModule();
    for (CJob* job :
         {static_cast<CJob*>(&editJob), static_cast<CJob*>(&zoomJob), static_cast<CJob*>(&queryJob),
          static_cast<CJob*>(&inputWindowJob), static_cast<CJob*>(&panJob), static_cast<CJob*>(&printJob)})
        job->Attach(this, module);
    if (uint8_t* grc = GetDrawContext()) {
        // From here on the engine draws into the back buffer. This comes before SetDeviceScale,
        // which sets the scale for that same device.
        SetDeviceGRC(grc, dc_, dc_);
        SetDeviceScale();
        // Code 10 is applied only when the frame's answer is 0 or less; a missing frame also
        // answers 0.
        if (SendToFrame(WM_CAD_NOTIFY, 11, 0) <= 0) SetVistaGRC(grc, nullptr, 10);
    }
    history.Clear();
    // Kept from now on, so FindFrame no longer climbs the parents.
    frame = FindFrame();
    if (QWidget* main = MainWindow()) ::SendMessage(main, WM_CAD_NOTIFY, 56, 0);
    InvalidateView();
}

void CCADView::OnUpdate(CView* sender, LPARAM hint) {
    // Hint 1 refreshes the scale alone and asks for no repaint; every other hint repaints the
    // whole view.
    if (hint == 1) {
        SetDeviceScale();
        return;
    }
    CView::OnUpdate(sender, hint);
    InvalidateView();
}

bool CCADView::event(QEvent* event) {
    if (event->type() == PaintStepType()) {
        // Cleared before drawing, or SchedulePaint would refuse the areas invalidated during
        // UpdateWindow.
        paintPosted_ = false;
        UpdateWindow();
        return true;
    }
    const bool handled = CView::event(event);
    // Handlers may have drawn into the buffer, so its changes are shown after each event. Paint
    // events are left out: they only copy the buffer, and an update() from there could keep asking
    // for more painting.
    if (event->type() != QEvent::Paint) FlushBackBuffer();
    return handled;
}

// ---- jobs ---------------------------------------------------------------------------------------

void CCADView::StartJob(CJob& job, int32_t command, int32_t subCommand) {
    CViewEngineScope scope(*this);
    jobs.Push(&job);
    job.ResetEventRecord();
    job.eventRecord.event = kJobEventStart;
    job.eventRecord.param = command;
    job.eventRecord.subCommand = subCommand;
    job.Run();
}

void CCADView::StartZoomJob(int32_t command, int32_t subCommand) {
    zoomJob.zoomCommand = command;
    StartJob(zoomJob, command, subCommand);
}

void CCADView::StartQueryJob(int32_t command) {
    StartJob(queryJob, command, 0);
}

// Unlike the others, this job gets no start event: it waits on top of the stack for the mouse,
// with no drag under way.
void CCADView::StartPanJob() {
    jobs.Push(&panJob);
    panJob.dragging = 0;
}

void CCADView::StartEditJob(int32_t command, int32_t subCommand, int32_t extra, int32_t insert) {
    CViewEngineScope scope(*this);
    jobs.Push(&editJob);
    editJob.Start(command, subCommand, extra, insert);
}

// Starts an insertion, ending a running edit job first. Unknown ids, and moments when inserting is
// not allowed, are dropped before the command is recorded.
void CCADView::OnInsertCommand(UINT id) {
    const InsertCommand* insert = FindInsertCommand(id);
    if (!insert || !CanInsertObjects()) return;
    RecordInsertCommand(*this, id);
    if (jobs.Contains(&editJob)) {
        const RecordInput* record = editJob.inputRecord;
        // Asking for 203100 while the edit job is on top and already inserting 203100 does not
        // restart it: the id goes to the running insertion as a step.
        if (insert->command == 203100 && editJob.insertion == 1 && record && record->command == 203100 &&
            jobs.Top() == &editJob) {
            editJob.PolylineStep(id);
            return;
        }
        editJob.End();
        // End may leave the job on the stack; the new insertion is then given up rather than
        // pushed on top of it.
        if (jobs.Contains(&editJob)) return;
    }
    StartEditJob(insert->command, insert->variant, 0, 1);
}

// ---- history ------------------------------------------------------------------------------------

void CCADView::PushViewHistory(int32_t kind, int32_t command) {
    RecordModulo* module = GetModule();
    if (history.IsOpen() && module && GetDrawContext()) {
        ViewHistoryRecord record{kind, 0, 0, 0};
        LoadValueGRC(*module, &record.originX, 31);
        LoadValueGRC(*module, &record.originY, 32);
        LoadValueGRC(*module, &record.scale, 33);
        history.Push(record);
    }
    if (command != 0) SendToFrame(WM_CAD_NOTIFY, 37, command);
}

void CCADView::DropLastViewHistory() {
    history.DropLast();
}

void CCADView::OnZoomPrevious() {
    // The frame hears of the command even when the history turns out to be empty.
    SendToFrame(WM_CAD_NOTIFY, 37, kCmdZoomPrevious);
    ViewHistoryRecord record{};
    if (!history.Last(record)) return;
    // The record is removed and the view being left is not stored, so repeating the command goes
    // back step by step until the history is empty.
    history.DropLast();
    if (uint8_t* grc = GetDrawContext()) {
        // The same three values PushViewHistory stored, origin X, origin Y and scale, in the order
        // the array must keep.
        const double view[3] = {record.originX, record.originY, record.scale};
        SetVistaGRC(grc, view, 11);
    }
    InvalidateView();
}

// ---- input --------------------------------------------------------------------------------------

void CCADView::AskJobForCursor() {
    // With no job running the cursor stays as it is; mouseMoveEvent and the left press set the
    // arrow then.
    if (CJob* top = jobs.Top()) top->OnSetCursor();
}

void CCADView::ShowTip() {
    // Id 0 means no tip and hides one still showing. The position is kept in view coordinates,
    // while QToolTip wants screen ones.
    if (tipTextId == 0) {
        QToolTip::hideText();
        return;
    }
    tipText = platform::LoadResourceString(tipTextId);
    QToolTip::showText(mapToGlobal(lastMouse), tipText, this);
}

void CCADView::mousePressEvent(QMouseEvent* event) {
    CViewEngineScope scope(*this);
    const QPoint p = event->position().toPoint();
    setFocus();
    AskJobForCursor();
    // Looked up after the cursor call, so the press goes to the job that is on top at that moment.
    CJob* top = jobs.Top();
    if (event->button() == Qt::LeftButton) {
        if (top) {
            top->OnLButtonDown(MouseFlags(event), p.x(), p.y());
        } else {
            SetArrowCursor();
            // With no job to take it, a left press becomes a request to the frame.
            SendToFrame(WM_CAD_FRAMECOMMAND, 1, 0);
        }
    } else if (event->button() == Qt::RightButton) {
        // Set on every right press: a release the view never sees (it went to the menu that the
        // press opened) must not leave the mark standing for the next press, which may end a job
        // and find the view idle when its context-menu request arrives.
        rightDownIdle = top ? 0 : 1;
        // The job may end inside this call; the mark set above still says whether one was running
        // when the button went down.
        if (top) top->OnRButtonDown(MouseFlags(event), p.x(), p.y());
    }
}

void CCADView::mouseReleaseEvent(QMouseEvent* event) {
    CViewEngineScope scope(*this);
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (CJob* top = jobs.Top()) top->OnLButtonUp(MouseFlags(event), p.x(), p.y());
    } else if (event->button() == Qt::RightButton) {
        rightDownIdle = 0;
    }
}

// In Qt an ignored request climbs to the parent widget, an accepted one stops here.
void CCADView::contextMenuEvent(QContextMenuEvent* event) {
    // The frame's menu comes only on an idle view; while a job runs the right button is its own.
    if (jobs.IsEmpty() && rightDownIdle == 1)
        event->ignore();
    else
        event->accept();
}

void CCADView::mouseMoveEvent(QMouseEvent* event) {
    CViewEngineScope scope(*this);
    const QPoint p = event->position().toPoint();
    AskJobForCursor();
    if (CJob* top = jobs.Top()) {
        top->OnMouseMove(MouseFlags(event), p.x(), p.y());
        // Comes after the job's handler, so that a tip chosen for this very position shows at
        // once.
        ShowTip();
    } else {
        SetArrowCursor();
    }
}

void CCADView::ResendLastMouse() {
    // Repeats the last position so that the job's feedback follows a change of Ctrl or Shift
    // without a mouse movement. The flags passed are 0 even while a key is held.
    if (CJob* top = jobs.Top()) top->OnMouseMove(0, lastMouse.x(), lastMouse.y());
}

// Offers a key in a fixed order: the number bar's own keys, Ctrl and Shift, the running job, and
// last the number bar as typed input. Keys without a character, and all characters on an idle
// view, go to the base class.
void CCADView::keyPressEvent(QKeyEvent* event) {
    CViewEngineScope scope(*this);
    // The number bar's keys (Enter, Tab, Shift+Tab) work while the drawing has the focus. Esc
    // stays with the running job, which cancels the command.
    if (event->key() != Qt::Key_Escape)
        if (CInputNumDlg* bar = NumberBar(); bar && bar->TranslateKey(event)) return;
    const bool repeated = event->isAutoRepeat();
    if (event->key() == Qt::Key_Control) {
        // A held key repeats; only the first press acts, but the repeats are swallowed as well.
        if (!repeated) {
            ShowIdlePrompt();
            ResendLastMouse();
        }
        return;
    }
    if (event->key() == Qt::Key_Shift) {
        CJob* top = jobs.Top();
        // While a job takes typed text, Shift is just part of typing a capital and must not reach
        // the frame.
        if (!repeated && (!top || top->GetInputKind() != kInputTyping)) {
            const QPoint screen = mapToGlobal(lastMouse);
            // The frame receives the address of a local variable. That holds only because
            // SendMessage returns after the message is handled; a posted message would find it
            // gone.
            SendToFrame(WM_CAD_FRAMECOMMAND, 3, reinterpret_cast<LPARAM>(&screen));
            ResendLastMouse();
        }
        return;
    }
    const UINT character = CharacterOf(event);
    if (character == 0) {
        CView::keyPressEvent(event);
        return;
    }
    if (jobs.IsEmpty()) {
        CView::keyPressEvent(event);
        return;
    }
    // A result other than 0 means the job used the character. Qt's count can cover several
    // presses; the job is told of at least one.
    if (jobs.Top()->OnChar(character, static_cast<UINT>(std::max(1, event->count())), 0)) return;
    // Digits and other keys typed over the drawing go to the number input bar.
    CInputNumDlg* bar = NumberBar();
    if (!bar) return;
    if (character == 9) {
        // Field 0 means the bar has no current field, so there is nothing to move from and the key
        // is dropped.
        if (bar->CurrentField() == 0) return;
        const bool back = (event->modifiers() & Qt::ShiftModifier) || event->key() == Qt::Key_Backtab;
        ::SendMessage(bar, WM_COMMAND, MAKEWPARAM(back ? kCmdNumBackTab : kCmdNumTab, 0), 0);
        return;
    }
    // The focus moves first and the same key is then sent on to the field, so the first digit
    // typed over the drawing is not lost. Later ones reach the field directly.
    bar->FocusCurrentField();
    if (QWidget* field = bar->GetDlgItem(bar->CurrentField())) {
        // sendEvent delivers before it returns, so the copy can live on the stack.
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                       static_cast<ushort>(event->count()));
        QCoreApplication::sendEvent(field, &copy);
    }
}

void CCADView::keyReleaseEvent(QKeyEvent* event) {
    CViewEngineScope scope(*this);
    // A held key can also report repeated releases; only the real one counts.
    if (event->isAutoRepeat()) return;
    if (event->key() == Qt::Key_Control) {
        ShowIdlePrompt();
        ResendLastMouse();
    } else if (event->key() == Qt::Key_Shift) {
        ResendLastMouse();
    } else {
        CView::keyReleaseEvent(event);
    }
}

void CCADView::focusInEvent(QFocusEvent* event) {
    CView::focusInEvent(event);
    // Coming back to the drawing, a number typed next replaces the bar's current value.
    CInputNumDlg* bar = NumberBar();
    if (!bar) return;
    const int field = bar->CurrentField();
    const RecordInput* record = bar->EventRecord();
    // Only a numeric field whose record is in live input is selected. For a current field that is
    // not a line edit the cast gives null, and nothing happens.
    if ((field == kNumInput1 || field == kNumInput2 || field == kNumInput3) && record &&
        record->numericInput == kNumericInputLive)
        if (auto* edit = qobject_cast<QLineEdit*>(bar->GetDlgItem(field))) edit->selectAll();
}

// ---- messages -----------------------------------------------------------------------------------

LRESULT CCADView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CAD_NOTIFY) return OnAppNotify(wParam, lParam);
    if (message == WM_CAD_ENDJOBS) return OnEndJobs(wParam, lParam);
    if (message == WM_CAD_DIBCACHE) return dibCache.Handle(wParam, reinterpret_cast<VoceCacheDIB*>(lParam));
    if (message == WM_CAD_INVALIDATE) {
        // The engine sends its own constant for this message; the build fails if the two numbers
        // ever part.
        static_assert(WM_CAD_INVALIDATE == kMessaggioRipristina);
        const auto* r = reinterpret_cast<const int32_t*>(lParam);
        // The four integers are left, top, right and bottom, and QRect counts the second corner as
        // inside: 10, 10, 20, 20 covers 11 x 11 pixels. A null pointer gives an empty rectangle,
        // which InvalidateView takes as the whole view.
        InvalidateView(r ? QRect(QPoint(r[0], r[1]), QPoint(r[2], r[3])) : QRect());
        return 1;
    }
    return CView::WindowProc(message, wParam, lParam);
}

LRESULT CCADView::OnEndJobs(WPARAM command, LPARAM extra) {
    CViewEngineScope scope(*this);
    while (CJob* top = jobs.Top()) {
        // The first job that declines stops the loop, and the jobs beneath it are not asked.
        if (!top->OnEndJobs(static_cast<UINT>(command), extra)) break;
        // A job that says it ended but stays on top would be asked forever.
        if (jobs.Top() == top) break;
    }
    return 1;
}

LRESULT CCADView::OnAppNotify(WPARAM code, LPARAM data) {
    CJob* top = jobs.Top();
    switch (code) {
    case 1:
        return IsCommandRunning() ? 1 : 0;
    case 2:
        // data is the address of a 32-bit integer that receives the prompt id. With no job running
        // it is not written, so the sender must set a default beforehand.
        if (top && data) *reinterpret_cast<int32_t*>(data) = top->GetPromptId();
        return 0;
    case 5:
        InvalidateView();
        return 0;
    case 12:
        SetDeviceScale();
        InvalidateView();
        return 0;
    case 41:
        if (top) top->ShowPrintDialog();
        return 0;
    case 42: {
        if (!top) return 0;
        // The message comes from outside the widget's own events, so the scope is what brings the
        // job's drawing to the screen afterwards.
        CViewEngineScope scope(*this);
        return top->RunCommand(static_cast<int32_t>(data));
    }
    case 47: {
        // The first integer of the edit job's result block, or 0 when there is none.
        const auto* block = static_cast<const int32_t*>(editJob.eventRecord.resultBlock);
        return block ? block[0] : 0;
    }
    case 48:
        StartEditJob(110000, 110002, static_cast<int32_t>(data), 0);
        ShowIdlePrompt();
        return 0;
    case 49:
        if (data != 0 && printJob.dialogResult == -1) RunViewCommand(57608);
        return 0;
    case 60:
        StartZoomJob(kZoomExtents);
        ShowIdlePrompt();
        return 0;
    default:
        return 0;
    }
}
