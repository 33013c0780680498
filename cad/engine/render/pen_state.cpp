#include "cad/engine/render/pen_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/services/engine_services.h"
#include "cad/services/font_services.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/line_widths.h"
#include "cad/engine/render/thick_lines.h"
#include "platform/gdi/gdi.h"

namespace {

using grc::Int;
using grc::SetInt;
using grc::SetReal;

HDC Output(const uint8_t* grc) {
    return static_cast<HDC>(Int(grc, kGRCDcUscita));
}
HDC Attribute(const uint8_t* grc) {
    return static_cast<HDC>(Int(grc, kGRCDcSecondo));
}

// Caps, join and fill mode, shared by line styles and hatch families. A cap or join code that no
// drawer knows comes from a damaged style: it is reported once and drawn flat, without joins.
void LoadCapsAndJoin(uint8_t* grc, uint8_t mode, uint8_t cap, uint8_t join) {
    if (cap > kCapoAppuntito) {
        ReportDatoInutilizzabile("StileLinea_Capo");
        cap = kCapoPiatto;
    }
    if (join > kGiunzioneMitra) {
        ReportDatoInutilizzabile("StileLinea_Giunzione");
        join = kGiunzioneNessuna;
    }
    SetInt(grc, kGRCCapoSegmento, cap);
    SetInt(grc, kGRCCapoIniziale, cap);
    SetInt(grc, kGRCCapoFinale, cap);
    SetInt(grc, kGRCGiunzione, join);
    SetInt(grc, kGRCModoRiempimento, (mode & 8) ? 1 : 0);
    SetInt(grc, kGRCSpessoriElemento, 0);
}

void SetDashes(uint8_t* grc, std::initializer_list<double> values) {
    int32_t k = 0;
    for (double v : values)
        SetReal(grc, kGRCTratti + 8 * k++, v);
    SetInt(grc, kGRCNumeroTratti, k);
}

// An 8 x 8 checker of 2 x 2 pixel cells; rows are padded to two bytes.
constexpr uint8_t kRetinoFisso[16] = {0xCC, 0, 0xCC, 0, 0x33, 0, 0x33, 0, 0xCC, 0, 0xCC, 0, 0x33, 0, 0x33, 0};

// The GDI dash style of thin lines in colour mode 3; an unknown code reports tag and gives solid.
int32_t DashStyle(const uint8_t* grc, const char* tag) {
    switch (Int(grc, kGRCStileTrattoGDI)) {
    case 0:
        return PS_DOT;
    case 1:
        return PS_DASH;
    case 2:
        return PS_DASHDOT;
    case 3:
        return PS_DASHDOTDOT;
    default:
        CADFatalError(tag);
        return PS_SOLID;
    }
}

// The brush of a colour mode: solid in 1 and 2, the checker pattern in 3, none otherwise.
HBRUSH MakeBrush(const uint8_t* grc, COLORREF colour) {
    switch (Int(grc, kGRCModoColore)) {
    case 1:
    case 2:
        return CreateSolidBrush(colour);
    case 3: {
        const HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kRetinoFisso);
        const HBRUSH brush = CreatePatternBrush(pattern);
        DeleteObject(pattern);
        return brush;
    }
    default:
        return 0;
    }
}

// SelectObjectGRC of a pen and then of a brush (0: none) for a live pen and a live brush (or
// none), with one call into each context; false, and nothing selected, when either is not live.
// Inline: it is asked for twice by every thin object.
[[gnu::always_inline]] inline bool SelectPenAndBrushGRC(uint8_t* grc, uint32_t pen, uint32_t brush,
                                                        uint32_t& previousPen, uint32_t& previousBrush) {
    const HDC out = Output(grc), attr = Attribute(grc);
    // Without a context the call still tells whether both handles live.
    if (!SelectPenAndBrush(out && out != attr ? out : attr, pen, brush, &previousPen, &previousBrush))
        return false;
    if (out && out != attr && attr) SelectPenAndBrush(attr, pen, brush, &previousPen, &previousBrush);
    return true;
}

