// Curve intersections: the dispatcher with its end snap, filter and compaction, the closed forms,
// the general chord-grid search with Newton refinement and the polyline walks.
#include "cad/engine/geometry/intersection.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "cad/services/engine_services.h"
#include "cad/services/message_peek.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

namespace {

// Win32 message number of a mouse move, used as both ends of the peek filter so that no other
// message can stop a search.
constexpr uint32_t kWmMouseMove = 0x0200;
// Peeking without removal leaves the move in the queue, so the program still receives it after the
// search has given up.
constexpr uint32_t kPmNoRemove = 0;

// Compared with cross products that are not normalised, so it rejects only determinants that are
// practically zero. It guards the divisions and is not an angular tolerance.
constexpr double kTolleranzaParallele = 1e-100;
// Limit on half the distance between the two roots, measured in the line's parameter and not in
// drawing units.
constexpr double kTolleranzaRadiceDoppia = 1e-6;
// Largest last correction, in curve parameter, with which a Newton pass counts as converged.
constexpr double kTolleranzaNewton = 1e-10;
// Two successive pairs closer than this in both parameters count as one crossing.
constexpr double kTolleranzaDoppione = 1e-8;
// Used at both levels of the grid: 20 coarse spans of 20 sub-spans each give chords 1/400 of the
// searched range. It also sizes the point arrays.
constexpr int32_t kPassiCurva = 20;
// Upper limit of passes. A run never stops early on success, so this is also the number of passes
// a converged run makes.
constexpr int32_t kPassiNewton = 21;
// Bytes reserved for the fixed part of a curve built here, whether a polyline element or the
// auxiliary line of two circles.
constexpr int32_t kDimFissaElemento = 224;

// Intersections are found in the world xy plane; z is dropped wherever a point is reduced to this
// type.
struct Piano {
    double x;
    double y;
};

// Makes room for entry n (1-based) in the list.
void SpazioVoce(ListaIntersezioni& lista, int32_t n) {
    // The byte size is that of n whole entries. Growing may move the block, so callers take
    // VociLista again after this call instead of keeping an older pointer.
    ExpandMemoryDouble(lista.blocco, lista.dim, n * static_cast<int32_t>(sizeof(PuntoSuCurva)));
}

// Without a block the entry is dropped silently while the caller's count still advances;
// IntersezioneCurvaCurva therefore checks both blocks before reading any entry.
void Scrivi(ListaIntersezioni& lista, int32_t n, int32_t elemento, double t) {
    SpazioVoce(lista, n);
    if (!lista.blocco) return;
    PuntoSuCurva& voce = VociLista(lista)[n - 1];
    voce.elemento = elemento;
    voce.t = t;
}

// The two lists run in parallel: entry k of one and entry k of the other are the same crossing.
// Element number 1 stands for a simple curve, and the polyline walks replace it with the real
// element number.
void AggiungiCoppia(ListaIntersezioni& lista1, ListaIntersezioni& lista2, int32_t& count, double t1,
                    double t2) {
    Scrivi(lista1, count + 1, 1, t1);
    Scrivi(lista2, count + 1, 1, t2);
    ++count;
}

// Origin (x, y) and the world direction of a line's end vector (x, y).
void RettaPiano(const uint8_t* retta, Piano& P, Piano& D) {
    // The matrix is stored by columns, so elements 0, 3 and 6 form the row that gives world x. P +
    // t·D is the origin at t = 0 and the end point at t = 1, which makes t the line's own
    // parameter.
    Vettore3 O{};
    MatriceRotazione M{};
    RiferimentoFissa(retta, O, M);
    const Vettore3 V = VettoreFissa(retta, 96);
    P = {O.x, O.y};
    D = {M.m[0] * V.x + M.m[3] * V.y + M.m[6] * V.z, M.m[1] * V.x + M.m[4] * V.y + M.m[7] * V.z};
}

// The roots of E·t² + 2B·t + K = 0 as the closed forms take them: a double root when the
// discriminant is within the tolerance, else two roots when it is positive. Returns their number.
int32_t Radici(double E, double B, double K, double (&radici)[2]) {
    // With E = 1, B = -3, K = 5 the discriminant is 4 and the roots are 1 and 5. E = 0 means a
    // line of no length and gives none. The tolerance test comes before the sign test, so a near
    // tangency with a slightly negative discriminant still counts. A double root is returned
    // twice, which keeps the number of entries per curve the same as for a secant.
    if (E == 0.0) return 0;
    const double delta = B * B - E * K;
    const double g = std::sqrt(std::fabs(delta)) / E;
    if (std::fabs(g) < kTolleranzaRadiceDoppia) {
        radici[0] = radici[1] = -B / E;
        return 2;
    }
    if (delta <= 0.0) return 0;
    const double r = std::sqrt(delta);
    radici[0] = (-B - r) / E;
    radici[1] = (-B + r) / E;
    return 2;
}

// The other turn of an arc parameter outside 0..1; the parameter itself when inside.
double AltroGiro(double u, double sweep) {
    // A full turn measures 2π/|sweep| in arc parameter. For a sweep of π/2 that is 4, so u = -0.5
    // becomes 3.5 and u = 1.5 becomes -2.5, both naming the same point of the circle.
    if (u < 0.0) return ArrotondaParametro(u + kDuePi / std::fabs(sweep));
    if (u > 1.0) return ArrotondaParametro(u - kDuePi / std::fabs(sweep));
    return u;
}

// Exchanges bits 1, 2 with bits 4, 8.
int32_t ScambiaFlag(int32_t flags) {
    // Needed when the curves are passed in exchanged order, so that each extension flag follows
    // its curve: 6 (end of the first, start of the second) becomes 9. Bits above the lowest four
    // are kept.
    return ((flags & 3) << 2) | ((flags >> 2) & 3) | (flags & ~15);
}

void Libera(ListaIntersezioni& lista) {
    if (lista.blocco) Deallocate(lista.blocco);
    lista.dim = 0;
}

// Sorts both lists by the parameter of the first, ascending, by exchanges.
void OrdinaPerRetta(ListaIntersezioni& retta, ListaIntersezioni& arco, int32_t count) {
    // Both lists are exchanged together, otherwise the arc parameters would lose the line
    // parameter they belong to. The quadratic cost is harmless here, since a line and a circle
    // give at most four entries.
    PuntoSuCurva* r = VociLista(retta);
    PuntoSuCurva* a = VociLista(arco);
    for (int32_t j = 0; j < count; ++j)
        for (int32_t k = j + 1; k < count; ++k)
            if (r[k].t < r[j].t) {
                std::swap(r[j], r[k]);
                std::swap(a[j], a[k]);
            }
}

// Number of leading bytes of the fixed part that must match for two curves of one type to count as
// the same curve. 0 marks a type the general search does not accept.
int32_t PrefissoConfronto(int32_t tipo) {
    switch (tipo) {
    case kTipoRetta:
        return 128;
    case kTipoQSpline:
        return 152;
    case kTipoCSpline:
        return 176;
    case kTipoArcoCerchio:
        return 128;
    case kTipoArcoEllisse:
        return 136;
    default:
        return 0;
    }
}

Piano PuntoPiano(const OggettoEspanso& curva, double t) {
    Vettore3 p{};
    GetPointOnCurve(curva, p, t, 1, kModoPunto);
    return {p.x, p.y};
}

// Compares the boxes of two chords. Boxes that merely touch are not separate, because the
// comparisons are strict, so a crossing at a shared chord end is not lost.
bool BoxSeparati(const Piano& a1, const Piano& b1, const Piano& a2, const Piano& b2) {
    const double min1x = std::fmin(a1.x, b1.x), max1x = std::fmax(a1.x, b1.x);
    const double min1y = std::fmin(a1.y, b1.y), max1y = std::fmax(a1.y, b1.y);
    const double min2x = std::fmin(a2.x, b2.x), max2x = std::fmax(a2.x, b2.x);
    const double min2y = std::fmin(a2.y, b2.y), max2y = std::fmax(a2.y, b2.y);
    return min2x > max1x || min2y > max1y || max2x < min1x || max2y < min1y;
}

// The state of one general search.
struct Ricerca {
    // Holds references only: the count and lists changed through it are the caller's own, so it
    // must not outlive the call that builds it.
    const OggettoEspanso& curva1;
    const OggettoEspanso& curva2;
    ListaIntersezioni& lista1;
    ListaIntersezioni& lista2;
    int32_t& count;
};

// The Newton run from (u1, u2) inside the windows of the two sub-spans; false when the whole
// search must end without results.
bool Newton(Ricerca& r, double u1, double u2, double a1, double b1, double a2, double b2) {
    // Each pass solves P + du1·T = Q + du2·S, the crossing of the two tangents, and moves both
    // parameters by the result. The windows reach a quarter of a sub-span beyond each end, so a
    // crossing near a sub-span border is not missed while the run cannot settle on a distant one.
    const double w1 = (b1 - a1) / 4, w2 = (b2 - a2) / 4;
    for (int32_t passo = 0; passo < kPassiNewton; ++passo) {
        // Polled on every pass, because evaluating the curves is the slow part. False travels up
        // through GrigliaFine to the search, which then drops everything found so far.
        if (IntersezioneMouseInAttesa()) return false;
        Vettore3 P{}, Q{}, T{}, S{};
        GetPointOnCurve(r.curva1, P, u1, 1, kModoPunto);
        GetPointOnCurve(r.curva2, Q, u2, 1, kModoPunto);
        GetPointOnCurve(r.curva1, T, u1, 1, kModoTangente);
        GetPointOnCurve(r.curva2, S, u2, 1, kModoTangente);
        const double den = T.y * S.x - T.x * S.y;
        double du1 = 0.0, du2 = 0.0;
        if (std::fabs(den) >= kTolleranzaParallele) {
            du1 = ((Q.y - P.y) * S.x + (P.x - Q.x) * S.y) / den;
            du2 = ((Q.y - P.y) * T.x + (P.x - Q.x) * T.y) / den;
            u1 += du1;
        }
        // Leaving the window does not end the run; a later pass may bring the parameter back
        // inside.
        if (u1 < a1 - w1 || u1 > b1 + w1) continue;
        u2 += du2;
        if (u2 < a2 - w2 || u2 > b2 + w2 || std::fabs(du1) > kTolleranzaNewton ||
            std::fabs(du2) > kTolleranzaNewton)
            continue;
        // A converged run goes on repeating its own result, and a neighbouring sub-span can reach
        // the same crossing. Only the last stored pair is compared, and both parameters must
        // agree: a curve passing twice through one point keeps both pairs.
        if (r.count > 0) {
            const PuntoSuCurva& ultimo1 = VociLista(r.lista1)[r.count - 1];
            const PuntoSuCurva& ultimo2 = VociLista(r.lista2)[r.count - 1];
            if (std::fabs(ultimo1.t - u1) <= kTolleranzaDoppione &&
                std::fabs(ultimo2.t - u2) <= kTolleranzaDoppione)
                continue;
        }
        AggiungiCoppia(r.lista1, r.lista2, r.count, u1, u2);
        // Tested after the addition, so the limit itself is allowed and one pair more ends the
        // search with no result.
        if (r.count > kMaxIntersezioniRicerca) return false;
    }
    return true;
}

// The fine grid of one overlapping pair of coarse spans.
bool GrigliaFine(Ricerca& r, double alfa, double beta, int32_t n1, double gamma, double delta, int32_t n2) {
    // The arrays have room for 20 sub-spans, so n1 and n2 must not exceed kPassiCurva. Points are
    // evaluated once here and shared by all the chord pairs below.
    Piano p1[kPassiCurva + 1], p2[kPassiCurva + 1];
    for (int32_t i = 0; i <= n1; ++i)
        p1[i] = PuntoPiano(r.curva1, alfa + i * (beta - alfa) / n1);
    for (int32_t j = 0; j <= n2; ++j)
        p2[j] = PuntoPiano(r.curva2, gamma + j * (delta - gamma) / n2);
    for (int32_t i = 0; i < n1; ++i) {
        const double a1 = alfa + i * (beta - alfa) / n1, b1 = alfa + (i + 1) * (beta - alfa) / n1;
        const Piano A = p1[i], B = p1[i + 1];
        for (int32_t j = 0; j < n2; ++j) {
            const double a2 = gamma + j * (delta - gamma) / n2, b2 = gamma + (j + 1) * (delta - gamma) / n2;
            const Piano C = p2[j], D = p2[j + 1];
            // h and k are the fractions along AB and CD where the chords cross. For A(0,0),
            // B(2,2), C(0,2), D(2,0) the determinant is 8 and both are 0.5. Parallel chords have
            // no single crossing and are skipped.
            const double det = (B.y - A.y) * (D.x - C.x) - (B.x - A.x) * (D.y - C.y);
            if (std::fabs(det) < kTolleranzaParallele) continue;
            const double h = ((C.y - A.y) * (D.x - C.x) + (A.x - C.x) * (D.y - C.y)) / det;
            const double k = ((C.y - A.y) * (B.x - A.x) + (A.x - C.x) * (B.y - A.y)) / det;
            if (h < 0.0 || h > 1.0 || k < 0.0 || k > 1.0) continue;
            // The chord fractions, carried over to the curve parameters, are the starting values
            // of the refinement.
            if (!Newton(r, a1 + h * (b1 - a1), a2 + k * (b2 - a2), a1, b1, a2, b2)) return false;
        }
    }
    return true;
}

} // namespace

