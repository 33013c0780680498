// Points of the reduced exchange kind, which has no point record: the symbol of a point's style
// drawn as strokes, circles, squares and solid fills, and the builders of the small pieces (line,
// arc, turned rectangle, polyline, solid polygon) that points and dimensions are made of.
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/exchange/reduced_common.h"
#include "cad/engine/exchange/reduced_records.h"
#include "cad/engine/geometry/transform.h"

using namespace ridotto;

namespace {

// Each piece is a temporary object of the program's own types: Pezzo places it in the parent's
// frame with a colour and line style, the caller stores its sizes, and the reducer of its type
// turns it into records. Solid shapes instead become the boundary of a work fill. Punto_DXF_FS
// reads a point's style, sets up one Marca with the colour and line style its strokes share, and
// composes the symbol from its methods. Ruota works on the matrix that Pezzo has copied, so it
// must come after it.
constexpr int32_t kOffPuntoColore = 120;
constexpr int32_t kOffPuntoStile = 128;
constexpr double kLatoPunto = 0.0003; // the dot: a fixed stroke, whatever the point's size
constexpr double kSeno45 = 0.7071;
constexpr int32_t kOffFillRifColore = 120;
constexpr int32_t kOffFillRifStile = 124;
constexpr int32_t kOffFillColore = 128;

// A piece of the type in the parent's frame: the parent's layer and axes, origin O + M (x, y, 0),
// both style references 0 and the given own colour and line style.
void Pezzo(OggettoEspanso& o, const OggettoEspanso& parent, const RecordStileColore& colour,
           const RecordStileLinea* style, double x, double y) {
    o.layer = parent.layer;
    const Frame f = Frame::Di(parent.fissa);
    const Vettore3 origin = f.Mondo(x, y, 0);
    std::memcpy(o.fissa + kOffOrigine, &origin, 24);
    std::memcpy(o.fissa + kOffMatrice, f.M.m, 72);
    const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
    std::memcpy(o.fissa + layout->slot[kIndiceColore], &colour, sizeof colour);
    if (style) std::memcpy(o.fissa + layout->slot[kIndiceLinea], style, sizeof *style);
}

// Turns the piece's axes by angle about their own z axis.
void Ruota(OggettoEspanso& o, double angle) {
    MatriceRotazione M, R;
    std::memcpy(M.m, o.fissa + kOffMatrice, 72);
    MatRotazLA(R, angle, 1);
    // R is the right-hand factor, so the turn is about the piece's own z axis and not the
    // module's. The origin is left alone, which makes it the pivot.
    const MatriceRotazione W = ProdottoMatrici(M, R);
    std::memcpy(o.fissa + kOffMatrice, W.m, 72);
}

// The solid fill of the builders, with the piece as its single boundary record.
void FillPieno(ContestoGIF& ctx, const OggettoEspanso& boundary, const RecordStileColore& colour) {
    Lavoro fill(kTipoRiempimento);
    fill.o.layer = boundary.layer;
    MatriceRotazione I;
    MatRotazN(I, 1);
    std::memcpy(fill.o.fissa + kOffMatrice, I.m, 72);
    Wr(fill.o.fissa, kOffRiempimentoScala, 1.0);
    fill.o.fissa[kOffRiempimentoModo] = 1;
    WrI(fill.o.fissa, kOffFillRifColore, 0);
    WrI(fill.o.fissa, kOffFillRifStile, -1);
    std::memcpy(fill.o.fissa + kOffFillColore, &colour, sizeof colour);
    AggiungiBordoFill(fill.o, boundary);
    Fill_DXF(nullptr, ctx, fill.o);
}

// The polyline through points (x, y) of the parent's frame, starting at the first.
void Poligonale(OggettoEspanso& p, const OggettoEspanso& parent, const RecordStileColore& colour,
                const RecordStileLinea* style, const double (*points)[2], int32_t n, int32_t closed) {
    // The first point is read before n is looked at, so callers must pass at least one.
    Pezzo(p, parent, colour, style, points[0][0], points[0][1]);
    p.fissa[kOffPolilineaChiusa] = static_cast<uint8_t>(closed);
    std::vector<Vettore3> rel(static_cast<size_t>(n));
    // Points become offsets from the first, which is the piece's origin: (2, 1), (5, 1), (5, 4)
    // give (0, 0), (3, 0), (3, 3).
    for (int32_t i = 0; i < n; ++i)
        rel[static_cast<size_t>(i)] = {points[i][0] - points[0][0], points[i][1] - points[0][1], 0};
    // n points make n - 1 sides; closing is left to the flag set above. A single point gets no
    // elements.
    if (n > 1) PolilineaDaPunti(p, rel.data(), 0, n - 1);
}

} // namespace