// Selects back what was there before and deletes what comes back.
void PutBack(uint8_t* grc, uint32_t& previous) {
    if (previous) DeleteObject(SelectObjectGRC(grc, previous));
    previous = 0;
}

// The pens and brushes of one repaint pass, by what they were made from: a pen by dash style and
// colour, a brush by colour mode (every pattern brush is the same) and colour. Few colours are in
// use at once; beyond kMaxTenute kinds, objects make and delete their own again.
struct Scorta {
    struct Voce {
        int32_t style;
        COLORREF colour;
        uint32_t handle;
    };
    static constexpr size_t kMaxTenute = 64;
    // The pen and brush found last and what they were found for: the next object of a drawing
    // mostly draws with the same, and takes them without a search while both handles live.
    struct Ultime {
        int32_t style = -1;
        COLORREF colour = 0;
        int32_t mode = -1;
        uint32_t pen = 0;
        uint32_t brush = 0;
    };
    const uint8_t* grc = nullptr;
    std::vector<Voce> pens;
    std::vector<Voce> brushes;
    Ultime ultime;

    // The kept object for (style, colour), made by make when missing; 0 when the store is full
    // or the object cannot be made.
    template <typename Make> static uint32_t Find(std::vector<Voce>& kept, int32_t style, COLORREF colour, Make make) {
        for (Voce& v : kept)
            if (v.style == style && v.colour == colour) {
                // A drawer that deleted what it found selected leaves a dead handle: made again.
                if (GetObjectType(v.handle) == 0) v.handle = make();
                return v.handle;
            }
        if (kept.size() >= kMaxTenute) return 0;
        const uint32_t made = make();
        if (made) kept.push_back(Voce{style, colour, made});
        return made;
    }
    void Clear() {
        for (const Voce& v : pens)
            DeleteObject(v.handle);
        for (const Voce& v : brushes)
            DeleteObject(v.handle);
        pens.clear();
        brushes.clear();
        ultime = Ultime{};
        grc = nullptr;
    }
};

thread_local Scorta t_scorta;

// The kept pen and brush of a thin line, both selected; false (nothing selected) when the store
// is not open for grc or cannot keep them.
bool SelectKept(uint8_t* grc, int32_t style, COLORREF colour, PennaLinea& pen) {
    Scorta& scorta = t_scorta;
    if (scorta.grc != grc) return false;
    const int32_t mode = Int(grc, kGRCModoColore);
    const bool withBrush = mode >= 1 && mode <= 3;
    Scorta::Ultime& last = scorta.ultime;
    pen.tenute = true;
    // The pen and brush of the object before, selected at once while both live (the last brush
    // is 0 exactly when the mode has none).
    if (style == last.style && colour == last.colour && mode == last.mode && last.pen != 0 &&
        SelectPenAndBrushGRC(grc, last.pen, last.brush, pen.pennaPrecedente, pen.pennelloPrecedente))
        return true;
    const uint32_t kept =
        Scorta::Find(scorta.pens, style, colour, [&] { return CreatePen(style, 0, colour); });
    uint32_t brush = 0;
    if (withBrush)
        brush = Scorta::Find(scorta.brushes, mode == 3 ? 3 : 1, mode == 3 ? 0 : colour,
                             [&] { return MakeBrush(grc, colour); });
    if (!kept || (withBrush && !brush)) {
        pen.tenute = false;
        return false;
    }
    last = Scorta::Ultime{style, colour, mode, kept, brush};
    pen.pennaPrecedente = SelectObjectGRC(grc, kept);
    if (brush) pen.pennelloPrecedente = SelectObjectGRC(grc, brush);
    return true;
}

