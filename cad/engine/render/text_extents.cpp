// Line placement of text objects and the border corners of labels and texts.
#include "cad/engine/render/text_extents.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/byte_fields.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/database/view_styles.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/text_layout.h"
#include "platform/gdi/gdi.h"

namespace {

using byte_fields::ReadReal;
using byte_fields::ReadWord;

// Horizontal and vertical fractions of an anchor code; codes outside 1..9 anchor nothing, which
// is the lower-left corner (code 1).
void Frazioni(int32_t code, double& hf, double& vf) {
    hf = vf = 0.0;
    if (code < 1 || code > 9) return;
    // The integer division picks the column and the remainder the row, so codes run upwards within
    // a column and then to the next one on the right. Code 6 gives 5 / 3 = 1, hf = 0.5, and 8 % 3
    // = 2, vf = 1: top centre.
    hf = 0.5 * ((code - 1) / 3);
    vf = 0.5 * ((code + 2) % 3);
}

bool Anchored(int32_t code) {
    return code >= 1 && code <= 9;
}

// Line origins of the shared placement, and each line's string box (no widening).
void PosizioniRighe(uint8_t* grc, const OggettoEspanso& text, const std::vector<RigaTesto>& righe,
                    Vettore3* origins, std::vector<Vettore3>& lower) {
    double hf, vf;
    Frazioni(grc::Int(grc, kGRCTestoAncora), hf, vf);
    const double stepX = ReadReal(text.fissa + kOffTestoPassoX);
    const double stepY = ReadReal(text.fissa + kOffTestoPassoY);
    double X = 0, Y = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    lower.assign(righe.size(), Vettore3{0, 0, 0});
    for (size_t i = 0; i < righe.size(); ++i) {
        const std::vector<char16_t> chars = CaratteriRigaTesto(text, righe[i]);
        Vettore3 box[2];
        StringToBox(grc, box, chars.data(), righe[i].caratteri, 0);
        const double w = box[1].x - box[0].x, h = box[1].y - box[0].y;
        const double bx = w * hf, by = h * vf;
        // Subtracting box[0] makes the string's box, not its origin, land on the line position.
        // With a box from x = 0.2 to 4.2, hf = 0.5 and X = 0, the origin becomes -2.2 and the box
        // spans -2 to 2.
        origins[i] = {X - box[0].x - bx, Y - box[0].y - by, 0};
        lower[i] = box[0];
        minX = std::min(minX, X - bx);
        maxX = std::max(maxX, X - bx + w);
        minY = std::min(minY, Y - by);
        maxY = std::max(maxY, Y - by + h);
        X += stepX;
        // A positive stepY moves down the block, since y grows upwards here.
        Y -= stepY;
    }
    // Each line is anchored on its own box so far; this shift anchors the block as a whole. Two
    // lines of height 1 with stepY = 1.5 and vf = 0 cover 0..1 and -1.5..-0.5, so dy = -1.5 and
    // both rise by 1.5, leaving the last line's bottom at 0.
    const double dx = minX + hf * (maxX - minX), dy = minY + vf * (maxY - minY);
    for (size_t i = 0; i < righe.size(); ++i) {
        origins[i].x -= dx;
        origins[i].y -= dy;
    }
}

// The border of a string with the font already selected, placed as BordoTestoVista says.
void BordoStringa(uint8_t* grc, Vettore3* corners, const char16_t* text, int32_t n, int32_t anchor,
                  int32_t& count) {
    count = 0;
    if (Anchored(anchor)) {
        StringToBordo(grc, corners, text, n, anchor, count);
    } else {
        // The border routine always moves by its code; code 1 moves by the box's lower-left
        // corner, which is put back so the border stays around the unanchored cells.
        StringToBordo(grc, corners, text, n, 1, count);
        Vettore3 box[2];
        StringToBox(grc, box, text, n, 0);
        // count is still as the border routine returned it, so the loop needs its own clamp to
        // stay within the corner array.
        for (int32_t i = 0; i < std::clamp(count, 0, kMaxAngoliBordo); ++i) {
            corners[i].x += box[0].x;
            corners[i].y += box[0].y;
        }
    }
    count = std::clamp(count, 0, kMaxAngoliBordo);
}

} // namespace

// Copies the line without a terminator, so callers pass riga.caratteri along as the length. A
// count of zero or less gives an empty vector and variabile is not read. riga must belong to this
// same text, because inizio is an offset into its variabile.
std::vector<char16_t> CaratteriRigaTesto(const OggettoEspanso& text, const RigaTesto& riga) {
    std::vector<char16_t> chars(static_cast<size_t>(std::max(riga.caratteri, 0)));
    if (!chars.empty()) std::memcpy(chars.data(), text.variabile + riga.inizio, 2 * chars.size());
    return chars;
}

// Width and height must be finite and above zero; the slant and the two steps need only be finite,
// so zero and negative values pass.
bool TestoMisurabile(const uint8_t* grc) {
    const double w = grc::Real(grc, kGRCTestoLarghezzaCella), h = grc::Real(grc, kGRCTestoAltezza);
    return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0 &&
           std::isfinite(grc::Real(grc, kGRCTestoInclinazione)) &&
           std::isfinite(grc::Real(grc, kGRCTestoPassoB)) && std::isfinite(grc::Real(grc, kGRCTestoPassoH));
}

