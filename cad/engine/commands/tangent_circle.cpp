/*
 * Finds a circle of given radius touching two curves by working in the plane of W. Pezzi breaks
 * each curve into lines and circles in plane coordinates, Offset gives the carriers on which a
 * centre at distance r must lie, and Incroci crosses them pair by pair. Tocco turns each candidate
 * centre into a contact point on the piece itself or rejects it. The candidate whose contacts lie
 * nearest the picks is carried back to space at the height of the position point.
 */
#include "cad/engine/commands/tangent_circle.h"

#include <cmath>
#include <limits>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/curve_eval.h"

namespace {

struct P2 {
    double x, y;
};
P2 operator+(P2 a, P2 b) {
    return {a.x + b.x, a.y + b.y};
}
P2 operator-(P2 a, P2 b) {
    return {a.x - b.x, a.y - b.y};
}
P2 operator*(double s, P2 a) {
    return {s * a.x, s * a.y};
}
double Dot(P2 a, P2 b) {
    return a.x * b.x + a.y * b.y;
}
double Len(P2 a) {
    return std::hypot(a.x, a.y);
}

// A piece of a curve: a line through a with unit direction u (bounded to [0, length] unless
// infinite), or a circle of centre a and radius r.
struct Pezzo {
    bool cerchio;
    P2 a;
    P2 u;
    double length; // < 0: an unbounded line
    double r;
};

// Carrier of an offset: a line (point, unit direction) or a circle.
struct Portante {
    bool cerchio;
    P2 a, u;
    double r;
};

// Takes the dot products with columns 1 and 2 of W. No origin is subtracted, so the same routine
// serves points and directions.
P2 Piano(const MatriceRotazione& W, const Vettore3& p) {
    return {ElementoMatrice(W, 1, 1) * p.x + ElementoMatrice(W, 2, 1) * p.y + ElementoMatrice(W, 3, 1) * p.z,
            ElementoMatrice(W, 1, 2) * p.x + ElementoMatrice(W, 2, 2) * p.y + ElementoMatrice(W, 3, 2) * p.z};
}

double Normale(const MatriceRotazione& W, const Vettore3& p) {
    return ElementoMatrice(W, 1, 3) * p.x + ElementoMatrice(W, 2, 3) * p.y + ElementoMatrice(W, 3, 3) * p.z;
}

// Undoes Piano and Normale by summing the columns of W weighted by q.x, q.y and h; this relies on
// the columns being orthonormal.
Vettore3 Mondo(const MatriceRotazione& W, P2 q, double h) {
    Vettore3 out{};
    double* o = &out.x;
    for (int32_t row = 1; row <= 3; ++row)
        o[row - 1] = ElementoMatrice(W, row, 1) * q.x + ElementoMatrice(W, row, 2) * q.y +
                     ElementoMatrice(W, row, 3) * h;
    return out;
}

bool Pezzi(const OggettoEspanso& o, const MatriceRotazione& W, std::vector<Pezzo>& out) {
    Vettore3 origin;
    MatriceRotazione M;
    switch (o.tipo) {
    case kTipoRetta: {
        RiferimentoFissa(o.fissa, origin, M);
        Vettore3 v{RealeFissa(o.fissa, 96), RealeFissa(o.fissa, 104), RealeFissa(o.fissa, 112)};
        const P2 a = Piano(W, origin);
        const P2 d = Piano(W, v);
        const double l = Len(d);
        // A line square to the plane projects to a single point and has no direction to offset.
        if (l == 0.0) return false;
        out.push_back({false, a, (1.0 / l) * d, -1.0, 0.0});
        return true;
    }
    case kTipoCerchio:
    case kTipoArcoCerchio:
        RiferimentoFissa(o.fissa, origin, M);
        // An arc is entered as its whole circle; its end angles are not read.
        out.push_back({true, Piano(W, origin), {0, 0}, 0.0, RealeFissa(o.fissa, 96)});
        return true;
    case kTipoQSpline:
    case kTipoCSpline:
    case kTipoArcoEllisse:
    case kTipoEllisse:
    case kTipoRettangolo:
    case kTipoPoligono:
    case kTipoPolilinea: {
        Vettore3* points = nullptr;
        int32_t n = 0;
        PoligonaleMondo(o, points, n);
        for (int32_t i = 0; i + 1 < n; ++i) {
            const P2 a = Piano(W, points[i]);
            const P2 d = Piano(W, points[i + 1]) - a;
            const double l = Len(d);
            // Repeated points, or a segment square to the plane, give zero length and are skipped,
            // which also keeps the division defined.
            if (l > 0.0) out.push_back({false, a, (1.0 / l) * d, l, 0.0});
        }
        if (points) Deallocate(reinterpret_cast<void*&>(points));
        return !out.empty();
    }
    default:
        return false;
    }
}

// The centre of a circle touching a line lies on one of two parallels at distance r. For a circle
// the carriers are concentric: radius 5 with r = 2 gives 7 and 3. Equal radii would shrink the
// second to a point, so it is dropped.
std::vector<Portante> Offset(const Pezzo& p, double r) {
    if (!p.cerchio) {
        const P2 n{-p.u.y, p.u.x};
        return {{false, p.a + r * n, p.u, 0.0}, {false, p.a - r * n, p.u, 0.0}};
    }
    std::vector<Portante> out{{true, p.a, {0, 0}, p.r + r}};
    if (std::fabs(p.r - r) > 0.0) out.push_back({true, p.a, {0, 0}, std::fabs(p.r - r)});
    return out;
}

void Incroci(const Portante& a, const Portante& b, std::vector<P2>& out) {
    if (!a.cerchio && !b.cerchio) {
        // Both directions are unit vectors, so det is the sine of the angle between them and the
        // parallel test does not depend on the drawing's scale.
        const double det = a.u.x * b.u.y - a.u.y * b.u.x;
        if (std::fabs(det) < 1e-14) return;
        const P2 d = b.a - a.a;
        const double t = (d.x * b.u.y - d.y * b.u.x) / det;
        out.push_back(a.a + t * a.u);
        return;
    }
    if (a.cerchio && !b.cerchio) return Incroci(b, a, out);
    if (!a.cerchio) {
        // Line a against circle b.
        const P2 f = a.a - b.a;
        // With a unit direction, the crossings solve t*t + 2*half*t + c = 0; a zero root means the
        // line touches the circle and yields one point.
        const double half = Dot(f, a.u), c = Dot(f, f) - b.r * b.r;
        const double disc = half * half - c;
        if (disc < 0.0) return;
        const double s = std::sqrt(disc);
        out.push_back(a.a + (-half - s) * a.u);
        if (s > 0.0) out.push_back(a.a + (-half + s) * a.u);
        return;
    }
    const P2 d = b.a - a.a;
    const double dist = Len(d);
    // Concentric circles, circles too far apart and one lying inside the other have no crossing to
    // give.
    if (dist == 0.0 || dist > a.r + b.r || dist < std::fabs(a.r - b.r)) return;
    // Distance from a's centre to the chord through both crossings, and h is half that chord.
    // Radii 5 and 5 at distance 6 give along = 36 / 12 = 3 and h = 4.
    const double along = (a.r * a.r - b.r * b.r + dist * dist) / (2.0 * dist);
    // At tangency rounding can push the difference just below zero; the clamp keeps the root from
    // becoming NaN.
    const double h = std::sqrt(std::max(0.0, a.r * a.r - along * along));
    const P2 e = (1.0 / dist) * d, n{-e.y, e.x};
    const P2 m = a.a + along * e;
    out.push_back(m + h * n);
    if (h > 0.0) out.push_back(m - h * n);
}

// The tangency point of a circle centred at c with the piece; false when it falls outside a
// bounded piece or the distance is not the radius.
bool Tocco(const Pezzo& p, P2 c, double r, P2& t) {
    if (p.cerchio) {
        const P2 d = c - p.a;
        const double l = Len(d);
        // A centre on top of the circle's own centre gives no direction towards a contact point.
        if (l == 0.0) return false;
        t = p.a + (p.r / l) * d;
    } else {
        const double s = Dot(c - p.a, p.u);
        // The slack is relative to the segment: length 10 accepts s from about -1e-8 to 10 + 1e-8,
        // so contacts at an end survive rounding.
        if (p.length >= 0.0 && (s < -1e-9 * p.length || s > p.length * (1 + 1e-9))) return false;
        t = p.a + s * p.u;
    }
    return std::fabs(Len(c - t) - r) <= 1e-7 * std::max(1.0, r);
}

} // namespace

