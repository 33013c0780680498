/*
 * Exercises the transforms of objects: scale, mirror, rotate, move, offset and stretch. Part of
 * the tests are round trips: Fill gives an object non-trivial data, Snapshot keeps its bytes, a
 * transform and its inverse are applied, and ExpectSameWithin compares the result. The others use
 * small numbers whose result can be worked out by hand. Errors the engine reports are caught by a
 * recorder that lives only around the calls under test, so a test can demand either none or a
 * given text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/measures.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/geometry/vector.h"
#include "testsupport/fatal_recorder.h"

namespace transform_test {

namespace {

constexpr double kTol = 1e-9;

// Owns one object from creation to termination, so its blocks are released even when a failed
// ASSERT leaves the test early. Copying is deleted because two copies would terminate the same
// blocks. Offsets are bytes in the fixed part: the origin at 0, the nine reals of the frame at 24,
// and the type's own fields from 96.
struct Working {
    explicit Working(int32_t type) { CreateOggettoTipo(o, type); }
    ~Working() { TerminateOggetto(o); }
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;
    double R(int32_t off) const {
        double v;
        std::memcpy(&v, o.fissa + off, 8);
        return v;
    }
    void R(int32_t off, double v) { std::memcpy(o.fissa + off, &v, 8); }
    void V(int32_t off, Vettore3 v) {
        R(off, v.x);
        R(off + 8, v.y);
        R(off + 16, v.z);
    }
    Vettore3 V(int32_t off) const { return {R(off), R(off + 8), R(off + 16)}; }
    void W(int32_t off, int32_t v) { std::memcpy(o.fissa + off, &v, 4); }
    void Identity() {
        MatriceRotazione I{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        std::memcpy(o.fissa + 24, I.m, 72);
    }
    void Frame(const MatriceRotazione& M) { std::memcpy(o.fissa + 24, M.m, 72); }
    MatriceRotazione Frame() const {
        MatriceRotazione M;
        std::memcpy(M.m, o.fissa + 24, 72);
        return M;
    }
    OggettoEspanso o{};
};

// The header holds the element's kind and the length of its body in bytes, so three reals give 24.
// The body is taken by value because its data is handed on as a writable pointer.
void AddPolylineElement(OggettoEspanso& o, int32_t kind, std::vector<double> body) {
    int32_t header[2] = {kind, static_cast<int32_t>(body.size() * 8)};
    int32_t position = 0;
    AccessElemPL(o, position, header, body.data(), 12);
}

// Every object type a transform accepts, with non-trivial fields, a tilted frame and an origin
// off the centre, so that a wrong sign or a missed field shows in the round trips.
void Fill(Working& w) {
    MatriceRotazione F;
    MatRotazZYX(F, 0.3, -0.2, 0.7);
    w.Frame(F);
    w.V(0, {1.5, -2.0, 0.25});
    // Gives each 8-byte slot its own value, 2.0 at 96, 2.125 at 104 and so on, up to byte 176 or
    // the end of the fixed part if that comes first. The steps are eighths, which a double holds
    // exactly.
    for (int32_t off = 96; off + 8 <= std::min(w.o.dimFissa, 176); off += 8)
        w.R(off, 0.5 + off / 64.0);
    // Must follow the loop above, which also wrote reals over the integer fields of these types;
    // here they get usable counts again.
    switch (w.o.tipo) {
    case kTipoCilindro:
        w.W(112, 6);
        break;
    case kTipoPolilinea:
        // The count and the byte length of the list have to be zero before the first element is
        // added.
        w.W(96, 0);
        w.W(100, 0);
        AddPolylineElement(w.o, kElementoSegmento, {1, 2, 0.5});
        AddPolylineElement(w.o, kElementoQSpline, {1, 1, 0.1, 2, 0, -0.3});
        AddPolylineElement(w.o, kElementoCSpline, {1, 0, 0.2, 1, 1, 0, 0, 2, 1});
        AddPolylineElement(w.o, kElementoArco, {1, 1, 0, 2, 0, 0.4});
        break;
    case kTipoSuperficie: {
        // Three points of three reals, 72 bytes. dimVariabile must match the block, because
        // Snapshot reads that many bytes from it.
        const double v[] = {0, 0, 0, 1, 0, 0.5, 1, 2, -1};
        w.W(96, 3);
        w.W(100, 0);
        w.W(104, 36);
        Reallocate(w.o.variabile, static_cast<int32_t>(sizeof v));
        std::memcpy(w.o.variabile, v, sizeof v);
        w.o.dimVariabile = sizeof v;
        break;
    }
    default:
        break;
    }
}

// The fixed part comes first and the variable part follows, so a failure reported at a byte beyond
// dimFissa lies in the variable part. The real list and the parameters are not included.
std::vector<uint8_t> Snapshot(const Working& w) {
    std::vector<uint8_t> s(w.o.fissa, w.o.fissa + w.o.dimFissa);
    if (w.o.variabile != nullptr) s.insert(s.end(), w.o.variabile, w.o.variabile + w.o.dimVariabile);
    return s;
}

// Compares two snapshots as reals where both hold finite reals of moderate size, bytes otherwise.
void ExpectSameWithin(const Working& w, const std::vector<uint8_t>& before, const std::string& label) {
    const std::vector<uint8_t> after = Snapshot(w);
    // Leaves the helper when the sizes differ, as the loop below is bounded by the first snapshot
    // only and reads both.
    ASSERT_EQ(before.size(), after.size()) << label;
    // Origin, frame and the type's reals (fixed part from 96) compared as reals at 8-byte steps.
    for (size_t off = 0; off + 8 <= before.size(); off += 8) {
        double a, b;
        std::memcpy(&a, before.data() + off, 8);
        std::memcpy(&b, after.data() + off, 8);
        // Ordinary reals may differ by rounding. A slot that held zero or nearly zero is passed
        // over, since a round trip can turn 0 into something like 1e-17, which would fail a
        // comparison of bytes. What remains, such as huge values or bit patterns that are no
        // number, must match exactly.
        if (std::isfinite(a) && std::fabs(a) < 1e6 && std::fabs(a) > 1e-12) {
            EXPECT_NEAR(a, b, kTol) << label << " at byte " << off;
        } else if (!(std::isfinite(a) && std::fabs(a) <= 1e-12)) {
            EXPECT_EQ(0, std::memcmp(before.data() + off, after.data() + off, 8))
                << label << " at byte " << off;
        }
    }
}

// Dimensions and fills are absent because Fill alone does not give them a valid element list; they
// have their own builders and tests further down.
const int32_t kScalable[] = {kTipoPunto,       kTipoRetta,      kTipoQSpline, kTipoCSpline, kTipoArcoCerchio,
                             kTipoArcoEllisse, kTipoRettangolo, kTipoCerchio, kTipoEllisse, kTipoPoligono,
                             kTipoPolilinea,   kTipoImmagine,   kTipoScritta, kTipoTesto,   kTipoModulo,
                             kTipoSuperficie,  kTipoPrisma,     kTipoCilindro};

// The centre lies away from the object's origin, so the origin has to travel as well: its x goes
// from 1.5 to 3 - 1.5 x 2.5 = -0.75, and with the factor 0.4 back to 3 - 3.75 x 0.4 = 1.5.
TEST(ObjectTransforms, ScaleThenInverseScaleRestoresEveryType) {
    const Vettore3 centre{3, -1, 2};
    for (int32_t type : kScalable) {
        Working w(type);
        Fill(w);
        const auto before = Snapshot(w);
        testsupport::FatalErrorRecorder fatal;
        // The factor is passed by reference and may be rewritten by the call, so each direction
        // has a variable of its own.
        double f = 2.5;
        ScalaOggetto(w.o, centre, f);
        double g = 1 / 2.5;
        ScalaOggetto(w.o, centre, g);
        EXPECT_TRUE(fatal.empty()) << type << " " << fatal.last();
        ExpectSameWithin(w, before, "scale " + std::to_string(type));
    }
}

// The normal is oblique to all three axes, so every coordinate takes part in the reflection. It is
// brought to unit length before use. A reflection is its own inverse, hence the same call twice.
TEST(ObjectTransforms, MirrorTwiceRestoresEveryType) {
    const Vettore3 point{1, 2, 3};
    Vettore3 n{1, -2, 0.5};
    NormalizzaVettore(n, n);
    for (int32_t type : kScalable) {
        Working w(type);
        Fill(w);
        const auto before = Snapshot(w);
        testsupport::FatalErrorRecorder fatal;
        SpecchioOggetto(w.o, point, n);
        SpecchioOggetto(w.o, point, n);
        EXPECT_TRUE(fatal.empty()) << type << " " << fatal.last();
        ExpectSameWithin(w, before, "mirror " + std::to_string(type));
    }
}

// The transpose of a rotation matrix is its inverse, so the second turn undoes the first in each
// of the three modes. ElementoMatrice counts rows and columns from 1.
TEST(ObjectTransforms, RotateThenTransposeAndMoveThenBackRestoreEveryType) {
    MatriceRotazione M, Mt;
    MatRotazZYX(M, 1.1, 0.4, -0.9);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            ElementoMatrice(Mt, i, j) = ElementoMatrice(M, j, i);
    const Vettore3 centre{-2, 5, 1};
    for (int32_t type : kScalable) {
        for (int32_t mode : {kRuotaMondo, kRuotaLocale, 2}) {
            Working w(type);
            Fill(w);
            const auto before = Snapshot(w);
            testsupport::FatalErrorRecorder fatal;
            RuotaOggettoMatrice(w.o, centre, M, mode);
            RuotaOggettoMatrice(w.o, centre, Mt, mode);
            TraslaOggetto(w.o, {1, 2, 3});
            TraslaOggetto(w.o, {-1, -2, -3});
            EXPECT_TRUE(fatal.empty()) << type;
            ExpectSameWithin(w, before, "rotate " + std::to_string(type) + " mode " + std::to_string(mode));
        }
    }
}

// The outward offset comes first, so sizes grow before they shrink again. A size that reached zero
// would be clamped there, and the opposite offset could not restore it.
TEST(ObjectTransforms, OffsetThenOppositeOffsetRestoresCurves) {
    for (int32_t type : {kTipoRetta, kTipoQSpline, kTipoCSpline, kTipoArcoCerchio, kTipoArcoEllisse,
                         kTipoRettangolo, kTipoCerchio, kTipoEllisse, kTipoPoligono}) {
        Working w(type);
        Fill(w);
        // Spline offsets work on the control polygon in the object's plane.
        if (type == kTipoQSpline || type == kTipoCSpline) {
            // These vectors replace the filled ones, whose z would lift the points out of the
            // plane. Neighbouring legs, (2, 0.5), (1, 1.5) and (2, 0.5), are not parallel, so
            // their shifted lines have a meeting point.
            w.V(96, {2, 0.5, 0});
            w.V(120, {3, 2, 0});
            w.V(144, {5, 2.5, 0});
        }
        const auto before = Snapshot(w);
        testsupport::FatalErrorRecorder fatal;
        OffsetOggetto(w.o, 0.3);
        OffsetOggetto(w.o, -0.3);
        EXPECT_TRUE(fatal.empty()) << type;
        ExpectSameWithin(w, before, "offset " + std::to_string(type));
    }
}

// Offset and stretch are tried with real types they refuse. Scale and mirror accept a line, so for
// them the type is overwritten with an unknown number after the object has been filled.
TEST(ObjectTransforms, RefusedTypesReportTheirRoutine) {
    struct Case {
        int32_t type;
        int which; // 0 offset, 1 scale, 2 mirror, 3 stretch
        const char* message;
    };
    // The texts are compared letter by letter with what the routines report, so they must change
    // together with them.
    const Case cases[] = {
        {kTipoPunto, 0, "OffsetOggetto"},  {kTipoPolilinea, 0, "OffsetOggetto"},
        {kTipoTesto, 0, "OffsetOggetto"},  {kTipoRetta, 1, "ScalaOggetto"},
        {kTipoRetta, 2, "SpechioOggetto"}, {kTipoPunto, 3, "StiraOggetto"},
    };
    for (const auto& c : cases) {
        Working w(c.type);
        Fill(w);
        Vettore3 nodes[4]{};
        testsupport::FatalErrorRecorder fatal;
        double f = 2;
        switch (c.which) {
        case 0:
            OffsetOggetto(w.o, 1);
            break;
        case 1:
            w.o.tipo = 999999;
            ScalaOggetto(w.o, {0, 0, 0}, f);
            break;
        case 2:
            w.o.tipo = 999999;
            SpecchioOggetto(w.o, {0, 0, 0}, {1, 0, 0});
            break;
        case 3:
            StiraOggetto(w.o, nodes, {1, 0, 0});
            break;
        }
        // The last report is read only once it is certain that there is one.
        ASSERT_FALSE(fatal.empty()) << c.message;
        EXPECT_EQ(fatal.last(), c.message);
    }
}

// The caller sees the factor actually used. Zero becomes 1 and leaves the radius at 1.5; -2
// becomes 2 and gives 1.5 x 2 = 3.
TEST(ObjectTransforms, ScaleFactorIsMadePositiveAndZeroBecomesOne) {
    Working w(kTipoCerchio);
    w.Identity();
    w.R(96, 1.5);
    double f = 0;
    ScalaOggetto(w.o, {0, 0, 0}, f);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(w.R(96), 1.5);
    f = -2;
    ScalaOggetto(w.o, {0, 0, 0}, f);
    EXPECT_EQ(f, 2);
    EXPECT_EQ(w.R(96), 3);
}

// The arc is scaled about its own origin, so only the radius changes, 2 x 3 = 6, while the two
// angles stay. The point is scaled about x = 1 and moves to 1 + (2 - 1) x 3 = 4; its size 0.1 also
// grows, compared with a tolerance because 0.1 x 3 is not exact in binary.
TEST(ObjectTransforms, ScaleArcKeepsAnglesAndPointMovesAboutCentre) {
    Working arc(kTipoArcoCerchio);
    arc.Identity();
    arc.V(0, {1, 1, 0});
    arc.R(96, 2);
    arc.R(104, 0.5);
    arc.R(112, 1.25);
    double f = 3;
    ScalaOggetto(arc.o, {1, 1, 0}, f);
    EXPECT_EQ(arc.R(96), 6);
    EXPECT_EQ(arc.R(104), 0.5);
    EXPECT_EQ(arc.R(112), 1.25);
    EXPECT_EQ(arc.V(0).x, 1);

    Working point(kTipoPunto);
    point.Identity();
    point.V(0, {2, 0, 0});
    point.R(96, 0.1);
    ScalaOggetto(point.o, {1, 0, 0}, f);
    EXPECT_DOUBLE_EQ(point.V(0).x, 4);
    EXPECT_DOUBLE_EQ(point.R(96), 0.3);
}

TEST(ObjectTransforms, ScaleMultipliesTheRealList) {
    Working w(kTipoPolilinea);
    w.Identity();
    const double reals[] = {0.5, 1.0};
    // The block, the count and the size in bytes are set by hand and have to agree: two reals, 16
    // bytes.
    Reallocate(w.o.reali, static_cast<int32_t>(sizeof reals));
    std::memcpy(w.o.reali, reals, sizeof reals);
    w.o.numReali = 2;
    w.o.dimReali = sizeof reals;
    double f = 2;
    ScalaOggetto(w.o, {0, 0, 0}, f);
    EXPECT_EQ(w.o.reali[0], 1.0);
    EXPECT_EQ(w.o.reali[1], 2.0);
}

// Lengths grow by the factor and areas by its square, 1.5 x 1.5 = 2.25. The tolerance is relative
// to the measure itself.
TEST(ObjectTransforms, ScaleMultipliesLengthMeasuresByFactor) {
    for (int32_t type : {kTipoRetta, kTipoCerchio, kTipoRettangolo, kTipoPoligono, kTipoCSpline}) {
        Working w(type);
        Fill(w);
        double before[5], after[5];
        MisureOggetto(w.o, before);
        double f = 1.5;
        ScalaOggetto(w.o, {0, 0, 0}, f);
        MisureOggetto(w.o, after);
        EXPECT_NEAR(after[kMisuraLunghezza], before[kMisuraLunghezza] * 1.5, 1e-9 * before[kMisuraLunghezza])
            << type;
        // Where no area was computed, the field holds a marker value that must not be scaled, so
        // the comparison is left out.
        if (before[kMisuraArea] != kMisuraNonCalcolata) {
            EXPECT_NEAR(after[kMisuraArea], before[kMisuraArea] * 2.25, 1e-9 * std::fabs(before[kMisuraArea]))
                << type;
        }
    }
}

// Reflecting the x axis alone would make the frame left-handed. The z axis is therefore turned
// round as well, which keeps the frame a rotation, and the local z of the end vector changes sign
// to make up for it.
TEST(ObjectTransforms, MirrorLineInPlaneXZeroFlipsFrameAndLocalZ) {
    Working w(kTipoRetta);
    w.Identity();
    w.V(96, {1, 0, 1});
    SpecchioOggetto(w.o, {0, 0, 0}, {1, 0, 0});
    const MatriceRotazione F = w.Frame();
    const double expected[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(F.m[i] + 0.0, expected[i]) << i;
    EXPECT_EQ(w.V(96).z, -1);
    // The end point in the world: origin + F·v = (−1, 0, 1).
    const Vettore3 v = w.V(96);
    EXPECT_EQ(F.m[0] * v.x + F.m[3] * v.y + F.m[6] * v.z, -1);
    EXPECT_EQ(F.m[2] * v.x + F.m[5] * v.y + F.m[8] * v.z, 1);
    int32_t mode = 0;
    // The mode starts at 0, so the mirrored bit can only come from the object.
    ModoOggetto(w.o, mode, 1);
    EXPECT_EQ(mode & kModoSpecchiato, kModoSpecchiato);
}

// A radius of 2 with offset -3 stops at 0 instead of becoming -1. Each side of a rectangle moves
// by the offset: with 1, the corner goes to (-1, -1) and 4 by 2 becomes 6 by 4. With -3 both sizes
// would be negative and stop at 0, yet the corner still moves the full distance to (3, 3).
TEST(ObjectTransforms, OffsetClampsAndMovesRectangleCorner) {
    Working c(kTipoCerchio);
    c.Identity();
    c.R(96, 2);
    OffsetOggetto(c.o, -3);
    EXPECT_EQ(c.R(96), 0);

    Working r(kTipoRettangolo);
    r.Identity();
    r.R(96, 4);
    r.R(104, 2);
    OffsetOggetto(r.o, 1);
    EXPECT_EQ(r.V(0).x, -1);
    EXPECT_EQ(r.V(0).y, -1);
    EXPECT_EQ(r.R(96), 6);
    EXPECT_EQ(r.R(104), 4);
    Working s(kTipoRettangolo);
    s.Identity();
    s.R(96, 4);
    s.R(104, 2);
    OffsetOggetto(s.o, -3);
    EXPECT_EQ(s.V(0).x, 3);
    EXPECT_EQ(s.V(0).y, 3);
    EXPECT_EQ(s.R(96), 0);
    EXPECT_EQ(s.R(104), 0);
}

// A line along z has no direction in the object's plane, so there is no perpendicular to move
// along and the origin must stay.
TEST(ObjectTransforms, OffsetOfVerticalLineDoesNotMoveIt) {
    Working w(kTipoRetta);
    w.Identity();
    w.V(96, {0, 0, 5});
    OffsetOggetto(w.o, 2);
    EXPECT_EQ(w.V(0).x, 0);
    EXPECT_EQ(w.V(0).y, 0);
}

// The legs run along y = 0 and then x = 1. Shifted to their left by 0.5 they lie on y = 0.5 and x
// = 0.5 and meet at (0.5, 0.5).
TEST(ObjectTransforms, OffsetQuadraticSplineMovesMiddleControlPointToLegMeeting) {
    const double d = 0.5;
    Working w(kTipoQSpline);
    w.Identity();
    w.V(96, {1, 0, 0});
    w.V(120, {1, 1, 0});
    OffsetOggetto(w.o, d);
    // The origin moves by (0, d); the middle control point, origin + W1, by (−d, d).
    EXPECT_NEAR(w.V(0).y, d, kTol);
    // Control points are stored relative to the origin, which has moved too, so the origin is
    // added before comparing.
    EXPECT_NEAR(w.V(0).x + w.V(96).x, 1 - d, kTol);
    EXPECT_NEAR(w.V(0).y + w.V(96).y, d, kTol);
}

// With all legs on one line the shifted legs coincide and have no single meeting point. The origin
// takes the whole shift, and the vectors, being relative to it, keep y = 0.
TEST(ObjectTransforms, OffsetSplineWithStraightLegsKeepsItParallel) {
    Working w(kTipoCSpline);
    w.Identity();
    w.V(96, {1, 0, 0});
    w.V(120, {2, 0, 0});
    w.V(144, {3, 0, 0});
    OffsetOggetto(w.o, 0.5);
    EXPECT_EQ(w.V(0).y, 0.5);
    for (int32_t off : {96, 120, 144})
        EXPECT_EQ(w.V(off).y, 0) << off;
}

// A quarter turn takes the origin from (1, 0, 0) to (0, 1, 0). Had the frame turned as well, its
// first element would be 0 instead of 1.
TEST(ObjectTransforms, RotateModeTwoMovesOriginOnly) {
    Working w(kTipoCerchio);
    w.Identity();
    w.V(0, {1, 0, 0});
    MatriceRotazione M;
    MatRotazLA(M, M_PI / 2, 1);
    RuotaOggettoMatrice(w.o, {0, 0, 0}, M, 2);
    EXPECT_NEAR(w.V(0).x, 0, kTol);
    EXPECT_NEAR(w.V(0).y, 1, kTol);
    EXPECT_EQ(w.Frame().m[0], 1);
}

// The nodes are given at their new positions. The end went from (3, 1) to (3.5, 3), so the vector
// becomes (3.5 - 1, 3 - 1) = (2.5, 2).
TEST(ObjectTransforms, StretchLineChangesOnlyEndVector) {
    Working w(kTipoRetta);
    w.Identity();
    w.V(0, {1, 1, 0});
    w.V(96, {2, 0, 0});
    Vettore3 nodes[2] = {{1, 1, 0}, {3 + 0.5, 1 + 2, 0}};
    StiraOggetto(w.o, nodes, {0.5, 2, 0});
    EXPECT_EQ(w.V(0).x, 1);
    EXPECT_EQ(w.V(96).x, 2.5);
    EXPECT_EQ(w.V(96).y, 2);
}

TEST(ObjectTransforms, StretchPictureWithNoNodeMovedLeavesIt) {
    Working w(kTipoImmagine);
    Fill(w);
    const auto before = Snapshot(w);
    MatriceRotazione F = w.Frame();
    const Vettore3 o = w.V(0);
    const double wd = w.R(96), h = w.R(104);
    // Each corner is a corner of the width by height rectangle plus its own pair of displacements,
    // stored from byte 112 on. With the filled values the second corner lies at x = 2 + 2.5 = 4.5
    // and y = 2.625.
    const Vettore3 local[4] = {{w.R(112), w.R(120), 0},
                               {wd + w.R(128), w.R(136), 0},
                               {wd + w.R(144), h + w.R(152), 0},
                               {w.R(160), h + w.R(168), 0}};
    Vettore3 nodes[4];
    // Takes the corners into the world, so the stretch receives them exactly where they already
    // are and should find the same displacements again.
    for (int k = 0; k < 4; ++k) {
        const Vettore3& p = local[k];
        nodes[k] = {o.x + F.m[0] * p.x + F.m[3] * p.y + F.m[6] * p.z,
                    o.y + F.m[1] * p.x + F.m[4] * p.y + F.m[7] * p.z,
                    o.z + F.m[2] * p.x + F.m[5] * p.y + F.m[8] * p.z};
    }
    StiraOggetto(w.o, nodes, {0, 0, 0});
    ExpectSameWithin(w, before, "picture");
}

// The new bodies are the differences between successive nodes, (2, 0, 0) and (0, 3, 0), and do not
// depend on the shift (1, 0, 0) passed along. No error is expected.
TEST(ObjectTransforms, StretchPolylineWhoseNodesDisagreeReportsAfterRewriting) {
    Working w(kTipoPolilinea);
    w.Identity();
    AddPolylineElement(w.o, kElementoSegmento, {1, 0, 0});
    AddPolylineElement(w.o, kElementoSegmento, {0, 1, 0});
    Vettore3 nodes[3] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}};
    testsupport::FatalErrorRecorder fatal;
    StiraOggetto(w.o, nodes, {1, 0, 0});
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    double body[3];
    // Two headers of 8 bytes come first, so the bodies of 24 bytes start at 16 and 40.
    std::memcpy(body, w.o.variabile + 16, 24);
    EXPECT_EQ(body[0], 2);
    std::memcpy(body, w.o.variabile + 40, 24);
    EXPECT_EQ(body[1], 3);
}

// In a closed polyline the first and last node are the same place, so when the last one is marked
// to move, the first must be marked too. The byte at 105 says that the polyline is closed. A
// marked node in the middle does not affect the ends.
TEST(ObjectTransforms, ClosedPolylineEndFlagsAreJoined) {
    Working w(kTipoPolilinea);
    uint8_t flags[4] = {0, 0, 0, 1};
    StiraNodiChiusi(w.o, flags, 4);
    EXPECT_EQ(flags[0], 0); // open: nothing
    w.o.fissa[105] = 1;
    StiraNodiChiusi(w.o, flags, 4);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[3], 1);
    uint8_t none[3] = {0, 1, 0};
    StiraNodiChiusi(w.o, none, 3);
    EXPECT_EQ(none[0], 0);
    EXPECT_EQ(none[2], 0);
}

// Four points with four elements: the last element leads from (0, 2) back to the first point,
// which gives (0, -2, 0). The bodies start after four headers, at byte 32.
TEST(ObjectTransforms, SegmentsThroughPointsCloseTheRing) {
    Working w(kTipoPolilinea);
    w.Identity();
    const Vettore3 p[4] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}};
    PolilineaDaPunti(w.o, p, 4, 4);
    int32_t n;
    std::memcpy(&n, w.o.fissa + 96, 4);
    ASSERT_EQ(n, 4);
    const double expected[4][3] = {{1, 0, 0}, {0, 2, 0}, {-1, 0, 0}, {0, -2, 0}};
    for (int i = 0; i < 4; ++i) {
        double body[3];
        std::memcpy(body, w.o.variabile + 32 + 24 * i, 24);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(body[k], expected[i][k]) << i;
    }
}

} // namespace

namespace {

// A fill with a circle and a polyline as boundary elements held in the fill.
void MakeFill(Working& w) {
    Fill(w);
    // The element count and the bytes in use start at zero, since Fill has left parts of reals in
    // both.
    w.W(104, 0);
    w.W(108, 0);
    uint8_t circle[104]{};
    const double centre[3] = {1, 2, 0}, frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, radius = 0.75;
    std::memcpy(circle, centre, 24);
    std::memcpy(circle + 24, frame, 72);
    std::memcpy(circle + 96, &radius, 8);
    int32_t header[2] = {kTipoCerchio, static_cast<int32_t>(sizeof circle)};
    // The same position variable serves both insertions; the layout checked later has the polyline
    // behind the circle.
    int32_t position = 0;
    AccessElemFI(w.o, position, header, circle, 12);
    // Polyline body: 112 bytes of fixed part, then its list of one segment.
    uint8_t poly[112 + 8 + 24]{};
    std::memcpy(poly, centre, 24);
    std::memcpy(poly + 24, frame, 72);
    // The segment list takes 32 bytes: a header of 8 and a body of 24.
    const int32_t one = 1, bytes = 32;
    std::memcpy(poly + 96, &one, 4);
    std::memcpy(poly + 100, &bytes, 4);
    const int32_t seg[2] = {kElementoSegmento, 24};
    const double end[3] = {2, 1, 0.5};
    std::memcpy(poly + 112, seg, 8);
    std::memcpy(poly + 120, end, 24);
    int32_t header2[2] = {kTipoPolilinea, static_cast<int32_t>(sizeof poly)};
    AccessElemFI(w.o, position, header2, poly, 12);
}

// The variable part holds two headers of 8 bytes, then the circle's 104 bytes and the polyline's
// 144. The radius is therefore read at 16 + 96, and the segment's end at 16 + 104 + 120, behind
// the polyline's fixed part and its one header.
TEST(ObjectTransforms, FillBoundaryFollowsEveryTransformAndReturns) {
    Working w(kTipoRiempimento);
    MakeFill(w);
    int32_t inUse;
    std::memcpy(&inUse, w.o.fissa + 108, 4);
    ASSERT_EQ(inUse, 16 + 104 + 144);
    const auto before = Snapshot(w);
    testsupport::FatalErrorRecorder fatal;
    double f = 2;
    ScalaOggetto(w.o, {1, 1, 1}, f);
    double circleRadius;
    std::memcpy(&circleRadius, w.o.variabile + 16 + 96, 8);
    EXPECT_EQ(circleRadius, 1.5);
    double segEnd;
    std::memcpy(&segEnd, w.o.variabile + 16 + 104 + 120, 8);
    EXPECT_EQ(segEnd, 4);
    f = 0.5;
    ScalaOggetto(w.o, {1, 1, 1}, f);
    SpecchioOggetto(w.o, {0, 1, 0}, {0, 0, 1});
    SpecchioOggetto(w.o, {0, 1, 0}, {0, 0, 1});
    MatriceRotazione M;
    MatRotazLA(M, 0.7, 2);
    RuotaOggettoMatrice(w.o, {1, 0, 0}, M, kRuotaMondo);
    MatRotazLA(M, -0.7, 2);
    RuotaOggettoMatrice(w.o, {1, 0, 0}, M, kRuotaMondo);
    // The circle's centre goes from x = 1 to 5 although the fill's own frame is tilted, so the
    // boundary elements are held in module coordinates and must be transformed along with the
    // fill.
    TraslaOggetto(w.o, {4, 0, 0});
    double x;
    std::memcpy(&x, w.o.variabile + 16, 8);
    EXPECT_EQ(x, 5);
    TraslaOggetto(w.o, {-4, 0, 0});
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    ExpectSameWithin(w, before, "fill");
}

// With the flag set the stored elements are not the source of the boundary, so scaling and moving
// the fill must leave them unchanged byte for byte.
TEST(ObjectTransforms, FillWhoseBoundaryComesFromTiesKeepsItsElements) {
    Working w(kTipoRiempimento);
    MakeFill(w);
    w.o.fissa[kOffRiempimentoBordo] |= kRiempimentoBordoDaLegami;
    const std::vector<uint8_t> list(w.o.variabile, w.o.variabile + w.o.dimVariabile);
    double f = 3;
    ScalaOggetto(w.o, {0, 0, 0}, f);
    TraslaOggetto(w.o, {1, 1, 1});
    EXPECT_EQ(0, std::memcmp(list.data(), w.o.variabile, list.size()));
}

TEST(ObjectTransforms, DamagedFillListIsReportedWithoutReadingPastIt) {
    Working w(kTipoRiempimento);
    MakeFill(w);
    // The list really holds two elements, so a walk that trusted the count would run off its end.
    // The move has to report this under its own text.
    w.W(104, 50); // more elements than the block holds
    testsupport::FatalErrorRecorder fatal;
    TraslaOggetto(w.o, {1, 0, 0});
    EXPECT_EQ(fatal.last(), "TraslaOggetto_Fill");
}

} // namespace

namespace {

// A linear dimension (kind 204110) or an angular one (204120) with two points.
void MakeDimension(Working& w, int8_t kind) {
    // Fill runs first because it writes reals over the fields set below: the kind, the number of
    // points and the bytes in use.
    Fill(w);
    w.o.fissa[120] = static_cast<uint8_t>(kind);
    w.W(112, 2);
    w.W(116, 2 * 184);
    Reallocate(w.o.variabile, 2 * 184);
    w.o.dimVariabile = 2 * 184;
    // Two headers of 16 bytes precede two bodies of 168, which makes 184 per point. The first four
    // reals of each body get distinct values: 0.5 to 1.25 for the first point, 1.5 to 2.25 for the
    // second.
    for (int32_t j = 0; j < 2; ++j)
        for (int32_t k = 0; k < 4; ++k) {
            const double v = 0.5 + j + 0.25 * k;
            std::memcpy(w.o.variabile + 32 + 168 * j + 8 * k, &v, 8);
        }
}

double ElementReal(const Working& w, int32_t j, int32_t k) {
    double v;
    std::memcpy(&v, w.o.variabile + 32 + 168 * (j - 1) + 8 * (k - 1), 8);
    return v;
}

// The first real is a length in both kinds, 0.5 x 4 = 2. The second is a length only in the linear
// kind, 0.75 x 4 = 3; in the angular one it keeps 0.75.
TEST(ObjectTransforms, DimensionsRoundTripAndScaleOnlyTheirLengths) {
    for (int8_t kind : {10, 20}) {
        Working w(kTipoQuota);
        MakeDimension(w, kind);
        const auto before = Snapshot(w);
        testsupport::FatalErrorRecorder fatal;
        double f = 4;
        ScalaOggetto(w.o, {1, 1, 1}, f);
        EXPECT_EQ(ElementReal(w, 1, 1), 0.5 * 4);
        EXPECT_EQ(ElementReal(w, 1, 2), kind == 10 ? 0.75 * 4 : 0.75); // an angle stays
        f = 0.25;
        ScalaOggetto(w.o, {1, 1, 1}, f);
        SpecchioOggetto(w.o, {0, 0, 0}, {0, 1, 0});
        SpecchioOggetto(w.o, {0, 0, 0}, {0, 1, 0});
        MatriceRotazione M;
        MatRotazLA(M, 1.0, 3);
        RuotaOggettoMatrice(w.o, {0, 1, 0}, M, kRuotaLocale);
        MatRotazLA(M, -1.0, 3);
        RuotaOggettoMatrice(w.o, {0, 1, 0}, M, kRuotaLocale);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        ExpectSameWithin(w, before, "dimension");
    }
}

// The first two nodes set the dimension line: it starts at (1, 1), its length is 4 - 1 = 3, and
// its direction is world +y, which becomes the x axis.
TEST(ObjectTransforms, StretchDimensionTurnsItsAxisTowardsSecondNode) {
    Working w(kTipoQuota);
    MakeDimension(w, 10);
    // Replaces the tilted frame left by Fill, so that the element points below can be worked out
    // as plain differences.
    w.Identity();
    // Nodes: origin, end of the dimension line, then one per dimension point.
    Vettore3 nodes[4] = {{1, 1, 0}, {1, 4, 0}, {2, 1, 0}, {1, 3, 0}};
    testsupport::FatalErrorRecorder fatal;
    StiraOggetto(w.o, nodes, {0, 0, 0});
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(w.V(0).x, 1);
    EXPECT_EQ(w.R(96), 3);
    const MatriceRotazione F = w.Frame();
    EXPECT_NEAR(F.m[0], 0, kTol); // x axis now along world +y
    EXPECT_NEAR(F.m[1], 1, kTol);
    // Element points stay in the frame before the turn.
    EXPECT_EQ(ElementReal(w, 1, 1), 1);
    EXPECT_EQ(ElementReal(w, 1, 2), 0);
    EXPECT_EQ(ElementReal(w, 2, 2), 2);
}

} // namespace

} // namespace transform_test
