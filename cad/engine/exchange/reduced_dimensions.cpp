// Dimensions of the reduced exchange kind, which has no dimension record: extension lines,
// dimension lines, end marks and texts written as LINE, CIRCLEARC, POLYLINE, FILL and RTEXT
// records built in the dimension's frame.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/exchange/reduced_common.h"
#include "cad/engine/exchange/reduced_records.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/render/dimension_parts.h"
#include "cad/engine/render/dimension_texts.h"
#include "cad/engine/render/line_widths.h"

using namespace ridotto;

namespace {

// Byte offset, in the dimension's fixed part, of a double that scales both the style's dm and the
// factor of every text.
constexpr int32_t kOffQuotaFattore = 104;

enum Kind : int32_t {
    kLineare = 10,
    kAngolare = 20,
    kCoordinata = 30,
    kRaggio = 40,
    kDiametro = 50,
    kDirettrice = 60,
    kLineareBase = 70,
    kAngolareBase = 80
};

// Accepts exactly the eight values of Kind, which are consecutive multiples of ten: 70 passes, 75
// fails on the remainder and 90 on the range. A new kind has to keep this pattern or change the
// test.
bool TipoNoto(int32_t tq) {
    return tq >= kLineare && tq <= kAngolareBase && tq % 10 == 0;
}

// Zero counts as positive, so a length scaled by this sign never collapses to nothing.
double Segno(double v) {
    return v < 0 ? -1.0 : 1.0;
}

// An angle difference within one turn, on the side the governing angle gives.
double Riduci(double sweep, double governing) {
    // The sign that decides the side comes from the governing angle, not from the difference being
    // reduced; a governing angle of zero takes the positive side.
    return NormalizzaAngoloSegno(sweep, governing >= 0 ? 0 : 1);
}

// All coordinates are in the dimension's own frame. The same type serves the extension lines
// (piedi) and the places where marks go (marche); for a radius, diameter or leader only the mark
// fields carry meaning.
struct Piede {
    // Used as SG[E - 1], so it must stay within 1 to 3.
    int32_t E;     // extension-line entry 1..3
    double x, y;   // the foot
    double wx, wy; // unit direction of its extension line
    // Signed: foot + delta * w is the measured point, and side holds the sign of delta.
    double delta;  // from the foot to the measured point along w
    double side;
    bool base;    // the base foot of a baseline kind
    double alpha; // direction of its marks
    double sigma; // sign of the piece its marks belong to
};

// One stretch of dimension line. L is signed, and sigma repeats its sign so that clearances and
// overshoots follow the way the piece runs. For an arc the centre is the frame's origin, the
// radius is the distance of (x0, y0) from it, and ux, uy are unused.
struct Tratto {
    int32_t a, b;  // entries of its start and end
    double x0, y0; // start
    double ux, uy; // direction (straight)
    double L;      // length, or sweep of an arc
    double sigma;
    bool arco;
    bool senzaGiochi; // both clearances 0
    bool senzaFine;   // end clearance 0
    bool primo, ultimo;
};

// The dimension's geometry worked out once, for the four writers to read. It keeps a reference to
// the object, which must outlive it, but copies the style, so a later change to the object's style
// does not reach s or D.
struct Quota {
    const OggettoEspanso& o;
    RecordStileQuota s{};
    int32_t tq = 0;
    int32_t n = 0;
    double ds = 0, D = 0;
    bool specchio = false;
    std::vector<double> xp, yp; // 1-based
    std::vector<Piede> piedi, marche;
    std::vector<Tratto> tratti;