// The curves drawn as one element, whose list of reals holds their one width pair.
bool CurvaSingola(int32_t tipo) {
    switch (tipo) {
    case kTipoRetta:
    case kTipoQSpline:
    case kTipoCSpline:
    case kTipoArcoCerchio:
    case kTipoArcoEllisse:
    case kTipoRettangolo:
    case kTipoCerchio:
    case kTipoEllisse:
    case kTipoPoligono:
        return true;
    default:
        return false;
    }
}

} // namespace

void StileLineaElemento(uint8_t* grc, const OggettoEspanso& polilinea, int32_t elemento) {
    if (elemento == 1)
        SetInt(grc, kGRCTipoLineaSalvato, Int(grc, kGRCTipoLinea));
    else
        SetInt(grc, kGRCTipoLinea, Int(grc, kGRCTipoLineaSalvato));
    const bool larghezze =
        (polilinea.tipo == kTipoPolilinea || (CurvaSingola(polilinea.tipo) && elemento == 1)) &&
        polilinea.reali != nullptr && elemento >= 1 && polilinea.numReali >= 2 * elemento;
    if (larghezze && Int(grc, kGRCAttributoSpessori) != 0) {
        double inizio = polilinea.reali[2 * (elemento - 1)];
        double fine = polilinea.reali[2 * (elemento - 1) + 1];
        // A width that is not a number (damaged data) draws nothing wide.
        if (!std::isfinite(inizio)) inizio = 0;
        if (!std::isfinite(fine)) fine = 0;
        const double m = std::max(inizio, fine);
        if (m != 0) {
            SetInt(grc, kGRCSpessoriElemento, 1);
            int32_t tipo = Int(grc, kGRCTipoLinea);
            if (SpessoreCtrl(grc, m)) {
                inizio = fine = 0;
                if (tipo == kLineaContinuaSpessa) tipo = kLineaContinuaSottile;
                if (tipo == kLineaTratteggiataSpessa) tipo = kLineaTratteggiataSottile;
            } else {
                if (tipo == kLineaContinuaSottile) tipo = kLineaContinuaSpessa;
                if (tipo == kLineaTratteggiataSottile) tipo = kLineaTratteggiataSpessa;
            }
            SetReal(grc, kGRCSpessoreIniziale, inizio);
            SetReal(grc, kGRCSpessoreFinale, fine);
            SetInt(grc, kGRCTipoLinea, tipo);
            return;
        }
    }
    SetInt(grc, kGRCSpessoriElemento, 0);
}

int32_t StileLinea(uint8_t* grc, const RecordStileLinea& style) {
    LoadCapsAndJoin(grc, style.MD, style.LC, style.LJ);
    const double sp = style.sp;
    const double lc = style.lc;
    SetReal(grc, kGRCSpessore, sp);
    SetReal(grc, kGRCPassoTratteggio, lc);
    const int32_t ty = style.TY;
    if (ty == 1) SetInt(grc, kGRCTipoLinea, sp > 0 ? kLineaContinuaSpessa : kLineaContinuaSottile);
    if (ty >= 2 && ty <= 5)
        SetInt(grc, kGRCTipoLinea, sp > 0 ? kLineaTratteggiataSpessa : kLineaTratteggiataSottile);
    if (Int(grc, kGRCForzaSottile)) SetInt(grc, kGRCTipoLinea, kLineaContinuaSottile);
    if (ty == 1) return 1;
    if (ty < 1 || ty > 5) {
        ReportDatoInutilizzabile("StileLinea");
        return 0;
    }
    const double u = lc * 0.005;
    const double p1 = style.P[0] * u, p2 = style.P[1] * u, p3 = style.P[2] * u, p4 = style.P[3] * u;
    switch (ty) {
    case 2:
        SetDashes(grc, {p1, -p2});
        break;
    case 3:
        SetDashes(grc, {p1, -p2, p3, -p2});
        break;
    case 4:
        SetDashes(grc, {p1, -p2, p3, -p2, p3, -p2});
        break;
    default:
        SetDashes(grc, {p1, -p2, p3, -p4});
        break;
    }
    return 1;
}