// Moves the curve's points from the object's own frame to world coordinates, in place. The array
// stays with the caller, who must release it with Deallocate as Pezzi does.
void PoligonaleMondo(const OggettoEspanso& o, Vettore3*& points, int32_t& n) {
    GetPolygonalOnCurve(o, points, n);
    if (!points) return;
    Vettore3 origin;
    MatriceRotazione M;
    RiferimentoFissa(o.fissa, origin, M);
    for (int32_t i = 0; i < n; ++i) {
        // A copy is needed because out overwrites the same point while later rows still read all
        // three coordinates.
        const Vettore3 p = points[i];
        double* out = &points[i].x;
        const double* o3 = &origin.x;
        for (int32_t row = 1; row <= 3; ++row)
            out[row - 1] = o3[row - 1] + ElementoMatrice(M, row, 1) * p.x + ElementoMatrice(M, row, 2) * p.y +
                           ElementoMatrice(M, row, 3) * p.z;
    }
}

bool CerchioTangenteDueCurve(const OggettoEspanso& c1, const Vettore3& pick1, const OggettoEspanso& c2,
                             const Vettore3& pick2, double r, const Vettore3& posizione,
                             const MatriceRotazione& W, CerchioTangente& soluzione) {
    // Written as a negation so that a NaN radius is refused along with zero and negative ones.
    if (!(r > 0.0)) return false;
    std::vector<Pezzo> a, b;
    if (!Pezzi(c1, W, a) || !Pezzi(c2, W, b)) return false;
    const P2 k1 = Piano(W, pick1), k2 = Piano(W, pick2), pos = Piano(W, posizione);
    double best = std::numeric_limits<double>::infinity();
    P2 centre{}, t1{}, t2{};
    std::vector<P2> centres;
    for (const Pezzo& p : a)
        for (const Pezzo& q : b) {
            // The buffer is shared by all pairs of pieces; centres left from an earlier pair would
            // be tested against the wrong ones.
            centres.clear();
            for (const Portante& op : Offset(p, r))
                for (const Portante& oq : Offset(q, r))
                    Incroci(op, oq, centres);
            for (const P2& c : centres) {
                P2 u1, u2;
                if (!Tocco(p, c, r, u1) || !Tocco(q, c, r, u2)) continue;
                // The picks choose the solution; the position point only parts equal ones.
                const double score = Len(u1 - k1) + Len(u2 - k2) + 1e-6 * Len(c - pos);
                // The small weight lets a centre 1000 units from pos add only 0.001. The strict
                // comparison keeps the first of equal scores.
                if (score < best) best = score, centre = c, t1 = u1, t2 = u2;
            }
        }
    // No candidate passed, and soluzione has not been written to.
    if (!std::isfinite(best)) return false;
    // The curves' own heights were dropped by the projection, so the centre and both contacts
    // share the height of posizione.
    const double h = Normale(W, posizione);
    soluzione.centro = Mondo(W, centre, h);
    soluzione.tocco[0] = Mondo(W, t1, h);
    soluzione.tocco[1] = Mondo(W, t2, h);
    return true;
}
