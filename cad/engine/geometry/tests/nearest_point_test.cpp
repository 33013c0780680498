/*
 * The tests pick a point near a curve and check the element number, parameter and distance that
 * IntersezionePuntoCurva reports. A parameter of 0 is the start of the curve and 1 its end, and
 * lines and circle arcs let it run past these ends. Cerca covers the common case without a view;
 * tests that check for an untouched result or for the projection call the function themselves. The
 * projection hook is global state, so the test that replaces it puts the former one back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/nearest_point.h"
#include "intersection_test_objects.h"
#include "testsupport/fatal_recorder.h"

namespace nearest_point_test {

using geotest::Curva;
using geotest::Polilinea;

namespace {

PuntoSuCurva Cerca(const OggettoEspanso& o, const Vettore3& p) {
    // Every field starts at -1, so a field that the search failed to fill shows up in the checks.
    // The null first argument means that no view projects the point.
    PuntoSuCurva r{-1, -1, -1, -1};
    IntersezionePuntoCurva(nullptr, o, p, r);
    return r;
}

TEST(NearestPoint, LineFootIsNotClampedToTheEnds) {
    Curva c(kTipoRetta);
    geotest::Retta(c, {10, 0, 0});
    // The foot of the perpendicular is at x = 15 on a line of length 10, hence t = 1.5, and the
    // distance is measured to that foot, not to the end at (10, 0).
    const PuntoSuCurva r = Cerca(c.o, {15, 3, 0});
    EXPECT_EQ(r.elemento, 1);
    EXPECT_EQ(r.riserva, 0);
    EXPECT_NEAR(r.t, 1.5, 1e-12);
    EXPECT_NEAR(r.distanza, 3, 1e-12);
}

TEST(NearestPoint, ParameterWithinTheToleranceSnapsToTheEnd) {
    Curva c(kTipoRetta);
    geotest::Retta(c, {10, 0, 0});
    // Here t is about 1e-10, and in the next check 1 − 1e-9. Both must become the end value
    // itself, which is why the comparison is exact.
    EXPECT_EQ(Cerca(c.o, {0.000000001, 5, 0}).t, 0.0);
    EXPECT_EQ(Cerca(c.o, {9.99999999, -5, 0}).t, 1.0);
}

TEST(NearestPoint, ZeroLengthLineGivesTheStart) {
    // No end is written, so the line has no length and a division by it would be undefined. The
    // distance is then that to the start (1, 1): √(3² + 4²) = 5.
    Curva c(kTipoRetta, {1, 1, 0});
    const PuntoSuCurva r = Cerca(c.o, {4, 5, 0});
    EXPECT_EQ(r.t, 0.0);
    EXPECT_NEAR(r.distanza, 5, 1e-12);
}

TEST(NearestPoint, PointIsTakenIntoTheObjectFrame) {
    // A line placed at (5, 5) and turned by 90°: its local x runs along world y.
    Curva c(kTipoRetta, {5, 5, 0});
    MatriceRotazione M{};
    MatRotazLA(M, kPi / 2, 1);
    c.Matrice(M);
    geotest::Retta(c, {2, 0, 0});
    // Relative to the origin of the line the point is (−1, 1). Its local x is the world y of 1,
    // half of the length 2, and the remaining 1 is the distance.
    const PuntoSuCurva r = Cerca(c.o, {4, 6, 0});
    EXPECT_NEAR(r.t, 0.5, 1e-12);
    EXPECT_NEAR(r.distanza, 1, 1e-12);
}

TEST(NearestPoint, CircleArcBeyondItsEnd) {
    Curva c(kTipoArcoCerchio);
    // Radius 2, start angle 0, a quarter turn. The point (0, 5) lies at 90°, exactly the end, 5 −
    // 2 = 3 away from the curve.
    geotest::Arco(c, 2, 0, kPi / 2);
    const PuntoSuCurva r = Cerca(c.o, {0, 5, 0});
    EXPECT_EQ(r.t, 1.0);
    EXPECT_NEAR(r.distanza, 3, 1e-12);
    // Past the end by a quarter turn the parameter runs on, not back to the start.
    EXPECT_NEAR(Cerca(c.o, {-3, 0, 0}).t, 2.0, 1e-12);
}

TEST(NearestPoint, CircleArcWithNegativeSweep) {
    Curva c(kTipoArcoCerchio);
    // The parameter is the angle from the start divided by the signed sweep: −45° over −90° gives
    // 0.5. Measuring counterclockwise would give 315° and a parameter off the arc.
    geotest::Arco(c, 1, 0, -kPi / 2);
    EXPECT_EQ(Cerca(c.o, {0, -1, 0}).t, 1.0);
    EXPECT_NEAR(Cerca(c.o, {1, -1, 0}).t, 0.5, 1e-12);
}

TEST(NearestPoint, ZeroSweepGivesTheStart) {
    Curva c(kTipoArcoCerchio);
    // Without a sweep there is nothing to divide the angle by, so the start is the answer for a
    // point in any direction.
    geotest::Arco(c, 1, 0, 0);
    EXPECT_EQ(Cerca(c.o, {0, 1, 0}).t, 0.0);
}

TEST(NearestPoint, EllipseArcTakesThePolarAngleOfThePoint) {
    Curva c(kTipoArcoEllisse);
    geotest::ArcoEllisse(c, 2, 1, 0, kPi);
    const PuntoSuCurva r = Cerca(c.o, {1, 1, 0}); // 45°: a quarter of the sweep
    EXPECT_NEAR(r.t, 0.25, 1e-12);
    // The distance is to the curve point on the ray from the centre through the pick. This is in
    // general not the nearest point of the ellipse, so callers must not take it for the minimum.
    Vettore3 p{};
    ArcoEllisseToPT(c.o.fissa, p, 0.25, kModoPunto);
    EXPECT_NEAR(r.distanza, std::hypot(1 - p.x, 1 - p.y), 1e-12);
    EXPECT_NEAR(p.x, p.y, 1e-12); // the curve point in the direction of the pick
}

TEST(NearestPoint, SplineSearchUsesTheWinningChord) {
    Curva q(kTipoQSpline);
    // Control point and end lie on one line, so the curve is (2t, 0). A pick above x = 1 must give
    // t = 0.5 and distance 1.
    q.Vettore(96, {1, 0, 0});
    q.Vettore(120, {2, 0, 0});
    const PuntoSuCurva r = Cerca(q.o, {1, 1, 0});
    EXPECT_NEAR(r.t, 0.5, 1.0 / 242);
    EXPECT_NEAR(r.distanza, 1, 1e-4);

    // A cubic spline: the found parameter evaluates near the picked point on the curve.
    Curva c(kTipoCSpline);
    c.Vettore(96, {0, 3, 0});
    c.Vettore(120, {3, 3, 0});
    c.Vettore(144, {3, 0, 0});
    Vettore3 on{};
    // The pick is computed on the curve itself at 0.3, so the search has to return that parameter
    // and almost no distance.
    CSplineToPT(c.o.fissa, on, 0.3, kModoPunto);
    const PuntoSuCurva s = Cerca(c.o, on);
    EXPECT_NEAR(s.t, 0.3, 1e-4);
    EXPECT_LT(s.distanza, 0.02);
}

TEST(NearestPoint, PolylineReportsTheNearestElement) {
    Polilinea p({{kElementoSegmento, {1, 0, 0}}, {kElementoSegmento, {0, 1, 0}}});
    // The second element is the line x = 1, 0.2 away; the first lies at least 0.5 away, so it must
    // lose although it is searched first.
    const PuntoSuCurva r = Cerca(p.o, {1.2, 0.5, 0});
    EXPECT_EQ(r.elemento, 2);
    EXPECT_NEAR(r.t, 0.5, 1e-12);
    EXPECT_NEAR(r.distanza, 0.2, 1e-12);
}

TEST(NearestPoint, PolylineTieKeepsTheFirstElement) {
    // (0.5, 0.5) lies 0.5 from both (0, 0) → (1, 0) and (1, 0) → (1, 1).
    Polilinea p({{kElementoSegmento, {1, 0, 0}}, {kElementoSegmento, {0, 1, 0}}});
    EXPECT_EQ(Cerca(p.o, {0.5, 0.5, 0}).elemento, 1);
}

TEST(NearestPoint, PolylineArcElementIsSearchedAboutItsCentre) {
    // A segment to (1, 0), then a half circle through (2, 1) to (1, 2) about (1, 1).
    Polilinea p({{kElementoSegmento, {1, 0, 0}}, {kElementoArco, {1, 1, 0, 0, 2, 0}}});
    // From the centre (1, 1) the pick is at (1.5, 0.2), an angle of about 7.6°. The arc starts at
    // −90° and sweeps 180°, so t ≈ 97.6 / 180 ≈ 0.542.
    const PuntoSuCurva r = Cerca(p.o, {2.5, 1.2, 0});
    EXPECT_EQ(r.elemento, 2);
    EXPECT_NEAR(r.t, (std::atan2(0.2, 1.5) + kPi / 2) / kPi, 1e-9);
    EXPECT_NEAR(r.distanza, std::hypot(1.5, 0.2) - 1, 1e-9);
}

TEST(NearestPoint, PolylineWithoutElementsLeavesTheResult) {
    Polilinea p({});
    // With no element to measure, the values given in must survive, so a caller has to preset them
    // to recognise this case.
    PuntoSuCurva r{7, 0, 0.3, 9};
    IntersezionePuntoCurva(nullptr, p.o, {1, 1, 0}, r);
    EXPECT_EQ(r.elemento, 7);
    EXPECT_EQ(r.t, 0.3);
}

TEST(NearestPoint, OtherTypeIsReported) {
    // The recorder must exist before the call in order to catch the report. Besides reporting, the
    // function must leave the caller's result alone.
    testsupport::FatalErrorRecorder recorder;
    Curva c(kTipoCerchio);
    c.Reale(96, 1);
    PuntoSuCurva r{3, 0, 0.5, 2};
    IntersezionePuntoCurva(nullptr, c.o, {1, 1, 0}, r);
    EXPECT_EQ(recorder.last(), "IntersezionePuntoCurva");
    EXPECT_EQ(r.elemento, 3);
}

int gProiezioni = 0;
void ProiezioneProva(const uint8_t*, double& x, double& y, double& z, int32_t& side) {
    ++gProiezioni;
    x += 1;
    y = 0;
    z = 0;
    side = 1;
}

TEST(NearestPoint, ViewProjectionIsAppliedWhenAViewIsGiven) {
    Curva c(kTipoRetta);
    geotest::Retta(c, {10, 0, 0});
    const ProiezioneHook prima = SetProiezioneHook(ProiezioneProva);
    uint8_t grc[8] = {};
    PuntoSuCurva r{};
    IntersezionePuntoCurva(grc, c.o, {4, 3, 0}, r);
    SetProiezioneHook(prima);
    EXPECT_EQ(gProiezioni, 1);
    EXPECT_NEAR(r.t, 0.5, 1e-12);
    EXPECT_NEAR(r.distanza, 0, 1e-12);
}

} // namespace

} // namespace nearest_point_test
