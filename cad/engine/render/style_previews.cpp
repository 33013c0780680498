/*
 * Draws a small sample of a line, point, mark, text, dimension or fill style into a pixel
 * rectangle of a window, and tells which options of a point or mark model apply as a bit mask. The
 * six drawers share one path: measure the sample in paper units, turn the ratio of sample to
 * rectangle into a scale, set the view so the rectangle has known world coordinates, then load the
 * style and draw. All state passes through the view record grc, so order matters: the view comes
 * before anything measured in world units, and grey guides come before the black colour and the
 * style they would otherwise replace. The scale used goes back to the caller through the scale
 * argument.
 */
#include "cad/engine/render/style_previews.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

#include "cad/services/engine_services.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/database/view_styles.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "cad/engine/render/curve_drawers.h"
#include "cad/engine/render/dimension_drawing.h"
#include "cad/engine/render/dimension_style_scale.h"
#include "cad/engine/render/hatch_patterns.h"
#include "cad/engine/render/dimension_marks.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/point_style_scale.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/text_drawing.h"
#include "cad/engine/render/thick_lines.h"
#include "cad/engine/render/thin_lines.h"

namespace {

using grc::Int;
using grc::Real;

// The drawers switch on the masked value as a whole, so exactly one of the three bits must be set;
// none, or two together, ends in a default branch that reports an error.
constexpr int32_t kVariante = kPreviewCampione | kPreviewLista | kPreviewDialogo;

// The rectangle of the preview in world units once the view is set.
struct Cornice {
    double x0, y0, w, h; // lower-left corner, width, height
    double cx, cy;       // centre
    double qx, qy;       // a quarter pixel along x and y
};

// Pixel count times the paper size of one pixel. The result does not depend on the preview scale;
// ImpostaVista multiplies it by s to get world units.
double PaperWidth(const uint8_t* grc, const RettangoloPixel& r) {
    return static_cast<double>(r.right - r.left) * Real(grc, kGRCPixelX);
}
double PaperHeight(const uint8_t* grc, const RettangoloPixel& r) {
    return static_cast<double>(r.bottom - r.top) * Real(grc, kGRCPixelY);
}

// The preview's scale: the one passed in (flag bit 0; <= 0 or not a number gives 1), or the
// extent ratio rounded to one significant digit (<= 0 or not a number gives 1), written back.
double ScalaPreview(double& scale, int32_t flags, double ratio) {
    // With a fixed scale the ratio is ignored. The comparison is written as !(scale > 0) so that a
    // NaN fails it too and becomes 1.
    if (flags & kPreviewScalaFissa) {
        if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
        return scale;
    }
    // Here the value the caller passed in is discarded, and scale serves as output only.
    scale = 1.0;
    double s = 0.0;
    if (std::isfinite(ratio) && ratio > 0) {
        int32_t direction = 0;
        s = StepValore(ratio, direction);
    }
    if (!(s > 0) || !std::isfinite(s)) s = 1.0;
    scale = s;
    return s;
}

// Puts the world origin at the lower-left pixel with 1/s as the view scale, and gives the
// rectangle in world units.
Cornice ImpostaVista(uint8_t* grc, const RettangoloPixel& r, double s) {
    // From origin (0, 0) and scale 1, so that drawing the preview again on the same view record
    // gives the same picture instead of compounding the scale.
    const double reset[3] = {0.0, 0.0, 1.0};
    SetVistaGRC(grc, reset, 11);
    struct {
        int32_t x, y;
        double factor;
    } op6{0, Int(grc, kGRCAltezzaPixel) - 1, 1.0 / s};
    // The operation takes a raw block: the pixel that becomes the origin, then the factor. Pixel
    // rows count downwards from 0, so the bottom row is the window height minus 1.
    SetVistaGRC(grc, &op6, 6);
    const double px = Real(grc, kGRCPixelX), py = Real(grc, kGRCPixelY);
    const double hwin = Int(grc, kGRCAltezzaPixel);
    Cornice c{};
    // With a view scale of 1/s, a paper length times s is a world length. Rows are turned round to
    // measure upwards: in a window 200 pixels high, with r.bottom = 150, pixels of 0.00025 and s =
    // 2, y0 is 50 * 0.00025 * 2 = 0.025.
    c.x0 = r.left * px * s;
    c.y0 = (hwin - r.bottom) * py * s;
    c.w = PaperWidth(grc, r) * s;
    c.h = PaperHeight(grc, r) * s;
    c.cx = c.x0 + c.w / 2;
    c.cy = c.y0 + c.h / 2;
    c.qx = 0.25 * px * s;
    c.qy = 0.25 * py * s;
    return c;
}

// Must run before a style is loaded, since it sets the view mode and then the per-object switches,
// here with an empty object because a preview has no module object behind it.
void InizioPreview(uint8_t* grc) {
    grc::SetInt(grc, grc::Stored(kGRCModoVista), 2);
    OggettoEspanso none{};
    SetAttributiOggetto(grc, none, 1);
}

void Nero(uint8_t* grc) {
    SetColoreGRC(grc, RecordStileColore{0, 0});
}

// Grey guide segments, thin and continuous.
void Guide(uint8_t* grc, const Vettore3 (*segments)[2], int32_t n) {
    RecordStileLinea grey;
    InitStileLinea(grey);
    const int32_t g = RGBColore(192, 192, 192);
    SetColoreGRC(grc, RecordStileColore{g, g});
    // The grey colour and this plain line style stay in grc afterwards. A caller therefore draws
    // its guides first and sets black and its own style after them.
    StileLinea(grc, grey);
    PennaLinea pen;
    CreatePenLine(grc, pen);
    for (int32_t i = 0; i < n; ++i) DrawLineCF(grc, segments[i]);
    DeletePenLine(grc, pen);
}

// One horizontal line through y and one vertical line through x, both spanning the whole
// rectangle; they cross at the point where the sample is anchored.
void CroceGuide(uint8_t* grc, const Cornice& c, double x, double y) {
    const Vettore3 s[2][2] = {{{c.x0, y, 0}, {c.x0 + c.w, y, 0}}, {{x, c.y0, 0}, {x, c.y0 + c.h, 0}}};
    Guide(grc, s, 2);
}

MatriceRotazione Identita() {
    MatriceRotazione m;
    MatRotazN(m, 1);
    return m;
}

} // namespace

