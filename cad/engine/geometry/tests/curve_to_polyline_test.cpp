/*
 * Checks the conversion of single curves into polylines, and the reduction of a polyline to
 * segments and flat arcs. Each test builds a source curve, converts it into the empty polyline
 * held by a Risultato and reads the elements back. A polyline stores its first point as the origin
 * of its frame, and each element stores vectors measured from its own start, so the expected
 * bodies are differences and not positions. End points are therefore compared by evaluating the
 * result, which also shows that the elements join up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/curve_to_polyline.h"
#include "intersection_test_objects.h"
#include "testsupport/fatal_recorder.h"

namespace curve_to_polyline_test {

using geotest::Curva;
using geotest::Polilinea;

namespace {

void ExpectVettore(const Vettore3& v, double x, double y, double z, double eps = 1e-12) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// The destination must already be a polyline object before a conversion fills it. The destructor
// releases it, which is why copying is deleted.
struct Risultato {
    OggettoEspanso o{};
    Risultato() { CreateOggettoTipo(o, kTipoPolilinea); }
    ~Risultato() { TerminateOggetto(o); }
    Risultato(const Risultato&) = delete;
    Risultato& operator=(const Risultato&) = delete;
    int32_t Elementi() const { return InteroFissa(o.fissa, kOffPolilineaNumElementi); }
    // Elements are numbered from 1, but the vectors within a body from 0: Corpo(1, 1) is the
    // second vector of the first element, such as the end of an arc.
    Vettore3 Corpo(int32_t n, int32_t k) const {
        Vettore3 s{};
        TestaElementoPL testa{};
        double corpo[kMaxRealiElemento] = {};
        PolilineaGetElemKE(o, n, s, testa, corpo);
        return {corpo[3 * k], corpo[3 * k + 1], corpo[3 * k + 2]};
    }
    int32_t Tipo(int32_t n) const {
        Vettore3 s{};
        TestaElementoPL testa{};
        double corpo[kMaxRealiElemento] = {};
        PolilineaGetElemKE(o, n, s, testa, corpo);
        return testa.tipo;
    }
    // The parameter t runs from 0 to 1 within element n, so Punto(n, 1) is the end of that
    // element.
    Vettore3 Punto(int32_t n, double t) const {
        Vettore3 p{};
        GetPointOnCurve(o, p, t, n, kModoPunto);
        return p;
    }
};

// The object code is carried over to the result. The corner (5, 6, 0) becomes the origin, and the
// sides are kept as displacements whose sum is zero.
TEST(CurvesToPolylines, RectangleGivesFourClosedSegments) {
    Curva r(kTipoRettangolo, {5, 6, 0});
    r.Reale(96, 2);
    r.Reale(104, 1);
    r.o.codice = 4;
    Risultato p;
    RettangoloToPolilinea(p.o, r.o);
    EXPECT_EQ(p.o.codice, 4);
    EXPECT_EQ(p.o.tipo, kTipoPolilinea);
    EXPECT_EQ(p.o.fissa[kOffPolilineaChiusa], 1);
    ExpectVettore(VettoreFissa(p.o.fissa, 0), 5, 6, 0);
    ASSERT_EQ(p.Elementi(), 4);
    ExpectVettore(p.Corpo(1, 0), 2, 0, 0);
    ExpectVettore(p.Corpo(2, 0), 0, 1, 0);
    ExpectVettore(p.Corpo(3, 0), -2, 0, 0);
    ExpectVettore(p.Corpo(4, 0), 0, -1, 0);
}

TEST(CurvesToPolylines, PolygonStartsAtItsFirstVertex) {
    Curva h(kTipoPoligono);
    h.Reale(96, 1);
    const int32_t sei = 6;
    std::memcpy(h.o.fissa + 104, &sei, 4);
    Risultato p;
    PoligonoToPolilinea(p.o, h.o);
    ExpectVettore(VettoreFissa(p.o.fissa, 0), 1, 0, 0);
    ASSERT_EQ(p.Elementi(), 6);
    // The first body is the second vertex minus the first: (cos 60° - 1, sin 60°) = (-0.5, 0.866).
    ExpectVettore(p.Corpo(1, 0), std::cos(kPi / 3) - 1, std::sin(kPi / 3), 0);
    ExpectVettore(p.Punto(6, 1), 1, 0, 0, 1e-12);

    // More than 100 sides are cut to 100 elements, and the result is still marked as closed.
    const int32_t centoventi = 120;
    std::memcpy(h.o.fissa + 104, &centoventi, 4);
    Risultato q;
    PoligonoToPolilinea(q.o, h.o);
    EXPECT_EQ(q.Elementi(), 100);
    EXPECT_EQ(q.o.fissa[kOffPolilineaChiusa], 1);
}

// An arc element holds an intermediate point and its end, both relative to its start. From (2, 0)
// the first goes through (0, 2) to (-2, 0), giving (-2, 2) and (-4, 0); the second returns from
// there with the signs reversed.
TEST(CurvesToPolylines, CircleGivesTwoArcPieces) {
    Curva c(kTipoCerchio);
    c.Reale(96, 2);
    Risultato p;
    CerchioToPolilinea(p.o, c.o);
    ExpectVettore(VettoreFissa(p.o.fissa, 0), 2, 0, 0);
    ASSERT_EQ(p.Elementi(), 2);
    ExpectVettore(p.Corpo(1, 0), -2, 2, 0);
    ExpectVettore(p.Corpo(1, 1), -4, 0, 0);
    ExpectVettore(p.Corpo(2, 0), 2, -2, 0);
    ExpectVettore(p.Corpo(2, 1), 4, 0, 0);
    EXPECT_EQ(p.o.fissa[kOffPolilineaChiusa], 1);
}

TEST(CurvesToPolylines, EllipseArcSegmentsAddUpToItsChord) {
    Curva e(kTipoArcoEllisse, {1, 1, 0});
    geotest::ArcoEllisse(e, 3, 1, 0.2, 2.5);
    Risultato p;
    ArcoEllisseToPolilinea(p.o, e.o);
    // An open ellipse arc is sampled at 160 points, which makes 159 segments; the full ellipse
    // below has one more, the segment that closes it.
    ASSERT_EQ(p.Elementi(), 159);
    EXPECT_EQ(p.o.fissa[kOffPolilineaChiusa], 0);
    Vettore3 inizio{}, fine{};
    GetPointOnCurve(e.o, inizio, 0, 1, kModoPunto);
    GetPointOnCurve(e.o, fine, 1, 1, kModoPunto);
    ExpectVettore(VettoreFissa(p.o.fissa, 0), inizio.x, inizio.y, inizio.z, 1e-12);
    // The last point is reached through 159 added displacements, so it gets a wider tolerance than
    // the first, which is stored directly.
    ExpectVettore(p.Punto(159, 1), fine.x, fine.y, fine.z, 1e-9);

    Curva piena(kTipoEllisse);
    piena.Reale(96, 3);
    piena.Reale(104, 1);
    Risultato q;
    EllisseToPolilinea(q.o, piena.o);
    EXPECT_EQ(q.Elementi(), 160);
    ExpectVettore(q.Punto(160, 1), 3, 0, 0, 1e-9);
}

// These curves have an element type of their own and become one element without sampling. The
// cubic gives the same point at t = 0.3 before and after, so its parameter is kept too.
TEST(CurvesToPolylines, ArcSplinesAndLinesKeepTheirShape) {
    Curva a(kTipoArcoCerchio, {2, 0, 0});
    geotest::Arco(a, 1, 0, kPi);
    Risultato p;
    ArcoCerchioToPolilinea(p.o, a.o);
    ASSERT_EQ(p.Elementi(), 1);
    EXPECT_EQ(p.Tipo(1), kElementoArco);
    // A half circle of radius 1 about (2, 0) runs from (3, 0) over (2, 1) to (1, 0).
    ExpectVettore(p.Punto(1, 0.5), 2, 1, 0, 1e-9);
    ExpectVettore(p.Punto(1, 1), 1, 0, 0, 1e-9);

    Curva s(kTipoCSpline, {1, 1, 0});
    s.Vettore(96, {1, 2, 0});
    s.Vettore(120, {3, 2, 0});
    s.Vettore(144, {4, 0, 0});
    Risultato q;
    CSplineToPolilinea(q.o, s.o);
    ASSERT_EQ(q.Elementi(), 1);
    Vettore3 atteso{};
    GetPointOnCurve(s.o, atteso, 0.3, 1, kModoPunto);
    ExpectVettore(q.Punto(1, 0.3), atteso.x, atteso.y, atteso.z);

    Curva l(kTipoRetta, {1, 1, 0});
    geotest::Retta(l, {2, 3, 0});
    Risultato r;
    RettaToPolilinea(r.o, l.o);
    ExpectVettore(r.Punto(1, 1), 3, 4, 0);
}

TEST(CurvesToPolylines, ReducedPolylineKeepsFlatArcsOnly) {
    Polilinea p({{kElementoArco, {1, 1, 0, 0, 2, 0}}, {kElementoQSpline, {1, 1, 0, 2, 0, 0}}});
    Risultato piano;
    PolilineaToDXF(piano.o, p.o);
    // The arc stays one element and the quadratic becomes 50 segments, from its 51 points: 51
    // elements in all.
    ASSERT_EQ(piano.Elementi(), 51);
    EXPECT_EQ(piano.Tipo(1), kElementoArco);
    EXPECT_EQ(piano.Tipo(2), kElementoSegmento);

    // The same polyline standing in the world xz plane: the arc becomes 99 segments.
    MatriceRotazione M{};
    MatRotazN(M, 2);
    std::memcpy(p.o.fissa + 24, &M, sizeof M);
    Risultato verticale;
    PolilineaToDXF(verticale.o, p.o);
    // Now the arc no longer lies flat in the world xy plane, so it gives 99 segments from its 100
    // points; with the 50 of the quadratic that makes 149.
    ASSERT_EQ(verticale.Elementi(), 149);
    EXPECT_EQ(verticale.Tipo(1), kElementoSegmento);
    Vettore3 atteso{};
    GetPointOnCurve(p.o, atteso, 1, 2, kModoPunto);
    const Vettore3 fine = verticale.Punto(149, 1);
    ExpectVettore(fine, atteso.x, atteso.y, atteso.z, 1e-9);
}

} // namespace

} // namespace curve_to_polyline_test