    explicit Quota(const OggettoEspanso& q) : o(q) {
        std::memcpy(&s, q.fissa + quota_parti::kOffStile, sizeof s);
        tq = q.fissa[quota_parti::kOffTipo];
        specchio = (q.fissa[quota_parti::kOffFlag] & quota_parti::kRovesciata) != 0;
        ds = Rd(q.fissa, quota_parti::kOffDistanza);
        D = s.dm;
        // A negative count would turn into a huge size in the casts below.
        const int32_t count = std::max(0, NumeroElementiLista(q));
        xp.assign(static_cast<size_t>(count) + 1, 0);
        yp.assign(static_cast<size_t>(count) + 1, 0);
        for (int32_t i = 1; i <= count; ++i) {
            // Reading stops at the first point that cannot be had, so n counts only the unbroken
            // run of good points from 1.
            if (!quota_parti::PuntoQuota(q, i, xp[static_cast<size_t>(i)], yp[static_cast<size_t>(i)])) break;
            n = i;
        }
        // Has to come last, since it reads tq, ds, D, specchio, n and the points set above.
        Costruisci();
    }
    double X(int32_t i) const { return xp[static_cast<size_t>(i)]; }
    double Y(int32_t i) const { return yp[static_cast<size_t>(i)]; }
    // The last point is tested first, so a lone point gets entry 3, not 1. With four points the
    // entries are 1, 2, 2, 3.
    int32_t Entry(int32_t i) const { return i == n ? 3 : i == 1 ? 1 : 2; }

