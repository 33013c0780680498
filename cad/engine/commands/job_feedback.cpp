/*
 * Handles what the user sees and what the job owns while a drawing command waits for input:
 * temporary graphics, restore requests to the window, zoom to the module's extents, and the job's
 * buffers. Each feedback function keeps a shown flag in the input record and acts only when the
 * requested state differs from it. Rubber lines are XORed onto the screen, so the points and the
 * view must stay unchanged between showing and hiding. Hiding is routed by job kind through
 * TracciaOff, which needs the insert and modify routines registered beforehand. Accepted-point
 * crosses are painted opaque, so they are removed by asking the window to restore their
 * rectangles.
 */
#include "cad/engine/commands/job_feedback.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/commands/cursor_point.h"
#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/job_event.h"
#include "cad/engine/commands/paste.h"
#include "cad/engine/commands/point_entry.h"
#include "cad/engine/commands/print_input.h"
#include "cad/engine/commands/property_rows.h"
#include "cad/engine/commands/query_job.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/zoom_job.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/extents.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/extents_compute.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/grid_cursor.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/transforms.h"
#include "cad/services/engine_services.h"
#include "cad/services/window_message.h"
#include "platform/gdi/gdi.h"

namespace {

// View value 107: the colour of accepted-point crosses.
constexpr int32_t kGRCColoreMarkerPunto = 108;
// Half the arm of an accepted-point cross: one millimetre of paper.
constexpr double kMezzaCroce = 0.001;

// Indexed by IndiceJob. TracciaOff reads only the entries for 411 and 412, since it calls the
// other three kinds directly.
TracciaOffJob g_tracciaOff[5] = {}; // 411 and 412 registered by their commands

// Returns -1 for an unknown kind; callers must test for it before indexing the table.
int32_t IndiceJob(int32_t kind) {
    switch (kind) {
    case 401:
        return 0;
    case 411:
        return 1;
    case 412:
        return 2;
    case 413:
        return 3;
    case 414:
        return 4;
    default:
        return -1;
    }
}

int32_t Colore(const uint8_t* grc, int32_t storedOffset) {
    return grc::Int(grc, grc::Stored(storedOffset));
}

// XORing this pen over the background yields the rubber colour, and XORing again brings the
// background back. With background 0xFFFFFF and rubber colour 0x0000FF the pen is 0xFFFF00, and
// 0xFFFFFF ^ 0xFFFF00 gives 0x0000FF. Over other pixels the visible colour differs, but the second
// pass still restores them.
int32_t ColoreElastico(const uint8_t* grc) {
    return Colore(grc, kGRCColoreSfondo) ^ Colore(grc, kGRCColoreElastico);
}

HDC Uscita(const uint8_t* grc) {
    return static_cast<HDC>(grc::Int(grc, kGRCDcUscita));
}

// k counts from 1 and is not checked here; callers keep it between 1 and pointCount.
Vettore3 VoceVista(const RecordInput& r, int32_t k) {
    return r.pointBuffer[k - 1].punto;
}

// Skips a pair that names an entry outside 1..pointCount, so callers may pass computed indexes
// without checking how many points exist.
void Segmento(uint8_t* grc, const RecordInput& r, int32_t a, int32_t b) {
    if (a < 1 || b < 1 || a > r.pointCount || b > r.pointCount) return;
    const Vettore3 points[2] = {VoceVista(r, a), VoceVista(r, b)};
    DisegnaPolilineaXOR(grc, points, 2, ColoreElastico(grc), false);
}

} // namespace

// Drawing the same points twice with the same colour, dash style and view erases the line. World z
// is dropped. Fewer than two points, or a view without an output context, draws nothing.
void DisegnaPolilineaXOR(uint8_t* grc, const Vettore3* points, int32_t n, int32_t colour, bool dashed) {
    const HDC dc = Uscita(grc);
    if (!dc || n < 2) return;
    std::vector<POINT> pixels(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        int32_t pixel[2];
        const double world[3] = {points[i].x, points[i].y, 0.0};
        TrasMondoPixel(grc, pixel, world);
        pixels[static_cast<size_t>(i)] = POINT{pixel[0], pixel[1]};
    }
    // The previous drawing mode is put back at the end; leaving XOR selected would corrupt
    // ordinary drawing on the same context.
    const int32_t rop = SetROP2(dc, R2_XORPEN);
    const HPEN pen = CreatePen(dashed ? PS_DASH : PS_SOLID, 0, static_cast<COLORREF>(colour));
    const HGDIOBJ previous = pen ? SelectObject(dc, pen) : 0;
    Polyline(dc, pixels.data(), n);
    // GDI cannot delete a pen while it is selected, so the old one goes back first. If CreatePen
    // failed, the line was drawn with whatever pen the context held.
    if (pen) {
        SelectObject(dc, previous);
        DeleteObject(pen);
    }
    SetROP2(dc, rop);
}

