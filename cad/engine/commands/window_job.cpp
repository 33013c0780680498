/*
 * Runs the dragging of a selection window as a small state machine, with one event per call and
 * all progress kept in the input record. The start event prepares the point buffer, moves redraw
 * the rectangle to the pointer, and each accepted point advances the step until both corners are
 * there. The corners and the mode then go into the view record. The event argument works both
 * ways: it is read on entry and then overwritten with the answer.
 */
#include "cad/engine/commands/window_job.h"

#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/job_feedback.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/grc_access.h"

namespace {

constexpr int32_t kPromptPrimoVertice = 11473;   // "Punto del primo vertice"
constexpr int32_t kPromptSecondoVertice = 11474; // "Punto del secondo vertice"
// View values 111 and 112: the selection rectangle colours of a window and of a crossing.
constexpr int32_t kColoreFinestra = 136;
constexpr int32_t kColoreTocca = 140;

int32_t Modo(const uint8_t* grc) {
    return grc::Int(grc, kGRCModoFinestraSelezione);
}

// Drawing the same rectangle a second time erases it. Points and mode word must therefore be
// unchanged between the two calls, as they decide position, colour and dashes.
void Rettangolo(uint8_t* grc, const RecordInput& r) {
    if (r.pointCount < 2 || r.pointBuffer == nullptr) return;
    const Vettore3 a = r.pointBuffer[0].punto, b = r.pointBuffer[1].punto;
    const bool crossing = b.y > a.y && (Modo(grc) & kFinestraSempreInterna) == 0;
    const int32_t background = grc::Int(grc, grc::Stored(kGRCColoreSfondo));
    // XOR with the background makes the wanted colour appear on it: background 0x0F and colour
    // 0x30 give 0x3F, and 0x0F ^ 0x3F is 0x30 again.
    const int32_t colour = background ^ grc::Int(grc, grc::Stored(crossing ? kColoreTocca : kColoreFinestra));
    const Vettore3 corners[5] = {{a.x, a.y, 0}, {b.x, a.y, 0}, {b.x, b.y, 0}, {a.x, b.y, 0}, {a.x, a.y, 0}};
    DisegnaPolilineaXOR(grc, corners, 5, colour, crossing);
}

void Cancella(uint8_t* grc, RecordInput& r) {
    // Without a rectangle on the screen the XOR would draw one instead of erasing it.
    if (r.linesShown != 1) return;
    r.linesShown = 0;
    Rettangolo(grc, r);
}

void Passo(RecordInput& r) {
    ++r.step;
    switch (r.step) {
    case 1:
        r.inputKind = kInputPoint;
        r.promptId = kPromptPrimoVertice;
        r.cursorKind = 1;
        break;
    case 2:
        r.inputKind = kInputPoint;
        r.promptId = kPromptSecondoVertice;
        r.cursorKind = 1;
        // From here on a move may show the rectangle; before the first corner there is nothing to
        // span.
        r.constructionLines = 1;
        break;
    default:
        r.done = 1;
        break;
    }
}

// The rectangle is erased first, while the mode word and the points are still those it was drawn
// with. With kFinestraSempreInterna set, an upward drag was drawn as a window; after the new mode
// is written it would count as a crossing and leave traces.
void Fine(RecordModulo& module, RecordInput& r, EventoJob& e, int32_t mode) {
    uint8_t* grc = module.grc;
    Cancella(grc, r);
    // The corners' crosses go with the window: the command below does not know of them.
    RipristinaMarkerPunti(module, r);
    grc::SetInt(grc, kGRCModoFinestraSelezione, mode);
    if (r.pointBuffer) Deallocate(r.pointBuffer);
    r.pointBufferBytes = 0;
    r.inputKind = kInputFinish;
    e.event = kJobAnswerFinished;
}

} // namespace

void InputWindow(RecordModulo& module, RecordInput& r, EventoJob& e) {
    const int32_t event = e.event;
    const int32_t param = e.param;
    e.event = kJobAnswerGoOn;
    uint8_t* grc = module.grc;
    if (grc == nullptr) return;

    switch (event) {
    case kJobEventStart:
        CreaBufferJob(r, false);
        if (Modo(grc) & kFinestraDaPrimoVertice) {
            // Counts the first corner as done, so that Passo moves on to step 2 and its prompt.
            r.step = 1;
            r.point = {grc::Real(grc, kGRCPrimoVerticeSelezione),
                       grc::Real(grc, kGRCPrimoVerticeSelezione + 8), 0};
            r.modelPoint = r.point;
            AddPointSK(r, kMouseLeft, kMouseLeft);
        }
        Passo(r);
        return;
    case kJobEventRedraw:
        // The repaint has wiped the rectangle, so one XOR brings it back and the shown flag stays
        // as it is.
        if (r.linesShown == 1) Rettangolo(grc, r);
        return;
    case kJobEventEnd:
        Fine(module, r, e, kFinestraAnnullata);
        return;
    default:
        break;
    }
    // After the end the input kind is kInputFinish, so late events no longer reach the freed
    // buffer.
    if (r.inputKind != kInputPoint) return;
    if (event != kJobEventMouse && event != kJobEventNumbers) return;
    // Must come before the new point is added, as the old rectangle can only be erased with its
    // old corners.
    Cancella(grc, r);
    if (event == kJobEventMouse) {
        double world[3];
        TrasPixelMondo(grc, world, {r.pixelX, r.pixelY});
        r.point = {world[0], world[1], world[2]};
        r.modelPoint = r.point;
        if (param == kMouseRight) {
            Fine(module, r, e, kFinestraAnnullata);
            return;
        }
    }
    AddPointSK(r, event, param);
    if (param == kMouseMove) {
        // The pointer's position serves as a provisional second corner, replaced by the next move
        // or click.
        if (r.constructionLines != 0 && r.pointCount >= 2) {
            r.linesShown = 1;
            Rettangolo(grc, r);
        }
        return;
    }
    DisegnaMarkerPunto(grc, r.point);
    Passo(r);
    if (r.done != 1) return;
    // Copied because Fine frees the buffer. The corners are stored in the order they were dragged,
    // so the first may lie to the right of the second or above it.
    const Vettore3 a = r.pointBuffer[0].punto, b = r.pointBuffer[1].punto;
    grc::SetReal(grc, kGRCPrimoVerticeSelezione, a.x);
    grc::SetReal(grc, kGRCPrimoVerticeSelezione + 8, a.y);
    grc::SetReal(grc, kGRCSecondoVerticeSelezione, b.x);
    grc::SetReal(grc, kGRCSecondoVerticeSelezione + 8, b.y);
    Fine(module, r, e, b.y > a.y ? kFinestraTocca : kFinestraInterna);
}