// Returns -1 when a mouse move is waiting, so that a search made for an outdated cursor position
// can be abandoned. Since the message is not removed, later calls keep answering the same until
// the program reads it.
int32_t IntersezioneMouseInAttesa() {
    alignas(8) uint8_t messaggio[64] = {};
    return CADPeekMessage(messaggio, 0, kWmMouseMove, kWmMouseMove, kPmNoRemove) ? -1 : 0;
}

// Parameter range searched when both ends may be extended. A line gets twice its length on each
// side, a spline one whole range. An arc gets the rest of its circle: for a sweep of π/2 the rest
// is 3, hence -3 to 4. A full turn gets nothing more.
void IntersezioneCurvaCurva_EstrEst(const uint8_t* fissa, double& basso, double& alto, int32_t tipo) {
    switch (tipo) {
    case kTipoRetta:
        basso = -2.0;
        alto = 3.0;
        return;
    case kTipoQSpline:
    case kTipoCSpline:
        basso = -1.0;
        alto = 2.0;
        return;
    case kTipoArcoCerchio:
    case kTipoArcoEllisse: {
        const double s = RealeFissa(fissa, tipo == kTipoArcoCerchio ? 112 : 120);
        basso = 0.0;
        alto = 1.0;
        if (s != 0.0) {
            const double giro = (kDuePi - std::fabs(s)) / std::fabs(s);
            basso -= giro;
            alto += giro;
        }
        return;
    }
    default:
        CADFatalError("IntersezioneCurvaCurva_EstrEst");
        return;
    }
}