    // Fills piedi, marche and tratti according to the kind. Without points all three stay empty
    // and nothing is drawn.
    void Costruisci() {
        if (n < 1) return;
        switch (tq) {
        case kLineare:
        case kCoordinata:
            for (int32_t i = 1; i <= n; ++i) {
                if (tq == kLineare && n < 2) break;
                const double sigma = Segno(X(std::max(i, 2)) - X(std::max(i, 2) - 1));
                Piede p{Entry(i), X(i),        0,     0, 1,
                        Y(i),     Segno(Y(i)), false, 0, tq == kCoordinata ? Segno(X(i)) : sigma};
                piedi.push_back(p);
            }
            // The direction stays +x and the sign sits in L. Points at x = 0, 50, 30 give L = 50
            // and then L = -20, which runs back from 50 to 30.
            for (int32_t j = 2; j <= n; ++j) {
                const double L = X(j) - X(j - 1);
                tratti.push_back({j == 2 ? 1 : 2, j == n ? 3 : 2, X(j - 1), 0, 1, 0, L, Segno(L), false,
                                  false, false, j == 2, j == n});
            }
            marche = piedi;
            break;
        case kAngolare: {
            std::vector<double> sweep(static_cast<size_t>(n) + 1, 0);
            // Entry j is the sweep from point j - 1 to point j; entries 0 and 1 stay zero and are
            // not read.
            for (int32_t j = 2; j <= n; ++j)
                sweep[static_cast<size_t>(j)] = Riduci(Y(j) - Y(j - 1), Y(j));
            // Feet lie on the circle of radius ds, with w pointing to the centre. With ds = 50 and
            // a point at radius 30, delta is 20 and the line runs inward; at radius 70 delta is
            // -20 and it runs outward. The first foot borrows the sign of the first sweep, having
            // none of its own.
            for (int32_t i = 1; i <= n && n >= 2; ++i) {
                const double c = std::cos(Y(i)), sn = std::sin(Y(i));
                const double d = ds - X(i);
                piedi.push_back({Entry(i), ds * c, ds * sn, -c, -sn, d, Segno(d), false, Y(i) + kPi / 2,
                                 Segno(sweep[static_cast<size_t>(std::max(i, 2))])});
            }
            for (int32_t j = 2; j <= n; ++j) {
                const double sw = sweep[static_cast<size_t>(j)];
                tratti.push_back({j == 2 ? 1 : 2, j == n ? 3 : 2, ds * std::cos(Y(j - 1)),
                                  ds * std::sin(Y(j - 1)), 0, 0, sw, Segno(sw), true, false, false, j == 2,
                                  j == n});
            }
            marche = piedi;
            break;
        }
        case kLineareBase: {
            // L5 is read as a signed byte, so rows can stack to either side, and the reversed flag
            // swaps that side. With D = 2.5 and L5 = 10 the step is 0.5, putting the rows at 0,
            // 0.5 and 1.
            const double step = 0.02 * D * static_cast<int8_t>(s.L5) * (specchio ? -1 : 1);
            for (int32_t i = 1; i <= n; ++i) {
                const double oi = (i - 1) * step;
                const double sigma = Segno(X(i));
                // Each row has its own pair of feet: the base foot at x = 0, whose delta leads
                // back to y = 0, and the foot of point i.
                piedi.push_back({1, 0, oi, 0, 1, -oi, Segno(-oi), true, 0, sigma});
                piedi.push_back({3, X(i), oi, 0, 1, Y(i) - oi, Segno(Y(i) - oi), false, 0, sigma});
                // Every row is a complete dimension line, hence both first and last, with entries
                // 1 and 3 at its ends.
                tratti.push_back({1, 3, 0, oi, 1, 0, X(i), sigma, false, false, false, true, true});
            }
            marche = piedi;
            break;
        }
        case kAngolareBase: {
            const double step = 0.02 * D * static_cast<int8_t>(s.L5);
            for (int32_t i = 1; i <= n; ++i) {
                // Each row is an arc of its own radius starting at angle 0. Its base foot at (R,
                // 0) has delta R, which reaches back to the centre.
                const double R = ds + (i - 1) * step;
                const double sw = Riduci(Y(i), Y(i));
                const double c = std::cos(Y(i)), sn = std::sin(Y(i));
                piedi.push_back({1, R, 0, -1, 0, R, Segno(R), true, kPi / 2, Segno(sw)});
                piedi.push_back(
                    {3, R * c, R * sn, -c, -sn, R - X(i), Segno(R - X(i)), false, Y(i) + kPi / 2, Segno(sw)});
                tratti.push_back({1, 3, R, 0, 0, 0, sw, Segno(sw), true, false, false, true, true});
            }
            marche = piedi;
            break;
        }
        case kRaggio:
        case kDiametro: {
            const double L = X(1) - ds;
            // Runs along the x axis from ds to X(1). It has no end clearance and is not marked
            // last, so it joins a following leg without a gap or an overshoot.
            tratti.push_back({1, 1, ds, 0, 1, 0, L, Segno(L), false, false, true, true, false});
            if (n >= 2) Gamba(X(1), 0, X(2), Y(2));
            marche.push_back({1, ds, 0, 0, 0, 0, 1, false, 0, 1});
            break;
        }
        case kDirettrice: {
            const double L = std::hypot(X(1), Y(1));
            // The leader starts at the origin. When the first point coincides with it, the
            // direction falls back to +x instead of dividing by zero.
            tratti.push_back({1, 1, 0, 0, L > 0 ? X(1) / L : 1, L > 0 ? Y(1) / L : 0, L, 1, false, false,
                              true, true, false});
            for (int32_t j = 2; j <= n; ++j)
                Gamba(X(j - 1), Y(j - 1), X(j), Y(j));
            // The only mark sits at the leader's start and points along its first leg.
            marche.push_back({1, 0, 0, 0, 0, 0, 1, false, std::atan2(Y(1), X(1)), 1});
            break;
        }
        default:
            break;
        }
    }
    // Adds a plain connecting leg: no clearances, and neither first nor last, so only its middle
    // line can be drawn. A leg of zero length takes the direction +x.
    void Gamba(double x0, double y0, double x1, double y1) {
        const double L = std::hypot(x1 - x0, y1 - y0);
        tratti.push_back({1, 1, x0, y0, L > 0 ? (x1 - x0) / L : 1, L > 0 ? (y1 - y0) / L : 0, L, 1, false,
                          true, true, false, false});
    }
};

// The assignment to MD drops whatever the initialiser set there; only bit 1 is then carried over
// from the dimension's style.
RecordStileLinea StileLavoro(const RecordStileQuota& s, double D, int32_t code) {
    RecordStileLinea l;
    InitStileLinea(l);
    l.MD = 8;
    if (s.MD & 1) l.MD |= 1;
    l.sp = SpessoreDaCodice(D, code, 1);
    return l;
}

void Linea(ContestoGIF& ctx, const Quota& q, const RecordStileColore& c, const RecordStileLinea& l, double x1,
           double y1, double x2, double y2) {
    Segmento_DXF(ctx, q.o, c, l, x1, y1, x2, y2);
}

void QuotaEstensioni_DXF(ContestoGIF& ctx, const Quota& q) {
    for (const Piede& p : q.piedi) {
        const GruppoLineeQuota& g = q.s.SG[p.E - 1];
        // Style lengths are hundredths of D, and the sign of side turns them towards the measured
        // point.
        const double k = p.side * q.D / 100;
        const RecordStileLinea l = StileLavoro(q.s, q.D, g.L1);
        const RecordStileColore c{g.C1, g.C2};
        // The piece beyond the foot, on the side away from the measured point.
        if (g.ME & 1)
            Linea(ctx, q, c, l, p.x - k * g.R[2] * p.wx, p.y - k * g.R[2] * p.wy, p.x - k * g.L2 * p.wx,
                  p.y - k * g.L2 * p.wy);
        if (g.ME & 2) {
            // Bit 4 makes the line follow the measured point; otherwise, and for every base foot,
            // it has the fixed length L3. With D = 2.5, L4 = 40 and delta = 10, k is 0.025 and t
            // is 11; with delta = -10 both signs flip and t is -11.
            const double t = ((g.ME & 4) && !p.base) ? p.delta + k * g.L4 : k * g.L3;
            Linea(ctx, q, c, l, p.x + k * g.R[3] * p.wx, p.y + k * g.R[3] * p.wy, p.x + t * p.wx,
                  p.y + t * p.wy);
        }
    }
}

void QuotaLinee_DXF(ContestoGIF& ctx, const Quota& q) {
    RecordStileLinea l = StileLavoro(q.s, q.D, q.s.L2);
    l.LC = static_cast<uint8_t>(q.s.L7);
    const RecordStileColore c{q.s.L8, q.s.L9};
    for (const Tratto& t : q.tratti) {
        const double k = t.sigma * q.D / 100;
        // In each group R[0] is the gap before the foot and R[1] the gap after it, so a piece
        // takes R[1] from its start entry and R[0] from its end entry.
        const double R2 = t.senzaGiochi ? 0 : q.s.SG[t.a - 1].R[1];
        const double R1 = (t.senzaGiochi || t.senzaFine) ? 0 : q.s.SG[t.b - 1].R[0];
        double ux = t.ux, uy = t.uy, bx = t.x0 + t.L * t.ux, by = t.y0 + t.L * t.uy, vx = t.ux, vy = t.uy;
        const double R = std::hypot(t.x0, t.y0);
        const double thA = std::atan2(t.y0, t.x0);
        if (t.arco) {
            // Counter-clockwise tangent at the start; for a negative sweep the sign in k turns the
            // offsets round.
            ux = -std::sin(thA);
            uy = std::cos(thA);
            bx = R * std::cos(thA + t.L);
            by = R * std::sin(thA + t.L);
            vx = -std::sin(thA + t.L);
            vy = std::cos(thA + t.L);
        }
        // Overshoot before the first foot, drawn backwards from the start.
        if (t.primo && (q.s.L1 & 1)) {
            const double r1 = q.s.SG[0].R[0];
            Linea(ctx, q, c, l, t.x0 - k * r1 * ux, t.y0 - k * r1 * uy, t.x0 - k * q.s.L3 * ux,
                  t.y0 - k * q.s.L3 * uy);
        }
        // The piece between the feet, shortened at both ends. With L = 50, k = 0.025 and both gaps
        // 20 it runs from 0.5 to 49.5.
        if (q.s.L1 & 2) {
            // A zero radius is kept apart because the gaps are turned into angles by dividing by
            // R. With R = 50, k = 0.025, gaps of 20 and a sweep of 1, the arc starts 0.01 later
            // and sweeps 0.98.
            if (!t.arco)
                Linea(ctx, q, c, l, t.x0 + k * R2 * ux, t.y0 + k * R2 * uy, t.x0 + (t.L - k * R1) * ux,
                      t.y0 + (t.L - k * R1) * uy);
            else if (R == 0)
                Arco_DXF(ctx, q.o, c, l, 0, 0, R, thA, t.L);
            else
                Arco_DXF(ctx, q.o, c, l, 0, 0, R, thA + k * R2 / R, t.L - k * (R2 + R1) / R);
        }
        if (t.ultimo && (q.s.L1 & 4)) {
            const double r2 = q.s.SG[2].R[1];
            Linea(ctx, q, c, l, bx + k * r2 * vx, by + k * r2 * vy, bx + k * q.s.L4 * vx,
                  by + k * q.s.L4 * vy);
        }
    }
}

// One mark at (x, y) pointing along alpha.
void QuotaMark_DXF_Mark(ContestoGIF& ctx, const OggettoEspanso& quota, double x, double y, double alpha,
                        const SimboloQuota& mk, double S, bool mirrored, const RecordStileColore& c,
                        const RecordStileLinea& l) {
    // Mark sizes are hundredths of S. The caller passes a negative S for a reversed dimension,
    // which negates all four sizes and so turns the mark by half a turn.
    double A = mk.D[0] * S / 100, B = mk.D[1] * S / 100, C = mk.D[2] * S / 100, F = mk.D[3] * S / 100;
    const int32_t type = mk.TY;
    if (type < 1 || type > 9) {
        SaltaDatoRidotto(ctx);
        return;
    }
    // Mirroring reverses the mark along its own direction only. Types 6, 7 and 8 are symmetric
    // about their centre line and need no change.
    if (mirrored) {
        if (type == 1 || type == 2 || type == 5 || type == 9 || type == 3 || type == 4) A = -A;
        if (type == 3 || type == 4) C = -C;
    }
    const double ux = std::cos(alpha), uy = std::sin(alpha), nx = -uy, ny = ux;
    // Room for the largest case: the 16 corners of type 6 plus the repeated first corner.
    double v[17][2];
    int32_t n = 0;
    // Places a corner a units along alpha and b units to its left, measured from the mark's point.
    auto put = [&](double a, double b) {
        v[n][0] = x + a * ux + b * nx;
        v[n][1] = y + a * uy + b * ny;
        ++n;
    };
    bool closed = true;
    switch (type) {
    case 1:
        put(A, -B / 2);
        put(0, 0);
        put(A, B / 2);
        closed = false;
        break;
    case 2:
        put(A, B / 2);
        put(0, 0);
        put(A, -B / 2);
        break;
    case 3:
        put(C, 0);
        put(A, B / 2);
        put(0, 0);
        put(A, -B / 2);
        break;
    case 4:
        put(C, F / 2);
        put(A, B / 2);
        put(0, 0);
        put(A, -B / 2);
        put(C, -F / 2);
        break;
    case 5:
        put(-A / 2, -B / 2);
        put(A / 2, B / 2);
        closed = false;
        break;
    case 6:
        // A circle of diameter A as sixteen corners, 22.5 degrees apart.
        for (int32_t j = 0; j < 16; ++j) {
            v[n][0] = x + (A / 2) * std::cos(alpha + j * kPi / 8);
            v[n][1] = y + (A / 2) * std::sin(alpha + j * kPi / 8);
            ++n;
        }
        break;
    case 7:
        put(-A / 2, -B / 2);
        put(A / 2, -B / 2);
        put(A / 2, B / 2);
        put(-A / 2, B / 2);
        break;
    case 8:
        put(A / 2, 0);
        put(0, B / 2);
        put(-A / 2, 0);
        put(0, -B / 2);
        break;
    case 9:
        put(A, 0);
        put(0, B / 2);
        put(0, -B / 2);
        break;
    default:
        break;
    }
    // Closed outlines repeat their first corner, so n includes it in the calls below.
    if (closed) {
        v[n][0] = v[0][0];
        v[n][1] = v[0][1];
        ++n;
    }
    // Despite the function's name, the last argument 0 is passed for the open types 1 and 5, and 1
    // for closed outlines.
    if (!closed)
        PoligonaleChiusa_DXF(ctx, quota, c, l, v, n, 0);
    else if (mk.MD & 1)
        PoligonoPieno_DXF(ctx, quota, c, v, n);
    else
        PoligonaleChiusa_DXF(ctx, quota, c, l, v, n, 1);
}

void QuotaMarks_DXF(ContestoGIF& ctx, const Quota& q) {
    const bool fixedSide = q.tq == kRaggio || q.tq == kDiametro || q.tq == kDirettrice;
    for (const Piede& p : q.marche) {
        const GruppoLineeQuota& g = q.s.SG[p.E - 1];
        for (int32_t m = 0; m < 2; ++m) {
            const uint8_t flags = m == 0 ? g.M1 : g.M2;
            if ((flags & 1) == 0) continue;
            const SimboloQuota& mk = q.s.MK[m];
            // On pieces that can run backwards, a negative sigma cancels or adds to the flag, so
            // marks keep facing their own piece. A radius, diameter or leader has one fixed mark
            // and obeys the flag alone.
            const bool mirrored = fixedSide ? (flags & 2) != 0 : (((flags & 2) != 0) != (p.sigma < 0));
            const RecordStileLinea l = StileLavoro(q.s, q.D, mk.SP);
            QuotaMark_DXF_Mark(ctx, q.o, p.x, p.y, p.alpha, mk, q.specchio ? -q.D : q.D, mirrored,
                               RecordStileColore{mk.C1, mk.C2}, l);
        }
    }
}

void QuotaTesti_DXF(uint8_t* grc, ContestoGIF& ctx, const Quota& q) {
    if (!grc || q.n < 1) return;
    OggettoEspanso& o = const_cast<OggettoEspanso&>(q.o);
    std::vector<BoxQuota> boxes(static_cast<size_t>(q.n));
    QuotaBox(grc, o, boxes.data());
    const RecordStileTesto& st = q.s.ST;
    RecordStileLinea line;
    InitStileLinea(line);
    line.sp = st.FS * 0.00025 * st.hc;
    if (q.s.MD & 1) line.MD |= 1;
    // The width bit is set only for a non-zero width. FS = 100 and hc = 2 give 0.05.
    if (line.sp != 0) line.MD |= 8;
    const RecordStileColore colour{q.s.Tk, q.s.Tl};
    const Frame f = Frame::Di(q.o.fissa);
    Lavoro w(kTipoScritta);
    w.o.layer = q.o.layer;
    // Linear and angular texts belong to the piece ending at point i, so they start at 2, and a
    // single point yields none. Radius, diameter and leader have one text, at the last point; the
    // other kinds have one per point.
    int32_t first = 1, last = q.n;
    if (q.tq == kLineare || q.tq == kAngolare) first = 2;
    if (q.tq == kRaggio || q.tq == kDiametro || q.tq == kDirettrice) first = q.n;
    for (int32_t i = first; i <= last; ++i) {
        const BoxQuota& b = boxes[static_cast<size_t>(i - 1)];
        const double c = std::cos(b.angolo), sn = std::sin(b.angolo);
        // Turns an offset by the box's angle about the box's own point, giving dimension frame
        // coordinates.
        auto turned = [&](double a, double d, double& x, double& y) {
            x = b.x + a * c - d * sn;
            y = b.y + a * sn + d * c;
        };
        if (q.s.T2 & 2)
            RettangoloRuotato_DXF(ctx, q.o, colour, line, b.x, b.y, b.angolo, b.larghezza, b.altezza);
        for (const ParteTestoQuota& part : b.parti) {
            if (!part.presente || part.lunghezza == 0 || !(st.TY & 8)) continue;
            double x, y;
            turned(part.angoloX, part.angoloY, x, y);
            RettangoloRuotato_DXF(ctx, q.o, colour, line, x, y, b.angolo, part.larghezza, part.altezza);
        }
        for (const ParteTestoQuota& part : b.parti) {
            if (!part.presente || part.lunghezza == 0) continue;
            // The one work object is reused for every part, so each field that varies is written
            // afresh in each round.
            uint8_t* p = w.o.fissa;
            double x, y;
            turned(part.origineX, part.origineY, x, y);
            const Vettore3 origin = f.Mondo(x, y, 0);
            std::memcpy(p + kOffOrigine, &origin, 24);
            MatriceRotazione R;
            MatRotazLA(R, b.angolo, 1);
            const MatriceRotazione W = ProdottoMatrici(f.M, R);
            std::memcpy(p + kOffMatrice, W.m, 72);
            Wr(p, kOffScrittaFattore, Rd(q.o.fissa, kOffQuotaFattore) * part.scala);
            p[kOffScrittaAncora] = 1;
            p[kOffScrittaModo] = 0;
            std::memcpy(p + 120, &colour, sizeof colour);
            RecordStileTesto style = st;
            // The part's frame was already drawn above as a rectangle, so its bit is cleared in
            // the text's copy of the style.
            style.TY &= static_cast<uint8_t>(~8u);
            std::memcpy(p + 128, &style, sizeof style);
            char16_t text[kMaxTestoValoreQuota] = {};
            int32_t len = 0;
            // A part either brings its own characters, cut to the buffer, or has its value
            // formatted from the dimension by number.
            if (part.testo) {
                len = std::min(part.lunghezza, kMaxTestoValoreQuota);
                std::memcpy(text, part.testo, 2 * static_cast<size_t>(len));
            } else {
                QuotaGetBox_vUdMA(q.o.fissa, part.numero, text, len);
            }
            p[kOffScrittaNumCaratteri] = static_cast<uint8_t>(std::clamp(len, 0, kMaxTestoValoreQuota));
            // Clears the whole field first, so a short text keeps no characters of a longer one
            // before it.
            std::memset(p + kOffScrittaTesto, 0, 2 * kMaxCaratteriScritta);
            std::memcpy(p + kOffScrittaTesto, text,
                        2 * static_cast<size_t>(std::clamp(len, 0, kMaxTestoValoreQuota)));
            int32_t written = 0;
            Scritta_DXF(grc, ctx, w.o, written);
        }
    }
}

} // namespace

