// Rotation matrices that place objects in space: one-axis rotations, the standard working
// planes, the two three-angle forms and their inverse, frames from points, and a general
// in-place matrix inverse.
#pragma once

#include <cstdint>

#include "cad/engine/geometry/vector.h"

// A 3×3 matrix stored column by column: element (row i, column j), both from 1, is m[3(j−1) + i − 1].
// The columns are the images of the frame's x, y and z axes, so a point p of a frame with
// origin O lies at O + M·p in the world.
struct MatriceRotazione {
    double m[9];
};
static_assert(sizeof(MatriceRotazione) == 72);

// Element (row, column), both from 1.
inline double& ElementoMatrice(MatriceRotazione& M, int32_t row, int32_t column) {
    return M.m[3 * (column - 1) + row - 1];
}
inline double ElementoMatrice(const MatriceRotazione& M, int32_t row, int32_t column) {
    return M.m[3 * (column - 1) + row - 1];
}

// The product a · b (b's frame expressed through a).
inline MatriceRotazione ProdottoMatrici(const MatriceRotazione& a, const MatriceRotazione& b) {
    MatriceRotazione c{};
    for (int32_t column = 1; column <= 3; ++column)
        for (int32_t row = 1; row <= 3; ++row) {
            double sum = 0;
            for (int32_t k = 1; k <= 3; ++k)
                sum += ElementoMatrice(a, row, k) * ElementoMatrice(b, k, column);
            ElementoMatrice(c, row, column) = sum;
        }
    return c;
}

// Rotation by angle about z (axis 1), y (axis 2) or x (axis 3). Another axis code gives the
// identity and the fatal error "MatRotazLA".
void MatRotazLA(MatriceRotazione& M, double angle, int32_t axis);

// The frame of a standard working plane: 1 xy (identity), 2 xz, 3 yz. Another plane gives all
// zeros and the fatal error "MatRotazN".
void MatRotazN(MatriceRotazione& M, int32_t plane);

// M = Rx(a1)·Ry(a2)·Rz(a3).
void MatRotazXYZ(MatriceRotazione& M, double a1, double a2, double a3);

// M = Rz(a3)·Ry(a2)·Rx(a1): the three-angle form of object, view and parametric frames.
void MatRotazZYX(MatriceRotazione& M, double a1, double a2, double a3);

// The angles of a MatRotazZYX matrix, each in (−π, π]. When a2 is ±π/2 exactly (the x axis
// along world ±z), a1 takes the whole turn and a3 is 0.
void MatRotazToAngoli(const MatriceRotazione& M, double& a1, double& a2, double& a3);

// The frame with origin O whose x axis points towards P1 and whose xy plane holds P2, axes as
// columns. When x × (P2 − O) is zero (P2 on the line through O and P1), no plane is named: the
// frame then takes the z axis nearest world z (world x when the x axis runs along world z), so
// it stays a rotation. A zero P1 − O or P2 − O is taken as world x.
void MatRotaz3Punti(const Vettore3& O, const Vettore3& P1, const Vettore3& P2, MatriceRotazione& M);

// The frame whose x axis runs from O to P, with its axes as rows (the transpose), so that a
// rotation about the axis is Mᵀ·R·M with R a rotation about x. O = P is taken as the x axis.
void MatRotazAsse(const Vettore3& O, const Vettore3& P, MatriceRotazione& M);

// Replaces the n×n matrix A (column by column) by its inverse, by Crout factorisation without
// row exchanges. A zero pivot is the fatal error "MatInv" and leaves A partly factored; n < 1
// does nothing.
void MatInv(double* A, int32_t n);