void Segmento_DXF(ContestoGIF& ctx, const OggettoEspanso& parent, const RecordStileColore& colour,
                  const RecordStileLinea& style, double x1, double y1, double x2, double y2) {
    Lavoro l(kTipoRetta);
    Pezzo(l.o, parent, colour, &style, x1, y1);
    // The end is stored relative to the start, as EsportaGIF_WriteLine reads it: (1, 2) to (4, 6)
    // gives origin (1, 2) and offset (3, 4).
    Wr(l.o.fissa, 96, x2 - x1);
    Wr(l.o.fissa, 104, y2 - y1);
    Retta_DXF(ctx, l.o);
}

void Arco_DXF(ContestoGIF& ctx, const OggettoEspanso& parent, const RecordStileColore& colour,
              const RecordStileLinea& style, double x, double y, double rc, double an, double da) {
    Lavoro a(kTipoArcoCerchio);
    Pezzo(a.o, parent, colour, &style, x, y);
    Wr(a.o.fissa, 96, rc);
    Wr(a.o.fissa, 104, an);
    Wr(a.o.fissa, 112, da);
    ArcoCerchio_DXF(ctx, a.o);
}

void RettangoloRuotato_DXF(ContestoGIF& ctx, const OggettoEspanso& parent, const RecordStileColore& colour,
                           const RecordStileLinea& style, double x, double y, double angle, double bx,
                           double by) {
    Lavoro r(kTipoRettangolo);
    Pezzo(r.o, parent, colour, &style, x, y);
    // (x, y) is the corner about which the rectangle turns, not its centre; the sides then run
    // along the turned axes.
    Ruota(r.o, angle);
    Wr(r.o.fissa, 96, bx);
    Wr(r.o.fissa, 104, by);
    Rettangolo_DXF(ctx, r.o);
}

void PoligonaleChiusa_DXF(ContestoGIF& ctx, const OggettoEspanso& parent, const RecordStileColore& colour,
                          const RecordStileLinea& style, const double (*points)[2], int32_t n,
                          int32_t closed) {
    if (n < 1) return;
    Lavoro p(kTipoPolilinea);
    Poligonale(p.o, parent, colour, &style, points, n, closed);
    Polilinea_DXF(ctx, p.o);
}

void PoligonoPieno_DXF(ContestoGIF& ctx, const OggettoEspanso& parent, const RecordStileColore& colour,
                       const double (*points)[2], int32_t n) {
    if (n < 1) return;
    Lavoro p(kTipoPolilinea);
    // The boundary gets an empty colour and no line style, as it is not written as an outline of
    // its own; the colour goes to the fill.
    const RecordStileColore none{};
    Poligonale(p.o, parent, none, nullptr, points, n, 1);
    FillPieno(ctx, p.o, colour);
}

// ---- point marks ---------------------------------------------------------------------------------

namespace {

struct Marca {
    ContestoGIF& ctx;
    const OggettoEspanso& point;
    RecordStileColore colour;
    RecordStileLinea style;

