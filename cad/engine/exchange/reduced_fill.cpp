// The FILL record of the reduced exchange kind: its frame as "xo", "yo", "xy", its boundary as
// polylines, circles, ellipses and their arcs, every hatch family as a computed family of lines
// ("BL"), and the outline of every label that bounds it ("RTextBorder").
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/exchange/gif_styles.h"
#include "cad/engine/exchange/object_block_values.h"
#include "cad/engine/exchange/reduced_common.h"
#include "cad/engine/exchange/reduced_records.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/render/hatch_patterns.h"

using namespace ridotto;

namespace {

// Writes one fill as a reduced record. EsportaGIF_WriteFill puts out the head and frame, then
// calls three writers that each test whether they apply, and ends with the styles and the ties.
// The kRiempimentoBordoDaLegami bit decides the boundary source: when clear, the fill's own
// element list is written; when set, the labels it is tied to are read from the module. The hatch
// writer briefly changes the fill's inline style and puts it back, because the same bytes are
// exported afterwards.
constexpr int32_t kOffFillRifColore = 120;
constexpr int32_t kOffFillRifStile = 124;
constexpr int32_t kOffFillColore = 128;
constexpr int32_t kOffFillStile = 136;
constexpr uint8_t kFillLinee = 2;

// Leaves the group open: the caller writes the closing ">>", so a record must pass its size checks
// before this call.
void SottoBlocco(ContestoGIF& ctx, const char* name) {
    SaveGIFKey(ctx, "<<");
    SaveGIFText(ctx, name);
}

} // namespace

// Elements count from 1. A record that is too short or of another type is reported and passed
// over, but a failed lookup ends the whole walk.
void EsportaGIF_WriteElemFI(ContestoGIF& ctx, const OggettoEspanso& fill) {
    if ((fill.fissa[kOffRiempimentoBordo] & kRiempimentoBordoDaLegami) != 0) return;
    const int32_t n = NumeroElementiLista(fill);
    for (int32_t i = 1; i <= n; ++i) {
        uint8_t* head = nullptr;
        uint8_t* body = nullptr;
        if (!ElementoLista(fill, i, head, body)) return;
        const int32_t tipo = RdI(head, 0);
        const int32_t size = RdI(head, 4);
        // Every record carries its frame and its sizes after it.
        if (size < kDimRiferimento + 8) {
            SaltaDatoRidotto(ctx);
            continue;
        }
        const Frame f = Frame::Di(body);
        // Multiplies start angle and sweep alike, so both turn the same way: with s = -1, a start
        // of 0.5 and a sweep of 1.0 go out as -0.5 and -1.0.
        const double s = f.Senso();
        switch (tipo) {
        case kTipoPolilinea:
            // Without a whole fixed part, the list length passed on below would be negative.
            if (size < kDimFissaPolilineaBordo) {
                SaltaDatoRidotto(ctx);
                break;
            }
            SottoBlocco(ctx, "Polyline");
            // The signed cast matters: a stored byte of 255 is written as -1, while the "FL" byte
            // below stays unsigned.
            SaveGIFInt(ctx, "CH", static_cast<int8_t>(body[kOffPolilineaChiusa]));
            SaveGIFInt(ctx, "FL", body[104]);
            EsportaGIF_WriteElemPL(ctx, body, body + kDimFissaPolilineaBordo, size - kDimFissaPolilineaBordo);
            SaveGIFKey(ctx, ">>");
            break;
        case kTipoEllisse:
            SottoBlocco(ctx, "Ellipse");
            Punto(ctx, "xc", "yc", f.O);
            SaveGIFReal(ctx, "rx", Rd(body, 96));
            SaveGIFReal(ctx, "ry", Rd(body, 104));
            SaveGIFReal(ctx, "xy", f.Theta());
            SaveGIFKey(ctx, ">>");
            break;
        case kTipoCerchio:
            SottoBlocco(ctx, "Circle");
            Punto(ctx, "xc", "yc", f.O);
            SaveGIFReal(ctx, "rc", Rd(body, 96));
            SaveGIFKey(ctx, ">>");
            break;
        case kTipoArcoEllisse:
            // The last value read is the double at 120, which ends at byte 128.
            if (size < 128) {
                SaltaDatoRidotto(ctx);
                break;
            }
            SottoBlocco(ctx, "EllipseArc");
            Punto(ctx, "xc", "yc", f.O);
            SaveGIFReal(ctx, "rx", Rd(body, 96));
            SaveGIFReal(ctx, "ry", Rd(body, 104));
            SaveGIFReal(ctx, "xy", f.Theta());
            SaveGIFReal(ctx, "a1", s * Rd(body, 112));
            SaveGIFReal(ctx, "aa", s * Rd(body, 120));
            SaveGIFKey(ctx, ">>");
            break;
        case kTipoArcoCerchio:
            if (size < 120) {
                SaltaDatoRidotto(ctx);
                break;
            }
            SottoBlocco(ctx, "CircleArc");
            Punto(ctx, "xc", "yc", f.O);
            SaveGIFReal(ctx, "rc", Rd(body, 96));
            // The frame's rotation is folded into the start angle here, while the elliptical arc
            // keeps the two apart. With Theta 0.2, s = -1 and a stored start of 0.5, the result is
            // -0.3.
            SaveGIFReal(ctx, "xy", f.Theta() + s * Rd(body, 104));
            SaveGIFReal(ctx, "aa", s * Rd(body, 112));
            SaveGIFKey(ctx, ">>");
            break;
        default:
            SaltaDatoRidotto(ctx);
            break;
        }
    }
}