// A nonzero cursorKind fixes the base shape. Otherwise it follows the control keys: snap wins over
// grid, and ortho swaps the cross for the other centre shape in either case.
int32_t FormaCursore(const uint8_t* grc, const RecordInput& r) {
    int32_t shape = r.cursorKind;
    if (shape == 0) {
        int32_t snap = 0, grid = 0, ortho = 0;
        ControlKeyGetSnap(grc, r, snap);
        ControlKeyGetSnapGrid(grc, r, grid);
        ControlKeyGetSnapOrto(grc, r, ortho);
        if (snap != 0)
            shape = kCursoreQuadratoSnap | (ortho ? kCursoreMirino : kCursoreCroce);
        else if (grid)
            shape = kCursoreCerchio | (ortho ? kCursoreMirino : kCursoreCroce);
        else
            shape = ortho ? kCursoreMirino : kCursoreCroce;
        // Only automatically chosen shapes get the add sign; a shape fixed by cursorKind skips
        // this branch.
        if (r.copyMode != 0) shape |= kCursoreAggiungi;
    }
    // Applies to fixed shapes too, but only while a selection step is active.
    if (ValoriPRO().ctrlPremuto == 1 && r.selectionStep != 0) shape |= kCursoreTogli;
    return shape;
}

// Showing stores the shape and pixel used. Hiding repeats the DrawCursor call with those stored
// values, because the pointer and the control keys may have changed since.
void FeedbackCursore(RecordModulo& module, RecordInput& r, int32_t state) {
    if (r.cursorShown == state || module.grc == nullptr) return;
    r.cursorShown = state;
    if (state == 1) {
        r.cursorDrawnKind = FormaCursore(module.grc, r);
        r.cursorDrawnX = r.pixelX;
        r.cursorDrawnY = r.pixelY;
    }
    DrawCursor(module.grc, r.cursorDrawnX, r.cursorDrawnY, r.cursorDrawnKind);
    // Leaves the context in copy mode, so drawing that follows does not depend on the mode
    // DrawCursor used.
    SetROP2(Uscita(module.grc), R2_COPYPEN);
}

// markerOn is tested only when showing, so a marker switched off while visible can still be
// hidden. Its pixel is stored for the same reason as the cursor's.
void FeedbackMarker(RecordModulo& module, RecordInput& r, int32_t state) {
    if (r.markerShown == state || module.grc == nullptr) return;
    if (state == 1 && r.markerOn == 0) return;
    r.markerShown = state;
    if (state == 1) {
        int32_t pixel[2];
        const double world[3] = {r.point.x, r.point.y, 0.0};
        TrasMondoPixel(module.grc, pixel, world);
        r.markerPixelX = pixel[0];
        r.markerPixelY = pixel[1];
    }
    DrawMarker(module.grc, r.markerPixelX, r.markerPixelY);
    SetROP2(Uscita(module.grc), R2_COPYPEN);
}

// Nothing about the drawn lines is stored: hiding recomputes them from the current mask and
// points. Hide them before changing constructionLines, pointCount, the points or the view, or the
// second XOR pass leaves traces.
void FeedbackLineeCostruzione(RecordModulo& module, RecordInput& r, int32_t state) {
    if (r.linesShown == state || module.grc == nullptr) return;
    if (state == 1 && (r.constructionLines == 0 || r.pointCount < 1 || r.pointBuffer == nullptr)) return;
    r.linesShown = state;
    const int32_t n = r.pointCount;
    const int32_t mask = r.constructionLines;
    // Each mask bit selects one pair of entries, counted from 1. With n = 4 and mask 5, bits 0 and
    // 2 draw 4-3 and 4-2; with n = 2 the same mask draws only 2-1, because entry 0 is rejected by
    // Segmento.
    const int32_t pairs[7][2] = {{n, n - 1}, {n + 1, n}, {n, n - 2}, {n - 1, n - 2},
                                 {n, n - 3}, {n, n - 4}, {n, 1}};
    for (int32_t bit = 0; bit < 7; ++bit)
        if (mask & (1 << bit)) Segmento(module.grc, r, pairs[bit][0], pairs[bit][1]);
}