int32_t StileFillToGRC(uint8_t* grc, const FamigliaTratteggio& family, const double (&parameters)[7]) {
    LoadCapsAndJoin(grc, family.MD, family.LC, family.LJ);
    const double fs = parameters[5];
    const double fc = parameters[6];
    SetReal(grc, kGRCSpessore, fs);
    const double step = fc > 0 ? fc : 1.0;
    SetReal(grc, kGRCPassoTratteggio, step);
    if (family.TY == 1) {
        SetInt(grc, kGRCTipoLinea, fs > 0 ? kLineaContinuaSpessa : kLineaContinuaSottile);
        return 1;
    }
    if (family.TY != 2) {
        ReportDatoInutilizzabile("StileFillToGRC");
        return 0;
    }
    SetInt(grc, kGRCTipoLinea, fs > 0 ? kLineaTratteggiataSpessa : kLineaTratteggiataSottile);
    // A count outside 0..6 comes from a damaged style; keep to the values the family holds.
    const int32_t count = std::clamp<int32_t>(family.NC, 0, kMaxTrattiFamiglia);
    SetInt(grc, kGRCNumeroTratti, count);
    for (int32_t k = 0; k < count; ++k)
        SetReal(grc, kGRCTratti + 8 * k, family.c[k] * step);
    return 1;
}

void CreatePenLine(uint8_t* grc, PennaLinea& pen) {
    pen = PennaLinea{};
    int32_t style = PS_SOLID;
    const int32_t tipo = Int(grc, kGRCTipoLinea);
    if (Int(grc, kGRCModoColore) == 3 &&
        (tipo == kLineaContinuaSottile || tipo == kLineaTratteggiataSottile)) {
        style = DashStyle(grc, "CreatePenLine");
        if (Output(grc)) pen.modoSfondo = SetBkMode(Output(grc), TRANSPARENT);
    }
    const auto colour = static_cast<COLORREF>(Int(grc, kGRCColorePenna));
    if (SelectKept(grc, style, colour, pen)) return;
    const HPEN made = CreatePen(style, 0, colour);
    if (!made)
        CADFatalError("CreatePenLine");
    else
        pen.pennaPrecedente = SelectObjectGRC(grc, made);
    if (const HBRUSH brush = MakeBrush(grc, colour)) pen.pennelloPrecedente = SelectObjectGRC(grc, brush);
}

void DeletePenLine(uint8_t* grc, PennaLinea& pen) {
    if (pen.tenute) {
        // The store keeps (and at the end deletes) what was selected. Both put back at once when
        // both live, as they mostly do.
        uint32_t unused = 0;
        if (!pen.pennaPrecedente ||
            !SelectPenAndBrushGRC(grc, pen.pennaPrecedente, pen.pennelloPrecedente, unused, unused)) {
            if (pen.pennaPrecedente) SelectObjectGRC(grc, pen.pennaPrecedente);
            if (pen.pennelloPrecedente) SelectObjectGRC(grc, pen.pennelloPrecedente);
        }
        pen.pennaPrecedente = pen.pennelloPrecedente = 0;
    }
    PutBack(grc, pen.pennaPrecedente);
    PutBack(grc, pen.pennelloPrecedente);
    if (pen.modoSfondo && Output(grc)) SetBkMode(Output(grc), pen.modoSfondo);
    pen = PennaLinea{};
}

void ApriScortaPenne(const uint8_t* grc) {
    t_scorta.Clear();
    t_scorta.grc = grc;
}

void ChiudiScortaPenne(const uint8_t* grc) {
    if (t_scorta.grc == grc) t_scorta.Clear();
}