// The parameters are not limited to 0..1; the dispatcher applies the flags afterwards. A line from
// (0,0) along (4,0) and one from (1,-1) along (0,2) give e = -8, t1 = 0.25 and t2 = 0.5, the point
// (1,0). Parallel lines, coincident ones included, add nothing.
void IntersezioneCurvaCurva_RettaRetta(const uint8_t* retta1, const uint8_t* retta2,
                                       ListaIntersezioni& lista1, ListaIntersezioni& lista2, int32_t& count) {
    Piano P1{}, D1{}, P2{}, D2{};
    RettaPiano(retta1, P1, D1);
    RettaPiano(retta2, P2, D2);
    const double e = D1.y * D2.x - D1.x * D2.y;
    if (std::fabs(e) < kTolleranzaParallele) return;
    const double t1 = ((P2.y - P1.y) * D2.x + (P1.x - P2.x) * D2.y) / e;
    const double t2 = ((P2.y - P1.y) * D1.x + (P1.x - P2.x) * D1.y) / e;
    AggiungiCoppia(lista1, lista2, count, t1, t2);
}

// Puts P0 + t·D into the circle's equation and solves for t, then turns each point into an arc
// parameter. Entries are added after those already counted, so the caller must set count
// beforehand.
void IntersezioneCurvaCurva_RettaArco(const uint8_t* retta, const uint8_t* arco, ListaIntersezioni& lista1,
                                      ListaIntersezioni& lista2, int32_t& count) {
    Piano P0{}, D{};
    RettaPiano(retta, P0, D);
    double cx = 0, cy = 0, r = 0, a0 = 0, s = 0;
    ArcoCerchioPiano(arco, cx, cy, r, a0, s);
    if (r == 0.0 || s == 0.0) return;
    const double E = D.x * D.x + D.y * D.y;
    const double B = D.x * (P0.x - cx) + D.y * (P0.y - cy);
    const double K = (cx - P0.x) * (cx - P0.x) + (cy - P0.y) * (cy - P0.y) - r * r;
    double radici[2] = {};
    const int32_t n = Radici(E, B, K, radici);
    for (int32_t i = 0; i < n; ++i) {
        const double t = radici[i];
        const double x = P0.x + t * D.x, y = P0.y + t * D.y;
        // fmod keeps the sign, so the angle can be a turn away from the arc. With start 3π/2,
        // sweep π and a point at angle 0, phi is -3π/2 and u is -1.5; the other turn gives 0.5,
        // which lies on the arc.
        const double phi = std::fmod(std::atan2(y - cy, x - cx) - a0, kDuePi);
        const double u = ArrotondaParametro(phi / s);
        const double tt = ArrotondaParametro(t);
        AggiungiCoppia(lista1, lista2, count, tt, u);
        // Written even when u is inside 0..1 and the pair is simply repeated. Two entries for
        // every root keep the lists of IntersezioneCurvaCurva_ArcoArco in step.
        AggiungiCoppia(lista1, lista2, count, tt, AltroGiro(u, s));
    }
}