// Hiding rebuilds the outline from the current points, so it must come before they change or their
// buffer is freed. Three points give the vertices 1, 2, 3, 1.
void FeedbackPoligono(RecordModulo& module, RecordInput& r, int32_t state) {
    if (r.polygonShown == state || module.grc == nullptr) return;
    if (state == 1 && (r.polygonOn == 0 || r.pointCount < 2 || r.pointBuffer == nullptr)) return;
    r.polygonShown = state;
    std::vector<Vettore3> points;
    for (int32_t k = 1; k <= r.pointCount; ++k)
        points.push_back(VoceVista(r, k));
    // Two points make one segment; more close back to the first.
    if (r.pointCount > 2) points.push_back(VoceVista(r, 1));
    DisegnaPolilineaXOR(module.grc, points.data(), static_cast<int32_t>(points.size()),
                        ColoreElastico(module.grc), false);
}

// Only the flag is kept here; nothing is drawn.
void FeedbackOggettiLavoro(RecordModulo&, RecordInput& r, int32_t state) {
    if (r.workObjectsShown == state) return;
    if (state == 1 && r.workObjectsOn == 0) return;
    r.workObjectsShown = state;
}

// Uses copy mode, so a second call does not erase the cross; RipristinaMarkerPunti has the window
// restore it. The positive pixel size test also rejects NaN and protects the divisions below.
void DisegnaMarkerPunto(uint8_t* grc, const Vettore3& point) {
    const HDC dc = grc ? Uscita(grc) : 0;
    const double px = grc ? grc::Real(grc, kGRCPixelX) : 0.0, py = grc ? grc::Real(grc, kGRCPixelY) : 0.0;
    if (!dc || !(px > 0.0) || !(py > 0.0)) return;
    int32_t pixel[2];
    const double world[3] = {point.x, point.y, 0.0};
    TrasMondoPixel(grc, pixel, world);
    // Paper length over pixel size gives pixels: 0.001 / 0.00025 makes an arm of 4, and the lines
    // below start 5 pixels from the centre.
    const int32_t h = static_cast<int32_t>(kMezzaCroce / px), v = static_cast<int32_t>(kMezzaCroce / py);
    const int32_t rop = SetROP2(dc, R2_COPYPEN);
    const HPEN pen = CreatePen(PS_SOLID, 0, static_cast<COLORREF>(Colore(grc, kGRCColoreMarkerPunto)));
    const HGDIOBJ previous = pen ? SelectObject(dc, pen) : 0;
    MoveToEx(dc, pixel[0] - h - 1, pixel[1], nullptr);
    LineTo(dc, pixel[0] + h + 1, pixel[1]);
    MoveToEx(dc, pixel[0], pixel[1] - v - 1, nullptr);
    LineTo(dc, pixel[0], pixel[1] + v + 1);
    if (pen) {
        SelectObject(dc, previous);
        DeleteObject(pen);
    }
    SetROP2(dc, rop);
}

// Events other than mouse and number bar return with moved at 0 and leave event and param
// untouched.
void ControlPoint(RecordDocumento& document, RecordModulo& module, RecordInput& r, int32_t& event,
                  int32_t& param, int32_t& moved) {
    moved = 0;
    if (event != kJobEventMouse && event != kJobEventNumbers) return;
    int32_t changed = 0;
    // This is the six-argument overload, not the three-argument one below; it reports through
    // changed whether the point moved.
    ControlPoint_TracciaOff(document, module, r, event, param, changed);
    // Buttons and typed values always hid the feedback; a move did when the point changed.
    moved = event == kJobEventMouse && param == kMouseMove ? changed : 1;
}

void ControlPoint_TracciaOff(RecordDocumento& document, RecordModulo& module, RecordInput& r) {
    TracciaOff(document, module, r);
}

// Removes the temporary graphics of whichever job owns the record. An insert or modify job with no
// registered routine, or an unknown kind, ends in CADFatalError.
void TracciaOff(RecordDocumento& document, RecordModulo& module, RecordInput& r) {
    switch (r.jobKind) {
    case kJobZoom:
        TracciaOffZoom(document, module, r);
        return;
    case kJobQuery:
        TracciaOffQuery(document, module, r);
        return;
    case kJobPrint:
        TracciaOffStampa(document, module, r);
        return;
    default:
        break;
    }
    const int32_t index = IndiceJob(r.jobKind);
    if (index < 0 || g_tracciaOff[index] == nullptr) {
        CADFatalError("ControlPoint_TracciaOff");
        return;
    }
    g_tracciaOff[index](document, module, r);
}

