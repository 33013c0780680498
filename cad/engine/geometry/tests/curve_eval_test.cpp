/*
 * Checks the evaluation of single curves: points, derivatives, sampled point lists, polygonal
 * approximations and the side on which a point lies. An Oggetto builds an object record with an
 * identity frame and the curve's reals, and the tests evaluate it through the general entry points
 * or hand its fixed part to the routine of one curve type. Expected values come from closed forms,
 * from central differences or from a second routine that must agree with the first. Refused types
 * and modes are observed through a FatalErrorRecorder that is alive during the calls. The
 * projection tests share a global hook and a global side value, which have to be put back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/nearest_point.h"
#include "cad/engine/geometry/polyline_element.h"
#include "testsupport/fatal_recorder.h"

namespace curve_eval_test {

namespace {

// Tighter than the default of ExpectNear, for values that reach the same result by two routes and
// may differ only by rounding.
constexpr double kEps = 1e-12;

// Passing 0 as eps demands exact equality, which the closing points of closed curves and untouched
// output points rely on.
void ExpectNear(const Vettore3& a, const Vettore3& b, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// An object of the type with an identity frame at the origin and the given reals from +96.
struct Oggetto {
    OggettoEspanso o;
    // The frame is an origin at bytes 0 to 23 and nine matrix reals at 24 to 95. A stride of 32
    // bytes, four reals, walks its diagonal at 24, 56 and 88; the other six reals stay as
    // CreateOggettoTipo left them.
    Oggetto(int32_t tipo, std::initializer_list<double> reals) {
        CreateOggettoTipo(o, tipo);
        for (int32_t i = 0; i < 3; ++i)
            ScriviRealeFissa(o.fissa, 24 + 32 * i, 1.0);
        // The reals follow each other 8 bytes apart, so an arc given as {2, 0.3, -2.5} has its
        // radius at 96, its start angle at 104 and its sweep at 112.
        int32_t offset = 96;
        for (double r : reals) {
            ScriviRealeFissa(o.fissa, offset, r);
            offset += 8;
        }
    }
    // The object is released here once; copying is deleted because a copy would release the same
    // record again.
    ~Oggetto() { TerminateOggetto(o); }
    Oggetto(const Oggetto&) = delete;
    Oggetto& operator=(const Oggetto&) = delete;
    // The point starts at zero, so a refused call that writes nothing returns the origin.
    Vettore3 At(double t, int32_t mode = kModoPunto) const {
        Vettore3 p{};
        GetPointOnCurve(o, p, t, 1, mode);
        return p;
    }
};

// The splines start at the frame origin, which is their first control point and is not among the
// reals. The quadratic at 0.5 is 0.5 (1, 1) + 0.25 (2, 0) = (1, 0.5), and the cubic is 3/8 (0, 1)
// + 3/8 (1, 1) + 1/8 (1, 0) = (0.5, 0.75). The arc from pi/2 with sweep -pi reaches angle 0
// halfway. On the ellipse's 45° ray x = y, so x²/4 + x² = 1 gives x = 2/√5.
TEST(CurveEval, PointsMatchClosedForms) {
    struct Case {
        int32_t tipo;
        std::initializer_list<double> reals;
        double t;
        Vettore3 point;
    };
    const Case cases[] = {
        {kTipoRetta, {3, 4, 0}, 0.25, {0.75, 1, 0}},
        {kTipoQSpline, {1, 1, 0, 2, 0, 0}, 0.5, {1, 0.5, 0}},
        {kTipoCSpline, {0, 1, 0, 1, 1, 0, 1, 0, 0}, 0.5, {0.5, 0.75, 0}},
        {kTipoCerchio, {2}, 0.25, {0, 2, 0}},
        {kTipoArcoCerchio, {1, kPi / 2, -kPi}, 0.5, {1, 0, 0}},
        {kTipoArcoCerchio, {2, 0, kPi / 2}, 1.0, {0, 2, 0}},
        // The ellipse parameter is polar: t = 1/8 lies on the 45° ray, not at eccentric 45°.
        {kTipoEllisse, {2, 1}, 0.125, {2 / std::sqrt(5.0), 2 / std::sqrt(5.0), 0}},
        {kTipoEllisse, {2, 1}, 0.5, {-2, 0, 0}},
        {kTipoArcoEllisse, {2, 1, 0, kPi / 2}, 1.0, {0, 1, 0}},
        {kTipoArcoEllisse, {2, 1, kPi / 4, kPi / 2}, 0.0, {2 / std::sqrt(5.0), 2 / std::sqrt(5.0), 0}},
    };
    for (const Case& c : cases) {
        Oggetto g(c.tipo, c.reals);
        SCOPED_TRACE(c.tipo);
        ExpectNear(g.At(c.t), c.point);
    }
}

// Derivatives are taken with respect to the parameter t and not to arc length or angle, so a
// circle's tangent has length 2 pi r. The flag second is false for the line, circle and both arc
// types, which refuse the second derivative.
TEST(CurveEval, DerivativesAgreeWithDifferencesOfThePoints) {
    struct Case {
        int32_t tipo;
        std::initializer_list<double> reals;
        bool second;
    };
    const Case cases[] = {
        {kTipoRetta, {3, -4, 1}, false},
        {kTipoQSpline, {1, 2, 0, 3, -1, 1}, true},
        {kTipoCSpline, {1, 2, 0, 3, -1, 1, 4, 4, 0}, true},
        {kTipoCerchio, {1.5}, false},
        {kTipoArcoCerchio, {2, 0.3, -2.5}, false},
        {kTipoEllisse, {3, 1.2}, true},
        {kTipoArcoEllisse, {3, 1.2, 0.4, 2.2}, false},
        {kTipoArcoEllisse, {1, 2.5, 1.0, -3.0}, false},
    };
    // Small enough for a truncation error near h², large enough that rounding, roughly 1e-16 / h,
    // stays far below the tolerance of 1e-5.
    constexpr double h = 1e-6;
    for (const Case& c : cases) {
        Oggetto g(c.tipo, c.reals);
        for (const double t : {0.1, 0.37, 0.8}) {
            SCOPED_TRACE(testing::Message() << c.tipo << " t " << t);
            const Vettore3 a = g.At(t - h), b = g.At(t + h);
            ExpectNear(g.At(t, kModoTangente),
                       {(b.x - a.x) / (2 * h), (b.y - a.y) / (2 * h), (b.z - a.z) / (2 * h)}, 1e-5);
            if (!c.second) continue;
            // The second derivative is compared with differences of the tangent instead of second
            // differences of the points, which would divide rounding errors by h² = 1e-12.
            const Vettore3 da = g.At(t - h, kModoTangente), db = g.At(t + h, kModoTangente);
            ExpectNear(g.At(t, kModoDerivataSeconda),
                       {(db.x - da.x) / (2 * h), (db.y - da.y) / (2 * h), (db.z - da.z) / (2 * h)}, 1e-4);
        }
    }
}

// For a cubic the tangent is 3 P1 at the start and 3 (P3 - P2) at the end, here (3, 6, 0) and (3,
// 15, -3).
TEST(CurveEval, SplineTangentsAtTheEndsPointAtTheControlPoints) {
    Oggetto g(kTipoCSpline, {1, 2, 0, 3, -1, 1, 4, 4, 0});
    ExpectNear(g.At(0, kModoTangente), {3, 6, 0});
    ExpectNear(g.At(1, kModoTangente), {3 * (4 - 3), 3 * (4 + 1), 3 * (0 - 1)});
    // A line of length zero and a circle of radius zero have no direction; the unit x vector is
    // returned, so callers do not receive a zero tangent.
    Oggetto flat(kTipoRetta, {0, 0, 0});
    ExpectNear(flat.At(0.5, kModoTangente), {1, 0, 0});
    Oggetto dot(kTipoCerchio, {0});
    ExpectNear(dot.At(0.5, kModoTangente), {1, 0, 0});
}

// Points are rotated and then moved by the origin, (1, 0, 0) going to (0, 1, 0) and on to (10, 21,
// 30). Tangents are rotated only. The ellipse's second derivative gets neither, so a caller that
// needs it in the world has to turn it with the object's matrix.
TEST(CurveEval, PointsArePlacedByTheObjectFrame) {
    Oggetto g(kTipoRetta, {1, 0, 0});
    const Vettore3 origin{10, 20, 30};
    MatriceRotazione M;
    MatRotazLA(M, kPi / 2, 1); // x axis along world y
    std::memcpy(g.o.fissa, &origin, sizeof origin);
    std::memcpy(g.o.fissa + 24, &M, sizeof M);
    ExpectNear(g.At(1), {10, 21, 30});
    ExpectNear(g.At(0.5, kModoTangente), {0, 1, 0});
    Oggetto e(kTipoEllisse, {2, 1});
    std::memcpy(e.o.fissa, &origin, sizeof origin);
    std::memcpy(e.o.fissa + 24, &M, sizeof M);
    Vettore3 own{};
    EllisseToPT(e.o.fissa, own, 0.3, kModoDerivataSeconda);
    ExpectNear(e.At(0.3, kModoDerivataSeconda), own, kEps); // left in the object's frame
}

// Circle points of one count after another keep their own directions: each count, taken again
// after others, gives r cos and r sin of 2 pi k / n exactly.
TEST(CurveEval, CirclePointsOfChangingCountsAreThoseOfTheirOwnCount) {
    Oggetto c(kTipoCerchio, {3.7});
    // The count 16 comes back after a smaller count, a larger one and a single point, so
    // directions kept from an earlier count would show up.
    for (const int32_t n : {16, 5, 16, 100, 1, 16}) {
        SCOPED_TRACE(n);
        std::vector<Vettore3> p(static_cast<size_t>(n));
        CerchioToRP(c.o.fissa, p.data(), n);
        for (int32_t i = 0; i < n; ++i) {
            // The comparison is exact, so the angle has to be formed in this order, product before
            // division; another order may round differently.
            const double theta = kDuePi * i / n;
            EXPECT_EQ(p[static_cast<size_t>(i)].x, 3.7 * std::cos(theta)) << i;
            EXPECT_EQ(p[static_cast<size_t>(i)].y, 3.7 * std::sin(theta)) << i;
        }
    }
}

// Compares the fixed-count samplers (ToRP) and the node lists (ToNodi) with the evaluators. Closed
// curves give n points without repeating the first: four points on the circle end at (0, -2), not
// back at (2, 0).
TEST(CurveEval, ApproximationsAndNodes) {
    Oggetto c(kTipoCerchio, {2});
    Vettore3 p[8];
    CerchioToRP(c.o.fissa, p, 4);
    ExpectNear(p[0], {2, 0, 0});
    ExpectNear(p[1], {0, 2, 0});
    ExpectNear(p[2], {-2, 0, 0});
    ExpectNear(p[3], {0, -2, 0});

    Oggetto a(kTipoArcoCerchio, {1, 0.2, 1.9});
    Vettore3 nodes[3];
    CerchioToNodi(c.o.fissa, p);
    // In the node list the lowest point has index 4, while among the four samples above it had
    // index 3.
    ExpectNear(p[4], {0, -2, 0});
    ArcoCerchioToRP(a.o.fissa, p, 3);
    ArcoCerchioToNodi(a.o.fissa, nodes);
    for (int32_t i = 0; i < 3; ++i)
        ExpectNear(p[i], nodes[i], kEps);

    Oggetto e(kTipoEllisse, {2, 1});
    // The samples are evenly spaced in the eccentric angle, unlike the polar parameter of
    // EllissePunto. Sample 1 of 8 is (1.414, 0.707), whose polar angle is about 26.6° and not 45°.
    EllisseToRP(e.o.fissa, p, 8);
    ExpectNear(p[1], {2 * std::cos(kPi / 4), std::sin(kPi / 4), 0});
    // Eccentric samples lie on the ellipse and are the polar parameter's points.
    for (int32_t i = 0; i < 8; ++i) {
        // atan2 answers between -pi and pi; the positive sweep shifts negative angles up a turn,
        // so that division by a turn gives a parameter from 0 to 1.
        double theta = std::atan2(p[i].y, p[i].x);
        NormalizzaAngoloArco(theta, 1.0);
        Vettore3 q;
        EllissePunto(e.o.fissa, q, theta / kDuePi);
        ExpectNear(q, p[i], 1e-9);
    }

    // With a negative sweep the samples still run from parameter 0 to parameter 1, and both ends
    // are included.
    Oggetto ea(kTipoArcoEllisse, {2, 1, -0.5, -2.0});
    ArcoEllisseToRP(ea.o.fissa, p, 5);
    Vettore3 start, end;
    ArcoEllisseToPT(ea.o.fissa, start, 0, kModoPunto);
    ArcoEllisseToPT(ea.o.fissa, end, 1, kModoPunto);
    ExpectNear(p[0], start);
    ExpectNear(p[4], end);

    Oggetto tri(kTipoPoligono, {1});
    // The number of sides is a 32-bit integer at byte 104, after the radius, so it cannot be
    // passed with the reals.
    const int32_t sides = 3;
    std::memcpy(tri.o.fissa + 104, &sides, 4);
    PoligonoToRP(tri.o.fissa, p);
    ExpectNear(p[0], {1, 0, 0});
    ExpectNear(p[2], {std::cos(4 * kPi / 3), std::sin(4 * kPi / 3), 0});

    Oggetto r(kTipoRettangolo, {3, 2});
    RettangoloToNodi(r.o.fissa, p);
    ExpectNear(p[2], {3, 2, 0});
}

// Open curves give their points alone, while closed ones repeat the first point at the end: 100 +
// 1 for the circle, 160 + 1 for the ellipse, 4 + 1 for the rectangle, 6 + 1 for the hexagon. The
// closing point must equal the first exactly, hence the tolerance 0.
TEST(CurveEval, PolygonalPointsHaveTheStandardCountsAndCloseClosedCurves) {
    struct Case {
        int32_t tipo;
        std::initializer_list<double> reals;
        int32_t count;
        bool closed;
    };
    const Case cases[] = {{kTipoRetta, {1, 1, 0}, 2, false},
                          {kTipoQSpline, {1, 1, 0, 2, 0, 0}, 51, false},
                          {kTipoCSpline, {1, 1, 0, 2, 1, 0, 3, 0, 0}, 51, false},
                          {kTipoArcoCerchio, {1, 0, 1}, 100, false},
                          {kTipoCerchio, {1}, 101, true},
                          {kTipoArcoEllisse, {2, 1, 0, 1}, 160, false},
                          {kTipoEllisse, {2, 1}, 161, true},
                          {kTipoRettangolo, {2, 1}, 5, true},
                          {kTipoPoligono, {1}, 7, true}};
    for (const Case& c : cases) {
        Oggetto g(c.tipo, c.reals);
        if (c.tipo == kTipoPoligono) {
            const int32_t sides = 6;
            std::memcpy(g.o.fissa + 104, &sides, 4);
        }
        Vettore3* buffer = nullptr;
        // Room for 64 is too little for the 161 points of the ellipse, so the call has to enlarge
        // the buffer. Afterwards the pointer must be read again from this variable, and it is
        // released through it.
        Allocate(buffer, 64);
        int32_t count = 0;
        GetPolygonalOnCurve(g.o, buffer, count);
        EXPECT_EQ(count, c.count) << c.tipo;
        if (c.closed) ExpectNear(buffer[count - 1], buffer[0], 0);
        if (c.tipo == kTipoArcoCerchio) {
            ExpectNear(buffer[0], g.At(0));
            ExpectNear(buffer[count - 1], g.At(1));
        }
        Deallocate(buffer);
    }
}

// A type that the general entry point does not handle is reported under that entry point's name; a
// known type with an unsupported mode is reported under the name of its own evaluator.
TEST(CurveEval, WrongTypesAndModesAreReported) {
    testsupport::FatalErrorRecorder recorder;
    Oggetto r(kTipoRettangolo, {1, 1});
    Vettore3 p{7, 7, 7};
    GetPointOnCurve(r.o, p, 0.5, 1, kModoPunto);
    EXPECT_EQ(recorder.last(), "GetPointOnCurve");
    GetRPointOnCurve(r.o, &p, 1);
    EXPECT_EQ(recorder.last(), "GetRPointOnCurve");
    Oggetto pt(kTipoPunto, {});
    Vettore3* buffer = nullptr;
    int32_t count = 9;
    GetPolygonalOnCurve(pt.o, buffer, count);
    EXPECT_EQ(recorder.last(), "GetPolygonalOnCurve");
    // A refused type leaves the caller's count as it was, so the count alone does not reveal the
    // failure.
    EXPECT_EQ(count, 9);

    struct Case {
        int32_t tipo;
        const char* name;
    };
    const Case cases[] = {{kTipoRetta, "RettaToPT"},
                          {kTipoCerchio, "CerchioToPT"},
                          {kTipoArcoCerchio, "ArcoCerchioToPT"},
                          {kTipoArcoEllisse, "ArcoEllisseToPT"}};
    for (const Case& c : cases) {
        // Four reals cover the longest of these records, the ellipse arc; the shorter types do not
        // need the rest.
        Oggetto g(c.tipo, {1, 1, 1, 1});
        Vettore3 q{5, 5, 5};
        GetPointOnCurve(g.o, q, 0.5, 1, kModoDerivataSeconda);
        EXPECT_EQ(recorder.last(), c.name);
    }
    // The ellipse does support the second derivative, so a mode beyond it is needed to provoke the
    // report.
    Oggetto e(kTipoEllisse, {1, 1});
    GetPointOnCurve(e.o, p, 0.5, 1, 3);
    EXPECT_EQ(recorder.last(), "EllisseToPT");

    // Earlier reports are dropped, so that the empty check below speaks for the polygon call
    // alone.
    recorder.clear();
    Oggetto poly(kTipoPoligono, {1});
    Vettore3 q{5, 5, 5};
    // For the polygon, mode 2 leaves the point alone without a report, while mode 1 reports. In
    // mode 0 the third argument is an angle in radians, not a fraction: pi gives (-1, 0, 0).
    PoligonoToPT(poly.o.fissa, q, 0.3, 2);
    ExpectNear(q, {5, 5, 5}, 0);
    EXPECT_TRUE(recorder.empty());
    PoligonoToPT(poly.o.fissa, q, 0.3, 1);
    EXPECT_EQ(recorder.last(), "PoligonoToPT");
    PoligonoToPT(poly.o.fissa, q, kPi, 0);
    ExpectNear(q, {-1, 0, 0});
}

// The points are start, intermediate and end, in that order; the outputs are centre, frame, radius
// and sweep.
TEST(CurveEval, ArcThroughThreePoints) {
    Vettore3 C;
    MatriceRotazione M;
    double r = 0, sweep = 0;
    ArcoCerchio3Punti({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, C, M, r, sweep);
    ExpectNear(C, {0, 0, 0});
    EXPECT_NEAR(r, 1, 1e-12);
    EXPECT_NEAR(sweep, kPi, 1e-12);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_NEAR(M.m[i], identity[i], 1e-12);

    // From 0° through 180° to 90° the arc must run clockwise over 270°. The sweep stays positive
    // at 3 pi / 2 and the frame's normal turns over instead, which gives -1 in element (3, 3).
    ArcoCerchio3Punti({1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, C, M, r, sweep);
    EXPECT_NEAR(r, 1, 1e-12);
    EXPECT_NEAR(sweep, 3 * kPi / 2, 1e-12);
    ExpectNear(C, {0, 0, 0});
    EXPECT_NEAR(ElementoMatrice(M, 3, 3), -1, 1e-12);

    // Three points on one line define no circle; radius 0 is the sign of that, and callers have to
    // test it before using the arc.
    ArcoCerchio3Punti({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, C, M, r, sweep);
    EXPECT_EQ(r, 0);
}

// The mirror mark at byte 120 negates both the start angle and the sweep, and a quarter turn of
// the frame adds pi / 2 to the start: 0.5 becomes about 2.07.
TEST(CurveEval, ArcInTheWorldPlane) {
    Oggetto a(kTipoArcoCerchio, {2, 0.5, 1.0});
    double x, y, r, start, sweep;
    ArcoCerchioPiano(a.o.fissa, x, y, r, start, sweep);
    EXPECT_EQ(r, 2);
    EXPECT_NEAR(start, 0.5, kEps);
    EXPECT_NEAR(sweep, 1.0, kEps);
    a.o.fissa[120] = kModoSpecchiato;
    ArcoCerchioPiano(a.o.fissa, x, y, r, start, sweep);
    EXPECT_NEAR(start, -0.5, kEps);
    EXPECT_NEAR(sweep, -1.0, kEps);
    a.o.fissa[120] = 0;
    MatriceRotazione M;
    MatRotazLA(M, kPi / 2, 1);
    std::memcpy(a.o.fissa + 24, &M, sizeof M);
    ArcoCerchioPiano(a.o.fissa, x, y, r, start, sweep);
    EXPECT_NEAR(start, kPi / 2 + 0.5, kEps);
}

// For closed curves -1 is inside and 1 outside, and a point exactly on the circle counts as
// outside. For open curves 1 is the left side when going from start to end: (1, 0) lies below the
// quadratic, which passes through (1, 0.5), and gives -1.
TEST(CurveEval, SideOfAPoint) {
    struct Case {
        int32_t tipo;
        std::initializer_list<double> reals;
        Vettore3 point;
        int32_t side;
    };
    const Case cases[] = {
        {kTipoCerchio, {1}, {0.5, 0, 0}, -1},
        {kTipoCerchio, {1}, {2, 0, 0}, 1},
        {kTipoCerchio, {1}, {1, 0, 0}, 1},
        {kTipoRetta, {1, 0, 0}, {0.5, 1, 0}, 1},
        {kTipoRetta, {1, 0, 0}, {0.5, -1, 0}, -1},
        {kTipoEllisse, {2, 1}, {1.5, 0, 0}, -1},
        {kTipoEllisse, {2, 1}, {0, 1.5, 0}, 1},
        {kTipoRettangolo, {2, 1}, {1, 0.5, 0}, -1},
        {kTipoRettangolo, {2, 1}, {3, 0.5, 0}, 1},
        {kTipoQSpline, {1, 1, 0, 2, 0, 0}, {1, 0, 0}, -1},
        {kTipoQSpline, {1, 1, 0, 2, 0, 0}, {1, 2, 0}, 1},
    };
    for (const Case& c : cases) {
        Oggetto g(c.tipo, c.reals);
        // 5 is not a possible answer, so a call that leaves the side unwritten is noticed.
        int32_t side = 5;
        OffsetPosizione(g.o, c.point, side);
        EXPECT_EQ(side, c.side) << c.tipo << " (" << c.point.x << ", " << c.point.y << ")";
    }
    Oggetto hexagon(kTipoPoligono, {1});
    const int32_t sides = 6;
    std::memcpy(hexagon.o.fissa + 104, &sides, 4);
    int32_t side = 0;
    OffsetPosizione(hexagon.o, {0.2, 0.1, 0}, side);
    EXPECT_EQ(side, -1);
    // The point is inside the circle through the corners but beyond the upper edge, which lies at
    // √3/2 = 0.866, so the edges decide and not the radius.
    OffsetPosizione(hexagon.o, {0, 0.95, 0}, side);
    EXPECT_EQ(side, 1);

    testsupport::FatalErrorRecorder recorder;
    Oggetto pl(kTipoPolilinea, {});
    OffsetPosizione(pl.o, {0, 0, 0}, side);
    // An unsupported type writes 0 as well as reporting, replacing the 1 left from the call above.
    EXPECT_EQ(side, 0);
    EXPECT_EQ(recorder.last(), "OffsetPosizione");
}

// A projection that moves every picked point one unit up and can say "no point on the plane".
int32_t g_projectionSide = 1;
// Works in place on the coordinates it is given and sets z to 0, as if the point had landed on the
// plane.
void ShiftUp(const uint8_t*, double&, double& y, double& z, int32_t& side) {
    y += 1;
    z = 0;
    side = g_projectionSide;
}

TEST(CurveEval, OffsetSideInAViewUsesThePointOnTheWorkingPlane) {
    Oggetto line(kTipoRetta, {1, 0, 0});
    uint8_t grc[8] = {};
    int32_t side = 5;
    OffsetPosizioneVista(grc, line.o, {0.5, -0.5, 0}, side); // no projection installed: as given
    EXPECT_EQ(side, -1);
    // The hook is global, so the earlier one is kept and reinstalled at the end; otherwise later
    // tests would see shifted points. From here y = -0.5 becomes 0.5, and the side changes from -1
    // to 1.
    const ProiezioneHook before = SetProiezioneHook(&ShiftUp);
    OffsetPosizioneVista(grc, line.o, {0.5, -0.5, 0}, side); // lands above the line
    EXPECT_EQ(side, 1);
    g_projectionSide = 0;
    // When the projection finds no point, its 0 is passed on and the curve is not consulted.
    OffsetPosizioneVista(grc, line.o, {0.5, -0.5, 0}, side);
    EXPECT_EQ(side, 0);
    g_projectionSide = 1;
    SetProiezioneHook(before);
}

// The symbol size is 10 and the percentages are 50 and 80. The larger gives a width of 8, so the
// corners lie 4 from the centre in x and y.
TEST(CurveEval, PointSymbolCornersUseTheLargerPercentage) {
    Oggetto p(kTipoPunto, {});
    ScriviRealeFissa(p.o.fissa, 128, 10);
    p.o.fissa[149] = 50;
    p.o.fissa[150] = 80;
    Vettore3 c[4];
    LimitiPunto(p.o.fissa, c);
    ExpectNear(c[0], {4, 4, 0});
    ExpectNear(c[2], {-4, -4, 0});
}

} // namespace

} // namespace curve_eval_test