// Same plan as for the circle, with the ellipse written as A·x² + Cc·y² + Bxy·x·y = 1 about its
// centre, so that its rotation phi in the plane is already contained in the coefficients.
void IntersezioneCurvaCurva_RettaEllisse(const uint8_t* retta, const uint8_t* ellisse,
                                         ListaIntersezioni& lista1, ListaIntersezioni& lista2,
                                         int32_t& count) {
    Piano P0{}, D{};
    RettaPiano(retta, P0, D);
    Vettore3 O{};
    MatriceRotazione M{};
    RiferimentoFissa(ellisse, O, M);
    const double a = RealeFissa(ellisse, 96), b = RealeFissa(ellisse, 104);
    const double phi = std::atan2(ElementoMatrice(M, 2, 1), ElementoMatrice(M, 1, 1));
    const double a0 = std::fmod(RealeFissa(ellisse, 112), kDuePi);
    double s = RealeFissa(ellisse, 120);
    // A sweep of exactly one turn is left alone: fmod would reduce it to 0 and the whole ellipse
    // would be discarded as empty.
    if (std::fabs(s) != kDuePi) s = std::fmod(s, kDuePi);
    if (a == 0.0 || b == 0.0 || s == 0.0) return;
    const double c = std::cos(phi), n = std::sin(phi);
    const double A = c * c / (a * a) + n * n / (b * b);
    const double Cc = n * n / (a * a) + c * c / (b * b);
    const double Bxy = 2 * n * c * (1 / (a * a) - 1 / (b * b));
    const double Qx = P0.x - O.x, Qy = P0.y - O.y;
    const double F = A * D.x * D.x + Cc * D.y * D.y + Bxy * D.x * D.y;
    // Halved because Radici expects half of the linear coefficient.
    const double G = (2 * A * D.x * Qx + 2 * Cc * D.y * Qy + Bxy * (Qx * D.y + D.x * Qy)) / 2;
    const double H = A * Qx * Qx + Cc * Qy * Qy + Bxy * Qx * Qy - 1;
    double radici[2] = {};
    const int32_t m = Radici(F, G, H, radici);
    for (int32_t i = 0; i < m; ++i) {
        const double t = radici[i];
        const double x = P0.x + t * D.x, y = P0.y + t * D.y;
        const double u = ArrotondaParametro(std::fmod(std::atan2(y - O.y, x - O.x) - a0 - phi, kDuePi) / s);
        const double tt = ArrotondaParametro(t);
        AggiungiCoppia(lista1, lista2, count, tt, u);
        // Here the second entry is added only for a point off the arc, so a root gives one or two
        // entries.
        if (u < 0.0 || u > 1.0) AggiungiCoppia(lista1, lista2, count, tt, AltroGiro(u, s));
    }
}