// The style is loaded twice: first to learn its dash unit at the chosen scale, which the guides
// and the segment length need, then again after the guides and the variant's changes. Changes are
// made on a local copy, so the caller's style stays as it was.
void DrawStileLinea(uint8_t* grc, const RecordStileLinea& input, const RettangoloPixel& rect, double& scale,
                    int32_t flags) {
    RecordStileLinea style = input;
    InizioPreview(grc);
    const double wp = PaperWidth(grc, rect);
    // Sized so that about three lengths lc fill the width: lc = 0.01 in a rectangle 0.05 wide
    // gives 0.6. A zero width gives ratio 0, which ScalaPreview turns into 1.
    const double s = ScalaPreview(scale, flags, wp != 0 ? 3 * style.lc / wp : 0.0);
    // In a list with a computed scale, a style that has a thickness is shown at 0.0005 * s, which
    // the 1/s view brings back to half a millimetre of paper whatever the scale. A zero thickness
    // stays zero.
    if (!(flags & kPreviewScalaFissa) && style.sp != 0 && (flags & kPreviewLista)) style.sp = 0.0005 * s;
    Cornice c = ImpostaVista(grc, rect, s);
    // Bits 4 and 5 of the flags form a two-bit field for which only the value 1 is accepted;
    // another value is reported and the line starts at world x = 0.
    if (((flags >> 4) & 3) != 1) {
        CADFatalError("DrawStileLinea");
        c.x0 = 0;
    }
    StileLinea(grc, style);
    const double u = Real(grc, kGRCPassoTratteggio);
    // An odd count of dash units at least one longer than the rectangle; a unit too small to
    // count (damaged style) is limited so the guide loop stays bounded.
    double units = u > 0 ? std::trunc(c.w / (2 * u)) : 0.0;
    if (!(units >= 0) || units > 4096) units = 4096;
    // Twice a whole number plus 3 is odd and exceeds w/u by more than 1. For w = 10 and u = 1,
    // units is 5 and n is 13; at the limit of 4096, n is 8195.
    const int32_t n = 2 * static_cast<int32_t>(units) + 3;
    const double ym = c.y0 + c.h / 2 - c.qy;
    // One vertical guide at both ends of each dash unit, n + 1 in all, so the user can compare the
    // pattern with its grid. Without a positive unit there is no grid to draw.
    if ((flags & kPreviewDialogo) && style.TY != 1 && u > 0) {
        for (int32_t i = 0; i <= n; ++i) {
            const Vettore3 seg[1][2] = {{{c.x0 + i * u, c.y0, 0}, {c.x0 + i * u, c.y0 + c.h, 0}}};
            Guide(grc, seg, 1);
        }
    }
    switch (flags & kVariante) {
    case kPreviewLista:
        style.MD |= 1 | 16;
        break;
    case kPreviewDialogo:
        break;
    default:
        CADFatalError("DrawStileLinea");
        break;
    }
    // The guides may have left grey and a plain style in grc, and the switch above may have
    // changed the copy, so colour and style are set again here, before the pen is created from
    // them.
    Nero(grc);
    StileLineaToGRC(grc, style);
    StileLinea(grc, style);
    // Phase zero starts the pattern at the segment's left end, x0, which is also where the guides
    // start, so dashes and grid agree.
    grc::SetReal(grc, kGRCFaseTratteggio, 0.0);
    SetModeDraw(grc, kModoOggetti);
    PennaLinea pen;
    CreatePenLine(grc, pen);
    // The segment is a whole number of units long, so with a positive unit it runs past the right
    // edge of the rectangle.
    const Vettore3 segment[2] = {{c.x0, ym, 0}, {c.x0 + n * u, ym, 0}};
    DrawLine(grc, segment);
    DeletePenLine(grc, pen);
}

