/*
 * Breaks a dimension into straight segments and arcs in its own frame: the extension lines at the
 * measured points, and the dimension lines with their gaps and outer extensions. Two walks take
 * the points in order, place the pieces by dimension kind and pass them to Segmento or Arco, which
 * tell the observer and then draw if there is a view record. Gaps and lengths are hundredths of
 * the style size D, signed by the direction of the span. There is one shared observer, so
 * QuotaTratti installs its sink for its two walks and then puts the previous one back.
 */
#include "cad/engine/render/dimension_lines.h"

#include <cmath>
#include <initializer_list>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/database/view_styles.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/render/dimension_drawing.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/dimension_parts.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/line_widths.h"
#include "cad/engine/render/pen_state.h"

namespace {

using namespace quota_parti;


// ME bits of an extension-line group.
constexpr uint8_t kParteOltre = 1;
constexpr uint8_t kParteVerso = 2;
constexpr uint8_t kLunghezzaAutomatica = 4;
// L1 bits of the dimension line.
constexpr uint8_t kEstensioneIniziale = 1;
constexpr uint8_t kTrattoMedio = 2;
constexpr uint8_t kEstensioneFinale = 4;

// Told of pieces during normal drawing too, not just from QuotaTratti; an unset callback leaves
// out that kind of piece.
OsservatoreLineeQuota g_observer;

// The walks below also run without a view record (grc null), to hand the segments and arcs they
// would draw to the observer alone: nothing is drawn, no pen is made, and every element passes.
bool Fermato(const uint8_t* grc) {
    return grc && grc::Stopped(grc);
}

// Points that are not numbers come from damaged data: such a part is skipped.
bool Finiti(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Every straight piece passes here. The observer gets coordinates in the dimension's frame, since
// origin and matrix are handed on to QuotaLinea. The finite test comes first, so neither receives
// NaN or infinity.
void Segmento(uint8_t* grc, const DatiQuota& q, double x1, double y1, double x2, double y2) {
    if (Fermato(grc) || !Finiti({x1, y1, x2, y2})) return;
    if (g_observer.linea) g_observer.linea(g_observer.context, x1, y1, x2, y2);
    if (grc) QuotaLinea(grc, q.origine, q.matrice, x1, y1, x2, y2);
}

void Arco(uint8_t* grc, const DatiQuota& q, double radius, double start, double sweep) {
    if (Fermato(grc) || !Finiti({radius, start, sweep})) return;
    if (g_observer.arco) g_observer.arco(g_observer.context, radius, start, sweep);
    if (grc) QuotaArco(grc, q.origine, q.matrice, radius, start, sweep);
}

// Style lengths are percentages of D: with D = 250 a gap of 4 becomes 4 * 2.5 = 10. The sign lets
// the same formulas serve spans that run backwards.
double Passo(const DatiQuota& q, double sign) {
    return q.D() / 100 * Segno(sign);
}

// The gaps of the extension-line groups: R1 before the line, R2 after it.
double R1(const DatiQuota& q, int32_t k) {
    // k counts groups from 1 while SG counts from 0.
    return q.stile.SG[k - 1].R[0];
}
double R2(const DatiQuota& q, int32_t k) {
    return q.stile.SG[k - 1].R[1];
}

void TrattoMedio(uint8_t* grc, const DatiQuota& q, int32_t p, int32_t k, double x, double y, double vx, double vy,
                 double length, double sign) {
    if ((q.stile.L1 & kTrattoMedio) == 0) return;
    const double g = Passo(q, sign);
    // The start gap is the one after group p, the end gap the one before group k. With g = 1, R2 =
    // 2 and R1 = 3, a length of 50 is drawn from 2 to 47; with length -50 and g = -1, from -2 to
    // -47.
    const double a = R2(q, p) * g;
    const double b = length - R1(q, k) * g;
    Segmento(grc, q, x + a * vx, y + a * vy, x + b * vx, y + b * vy);
}

void ArcoMedio(uint8_t* grc, const DatiQuota& q, int32_t p, int32_t k, double x, double y, double sweep,
               double sign) {
    if ((q.stile.L1 & kTrattoMedio) == 0) return;
    const double e = std::hypot(x, y);
    double start = std::atan2(y, x);
    // Gaps are lengths along the arc, so dividing by the radius e turns them into radians: at e =
    // 50 and g = 1, gaps of 2 and 3 move the start by 0.04 and shorten the sweep by 0.1. A zero
    // radius skips the division.
    if (e > 0) {
        const double g = Passo(q, sign);
        start += R2(q, p) * g / e;
        sweep -= (R2(q, p) + R1(q, k)) * g / e;
    }
    Arco(grc, q, e, start, sweep);
}

// The initial extension at P along -u (after the gap R1 of the first group) and the final one at
// P along +u (after the gap R2 of the last group), g the signed step of the span.
void EstensioneIniziale(uint8_t* grc, const DatiQuota& q, double px, double py, double ux, double uy, double g) {
    if ((q.stile.L1 & kEstensioneIniziale) == 0) return;
    // With positive style values the piece stays outside the span in either direction: for a span
    // from x = 40 to 10, g is negative and the subtraction leads toward larger x.
    const double a = R1(q, 1) * g, b = q.stile.L3 * g;
    Segmento(grc, q, px - a * ux, py - a * uy, px - b * ux, py - b * uy);
}
void EstensioneFinale(uint8_t* grc, const DatiQuota& q, double px, double py, double ux, double uy, double g) {
    if ((q.stile.L1 & kEstensioneFinale) == 0) return;
    const double a = R2(q, 3) * g, b = q.stile.L4 * g;
    Segmento(grc, q, px + a * ux, py + a * uy, px + b * ux, py + b * uy);
}

// One extension line of group k: base B on the dimension line, unit normal w toward the point,
// signed distance d of the point. The baseline kinds never give their first line the automatic
// length.
void LineaEstensione(uint8_t* grc, const DatiQuota& q, int32_t k, double bx, double by, double wx, double wy,
                     double d, bool automatic) {
    if (Fermato(grc)) return;
    const GruppoLineeQuota& group = q.stile.SG[k - 1];
    const double g = Passo(q, d);
    PennaLinea pen;
    // Colour, style and pen concern the view record alone, so a walk for the observer leaves them
    // out. The pen is made after the style is set and is deleted at the end under the same
    // condition.
    if (grc) {
        if (grc::Int(grc, kGRCModoColore) == kColoriOggetto)
            SetColoreGRC(grc, RecordStileColore{group.C1, group.C2});
        RecordStileLinea linea;
        InitStileLinea(linea);
        linea.MD = static_cast<uint8_t>(kContornoPieno | (q.stile.MD & kModoDimensioneCarta));
        linea.sp = SpessoreDaCodice(q.D(), group.L1, 1);
        StileLinea(grc, linea);
        CreatePenLine(grc, pen);
    }
    // This piece leaves the base on the side away from the point.
    if (group.ME & kParteOltre) {
        const double a = group.R[2] * g, b = group.L2 * g;
        Segmento(grc, q, bx - a * wx, by - a * wy, bx - b * wx, by - b * wy);
    }
    if (group.ME & kParteVerso) {
        const double a = group.R[3] * g;
        // The automatic length ends L4 steps from the point: d = -30, g = -1 and L4 = 2 give -32,
        // two units past it. Otherwise the end lies L3 steps from the base, whatever the distance.
        const double b = automatic && (group.ME & kLunghezzaAutomatica) ? d + group.L4 * g : group.L3 * g;
        Segmento(grc, q, bx + a * wx, by + a * wy, bx + b * wx, by + b * wy);
    }
    if (grc) DeletePenLine(grc, pen);
}

// The extension line of a point of a linear (10, 30) or angular (20) chain.
void EstensioneCatena(uint8_t* grc, const DatiQuota& q, int32_t k, double xp, double yp) {
    if (q.tipo == kQuotaAngolare) {
        const double c = std::cos(yp), s = std::sin(yp);
        // The base lies on the arc of radius ds and the normal points to the centre: ds = 50 and
        // xp = 30 give d = 20, inward; xp = 70 gives -20, so the line runs outward.
        LineaEstensione(grc, q, k, q.ds * c, q.ds * s, -c, -s, q.ds - xp, true);
    } else {
        LineaEstensione(grc, q, k, xp, 0, 0, 1, yp, true);
    }
}

// The sweep of span c of an angular chain: the angle from the previous point reduced to one
// turn, positive or negative by the sign of the point's own angle.
double Apertura(double from, double to) {
    // From 6.0 to 0.5 the raw difference is -5.5; as the end angle is not negative, a turn is
    // added and the sweep is about 0.78, across the zero angle.
    return NormalizzaAngoloSegno(to - from, to >= 0 ? 0 : 1);
}
double Riduci(double angle) {
    return NormalizzaAngoloSegno(angle, angle >= 0 ? 0 : 1);
}

// The element filter's answer for element c of n; false also when it stopped the pass.
bool Passa(uint8_t* grc, int32_t c, int32_t n) {
    if (!grc) return true;
    int32_t draw = 1;
    FiltroElemento(grc, c, n, draw);
    return draw != 0 && !grc::Stopped(grc);
}

// Radius, diameter and leader lines: only the first group's R2 (room for the mark at the start of
// the first segment) stays; every other gap is left out of this drawing.
DatiQuota SenzaSpazi(const DatiQuota& q) {
    DatiQuota r = q;
    // With R1 gone everywhere, the initial extension begins right at its point and the middle
    // piece reaches its full length.
    for (GruppoLineeQuota& group : r.stile.SG)
        group.R[0] = 0;
    r.stile.SG[1].R[1] = 0;
    r.stile.SG[2].R[1] = 0;
    return r;
}

void LineeQuota(uint8_t* grc, const OggettoEspanso& quota, const DatiQuota& q) {
    const int32_t n = q.n;
    if (q.tipo == kQuotaRaggio || q.tipo == kQuotaDiametro) {
        // Both elements, whatever the element filter passes.
        const DatiQuota r = SenzaSpazi(q);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (n < 1 || !PuntoQuota(quota, 1, x1, y1)) return;
        // The step takes the direction from ds to x1: with ds = 50 and x1 = 20 the extension lies
        // beyond 50, and the middle piece runs down to 20.
        const double g = Passo(r, x1 - r.ds);
        EstensioneIniziale(grc, r, r.ds, 0, 1, 0, g);
        TrattoMedio(grc, r, 1, 1, r.ds, 0, 1, 0, x1 - r.ds, x1 - r.ds);
        if (n < 2 || !PuntoQuota(quota, 2, x2, y2)) return;
        // The first leg lies on the x axis, so the second starts at (x1, 0) and y1 plays no part.
        // It bypasses TrattoMedio and must test the style bit itself.
        if (r.stile.L1 & kTrattoMedio) Segmento(grc, r, x1, 0, x2, y2);
        return;
    }
    if (q.tipo == kQuotaDirettrice) {
        const DatiQuota r = SenzaSpazi(q);
        double xa = 0, ya = 0;
        for (int32_t c = 1; c <= n; ++c) {
            if (Fermato(grc)) return;
            double x = 0, y = 0;
            if (!PuntoQuota(quota, c, x, y)) return;
            const double xPrima = xa, yPrima = ya;
            // Taken over before the filter is asked, so a skipped element still serves as the
            // start of the next one.
            xa = x, ya = y;
            if (!Passa(grc, c, n)) continue;
            if (c == 1) {
                const double a = std::atan2(y, x);
                const double ux = std::cos(a), uy = std::sin(a);
                EstensioneIniziale(grc, r, 0, 0, ux, uy, Passo(r, 1));
                TrattoMedio(grc, r, 1, 1, 0, 0, ux, uy, std::hypot(x, y), 1);
            } else if (r.stile.L1 & kTrattoMedio) {
                Segmento(grc, r, xPrima, yPrima, x, y);
            }
        }
        return;
    }

    double xa = 0, ya = 0;
    for (int32_t c = 1; c <= n; ++c) {
        if (Fermato(grc)) return;
        double xp = 0, yp = 0;
        if (!PuntoQuota(quota, c, xp, yp)) return;
        const double xPrima = xa, yPrima = ya;
        xa = xp, ya = yp;
        if (!Passa(grc, c, n)) continue;
        // The span ending at point c starts at group p and ends at group k. With n = 4 the three
        // spans use groups 1-2, 2-2 and 2-3; with n = 2 the single span uses 1-3.
        const int32_t p = c == 2 ? 1 : 2, k = c == n ? 3 : 2;
        switch (q.tipo) {
        case kQuotaLineare:
        case kQuotaCoordinata: {
            if (c < 2) break;
            const double span = xp - xPrima, g = Passo(q, span);
            if (c == 2) EstensioneIniziale(grc, q, xPrima, 0, 1, 0, g);
            TrattoMedio(grc, q, p, k, xPrima, 0, 1, 0, span, span);
            if (c == n) EstensioneFinale(grc, q, xp, 0, 1, 0, g);
            break;
        }
        case kQuotaAngolare: {
            if (c < 2) break;
            const double sweep = Apertura(yPrima, yp), g = Passo(q, sweep);
            // (-sin, cos) is the tangent toward growing angles. Both extensions are straight
            // pieces along it, not arcs, and a negative sweep turns them round through g.
            if (c == 2)
                EstensioneIniziale(grc, q, q.ds * std::cos(yPrima), q.ds * std::sin(yPrima), -std::sin(yPrima),
                                   std::cos(yPrima), g);
            ArcoMedio(grc, q, p, k, q.ds * std::cos(yPrima), q.ds * std::sin(yPrima), sweep, sweep);
            if (c == n)
                EstensioneFinale(grc, q, q.ds * std::cos(yp), q.ds * std::sin(yp), -std::sin(yp), std::cos(yp), g);
            break;
        }
        case kQuotaLineareBase: {
            // Each point has a whole line of its own from 0 to xp, so groups 1 and 3 bound it and
            // both extensions belong to it. With a base step of 8 the third line lies at 16, or at
            // -16 when reversed.
            double y0 = (c - 1) * q.PassoBase();
            if (q.rovesciata) y0 = -y0;
            const double g = Passo(q, xp);
            EstensioneIniziale(grc, q, 0, y0, 1, 0, g);
            TrattoMedio(grc, q, 1, 3, 0, y0, 1, 0, xp, xp);
            EstensioneFinale(grc, q, xp, y0, 1, 0, g);
            break;
        }
        case kQuotaAngolareBase: {
            const double R = q.ds + (c - 1) * q.PassoBase();
            // Only the sweep needs reducing; the end point and its tangent can use yp itself, as
            // whole turns do not change sine and cosine.
            const double w = Riduci(yp), g = Passo(q, w);
            EstensioneIniziale(grc, q, R, 0, 0, 1, g);
            ArcoMedio(grc, q, 1, 3, R, 0, w, w);
            EstensioneFinale(grc, q, R * std::cos(yp), R * std::sin(yp), -std::sin(yp), std::cos(yp), g);
            break;
        }
        default:
            return;
        }
    }
}

void LineeEstensione(uint8_t* grc, const OggettoEspanso& quota, const DatiQuota& q) {
    if (q.tipo == kQuotaRaggio || q.tipo == kQuotaDiametro || q.tipo == kQuotaDirettrice) return;
    const int32_t n = q.n;
    double xa = 0, ya = 0;
    for (int32_t c = 1; c <= n; ++c) {
        if (Fermato(grc)) return;
        double xp = 0, yp = 0;
        if (!PuntoQuota(quota, c, xp, yp)) return;
        const double xPrima = xa, yPrima = ya;
        xa = xp, ya = yp;
        if (!Passa(grc, c, n)) continue;
        switch (q.tipo) {
        case kQuotaLineare:
        case kQuotaAngolare:
            if (c < 2) break;
            // Element 2 also draws the line of point 1, so a chain of one point has no extension
            // lines, and a filter that drops element 2 drops both.
            if (c == 2) EstensioneCatena(grc, q, 1, xPrima, yPrima);
            EstensioneCatena(grc, q, c < n ? 2 : 3, xp, yp);
            break;
        case kQuotaCoordinata:
            // Each point stands alone here, and the test for the first comes before that for the
            // last: a single point uses group 1.
            LineaEstensione(grc, q, c == 1 ? 1 : c == n ? 3 : 2, xp, 0, 0, 1, yp, true);
            break;
        case kQuotaLineareBase: {
            double y0 = (c - 1) * q.PassoBase();
            if (q.rovesciata) y0 = -y0;
            // The distance -y0 leads from a stacked line back toward the x axis. As the length is
            // not automatic, only its sign counts and L3 sets the end.
            LineaEstensione(grc, q, 1, 0, y0, 0, 1, -y0, false);
            LineaEstensione(grc, q, 3, xp, y0, 0, 1, yp - y0, true);
            break;
        }
        case kQuotaAngolareBase: {
            const double R = q.ds + (c - 1) * q.PassoBase();
            LineaEstensione(grc, q, 1, R, 0, -1, 0, R, false);
            const double cs = std::cos(yp), sn = std::sin(yp);
            LineaEstensione(grc, q, 3, R * cs, R * sn, -cs, -sn, R - xp, true);
            break;
        }
        default:
            return;
        }
    }
}

} // namespace

OsservatoreLineeQuota SetOsservatoreLineeQuota(const OsservatoreLineeQuota& observer) {
    const OsservatoreLineeQuota before = g_observer;
    g_observer = observer;
    return before;
}

void QuotaTrattoIntermedio(uint8_t* grc, int32_t p, const uint8_t* fissa, int32_t q, double x, double y,
                           double vx, double vy, double length, double sign) {
    // Group numbers index SG, so values outside 1 to 3 are refused before anything is read.
    if (!fissa || p < 1 || p > 3 || q < 1 || q > 3) return;
    DatiQuota d;
    d.Leggi(fissa);
    TrattoMedio(grc, d, p, q, x, y, vx, vy, length, sign);
}

void QuotaArcoIntermedio(uint8_t* grc, int32_t p, const uint8_t* fissa, int32_t q, double x, double y,
                         double sweep, double sign) {
    if (!fissa || p < 1 || p > 3 || q < 1 || q > 3) return;
    DatiQuota d;
    d.Leggi(fissa);
    ArcoMedio(grc, d, p, q, x, y, sweep, sign);
}

void QuotaLineeEstensione(uint8_t* grc, OggettoEspanso& quota) {
    DatiQuota q;
    // No pen is made here: the groups differ in colour and width, so LineaEstensione makes one for
    // each line.
    if (q.Leggi(quota)) LineeEstensione(grc, quota, q);
}

void QuotaLineeQuota(uint8_t* grc, OggettoEspanso& quota) {
    DatiQuota q;
    if (!q.Leggi(quota)) return;
    if (grc::Int(grc, kGRCModoColore) == kColoriOggetto) SetColoreGRC(grc, RecordStileColore{q.stile.L8, q.stile.L9});
    RecordStileLinea linea;
    InitStileLinea(linea);
    linea.MD = static_cast<uint8_t>(kContornoPieno | (q.stile.MD & kModoDimensioneCarta));
    linea.LC = static_cast<uint8_t>(q.stile.L7);
    linea.sp = SpessoreDaCodice(q.D(), q.stile.L2, 1);
    StileLinea(grc, linea);
    PennaLinea pen;
    // One pen serves the whole walk, since the dimension lines share a single style, unlike the
    // extension lines.
    CreatePenLine(grc, pen);
    LineeQuota(grc, quota, q);
    DeletePenLine(grc, pen);
}

void QuotaTratti(const OggettoEspanso& quota, const OsservatoreLineeQuota& sink) {
    DatiQuota q;
    if (!q.Leggi(quota)) return;
    // Installed only once the data has been read, so an unreadable dimension leaves the observer
    // as it was. The sink receives the extension lines first, then the dimension lines, as in
    // Quota.
    const OsservatoreLineeQuota before = SetOsservatoreLineeQuota(sink);
    LineeEstensione(nullptr, quota, q);
    LineeQuota(nullptr, quota, q);
    SetOsservatoreLineeQuota(before);
}
