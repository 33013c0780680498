/*
 * Turns the events of a point step into the current point of the input record. A mouse move is
 * snapped and copied into the record, a click keeps the point of the last move, and committed
 * numbers are converted from the model point to the view point and its pixel. On a move, feedback
 * is hidden before the record takes the new point, and the changed flag tells the job to draw its
 * own feedback again.
 */
#include "cad/engine/commands/point_entry.h"

#include "cad/engine/commands/cursor_point.h"
#include "cad/engine/commands/job_event.h"
#include "cad/engine/commands/job_feedback.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/geometry/surface.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/transforms.h"

namespace {

constexpr int32_t kPrimaModalita = 401;
constexpr int32_t kUltimaModalita = 416;

// The one-shot overrides of object snap, ortho and grid last for one point.
void AzzeraOverride(uint8_t* grc) {
    // The three overrides are 32-bit values in a row, so they are reached in steps of 4 bytes from
    // kGRCSnapTemp.
    for (int32_t slot = 0; slot < 3; ++slot)
        grc::SetInt(grc, kGRCSnapTemp + 4 * slot, 0);
}

void PuntoMosso(RecordDocumento& document, RecordModulo& module, RecordInput& r, int32_t& changed) {
    RecordSnapCursore s{};
    CursorPointSK(document, module, r, s);
    switch (s.tipo) {
    case -1:
        // The search gave way to a newer move: a free point follows the cursor, a snapped one
        // stays until the next move finishes its search.
        if (r.snapStatus == 0) {
            TracciaOff(document, module, r);
            SetCursorPoint(r, s);
            changed = 1;
        } else {
            FeedbackCursore(module, r, 0);
        }
        break;
    case 0:
        TracciaOff(document, module, r);
        SetCursorPoint(r, s);
        r.markerOn = 0;
        changed = 1;
        break;
    default: {
        VocePuntoControllo voce{};
        voce.codice = s.oggetto;
        voce.nodo = s.nodo;
        voce.x = s.puntoVista.x;
        voce.y = s.puntoVista.y;
        // Stays 3, another place, unless the last point had snap status 1 and the same label; only
        // then are the two compared, and 1 means the cursor is still on that control point. In
        // that case changed stays 0 and the job does not redraw.
        int32_t same = 3;
        if (r.snapStatus == 1 && r.lastSnapCode == s.etichetta) ConfrontaPuntoControllo(r, voce, same);
        if (same == 1) {
            FeedbackCursore(module, r, 0);
            SetCursorPoint(r, s);
        } else {
            // Another place: the job's feedback follows the new point, drawn again by the job.
            TracciaOff(document, module, r);
            r.markerOn = 1;
            SetCursorPoint(r, s);
            changed = 1;
        }
        break;
    }
    }
    // The cross-hair comes back in every case, even with changed 0, since the branches above have
    // hidden it.
    FeedbackCursore(module, r, 1);
}

} // namespace

void ControlPoint_TracciaOff(RecordDocumento& document, RecordModulo& module, RecordInput& r, int32_t& event,
                             int32_t& subCode, int32_t& changed) {
    changed = 0;
    uint8_t* grc = module.grc;
    if (grc == nullptr) return;
    if (event == kJobEventMouse && subCode == kMouseMove) {
        PuntoMosso(document, module, r, changed);
        return;
    }
    if (event == kJobEventMouse && (subCode == kMouseLeft || subCode == kMouseRight)) {
        TracciaOff(document, module, r);
        AzzeraOverride(grc);
        return;
    }
    if (event == kJobEventNumbers && subCode == kNumbersCommitted) {
        // The number input wrote the typed point as the model point.
        r.point = {r.modelPoint.x, r.modelPoint.y, 0.0};
        // With projection type 3 the model point has to go through ProiettaPunti and TrasPW to
        // give the view point; otherwise its x and y serve as they are.
        if (grc::TipoProiezione(grc) == 3) {
            Vettore3 p = r.modelPoint;
            ProiettaPunti(grc, &p, 1);
            TrasPW(grc, &p, 1);
            r.point = {p.x, p.y, 0.0};
        }
        int32_t pixel[2];
        const double at[3] = {r.point.x, r.point.y, 0.0};
        TrasMondoPixel(grc, pixel, at);
        r.pixelX = pixel[0];
        r.pixelY = pixel[1];
        TracciaOff(document, module, r);
        // A typed point counts as free: no marker, and no snap status that the next move could
        // match.
        r.markerOn = 0;
        r.snapStatus = 0;
        changed = 1;
        return;
    }
    if (event == kJobEventNumbers && subCode == kNumbersConfirmed) {
        TracciaOff(document, module, r);
        AzzeraOverride(grc);
    }
}

void SetCursorPoint(RecordInput& r, const RecordSnapCursore& s) {
    r.snapStatus = s.tipo;
    r.snapObject1 = s.oggetto;
    r.snapObject2 = s.nodo;
    r.controlObject = s.oggetto;
    r.controlNode = s.nodo;
    r.lastSnapCode = s.etichetta;
    r.point = s.puntoVista;
    r.modelPoint = s.puntoModello;
}

void SelectKeyTable(RecordDocumento& document, RecordInput& r, int32_t mode) {
    if (mode < kPrimaModalita || mode > kUltimaModalita) return;
    // Mode 401 takes liste[0] and mode 416 takes liste[15]. The record points into the document's
    // list instead of copying it, so the list must outlive that use.
    ListaCodici& list = document.liste[mode - kPrimaModalita];
    r.inputModes = list.codici;
    r.inputModeCount = list.numero < 0 ? 0 : (list.numero > kMaxCodiciLista ? kMaxCodiciLista : list.numero);
}