// The style is shown through a temporary point object placed at the centre of the rectangle, less
// a quarter pixel, where the dialog variant's guides cross.
void DrawStilePunto(uint8_t* grc, const RecordStilePunto& input, const RettangoloPixel& rect, double& scale,
                    int32_t flags) {
    RecordStilePunto style = input;
    InizioPreview(grc);
    const int32_t variant = flags & kVariante;
    // The sample variant shows only the model's shape: sizes and flags are replaced by fixed ones
    // before the extent is measured, so previews of different models come out comparable.
    if (variant == kPreviewCampione) {
        style.dm = 0.015;
        style.MD = 0;
        std::memset(style.riservato, 0, 3);
        style.FS = 0;
        style.F1 = 50;
        style.F2 = 100;
        style.F3 = 150;
    }
    // F1 and F2 are percentages of dm, and F2 counts only from type 10 on. With the sample sizes,
    // type 5 gives 50 * 0.015 / 100 = 0.0075, while type 10 gives 0.015.
    double e = style.F1 * style.dm / 100;
    if (style.TY >= 10) e = std::max(e, style.F2 * style.dm / 100);
    const double wp = PaperWidth(grc, rect), hp = PaperHeight(grc, rect);
    // Twice the extent is set against the tighter side: e = 0.015 in a rectangle 0.02 by 0.01
    // gives 2 * 1.5 = 3.
    const double ratio = (wp > 0 && hp > 0) ? 2 * std::max(e / wp, e / hp) : 0.0;
    const double s = ScalaPreview(scale, flags, ratio);
    const Cornice c = ImpostaVista(grc, rect, s);
    const double x = c.cx - c.qx, y = c.cy - c.qy;
    if (flags & kPreviewDialogo) CroceGuide(grc, c, x, y);
    switch (variant) {
    case kPreviewCampione:
        style.FS = 0;
        break;
    case kPreviewLista:
        style.MD |= 1;
        break;
    case kPreviewDialogo:
        ScalaStilePunto(grc, style, 1.0);
        break;
    default:
        CADFatalError("DrawStilePunto");
        break;
    }
    Nero(grc);
    StileLineaPunto(grc, style);
    SetModeDraw(grc, kModoOggetti);
    PennaLinea pen;
    CreatePenLine(grc, pen);
    OggettoEspanso point{};
    CreateOggettoTipo(point, kTipoPunto);
    const LayoutOggetto* layout = LayoutTipoOggetto(kTipoPunto);
    // The fields below are written at fixed byte offsets, so the record must exist and have its
    // full size first. If the check fails nothing is drawn, but the object and the pen are still
    // released.
    if (point.fissa && layout && point.dimFissa >= layout->dimFissa) {
        grc::Put(point.fissa, kOffOrigine, Vettore3{x, y, 0});
        grc::Put(point.fissa, kOffMatrice, Identita());
        grc::Put(point.fissa, 96, 1.0); // size factor
        const int32_t slot = layout->slot[5];
        // The style is stored in the object only if it fits whole inside the fixed part; Punto
        // receives it as an argument as well.
        if (slot > 0 && slot + static_cast<int32_t>(sizeof style) <= point.dimFissa) grc::Put(point.fissa, slot, style);
        Punto(grc, point, style);
    }
    TerminateOggetto(point);
    DeletePenLine(grc, pen);
}