// A later registration replaces the earlier one, and an unknown kind is ignored.
void SetTracciaOff(int32_t jobKind, TracciaOffJob hide) {
    const int32_t index = IndiceJob(jobKind);
    if (index >= 0) g_tracciaOff[index] = hide;
}

void RipristinaRettangoli(RecordModulo& module, RecordInput& r) {
    // A negative count restores nothing, and at most three areas are read.
    const int32_t count = std::clamp(r.areaCount, 0, 3);
    for (int32_t i = 0; i < count; ++i) {
        double c[4];
        std::memcpy(c, r.areas[i], sizeof c);
        RipristinaArea(module, c[0], c[1], c[2], c[3]);
    }
}

// Takes two opposite world corners in any order, clips them to the visible part of the drawing and
// has the window restore the matching pixels. An area wholly outside the view sends nothing.
void RipristinaArea(RecordModulo& module, double x1, double y1, double x2, double y2) {
    uint8_t* grc = module.grc;
    if (!grc) return;
    const double scale = grc::Scala(grc);
    if (!(scale > 0.0)) return;
    const double wx0 = grc::OrigineX(grc), wy0 = grc::OrigineY(grc);
    // Paper size divided by scale is the visible world size: 0.2 of paper at scale 0.01 shows 20
    // units from the origin.
    const double wx1 = wx0 + grc::Real(grc, kGRCCartaX) / scale,
                 wy1 = wy0 + grc::Real(grc, kGRCCartaY) / scale;
    const double lo[2] = {std::max(std::min(x1, x2), wx0), std::max(std::min(y1, y2), wy0)};
    const double hi[2] = {std::min(std::max(x1, x2), wx1), std::min(std::max(y1, y2), wy1)};
    if (lo[0] > hi[0] || lo[1] > hi[1]) return;
    int32_t a[2], b[2];
    const double p[3] = {lo[0], lo[1], 0.0}, q[3] = {hi[0], hi[1], 0.0};
    TrasMondoPixel(grc, a, p);
    TrasMondoPixel(grc, b, q);
    // The corners are ordered again because the pixel transform may reverse an axis; the extra
    // pixel on each side covers lines lying on the edge.
    int32_t rect[4] = {std::min(a[0], b[0]) - 1, std::min(a[1], b[1]) - 1, std::max(a[0], b[0]) + 1,
                       std::max(a[1], b[1]) + 1};
    // The message carries the address of a local array, so the receiver must use it before this
    // call returns.
    CADSendWindowMessage(static_cast<uint32_t>(grc::Int(grc, kGRCFinestra)), kMessaggioRipristina, 1,
                         reinterpret_cast<intptr_t>(rect));
}

// Reads the positions from the point buffer, so it must run before the accepted points are
// discarded.
void RipristinaMarkerPunti(RecordModulo& module, const RecordInput& r) {
    uint8_t* grc = module.grc;
    if (!grc || !r.pointBuffer) return;
    const double px = grc::Real(grc, kGRCPixelX), py = grc::Real(grc, kGRCPixelY);
    if (!(px > 0.0) || !(py > 0.0)) return;
    // The cross reaches one pixel beyond its half-length; one more keeps rounding inside.
    const int32_t h = static_cast<int32_t>(kMezzaCroce / px) + 2,
                  v = static_cast<int32_t>(kMezzaCroce / py) + 2;
    for (int32_t i = 0; i < r.pointCount; ++i) {
        const VocePuntoInput& entry = r.pointBuffer[i];
        if (entry.param == 0) continue; // a pointer position, not an accepted point
        int32_t pixel[2];
        const double world[3] = {entry.punto.x, entry.punto.y, 0.0};
        TrasMondoPixel(grc, pixel, world);
        int32_t rect[4] = {pixel[0] - h, pixel[1] - v, pixel[0] + h, pixel[1] + v};
        CADSendWindowMessage(static_cast<uint32_t>(grc::Int(grc, kGRCFinestra)), kMessaggioRipristina, 1,
                             reinterpret_cast<intptr_t>(rect));
    }
}

// Sends zero where the other restore requests pass a rectangle.
void RipristinaFinestra(RecordModulo& module) {
    if (!module.grc) return;
    CADSendWindowMessage(static_cast<uint32_t>(grc::Int(module.grc, kGRCFinestra)), kMessaggioRipristina, 1,
                         0);
}

