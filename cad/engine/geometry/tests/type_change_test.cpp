/*
 * Covers the conversions an object goes through before editing: into a trimmable type, into a
 * stretchable type, into a named type, and the rewrites used for breaking, joining, cleaning and
 * closing. Objects change type in place, so the tests fill the old layout with recognisable values
 * and read them back at the offsets of the new one. Usable types must pass through unchanged, and
 * unknown types or pairs must be reported under the name of the routine that was called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/nearest_point.h"
#include "cad/engine/geometry/type_change.h"
#include "intersection_test_objects.h"
#include "testsupport/fatal_recorder.h"

namespace type_change_test {

using geotest::Curva;
using geotest::Polilinea;

namespace {

void ExpectVettore(const Vettore3& v, double x, double y, double z, double eps = 1e-12) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// A circle of radius 2 at (3, 4) with styles, a tie, a width pair and a code.
void Cerchio(Curva& c) {
    c.o.codice = 17;
    c.o.layer = 5;
    c.Reale(96, 2);
    c.o.fissa[104] = 0x2a; // mode byte
    const int32_t colore = 7, linea = 9;
    std::memcpy(c.o.fissa + 112, &colore, 4);
    std::memcpy(c.o.fissa + 116, &linea, 4);
    // Different fill patterns in neighbouring fields make a block copied to the wrong offset or
    // with the wrong length visible at its first or last byte.
    std::memset(c.o.fissa + 120, 0x11, 8);  // own colour
    std::memset(c.o.fissa + 128, 0x22, 32); // own line style
    Reallocate(c.o.legami, 24);
    c.o.dimLegami = 24;
    c.o.numLegami = 1;
    std::memset(c.o.legami, 0x33, 24);
    c.o.reali[0] = 0.5;
    c.o.numReali = 1;
}

TEST(TypeChanges, CircleBecomesAFullArcBeforeTrimming) {
    Curva c(kTipoCerchio, {3, 4, 0});
    Cerchio(c);
    // An arc needs a start angle and a sweep right after the radius, so everything from byte 104
    // onwards moves 16 bytes up: the mode byte goes to 120, the colour number from 112 to 128, and
    // the line style from 128 to 144, ending at 175.
    ChangeObjectTRAS(c.o);
    ASSERT_EQ(c.o.tipo, kTipoArcoCerchio);
    EXPECT_EQ(c.o.codice, 17);
    EXPECT_EQ(c.o.layer, 5);
    ExpectVettore(VettoreFissa(c.o.fissa, 0), 3, 4, 0);
    EXPECT_EQ(RealeFissa(c.o.fissa, 96), 2);
    EXPECT_EQ(RealeFissa(c.o.fissa, 104), 0);
    EXPECT_EQ(RealeFissa(c.o.fissa, 112), kDuePi);
    EXPECT_EQ(c.o.fissa[120], 0x2a);
    EXPECT_EQ(InteroFissa(c.o.fissa, 128), 7);
    EXPECT_EQ(InteroFissa(c.o.fissa, 132), 9);
    EXPECT_EQ(c.o.fissa[136], 0x11);
    EXPECT_EQ(c.o.fissa[144], 0x22);
    EXPECT_EQ(c.o.fissa[175], 0x22);
    EXPECT_EQ(c.o.numLegami, 1);
    EXPECT_EQ(c.o.legami[23], 0x33);
    ASSERT_EQ(c.o.numReali, 1);
    EXPECT_EQ(c.o.reali[0], 0.5);
}

TEST(TypeChanges, ToObjectMatchesTheTrimChoiceAndRefusesPairsWithoutConversion) {
    Curva a(kTipoCerchio), b(kTipoCerchio);
    Cerchio(a);
    Cerchio(b);
    ChangeObjectTRAS(a.o);
    ChangeObjectToObject(b.o, kTipoArcoCerchio);
    EXPECT_EQ(b.o.tipo, a.o.tipo);
    // Comparing the 176 bytes of the fixed part covers styles as well as geometry, so both entry
    // points must fill the arc identically.
    EXPECT_EQ(std::memcmp(a.o.fissa, b.o.fissa, 176), 0);
    testsupport::FatalErrorRecorder recorder;
    Curva c(kTipoCerchio);
    ChangeObjectToObject(c.o, kTipoPolilinea);
    EXPECT_EQ(recorder.last(), "ChangeObjectToObject");
    EXPECT_EQ(c.o.tipo, kTipoCerchio);
}

TEST(TypeChanges, StretchTurnsCirclesIntoEllipsesAndLeavesEllipses) {
    Curva c(kTipoCerchio);
    Cerchio(c);
    // The radius is written twice, as both half axes, so the later fields move by 8 bytes: the
    // mode byte from 104 to 112 and the colour number from 112 to 120.
    ChangeObjectSTIRA(c.o);
    ASSERT_EQ(c.o.tipo, kTipoEllisse);
    EXPECT_EQ(RealeFissa(c.o.fissa, 96), 2);
    EXPECT_EQ(RealeFissa(c.o.fissa, 104), 2);
    EXPECT_EQ(c.o.fissa[112], 0x2a);
    EXPECT_EQ(InteroFissa(c.o.fissa, 120), 7);
    // Stretching twice must not convert twice. The trim that follows still changes the ellipse,
    // because a closed curve needs a start and a sweep before it can be cut.
    ChangeObjectSTIRA(c.o);
    EXPECT_EQ(c.o.tipo, kTipoEllisse);
    ChangeObjectTRAS(c.o);
    EXPECT_EQ(c.o.tipo, kTipoArcoEllisse);
    EXPECT_EQ(RealeFissa(c.o.fissa, 120), kDuePi);
}

TEST(TypeChanges, UsableTypesStayAndUnknownTypesAreReported) {
    Curva l(kTipoRetta);
    geotest::Retta(l, {1, 2, 0});
    ChangeObjectTRAS(l.o);
    ChangeObjectSTIRA(l.o);
    EXPECT_EQ(l.o.tipo, kTipoRetta);
    testsupport::FatalErrorRecorder recorder;
    // Overwriting the type gives a number neither routine knows. The recorder keeps the latest
    // name, which shows that each routine reports under its own.
    l.o.tipo = 123;
    ChangeObjectTRAS(l.o);
    EXPECT_EQ(recorder.last(), "ChangeObjectTRAS");
    ChangeObjectSTIRA(l.o);
    EXPECT_EQ(recorder.last(), "ChangeObjectSTIRA");
}

TEST(TypeChanges, RectangleBecomesAClosedPolyline) {
    Curva r(kTipoRettangolo, {1, 1, 0});
    r.Reale(96, 2);
    r.Reale(104, 1);
    ChangeObjectTRAS(r.o);
    ASSERT_EQ(r.o.tipo, kTipoPolilinea);
    ASSERT_EQ(InteroFissa(r.o.fissa, kOffPolilineaNumElementi), 4);
    EXPECT_EQ(r.o.fissa[kOffPolilineaChiusa], 1);
    Vettore3 p{};
    // From (1, 1) the first element runs 2 along x and the second 1 along y, so the second ends at
    // the corner (3, 2).
    GetPointOnCurve(r.o, p, 1, 2, kModoPunto);
    ExpectVettore(p, 3, 2, 0);
}

TEST(TypeChanges, BreakMovesTheArcStartToTheSecondPoint) {
    Curva a(kTipoArcoCerchio);
    geotest::Arco(a, 1, 0, kDuePi);
    PuntoSuCurva primo{1, 0, 0.75, 0}, secondo{1, 0, 0.25, 0};
    // The arc is turned so that its start lies at the second point, 0.25 of a turn or π/2, and the
    // sweep stays full. Both points are rewritten to match: the second becomes the end at 1, and
    // the first becomes 0.75 - 0.25 plus one whole turn, 1.5, which is the same place on the
    // circle.
    ChangeObjectROT(a.o, primo, secondo);
    EXPECT_NEAR(RealeFissa(a.o.fissa, 104), kPi / 2, 1e-12);
    EXPECT_EQ(RealeFissa(a.o.fissa, 112), kDuePi);
    EXPECT_EQ(secondo.t, 1.0);
    EXPECT_NEAR(primo.t, 1.5, 1e-12);
    // The cut point is now the arc's start.
    Vettore3 p{};
    ArcoCerchioToPT(a.o.fissa, p, 0, kModoPunto);
    ExpectVettore(p, 0, 1, 0);
}

TEST(TypeChanges, JoiningArcsAndPolylines) {
    Curva a(kTipoArcoCerchio), b(kTipoArcoCerchio);
    geotest::Arco(a, 1, 0, kPi / 2);
    geotest::Arco(b, 1, kPi / 2, kPi / 4);
    // The second arc begins where the first ends, so the sweeps add up: π/2 + π/4 = 0.75π.
    UnisciOggetti(a.o, b.o);
    EXPECT_NEAR(RealeFissa(a.o.fissa, 112), 0.75 * kPi, 1e-12);

    Polilinea p({{kElementoSegmento, {1, 0, 0}}, {kElementoSegmento, {0, 1, 0}}});
    Polilinea q({{kElementoSegmento, {1, 0, 0}},
                 {kElementoQSpline, {1, 1, 0, 2, 0, 0}},
                 {kElementoSegmento, {0, 1, 0}}});
    // Widths come in pairs per element, so entries 4 and 5 belong to the third element of q.
    // Behind the two elements of p they must land four places later, at 8 and 9, and five elements
    // give ten values.
    q.o.reali[4] = 3;
    q.o.reali[5] = 4;
    q.o.numReali = 6;
    UnisciOggetti(p.o, q.o);
    ASSERT_EQ(InteroFissa(p.o.fissa, kOffPolilineaNumElementi), 5);
    ASSERT_EQ(p.o.numReali, 10);
    EXPECT_EQ(p.o.reali[8], 3);
    EXPECT_EQ(p.o.reali[9], 4);
    Vettore3 fine{};
    GetPointOnCurve(p.o, fine, 1, 5, kModoPunto);
    // The first polyline ends at (1, 1), and the second adds (1, 0), (2, 0) and (0, 1), the spline
    // counting by its end vector.
    ExpectVettore(fine, 4, 2, 0);
}

TEST(TypeChanges, NullElementsAreRemoved) {
    Polilinea p(
        {{kElementoSegmento, {1, 0, 0}}, {kElementoSegmento, {0, 0, 0}}, {kElementoSegmento, {0, 1, 0}}});
    // Numbering the widths by their index shows which pair goes: removing element 2 takes values 2
    // and 3 with it, and 4 and 5 move down.
    for (int32_t k = 0; k < 6; ++k)
        p.o.reali[k] = k;
    p.o.numReali = 6;
    ChangeObjectNULLPL(p.o);
    ASSERT_EQ(InteroFissa(p.o.fissa, kOffPolilineaNumElementi), 2);
    ASSERT_EQ(p.o.numReali, 4);
    EXPECT_EQ(p.o.reali[2], 4);
    EXPECT_EQ(p.o.reali[3], 5);
    // When nothing but null elements is present, the list ends up empty; no element is kept as a
    // placeholder.
    Polilinea nulla({{kElementoSegmento, {0, 0, 0}}, {kElementoArco, {0, 0, 0, 0, 0, 0}}});
    ChangeObjectNULLPL(nulla.o);
    EXPECT_EQ(InteroFissa(nulla.o.fissa, kOffPolilineaNumElementi), 0);
}

TEST(TypeChanges, ClosingRewritesTheLastElementToEndAtTheOrigin) {
    Polilinea p(
        {{kElementoSegmento, {1, 0, 0}}, {kElementoSegmento, {0, 1, 0}}, {kElementoSegmento, {0, 0, 0}}});
    // The path stands at (1, 1) after two elements, so the null third one becomes (-1, -1) and
    // leads back to the origin. The count stays 3 because the last element is reused instead of a
    // new one being added.
    ChiudiPolilinea(p.o);
    EXPECT_EQ(p.o.fissa[kOffPolilineaChiusa], 1);
    ASSERT_EQ(InteroFissa(p.o.fissa, kOffPolilineaNumElementi), 3);
    Vettore3 inizio{};
    TestaElementoPL testa{};
    double corpo[kMaxRealiElemento] = {};
    PolilineaGetElemKE(p.o, 3, inizio, testa, corpo);
    EXPECT_EQ(corpo[0], -1);
    EXPECT_EQ(corpo[1], -1);
    // One segment cannot enclose anything, so the request leaves the closed flag at 0.
    Polilinea uno({{kElementoSegmento, {1, 0, 0}}});
    ChiudiPolilinea(uno.o);
    EXPECT_EQ(uno.o.fissa[kOffPolilineaChiusa], 0);
}

} // namespace

} // namespace type_change_test