// Works directly on the caller's record: size, fill, mirroring, thickness and the four proportions
// are overwritten with sample values and stay so after the call, while the fields not set here
// choose what is drawn.
void DrawStileMark(uint8_t* grc, ParametriMark& mark, const RettangoloPixel& rect, double& scale, int32_t flags) {
    mark.dimensione = 0.0045;
    mark.pieno = 0;
    mark.specchiato = 0;
    mark.spessore = 0;
    mark.D[0] = 100;
    mark.D[1] = 60;
    mark.D[2] = 70;
    mark.D[3] = 20;
    OggettoEspanso none{};
    SetAttributiOggetto(grc, none, 1);
    const double m = std::min(PaperWidth(grc, rect), PaperHeight(grc, rect));
    // The fixed-scale bit is masked out, so the scale is computed even when the caller asks for
    // its own. A smaller side of 0.01 gives a ratio of 2.5 * 0.0045 / 0.01 = 1.125, then rounded.
    const double s = ScalaPreview(scale, flags & ~kPreviewScalaFissa, m > 0 ? 2.5 * 0.0045 / m : 0.0);
    const Cornice c = ImpostaVista(grc, rect, s);
    if ((flags & kVariante) != kPreviewCampione) CADFatalError("DrawStileMark");
    Nero(grc);
    RecordStileLinea line;
    InitStileLinea(line);
    StileLinea(grc, line);
    PennaLinea pen;
    CreatePenLine(grc, pen);
    QuotaMark_GRC_Mark(grc, Vettore3{0, 0, 0}, Identita(), c.cx, c.cy, 0.0, mark);
    DeletePenLine(grc, pen);
}