// Subtracting the two circle equations leaves the line a·x + b·y + c = 0. Each arc is then cut
// with that line, and the two results are paired by position along it. Centres (0,0) and (8,0)
// with radii 5 give a = 8, c = -32 and the line x = 4, which meets both circles at y = 3 and y =
// -3.
void IntersezioneCurvaCurva_ArcoArco(const uint8_t* arco1, const uint8_t* arco2, ListaIntersezioni& lista1,
                                     ListaIntersezioni& lista2, int32_t& count) {
    double x1 = 0, y1 = 0, r1 = 0, i1 = 0, s1 = 0, x2 = 0, y2 = 0, r2 = 0, i2 = 0, s2 = 0;
    ArcoCerchioPiano(arco1, x1, y1, r1, i1, s1);
    ArcoCerchioPiano(arco2, x2, y2, r2, i2, s2);
    count = 0;
    const double a = x2 - x1, b = y2 - y1;
    const double c = (-a * (x2 + x1) - b * (y2 + y1) + (r2 + r1) * (r2 - r1)) / 2;
    // The radical line, on which every common point of the two circles lies.
    uint8_t retta[kDimFissaElemento] = {};
    MatriceRotazione I{};
    MatRotazN(I, 1);
    Vettore3 origine{}, fine{};
    // Dividing by the larger of the two components keeps the line's origin well defined.
    // Concentric circles have both at zero, hence no such line, and leave with count 0.
    if (std::fabs(b) >= std::fabs(a) && b != 0.0) {
        origine = {0.0, -c / b, 0.0};
        fine = {b, -a, 0.0};
    } else if (std::fabs(a) > std::fabs(b)) {
        origine = {-c / a, 0.0, 0.0};
        fine = {-b, a, 0.0};
    } else {
        return;
    }
    ScriviVettoreFissa(retta, kOffOrigine, origine);
    // RettaPiano turns the end vector through this matrix, so it must be in place before the line
    // is used.
    std::memcpy(retta + kOffMatrice, &I, sizeof I);
    ScriviVettoreFissa(retta, 96, fine);
    ListaIntersezioni lavoro{nullptr, 0};
    Allocate(lavoro.blocco, 64);
    lavoro.dim = 64;
    IntersezioneCurvaCurva_RettaArco(retta, arco1, lavoro, lista1, count);
    OrdinaPerRetta(lavoro, lista1, count);
    // The second run has to start at entry 1 again, so that its entries take the same positions as
    // those of the first arc. The line parameters in lavoro are overwritten, having served their
    // purpose as sorting key.
    count = 0;
    IntersezioneCurvaCurva_RettaArco(retta, arco2, lavoro, lista2, count);
    OrdinaPerRetta(lavoro, lista2, count);
    Libera(lavoro);
}