// The margin is added on each side: limits of 200 by 100 with fraction 0.1 get 20 and 10, so the
// view asked for is 240 by 120.
void ZoomLimitiMargine(RecordModulo& module, double fraction) {
    if (!module.grc) return;
    Limiti view{};
    LimitiToView(module.grc, view, module.limiti);
    double mx = std::fabs(view.massimo[0] - view.minimo[0]) * fraction;
    double my = std::fabs(view.massimo[1] - view.minimo[1]) * fraction;
    // A flat extent, such as a horizontal line, borrows the margin of the other direction so the
    // view rectangle keeps some height and width.
    if (mx == 0.0) mx = my;
    if (my == 0.0) my = mx;
    // Still zero means both margins are, as for a single point or a fraction of 0; one unit per
    // side avoids an empty view.
    if (mx == 0.0) mx = my = 1.0;
    const double rect[4] = {view.minimo[0] - mx, view.minimo[1] - my, view.massimo[0] + mx,
                            view.massimo[1] + my};
    SetVistaGRC(module.grc, rect, 12);
}

void ZoomLimitiModulo(RecordModulo& module) {
    ZoomLimitiMargine(module, 0.1);
}

// The zoom reads module.limiti, so the limits are recomputed first.
void ZoomLimitiModuloRicalcolati(RecordDocumento& document, RecordModulo& module) {
    LimitiModulo(document, module);
    ZoomLimitiModulo(module);
}

void InitComandi() {
    // The current table is read, changed in one entry and written back, which keeps the services
    // others have set.
    ServiziVistaGRC services = GetServiziVistaGRC();
    services.zoomLimitiModulo = ZoomLimitiModulo;
    SetServiziVistaGRC(services);
}

// The box kinds and the buffer pointer must be zero or valid on entry, because whatever they name
// is released first. With boxes false the two boxes are left alone.
void CreaBufferJob(RecordInput& r, bool boxes) {
    if (boxes) {
        // A job started again on the same record makes its Boxes afresh: the old ones go first.
        if (r.boxA.kind != 0) TerminateBox(r.boxA);
        if (r.boxB.kind != 0) TerminateBox(r.boxB);
        CreateBox(r.boxA, 2);
        CreateBox(r.boxB, 2);
    }
    if (r.pointBuffer) Deallocate(r.pointBuffer);
    r.pointBufferBytes = kDimPuntiIniziale;
    Allocate(r.pointBuffer, r.pointBufferBytes);
    r.pointCount = 0;
}

// Tests each resource, so a record that got only some of them can be passed. pointCount is not
// reset here.
void LiberaBufferJob(RecordInput& r) {
    if (r.boxA.kind != 0) TerminateBox(r.boxA);
    if (r.boxB.kind != 0) TerminateBox(r.boxB);
    if (r.pointBuffer) Deallocate(r.pointBuffer);
    r.pointBufferBytes = 0;
}

// Allocates the undo header on first use and then clears it; the second test covers an allocation
// that gave nothing.
void AzzeraUndo(RecordModulo& module) {
    if (!module.undo) Allocate(module.undo, kDimTestaUndo);
    if (module.undo) std::memset(module.undo, 0, kDimTestaUndo);
}

// Pairs with LiberaBufferComando. The selection list and auxiliary buffer are allocated without a
// release here, so a reused record must have been freed first.
void CreaBufferComando(RecordModulo& module, RecordInput& r, int32_t auxBytes) {
    CreateOggetto(r.objectBuilt);
    CreaBufferJob(r, true);
    Allocate(r.selList, kDimSelIniziale);
    r.selListBytes = kDimSelIniziale;
    r.selCount = 0;
    Allocate(r.auxBuffer, auxBytes);
    r.auxBufferBytes = auxBytes;
    AzzeraUndo(module);
}

// The undo header is cleared but stays allocated, ready for the next command on the module.
void LiberaBufferComando(RecordModulo& module, RecordInput& r) {
    LiberaBufferInput(r);
    AzzeraUndo(module);
}

// Frees everything the input record owns without touching the module, so it also serves a record
// whose undo state must be kept.
void LiberaBufferInput(RecordInput& r) {
    // Terminate before clearing: the memset wipes the pointers that TerminateOggetto needs.
    if (r.objectBuilt.fissa) TerminateOggetto(r.objectBuilt);
    std::memset(&r.objectBuilt, 0, sizeof r.objectBuilt);
    LiberaBufferJob(r);
    SelectListLibera(r);
    if (r.auxBuffer) Deallocate(r.auxBuffer);
    r.auxBufferBytes = 0;
    LiberaTabelleProprieta(r);
    r.pointCount = 0;
    if (r.stretchList) Deallocate(r.stretchList);
    if (r.stretchFlags) Deallocate(r.stretchFlags);
    r.stretchCount = 0;
    IncollaTerminaDocumenti(r);
}