// The text settings are made twice: once with anchor 1 to read cell sizes for the scale, and once
// with the final style and anchor for drawing.
void DrawStileTesto(uint8_t* grc, const RecordStileTesto& input, const RettangoloPixel& rect, double& scale,
                    int32_t flags, const char16_t* sample, int32_t anchor) {
    RecordStileTesto style = input;
    InizioPreview(grc);
    // A null sample counts as no characters, and at most 32 are considered. With n = 0 the ratio
    // is 0, so a computed scale becomes 1 and no label is drawn.
    const int32_t n = sample ? std::max(0, LenUCString(sample, 32)) : 0;
    grc::SetInt(grc, kGRCTestoAncora, 1);
    StileTestoSetGRC(grc, style, 0);
    const double pb = Real(grc, kGRCTestoPassoB), ph = Real(grc, kGRCTestoPassoH);
    const double w = Real(grc, kGRCTestoLarghezzaCella), h = Real(grc, kGRCTestoAltezza);
    const double wp = PaperWidth(grc, rect), hp = PaperHeight(grc, rect);
    // The steps pb and ph multiply cell width and height to give the run of the string along each
    // axis. Five characters with pb = 1, w = 0.004 and ph = 0 in a width of 0.04 give 0.02 / 0.04
    // = 0.5.
    const double ratio = (wp > 0 && hp > 0) ? std::max(n * pb * w / wp, n * ph * h / hp) : 0.0;
    const double s = ScalaPreview(scale, flags, ratio);
    const Cornice c = ImpostaVista(grc, rect, s);
    const double x = c.cx - c.qx, y = c.cy - c.qy;
    if (flags & kPreviewDialogo) CroceGuide(grc, c, x, y);
    int32_t code = anchor;
    switch (flags & kVariante) {
    case kPreviewLista:
        // A list row ignores the caller's anchor and uses code 5; the dialog shows the anchor it
        // was given.
        code = 5;
        style.MD |= 1;
        break;
    case kPreviewDialogo:
        break;
    default:
        CADFatalError("DrawStileTesto");
        break;
    }
    Nero(grc);
    StileTestoToGRC(grc, style, 1.0);
    // The anchor goes in before StileTestoSetGRC, as in the measuring pass, so that the derived
    // settings are made with the final code instead of 1.
    grc::SetInt(grc, kGRCTestoAncora, code);
    StileTestoSetGRC(grc, style, 0);
    SetModeDraw(grc, kModoOggetti);
    PennaTesto pen;
    CreatePenText(grc, pen);
    if (n > 0) Label(grc, Vettore3{x, y, 0}, Identita(), sample, n);
    DeletePenText(grc, pen);
}

namespace {

constexpr int32_t kOffQuotaDs = 96;        // dimension: distance of the line
constexpr int32_t kOffQuotaMs = 104;       // dimension: measure scale
constexpr int32_t kOffQuotaTQ = 120;       // dimension: kind
constexpr int32_t kOffQuotaFL = 121;       // dimension: flags
constexpr int32_t kOffQuotaStile = 128;    // dimension: own style
constexpr int32_t kOffTestoElementoQU = 40; // text of a dimension point, 64 UTF-16 characters
constexpr int32_t kOffCaratteriElementoQU = 9;
constexpr int32_t kIdTestoDirettrice = 12160;

// Builds the head and body of one dimension point in zeroed buffers and hands them to
// AccessElemQU. The coordinates fill the first 16 bytes of the body; a point without text keeps a
// zero character count in the head.
void AggiungiPuntoQuota(OggettoEspanso& quota, double x, double y, const char16_t* text = nullptr,
                        int32_t n = 0) {
    uint8_t header[kDimTestaElementoQuota] = {};
    uint8_t body[kDimCorpoElementoQuota] = {};
    std::memcpy(body, &x, 8);
    std::memcpy(body + 8, &y, 8);
    if (text && n > 0) {
        // Clipped before both the copy and the count, so that the text stays inside its field and
        // the stored count matches the characters copied.
        n = std::min(n, kMaxCaratteriElementoQuota);
        std::memcpy(body + kOffTestoElementoQU, text, sizeof(char16_t) * static_cast<size_t>(n));
        header[kOffCaratteriElementoQU] = static_cast<uint8_t>(n);
    }
    int32_t position = 0;
    AccessElemQU(quota, position, header, body, 12);
}

} // namespace