// General search for pairs without a closed form. Coarse spans whose chord boxes overlap are
// divided again by GrigliaFine, and crossing chords there start a Newton run. The curves are only
// sampled, so two crossings closer than a sub-span may be found as one.
void IntersezioneCurvaCurva_CurvaCurva(const OggettoEspanso& curva1, const OggettoEspanso& curva2,
                                       ListaIntersezioni& lista1, ListaIntersezioni& lista2, int32_t& count,
                                       int32_t flags) {
    count = 0;
    if (curva1.tipo == curva2.tipo) {
        const int32_t n = PrefissoConfronto(curva1.tipo);
        if (n == 0) {
            CADFatalError("IntersezioneCurvaCurva_CurvaCurva");
            return;
        }
        const void* f1 = curva1.fissa;
        const void* f2 = curva2.fissa;
        // Equal curves meet everywhere, so they report no crossing instead of a flood of pairs.
        if (CompareBytes(f1, f2, n, n) == 0) return;
    }
    double lo1 = 0, hi1 = 1, lo2 = 0, hi2 = 1;
    IntersezioneCurvaCurva_EstrEst(curva1.fissa, lo1, hi1, curva1.tipo);
    IntersezioneCurvaCurva_EstrEst(curva2.fissa, lo2, hi2, curva2.tipo);
    // An end without its flag is cut back to the curve itself. An arc with sweep π/2 and only its
    // end extended is searched from 0 to 4.
    if (!(flags & kEstendiInizio1)) lo1 = 0.0;
    if (!(flags & kEstendiFine1)) hi1 = 1.0;
    if (!(flags & kEstendiInizio2)) lo2 = 0.0;
    if (!(flags & kEstendiFine2)) hi2 = 1.0;
    // A line coincides with its chord, so one span is enough at both levels.
    const int32_t n1 = curva1.tipo == kTipoRetta ? 1 : kPassiCurva;
    const int32_t n2 = curva2.tipo == kTipoRetta ? 1 : kPassiCurva;
    Piano g1[kPassiCurva + 1], g2[kPassiCurva + 1];
    for (int32_t i = 0; i <= n1; ++i)
        g1[i] = PuntoPiano(curva1, lo1 + i * (hi1 - lo1) / n1);
    for (int32_t j = 0; j <= n2; ++j)
        g2[j] = PuntoPiano(curva2, lo2 + j * (hi2 - lo2) / n2);
    Ricerca r{curva1, curva2, lista1, lista2, count};
    for (int32_t i = 0; i < n1; ++i) {
        const double alfa = lo1 + i * (hi1 - lo1) / n1, beta = lo1 + (i + 1) * (hi1 - lo1) / n1;
        for (int32_t j = 0; j < n2; ++j) {
            if (BoxSeparati(g1[i], g1[i + 1], g2[j], g2[j + 1])) continue;
            const double gamma = lo2 + j * (hi2 - lo2) / n2, delta = lo2 + (j + 1) * (hi2 - lo2) / n2;
            if (!GrigliaFine(r, alfa, beta, n1, gamma, delta, n2)) {
                // An interrupted or overfull search reports nothing rather than a partial result;
                // the list blocks stay allocated for the caller.
                count = 0;
                return;
            }
        }
    }
}

