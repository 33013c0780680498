// Rotation matrices, frames from points and the general matrix inverse.
#include "cad/engine/geometry/rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cad/engine/geometry/angle.h"
#include "testsupport/fatal_recorder.h"

namespace rotation_test {

namespace {

// The result starts zeroed because the innermost loop only accumulates into it. With points taken
// as columns, the matrix b acts first and a second.
MatriceRotazione Prodotto(const MatriceRotazione& a, const MatriceRotazione& b) {
    MatriceRotazione c{};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k)
                ElementoMatrice(c, i, j) += ElementoMatrice(a, i, k) * ElementoMatrice(b, k, j);
    return c;
}

// Each of the nine elements is assigned, so t can start uninitialised.
MatriceRotazione Trasposta(const MatriceRotazione& a) {
    MatriceRotazione t;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            ElementoMatrice(t, i, j) = ElementoMatrice(a, j, i);
    return t;
}

// Storage runs down the columns, so row 1 is m[0], m[3], m[6]. The point is multiplied from the
// right as a column vector, which sets the sense of turn for the tests that call this.
Vettore3 Applica(const MatriceRotazione& M, const Vettore3& p) {
    return {M.m[0] * p.x + M.m[3] * p.y + M.m[6] * p.z, M.m[1] * p.x + M.m[4] * p.y + M.m[7] * p.z,
            M.m[2] * p.x + M.m[5] * p.y + M.m[8] * p.z};
}

// The column number j counts from 1: j = 2 gives the elements m[3], m[4], m[5].
Vettore3 Colonna(const MatriceRotazione& M, int j) {
    return {M.m[3 * j - 3], M.m[3 * j - 2], M.m[3 * j - 1]};
}

double Scalare(const Vettore3& a, const Vettore3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Computed as the triple product x · (y × z) of the columns, so its sign tells handedness: +1 for
// a right-handed set of unit perpendicular columns, −1 for a mirrored one.
double Determinante(const MatriceRotazione& M) {
    const Vettore3 x = Colonna(M, 1), y = Colonna(M, 2), z = Colonna(M, 3);
    return Scalare(x, {y.y * z.z - y.z * z.y, y.z * z.x - y.x * z.z, y.x * z.y - y.y * z.x});
}

// A tolerance of 0 demands equal values, though 0.0 and −0.0 still match, because only the
// difference is compared.
void ExpectMatrixNear(const MatriceRotazione& a, const MatriceRotazione& b, double tolerance) {
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(a.m[k], b.m[k], tolerance) << "element " << k;
}

// The default tolerance suits coordinates of about unit size. Larger vectors carry more rounding,
// so their callers pass a wider one.
void ExpectVectorNear(const Vettore3& a, const Vettore3& b, double tolerance = 1e-15) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Columns of unit length, mutually perpendicular, right-handed.
void ExpectRotation(const MatriceRotazione& M, double tolerance = 1e-15) {
    const MatriceRotazione identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    ExpectMatrixNear(Prodotto(Trasposta(M), M), identity, tolerance);
    // The product check alone would let a reflection through: diag(1, 1, −1) also gives the
    // identity there, but its determinant is −1.
    EXPECT_NEAR(Determinante(M), 1.0, tolerance);
}

const MatriceRotazione kIdentita{{1, 0, 0, 0, 1, 0, 0, 0, 1}};

} // namespace

TEST(MatriceRotazione, StoredColumnByColumn) {
    // Element (i, j) sits at 3(j − 1) + (i − 1), so (1, 2) is m[3] = 4, while row by row storage
    // would give 2.
    MatriceRotazione M{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    EXPECT_EQ(ElementoMatrice(M, 2, 1), 2);
    EXPECT_EQ(ElementoMatrice(M, 1, 2), 4);
    EXPECT_EQ(ElementoMatrice(M, 3, 3), 9);
}

TEST(MatRotazLA, QuarterTurnsAboutEachAxis) {
    // The pairs fix the axis codes: 1 takes x to y and so turns about z, 3 takes y to z and turns
    // about x, 2 takes z to x and turns about y. The numbering runs opposite to x, y, z.
    struct Case {
        int32_t axis;
        Vettore3 from, to;
    } cases[] = {
        {1, {1, 0, 0}, {0, 1, 0}},
        {3, {0, 1, 0}, {0, 0, 1}},
        {2, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        MatriceRotazione M;
        // The cosine of the rounded kPi / 2 is tiny but not zero, so the images are compared with
        // a tolerance instead of exactly.
        MatRotazLA(M, kPi / 2, c.axis);
        ExpectVectorNear(Applica(M, c.from), c.to);
        ExpectRotation(M);
    }
}

TEST(MatRotazLA, BadAxisGivesIdentityAndIsFatal) {
    testsupport::FatalErrorRecorder recorder;
    // Filling M with nines shows that the identity is written by the failing call and is not left
    // over from before.
    MatriceRotazione M{{9, 9, 9, 9, 9, 9, 9, 9, 9}};
    MatRotazLA(M, 0.3, 4);
    EXPECT_EQ(recorder.last(), "MatRotazLA");
    ExpectMatrixNear(M, kIdentita, 0);
}

TEST(MatRotazN, StandardWorkingPlanes) {
    MatriceRotazione M;
    MatRotazN(M, 1);
    ExpectMatrixNear(M, kIdentita, 0);
    MatRotazN(M, 2);
    // Read in threes, these are the images of x, y and z: plane 2 keeps x, sends y to world z and
    // z to world −y. Plane 3 sends x to y, y to z and z to x.
    ExpectMatrixNear(M, MatriceRotazione{{1, 0, 0, 0, 0, 1, 0, -1, 0}}, 0);
    ExpectRotation(M);
    MatRotazN(M, 3);
    ExpectMatrixNear(M, MatriceRotazione{{0, 1, 0, 0, 0, 1, 1, 0, 0}}, 0);
    ExpectRotation(M);
}

TEST(MatRotazN, BadPlaneGivesZerosAndIsFatal) {
    testsupport::FatalErrorRecorder recorder;
    // Starting from the identity makes the zeros prove a write. A bad plane yields a zero matrix
    // here, unlike MatRotazLA, whose bad axis yields the identity.
    MatriceRotazione M = kIdentita;
    MatRotazN(M, 0);
    EXPECT_EQ(recorder.last(), "MatRotazN");
    ExpectMatrixNear(M, MatriceRotazione{}, 0);
}

TEST(MatRotazXYZ, AndZYXAreTheProductsOfTheOneAxisRotations) {
    const double angles[][3] = {{0.3, -0.7, 1.9}, {0, 0, 0}, {-3.0, 1.2, 0.01}, {kPi, kPi / 2, -kPi / 3}};
    for (const auto& a : angles) {
        MatriceRotazione rx, ry, rz;
        // In both functions the first angle belongs to x, the second to y and the third to z, and
        // only the order of multiplication differs. The axis codes 3, 2, 1 stand for x, y, z.
        MatRotazLA(rx, a[0], 3);
        MatRotazLA(ry, a[1], 2);
        MatRotazLA(rz, a[2], 1);
        MatriceRotazione xyz, zyx;
        MatRotazXYZ(xyz, a[0], a[1], a[2]);
        MatRotazZYX(zyx, a[0], a[1], a[2]);
        // The rightmost factor acts first on a point, so the XYZ matrix turns about z, then y,
        // then x, and the ZYX matrix the other way round.
        ExpectMatrixNear(xyz, Prodotto(Prodotto(rx, ry), rz), 1e-15);
        ExpectMatrixNear(zyx, Prodotto(Prodotto(rz, ry), rx), 1e-15);
        ExpectRotation(xyz);
        ExpectRotation(zyx);
    }
}

TEST(MatRotazToAngoli, GivesBackTheAnglesOfAZYXMatrix) {
    // The middle angles stay strictly between −π/2 and π/2, where a triple is unique up to whole
    // turns. The two rows 1e-6 away from those ends approach the gimbal lock without reaching it.
    const double angles[][3] = {
        {0.3, -0.7, 1.9},
        {0, 0, 0},
        {-3.0, 1.2, 0.01},
        {kPi, 0.4, kPi},
        {2.0, kPi / 2 - 1e-6, -2.5},
        {-1.0, -kPi / 2 + 1e-6, 0.5},
        {1e-9, -1e-9, 1e-9},
    };
    for (const auto& a : angles) {
        MatriceRotazione M;
        MatRotazZYX(M, a[0], a[1], a[2]);
        double a1, a2, a3;
        MatRotazToAngoli(M, a1, a2, a3);
        for (double v : {a1, a2, a3}) {
            // The range is half open: −π itself fails here and must come back as +π.
            EXPECT_GT(v, -kPi);
            EXPECT_LE(v, kPi);
        }
        // π and −π name the same angle; near the gimbal lock only the matrix is well defined.
        MatriceRotazione back;
        MatRotazZYX(back, a1, a2, a3);
        ExpectMatrixNear(back, M, 1e-9);
        // Angles are compared one by one only well away from the lock. This also leaves out the
        // row with 1.2, which is still covered by the rebuilt matrix.
        if (std::fabs(a[1]) < 1.0) {
            // The remainder drops whole turns: a result of π against an input of −π differs by 2π,
            // which reduces to 0.
            EXPECT_NEAR(std::remainder(a1 - a[0], kDuePi), 0, 1e-14);
            EXPECT_NEAR(a2, a[1], 1e-14);
            EXPECT_NEAR(std::remainder(a3 - a[2], kDuePi), 0, 1e-14);
        }
    }
}

TEST(MatRotazToAngoli, HalfTurnIsPlusPi) {
    // Half a turn about x with an exactly negative zero sine: the angle is π, not −π.
    const MatriceRotazione M{{1, 0, 0, 0, -1, -0.0, 0, 0.0, -1}};
    double a1, a2, a3;
    MatRotazToAngoli(M, a1, a2, a3);
    EXPECT_EQ(a1, kPi);
    EXPECT_EQ(a2, 0.0);
    EXPECT_EQ(a3, 0.0);
}

TEST(MatRotazToAngoli, GimbalLockPutsTheWholeTurnInTheFirstAngle) {
    // a2 = π/2 exactly (x axis along world −z), a1 − a3 = 0.8.
    const double d = 0.8;
    const MatriceRotazione M{{0, 0, -1, std::sin(d), std::cos(d), 0, std::cos(d), -std::sin(d), 0}};
    double a1, a2, a3;
    MatRotazToAngoli(M, a1, a2, a3);
    // At a2 = π/2 the second column is (sin(a1 − a3), cos(a1 − a3), 0), so the matrix fixes only
    // the difference. Setting a3 to 0 leaves the whole 0.8 in a1.
    EXPECT_EQ(a3, 0.0);
    EXPECT_DOUBLE_EQ(a2, kPi / 2);
    EXPECT_NEAR(a1, d, 1e-15);
    MatriceRotazione back;
    MatRotazZYX(back, a1, a2, a3);
    ExpectMatrixNear(back, M, 1e-15);
}

TEST(MatRotaz3Punti, XTowardsTheFirstPointSecondInTheXYPlane) {
    const Vettore3 O{1, 2, 3};
    MatriceRotazione M;
    // The directions from O are (2, 0, 0) and (5, 7, 0). The second is not perpendicular to the
    // first, and only its side of the x axis matters, so the frame equals the world axes.
    MatRotaz3Punti(O, {3, 2, 3}, {6, 9, 3}, M);
    ExpectMatrixNear(M, kIdentita, 1e-15);

    const Vettore3 P1{-2, 5, 7}, P2{4, -1, 0.5};
    MatRotaz3Punti(O, P1, P2, M);
    ExpectRotation(M);
    const Vettore3 d1{P1.x - O.x, P1.y - O.y, P1.z - O.z}, d2{P2.x - O.x, P2.y - O.y, P2.z - O.z};
    // The projection of d1 on the x axis reaches the full length of d1 only when both point the
    // same way, so this checks direction and sense at once.
    EXPECT_NEAR(Scalare(Colonna(M, 1), d1), std::sqrt(Scalare(d1, d1)), 1e-14);
    // No z component puts the second point in the XY plane, and the positive y component below
    // picks the half of that plane.
    EXPECT_NEAR(Scalare(Colonna(M, 3), d2), 0.0, 1e-14);
    EXPECT_GT(Scalare(Colonna(M, 2), d2), 0.0);
}

TEST(MatRotaz3Punti, DegenerateFramesStayRotations) {
    // The fields x and z are the expected first and third columns. The second needs no entry,
    // since ExpectRotation leaves only one choice once the other two are known.
    struct Case {
        const char* name;
        Vettore3 O, P1, P2;
        Vettore3 x, z;
    } cases[] = {
        {"second point on the x axis",
         {1, 1, 0},
         {3, 3, 0},
         {5, 5, 0},
         {std::sqrt(0.5), std::sqrt(0.5), 0},
         {0, 0, 1}},
        {"second point behind the origin", {0, 0, 0}, {2, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"second point on the origin", {0, 0, 5}, {0, -4, 5}, {0, 0, 5}, {0, -1, 0}, {0, 0, 1}},
        {"x axis along world z", {0, 0, 0}, {0, 0, 2}, {0, 0, 7}, {0, 0, 1}, {1, 0, 0}},
        {"x axis along world minus z", {0, 0, 0}, {0, 0, -2}, {0, 0, 3}, {0, 0, -1}, {1, 0, 0}},
        // A second point on the origin normalises to world x, which names the plane here.
        {"second point on the origin, x along minus z",
         {0, 0, 0},
         {0, 0, -2},
         {0, 0, 0},
         {0, 0, -1},
         {0, -1, 0}},
        {"all points equal", {2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {1, 0, 0}, {0, 0, 1}},
        {"first point on the origin", {0, 0, 0}, {0, 0, 0}, {0, 3, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        // The helpers report failures at their own lines, so the trace is what names the failing
        // case.
        SCOPED_TRACE(c.name);
        MatriceRotazione M;
        MatRotaz3Punti(c.O, c.P1, c.P2, M);
        ExpectRotation(M);
        ExpectVectorNear(Colonna(M, 1), c.x);
        ExpectVectorNear(Colonna(M, 3), c.z);
    }
}

TEST(MatRotaz3Punti, NearlyCollinearPointsStillNameTheirPlane) {
    MatriceRotazione M;
    // The cross product of the two directions is (0, −1e-9, 0). Short as it is, it must count as a
    // plane and give z = (0, −1, 0), not the fallback for collinear points.
    MatRotaz3Punti({0, 0, 0}, {1, 0, 0}, {2, 0, 1e-9}, M);
    ExpectRotation(M, 1e-12);
    ExpectVectorNear(Colonna(M, 3), {0, -1, 0}, 1e-12);
}

TEST(MatRotazAsse, AxesAsRowsWithTheFirstLongestCross) {
    MatriceRotazione M;
    // Along world x: d × y and d × z tie, so y is the helper: rows x, z, −y.
    MatRotazAsse({1, 1, 1}, {4, 1, 1}, M);
    ExpectMatrixNear(M, MatriceRotazione{{1, 0, 0, 0, 0, -1, 0, 1, 0}}, 0);

    const Vettore3 O{1, -2, 0.5}, P{3, 1, -4};
    MatRotazAsse(O, P, M);
    // MatRotazAsse stores the new axes as rows, so the transpose turns them into columns that
    // Colonna can read.
    const MatriceRotazione T = Trasposta(M);
    ExpectRotation(T);
    const Vettore3 d{P.x - O.x, P.y - O.y, P.z - O.z};
    EXPECT_NEAR(Scalare(Colonna(T, 1), d), std::sqrt(Scalare(d, d)), 1e-14);
}

TEST(MatRotazAsse, RotationAboutTheAxisFixesTheAxis) {
    const Vettore3 O{0, 0, 0}, P{1, 2, 2};
    MatriceRotazione M, R;
    MatRotazAsse(O, P, M);
    MatRotazLA(R, 0.6, 3);
    // M carries the axis onto local x, R turns about x because its axis code is 3, and the
    // transpose carries the result back to world coordinates.
    const MatriceRotazione about = Prodotto(Prodotto(Trasposta(M), R), M);
    ExpectVectorNear(Applica(about, P), P, 1e-14);
    ExpectRotation(about, 1e-14);
    // A vector across the axis turns by the angle.
    const Vettore3 across{2, -1, 0};
    const Vettore3 turned = Applica(about, across);
    EXPECT_NEAR(Scalare(across, turned) / Scalare(across, across), std::cos(0.6), 1e-14);
}

TEST(MatRotazAsse, ZeroAxisIsWorldX) {
    MatriceRotazione M;
    MatRotazAsse({5, 5, 5}, {5, 5, 5}, M);
    // This is the same matrix as for an axis along world x, so a zero length direction takes the
    // world x result, not a division by zero.
    ExpectMatrixNear(M, MatriceRotazione{{1, 0, 0, 0, 0, -1, 0, 1, 0}}, 0);
}

TEST(MatInv, InverseTimesMatrixIsIdentity) {
    struct Case {
        int32_t n;
        std::vector<double> a;
    } cases[] = {
        {1, {4.0}},
        {2, {2, 1, 1, 3}},
        {3, {4, -2, 1, 3, 6, -4, 2, 1, 8}},
        {4, {10, 1, 2, 3, 1, 12, -1, 0, 2, -1, 9, 4, 3, 0, 4, 11}},
        {5, {7, 1, 0, 2, 1, 1, 8, 3, 0, 2, 0, 3, 9, 1, 1, 2, 0, 1, 6, -3, 1, 2, 1, -3, 10}},
    };
    for (const Case& c : cases) {
        // MatInv overwrites its input, so it works on a copy and c.a stays available for the
        // product.
        std::vector<double> inverse = c.a;
        MatInv(inverse.data(), c.n);
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.n; ++j) {
                // Element (i, j) of matrix times inverse, with both stored by columns: row i of a
                // is read in steps of n, column j of the inverse in one run.
                double sum = 0;
                for (int k = 0; k < c.n; ++k)
                    sum += c.a[k * c.n + i] * inverse[j * c.n + k];
                EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-14) << "n " << c.n << " (" << i << "," << j << ")";
            }
    }
}

TEST(MatInv, InverseOfARotationIsItsTranspose) {
    MatriceRotazione M;
    MatRotazZYX(M, 0.4, -1.1, 2.7);
    MatriceRotazione inverse = M;
    MatInv(inverse.m, 3);
    ExpectMatrixNear(inverse, Trasposta(M), 1e-15);
    ExpectMatrixNear(Prodotto(inverse, M), kIdentita, 1e-15);
}

TEST(MatInv, ZeroPivotIsFatalEvenForAnInvertibleMatrix) {
    testsupport::FatalErrorRecorder recorder;
    // A permutation matrix: invertible, but its first element is 0 and no rows are exchanged.
    double a[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    MatInv(a, 3);
    // The comparison with a one-element list requires exactly one report, not one for each later
    // pivot.
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"MatInv"});
    // Dividing by the zero pivot would leave infinities or NaN in the array.
    for (double v : a)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(MatInv, NothingBelowOne) {
    // Orders 0 and −3 must return without touching the array, not even its first element.
    double a[1] = {5.0};
    MatInv(a, 0);
    MatInv(a, -3);
    EXPECT_EQ(a[0], 5.0);
}

} // namespace rotation_test
