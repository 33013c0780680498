// Bilinear map solver and quadrangle tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cad/engine/raster/img_map.h"

namespace warp_map_test {

namespace {

// Builds a quadrangle from its corners in order around the outline. The solver pairs them with the
// rectangle corners (x0, y0), (x1, y0), (x1, y1) and (x0, y1), so the order of the arguments
// carries meaning.
Quadrangolo Q(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
    return Quadrangolo{{{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}}};
}

// Mirror image of a quadrangle (corners 1 and 3 swapped turn it the other way).
Quadrangolo Specchio(const Quadrangolo& q) {
    // Corners 0 and 2 keep their places, so the outline is the same set of points walked in the
    // opposite direction.
    return Q(q.p[0].x, q.p[0].y, q.p[3].x, q.p[3].y, q.p[2].x, q.p[2].y, q.p[1].x, q.p[1].y);
}

// Evaluates the forward map straight from its definition, independently of the library, so the
// solver's coefficients are tested against a separate formula.
void Avanti(const CoefficientiBilineari& c, double x, double y, double& X, double& Y) {
    X = c.c[0] * x * y + c.c[1] * x + c.c[2] * y + c.c[3];
    Y = c.c[4] * x * y + c.c[5] * x + c.c[6] * y + c.c[7];
}

// The inverse evaluated by the rule of the record.
void Indietro(const InversaBilineare& inv, CasoInversa caso, int32_t segno, double X, double Y, double& x,
              double& y) {
    // L, P and T are linear in the destination point; the case then says how they combine into x
    // and y. The result is meaningful only with the case and sign returned together with the same
    // record.
    const double* e = inv.e;
    const double L = e[0] * X + e[1] * Y + e[2];
    const double P = e[4] * X + e[6] * Y + e[8];
    const double T = e[5] * X + e[7] * Y + e[9];
    switch (caso) {
    case 0: {
        // s is a root of s*s - 2*L*s + P = 0, and the sign picks which one. With L = 5 and P = 16
        // the roots are 8 and 2.
        const double s = segno ? L + std::sqrt(L * L - P) : L - std::sqrt(L * L - P);
        x = e[10] + s;
        y = T + e[3] * s;
        break;
    }
    case 1:
        x = e[10] + P / L;
        y = T;
        break;
    case 2:
        x = P;
        y = e[10] + T / L;
        break;
    // Case 3 is the affine inverse: no division and no root, so e3, e10 and the sign are not used.
    default:
        x = P;
        y = T;
        break;
    }
}

TEST(WarpQuadrangle, ConvexityAndOrientation) {
    const Quadrangolo quadrato = Q(0, 0, 10, 0, 10, 10, 0, 10);
    // The result doubles as orientation: 1 for this corner order and 0 for the reverse. Zero is
    // therefore a valid convex answer, not a failure.
    EXPECT_EQ(ImgQuadConvesso(quadrato), 1);
    EXPECT_EQ(ImgQuadConvesso(Specchio(quadrato)), 0);
    EXPECT_EQ(ImgQuadConvesso(Q(0, 0, 10, 0, 10, 0, 0, 10)), kImgQuadDegenere);     // coincident corners
    EXPECT_EQ(ImgQuadConvesso(Q(0, 0, 10, 0, 5, 0, 0, 10)), kImgQuadDegenere);      // three in a line
    EXPECT_EQ(ImgQuadConvesso(Q(0, 0, 10, 10, 10, 0, 0, 10)), kImgQuadNonConvesso); // bow-tie
    EXPECT_EQ(ImgQuadConvesso(Q(0, 0, 10, 0, 3, 3, 0, 10)), kImgQuadNonConvesso);   // dart
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN corner is reported as not convex, not as degenerate.
    EXPECT_EQ(ImgQuadConvesso(Q(0, 0, nan, 0, 10, 10, 0, 10)), kImgQuadNonConvesso);
}

TEST(WarpQuadrangle, OrientationOfTheSolverFollowsTheCornerTurn) {
    const Quadrangolo q = Q(2, 1, 30, 4, 27, 22, 5, 19);
    // Starts at a value the solver does not return, so an orientation left unset would show.
    int32_t o = -1;
    CoefficientiBilineari c;
    // Coefficients are requested with a last argument of 1 and null for the inverse, case and
    // sign; the inverse calls below pass 0 and leave the coefficient pointer null.
    ImgRisolviBilineare(q, &c, nullptr, 0, 0, 10, 10, nullptr, nullptr, &o, 1);
    EXPECT_EQ(o, 1);
    ImgRisolviBilineare(Specchio(q), &c, nullptr, 0, 0, 10, 10, nullptr, nullptr, &o, 1);
    EXPECT_EQ(o, 0);
}

TEST(WarpSolver, SquareOntoItselfIsTheIdentity) {
    CoefficientiBilineari c;
    int32_t o;
    ImgRisolviBilineare(Q(0, 0, 9, 0, 9, 9, 0, 9), &c, nullptr, 0, 0, 9, 9, nullptr, nullptr, &o, 1);
    const double atteso[8] = {0, 1, 0, 0, 0, 0, 1, 0};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(c.c[k], atteso[k]) << k;
}

// caso is the inverse case expected for the corners as written; the mirrored run derives its own
// from it.
struct CasoSolver {
    const char* nome;
    Quadrangolo quad;
    CasoInversa caso;
};

// Rectangle (3, 2)-(19, 13) onto quadrangles of every inverse case, in both turning directions.
TEST(WarpSolver, ForwardHitsCornersAndInverseGivesBackEveryPoint) {
    const CasoSolver casi[] = {
        {"general", Q(2, 1, 30, 4, 27, 22, 5, 19), 0},
        {"general steep", Q(10, 0, 40, 12, 28, 50, 0, 30), 0},
        {"rows parallel", Q(2, 3, 40, 3, 30, 20, 10, 20), 1},
        {"columns parallel", Q(2, 3, 30, 8, 30, 20, 2, 30), 2},
        {"parallelogram", Q(5, 2, 35, 8, 30, 28, 0, 22), 3},
        {"rotated square", Q(10, 0, 20, 10, 10, 20, 0, 10), 3},
    };
    const double x0 = 3, y0 = 2, x1 = 19, y1 = 13;
    for (const auto& caso : casi) {
        for (int specchio = 0; specchio < 2; ++specchio) {
            const Quadrangolo q = specchio ? Specchio(caso.quad) : caso.quad;
            SCOPED_TRACE(std::string(caso.nome) + (specchio ? " mirrored" : ""));
            CoefficientiBilineari c;
            int32_t o = -1;
            ImgRisolviBilineare(q, &c, nullptr, x0, y0, x1, y1, nullptr, nullptr, &o, 1);
            EXPECT_EQ(o, specchio ? 0 : 1);
            // The corners follow the same order as the quadrangle's, so corner k must map to
            // q.p[k].
            const double cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
            for (int k = 0; k < 4; ++k) {
                double X, Y;
                Avanti(c, cx[k], cy[k], X, Y);
                EXPECT_NEAR(X, q.p[k].x, 1e-9);
                EXPECT_NEAR(Y, q.p[k].y, 1e-9);
            }
            InversaBilineare inv;
            CasoInversa ci = -1;
            int32_t segno = -1;
            ImgRisolviBilineare(q, nullptr, &inv, x0, y0, x1, y1, &ci, &segno, &o, 0);
            // A mirror swaps the images of rows and columns, so cases 1 and 2 trade places.
            const CasoInversa atteso =
                specchio && (caso.caso == 1 || caso.caso == 2) ? 3 - caso.caso : caso.caso;
            // For example, a quadrangle of case 1 becomes 3 - 1 = 2 when mirrored; cases 0 and 3
            // stay as they are.
            EXPECT_EQ(ci, atteso);
            EXPECT_EQ(o, specchio ? 0 : 1);
            // The steps are exact in binary, so the grid points carry no error of their own. They
            // start on the first corner and run through the interior up to (18.625, 12.5).
            for (double y = y0; y <= y1; y += 0.75)
                for (double x = x0; x <= x1; x += 0.625) {
                    double X, Y, bx, by;
                    Avanti(c, x, y, X, Y);
                    Indietro(inv, ci, segno, X, Y, bx, by);
                    ASSERT_NEAR(bx, x, 1e-8) << x << "," << y;
                    ASSERT_NEAR(by, y, 1e-8) << x << "," << y;
                }
        }
    }
}

TEST(WarpSolver, ProductsWithinTheRelativeToleranceCountAsParallel) {
    // P0P1 runs (30, 10); P3P2 runs (21, 7 (1 + eps)): parallel when eps is within 1e-10.
    auto caso = [](double eps) {
        InversaBilineare inv;
        CasoInversa c = -1;
        int32_t segno, o;
        // The cross product of the two sides is 30 * 7 * (1 + eps) - 10 * 21 = 210 * eps. Relative
        // to products of 210 that is eps itself, so 1e-11 counts as parallel and 1e-9 does not.
        ImgRisolviBilineare(Q(0, 0, 30, 10, 26, 20 + 7 * (1 + eps), 5, 20), nullptr, &inv, 0, 0, 10, 10, &c,
                            &segno, &o, 0);
        return c;
    };
    EXPECT_EQ(caso(0), 1);
    EXPECT_EQ(caso(1e-11), 1);
    EXPECT_EQ(caso(1e-9), 0);
}

TEST(WarpSolver, ParallelogramInverseIsTheExactAffineInverse) {
    InversaBilineare inv;
    CasoInversa caso;
    int32_t segno, o;
    // The side of 8 is a power of two, so scaling by it loses nothing and the coefficients can be
    // compared with ==.
    ImgRisolviBilineare(Q(0, 0, 8, 0, 8, 8, 0, 8), nullptr, &inv, 0, 0, 8, 8, &caso, &segno, &o, 0);
    ASSERT_EQ(caso, 3);
    EXPECT_EQ(inv.e[4], 1.0);
    EXPECT_EQ(inv.e[6], 0.0);
    EXPECT_EQ(inv.e[8], 0.0);
    EXPECT_EQ(inv.e[5], 0.0);
    EXPECT_EQ(inv.e[7], 1.0);
    EXPECT_EQ(inv.e[9], 0.0);
}

TEST(WarpCorners, RectangleCornersThroughBothMaps) {
    const CoefficientiBilineari b{{0.5, 2, 1, 3, 0.25, -1, 3, 4}};
    Quadrangolo q;
    // The four numbers are two opposite corners, (1, 2) and (5, 6), not a position and a size.
    // Corner 0 is thus 0.5 * 2 + 2 + 2 + 3 = 8 in x.
    ImgQuadDaRettBilineare(b, 1, 2, 5, 6, q);
    EXPECT_DOUBLE_EQ(q.p[0].x, 0.5 * 2 + 2 + 2 + 3);
    EXPECT_DOUBLE_EQ(q.p[2].x, 0.5 * 30 + 10 + 6 + 3);
    EXPECT_DOUBLE_EQ(q.p[3].y, 0.25 * 6 - 1 + 18 + 4);
    const CoefficientiAffini a{{2, 1, 3, -1, 3, 4}};
    // The affine map has no product term: corner 1 is (5, 2), giving x = 2 * 5 + 2 + 3 = 15 and y
    // = -5 + 6 + 4 = 5.
    ImgQuadDaRettAffine(a, 1, 2, 5, 6, q);
    EXPECT_DOUBLE_EQ(q.p[1].x, 10 + 2 + 3);
    EXPECT_DOUBLE_EQ(q.p[1].y, -5 + 6 + 4);
}

TEST(WarpCorners, RegionStatuses) {
    const CoefficientiBilineari identita{{0, 1, 0, 0, 0, 0, 1, 0}};
    Quadrangolo q;
    EXPECT_EQ(ImgQuadROIBilineare(-1, 0, 4, 4, q, identita), kImgErrDimensione);
    EXPECT_EQ(ImgQuadROIBilineare(0, -1, 4, 4, q, identita), kImgErrDimensione);
    EXPECT_EQ(ImgQuadROIBilineare(0, 0, 0, 4, q, identita), kImgErrDimensione);
    EXPECT_EQ(ImgQuadROIBilineare(0, 0, 4, 0, q, identita), kImgErrDimensione);
    EXPECT_EQ(ImgQuadROIBilineare(2, 3, 4, 5, q, identita), kImgOk);
    // The region is given as origin and size, and its far corner is the last pixel: 2 + 4 - 1 = 5
    // and 3 + 5 - 1 = 7.
    EXPECT_EQ(q.p[2].x, 5);
    EXPECT_EQ(q.p[2].y, 7);
    // One column wide: every corner pair coincides.
    EXPECT_EQ(ImgQuadROIBilineare(2, 3, 1, 5, q, identita), kImgErrCoefficienti);
    // A map that folds the region: X = x*y - 8x.
    const CoefficientiBilineari piega{{1, -8, 0, 0, 0, 0, 1, 0}};
    // The corners map to x = 0, -72, 9 and 0, so the outline turns both ways and is not convex.
    EXPECT_EQ(ImgQuadROIBilineare(0, 0, 10, 10, q, piega), kImgErrCoefficienti);
    const CoefficientiAffini singolare{{1, 2, 0, 2, 4, 0}};
    // The second row is twice the first, so Y = 2X and all four corners fall on one line.
    EXPECT_EQ(ImgQuadROIAffine(0, 0, 10, 10, q, singolare), kImgErrCoefficienti);
    // The last column would exceed the 32-bit range, and this must be reported as a size error
    // even though the map itself is valid.
    EXPECT_EQ(ImgQuadROIAffine(INT32_MAX, 0, 10, 10, q, CoefficientiAffini{{1, 0, 0, 0, 1, 0}}),
              kImgErrDimensione);
}

} // namespace

} // namespace warp_map_test