void Quota_DXF(uint8_t* grc, ContestoGIF& ctx, OggettoEspanso& o) {
    uint8_t* p = o.fissa;
    if (!TipoNoto(p[quota_parti::kOffTipo])) {
        SaltaDatoRidotto(ctx);
        return;
    }
    // A frame seen from below swaps the reversed sense. This has to precede the building of Quota,
    // which reads the flag in its constructor.
    if (Frame::Di(p).M.m[8] < 0) p[quota_parti::kOffFlag] ^= quota_parti::kRovesciata;
    auto* style = reinterpret_cast<RecordStileQuota*>(p + quota_parti::kOffStile);
    const double dm = style->dm;
    // Scaling dm in the object before Quota copies it makes every length given in hundredths of D
    // follow. A dm of 2.5 with a factor of 2 gives D = 5. QuotaBox is handed the same object and
    // must run while the change is in place.
    style->dm = dm * Rd(p, kOffQuotaFattore);
    {
        const Quota q(o);
        QuotaEstensioni_DXF(ctx, q);
        QuotaLinee_DXF(ctx, q);
        QuotaMarks_DXF(ctx, q);
        QuotaTesti_DXF(grc, ctx, q);
    }
    // Puts back the saved number rather than dividing, which is exact and also works for a factor
    // of zero.
    style->dm = dm;
}