void CreatePenText(uint8_t* grc, PennaTesto& pen) {
    pen = PennaTesto{};
    int32_t style = PS_SOLID;
    int32_t width = 0;
    if (Int(grc, kGRCModoColore) != 4) {
        double w = grc::Real(grc, kGRCSpessore) * grc::Scala(grc) / grc::Real(grc, kGRCPixelX);
        if (!(w < 2e9)) w = std::isnan(w) ? 0 : 2e9;
        w = w < 0 ? -std::floor(-w + 0.5) : std::floor(w + 0.5);
        width = static_cast<int32_t>(std::min(w, 32000.0));
        if (Int(grc, kGRCModoColore) == 3 && width == 0) {
            style = DashStyle(grc, "*");
            if (Output(grc)) pen.modoSfondo = SetBkMode(Output(grc), TRANSPARENT);
        }
    }
    const auto colour = static_cast<COLORREF>(Int(grc, kGRCColorePenna));
    if (const HPEN made = CreatePen(style, width, colour)) pen.pennaPrecedente = SelectObjectGRC(grc, made);
    if (const HBRUSH brush = MakeBrush(grc, colour)) pen.pennelloPrecedente = SelectObjectGRC(grc, brush);
    if (const uint32_t font = CreateFontText(grc)) pen.fontPrecedente = SelectObjectGRC(grc, font);
}

uint32_t CreateFontText(uint8_t* grc) {
    const HDC dc = Attribute(grc) ? Attribute(grc) : Output(grc);
    // 200 device pixels as a logical length: map both ends, so a context origin does not count.
    POINT ends[2] = {{0, 0}, {200, 0}};
    if (dc) DPtoLP(dc, ends, 2);
    const POINT height{ends[1].x - ends[0].x, 0};
    char16_t face[kGRCTestoFontMax + 1] = {};
    std::memcpy(face, grc + kGRCTestoFont, sizeof(char16_t) * kGRCTestoFontMax);
    constexpr DWORD kDefaultCharset = 1;
    constexpr DWORD kOutTtOnlyPrecis = 7;
    return CADCreateFont(height.x, 0, 0, 0, Int(grc, kGRCTestoGrassetto) == 1 ? 700 : 400,
                         static_cast<DWORD>(Int(grc, kGRCTestoCorsivo)), 0, 0, kDefaultCharset,
                         kOutTtOnlyPrecis, 0, 0, 0, face);
}

void DeletePenText(uint8_t* grc, PennaTesto& pen) {
    PutBack(grc, pen.pennaPrecedente);
    PutBack(grc, pen.pennelloPrecedente);
    if (pen.modoSfondo && Output(grc)) SetBkMode(Output(grc), pen.modoSfondo);
    PutBack(grc, pen.fontPrecedente);
    pen = PennaTesto{};
}

uint32_t SelectObjectGRC(uint8_t* grc, uint32_t object) {
    const HDC out = Output(grc), attr = Attribute(grc);
    HGDIOBJ previous = 0;
    if (out && out != attr) previous = SelectObject(out, object);
    if (attr) previous = SelectObject(attr, object);
    return previous;
}

void SelectClipRgnGRC(uint8_t* grc, uint32_t region) {
    const HDC out = Output(grc), attr = Attribute(grc);
    const int32_t mode = region ? RGN_AND : RGN_COPY;
    if (out && out != attr) ExtSelectClipRgn(out, region, mode);
    if (attr) ExtSelectClipRgn(attr, region, mode);
}

int32_t SaveDCGRC(uint8_t* grc) {
    const HDC out = Output(grc), attr = Attribute(grc);
    int32_t state = 0;
    if (attr) state = SaveDC(attr);
    if (out) {
        const int32_t saved = SaveDC(out);
        if (saved && out != attr) return -1;
    }
    return state;
}

int32_t RestoreDCGRC(uint8_t* grc, int32_t state) {
    const HDC out = Output(grc), attr = Attribute(grc);
    BOOL ok = 0;
    if (out && out != attr) ok = RestoreDC(out, state);
    if (attr) ok = RestoreDC(attr, state);
    return ok ? -1 : 0;
}

void ComponentiRGB(int32_t colour, int32_t& red, int32_t& green, int32_t& blue) {
    red = colour & 0xFF;
    green = colour >> 8 & 0xFF;
    blue = colour >> 16 & 0xFF;
}