void EsportaGIF_WriteFIHatchLine(ContestoGIF& ctx, OggettoEspanso& fill) {
    if (fill.fissa[kOffRiempimentoModo] != kFillLinee) return;
    // Points into the fill's own bytes, not at a copy, so a change made through it is seen by
    // every later reader of the fill.
    auto* style = reinterpret_cast<RecordStileTratteggio*>(fill.fissa + kOffFillStile);
    const double dm = style->dm;
    // The pattern size with the fill's own scale; the inline style keeps the size as stored.
    style->dm = dm * Rd(fill.fissa, kOffRiempimentoScala);
    ParametriFamiglie values{};
    MatriceRotazione I;
    MatRotazN(I, 1);
    ParametriTratteggio(fill, values, Vettore3{0, 0, 0}, I);
    // Must come before EsportaGIF_WriteFill exports the style. With dm 2 and a scale of 3 the
    // families are computed at 6, yet the style still goes out with 2.
    style->dm = dm;
    for (int32_t i = 1; i <= kFamiglieFill; ++i) {
        // Bit i - 1 switches family i on. A mask of 5 writes families 1 and 3, and "HK" keeps
        // those numbers rather than closing the gap.
        if ((style->maschera & (1u << (i - 1))) == 0) continue;
        const double* v = values[i - 1];
        SaveGIFKey(ctx, "<<");
        SaveGIFKey(ctx, "BL");
        SaveGIFInt(ctx, "HK", i);
        SaveGIFReal(ctx, "xo", v[0]);
        SaveGIFReal(ctx, "yo", v[1]);
        SaveGIFReal(ctx, "px", v[2]);
        SaveGIFReal(ctx, "py", v[3]);
        SaveGIFReal(ctx, "xy", v[4]);
        SaveGIFReal(ctx, "sp", v[5]);
        SaveGIFReal(ctx, "lc", v[6]);
        SaveGIFKey(ctx, ">>");
    }
}

void EsportaGIF_WriteFIBorderText(RecordModulo* module, ContestoGIF& ctx, const OggettoEspanso& fill) {
    if ((fill.fissa[kOffRiempimentoBordo] & kRiempimentoBordoDaLegami) == 0 || !module) return;
    for (int32_t t = 1; t <= fill.numLegami; ++t) {
        const VoceLegame tie = LegameOggetto(fill, t);
        if (tie.tipo != kLegameSemplice) continue;
        Lavoro w;
        int32_t tipo = 0;
        FillAssGetObject(*module, w.o, tie.codice, tipo);
        if (tipo != kTipoScritta) {
            // Curves go out as records of their own; a tie to nothing that bounds is damaged data.
            if (tipo == 0) SaltaDatoRidotto(ctx);
            continue;
        }
        int32_t n = 0;
        // Asks for the count first, since the buffer for PolilineaToRP is sized from it; a label
        // without points writes no group.
        PolilineaGetNv(w.o, n, 1);
        if (n <= 0) continue;
        std::vector<Vettore3> points(static_cast<size_t>(n));
        PolilineaToRP(w.o, points.data(), n, 1);
        const Frame f = Frame::Di(w.o.fissa);
        SottoBlocco(ctx, "RTextBorder");
        SaveGIFInt(ctx, "TI", tie.codice);
        for (int32_t k = 0; k < n; ++k) {
            // The shift EsportaGIF_Ridotto applies to the fill does not reach a label fetched
            // here. With an origin of (100, 50), a point at (130, 70) is written as (30, 20).
            Vettore3 p = f.Mondo(points[static_cast<size_t>(k)]);
            // The label's own record is moved by the export's origin in the first module only.
            if (ctx.HM == 1) p = {p.x - ctx.origine[0], p.y - ctx.origine[1], p.z};
            const double xy[2] = {p.x, p.y};
            SaveGIFRow(ctx, kRigaInteroReali, "pt", k + 1, nullptr, 0, xy, nullptr, nullptr, 2);
        }
        SaveGIFKey(ctx, ">>");
    }
}

void EsportaGIF_WriteFill(RecordModulo* module, ContestoGIF& ctx, OggettoEspanso& fill) {
    uint8_t* p = fill.fissa;
    const uint8_t ft = p[kOffRiempimentoModo];
    const Frame f = Frame::Di(p);
    // Any mode other than lines is headed as solid, while "FT" still carries the stored value.
    // Fill_DXF has already turned block and graded fills into plain ones.
    Testa(ctx, ft == kFillLinee ? "FILL  !!! Lines" : "FILL  !!! Solid", fill.layer);
    Punto(ctx, "xo", "yo", f.O);
    SaveGIFReal(ctx, "xy", f.Theta());
    if (ft == kFillLinee) SaveGIFReal(ctx, "ms", Rd(p, kOffRiempimentoScala));
    SaveGIFInt(ctx, "FM", p[kOffRiempimentoBordo]);
    SaveGIFInt(ctx, "FT", ft);
    SaveGIFInt(ctx, "FL", p[kOffRiempimentoModoOggetto]);
    EsportaGIF_WriteElemFI(ctx, fill);
    EsportaGIF_WriteFIHatchLine(ctx, fill);
    EsportaGIF_WriteFIBorderText(module, ctx, fill);
    // A negative reference suppresses the inline style; zero lets it through, which is how the
    // grey that Fill_DXF sets for a block fill gets written.
    if (RdI(p, kOffFillRifColore) >= 0) StileOggettoGIF(ctx, kIndiceColore, p + kOffFillColore);
    if (RdI(p, kOffFillRifStile) >= 0) StileOggettoGIF(ctx, kIndiceRiempimento, p + kOffFillStile);
    for (int32_t i = 1; i <= fill.numLegami; ++i)
        SaveGIFInt(ctx, "TI", LegameOggetto(fill, i).codice);
}