// Builds a temporary dimension of the style's kind, with made-up points centred on the rectangle,
// and draws it by the normal dimension drawer. The style itself goes into the object last, after
// scaling.
void DrawStileQuota(uint8_t* grc, const RecordStileQuota& input, const RettangoloPixel& rect, double& scale,
                    int32_t flags) {
    RecordStileQuota style = input;
    InizioPreview(grc);
    // Lengths in the sample are multiples of D or d, so the picture keeps its proportions for any
    // style size: D = 0.002 gives d = 0.025. The ratio below allows 50 * D, which is 4 * d, on the
    // tighter side.
    const double D = style.dm, d = 12.5 * D;
    const double wp = PaperWidth(grc, rect), hp = PaperHeight(grc, rect);
    const double ratio = (wp > 0 && hp > 0) ? 50 * std::max(D / wp, D / hp) : 0.0;
    const double s = ScalaPreview(scale, flags, ratio);
    const Cornice c = ImpostaVista(grc, rect, s);
    const double cx = c.cx, cy = c.cy - c.qy;
    constexpr double kPi = 3.14159265358979323846;
    double a = 0;
    switch (flags & kVariante) {
    case kPreviewLista:
        break;
    case kPreviewDialogo:
        // The dialog tilts the dimension by 30 degrees; the list leaves it level. Kinds 40 and 50
        // replace this angle with their own below.
        a = kPi / 6;
        break;
    default:
        CADFatalError("DrawStileQuota");
        break;
    }
    OggettoEspanso quota{};
    CreateOggettoTipo(quota, kTipoQuota);
    const LayoutOggetto* layout = LayoutTipoOggetto(kTipoQuota);
    // The style is the last field written, so a record that reaches its end holds the other fields
    // too. On failure the object is freed and nothing is drawn, though scale is already set.
    if (!quota.fissa || !layout || quota.dimFissa < kOffQuotaStile + static_cast<int32_t>(sizeof style)) {
        TerminateOggetto(quota);
        return;
    }
    const int32_t kind = style.TY;
    quota.fissa[kOffQuotaTQ] = static_cast<uint8_t>(kind);
    quota.fissa[kOffQuotaFL] = 0;
    grc::Put(quota.fissa, kOffQuotaMs, 1.0);
    Vettore3 origin{cx, cy, 0};
    double ds = 1;
    bool set = true;
    switch (kind) {
    case 10:
    case 30:
    case 70:
        // The points reach 3 * d along the line, so the origin is moved back by half of that along
        // the tilted direction. At a = 0 the sample spans cx - 1.5 * d to cx + 1.5 * d.
        origin = {cx - 1.5 * d * std::cos(a), cy - 1.5 * d * std::sin(a), 0};
        if (kind == 70) origin.y = cy - (0.2 + 1.5 * std::sin(a)) * d;
        break;
    case 20:
        origin = {cx, cy - 0.8 * d, 0};
        ds = d;
        break;
    case 80:
        // The same arrangement as kind 20 with d reduced to 0.7 * d, and its line distance reduced
        // by a further 0.7 to 0.49 * d.
        origin = {cx, cy - 0.6 * 0.7 * d, 0};
        ds = 0.7 * 0.7 * d;
        break;
    case 40:
    case 50:
        origin = {cx - 0.5 * d, cy - d, 0};
        a = kPi / 3;
        ds = d;
        break;
    case 60:
        origin = {cx - d, cy, 0};
        break;
    default:
        CADFatalError("DrawStileQuota_Set");
        // An unknown kind gets no points; the dimension still goes through the steps below with
        // its origin at the centre.
        set = false;
        break;
    }
    MatriceRotazione frame;
    MatRotazLA(frame, a, 1);
    grc::Put(quota.fissa, kOffOrigine, origin);
    grc::Put(quota.fissa, kOffMatrice, frame);
    grc::Put(quota.fissa, kOffQuotaDs, ds);
    if (set) {
        switch (kind) {
        case 10:
        case 30:
        case 70:
            // The positions along the line are unequal, giving spans of 0.5, 1.2345678 and
            // 0.7654322 times d.
            AggiungiPuntoQuota(quota, 0.5 * d, 2 * D);
            AggiungiPuntoQuota(quota, d, 3 * D);
            AggiungiPuntoQuota(quota, 2.2345678 * d, 4 * D);
            AggiungiPuntoQuota(quota, 3 * d, 5 * D);
            break;
        case 20:
        case 80: {
            const double e = kind == 20 ? d : 0.7 * d;
            // Only the first value is scaled by the size; the second is a plain number that grows
            // from 0.6 to 2.4 while the first shrinks.
            AggiungiPuntoQuota(quota, 0.5 * e, 0.6);
            AggiungiPuntoQuota(quota, 0.4 * e, 1.234567);
            AggiungiPuntoQuota(quota, 0.3 * e, 1.8);
            AggiungiPuntoQuota(quota, 0.2 * e, 2.4);
            break;
        }
        case 40:
        case 50:
            AggiungiPuntoQuota(quota, 1.3 * d, 0);
            // The second point is 0.2 * d from the first at minus 60 degrees in the object's
            // frame. As the frame itself is turned by 60 degrees, this step comes out horizontal
            // in the picture.
            AggiungiPuntoQuota(quota, (1.3 + 0.2 * std::cos(kPi / 3)) * d, -0.2 * d * std::sin(kPi / 3));
            break;
        default: { // 60: a leader whose last point carries the sample text
            char16_t text[kMaxCaratteriElementoQuota + 1] = {};
            // A failed load, reported as zero or less, gives n = 0, and the last leader point is
            // then added without text. The buffer has one place more than the longest text, for
            // the terminator.
            const int32_t n = std::max(0, LoadUCString(kIdTestoDirettrice, text, kMaxCaratteriElementoQuota + 1));
            AggiungiPuntoQuota(quota, 0.3 * d, 0.3 * d);
            AggiungiPuntoQuota(quota, 0.5 * d, 0.1 * d);
            AggiungiPuntoQuota(quota, 0.8 * d, 0.2 * d);
            AggiungiPuntoQuota(quota, 1.2 * d, -0.2 * d, text, n);
            break;
        }
        }
    }
    SetModeDraw(grc, kModoOggetti);
    ScalaStileQuota(grc, style, 1.0);
    // Stored only after ScalaStileQuota, because the object holds its own copy and later changes
    // to style would not reach it.
    grc::Put(quota.fissa, kOffQuotaStile, style);
    Quota(grc, quota);
    TerminateOggetto(quota);
}

