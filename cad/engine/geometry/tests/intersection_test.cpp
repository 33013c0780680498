/*
 * Checks the intersection of two curves, from closed forms for lines and arcs to the general
 * search used for splines and mixed arcs, and polylines element by element. Most tests build
 * curves with the geotest helpers and go through Interseca, which calls the dispatcher and
 * flattens its two parallel lists into pairs. Two tests call a closed-form routine directly to see
 * the candidates before the dispatcher drops those outside the allowed range. Expected parameters
 * follow from simple coordinates, and ExpectStessiPunti confirms that both curves give the same
 * point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/services/message_peek.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/intersection.h"
#include "intersection_test_objects.h"
#include "testsupport/fatal_recorder.h"

namespace intersection_test {

using geotest::Curva;
using geotest::Polilinea;

namespace {

// One meeting seen from both curves: element number, counted from one, and parameter within that
// element. A curve that is no polyline has element 1. Parameters run from 0 to 1 between the ends
// and go beyond them when extended.
struct Coppia {
    int32_t e1;
    double t1;
    int32_t e2;
    double t2;
};

// Runs the dispatcher and returns the pairs; the lists are released.
std::vector<Coppia> Interseca(const OggettoEspanso& a, const OggettoEspanso& b, int32_t flags) {
    ListaIntersezioni l1{nullptr, 0}, l2{nullptr, 0};
    // If the count were left at -1 the loop below would not run and the result would be empty.
    int32_t count = -1;
    IntersezioneCurvaCurva(a, b, l1, l2, count, flags);
    std::vector<Coppia> out;
    // Entry k of the first list belongs to entry k of the second, so both are read with the same
    // index.
    for (int32_t k = 0; k < count; ++k)
        out.push_back(
            {VociLista(l1)[k].elemento, VociLista(l1)[k].t, VociLista(l2)[k].elemento, VociLista(l2)[k].t});
    // Without a meeting the list may have no block, hence the test before releasing it.
    if (l1.blocco) Deallocate(l1.blocco);
    if (l2.blocco) Deallocate(l2.blocco);
    return out;
}

Vettore3 Punto(const OggettoEspanso& o, double t, int32_t elemento = 1) {
    Vettore3 p{};
    GetPointOnCurve(o, p, t, elemento, kModoPunto);
    return p;
}

// Every pair names the same world point on both curves.
void ExpectStessiPunti(const OggettoEspanso& a, const OggettoEspanso& b, const std::vector<Coppia>& pairs,
                       double eps = 1e-9) {
    for (const Coppia& c : pairs) {
        const Vettore3 p = Punto(a, c.t1, c.e1), q = Punto(b, c.t2, c.e2);
        EXPECT_NEAR(p.x, q.x, eps);
        EXPECT_NEAR(p.y, q.y, eps);
    }
}

// Answers 1 to any query, so the search believes that a message is waiting.
int32_t PeekSempre(void*, uintptr_t, uint32_t, uint32_t, uint32_t) {
    return 1;
}

TEST(CurveIntersections, LinesMeetOnlyWithinTheAllowedExtension) {
    Curva a(kTipoRetta), b(kTipoRetta, {2, -1, 0});
    geotest::Retta(a, {1, 0, 0});
    geotest::Retta(b, {0, 2, 0});
    // Line b runs up x = 2 while a ends at x = 1. The meeting at (2, 0) is at t1 = 2, outside 0 to
    // 1, and t2 = 0.5, so extending the end of the first line is enough.
    EXPECT_TRUE(Interseca(a.o, b.o, 0).empty());
    const auto pairs = Interseca(a.o, b.o, kEstendiFine1);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_NEAR(pairs[0].t1, 2, 1e-12);
    EXPECT_NEAR(pairs[0].t2, 0.5, 1e-12);
    EXPECT_EQ(pairs[0].e1, 1);
    EXPECT_EQ(pairs[0].e2, 1);
}

TEST(CurveIntersections, CrossingAndParallelLines) {
    Curva a(kTipoRetta), b(kTipoRetta, {0, 2, 0}), c(kTipoRetta, {0, 1, 0});
    geotest::Retta(a, {2, 2, 0});
    geotest::Retta(b, {2, -2, 0});
    geotest::Retta(c, {4, 4, 0});
    // The diagonals of the square from (0, 0) to (2, 2) cross at (1, 1), halfway along both.
    const auto pairs = Interseca(a.o, b.o, 0);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_NEAR(pairs[0].t1, 0.5, 1e-12);
    EXPECT_NEAR(pairs[0].t2, 0.5, 1e-12);
    // Line c is y = x + 1, parallel to a, so no extension can produce a meeting.
    EXPECT_TRUE(Interseca(a.o, c.o, 15).empty());
}

TEST(CurveIntersections, EndParametersSnapWithinTheTolerance) {
    // The crossing lies 1e-7 past the end of line 1: snapped to 1, so it is kept without
    // extension; 1e-5 past the end is a real miss.
    Curva a(kTipoRetta), b(kTipoRetta, {1 + 1e-7, -1, 0}), c(kTipoRetta, {1 + 1e-5, -1, 0});
    geotest::Retta(a, {1, 0, 0});
    geotest::Retta(b, {0, 2, 0});
    geotest::Retta(c, {0, 2, 0});
    const auto pairs = Interseca(a.o, b.o, 0);
    ASSERT_EQ(pairs.size(), 1u);
    // Compared exactly: the parameter has to become 1 itself, not stay at 1 + 1e-7.
    EXPECT_EQ(pairs[0].t1, 1.0);
    EXPECT_TRUE(Interseca(a.o, c.o, 0).empty());
}

TEST(CurveIntersections, LineThroughAFullCircleGivesTwoPairsPerRoot) {
    Curva l(kTipoRetta, {-2, 0, 0}), a(kTipoArcoCerchio);
    geotest::Retta(l, {4, 0, 0});
    geotest::Arco(a, 1, 0, kDuePi);
    ListaIntersezioni l1{nullptr, 0}, l2{nullptr, 0};
    int32_t count = 0;
    // Called directly with the fixed parts, this routine returns two entries for each of the two
    // roots, one per turn of the arc angle. Entries 0 and 1 belong to the first root, 2 and 3 to
    // the second.
    IntersezioneCurvaCurva_RettaArco(l.o.fissa, a.o.fissa, l1, l2, count);
    ASSERT_EQ(count, 4);
    const PuntoSuCurva* v1 = VociLista(l1);
    const PuntoSuCurva* v2 = VociLista(l2);
    EXPECT_NEAR(v1[0].t, 0.25, 1e-12); // (−1, 0)
    EXPECT_NEAR(v2[0].t, 0.5, 1e-12);
    EXPECT_NEAR(v2[1].t, 0.5, 1e-12);  // repeated: within the arc
    EXPECT_NEAR(v1[2].t, 0.75, 1e-12); // (1, 0)
    // The point (1, 0) is the start of the arc, and its parameter is expected to be exactly 0, not
    // a tiny remainder or 1.
    EXPECT_EQ(v2[2].t, 0.0);
    EXPECT_EQ(v2[3].t, 0.0);
    Deallocate(l1.blocco);
    Deallocate(l2.blocco);
    const auto pairs = Interseca(l.o, a.o, 0);
    // The dispatcher keeps the repeated entries, because both copies are within the range of the
    // arc.
    EXPECT_EQ(pairs.size(), 4u);
    ExpectStessiPunti(l.o, a.o, pairs);
}

TEST(CurveIntersections, LineAndCircleArcClosedForms) {
    // y = 0.5 through a unit arc from 0 to π: x = ±√0.75.
    Curva l(kTipoRetta, {-2, 0.5, 0}), a(kTipoArcoCerchio);
    geotest::Retta(l, {4, 0, 0});
    geotest::Arco(a, 1, 0, kPi);
    auto pairs = Interseca(l.o, a.o, 0);
    ASSERT_EQ(pairs.size(), 4u);
    const double x = std::sqrt(0.75);
    // The first root is x = -√0.75, about -0.866, so t1 is about 0.2835. Its angle is 150° of a
    // 180° sweep, hence 5/6; the second root lies at 30°, hence 1/6.
    EXPECT_NEAR(pairs[0].t1, (2 - x) / 4, 1e-12);
    EXPECT_NEAR(pairs[0].t2, 5.0 / 6, 1e-12);
    EXPECT_NEAR(pairs[2].t2, 1.0 / 6, 1e-12);
    ExpectStessiPunti(l.o, a.o, pairs);
    // The arc first gives the same points with the lists exchanged.
    const auto swapped = Interseca(a.o, l.o, 0);
    ASSERT_EQ(swapped.size(), 4u);
    EXPECT_NEAR(swapped[0].t2, pairs[0].t1, 1e-12);
    EXPECT_NEAR(swapped[0].t1, pairs[0].t2, 1e-12);
    // Below the arc (y = −0.5) the points lie on the other half: the other turn is beyond 1.
    Curva basso(kTipoRetta, {-2, -0.5, 0});
    geotest::Retta(basso, {4, 0, 0});
    // The points lie at 210° and 330°, which is 7/6 and 11/6 of the sweep. Both are past the end
    // of the arc, so extending the end of the second curve lets them in.
    EXPECT_TRUE(Interseca(basso.o, a.o, 0).empty());
    EXPECT_FALSE(Interseca(basso.o, a.o, kEstendiFine2).empty());
}

TEST(CurveIntersections, TangentLineAndMissingLine) {
    Curva a(kTipoArcoCerchio);
    geotest::Arco(a, 1, 0, kDuePi);
    Curva tangente(kTipoRetta, {-2, 1, 0}), fuori(kTipoRetta, {-2, 1.5, 0});
    geotest::Retta(tangente, {4, 0, 0});
    geotest::Retta(fuori, {4, 0, 0});
    const auto pairs = Interseca(tangente.o, a.o, 0);
    // The touching point (0, 1) is a double root. It is returned as two equal roots with two
    // entries each, so four pairs name the same point.
    ASSERT_EQ(pairs.size(), 4u);
    for (const Coppia& c : pairs) {
        EXPECT_NEAR(c.t1, 0.5, 1e-12);
        EXPECT_NEAR(c.t2, 0.25, 1e-12);
    }
    // At y = 1.5 the line is outside the radius, and lengthening it does not bring it closer.
    EXPECT_TRUE(Interseca(fuori.o, a.o, 15).empty());
}

TEST(CurveIntersections, LineAndEllipseArc) {
    // Ellipse a = 2, b = 1 turned by 90° about (1, 1): y − 1 = ±2 along the local x axis.
    Curva e(kTipoArcoEllisse, {1, 1, 0});
    MatriceRotazione M{};
    MatRotazLA(M, kPi / 2, 1);
    e.Matrice(M);
    geotest::ArcoEllisse(e, 2, 1, 0, kDuePi);
    Curva l(kTipoRetta, {1, -5, 0});
    geotest::Retta(l, {0, 10, 0});
    const auto pairs = Interseca(l.o, e.o, 0);
    // One pair per root here, unlike the circle arc, which repeats its entries.
    ASSERT_EQ(pairs.size(), 2u);
    // The line climbs from y = -5 over a length of 10, so y = -1 is at 0.4 and y = 3 at 0.8. In
    // the ellipse's own frame these points lie on the long axis at 180° and 0°.
    EXPECT_NEAR(pairs[0].t1, 0.4, 1e-12); // (1, −1)
    EXPECT_NEAR(pairs[0].t2, 0.5, 1e-12);
    EXPECT_NEAR(pairs[1].t1, 0.8, 1e-12); // (1, 3)
    EXPECT_EQ(pairs[1].t2, 0.0);
    ExpectStessiPunti(l.o, e.o, pairs);
    Curva fuori(kTipoRetta, {3, -5, 0});
    geotest::Retta(fuori, {0, 10, 0});
    // After the turn the short axis lies along x, so the ellipse spans x from 0 to 2 and a line at
    // x = 3 cannot meet it.
    EXPECT_TRUE(Interseca(fuori.o, e.o, 15).empty());
}

TEST(CurveIntersections, TwoCircleArcsAlongTheRadicalLine) {
    Curva a(kTipoArcoCerchio), b(kTipoArcoCerchio, {1, 1, 0});
    geotest::Arco(a, 1, 0, kDuePi);
    geotest::Arco(b, 1, 0, kDuePi);
    ListaIntersezioni l1{nullptr, 0}, l2{nullptr, 0};
    int32_t count = 0;
    IntersezioneCurvaCurva_ArcoArco(a.o.fissa, b.o.fissa, l1, l2, count);
    ASSERT_EQ(count, 4);
    // The circles meet at (0, 1) and (1, 0). Seen from the second centre, the latter lies straight
    // down, which can be read as -90° or 270°: parameters -0.25 and 0.75.
    const double t1[] = {0.25, 0.25, 0, 0}, t2[] = {0.5, 0.5, -0.25, 0.75};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(VociLista(l1)[k].t, t1[k], 1e-12) << k;
        EXPECT_NEAR(VociLista(l2)[k].t, t2[k], 1e-12) << k;
    }
    Deallocate(l1.blocco);
    Deallocate(l2.blocco);
    const auto pairs = Interseca(a.o, b.o, 0);
    // Of the four candidates, the one at -0.25 is before the start of the second arc and is
    // dropped, since no extension was asked for.
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_NEAR(pairs[2].t2, 0.75, 1e-12);
    ExpectStessiPunti(a.o, b.o, pairs);
}

TEST(CurveIntersections, ConcentricAndSeparateArcsDoNotMeet) {
    Curva a(kTipoArcoCerchio), b(kTipoArcoCerchio), c(kTipoArcoCerchio, {5, 0, 0});
    geotest::Arco(a, 1, 0, kDuePi);
    geotest::Arco(b, 2, 0, kDuePi);
    geotest::Arco(c, 1, 0, kDuePi);
    // Circles about the same centre have no radical line to work with, so this case has to end
    // without a result. For c the centres are 5 apart, more than the two radii together.
    EXPECT_TRUE(Interseca(a.o, b.o, 15).empty());
    EXPECT_TRUE(Interseca(a.o, c.o, 15).empty());
}

TEST(CurveIntersections, SplineAndLineByTheGeneralSearch) {
    // x = 2t, y = 4t(1 − t) meets y = 0.75 at t = 0.25 and 0.75.
    Curva s(kTipoQSpline), l(kTipoRetta, {0, 0.75, 0});
    // The control point and then the end point, both measured from the origin of the spline.
    s.Vettore(96, {1, 2, 0});
    s.Vettore(120, {2, 0, 0});
    geotest::Retta(l, {2, 0, 0});
    auto pairs = Interseca(s.o, l.o, 0);
    ASSERT_EQ(pairs.size(), 2u);
    // The test does not depend on the order in which the general search finds its points, so it
    // sorts them along the spline.
    std::sort(pairs.begin(), pairs.end(), [](const Coppia& x, const Coppia& y) { return x.t1 < y.t1; });
    EXPECT_NEAR(pairs[0].t1, 0.25, 1e-9);
    EXPECT_NEAR(pairs[0].t2, 0.25, 1e-9);
    EXPECT_NEAR(pairs[1].t1, 0.75, 1e-9);
    EXPECT_NEAR(pairs[1].t2, 0.75, 1e-9);
    // A line above the spline's top misses it.
    Curva alta(kTipoRetta, {0, 1.5, 0});
    geotest::Retta(alta, {2, 0, 0});
    // The spline peaks at y = 1 for t = 0.5, below this line at 1.5.
    EXPECT_TRUE(Interseca(s.o, alta.o, 0).empty());
}

TEST(CurveIntersections, CircleArcAndEllipseArcByTheGeneralSearch) {
    // x² + y² = 1 and x²/4 + 4y² = 1 meet where y² = 0.2; both parameters are polar angles.
    Curva c(kTipoArcoCerchio), e(kTipoArcoEllisse);
    geotest::Arco(c, 1, 0, kDuePi);
    geotest::ArcoEllisse(e, 2, 0.5, 0, kDuePi);
    auto pairs = Interseca(c.o, e.o, 0);
    ASSERT_EQ(pairs.size(), 4u);
    std::sort(pairs.begin(), pairs.end(), [](const Coppia& x, const Coppia& y) { return x.t1 < y.t1; });
    // From y² = 0.2 follows x² = 0.8, an angle of about 26.57° and a parameter of about 0.0738.
    // The other three points are its mirror images in the axes, about 0.4262, 0.5738 and 0.9262.
    const double a = std::atan2(std::sqrt(0.2), std::sqrt(0.8)) / kDuePi;
    const double expected[] = {a, 0.5 - a, 0.5 + a, 1 - a};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(pairs[k].t1, expected[k], 1e-9) << k;
        EXPECT_NEAR(pairs[k].t2, expected[k], 1e-9) << k;
    }
}

TEST(CurveIntersections, SameSplineAndOverlappingSplinesGiveNothing) {
    Curva s(kTipoQSpline), t(kTipoQSpline);
    for (Curva* c : {&s, &t}) {
        c->Vettore(96, {1, 2, 0});
        c->Vettore(120, {2, 0, 0});
    }
    // Two separate objects with equal data share all their points, so there is no isolated meeting
    // to return.
    EXPECT_TRUE(Interseca(s.o, t.o, 15).empty());
}

TEST(CurveIntersections, WaitingMouseMoveEndsTheSearchWithoutResults) {
    Curva s(kTipoQSpline), l(kTipoRetta, {0, 0.75, 0});
    s.Vettore(96, {1, 2, 0});
    s.Vettore(120, {2, 0, 0});
    geotest::Retta(l, {2, 0, 0});
    // The hook is shared by the whole program. It is put back before the results are checked, so
    // the later calls and tests get the previous one.
    const CADPeekMessageHook prima = SetCADPeekMessageHook(PeekSempre);
    EXPECT_EQ(IntersezioneMouseInAttesa(), -1);
    const auto pairs = Interseca(s.o, l.o, 0);
    SetCADPeekMessageHook(prima);
    EXPECT_TRUE(pairs.empty());
    EXPECT_EQ(IntersezioneMouseInAttesa(), 0);
    // The same curves give their two meetings once the hook is gone, which shows that the empty
    // result came from the waiting message.
    EXPECT_EQ(Interseca(s.o, l.o, 0).size(), 2u);
}

TEST(CurveIntersections, PolylineWithItselfPairsDistinctElementsOnce) {
    // (0, 0) → (2, 0) → (2, 2) → (1, −1): the last segment crosses the first at x = 4/3.
    Polilinea p(
        {{kElementoSegmento, {2, 0, 0}}, {kElementoSegmento, {0, 2, 0}}, {kElementoSegmento, {-1, -3, 0}}});
    const auto pairs = Interseca(p.o, p.o, 0);
    // Neighbours also count where they share a corner: elements 1 and 2 at (2, 0), 2 and 3 at (2,
    // 2). With the true crossing of 1 and 3 that makes three pairs, and none is repeated with its
    // elements exchanged.
    ASSERT_EQ(pairs.size(), 3u);
    for (const Coppia& c : pairs)
        EXPECT_LT(c.e1, c.e2);
    EXPECT_EQ(pairs[0].e1, 1);
    EXPECT_EQ(pairs[0].e2, 2);
    EXPECT_EQ(pairs[1].e1, 1);
    EXPECT_EQ(pairs[1].e2, 3);
    // The last segment falls by 3 from y = 2 and reaches y = 0 after 2/3 of its length, at x =
    // 4/3. That is also 2/3 of the first segment, which is 2 long.
    EXPECT_NEAR(pairs[1].t1, 2.0 / 3, 1e-12);
    EXPECT_NEAR(pairs[1].t2, 2.0 / 3, 1e-12);
    EXPECT_EQ(pairs[2].e1, 2);
    EXPECT_EQ(pairs[2].e2, 3);
}

TEST(CurveIntersections, PolylineExtendsOnlyBeforeItsFirstAndAfterItsLastElement) {
    // (0, 0) → (1, 0) → (1, 1) → (2, 1).
    Polilinea p(
        {{kElementoSegmento, {1, 0, 0}}, {kElementoSegmento, {0, 1, 0}}, {kElementoSegmento, {1, 0, 0}}});
    Curva verticale(kTipoRetta, {-0.5, -1, 0});
    geotest::Retta(verticale, {0, 2, 0});
    EXPECT_TRUE(Interseca(verticale.o, p.o, 0).empty());
    auto pairs = Interseca(verticale.o, p.o, kEstendiInizio2);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].e2, 1);
    // The first element is extended backwards from (0, 0) to x = -0.5. It is 1 long, so the
    // parameter is -0.5.
    EXPECT_NEAR(pairs[0].t2, -0.5, 1e-12);
    EXPECT_NEAR(pairs[0].t1, 0.5, 1e-12);
    // The polyline first: the flags' halves are exchanged with the curves.
    pairs = Interseca(p.o, verticale.o, kEstendiInizio1);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].e1, 1);
    EXPECT_NEAR(pairs[0].t1, -0.5, 1e-12);
    // The middle element would meet y = 3 only extended: never.
    Curva orizzontale(kTipoRetta, {-1, 3, 0});
    geotest::Retta(orizzontale, {5, 0, 0});
    // Elements 1 and 3 are parallel to y = 3, so a pair here could come from the vertical middle
    // element alone.
    EXPECT_TRUE(Interseca(orizzontale.o, p.o, 15).empty());
}

TEST(CurveIntersections, PolylineArcElementAgainstALine) {
    // Half circle piece about (1, 1) from (1, 0) through (2, 1) to (1, 2), crossed by y = 1.
    Polilinea p({{kElementoSegmento, {1, 0, 0}}, {kElementoArco, {1, 1, 0, 0, 2, 0}}});
    Curva l(kTipoRetta, {0, 1, 0});
    geotest::Retta(l, {4, 0, 0});
    const auto pairs = Interseca(l.o, p.o, 0);
    ASSERT_FALSE(pairs.empty());
    // The line meets the arc at (2, 1), halfway along both. The circle also passes through (0, 1),
    // where the line starts, but that point is not on this half and must not appear.
    for (const Coppia& c : pairs) {
        EXPECT_EQ(c.e2, 2);
        EXPECT_NEAR(c.t1, 0.5, 1e-12);
        EXPECT_NEAR(c.t2, 0.5, 1e-12);
    }
    ExpectStessiPunti(l.o, p.o, pairs);
}

TEST(CurveIntersections, ExtensionRanges) {
    Curva a(kTipoArcoCerchio);
    geotest::Arco(a, 1, 0, kPi / 2);
    double lo = 0, hi = 0;
    IntersezioneCurvaCurva_EstrEst(a.o.fissa, lo, hi, kTipoArcoCerchio);
    // A quarter arc fits four times into a full turn. Forwards it may run from 0 to 4, and
    // backwards from its end at 1 to -3, so neither direction covers more than one turn.
    EXPECT_NEAR(lo, -3, 1e-12);
    EXPECT_NEAR(hi, 4, 1e-12);
    IntersezioneCurvaCurva_EstrEst(a.o.fissa, lo, hi, kTipoRetta);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 3);
    testsupport::FatalErrorRecorder recorder;
    IntersezioneCurvaCurva_EstrEst(a.o.fissa, lo, hi, kTipoCerchio);
    EXPECT_EQ(recorder.last(), "IntersezioneCurvaCurva_EstrEst");
    // An unsupported type is reported and the limits keep the values of the previous call.
    EXPECT_EQ(hi, 3);
}

TEST(CurveIntersections, SameTypeOutsideTheCurveTypesIsReported) {
    testsupport::FatalErrorRecorder recorder;
    Curva a(kTipoCerchio), b(kTipoCerchio, {1, 0, 0});
    a.Reale(96, 1);
    b.Reale(96, 1);
    // Equal types take the route for two curves of the same kind, which has no case for full
    // circles: the report carries that routine's name and no pairs come back.
    EXPECT_TRUE(Interseca(a.o, b.o, 0).empty());
    EXPECT_EQ(recorder.last(), "IntersezioneCurvaCurva_CurvaCurva");
}

} // namespace

} // namespace intersection_test