    // a and b are the full extents of a stroke centred on the point: Tratto(4, 0) runs from (-2,
    // 0) to (2, 0).
    void Tratto(double a, double b) { Segmento_DXF(ctx, point, colour, style, -a / 2, -b / 2, a / 2, b / 2); }
    void Piu(double s) {
        Tratto(s, 0);
        Tratto(0, s);
    }
    void Croce(double s) {
        // Scaling by the sine keeps the diagonal strokes as long as those of Piu: s = 10 gives h =
        // 7.071 and a length of about 10.
        const double h = kSeno45 * s;
        Tratto(h, h);
        Tratto(-h, h);
    }
    void Cerchio(double r, bool filled) {
        Lavoro c(kTipoCerchio);
        Pezzo(c.o, point, colour, &style, 0, 0);
        Wr(c.o.fissa, 96, r);
        Cerchio_DXF(ctx, c.o);
        if (!filled) return;
        // The boundary is a fresh circle, since Cerchio_DXF takes its object non-const and may
        // have changed the first; it carries no line style.
        Lavoro b(kTipoCerchio);
        Pezzo(b.o, point, colour, nullptr, 0, 0);
        Wr(b.o.fissa, 96, r);
        FillPieno(ctx, b.o, colour);
    }
    void Quadrato(double a, double t, bool filled) {
        // The square is centred on the point: its corner lies at minus half the turned diagonal.
        const double x = -(a / 2) * std::cos(t) + (a / 2) * std::sin(t);
        // With a = 2 the corner is (-1, -1) at t = 0 and about (0, -1.414) at 45 degrees, where
        // the square stands on its tip.
        const double y = -(a / 2) * std::sin(t) - (a / 2) * std::cos(t);
        RettangoloRuotato_DXF(ctx, point, colour, style, x, y, t, a, a);
        if (!filled) return;
        Lavoro r(kTipoRettangolo);
        Pezzo(r.o, point, colour, nullptr, x, y);
        Ruota(r.o, t);
        Wr(r.o.fissa, 96, a);
        Wr(r.o.fissa, 104, a);
        FillPieno(ctx, r.o, colour);
    }
};

} // namespace

void Punto_DXF_FS(ContestoGIF& ctx, const OggettoEspanso& point) {
    RecordStilePunto ps;
    std::memcpy(&ps, point.fissa + kOffPuntoStile, sizeof ps);
    const double D = ps.dm * Rd(point.fissa, kOffPuntoFattore);
    // Both sizes are percentages of D: 50 with D = 4 gives 2. The stroke width also grows with D:
    // a style value of 100 gives 0.05 D, here 0.2.
    const double S1 = ps.F1 * D / 100;
    const double S2 = ps.F2 * D / 100;
    const double w = ps.FS * 0.0005 * D;
    if (ps.TY < 1 || ps.TY > 15) {
        SaltaDatoRidotto(ctx);
        return;
    }
    Marca m{ctx, point, {}, {}};
    std::memcpy(&m.colour, point.fissa + kOffPuntoColore, sizeof m.colour);
    InitStileLinea(m.style);
    m.style.LC = 2;
    m.style.LJ = 3;
    m.style.sp = w;
    if (ps.MD & 1) m.style.MD |= 1;
    if (w != 0) m.style.MD |= 8;
    const bool filled = (ps.MD & 2) != 0;

    int32_t main = ps.TY;
    // Symbols 7 to 15 are one of 4 to 6 with an inner mark drawn first: dot, plus or cross. Symbol
    // 11 draws a plus of size S2, then continues as 5, a square of size S1. After this step main
    // lies between 1 and 6.
    if (main >= 7 && main <= 9) {
        m.Tratto(kLatoPunto, 0);
        main -= 3;
    } else if (main >= 10 && main <= 12) {
        m.Piu(S2);
        main -= 6;
    } else if (main >= 13) {
        m.Croce(S2);
        main -= 9;
    }
    switch (main) {
    case 1:
        m.Tratto(kLatoPunto, 0);
        break;
    case 2:
        m.Piu(S1);
        break;
    case 3:
        m.Croce(S1);
        break;
    case 4:
        m.Cerchio(S1 / 2, filled);
        break;
    case 5:
        m.Quadrato(S1, 0, filled);
        break;
    case 6:
        m.Quadrato(S1, std::atan(1.0), filled);
        break;
    default:
        break;
    }
}
