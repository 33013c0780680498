/*
 * The tests build drawing objects by writing their parameters straight into the raw record, then
 * compare the five values from MisureOggetto with closed forms or with a numerical integral.
 * Simple shapes run through one table, while polylines and surfaces first get a variable block
 * holding their elements or their vertices and faces. Curves without an elementary length are
 * checked against Integrate, which knows only the speed of the curve and so shares nothing with
 * the measured code. A measure that has no meaning for a type must come back as
 * kMisuraNonCalcolata, not as zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/measures.h"

namespace measures_test {

namespace {

constexpr double kNone = kMisuraNonCalcolata;

// Owns one object from CreateOggettoTipo to TerminateOggetto. Real writes eight bytes and Word
// four at a byte offset into the fixed part, so a caller must pair the offset with the right
// width: a side count written with Real would be read back as a fragment of a double. The memcpy
// makes any offset valid, whatever its alignment.
struct Working {
    explicit Working(int32_t type) { CreateOggettoTipo(o, type); }
    ~Working() { TerminateOggetto(o); }
    void Real(int32_t offset, double v) { std::memcpy(o.fissa + offset, &v, 8); }
    void Word(int32_t offset, int32_t v) { std::memcpy(o.fissa + offset, &v, 4); }
    OggettoEspanso o{};
};

// One table row. The expected values stand in the order length, perimeter, area, surface, volume,
// and they are matched to the result array by index.
struct Case {
    const char* label;
    int32_t type;
    std::vector<std::pair<int32_t, double>> reals;
    std::vector<std::pair<int32_t, int32_t>> words;
    double expected[5];
};

TEST(MisureOggetto, ClosedFormsByType) {
    const double r2 = std::sqrt(2.0);
    // Some values worked out: the clockwise half circle has length π, a perimeter longer by its
    // chord 2, and area π/2, so the sign of the sweep drops out. A sweep of 2π + π/2 counts as
    // π/2, yet exactly 2π stays a whole turn instead of reducing to 0. The polygon's real is the
    // radius to its corners: √2 with 4 sides gives sides of 2, hence 8 and 4. The prism has
    // surface 2(2 + 3 + 6) = 22, and the four-sided cylinder 2·4 + 8·3 = 32.
    const Case cases[] = {
        {"point has none", kTipoPunto, {{96, 3}}, {}, {kNone, kNone, kNone, kNone, kNone}},
        {"label has none", kTipoScritta, {}, {}, {kNone, kNone, kNone, kNone, kNone}},
        {"line", kTipoRetta, {{96, 3}, {104, 4}}, {}, {5, kNone, kNone, kNone, kNone}},
        {"unit circle", kTipoCerchio, {{96, 1}}, {}, {kDuePi, kDuePi, kPi, kNone, kNone}},
        {"half circle arc, clockwise",
         kTipoArcoCerchio,
         {{96, 1}, {112, -kPi}},
         {},
         {kPi, kPi + 2, kPi / 2, kNone, kNone}},
        {"whole turn arc keeps its turn",
         kTipoArcoCerchio,
         {{96, 2}, {112, kDuePi}},
         {},
         {2 * kDuePi, 2 * kDuePi, 4 * kPi, kNone, kNone}},
        {"arc sweep beyond a turn reduced",
         kTipoArcoCerchio,
         {{96, 1}, {112, kDuePi + kPi / 2}},
         {},
         {kPi / 2, kPi / 2 + r2, (kPi / 2 - 1) / 2, kNone, kNone}},
        {"rectangle with a negative side",
         kTipoRettangolo,
         {{96, 4}, {104, -2}},
         {},
         {12, 12, 8, kNone, kNone}},
        {"square as a polygon", kTipoPoligono, {{96, r2}}, {{104, 4}}, {8, 8, 4, kNone, kNone}},
        {"polygon without sides", kTipoPoligono, {{96, 1}}, {{104, 0}}, {0, 0, 0, kNone, kNone}},
        {"prism 1 x 2 x 3", kTipoPrisma, {{96, 1}, {104, 2}, {112, 3}}, {}, {kNone, kNone, kNone, 22, 6}},
        {"square cylinder as a 2 x 2 x 3 box",
         kTipoCilindro,
         {{96, r2}, {104, 3}},
         {{112, 4}},
         {kNone, kNone, kNone, 32, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Working w(c.type);
        for (const auto& [offset, v] : c.reals)
            w.Real(offset, v);
        for (const auto& [offset, v] : c.words)
            w.Word(offset, v);
        double m[5];
        MisureOggetto(w.o, m);
        for (int32_t i = 0; i < 5; ++i) {
            // The marker is an assigned value and must match exactly; a computed measure gets room
            // for rounding.
            if (c.expected[i] == kNone)
                EXPECT_EQ(m[i], kNone) << i;
            else
                EXPECT_NEAR(m[i], c.expected[i], 1e-12) << i;
        }
    }
}

// The cylinder is measured as a prism on a regular polygon, so it stays slightly below the round
// solid. With 80 sides the base is 40·sin(2π/80) ≈ 3.1384 and the volume about 6.2767 against 2π ≈
// 6.2832, which explains the wide tolerances.
TEST(MisureOggetto, CylinderApproachesTheRoundSolidWithManySides) {
    Working w(kTipoCilindro);
    w.Real(96, 1);
    w.Real(104, 2);
    w.Word(112, 80);
    double m[5];
    MisureOggetto(w.o, m);
    EXPECT_NEAR(m[kMisuraVolume], kPi * 2, 0.01);
    EXPECT_NEAR(m[kMisuraSuperficie], 2 * kPi + kDuePi * 2, 0.02);
}

TEST(MisureOggetto, EllipseAreaIsPiAB) {
    Working w(kTipoEllisse);
    w.Real(96, 3);
    w.Real(104, 2);
    double m[5];
    MisureOggetto(w.o, m);
    EXPECT_NEAR(m[kMisuraArea], 6 * kPi, 1e-12);
}

TEST(MisureOggetto, PolylineOfSegmentsAddsTheClosingSegmentToItsPerimeter) {
    Working w(kTipoPolilinea);
    // Element bodies are displacements from the previous end, so the path runs (0, 0) → (3, 0) →
    // (0, 4). Its length is 3 + 5 = 8, the missing side back to the start adds 4 to the perimeter,
    // and the triangle has area 6.
    const double first[3] = {3, 0, 0}, second[3] = {-3, 4, 0};
    for (const double* body : {first, second}) {
        uint8_t header[8] = {};
        std::memcpy(header, &kElementoSegmento, 4);
        int32_t pos = 0;
        AccessElemPL(w.o, pos, header, const_cast<double*>(body), 12);
    }
    double m[5];
    MisureOggetto(w.o, m);
    EXPECT_NEAR(m[kMisuraLunghezza], 8, 1e-12);
    EXPECT_NEAR(m[kMisuraPerimetro], 12, 1e-12);
    EXPECT_NEAR(m[kMisuraArea], 6, 1e-12);
    EXPECT_EQ(m[kMisuraVolume], kNone);
}

// A unit cube with outward faces, as the solids give their surfaces.
void UnitCube(OggettoEspanso& o, const std::vector<int32_t>& extraFace = {}) {
    const double v[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Face indices count from 1. Seen from outside, each face runs counterclockwise; a reversed
    // face would subtract from the volume instead of adding to it.
    std::vector<std::vector<int32_t>> faces = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                                               {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
    if (!extraFace.empty()) faces.push_back(extraFace);
    // The block holds the vertices first, then one size per face, then the indices of the faces
    // one after another. For the plain cube that is 192 + 24 + 96 = 312 bytes. The sizes must
    // precede the indices, because they are what splits the index run into faces.
    std::vector<uint8_t> data(sizeof v);
    std::memcpy(data.data(), v, sizeof v);
    auto put = [&data](int32_t x) {
        const size_t at = data.size();
        data.resize(at + 4);
        std::memcpy(data.data() + at, &x, 4);
    };
    for (const auto& f : faces)
        put(static_cast<int32_t>(f.size()));
    for (const auto& f : faces)
        for (int32_t i : f)
            put(i);
    // The block must have its new size before the copy, and dimVariabile has to follow it, since
    // it records how much the block holds.
    Reallocate(o.variabile, static_cast<int32_t>(data.size()));
    o.dimVariabile = static_cast<int32_t>(data.size());
    std::memcpy(o.variabile, data.data(), data.size());
    // The fixed part repeats the vertex count, the face count and the byte size, in this order
    // from offset 96; a later test overwrites the middle one at offset 100.
    const int32_t words[3] = {8, static_cast<int32_t>(faces.size()), static_cast<int32_t>(data.size())};
    std::memcpy(o.fissa + 96, words, sizeof words);
}

TEST(MisureOggetto, SurfaceSumsItsFacesAndSkipsDegenerateOnes) {
    Working w(kTipoSuperficie);
    // Two opposite corners make a face without area, so the totals must remain those of the cube.
    UnitCube(w.o, {1, 7});
    double m[5];
    MisureOggetto(w.o, m);
    EXPECT_NEAR(m[kMisuraSuperficie], 6, 1e-12);
    EXPECT_NEAR(m[kMisuraVolume], 1, 1e-12);
    EXPECT_EQ(m[kMisuraArea], kNone);
}

TEST(MisureOggetto, SurfaceWithIndicesOutsideItsVerticesIsMeasuredWithoutThem) {
    Working w(kTipoSuperficie);
    // Only vertices 1 to 8 exist. The two valid corners left in this face span no area, so the
    // surface is still 6.
    UnitCube(w.o, {1, 2, 99});
    double m[5];
    MisureOggetto(w.o, m);
    EXPECT_NEAR(m[kMisuraSuperficie], 6, 1e-12);

    // A face count that promises more than the block holds stops at the block's end.
    const int32_t faces = 1000000;
    // With a million sizes announced, the indices would begin about four million bytes into a
    // block of a few hundred, so no face can be read and the surface counts as not calculated
    // rather than as 0.
    std::memcpy(w.o.fissa + 100, &faces, 4);
    MisureOggetto(w.o, m);
    EXPECT_EQ(m[kMisuraSuperficie], kNone);
}

} // namespace

namespace {

// Reference integration (composite Simpson) of a speed over [a, b].
template <class F> double Integrate(F speed, double a, double b) {
    // Simpson's rule needs an even number of intervals: the inner points then alternate between
    // weights 4 and 2, beginning and ending with 4, while the two ends weigh 1.
    const int32_t n = 200000;
    const double h = (b - a) / n;
    double sum = speed(a) + speed(b);
    for (int32_t i = 1; i < n; ++i)
        sum += speed(a + i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

TEST(MisureOggetto, EllipseAndEllipseArcMatchReferenceIntegration) {
    const double a = 3, b = 1;
    // The speed of (a cos φ, b sin φ), where φ is the eccentric angle and not the polar one; its
    // integral over φ is the arc length.
    auto speed = [=](double phi) { return std::hypot(a * std::sin(phi), b * std::cos(phi)); };
    Working ellipse(kTipoEllisse);
    ellipse.Real(96, a);
    ellipse.Real(104, b);
    double m[5];
    MisureOggetto(ellipse.o, m);
    const double full = Integrate(speed, 0, kDuePi);
    EXPECT_NEAR(m[kMisuraLunghezza], full, full * 1e-5);
    EXPECT_NEAR(m[kMisuraPerimetro], full, full * 1e-5);
    EXPECT_NEAR(m[kMisuraArea], 3 * kPi, 1e-12);

    // A quarter arc between the polar angles 0 and π/2 (eccentric 0 and π/2 as well), clockwise
    // the other way round: the same length.
    for (double sweep : {kPi / 2, -3 * kPi / 2}) {
        SCOPED_TRACE(sweep);
        Working arc(kTipoArcoEllisse);
        arc.Real(96, a);
        arc.Real(104, b);
        arc.Real(112, sweep > 0 ? 0.0 : kPi / 2);
        arc.Real(120, sweep);
        MisureOggetto(arc.o, m);
        // The clockwise sweep runs from π/2 down to −π and covers three quadrants. The integral
        // from π/2 up to 2π covers three as well, and by the symmetry of the ellipse it has the
        // same value.
        const double length = sweep > 0 ? Integrate(speed, 0, kPi / 2) : Integrate(speed, kPi / 2, 2 * kPi);
        const double delta = std::fabs(sweep);
        EXPECT_NEAR(m[kMisuraLunghezza], length, length * 1e-5);
        // Closed by its chord: the elliptic segment ab(Δ − sin Δ)/2.
        EXPECT_NEAR(m[kMisuraArea], a * b * (delta - std::sin(delta)) / 2, 1e-4);
        EXPECT_NEAR(m[kMisuraPerimetro] - m[kMisuraLunghezza], std::hypot(a, b), 1e-9);
    }
}

TEST(MisureOggetto, SplinesMatchReferenceIntegration) {
    // The curve starts at the origin, with the control point C at offset 96 and the end E at 120.
    // The area is two thirds of the control triangle (0, 0), (1, 2), (3, 0), which is 3, hence 2.
    Working q(kTipoQSpline);
    q.Real(96, 1);
    q.Real(104, 2);
    q.Real(120, 3);
    double m[5];
    MisureOggetto(q.o, m);
    // P'(t) = 2C + 2t(E − 2C) with C = (1, 2), E = (3, 0).
    const double ql = Integrate([](double t) { return std::hypot(2 + 2 * t, 4 - 8 * t); }, 0, 1);
    EXPECT_NEAR(m[kMisuraLunghezza], ql, ql * 1e-5);
    // Closed by the chord from E to the start: ∫ y dx over the curve, exactly 4/3 × the triangle.
    EXPECT_NEAR(m[kMisuraArea], 2.0, 1e-4);

    Working c(kTipoCSpline);
    c.Real(96, 0);
    c.Real(104, 1);
    c.Real(120, 1);
    c.Real(128, 1);
    c.Real(144, 1);
    MisureOggetto(c.o, m);
    // P'(t) = 3A + 2t(3B − 6A) + 3t²(E − 3B + 3A) with A = (0, 1), B = (1, 1), E = (1, 0).
    const double cl = Integrate([](double t) { return std::hypot(6 * t - 6 * t * t, 3 - 6 * t); }, 0, 1);
    EXPECT_NEAR(m[kMisuraLunghezza], cl, cl * 1e-5);
}

} // namespace

namespace {

TEST(MisureOggetto, PolylineWithAnArcPieceMeasuresAHalfDisc) {
    Working w(kTipoPolilinea);
    // An arc body gives a point on the arc and then its end, both relative to the arc's start:
    // from (0, 0) through (1, 1) to (2, 0), a half circle of radius 1. The segment back closes the
    // path, so perimeter and length agree at π + 2.
    const double arc[6] = {1, 1, 0, 2, 0, 0};
    const double back[3] = {-2, 0, 0};
    uint8_t header[8] = {};
    int32_t pos = 0;
    std::memcpy(header, &kElementoArco, 4);
    AccessElemPL(w.o, pos, header, const_cast<double*>(arc), 12);
    std::memcpy(header, &kElementoSegmento, 4);
    AccessElemPL(w.o, pos, header, const_cast<double*>(back), 12);
    double m[5];
    MisureOggetto(w.o, m);
    EXPECT_NEAR(m[kMisuraLunghezza], kPi + 2, 1e-5);
    EXPECT_NEAR(m[kMisuraPerimetro], kPi + 2, 1e-5);
    EXPECT_NEAR(m[kMisuraArea], kPi / 2, 1e-5);

    // A quadratic piece C = (1, 2), E = (3, 0): its length by reference integration.
    Working q(kTipoPolilinea);
    // The same curve as the free-standing quadratic spline above, so the length and the area 2
    // must agree with that object's.
    const double piece[6] = {1, 2, 0, 3, 0, 0};
    std::memcpy(header, &kElementoQSpline, 4);
    AccessElemPL(q.o, pos, header, const_cast<double*>(piece), 12);
    MisureOggetto(q.o, m);
    const double ql = Integrate([](double t) { return std::hypot(2 + 2 * t, 4 - 8 * t); }, 0, 1);
    EXPECT_NEAR(m[kMisuraLunghezza], ql, ql * 1e-5);
    EXPECT_NEAR(m[kMisuraArea], 2.0, 1e-4);
}

} // namespace

} // namespace measures_test
