/*
 * Checks the view transforms by writing fields straight into a view record and comparing the
 * results with coordinates worked out by hand. The fixture makes a fresh record for each test, and
 * View3D puts it into a 3-D mode before points pass through it. ProiettaPunti and TrasPW take
 * world points to the view, and Proiezione brings a picked view point back to the working plane.
 * The later tests cover the instance frame, the widths and dashes scaled with it, and a stored
 * projection kind that is not known.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cad/engine/geometry/rotation.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "cad/engine/render/transforms.h"
#include "testsupport/fatal_recorder.h"

namespace projection_test {

namespace {

using rendertest::Field;
using rendertest::SetField;
using rendertest::Stored;

constexpr double kC3 = 0.8660254037844386;
constexpr double kC4 = 0.4330127018922193;

class Projection : public ::testing::Test {
  protected:
    void SetUp() override { CreateGRC(grc); }
    void TearDown() override { TerminateGRC(grc); }
    // ProiezioneSet comes last because it works from the mode and kind stored just before; a test
    // that changes the view angles afterwards has to call it again.
    void View3D(int32_t kind) {
        SetField<int32_t>(grc, Stored(kGRCModoVista), 3);
        SetField<int32_t>(grc, Stored(kGRCTipoProiezione), kind);
        ProiezioneSet(grc);
    }
    uint8_t* grc = nullptr;
};

MatriceRotazione IdentityRotation() {
    return MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}

void ExpectNear(const Vettore3& a, const Vettore3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

TEST_F(Projection, TwoDimensionalViewLeavesPointsAndCopiesTheFrame) {
    Vettore3 p[2] = {{1, 2, 3}, {-4, 5, 6}};
    ProiettaPunti(grc, p, 2);
    TrasPW(grc, p, 2);
    ExpectNear(p[0], {1, 2, 3});
    MatriceRotazione M;
    MatRotazLA(M, 0.3, 1);
    SetTrasfGRC(grc, {7, 8, 9}, M);
    ExpectNear(Field<Vettore3>(grc, kGRCOrigineTrasf), {7, 8, 9});
    EXPECT_EQ(std::memcmp(grc + kGRCMatriceTrasf, &M, sizeof M), 0);
}

// The three fixed projections against hand-computed rows.
TEST_F(Projection, FixedProjectionsMapWorldPointsAndComeBackToThePlane) {
    struct Case {
        int32_t kind;
        Vettore3 world, view;
    };
    const double c2 = std::sqrt(0.5);
    const Case cases[] = {
        {2, {1, 0, 0}, {-c2, -c2, 0.5}},
        {2, {0, 1, 0}, {1, 0, 0}},
        {3, {2, 1, 0}, {-2 * kC3 + 1, -1, 2 * kC4}},
        {4, {1, 1, 0}, {0, -1, 2 * kC4}},
        {4, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        View3D(c.kind);
        Vettore3 p = c.world;
        ProiettaPunti(grc, &p, 1);
        TrasPW(grc, &p, 1);
        ExpectNear(p, c.view);
        // Proiezione lands on the plane z = 0, so only rows whose world point lies on it can come
        // back; the last row, (0, 0, 1), stops here. The view depth is not handed back: for kind
        // 2, (-c2, -c2) with z = 0 must give (1, 0).
        if (c.world.z != 0) continue;
        double x = c.view.x, y = c.view.y, z = 0;
        int32_t side = 0;
        Proiezione(grc, x, y, z, side);
        EXPECT_NEAR(x, c.world.x, 1e-12) << c.kind;
        EXPECT_NEAR(y, c.world.y, 1e-12) << c.kind;
        EXPECT_EQ(side, 1);
    }
}

TEST_F(Projection, PerspectiveDividesByDistanceAndPicksOnTheWorkingPlane) {
    View3D(1);
    SetField<double>(grc, Stored(kGRCDistanzaProspettiva), 2.0);
    // Depth 1 of distance 2 gives the factor 2 / (2 - 1) = 2 for x and y, while z keeps its value.
    Vettore3 p{1, 1, 1};
    TrasPW(grc, &p, 1);
    ExpectNear(p, {2, 2, 1});

    // A picked view point comes back onto z = 0 on the line from the centre of projection.
    SetField<Vettore3>(grc, Stored(kGRCPuntoVista), Vettore3{0, 0, 10});
    SetField<Vettore3>(grc, Stored(kGRCAngoliVista), Vettore3{0, 0, 0});
    ProiezioneSet(grc); // identity: view axes are world axes
    double x = 1, y = 1, z = 0;
    int32_t side = 0;
    // The centre of projection is the view point plus the distance, 10 + 2 = 12 along z. The line
    // through the picked point has z = 12 - 2t, which is 0 at t = 6, so x and y become 6.
    Proiezione(grc, x, y, z, side);
    // A = (0, 0, 12), B = (1, 1, 10): t = 6.
    EXPECT_NEAR(x, 6, 1e-12);
    EXPECT_NEAR(y, 6, 1e-12);
    EXPECT_NEAR(z, 0, 1e-12);
    EXPECT_EQ(side, 1);

    // Working plane x = 0 parallel to the eye ray, the eye at x = 5: t = -1e100, behind the eye.
    SetField<Vettore3>(grc, Stored(kGRCPuntoVista), Vettore3{5, 0, 10});
    // The ray keeps x = 5 throughout, from (5, 0, 12) to (5, 0, 10), so it never meets x = 0 and
    // side has to report -1.
    SetField<int32_t>(grc, Stored(kGRCPianoLavoro), 3);
    x = 0, y = 0, z = 0;
    Proiezione(grc, x, y, z, side);
    EXPECT_EQ(side, -1);
}

TEST_F(Projection, InstanceFrameComposesWithTheObjectFrame) {
    SetField<int32_t>(grc, kGRCLivelloIstanza, 1);
    MatriceRotazione U;
    MatRotazLA(U, std::numbers::pi / 2, 1);
    for (double& v : U.m)
        v *= 2;
    SetField(grc, kGRCMatriceIstanza, U);
    SetField(grc, kGRCOrigineIstanza, Vettore3{10, 0, 0});
    SetTrasfGRC(grc, {1, 0, 0}, IdentityRotation());
    Vettore3 p{1, 0, 0};
    TrasPuntiGRC(grc, &p, 1);
    // Object point (2, 0) in the instance: rotated 90° and doubled, then moved by 10.
    ExpectNear(p, {10, 4, 0});
    // Only the instance part applies to this point: (1, 0) turns and doubles to (0, 2), then moves
    // to (10, 2). The object's origin (1, 0, 0) would have made it (10, 4).
    double x = 1, y = 0;
    TrasUCSPunto(grc, x, y);
    EXPECT_NEAR(x, 10, 1e-12);
    EXPECT_NEAR(y, 2, 1e-12);
}

TEST_F(Projection, InstanceScaleDoublesWidthsAndRestoresThemExactly) {
    SetField<int32_t>(grc, kGRCLivelloIstanza, 1);
    MatriceRotazione U = IdentityRotation();
    for (double& v : U.m)
        v *= 2;
    SetField(grc, kGRCMatriceIstanza, U);
    SetField(grc, kGRCSpessore, 0.3);
    SetField(grc, kGRCSpessoreIniziale, 0.1);
    SetField(grc, kGRCSpessoreFinale, 0.7);
    ScalaSpessoreTrasf(grc, 1);
    ScalaSpessoreTrasf(grc, 2);
    EXPECT_DOUBLE_EQ(Field<double>(grc, kGRCSpessore), 0.6);
    EXPECT_DOUBLE_EQ(Field<double>(grc, kGRCSpessoreFinale), 1.4);
    ScalaSpessoreTrasf(grc, 3);
    EXPECT_EQ(Field<double>(grc, kGRCSpessore), 0.3);
    EXPECT_EQ(Field<double>(grc, kGRCSpessoreIniziale), 0.1);

    SetField<int32_t>(grc, kGRCNumeroTratti, 2);
    SetField(grc, kGRCPassoTratteggio, 4.0);
    SetField(grc, kGRCTratti, 1.5);
    ScalaTratteggioTrasf(grc, nullptr, 1);
    // Overwriting with 9 shows that call 3 restores what call 1 saved; undoing the scale by
    // division would give 4.5 instead of 4.
    SetField(grc, kGRCPassoTratteggio, 9.0);
    SetField(grc, kGRCTratti, 9.0);
    ScalaTratteggioTrasf(grc, nullptr, 3);
    EXPECT_EQ(Field<double>(grc, kGRCPassoTratteggio), 4.0);
    EXPECT_EQ(Field<double>(grc, kGRCTratti), 1.5);
}

// The projection kind is stored with the document's view: a damaged kind must not fail every
// object of every repaint, so it is reported once and the points are left alone.
TEST_F(Projection, StoredUnknownKindIsReportedOnceAndLeavesPoints) {
    testsupport::FatalErrorRecorder fatal;
    AzzeraDatiInutilizzabili();
    SetField<int32_t>(grc, Stored(kGRCModoVista), 3);
    SetField<int32_t>(grc, Stored(kGRCTipoProiezione), 5);
    for (int i = 0; i < 3; ++i) {
        Vettore3 p{1, 2, 3};
        TrasPW(grc, &p, 1);
        ExpectNear(p, {1, 2, 3});
    }
    double x = 4, y = 5, z = 0;
    int32_t side = 0;
    Proiezione(grc, x, y, z, side);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(side, 1);
    EXPECT_TRUE(fatal.empty());
    // The counter is kept per name and rises on each occurrence: three TrasPW calls give 3, one
    // Proiezione call gives 1.
    EXPECT_EQ(ContaDatoInutilizzabile("TrasPW"), 3);
    EXPECT_EQ(ContaDatoInutilizzabile("Proiezione"), 1);
}

} // namespace

} // namespace projection_test