// Turns every element into a curve object of its own and sends it back through
// IntersezioneCurvaCurva, so that each one gets the closed form or search suited to its type. The
// pairs received are already filtered and only need their element number.
void IntersezioneCurvaCurva_CurvaPolilinea(const OggettoEspanso& curva, const OggettoEspanso& polilinea,
                                           ListaIntersezioni& lista1, ListaIntersezioni& lista2,
                                           int32_t& count, int32_t flags) {
    const int32_t n = InteroFissa(polilinea.fissa, kOffPolilineaNumElementi);
    OggettoEspanso elemento{};
    CreateOggetto(elemento);
    // PolilineaElemToOgg writes the element into this block, so it must have its full size before
    // the loop; the same object is then reused for all elements.
    Reallocate(elemento.fissa, kDimFissaElemento);
    elemento.dimFissa = kDimFissaElemento;
    ListaIntersezioni l1{nullptr, 0}, l2{nullptr, 0};
    for (int32_t i = 1; i <= n; ++i) {
        if (IntersezioneMouseInAttesa()) {
            count = 0;
            break;
        }
        int32_t f = flags;
        // Only the free ends of the polyline may be extended. With three elements the first can
        // keep the start flag, the last the end flag, and the middle one neither.
        if (i >= 2) f &= ~kEstendiInizio2;
        if (i != n) f &= ~kEstendiFine2;
        Vettore3 inizio{};
        TestaElementoPL testa{};
        double corpo[kMaxRealiElemento] = {};
        PolilineaGetElemKE(polilinea, i, inizio, testa, corpo);
        int32_t tipo = 0;
        PolilineaElemToOgg(polilinea.fissa, inizio, testa, corpo, elemento.fissa, tipo);
        elemento.tipo = tipo;
        int32_t m = 0;
        IntersezioneCurvaCurva(curva, elemento, l1, l2, m, f);
        for (int32_t k = 0; k < m; ++k) {
            PuntoSuCurva e1 = VociLista(l1)[k], e2 = VociLista(l2)[k];
            // The inner call numbers a simple curve's element 1; here it becomes the position in
            // the polyline.
            e2.elemento = i;
            SpazioVoce(lista1, count + 1);
            SpazioVoce(lista2, count + 1);
            VociLista(lista1)[count] = e1;
            VociLista(lista2)[count] = e2;
            ++count;
        }
    }
    Libera(l1);
    Libera(l2);
    TerminateOggetto(elemento);
}

// Compares every element of one polyline with those of the other, as
// IntersezioneCurvaCurva_CurvaPolilinea does for a single curve. Within one polyline, neighbouring
// elements are compared too, so their common vertex can come out as a crossing.
void IntersezioneCurvaCurva_PolilineaPolilinea(const OggettoEspanso& polilinea1,
                                               const OggettoEspanso& polilinea2, ListaIntersezioni& lista1,
                                               ListaIntersezioni& lista2, int32_t& count, int32_t flags) {
    const int32_t n1 = InteroFissa(polilinea1.fissa, kOffPolilineaNumElementi);
    const int32_t n2 = InteroFissa(polilinea2.fissa, kOffPolilineaNumElementi);
    // The same polyline: each pair of distinct elements once. Working records not yet stored
    // all carry code 0, so the code alone only tells stored objects apart.
    const bool stessa =
        &polilinea1 == &polilinea2 || (polilinea1.codice != 0 && polilinea1.codice == polilinea2.codice);
    OggettoEspanso e1{}, e2{};
    CreateOggetto(e1);
    CreateOggetto(e2);
    Reallocate(e1.fissa, kDimFissaElemento);
    Reallocate(e2.fissa, kDimFissaElemento);
    e1.dimFissa = e2.dimFissa = kDimFissaElemento;
    ListaIntersezioni l1{nullptr, 0}, l2{nullptr, 0};
    // The break below leaves only the inner loop; this flag also stops the outer one, so that no
    // pairs are added after count has been cleared.
    bool fermata = false;
    for (int32_t i = 1; i <= n1 && !fermata; ++i) {
        Vettore3 inizio1{};
        TestaElementoPL testa1{};
        double corpo1[kMaxRealiElemento] = {};
        PolilineaGetElemKE(polilinea1, i, inizio1, testa1, corpo1);
        PolilineaElemToOgg(polilinea1.fissa, inizio1, testa1, corpo1, e1.fissa, e1.tipo);
        // Starting at i + 1 avoids comparing an element with itself and meeting the same two
        // elements again in reverse order.
        for (int32_t j = stessa ? i + 1 : 1; j <= n2; ++j) {
            if (IntersezioneMouseInAttesa()) {
                count = 0;
                fermata = true;
                break;
            }
            int32_t f = flags;
            if (i >= 2) f &= ~kEstendiInizio1;
            if (i != n1) f &= ~kEstendiFine1;
            if (j >= 2) f &= ~kEstendiInizio2;
            if (j != n2) f &= ~kEstendiFine2;
            Vettore3 inizio2{};
            TestaElementoPL testa2{};
            double corpo2[kMaxRealiElemento] = {};
            PolilineaGetElemKE(polilinea2, j, inizio2, testa2, corpo2);
            PolilineaElemToOgg(polilinea2.fissa, inizio2, testa2, corpo2, e2.fissa, e2.tipo);
            int32_t m = 0;
            IntersezioneCurvaCurva(e1, e2, l1, l2, m, f);
            for (int32_t k = 0; k < m; ++k) {
                PuntoSuCurva v1 = VociLista(l1)[k], v2 = VociLista(l2)[k];
                v1.elemento = i;
                v2.elemento = j;
                SpazioVoce(lista1, count + 1);
                SpazioVoce(lista2, count + 1);
                VociLista(lista1)[count] = v1;
                VociLista(lista2)[count] = v2;
                ++count;
            }
        }
    }
    Libera(l1);
    Libera(l2);
    TerminateOggetto(e1);
    TerminateOggetto(e2);
}

