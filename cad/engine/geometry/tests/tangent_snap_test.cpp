/*
 * Checks the snap that finds tangent and perpendicular points on circles, arcs and lines as seen
 * from a reference point R. Each test sets up a curve and asks through Snap for solution 1 or 2,
 * then reads a status and a point: status 1 means accepted, 0 no point, and 2 a code that does not
 * apply to circles.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/tangent_snap.h"
#include "intersection_test_objects.h"

namespace tangent_snap_test {

using geotest::Curva;

namespace {

struct Esito {
    int32_t stato;
    Vettore3 p;
};

Esito Snap(const OggettoEspanso& o, int32_t soluzione, int32_t codice, const Vettore3& R, double qx = 0,
           double qy = 0) {
    RichiestaSnap richiesta{{R.x, R.y, R.z}, {qx, qy}};
    // The presets are values no test expects as a computed result, so an output left untouched can
    // be told from one that was written.
    Esito e{-9, {99, 99, 99}};
    PuntoSnapTanPerp(nullptr, o, e.p, soluzione, e.stato, codice, richiesta);
    return e;
}

void ExpectPunto(const Esito& e, double x, double y) {
    EXPECT_EQ(e.stato, 1);
    EXPECT_NEAR(e.p.x, x, 1e-12);
    EXPECT_NEAR(e.p.y, y, 1e-12);
    EXPECT_NEAR(e.p.z, 0, 1e-12);
}

TEST(TangentSnap, TangentsToACircleFromAnOutsidePoint) {
    Curva c(kTipoCerchio);
    c.Reale(96, 1);
    // From distance 2 the tangents touch the unit circle at x = 1/2, so y = ±√3/2. Solution 1 is
    // the lower point here, solution 2 the upper.
    const double h = std::sqrt(3.0) / 2;
    ExpectPunto(Snap(c.o, 1, kSnapTangente, {2, 0, 0}), 0.5, -h);
    ExpectPunto(Snap(c.o, 2, kSnapTangente, {2, 0, 0}), 0.5, h);
    // The tangent really touches: the radius is perpendicular to the line from R.
    const Esito e = Snap(c.o, 1, kSnapTangente, {3, 4, 0});
    EXPECT_NEAR(e.p.x * (e.p.x - 3) + e.p.y * (e.p.y - 4), 0, 1e-12);
    EXPECT_NEAR(std::hypot(e.p.x, e.p.y), 1, 1e-12);
}

TEST(TangentSnap, NoTangentFromInsideOrOnTheCircle) {
    Curva c(kTipoCerchio);
    c.Reale(96, 1);
    // This point is 5e-7 outside the circle and still counts as lying on it, so neither solution
    // exists.
    EXPECT_EQ(Snap(c.o, 1, kSnapTangente, {1.0000005, 0, 0}).stato, 0);
    EXPECT_EQ(Snap(c.o, 2, kSnapTangente, {1.0000005, 0, 0}).stato, 0);
    EXPECT_EQ(Snap(c.o, 1, kSnapTangente, {0.2, 0, 0}).stato, 0);
    Curva zero(kTipoCerchio, {5, 5, 0});
    EXPECT_EQ(Snap(zero.o, 1, kSnapTangente, {0, 0, 0}).stato, 0);
}

TEST(TangentSnap, PerpendicularsToACircle) {
    Curva c(kTipoCerchio);
    c.Reale(96, 1);
    // Solution 1 is the crossing on the far side of the centre, solution 2 the one nearer to R.
    ExpectPunto(Snap(c.o, 1, kSnapPerpendicolare, {0, 2, 0}), 0, -1);
    ExpectPunto(Snap(c.o, 2, kSnapPerpendicolare, {0, 2, 0}), 0, 1);
    // From (−2, 0) the direction to the centre is exactly 0: the second point Q decides.
    ExpectPunto(Snap(c.o, 1, kSnapPerpendicolare, {-2, 0, 0}, 0, 3), 0, 1);
    ExpectPunto(Snap(c.o, 2, kSnapPerpendicolare, {-2, 0, 0}, 0, 3), 0, -1);
}

TEST(TangentSnap, CircleArcKeepsOnlyPointsOnTheArc) {
    Curva a(kTipoArcoCerchio);
    geotest::Arco(a, 1, 0, kPi / 2);
    // The lower tangent point lies at −60 degrees, off the arc from 0 to 90, while the upper one
    // at 60 degrees is on it.
    EXPECT_EQ(Snap(a.o, 1, kSnapTangente, {2, 0, 0}).stato, 0);
    ExpectPunto(Snap(a.o, 2, kSnapTangente, {2, 0, 0}), 0.5, std::sqrt(3.0) / 2);
}

TEST(TangentSnap, CodesThatDoNotApplyToCirclesAndOtherCodes) {
    Curva c(kTipoCerchio);
    c.Reale(96, 1);
    Curva a(kTipoArcoCerchio);
    geotest::Arco(a, 1, 0, kPi);
    for (const OggettoEspanso* o : {&c.o, &a.o}) {
        EXPECT_EQ(Snap(*o, 1, 12, {2, 0, 0}).stato, 2);
        EXPECT_EQ(Snap(*o, 1, 13, {2, 0, 0}).stato, 2);
        EXPECT_EQ(Snap(*o, 1, 5, {2, 0, 0}).stato, 0);
    }
}

TEST(TangentSnap, PerpendicularFootOnALineMayLieBeyondItsEnd) {
    Curva l(kTipoRetta);
    geotest::Retta(l, {2, 0, 0});
    ExpectPunto(Snap(l.o, 1, kSnapPerpendicolare, {5, 3, 0}), 5, 0);
    const Esito tredici = Snap(l.o, 1, 13, {5, 3, 0});
    EXPECT_EQ(tredici.stato, 1);
    // Status 1 does not promise a point for this code: p still holds the preset from Snap.
    EXPECT_EQ(tredici.p.x, 99); // nothing written
    EXPECT_EQ(Snap(l.o, 1, kSnapTangente, {5, 3, 0}).stato, 0);
}

TEST(TangentSnap, TiltedCircleAndOtherTypesGiveNoPoint) {
    Curva c(kTipoCerchio);
    c.Reale(96, 1);
    MatriceRotazione M{};
    // Plane 2 stands the circle upright, with its normal along world −y, and then none of the
    // codes yields a point.
    MatRotazN(M, 2);
    c.Matrice(M);
    for (int32_t codice : {7, 8, 12, 13})
        EXPECT_EQ(Snap(c.o, 1, codice, {2, 0, 0}).stato, 0);
    Curva e(kTipoArcoEllisse);
    geotest::ArcoEllisse(e, 2, 1, 0, kPi);
    EXPECT_EQ(Snap(e.o, 1, kSnapTangente, {5, 0, 0}).stato, 0);
}

} // namespace

} // namespace tangent_snap_test
