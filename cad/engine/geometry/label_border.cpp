// Label borders as polylines and the text style of label and text objects.
#include "cad/engine/geometry/label_border.h"

#include <algorithm>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/byte_fields.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/database/view_styles.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

namespace {

// Both routines are held once for the whole program, not per view or module. RTestoBordo treats a
// null layout routine as fatal, while a null attribute routine is simply skipped.
BordoTestoHook gBordoTesto = nullptr;
AttributiOggettoHook gAttributiOggetto = nullptr;

// The per-object switches are taken from the view's settings and the object's mode byte.
constexpr int32_t kAttributiDaVista = 2;

} // namespace

BordoTestoHook SetBordoTestoHook(BordoTestoHook hook) {
    const BordoTestoHook before = gBordoTesto;
    gBordoTesto = hook;
    return before;
}

AttributiOggettoHook SetAttributiOggettoHook(AttributiOggettoHook hook) {
    const AttributiOggettoHook before = gAttributiOggetto;
    gAttributiOggetto = hook;
    return before;
}

bool StileTestoOggetto(RecordModulo& module, OggettoEspanso& object, RecordStileTesto& style, bool refresh) {
    // A type without a text style yields slot -1 here, and the size test comes before anything is
    // read through the layout's offsets, so the reference and the own record are read only from a
    // fixed part that holds the whole style.
    const LayoutOggetto* layout = LayoutTipoOggetto(object.tipo);
    const int32_t slot = layout ? layout->slot[kIndiceTesto] : -1;
    if (slot < 0 || !object.fissa ||
        object.dimFissa < slot + static_cast<int32_t>(sizeof(RecordStileTesto))) {
        CADFatalError("StileTestoOggetto");
        InitStileTesto(style);
        return true;
    }
    const int32_t code = byte_fields::ReadWord(object.fissa + layout->riferimento[kIndiceTesto]);
    // A code of 0 or below means the object uses its own record, which the copy at the end of the
    // function delivers.
    if (code > 0) {
        const Box& entries = module.stili[kIndiceTesto].voci;
        const int32_t position = BoxElementFind(entries, code);
        if (position == 0) {
            // Only a damaged file names a style its module lacks: the own record serves.
            std::memcpy(&style, object.fissa + slot, sizeof style);
            return false;
        }
        const auto* head = reinterpret_cast<const BoxElementHead*>(BoxElementAt(entries, position));
        const uint8_t* stream = BoxElementData(entries, position);
        RecordStileTesto entry{};
        // The table keeps its entries as streams, so the entry is expanded into a local record
        // first; the object is touched only once that is complete.
        EspandiStileTesto(stream, stream + head->dataSize, entry);
        // Without refresh the table entry goes straight out and the object stays as it was. With
        // refresh it is written into the object and then read back by the common copy below, so
        // both hold the same record.
        if (!refresh) {
            style = entry;
            return true;
        }
        std::memcpy(object.fissa + slot, &entry, sizeof entry);
    }
    std::memcpy(&style, object.fissa + slot, sizeof style);
    return true;
}

int32_t CaratteriScritta(const OggettoEspanso& label, char16_t* text) {
    // The count byte itself must lie inside the fixed part, hence the test with <= before it is
    // read.
    if (!label.fissa || label.dimFissa <= kOffScrittaNumCaratteri) return 0;
    // Room is counted in whole 16-bit units. With 21 bytes after the text offset there is room for
    // 10 characters, so a count byte of 200 gives 10; a fixed part ending before the text gives a
    // negative number, raised to 0. No terminator is written, so callers must use the returned
    // number.
    const int32_t room = std::max(0, (label.dimFissa - kOffScrittaTesto) / 2);
    const int32_t n = std::min<int32_t>({label.fissa[kOffScrittaNumCaratteri], room, kMaxCaratteriScritta});
    if (n > 0) std::memcpy(text, label.fissa + kOffScrittaTesto, sizeof(char16_t) * static_cast<size_t>(n));
    return n;
}

void RTestoBordo(RecordModulo& module, OggettoEspanso& label, OggettoEspanso& polilinea) {
    uint8_t* grc = module.grc;
    if (!gBordoTesto || !grc || label.tipo != kTipoScritta || !label.fissa ||
        label.dimFissa < LayoutTipoOggetto(kTipoScritta)->dimFissa) {
        CADFatalError("RTestoBordo");
        // An empty polyline replaces the old one, so no border of an earlier label is left behind.
        // If the label has no usable reference part, the polyline stays as it was.
        if (label.fissa && label.dimFissa >= kDimRiferimento) RTestoBordoPunti(label, nullptr, 0, polilinea);
        return;
    }
    if (gAttributiOggetto) gAttributiOggetto(grc, label, kAttributiDaVista);
    RecordStileTesto style{};
    // The result is ignored on purpose of the layout: a style missing from the table still fills
    // the record from the label itself. Everything from here to the layout call loads the view
    // record, so it must be finished before gBordoTesto runs.
    StileTestoOggetto(module, label, style, false);
    StileTestoToGRC(grc, style, byte_fields::ReadReal(label.fissa + kOffScrittaFattore));
    const int32_t anchor = static_cast<int8_t>(label.fissa[kOffScrittaAncora]);
    std::memcpy(grc + kGRCTestoAncora, &anchor, sizeof anchor);
    StileTestoSetGRC(grc, style, static_cast<int8_t>(label.fissa[kOffScrittaModo]));

    char16_t text[kMaxCaratteriScritta] = {};
    const int32_t n = CaratteriScritta(label, text);
    Vettore3 corners[kMaxAngoliBordo] = {};
    int32_t count = 0;
    gBordoTesto(grc, corners, text, n, anchor, count);
    // The number comes from the installed routine and bounds the reads of the corners array: 9
    // would become 6, and a negative number 0.
    count = std::clamp(count, 0, kMaxAngoliBordo);
    RTestoBordoPunti(label, corners, count, polilinea);
    if (count == 0 || !polilinea.fissa) return;
    // The segments run from corner to corner starting at the polyline's origin, so the origin is
    // put on the first corner; otherwise the border would be drawn shifted by that corner.
    Vettore3 origin;
    MatriceRotazione frame;
    std::memcpy(&origin, label.fissa + kOffOrigine, sizeof origin);
    std::memcpy(&frame, label.fissa + kOffMatrice, sizeof frame);
    // The corner is turned from the label's frame into the module; m[0] to m[2] are the image of
    // the local x axis, m[3] to m[5] of y, m[6] to m[8] of z. With an unrotated frame at (10, 5,
    // 0) and a first corner (-2, -1, 0) the origin becomes (8, 4, 0).
    const Vettore3& c = corners[0];
    const double* m = frame.m;
    origin = {origin.x + m[0] * c.x + m[3] * c.y + m[6] * c.z,
              origin.y + m[1] * c.x + m[4] * c.y + m[7] * c.z,
              origin.z + m[2] * c.x + m[5] * c.y + m[8] * c.z};
    // This has to follow RTestoBordoPunti, which creates the polyline whose origin is replaced
    // here.
    std::memcpy(polilinea.fissa + kOffOrigine, &origin, sizeof origin);
}
