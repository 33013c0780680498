/*
 * Answers hit questions on texts by building the border of each line as a polygon, carrying it
 * into the view and testing the point against it. Both text functions first check the record, then
 * let the layout code fill in the corners, and share one polygon test. That test sets the
 * transform in the module's view record to the text's frame, so a caller must not count on a
 * transform it set before. The last function is independent of this and rewrites an object's
 * origin and frame in place.
 */
#include "cad/engine/commands/text_hit.h"

#include <algorithm>
#include <vector>

#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/polygons.h"
#include "cad/engine/render/text_extents.h"
#include "cad/engine/render/transforms.h"

namespace {

// A text whose fixed part the style loader can read; anything shorter is damaged data, which
// no point lies on.
bool Readable(const RecordModulo& module, const OggettoEspanso& text, int32_t type) {
    const LayoutOggetto* layout = LayoutTipoOggetto(type);
    // The order matters: a type without a layout gives null, which must be ruled out before its
    // size is read.
    return module.grc && text.tipo == type && text.fissa && layout && text.dimFissa >= layout->dimFissa;
}

// The corners, given in the text's frame, carried into the view; true when (x, y) lies inside.
bool Inside(uint8_t* grc, const OggettoEspanso& text, Vettore3* corners, int32_t n, double x, double y) {
    // Fewer than three corners enclose nothing, as when the layout produced no border.
    if (n < 3) return false;
    SetTrasfGRC(grc, grc::Get<Vettore3>(text.fissa, kOffOrigine), grc::Get<MatriceRotazione>(text.fissa, kOffMatrice));
    // Works in place and in two steps, first from the text's frame, then into the view coordinates
    // in which (x, y) is given. The corners are used up by one call.
    TrasPuntiGRC(grc, corners, n);
    TrasPW(grc, corners, n);
    int32_t flag = 0;
    PuntoInternoConvesso(corners, n, Vettore3{x, y, 0.0}, flag);
    return flag == 1;
}

} // namespace

void PuntoInternoRTesto(RecordModulo& module, OggettoEspanso& text, double x, double y, int32_t& inside) {
    inside = 0;
    if (!Readable(module, text, kTipoScritta)) return;
    Vettore3 corners[kMaxAngoliBordo] = {};
    int32_t n = 0;
    LimitiLabel(module, text, corners, n);
    inside = Inside(module.grc, text, corners, std::clamp(n, 0, kMaxAngoliBordo), x, y) ? 1 : 0;
}

void PuntoInternoTestoMulti(RecordModulo& module, OggettoEspanso& text, double x, double y, int32_t& inside) {
    inside = 0;
    if (!Readable(module, text, kTipoTesto)) return;
    const auto lines = static_cast<int32_t>(RigheTesto(text).size());
    if (lines <= 0) return;
    // Sized for the largest border of every line before LimitiTesto fills it, since that call is
    // given no capacity.
    std::vector<Vettore3> corners(static_cast<size_t>(lines) * kMaxAngoliBordo);
    int32_t count = 0;
    LimitiTesto(module, text, corners.data(), count);
    // Every line of one text has the same number of corners (4, or 6 for slanted characters).
    const int32_t each = std::clamp(count, 0, lines * kMaxAngoliBordo) / lines;
    // The borders lie one after another: 3 lines with 12 corners make 4 each, and the last line
    // starts at corner 8. The search stops at the first hit.
    for (int32_t line = 0; line < lines && inside == 0; ++line)
        if (Inside(module.grc, text, corners.data() + static_cast<size_t>(line) * each, each, x, y)) inside = 1;
}

void ApplicaUCSOggetto(const uint8_t* grc, OggettoEspanso& object) {
    if (!grc || !object.fissa || grc::Int(grc, kGRCLivelloIstanza) == 0) return;
    const auto ucs = grc::Get<MatriceRotazione>(grc, kGRCMatriceIstanza);
    const auto origin = grc::Get<Vettore3>(grc, kGRCOrigineIstanza);
    Vettore3 own = grc::Get<Vettore3>(object.fissa, kOffOrigine);
    TrasPunti(origin, ucs, &own, 1);
    // The system's matrix stands on the left, so the object's own frame is applied first; swapped,
    // the object would turn about the wrong axes.
    const MatriceRotazione composed =
        ProdottoMatrici(ucs, grc::Get<MatriceRotazione>(object.fissa, kOffMatrice));
    grc::Put(object.fissa, kOffOrigine, own);
    grc::Put(object.fissa, kOffMatrice, composed);
}