// Chooses the routine by the two types. Where a routine wants the curves in the other order, the
// lists are exchanged with them, so lista1 still belongs to curva1. The closed forms ignore the
// extension flags, which is why the filter below runs for every pair of types.
void IntersezioneCurvaCurva(const OggettoEspanso& curva1, const OggettoEspanso& curva2,
                            ListaIntersezioni& lista1, ListaIntersezioni& lista2, int32_t& count,
                            int32_t flags) {
    count = 0;
    const int32_t t1 = curva1.tipo, t2 = curva2.tipo;
    if (t1 == kTipoRetta && t2 == kTipoRetta)
        IntersezioneCurvaCurva_RettaRetta(curva1.fissa, curva2.fissa, lista1, lista2, count);
    else if (t1 == kTipoRetta && t2 == kTipoArcoCerchio)
        IntersezioneCurvaCurva_RettaArco(curva1.fissa, curva2.fissa, lista1, lista2, count);
    else if (t1 == kTipoArcoCerchio && t2 == kTipoRetta)
        IntersezioneCurvaCurva_RettaArco(curva2.fissa, curva1.fissa, lista2, lista1, count);
    else if (t1 == kTipoRetta && t2 == kTipoArcoEllisse)
        IntersezioneCurvaCurva_RettaEllisse(curva1.fissa, curva2.fissa, lista1, lista2, count);
    else if (t1 == kTipoArcoEllisse && t2 == kTipoRetta)
        IntersezioneCurvaCurva_RettaEllisse(curva2.fissa, curva1.fissa, lista2, lista1, count);
    else if (t1 == kTipoArcoCerchio && t2 == kTipoArcoCerchio)
        IntersezioneCurvaCurva_ArcoArco(curva1.fissa, curva2.fissa, lista1, lista2, count);
    else if (t1 == kTipoPolilinea && t2 == kTipoPolilinea)
        IntersezioneCurvaCurva_PolilineaPolilinea(curva1, curva2, lista1, lista2, count, flags);
    else if (t2 == kTipoPolilinea)
        IntersezioneCurvaCurva_CurvaPolilinea(curva1, curva2, lista1, lista2, count, flags);
    else if (t1 == kTipoPolilinea)
        IntersezioneCurvaCurva_CurvaPolilinea(curva2, curva1, lista2, lista1, count, ScambiaFlag(flags));
    else
        IntersezioneCurvaCurva_CurvaCurva(curva1, curva2, lista1, lista2, count, flags);
    // Covers a failed allocation as well: the count may have advanced although no entry was
    // written.
    if (count <= 0 || !lista1.blocco || !lista2.blocco) {
        count = 0;
        return;
    }
    PuntoSuCurva* v1 = VociLista(lista1);
    PuntoSuCurva* v2 = VociLista(lista2);
    int32_t tenute = 0;
    for (int32_t k = 0; k < count; ++k) {
        // The limits are tested on the rounded values, and the same values are handed to the
        // caller, so what is returned agrees with what was accepted.
        v1[k].t = ArrotondaParametro(v1[k].t);
        v2[k].t = ArrotondaParametro(v2[k].t);
        // Element 0 marks a rejected entry; one rejected side is enough to drop the pair.
        if ((!(flags & kEstendiInizio1) && v1[k].t < 0.0) || (!(flags & kEstendiFine1) && v1[k].t > 1.0))
            v1[k].elemento = 0;
        if ((!(flags & kEstendiInizio2) && v2[k].t < 0.0) || (!(flags & kEstendiFine2) && v2[k].t > 1.0))
            v2[k].elemento = 0;
        if (v1[k].elemento != 0 && v2[k].elemento != 0) {
            // Compaction in place is possible because tenute never passes k. If the first and
            // third of four pairs are rejected, the second and fourth move to positions 0 and 1
            // and count becomes 2.
            v1[tenute] = v1[k];
            v2[tenute] = v2[k];
            ++tenute;
        }
    }
    count = tenute;
}