// Loads style, anchor and mode of a label or text object into the view's text state. Returns 0,
// with the state untouched, for another type, a missing view or a fixed part too short for the
// offsets read below.
int32_t CaricaStileTesto(RecordModulo& module, OggettoEspanso& object) {
    const bool label = object.tipo == kTipoScritta;
    if (!label && object.tipo != kTipoTesto) return 0;
    if (!module.grc || !object.fissa || object.dimFissa < LayoutTipoOggetto(object.tipo)->dimFissa) return 0;
    RecordStileTesto style{};
    // An unusable style is reported but does not stop the load: it goes on with the record zeroed
    // above, and callers then test TestoMisurabile before measuring.
    if (!StileTestoOggetto(module, object, style, true)) ReportDatoInutilizzabile("PointerStile");
    StileTestoToGRC(module.grc, style,
                    ReadReal(object.fissa + (label ? kOffScrittaFattore : kOffTestoFattore)));
    // The byte is read as signed, so 0xFF becomes -1, which lies outside 1..9 and anchors nothing.
    grc::SetInt(module.grc, kGRCTestoAncora,
                static_cast<int8_t>(object.fissa[label ? kOffScrittaAncora : kOffTestoAncora]));
    StileTestoSetGRC(module.grc, style,
                     static_cast<int8_t>(object.fissa[label ? kOffScrittaModo : kOffTestoModo]));
    return 1;
}

// origins needs room for one entry per line of RigheTesto. The anchor comes from the view's text
// state, so a caller that clears it, as DisegnaRigheTesto does, must do so after this call.
void TestoPosizioniCaratteri(uint8_t* grc, const OggettoEspanso& text, Vettore3* origins) {
    const std::vector<RigaTesto> righe = RigheTesto(text);
    if (righe.empty()) return;
    std::vector<Vettore3> lower;
    PosizioniRighe(grc, text, righe, origins, lower);
}

void LimitiLabel(RecordModulo& module, OggettoEspanso& label, Vettore3* corners, int32_t& count) {
    count = 0;
    // The type is tested here as well because CaricaStileTesto accepts both labels and texts.
    if (label.tipo != kTipoScritta || !CaricaStileTesto(module, label)) {
        CADFatalError("LimitiLabel");
        return;
    }
    // Leaving before the pen is created means this return has nothing to delete.
    if (!TestoMisurabile(module.grc)) return;
    PennaTesto pen;
    CreatePenText(module.grc, pen);
    char16_t text[kMaxCaratteriScritta] = {};
    const int32_t n = CaratteriScritta(label, text);
    BordoStringa(module.grc, corners, text, n, grc::Int(module.grc, kGRCTestoAncora), count);
    DeletePenText(module.grc, pen);
}

// Appends the border corners of one line after another, in the text's own frame, so corners needs
// room for kMaxAngoliBordo entries per line.
void LimitiTesto(RecordModulo& module, OggettoEspanso& text, Vettore3* corners, int32_t& count) {
    count = 0;
    if (text.tipo != kTipoTesto || !CaricaStileTesto(module, text)) {
        CADFatalError("LimitiTesto");
        return;
    }
    uint8_t* grc = module.grc;
    const std::vector<RigaTesto> righe = RigheTesto(text);
    if (righe.empty() || !TestoMisurabile(grc)) return;
    PennaTesto pen;
    CreatePenText(grc, pen);
    std::vector<Vettore3> origins(righe.size()), lower;
    PosizioniRighe(grc, text, righe, origins.data(), lower);
    const int32_t anchor = grc::Int(grc, kGRCTestoAncora);
    // The anchor is already worked into origins, so it is taken out of the state while the borders
    // are measured and put back afterwards. Clearing it before PosizioniRighe would lose it.
    grc::SetInt(grc, kGRCTestoAncora, 0);
    for (size_t i = 0; i < righe.size(); ++i) {
        const std::vector<char16_t> chars = CaratteriRigaTesto(text, righe[i]);
        Vettore3 scratch[kMaxAngoliBordo] = {};
        int32_t n = 0;
        StringToBordo(grc, scratch, chars.data(), righe[i].caratteri, 1, n);
        n = std::clamp(n, 0, kMaxAngoliBordo);
        // Code 1 gives the corners from the lower-left corner of the line's box; the line's
        // characters lie from its origin plus that corner.
        const double dx = origins[i].x + lower[i].x, dy = origins[i].y + lower[i].y;
        // The lower corner cancels the one subtracted inside origins: with lower.x = 0.2 and an
        // origin of -2.2, dx is -2, the left edge of the line's box.
        for (int32_t k = 0; k < n; ++k)
            corners[count++] = {scratch[k].x + dx, scratch[k].y + dy, 0};
    }
    grc::SetInt(grc, kGRCTestoAncora, anchor);
    DeletePenText(grc, pen);
}

// Takes the anchor from its argument, not from the text state, and selects the font itself. If no
// font can be created, the border is measured with the one already selected.
void BordoTestoVista(uint8_t* grc, Vettore3* corners, const char16_t* text, int32_t n, int32_t anchor,
                     int32_t& count) {
    count = 0;
    if (!TestoMisurabile(grc)) return;
    const uint32_t font = CreateFontText(grc);
    const uint32_t previous = font ? SelectObjectGRC(grc, font) : 0;
    BordoStringa(grc, corners, text, n, anchor, count);
    if (font) {
        // The previous font goes back first, because GDI does not delete a font that is still
        // selected into a device context.
        SelectObjectGRC(grc, previous);
        DeleteObject(font);
    }
}