// The sample is a rectangle object of the preview's size, used as the boundary of a temporary fill
// object that carries the style.
void DrawStileFill(uint8_t* grc, const RecordStileTratteggio& input, const RettangoloPixel& rect, double& scale,
                   int32_t flags) {
    RecordStileTratteggio style = input;
    InizioPreview(grc);
    double L = 0, F = 0;
    for (int32_t k = 0; k < kFamiglieTratteggio; ++k) {
        // Only the line families switched on in the mask count towards the scale. Values that are
        // not finite are left out, so one damaged family does not spoil the ratio for the others.
        if ((style.maschera & (uint32_t{1} << k)) == 0) continue;
        const FamigliaTratteggio& f = style.LF[k];
        const double l = std::hypot(f.px, f.py);
        if (std::isfinite(l)) L = std::max(L, l);
        if (std::isfinite(f.fc)) F = std::max(F, double{f.fc}); // a copy: f is a packed record
    }
    const double m = std::min(PaperWidth(grc, rect), PaperHeight(grc, rect));
    // The longest step plus the largest fc, times the style size, should fit about two and a half
    // times in the smaller side: dm = 0.001, L = 3, F = 1 and a side of 0.02 give 0.5.
    const double ratio = m > 0 ? 2.5 * style.dm * (L + F) / m : 0.0;
    const double s = ScalaPreview(scale, flags, ratio);
    const Cornice c = ImpostaVista(grc, rect, s);
    switch (flags & kVariante) {
    case kPreviewLista:
        style.MD |= 1;
        for (FamigliaTratteggio& f : style.LF) f.MD |= 1;
        break;
    case kPreviewDialogo:
        break;
    default:
        CADFatalError("DrawStileFill");
        break;
    }
    Nero(grc);
    OggettoEspanso fill{}, boundary{};
    CreateOggettoTipo(fill, kTipoRiempimento);
    CreateOggettoTipo(boundary, kTipoRettangolo);
    const LayoutOggetto* layout = LayoutTipoOggetto(kTipoRiempimento);
    const int32_t slot = layout ? layout->slot[kIndiceRiempimento] : -1;
    // Both records must be large enough for the raw writes below. The boundary needs 112 bytes
    // because its height is a double at offset 104; a missing layout gives slot -1 and fails here.
    if (fill.fissa && boundary.fissa && layout && fill.dimFissa >= layout->dimFissa && slot >= 0 &&
        slot + static_cast<int32_t>(sizeof style) <= fill.dimFissa && boundary.dimFissa >= 112) {
        grc::Put(fill.fissa, kOffOrigine, Vettore3{0, 0, 0});
        grc::Put(fill.fissa, kOffMatrice, Identita());
        grc::Put(fill.fissa, kOffRiempimentoScala, 1.0);
        fill.fissa[kOffRiempimentoModo] = 2;
        // The hatch lines are cut to the boundary here, as no clip region of the boundary is
        // selected around the preview: nothing is drawn outside the rectangle.
        fill.fissa[kOffRiempimentoBordo] |= kRiempimentoUnaRegione;
        grc::Put(fill.fissa, slot, style);
        grc::Put(boundary.fissa, kOffOrigine, Vettore3{c.x0, c.y0, 0});
        grc::Put(boundary.fissa, kOffMatrice, Identita());
        grc::Put(boundary.fissa, 96, c.w);
        grc::Put(boundary.fissa, 104, c.h);
        // The fill routines work on a module, so an otherwise empty one is made just to carry grc;
        // it lasts until the end of this block.
        auto module = std::make_unique<RecordModulo>();
        module->grc = grc;
        // The boundary is attached once its origin and size are written and before the hatch is
        // drawn, since the lines are cut to it.
        FillAddObject(*module, fill, boundary);
        SetModeDraw(grc, kModoOggetti);
        DrawFillTratteggio(*module, fill, 1);
    }
    TerminateOggetto(boundary);
    TerminateOggetto(fill);
}

// The wider the type's range of options, the more low bits are set: type 0 gives 15, type 1 gives
// 0, type 5 gives 1 and type 12 gives 3. A type outside 0 to 15 is reported and mask keeps the
// caller's value.
void ValoreModelloPunto_STI_FS(int32_t type, int32_t& mask) {
    if (type == 0)
        mask = 15;
    else if (type == 1)
        mask = 0;
    else if (type >= 2 && type <= 9)
        mask = 1;
    else if (type >= 10 && type <= 15)
        mask = 3;
    else
        CADFatalError("ValoreModelloPunto_STI_FS");
}

// The table is indexed by type, so the range check must come first. Type 3 gives 7; a type outside
// 0 to 9 is reported and leaves mask unchanged.
void ValoreModelloMark_STI_FS(int32_t type, int32_t& mask) {
    static constexpr int32_t kMasks[10] = {9, 3, 3, 7, 15, 3, 1, 3, 3, 3};
    if (type < 0 || type > 9) {
        CADFatalError("ValoreModelloMark_STI_FS");
        return;
    }
    mask = kMasks[type];
}
