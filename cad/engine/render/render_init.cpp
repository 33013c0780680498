#include "cad/engine/render/render_init.h"

#include "cad/engine/database/object_access.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/nearest_point.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grid_cursor.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/text_extents.h"
#include "cad/engine/render/thin_lines.h"
#include "cad/engine/render/transforms.h"

namespace {

// The service table hands pens over in two words; the background mode that a fixed-colour pen
// changes is kept here until its release (one pen at a time on the user-interface thread).
int32_t g_pendingBackground = 0;

void CreatePenHook(uint8_t* grc, uint32_t (&pens)[2]) {
    PennaLinea pen;
    CreatePenLine(grc, pen);
    pens[0] = pen.pennaPrecedente;
    pens[1] = pen.pennelloPrecedente;
    g_pendingBackground = pen.modoSfondo;
}

void DeletePenHook(uint8_t* grc, uint32_t (&pens)[2]) {
    PennaLinea pen{pens[0], pens[1], g_pendingBackground};
    g_pendingBackground = 0;
    DeletePenLine(grc, pen);
    pens[0] = pens[1] = 0;
}

void StileLineaHook(uint8_t* grc, const RecordStileLinea& style) {
    StileLinea(grc, style);
}

void DrawLineHook(uint8_t* grc, const double (&segment)[6]) {
    const Vettore3 s[2] = {{segment[0], segment[1], segment[2]}, {segment[3], segment[4], segment[5]}};
    DrawLineCF(grc, s);
}

void TrasMondoPixelHook(uint8_t* grc, int32_t (&pixel)[2], const double (&world)[3]) {
    TrasMondoPixel(grc, pixel, world);
}

} // namespace

void InitRenderer() {
    ServiziVistaGRC services = GetServiziVistaGRC();
    services.setModeDraw = SetModeDraw;
    services.stileLinea = StileLineaHook;
    services.createPenLine = CreatePenHook;
    services.deletePenLine = DeletePenHook;
    services.drawLine = DrawLineHook;
    services.trasMondoPixel = TrasMondoPixelHook;
    // The view record's own cursor and marker requests draw the renderer's XOR shapes.
    services.drawCursor = DrawCursor;
    services.drawMarker = DrawMarker;
    SetServiziVistaGRC(services);
    // Deleting a list of objects erases them from the module's window.
    SetAccessDrawing(DisegnaOggettoCDM, SetModeDraw);
    // Picked points of three-dimensional views come back onto the working plane.
    SetProiezioneHook(Proiezione);
    // Label borders (fill boundaries) are laid out with the view's fonts and object switches.
    SetBordoTestoHook(BordoTestoVista);
    SetAttributiOggettoHook(SetAttributiOggetto);
}
