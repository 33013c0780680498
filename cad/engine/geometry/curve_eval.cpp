/*
 * Evaluates curves from fields stored at fixed byte offsets in an object's record: a point or
 * derivative at one parameter, a row of sample points, or node points. The per-type routines work
 * in the object's own frame, where lines and splines start at the origin and circles, ellipses and
 * their arcs are centred on it. GetPointOnCurve picks a routine by type and then applies the
 * record's origin and matrix, while CurvaToRP and GetPolygonalOnCurve leave their samples in the
 * own frame. OffsetPosizione goes the other way and brings a world point into that frame before
 * testing its side. Callers supply the output arrays, except that GetPolygonalOnCurve obtains its
 * own buffer.
 */
#include "cad/engine/geometry/curve_eval.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/polyline_element.h"

namespace {

// Geometric fields of the fixed part.
constexpr int32_t kOffGeo = 96;

Vettore3 Somma(const Vettore3& a, const Vettore3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vettore3 Diff(const Vettore3& a, const Vettore3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vettore3 Scala(const Vettore3& a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
// Exact comparison, with no tolerance: a very short tangent still keeps its own direction and only
// a true zero vector is replaced by TangenteNonNulla.
bool Nullo(const Vettore3& v) {
    return v.x == 0.0 && v.y == 0.0 && v.z == 0.0;
}
Vettore3 TangenteNonNulla(const Vettore3& v) {
    return Nullo(v) ? Vettore3{1, 0, 0} : v;
}
// The matrix is stored by columns: m[0..2] is the image of the x axis, m[3..5] of y and m[6..8] of
// z. ArcoCerchio3Punti fills its frame in the same order, so the two must change together.
Vettore3 Per(const MatriceRotazione& M, const Vettore3& p) {
    return {M.m[0] * p.x + M.m[3] * p.y + M.m[6] * p.z, M.m[1] * p.x + M.m[4] * p.y + M.m[7] * p.z,
            M.m[2] * p.x + M.m[5] * p.y + M.m[8] * p.z};
}
// Multiplies by the transpose, which undoes Per only while the matrix is a pure rotation with
// unit, mutually perpendicular axes.
Vettore3 PerTrasposta(const MatriceRotazione& M, const Vettore3& p) {
    return {M.m[0] * p.x + M.m[1] * p.y + M.m[2] * p.z, M.m[3] * p.x + M.m[4] * p.y + M.m[5] * p.z,
            M.m[6] * p.x + M.m[7] * p.y + M.m[8] * p.z};
}

// The eccentric angle of the point of an ellipse on the ray at polar angle theta.
double Eccentrico(double a, double b, double theta) {
    // With a = 2, b = 1 and theta = π/4 this gives atan2(1.414, 0.707) ≈ 1.107, whose point (2
    // cos, sin) ≈ (0.894, 0.894) does lie on the 45° ray. The result is within one turn around
    // zero, so whole turns in theta are lost. A zero semi-axis would collapse the ratio, so theta
    // is passed through.
    return a != 0.0 && b != 0.0 ? std::atan2(a * std::sin(theta), b * std::cos(theta)) : theta;
}

// Parameter of sample i of n with both ends included (the start alone for n = 1).
double Passo(int32_t i, int32_t n) {
    // For n = 5 the parameters are 0, 0.25, 0.5, 0.75 and 1. The test on n keeps a single sample
    // from dividing 0 by 0.
    return n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
}

// Ellipse or ellipse arc at polar angle theta; dTheta is dθ/dt (2π for the ellipse, σ for arcs).
void EllissePolare(double a, double b, double theta, double dTheta, Vettore3& p, int32_t mode) {
    const double phi = Eccentrico(a, b, theta);
    if (mode == kModoPunto) {
        p = {a * std::cos(phi), b * std::sin(phi), 0};
        return;
    }
    const double s = std::sin(theta), c = std::cos(theta);
    // D is the denominator of dφ/dθ = a·b / D, from differentiating the arctangent in Eccentrico.
    // It can vanish when a semi-axis is zero, hence the fallbacks below.
    const double D = (a * s) * (a * s) + (b * c) * (b * c);
    // k is dφ/dt, the chain rule through theta. For a circle (a = b) D equals a², so k is just
    // dTheta.
    const double k = D != 0.0 ? dTheta * a * b / D : dTheta;
    if (mode == kModoTangente) {
        p = TangenteNonNulla({-a * k * std::sin(phi), b * k * std::cos(phi), 0});
        return;
    }
    // g is the relative rate of change of k, so dk/dt = k·g. It is zero for a circle, leaving only
    // the term that points to the centre.
    const double g = D != 0.0 ? 2.0 * dTheta * (b * b - a * a) * s * c / D : 0.0;
    p = {k * (-a * k * std::cos(phi) - a * g * std::sin(phi)),
         k * (-b * k * std::sin(phi) + b * g * std::cos(phi)), 0};
}

// Quadratic Bézier curve whose first control point is the origin, so only the middle point C and
// the end E are needed. Expanded in powers of t it is 2C·t + (E − 2C)·t²; at t = 0.5 that gives
// C/2 + E/4, and at t = 1 exactly E.
void QSpline(const Vettore3& C, const Vettore3& E, Vettore3& p, double t, int32_t mode) {
    const Vettore3 Q = Diff(E, Scala(C, 2)); // E − 2C
    if (mode == kModoPunto)
        p = Somma(Scala(C, 2 * t), Scala(Q, t * t));
    else if (mode == kModoTangente)
        p = TangenteNonNulla(Somma(Scala(C, 2), Scala(Q, 2 * t)));
    else
        p = Scala(Q, 2);
}

// Cubic Bézier curve from the origin through the control points A and B to E, as 3A·t + Q·t² +
// K·t³. At t = 1 the A and B terms cancel and E remains. The tangent and second derivative
// differentiate this same polynomial, so the coefficients serve all modes.
void CSpline(const Vettore3& A, const Vettore3& B, const Vettore3& E, Vettore3& p, double t, int32_t mode) {
    const Vettore3 Q = Diff(Scala(B, 3), Scala(A, 6));           // 3B − 6A
    const Vettore3 K = Somma(Diff(E, Scala(B, 3)), Scala(A, 3)); // E − 3B + 3A
    if (mode == kModoPunto)
        p = Somma(Somma(Scala(A, 3 * t), Scala(Q, t * t)), Scala(K, t * t * t));
    else if (mode == kModoTangente)
        p = TangenteNonNulla(Somma(Somma(Scala(A, 3), Scala(Q, 2 * t)), Scala(K, 3 * t * t)));
    else
        p = Somma(Scala(Q, 2), Scala(K, 6 * t));
}

} // namespace

// The bytes are copied rather than read through a cast pointer, so the offset needs no alignment.
// The offset is not checked: the caller must know that the field lies inside the record of this
// object type.
double RealeFissa(const uint8_t* fissa, int32_t offset) {
    double v = 0;
    std::memcpy(&v, fissa + offset, 8);
    return v;
}
int32_t InteroFissa(const uint8_t* fissa, int32_t offset) {
    int32_t v = 0;
    std::memcpy(&v, fissa + offset, 4);
    return v;
}
// Copies the three coordinates as one block, so Vettore3 must stay three packed doubles. The
// splines rely on this with vectors 24 bytes apart, at 96, 120 and 144.
Vettore3 VettoreFissa(const uint8_t* fissa, int32_t offset) {
    Vettore3 v{};
    std::memcpy(&v, fissa + offset, sizeof v);
    return v;
}
void ScriviRealeFissa(uint8_t* fissa, int32_t offset, double value) {
    std::memcpy(fissa + offset, &value, 8);
}
void ScriviVettoreFissa(uint8_t* fissa, int32_t offset, const Vettore3& value) {
    std::memcpy(fissa + offset, &value, sizeof value);
}
void RiferimentoFissa(const uint8_t* fissa, Vettore3& origine, MatriceRotazione& matrice) {
    std::memcpy(&origine, fissa + kOffOrigine, sizeof origine);
    std::memcpy(&matrice, fissa + kOffMatrice, sizeof matrice);
}

// Lines and splines.

void RettaToPT(const uint8_t* fissa, Vettore3& p, double t, int32_t mode) {
    // The field holds the end point relative to the origin of the frame, not a world position; it
    // is therefore also the constant derivative for t from 0 to 1.
    const Vettore3 V = VettoreFissa(fissa, kOffGeo);
    if (mode == kModoPunto)
        p = Scala(V, t);
    else if (mode == kModoTangente)
        p = TangenteNonNulla(V);
    else
        CADFatalError("RettaToPT");
}
void RettaToRP(const uint8_t* fissa, Vettore3* punti) {
    punti[0] = {0, 0, 0};
    punti[1] = VettoreFissa(fissa, kOffGeo);
}
void RettaToNodi(const uint8_t* fissa, Vettore3* nodi) {
    RettaToRP(fissa, nodi);
}

void QSplineToPT(const uint8_t* fissa, Vettore3& p, double t, int32_t mode) {
    // The mode is checked here because QSpline treats whatever is neither point nor tangent as the
    // second derivative and would accept a bad mode silently.
    if (mode < kModoPunto || mode > kModoDerivataSeconda) {
        CADFatalError("QSplineToPT");
        return;
    }
    QSpline(VettoreFissa(fissa, 96), VettoreFissa(fissa, 120), p, t, mode);
}
void QSplineToRP(const uint8_t* fissa, Vettore3* punti, int32_t n) {
    const Vettore3 C = VettoreFissa(fissa, 96), E = VettoreFissa(fissa, 120);
    for (int32_t i = 0; i < n; ++i)
        QSpline(C, E, punti[i], Passo(i, n), kModoPunto);
}
void QSplineToNodi(const uint8_t* fissa, Vettore3* nodi) {
    // The nodes are the control points, so the middle one generally lies off the curve.
    nodi[0] = {0, 0, 0};
    nodi[1] = VettoreFissa(fissa, 96);
    nodi[2] = VettoreFissa(fissa, 120);
}

void CSplineToPT(const uint8_t* fissa, Vettore3& p, double t, int32_t mode) {
    if (mode < kModoPunto || mode > kModoDerivataSeconda) {
        CADFatalError("CSplineToPT");
        return;
    }
    CSpline(VettoreFissa(fissa, 96), VettoreFissa(fissa, 120), VettoreFissa(fissa, 144), p, t, mode);
}
// The point-only form of CSplineToPT, without a mode to check; CSplineToRP calls it for each
// sample.
void CSplineValuta(const uint8_t* fissa, Vettore3& p, double t) {
    CSpline(VettoreFissa(fissa, 96), VettoreFissa(fissa, 120), VettoreFissa(fissa, 144), p, t, kModoPunto);
}
void CSplineToRP(const uint8_t* fissa, Vettore3* punti, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        CSplineValuta(fissa, punti[i], Passo(i, n));
}
void CSplineToNodi(const uint8_t* fissa, Vettore3* nodi) {
    nodi[0] = {0, 0, 0};
    nodi[1] = VettoreFissa(fissa, 96);
    nodi[2] = VettoreFissa(fissa, 120);
    nodi[3] = VettoreFissa(fissa, 144);
}

// Circles and arcs.

void CerchioToPT(const uint8_t* fissa, Vettore3& p, double t, int32_t mode) {
    const double r = RealeFissa(fissa, 96);
    // One unit of t is a full turn, which is why the tangent carries the factor 2π: at t = 0 with
    // r = 1 it is (0, 2π, 0).
    const double theta = kDuePi * t;
    if (mode == kModoPunto)
        p = {r * std::cos(theta), r * std::sin(theta), 0};
    else if (mode == kModoTangente)
        p = r != 0.0 ? Vettore3{-kDuePi * r * std::sin(theta), kDuePi * r * std::cos(theta), 0}
                     : Vettore3{1, 0, 0};
    else
        CADFatalError("CerchioToPT");
}
void CerchioToRP(const uint8_t* fissa, Vettore3* punti, int32_t n) {
    // The directions depend on n alone: those of the last count asked for are kept, since the
    // extents of every circle of a drawing take the same count.
    struct Direzioni {
        int32_t n = 0;
        std::vector<double> c, s;
    };
    // Each thread keeps its own table, so concurrent callers do not overwrite one another's
    // directions. Asking for alternating counts refills it every time.
    thread_local Direzioni d;
    if (n > 0 && d.n != n) {
        d.c.resize(static_cast<size_t>(n));
        d.s.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            // Divides by n, not n − 1, so the closing point is not repeated: n = 4 gives 0, π/2, π
            // and 3π/2. GetPolygonalOnCurve adds the first point again where a closed outline is
            // wanted.
            const double theta = kDuePi * i / n;
            d.c[static_cast<size_t>(i)] = std::cos(theta);
            d.s[static_cast<size_t>(i)] = std::sin(theta);
        }
        // Set after both arrays are filled, since a matching n is what lets later calls skip the
        // filling.
        d.n = n;
    }
    const double r = RealeFissa(fissa, 96);
    for (int32_t i = 0; i < n; ++i)
        punti[i] = {r * d.c[static_cast<size_t>(i)], r * d.s[static_cast<size_t>(i)], 0};
}
void CerchioToNodi(const uint8_t* fissa, Vettore3* nodi) {
    const double r = RealeFissa(fissa, 96);
    // The centre comes first, followed by the four quadrant points counter-clockwise from the x
    // axis.
    nodi[0] = {0, 0, 0};
    nodi[1] = {r, 0, 0};
    nodi[2] = {0, r, 0};
    nodi[3] = {-r, 0, 0};
    nodi[4] = {0, -r, 0};
}

void ArcoCerchioToPT(const uint8_t* fissa, Vettore3& p, double t, int32_t mode) {
    const double r = RealeFissa(fissa, 96), a0 = RealeFissa(fissa, 104), sweep = RealeFissa(fissa, 112);
    // The sweep is signed, so a negative one runs clockwise: a0 = 0, sweep = −π/2 and t = 0.5 give
    // theta = −π/4. The sign also turns the tangent, which therefore points in the direction of
    // travel.
    const double theta = a0 + t * sweep;
    if (mode == kModoPunto) {
        // Both at once: the library gives the same sine and cosine as apart, in one reduction.
        double s, c;
        sincos(theta, &s, &c);
        p = {r * c, r * s, 0};
    } else if (mode == kModoTangente) {
        p = TangenteNonNulla({-r * sweep * std::sin(theta), r * sweep * std::cos(theta), 0});
    } else {
        CADFatalError("ArcoCerchioToPT");
    }
}
void ArcoCerchioToRP(const uint8_t* fissa, Vettore3* punti, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        ArcoCerchioToPT(fissa, punti[i], Passo(i, n), kModoPunto);
}
void ArcoCerchioToNodi(const uint8_t* fissa, Vettore3* nodi) {
    // Start, middle and end of the arc; the centre is not among these nodes, unlike those of the
    // full circle.
    ArcoCerchioToPT(fissa, nodi[0], 0.0, kModoPunto);
    ArcoCerchioToPT(fissa, nodi[1], 0.5, kModoPunto);
    ArcoCerchioToPT(fissa, nodi[2], 1.0, kModoPunto);
}

// Ellipses and ellipse arcs.

void EllisseToPT(const uint8_t* fissa, Vettore3& p, double t, int32_t mode) {
    if (mode < kModoPunto || mode > kModoDerivataSeconda) {
        CADFatalError("EllisseToPT");
        return;
    }
    // t advances the polar angle evenly, not the eccentric angle, so equal steps of t are not the
    // equal steps that EllisseToRP takes, unless a = b.
    EllissePolare(RealeFissa(fissa, 96), RealeFissa(fissa, 104), kDuePi * t, kDuePi, p, mode);
}
void EllissePunto(const uint8_t* fissa, Vettore3& p, double t) {
    EllissePolare(RealeFissa(fissa, 96), RealeFissa(fissa, 104), kDuePi * t, kDuePi, p, kModoPunto);
}
// The samples are taken at equal steps of the eccentric angle directly: the same points as
// evaluating their polar angles, without the round trip.
void EllisseToRP(const uint8_t* fissa, Vettore3* punti, int32_t n) {
    const double a = RealeFissa(fissa, 96), b = RealeFissa(fissa, 104);
    for (int32_t i = 0; i < n; ++i) {
        // As for the circle, the last sample stops one step short of the start.
        const double phi = kDuePi * i / n;
        punti[i] = {a * std::cos(phi), b * std::sin(phi), 0};
    }
}
void EllisseToNodi(const uint8_t* fissa, Vettore3* nodi) {
    const double a = RealeFissa(fissa, 96), b = RealeFissa(fissa, 104);
    nodi[0] = {0, 0, 0};
    nodi[1] = {a, 0, 0};
    nodi[2] = {0, b, 0};
    nodi[3] = {-a, 0, 0};
    nodi[4] = {0, -b, 0};
}

void ArcoEllisseToPT(const uint8_t* fissa, Vettore3& p, double t, int32_t mode) {
    if (mode != kModoPunto && mode != kModoTangente) {
        CADFatalError("ArcoEllisseToPT");
        return;
    }
    const double sweep = RealeFissa(fissa, 120);
    // The fields from 96 are the semi-axes, the start angle and the signed sweep. Both angles are
    // polar, and the sweep doubles as dθ/dt.
    EllissePolare(RealeFissa(fissa, 96), RealeFissa(fissa, 104), RealeFissa(fissa, 112) + t * sweep, sweep, p,
                  mode);
}
void ArcoEllisseToRPCorpo(const uint8_t* fissa, Vettore3* punti, int32_t n) {
    const double a = RealeFissa(fissa, 96), b = RealeFissa(fissa, 104);
    const double a0 = RealeFissa(fissa, 112), sweep = RealeFissa(fissa, 120);
    if (a != 0.0 && b != 0.0 && sweep != 0.0) {
        const double phi0 = Eccentrico(a, b, a0);
        // Both ends come from an arctangent, so their difference can be off by a turn and its sign
        // may disagree with the sweep. For a = b, start 0 and sweep 3π/2 the end comes out as
        // −π/2, and adding 2π restores 3π/2.
        double delta = Eccentrico(a, b, a0 + sweep) - phi0;
        if (sweep >= 0) {
            // A difference of zero also gains a turn, so a full positive sweep draws the whole
            // ellipse and not a single point.
            while (delta <= 0)
                delta += kDuePi;
        } else {
            while (delta > 0)
                delta -= kDuePi;
        }
        for (int32_t i = 0; i < n; ++i) {
            // Sampling evenly in the eccentric angle matches EllisseToRP. Inner samples therefore
            // differ in general from ArcoEllisseToPT at the same fraction; only the two ends
            // agree.
            const double phi = phi0 + Passo(i, n) * delta;
            punti[i] = {a * std::cos(phi), b * std::sin(phi), 0};
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        EllissePolare(a, b, a0 + Passo(i, n) * sweep, sweep, punti[i], kModoPunto);
}
void ArcoEllisseToRP(const uint8_t* fissa, Vettore3* punti, int32_t n) {
    ArcoEllisseToRPCorpo(fissa, punti, n);
}
void ArcoEllisseToNodi(const uint8_t*, Vettore3* nodi) {
    nodi[0] = {0, 0, 0};
}

// Rectangles, polygons, point symbols.

void RettangoloToRP(const uint8_t* fissa, Vettore3* punti) {
    const double a = RealeFissa(fissa, 96), b = RealeFissa(fissa, 104);
    // One corner is the origin, not the centre, and the order is counter-clockwise when both sides
    // are positive.
    punti[0] = {0, 0, 0};
    punti[1] = {a, 0, 0};
    punti[2] = {a, b, 0};
    punti[3] = {0, b, 0};
}
void RettangoloToNodi(const uint8_t* fissa, Vettore3* nodi) {
    RettangoloToRP(fissa, nodi);
}

void PoligonoToPT(const uint8_t* fissa, Vettore3& p, double angolo, int32_t mode) {
    // The angle addresses the circumscribed circle, so a point lies on the polygon itself only at
    // the angles of its vertices.
    const double r = RealeFissa(fissa, 96);
    if (mode == kModoPunto)
        p = {r * std::cos(angolo), r * std::sin(angolo), 0};
    else if (mode == kModoTangente)
        CADFatalError("PoligonoToPT");
}
void PoligonoToRP(const uint8_t* fissa, Vettore3* punti) {
    const double r = RealeFissa(fissa, 96);
    // The number of sides comes from the record and not from the caller, so the array must have
    // room for that many points.
    const int32_t n = InteroFissa(fissa, 104);
    if (n <= 0) return;
    const double step = kDuePi / n;
    double theta = 0;
    for (int32_t i = 0; i < n; ++i) {
        punti[i] = {r * std::cos(theta), r * std::sin(theta), 0};
        theta += step; // added up, as the drawing code steps
    }
}
void PoligonoToNodi(const uint8_t* fissa, Vettore3* nodi) {
    PoligonoToRP(fissa, nodi);
}

void LimitiPunto(const uint8_t* fissa, Vettore3* angoli) {
    // The symbol is drawn at the style's size times the point's own size factor.
    const double fattore = RealeFissa(fissa, kOffPuntoFattore);
    // A size factor that is not finite, or is zero or negative, counts as 1, so the symbol keeps
    // its style size.
    const double s = RealeFissa(fissa, 128) * (std::isfinite(fattore) && fattore > 0 ? fattore : 1.0);
    const double percento = std::max(fissa[149], fissa[150]);
    // The larger of the two percentages sets the box, halved because corners are measured from the
    // centre: 50 percent of s = 2 gives c = 0.5, a box of side 1.
    const double c = percento * s / 100.0 * 0.5;
    angoli[0] = {c, c, 0};
    angoli[1] = {-c, c, 0};
    angoli[2] = {-c, -c, 0};
    angoli[3] = {c, -c, 0};
}

// Dispatchers.

void GetPointOnCurve(const OggettoEspanso& oggetto, Vettore3& p, double t, int32_t elemento, int32_t mode) {
    const uint8_t* f = oggetto.fissa;
    switch (oggetto.tipo) {
    case kTipoRetta:
        RettaToPT(f, p, t, mode);
        break;
    case kTipoQSpline:
        QSplineToPT(f, p, t, mode);
        break;
    case kTipoCSpline:
        CSplineToPT(f, p, t, mode);
        break;
    case kTipoArcoCerchio:
        ArcoCerchioToPT(f, p, t, mode);
        break;
    case kTipoArcoEllisse:
        ArcoEllisseToPT(f, p, t, mode);
        break;
    case kTipoCerchio:
        CerchioToPT(f, p, t, mode);
        break;
    case kTipoEllisse:
        EllisseToPT(f, p, t, mode);
        break;
    case kTipoPolilinea:
        PolilineaToPT(f, oggetto.variabile, elemento, p, t, mode);
        break;
    default:
        CADFatalError("GetPointOnCurve");
        return;
    }
    // Reached with p still in the object's own frame. Points take rotation and origin, tangents
    // take rotation only because a direction has no position, and second derivatives stay as they
    // are.
    Vettore3 O;
    MatriceRotazione M;
    RiferimentoFissa(f, O, M);
    if (mode == kModoPunto)
        p = Somma(O, Per(M, p));
    else if (mode == kModoTangente)
        p = Per(M, p);
}

// Only the polyline uses divisore and may change n. The fixed-size types ignore n, so for them the
// array must fit their own number of points whatever n says.
void CurvaToRP(const OggettoEspanso& oggetto, Vettore3* punti, int32_t& n, int32_t divisore) {
    const uint8_t* f = oggetto.fissa;
    switch (oggetto.tipo) {
    case kTipoRetta:
        RettaToRP(f, punti);
        return;
    case kTipoQSpline:
        QSplineToRP(f, punti, n);
        return;
    case kTipoCSpline:
        CSplineToRP(f, punti, n);
        return;
    case kTipoArcoCerchio:
        ArcoCerchioToRP(f, punti, n);
        return;
    case kTipoCerchio:
        CerchioToRP(f, punti, n);
        return;
    case kTipoArcoEllisse:
        ArcoEllisseToRP(f, punti, n);
        return;
    case kTipoEllisse:
        EllisseToRP(f, punti, n);
        return;
    case kTipoRettangolo:
        RettangoloToRP(f, punti);
        return;
    case kTipoPoligono:
        PoligonoToRP(f, punti);
        return;
    case kTipoPolilinea:
        PolilineaToRP(oggetto, punti, n, divisore);
        return;
    default:
        return;
    }
}

void GetPolygonalOnCurve(const OggettoEspanso& oggetto, Vettore3*& buffer, int32_t& count) {
    const uint8_t* f = oggetto.fissa;
    int32_t n = 0;
    bool chiusa = false;
    switch (oggetto.tipo) {
    case kTipoRetta:
        n = 2;
        break;
    case kTipoQSpline:
    case kTipoCSpline:
        n = kPuntiSpline;
        break;
    case kTipoArcoCerchio:
        n = kPuntiCerchio;
        break;
    case kTipoCerchio:
        n = kPuntiCerchio, chiusa = true;
        break;
    case kTipoArcoEllisse:
        n = kPuntiEllisse;
        break;
    case kTipoEllisse:
        n = kPuntiEllisse, chiusa = true;
        break;
    case kTipoRettangolo:
        n = 4, chiusa = true;
        break;
    case kTipoPoligono:
        // A negative number of sides is taken as none, which leaves count at 0 and skips the
        // closing point below.
        n = std::max(0, InteroFissa(f, 104)), chiusa = true;
        break;
    case kTipoPolilinea:
        // The divisor 1 must match the one passed to CurvaToRP below, because the buffer is sized
        // from this count.
        PolilineaGetNv(oggetto, n, 1);
        chiusa = f[kOffPolilineaChiusa] == 1;
        break;
    default:
        CADFatalError("GetPolygonalOnCurve");
        return;
    }
    // Taken before CurvaToRP, which receives n by reference.
    count = n;
    // A caller that holds no buffer yet gets a new one.
    const int32_t bytes = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{24} * (n + 1)));
    if (buffer)
        Reallocate(buffer, bytes);
    else
        Allocate(buffer, bytes);
    // count is already set at this point, so a caller must test the buffer, not the count, to
    // learn whether points exist.
    if (!buffer) return;
    CurvaToRP(oggetto, buffer, n, 1);
    if (chiusa && count > 0) {
        // Uses the extra slot allocated above: a circle has 100 samples and ends with 101 points,
        // the last a bitwise repeat of the first, so the outline closes without rounding error.
        buffer[count] = buffer[0];
        ++count;
    }
}

void GetRPointOnCurve(const OggettoEspanso& oggetto, Vettore3* punti, int32_t n) {
    switch (oggetto.tipo) {
    case kTipoQSpline:
        QSplineToRP(oggetto.fissa, punti, n);
        break;
    case kTipoCSpline:
        CSplineToRP(oggetto.fissa, punti, n);
        break;
    case kTipoArcoEllisse:
        ArcoEllisseToRP(oggetto.fissa, punti, n);
        break;
    case kTipoEllisse:
        EllisseToRP(oggetto.fissa, punti, n);
        break;
    default:
        CADFatalError("GetRPointOnCurve");
        break;
    }
}

// Arc constructions.

void ArcoCerchio3Punti(const Vettore3& P1, const Vettore3& P2, const Vettore3& P3, Vettore3& centro,
                       MatriceRotazione& matrice, double& raggio, double& ampiezza) {
    Vettore3 u, w;
    NormalizzaVettore(Diff(P1, P2), u);
    NormalizzaVettore(Diff(P3, P2), w);
    // Rounding can push the product of two unit vectors slightly past ±1, where acos would return
    // NaN.
    const double coseno = std::clamp(u.x * w.x + u.y * w.y + u.z * w.z, -1.0, 1.0);
    const double beta = std::acos(coseno);
    // The inscribed angle theorem: the angle beta at P2 spans the part of the circle that the arc
    // leaves out, which is 2·beta. For (1,0), (0,1), (−1,0) beta is π/2 and the sweep is π.
    ampiezza = 2.0 * (kPi - beta);
    const double s = std::sin(ampiezza / 2.0);
    // A chord is 2r·sin(sweep/2); in the same example 2 / (2·1) gives radius 1. When P2 lies on
    // the straight segment between the ends the sine is zero and the radius is reported as 0.
    raggio = s != 0.0 ? ModuloVettore(Diff(P3, P1)) / (2.0 * s) : 0.0;
    Vettore3 n, v, y;
    double length = 0;
    ProdottoVettoriale(Diff(P2, P1), Diff(P3, P2), n, length, 1);
    ProdottoVettoriale(n, Diff(P3, P1), v, length, 1);
    // Starts at the middle of the chord and moves perpendicular to it. The cosine turns negative
    // for sweeps above π, which puts the centre on the other side of the chord without a separate
    // case.
    centro = Somma(Scala(Somma(P1, P3), 0.5), Scala(v, raggio * std::cos(ampiezza / 2.0)));
    Vettore3 x = Diff(P1, centro);
    const double d = ModuloVettore(x);
    // The guard avoids dividing by zero when P1 and the centre coincide, as with a radius of 0; x
    // then stays the zero vector.
    x = Scala(x, 1.0 / (d != 0.0 ? d : 1.0));
    ProdottoVettoriale(n, x, y, length, 1);
    matrice = {{x.x, x.y, x.z, y.x, y.y, y.z, n.x, n.y, n.z}};
}

void ArcoCerchioPiano(const uint8_t* fissa, double& x, double& y, double& raggio, double& inizio,
                      double& ampiezza) {
    Vettore3 O;
    MatriceRotazione M;
    RiferimentoFissa(fissa, O, M);
    x = O.x;
    y = O.y;
    raggio = RealeFissa(fissa, 96);
    const double a0 = RealeFissa(fissa, 104), sweep = RealeFissa(fissa, 112);
    const double b = std::atan2(ElementoMatrice(M, 2, 1), ElementoMatrice(M, 1, 1));
    const int32_t modo = fissa[LayoutTipoOggetto(kTipoArcoCerchio)->modo];
    if (modo & kModoSpecchiato) {
        // Mirroring reverses the direction of angles, so the start is subtracted and the sweep
        // changes sign. fmod keeps the sign of its argument, so the start may be negative.
        inizio = std::fmod(b - a0, kDuePi);
        ampiezza = -sweep;
    } else {
        inizio = std::fmod(b + a0, kDuePi);
        ampiezza = sweep;
    }
    // A frame whose z axis points down is seen from behind, which reverses the sweep once more.
    // For a mirrored arc the two reversals cancel.
    if (ElementoMatrice(M, 3, 3) < 0) ampiezza = -ampiezza;
    ampiezza = NormalizzaAngolo(ampiezza);
}

// Side of a point.

void OffsetPosizione(const OggettoEspanso& oggetto, const Vettore3& punto, int32_t& lato) {
    const uint8_t* f = oggetto.fissa;
    Vettore3 O;
    MatriceRotazione M;
    RiferimentoFissa(f, O, M);
    // Moves the point into the object's frame; the tests below then use only x and y, so height
    // above the object's plane has no effect.
    const Vettore3 P = PerTrasposta(M, Diff(punto, O));
    const double distanza = std::sqrt(P.x * P.x + P.y * P.y);
    switch (oggetto.tipo) {
    case kTipoRetta: {
        const Vettore3 V = VettoreFissa(f, 96);
        // The sign of the cross product V × P: with V = (1, 0), a point at (0, 1) gives +1, to the
        // left. A point exactly on the line also counts as +1.
        lato = V.x * P.y - V.y * P.x < 0 ? -1 : 1;
        return;
    }
    case kTipoQSpline:
    case kTipoCSpline: {
        Vettore3 previous{}, best0{}, best1{};
        double bestDistance = 1e300;
        // 81 samples at steps of 0.0125 cover t from 0 to 1 and form 80 chords. The chord whose
        // midpoint is nearest to the point stands in for the curve in the side test.
        for (int32_t j = 1; j <= 81; ++j) {
            Vettore3 q;
            const double t = (j - 1) * 0.0125;
            if (oggetto.tipo == kTipoQSpline)
                QSplineToPT(f, q, t, kModoPunto);
            else
                CSplineToPT(f, q, t, kModoPunto);
            if (j > 1) {
                const double mx = (previous.x + q.x) / 2 - P.x, my = (previous.y + q.y) / 2 - P.y;
                const double dd = std::sqrt(mx * mx + my * my);
                if (dd < bestDistance) {
                    bestDistance = dd;
                    best0 = previous;
                    best1 = q;
                }
            }
            previous = q;
        }
        const double c = (best1.x - best0.x) * (P.y - best0.y) - (best1.y - best0.y) * (P.x - best0.x);
        lato = c < 0 ? -1 : 1;
        return;
    }
    case kTipoCerchio:
    case kTipoArcoCerchio:
        // Compares the distance from the centre alone, so for an arc the sweep does not matter. A
        // point exactly on the circle counts as outside.
        lato = RealeFissa(f, 96) > distanza ? -1 : 1;
        return;
    case kTipoEllisse:
    case kTipoArcoEllisse: {
        const double a = RealeFissa(f, 96), b = RealeFissa(f, 104);
        // Finds the ellipse point on the ray from the centre through P, so that comparing
        // distances along this ray decides inside or outside. At the centre itself both angles are
        // 0 and the result is inside.
        const double phi = std::atan2(a * std::sin(std::atan2(P.y, P.x)), b * std::cos(std::atan2(P.y, P.x)));
        const double bx = a * std::cos(phi), by = b * std::sin(phi);
        lato = std::sqrt(bx * bx + by * by) > distanza ? -1 : 1;
        return;
    }
    case kTipoRettangolo: {
        const double a = RealeFissa(f, 96), b = RealeFissa(f, 104);
        // Points on an edge count as inside.
        lato = P.x < 0 || P.x > a || P.y < 0 || P.y > b ? 1 : -1;
        return;
    }
    case kTipoPoligono: {
        const double r = RealeFissa(f, 96);
        const int32_t n = InteroFissa(f, 104);
        lato = -1;
        if (n <= 0) return;
        Vettore3 v0{r, 0, 0};
        // Walks the edges counter-clockwise. The polygon is convex, so being to the right of a
        // single edge already proves the point outside; passing all edges leaves the initial −1.
        for (int32_t k = 1; k <= n; ++k) {
            // The last vertex uses angle 0 instead of 2π, so it coincides exactly with the first
            // and the outline has no rounding gap.
            const double theta = k == n ? 0.0 : kDuePi * k / n;
            const Vettore3 v1{r * std::cos(theta), r * std::sin(theta), 0};
            const double z = (v1.x - v0.x) * (P.y - v0.y) - (v1.y - v0.y) * (P.x - v0.x);
            if (z < 0) {
                lato = 1;
                return;
            }
            v0 = v1;
        }
        return;
    }
    default:
        lato = 0;
        CADFatalError("OffsetPosizione");
        return;
    }
}
