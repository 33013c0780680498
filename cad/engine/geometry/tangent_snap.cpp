// Tangent and perpendicular snap points in the world xy plane.
#include "cad/engine/geometry/tangent_snap.h"

#include <cmath>

#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/nearest_point.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

namespace {

void SnapRetta(const OggettoEspanso& retta, Vettore3& punto, int32_t& stato, int32_t codice,
               const Vettore3& R) {
    // Code 13 reports success with punto left as the caller passed it.
    if (codice == 13) {
        stato = 1;
        return;
    }
    if (codice != kSnapPerpendicolare) {
        stato = 0;
        return;
    }
    Vettore3 O{};
    MatriceRotazione M{};
    RiferimentoFissa(retta.fissa, O, M);
    const Vettore3 V = VettoreFissa(retta.fissa, 96);
    // The line's vector is stored in its own frame, so the matrix turns it into world axes; the
    // origin is not added to a direction.
    Vettore3 u{M.m[0] * V.x + M.m[3] * V.y + M.m[6] * V.z, M.m[1] * V.x + M.m[4] * V.y + M.m[7] * V.z,
               M.m[2] * V.x + M.m[5] * V.y + M.m[8] * V.z};
    NormalizzaVettore(u, u);
    // With u of length 1, k is the signed distance from O to the foot of the perpendicular from R.
    // It is not limited to the line's length, so the foot may lie beyond either end. For O =
    // (0,0,0), u = (1,0,0) and R = (3,4,0), k is 3 and the foot (3,0,0).
    const double k = (R.x - O.x) * u.x + (R.y - O.y) * u.y + (R.z - O.z) * u.z;
    punto = {O.x + k * u.x, O.y + k * u.y, O.z + k * u.z};
    stato = 1;
}

// The candidate on the full circle; false when there is none.
bool PuntoCerchio(double cx, double cy, double r, int32_t soluzione, int32_t codice,
                  const RichiestaSnap& richiesta, Vettore3& punto) {
    const double Rx = richiesta.riferimento[0], Ry = richiesta.riferimento[1];
    if (codice == kSnapTangente) {
        const double d = std::hypot(cx - Rx, cy - Ry);
        // No tangent exists from inside the circle. The small margin also rejects points
        // practically on it and keeps r / d below 1 for the arcsine.
        if (r <= 0.0 || d <= 1.000001 * r) return false;
        // phi points from the reference to the centre and alpha is the angle from there to either
        // tangent; the point lies at r from the centre, square to the tangent. With the reference
        // at (0,0), centre (5,0) and r = 3, solution 1 gives (3.2, 2.4) and the other (3.2, −2.4).
        const double phi = std::atan2(cy - Ry, cx - Rx), alpha = std::asin(r / d);
        if (soluzione == 1) {
            const double theta = phi + alpha;
            punto = {cx - r * std::sin(theta), cy + r * std::cos(theta), 0.0};
        } else {
            const double theta = phi - alpha;
            punto = {cx + r * std::sin(theta), cy - r * std::cos(theta), 0.0};
        }
        return true;
    }
    double psi = std::atan2(cy - Ry, cx - Rx);
    // A reference on the centre gives no direction and atan2 returns 0; the second point then
    // supplies the direction from the centre.
    if (psi == 0.0) psi = std::atan2(richiesta.secondo[1] - cy, richiesta.secondo[0] - cx);
    // Solution 1 is the point on the far side of the centre, the other the near one: from (0,0)
    // with centre (0,5) and r = 3 they are (0,8) and (0,2).
    if (soluzione == 1)
        punto = {cx + r * std::cos(psi), cy + r * std::sin(psi), 0.0};
    else
        punto = {cx - r * std::cos(psi), cy - r * std::sin(psi), 0.0};
    return true;
}

void SnapCerchio(const OggettoEspanso& oggetto, Vettore3& punto, int32_t soluzione, int32_t& stato,
                 int32_t codice, const RichiestaSnap& richiesta) {
    stato = 0;
    Vettore3 O{};
    MatriceRotazione M{};
    RiferimentoFissa(oggetto.fissa, O, M);
    // Element (3,3) is the world z component of the circle's own z axis. Only at ±1 is the circle
    // parallel to the world xy plane, where the plane formulas of PuntoCerchio hold.
    if (std::fabs(std::fabs(ElementoMatrice(M, 3, 3)) - 1.0) > kTolleranzaAngolo) return;
    if (codice == 12 || codice == 13) {
        stato = 2;
        return;
    }
    if (codice != kSnapTangente && codice != kSnapPerpendicolare) return;
    Vettore3 p{};
    if (!PuntoCerchio(O.x, O.y, RealeFissa(oggetto.fissa, 96), soluzione, codice, richiesta, p)) return;
    if (oggetto.tipo == kTipoArcoCerchio) {
        // Only a point within the arc's sweep counts.
        const Vettore3 d{p.x - O.x, p.y - O.y, p.z - O.z};
        // Multiplying by the transposed matrix brings the offset from the centre into the arc's
        // frame, as the arc function is given local points. Both ends of the sweep, t = 0 and t =
        // 1, count as on the arc.
        const Vettore3 locale{M.m[0] * d.x + M.m[1] * d.y + M.m[2] * d.z,
                              M.m[3] * d.x + M.m[4] * d.y + M.m[5] * d.z, 0.0};
        PuntoSuCurva posto{};
        IntersezionePuntoCurva_ArcoCerchio(oggetto.fissa, locale, posto);
        if (posto.t < 0.0 || posto.t > 1.0) return;
    }
    // punto is written only after all tests have passed, so a refused snap leaves the caller's
    // point alone.
    punto = p;
    stato = 1;
}

} // namespace

// Chooses the method by object type and reports through stato; types other than lines, circles and
// arcs give 0. The solution number matters only for circles and arcs, since a line has a single
// foot.
void PuntoSnapTanPerp(const uint8_t*, const OggettoEspanso& oggetto, Vettore3& punto, int32_t soluzione,
                      int32_t& stato, int32_t codice, const RichiestaSnap& richiesta) {
    const Vettore3 R{richiesta.riferimento[0], richiesta.riferimento[1], richiesta.riferimento[2]};
    switch (oggetto.tipo) {
    case kTipoRetta:
        SnapRetta(oggetto, punto, stato, codice, R);
        return;
    case kTipoCerchio:
    case kTipoArcoCerchio:
        SnapCerchio(oggetto, punto, soluzione, stato, codice, richiesta);
        return;
    default:
        stato = 0;
        return;
    }
}
