/*
 * Exercises TrimCurve on lines, splines, arcs and polylines, then the helpers that spread widths
 * along a polyline and pick the nearest intersection candidate. The tests build a Curva or
 * Polilinea, cut it through Trim, and check the returned code together with the bytes of the fixed
 * part or points evaluated on the curve. A cut rewrites the object in place, so several calls on
 * one object form a chain in which later expectations depend on earlier results. Side -1 keeps the
 * part before parameter t and side 1 the part after it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/nearest_point.h"
#include "cad/engine/geometry/trimming.h"
#include "intersection_test_objects.h"
#include "testsupport/fatal_recorder.h"

namespace trimming_test {

using geotest::Curva;
using geotest::Polilinea;

namespace {

// The result starts at -1, a value none of the tests expects, so a TrimCurve that returned without
// setting it would fail the comparison with 0 or 1.
int32_t Trim(OggettoEspanso& o, int32_t modo, int32_t lato, double t, int32_t elemento = 1) {
    const RichiestaTrim r{modo, lato, elemento, 0, t};
    int32_t risultato = -1;
    TrimCurve(o, r, risultato);
    return risultato;
}

void ExpectVettore(const Vettore3& v, double x, double y, double z, double eps = 1e-12) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// Evaluates the trimmed object instead of reading its bytes, which lets the tests compare shapes
// without depending on how a kind stores them. Elements count from 1.
Vettore3 Punto(const OggettoEspanso& o, double t, int32_t elemento = 1) {
    Vettore3 p{};
    GetPointOnCurve(o, p, t, elemento, kModoPunto);
    return p;
}

TEST(CurveTrimming, LineKeepsEitherPart) {
    Curva a(kTipoRetta);
    geotest::Retta(a, {4, 0, 0});
    // A quarter of a length of 4 remains, so the vector at byte 96 shrinks to (1, 0, 0) while the
    // origin stays.
    EXPECT_EQ(Trim(a.o, 1, -1, 0.25), 1);
    ExpectVettore(VettoreFissa(a.o.fissa, 96), 1, 0, 0);

    // A turned line: the origin moves along the line's own direction.
    Curva b(kTipoRetta, {1, 1, 0});
    MatriceRotazione M{};
    MatRotazLA(M, kPi / 2, 1);
    b.Matrice(M);
    geotest::Retta(b, {4, 0, 0});
    // The quarter turn sends local x to world y, so dropping the first quarter moves the origin
    // from (1, 1) to (1, 2). The vector at 96 stays in local coordinates and becomes (3, 0, 0),
    // not (0, 3, 0).
    EXPECT_EQ(Trim(b.o, 1, 1, 0.25), 1);
    ExpectVettore(VettoreFissa(b.o.fissa, 0), 1, 2, 0);
    ExpectVettore(VettoreFissa(b.o.fissa, 96), 3, 0, 0);
}

TEST(CurveTrimming, ModesDecideWhetherToCutOrLengthen) {
    Curva a(kTipoRetta);
    geotest::Retta(a, {4, 0, 0});
    // Mode 5 accepts a parameter beyond the end: 1.5 × 4 gives a length of 6, which is the length
    // the following calls start from.
    EXPECT_EQ(Trim(a.o, 5, -1, 1.5), 1);
    ExpectVettore(VettoreFissa(a.o.fissa, 96), 6, 0, 0);
    // Three refusals in a row: mode 5 will not shorten, mode 3 will not go past the end, and mode
    // 4 will not reach back before the start. The vector must still be 6 long afterwards.
    EXPECT_EQ(Trim(a.o, 5, -1, 0.5), 0);
    EXPECT_EQ(Trim(a.o, 3, -1, 1.5), 0);
    EXPECT_EQ(Trim(a.o, 4, 1, -0.1), 0);
    ExpectVettore(VettoreFissa(a.o.fissa, 96), 6, 0, 0);
}

TEST(CurveTrimming, CuttingNothingOrEverythingReportsZero) {
    Curva a(kTipoRetta), b(kTipoRetta);
    geotest::Retta(a, {4, 0, 0});
    geotest::Retta(b, {4, 0, 0});
    // A result of 0 does not promise an untouched object: here the line has already been collapsed
    // to a zero vector, unlike the refusals by mode, which leave it alone.
    EXPECT_EQ(Trim(a.o, 1, -1, 0), 0);
    ExpectVettore(VettoreFissa(a.o.fissa, 96), 0, 0, 0);
    EXPECT_EQ(Trim(b.o, 1, 1, 1), 0);
}

TEST(CurveTrimming, UnknownModeIsReportedAndTakenAsOne) {
    testsupport::FatalErrorRecorder recorder;
    Curva a(kTipoRetta);
    geotest::Retta(a, {4, 0, 0});
    // Mode 9 raises the report and then cuts as mode 1 does, so half of the 4 long line is left.
    EXPECT_EQ(Trim(a.o, 9, -1, 0.5), 1);
    EXPECT_EQ(recorder.last(), "TrimCurve");
    ExpectVettore(VettoreFissa(a.o.fissa, 96), 2, 0, 0);
    // Clearing the recorder makes the next check depend on the circle's own report. A plain circle
    // has no ends to cut and must first be turned into an arc, as ChangeObjectTRAS does.
    recorder.clear();
    Curva c(kTipoCerchio);
    EXPECT_EQ(Trim(c.o, 1, -1, 0.5), 0);
    EXPECT_EQ(recorder.last(), "TrimCurve");
}

TEST(CurveTrimming, QuadraticSplineFirstHalf) {
    Curva s(kTipoQSpline);
    s.Vettore(96, {1, 1, 0});
    s.Vettore(120, {2, 0, 0});
    // Halving by repeated midpoints: the first control point goes to (0.5, 0.5), the midpoint of
    // the second leg is (1.5, 0.5), and the midpoint between those two, (1, 0.5), is the new end.
    EXPECT_EQ(Trim(s.o, 1, -1, 0.5), 1);
    ExpectVettore(VettoreFissa(s.o.fissa, 96), 0.5, 0.5, 0);
    ExpectVettore(VettoreFissa(s.o.fissa, 120), 1, 0.5, 0);
}

// Both parts must follow the original curve under a linear change of parameter. With t = 0.3 and s
// = 0.5 the first part is compared at 0.15 of the whole curve and the second at 0.65.
TEST(CurveTrimming, SplinePartsTraceTheUncutCurve) {
    for (int32_t tipo : {kTipoQSpline, kTipoCSpline}) {
        Curva intera(tipo, {1, 2, 0}), prima(tipo, {1, 2, 0}), seconda(tipo, {1, 2, 0});
        for (Curva* c : {&intera, &prima, &seconda}) {
            c->Vettore(96, {1, 3, 0});
            c->Vettore(120, {4, 2, 0});
            c->Vettore(144, {5, -1, 0});
        }
        const double t = 0.3;
        EXPECT_EQ(Trim(prima.o, 1, -1, t), 1);
        EXPECT_EQ(Trim(seconda.o, 1, 1, t), 1);
        for (double s : {0.0, 0.2, 0.5, 1.0}) {
            const Vettore3 a = Punto(prima.o, s), b = Punto(intera.o, s * t);
            ExpectVettore(a, b.x, b.y, b.z, 1e-12);
            const Vettore3 c = Punto(seconda.o, s), d = Punto(intera.o, t + s * (1 - t));
            ExpectVettore(c, d.x, d.y, d.z, 1e-12);
        }
    }
}

TEST(CurveTrimming, FullCircleArc) {
    Curva a(kTipoArcoCerchio), b(kTipoArcoCerchio);
    geotest::Arco(a, 1, 0, kDuePi);
    geotest::Arco(b, 1, 0, kDuePi);
    // Dropping the first quarter advances the start angle at 104 to π/2 and leaves a sweep of 1.5π
    // at 112.
    EXPECT_EQ(Trim(a.o, 1, 1, 0.25), 1);
    EXPECT_NEAR(RealeFissa(a.o.fissa, 104), kPi / 2, 1e-12);
    EXPECT_NEAR(RealeFissa(a.o.fissa, 112), 1.5 * kPi, 1e-12);
    // Keeping everything up to t = 1 counts as success, and the sweep must remain exactly a full
    // turn, with no rounding.
    EXPECT_EQ(Trim(b.o, 1, -1, 1), 1);
    EXPECT_EQ(RealeFissa(b.o.fissa, 112), kDuePi);
    Curva e(kTipoArcoEllisse);
    // Starts at 1 with a sweep of 2, so cutting at one half gives start 1 + 0.5 × 2 = 2 and sweep
    // 1. The second axis pushes these fields 8 bytes further than in a circular arc.
    geotest::ArcoEllisse(e, 2, 1, 1, 2);
    EXPECT_EQ(Trim(e.o, 1, 1, 0.5), 1);
    EXPECT_NEAR(RealeFissa(e.o.fissa, 112), 2, 1e-12);
    EXPECT_NEAR(RealeFissa(e.o.fissa, 120), 1, 1e-12);
}

TEST(CurveTrimming, ObjectBoundToVariablesIsNeverTrimmed) {
    Curva a(kTipoRetta);
    geotest::Retta(a, {4, 0, 0});
    // The count alone marks the line as bound to a variable, with no parameter stored behind it,
    // and it is set back once the refusal has been checked.
    a.o.numParametri = 1;
    EXPECT_EQ(Trim(a.o, 1, -1, 0.5), 0);
    a.o.numParametri = 0;
    ExpectVettore(VettoreFissa(a.o.fissa, 96), 4, 0, 0);
}

int32_t Elementi(const OggettoEspanso& p) {
    return InteroFissa(p.fissa, kOffPolilineaNumElementi);
}

TEST(CurveTrimming, PolylineKeepsTheElementsBeforeTheCut) {
    Polilinea p(
        {{kElementoSegmento, {1, 0, 0}}, {kElementoSegmento, {0, 2, 0}}, {kElementoSegmento, {1, 0, 0}}});
    // The flag is set by hand because a cut must clear it: the remaining path no longer returns to
    // its start.
    p.o.fissa[kOffPolilineaChiusa] = 1;
    // Element vectors are relative to the previous end, so the path runs (0, 0), (1, 0), (1, 2),
    // (2, 2). Half of element 2 ends at (1, 1), and element 3 disappears.
    EXPECT_EQ(Trim(p.o, 1, -1, 0.5, 2), 1);
    ASSERT_EQ(Elementi(p.o), 2);
    const Vettore3 fine = Punto(p.o, 1, 2);
    ExpectVettore(fine, 1, 1, 0);
    EXPECT_EQ(p.o.fissa[kOffPolilineaChiusa], 0);
}

TEST(CurveTrimming, PolylineKeepsTheElementsAfterTheCut) {
    Polilinea p(
        {{kElementoSegmento, {1, 0, 0}}, {kElementoSegmento, {0, 2, 0}}, {kElementoSegmento, {1, 0, 0}}});
    // The origin moves to the cut at (1, 1), and the remaining half of element 2 is renumbered as
    // element 1.
    EXPECT_EQ(Trim(p.o, 1, 1, 0.5, 2), 1);
    ASSERT_EQ(Elementi(p.o), 2);
    ExpectVettore(VettoreFissa(p.o.fissa, 0), 1, 1, 0);
    ExpectVettore(Punto(p.o, 0, 1), 1, 1, 0);
    ExpectVettore(Punto(p.o, 1, 1), 1, 2, 0);
    ExpectVettore(Punto(p.o, 1, 2), 2, 2, 0);
}

TEST(CurveTrimming, PolylineArcPieceIsCutAsAnArc) {
    // Half circle about (1, 1) from (1, 0) to (1, 2); its first half ends at (2, 1).
    Polilinea p({{kElementoSegmento, {1, 0, 0}}, {kElementoArco, {1, 1, 0, 0, 2, 0}}});
    EXPECT_EQ(Trim(p.o, 1, -1, 0.5, 2), 1);
    ASSERT_EQ(Elementi(p.o), 2);
    ExpectVettore(Punto(p.o, 1, 2), 2, 1, 0, 1e-9);
    // Halfway along the quarter arc that remains lies 45 degrees from its start. A straight piece
    // would give (1.5, 0.5) there, so this point proves that the element is still an arc.
    ExpectVettore(Punto(p.o, 0.5, 2), 1 + std::sqrt(0.5), 1 - std::sqrt(0.5), 0, 1e-9);
}

TEST(CurveTrimming, PolylineCutAtAnEndDropsOrKeepsWholeElements) {
    Polilinea p(
        {{kElementoSegmento, {1, 0, 0}}, {kElementoSegmento, {0, 2, 0}}, {kElementoSegmento, {1, 0, 0}}});
    // The calls work on the same polyline, whose count falls from 3 to 2 and then to 1. When
    // nothing would remain the result is 0, yet one element is still kept in the list.
    EXPECT_EQ(Trim(p.o, 1, -1, 0, 3), 1); // the third element goes whole
    EXPECT_EQ(Elementi(p.o), 2);
    EXPECT_EQ(Trim(p.o, 1, -1, 0, 1), 0); // nothing would remain
    EXPECT_EQ(Elementi(p.o), 1);
    EXPECT_EQ(Trim(p.o, 1, 1, 1, 1), 0);
    EXPECT_EQ(Trim(p.o, 1, 1, 0.5, 4), 0); // no such element
}

TEST(CurveTrimming, WidthsGrowWithTheLength) {
    Polilinea p({{kElementoSegmento, {1, 0, 0}}, {kElementoSegmento, {0, 3, 0}}});
    // Widths run from 1 to 3 over a total length of 4, stored as a start and end pair per element.
    // Element 1 covers a quarter of the length and ends at 1 + 2 × 1/4 = 1.5, where element 2
    // begins.
    PolilineaLunghezzeElem(p.o, 1, 3);
    ASSERT_EQ(p.o.numReali, 4);
    EXPECT_NEAR(p.o.reali[0], 1, 1e-12);
    EXPECT_NEAR(p.o.reali[1], 1.5, 1e-12);
    EXPECT_NEAR(p.o.reali[2], 1.5, 1e-12);
    EXPECT_NEAR(p.o.reali[3], 3, 1e-12);
    double v = 0;
    const double coppia[2] = {2, 6};
    InterpolaValore(coppia, 0.25, v);
    EXPECT_EQ(v, 3);
}

TEST(CurveTrimming, NearestCandidateAndSides) {
    const PuntoSuCurva primi[] = {{1, 0, 0.2, 0}, {1, 0, 0.8, 0}};
    const PuntoSuCurva secondi[] = {{1, 0, 0.5, 0}, {1, 0, 0.5, 0}};
    int32_t indice = 0, l1 = 0, l2 = 0;
    // The returned index counts from 1. Candidate 2 is nearer because 0.8 is closer to 0.7 than
    // 0.2 is, while the second curve offers 0.5 both times. The sides tell where the given
    // parameter lies: 0.7 is before 0.8 and 0.4 before 0.5, hence -1 twice.
    ParametriViciniIndice(primi, secondi, 2, 0.7, 0.4, indice, l1, l2);
    EXPECT_EQ(indice, 2);
    EXPECT_EQ(l1, -1);
    EXPECT_EQ(l2, -1);
    ParametriViciniIndice(primi, secondi, 1, 0.7, 0.6, indice, l1, l2);
    EXPECT_EQ(indice, 1);
    EXPECT_EQ(l1, 1);
    EXPECT_EQ(l2, 1);
}

} // namespace

} // namespace trimming_test
