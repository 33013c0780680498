// Rotation matrices, frames and the general matrix inverse.
#include "cad/engine/geometry/rotation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/services/engine_services.h"
#include "cad/engine/geometry/angle.h"

namespace {

void Colonne(MatriceRotazione& M, const Vettore3& x, const Vettore3& y, const Vettore3& z) {
    M = MatriceRotazione{{x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z}};
}

// atan2 gives −π for a negative zero sine; the angles of a frame are kept in (−π, π].
double Angolo(double y, double x) {
    const double a = std::atan2(y, x);
    return a == -kPi ? kPi : a;
}

Vettore3 Differenza(const Vettore3& a, const Vettore3& b) {
    return Vettore3{a.x - b.x, a.y - b.y, a.z - b.z};
}

} // namespace

void MatRotazLA(MatriceRotazione& M, double angle, int32_t axis) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    switch (axis) {
    case 1:
        Colonne(M, {c, s, 0}, {-s, c, 0}, {0, 0, 1});
        break;
    case 2:
        Colonne(M, {c, 0, -s}, {0, 1, 0}, {s, 0, c});
        break;
    case 3:
        Colonne(M, {1, 0, 0}, {0, c, s}, {0, -s, c});
        break;
    default:
        Colonne(M, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        CADFatalError("MatRotazLA");
        break;
    }
}

void MatRotazN(MatriceRotazione& M, int32_t plane) {
    switch (plane) {
    case 1:
        Colonne(M, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        break;
    case 2:
        Colonne(M, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
        break;
    case 3:
        Colonne(M, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
        break;
    default:
        M = MatriceRotazione{};
        CADFatalError("MatRotazN");
        break;
    }
}

void MatRotazXYZ(MatriceRotazione& M, double a1, double a2, double a3) {
    const double c1 = std::cos(a1), s1 = std::sin(a1);
    const double c2 = std::cos(a2), s2 = std::sin(a2);
    const double c3 = std::cos(a3), s3 = std::sin(a3);
    Colonne(M, {c2 * c3, c1 * s3 + s1 * s2 * c3, s1 * s3 - c1 * s2 * c3},
            {-c2 * s3, c1 * c3 - s1 * s2 * s3, s1 * c3 + c1 * s2 * s3}, {s2, -s1 * c2, c1 * c2});
}

void MatRotazZYX(MatriceRotazione& M, double a1, double a2, double a3) {
    const double c1 = std::cos(a1), s1 = std::sin(a1);
    const double c2 = std::cos(a2), s2 = std::sin(a2);
    const double c3 = std::cos(a3), s3 = std::sin(a3);
    Colonne(M, {c2 * c3, c2 * s3, -s2}, {s1 * s2 * c3 - c1 * s3, s1 * s2 * s3 + c1 * c3, s1 * c2},
            {c1 * s2 * c3 + s1 * s3, c1 * s2 * s3 - s1 * c3, c1 * c2});
}

void MatRotazToAngoli(const MatriceRotazione& M, double& a1, double& a2, double& a3) {
    const double m32 = ElementoMatrice(M, 3, 2), m33 = ElementoMatrice(M, 3, 3);
    const double h = std::sqrt(m32 * m32 + m33 * m33);
    a2 = Angolo(-ElementoMatrice(M, 3, 1), h);
    if (h != 0.0) {
        a1 = Angolo(m32, m33);
        a3 = Angolo(ElementoMatrice(M, 2, 1), ElementoMatrice(M, 1, 1));
    } else {
        // Gimbal lock: only a1 − a3 (or a1 + a3) is defined; a1 takes it all.
        a1 = Angolo(-ElementoMatrice(M, 2, 3), ElementoMatrice(M, 2, 2));
        a3 = 0.0;
    }
}

void MatRotaz3Punti(const Vettore3& O, const Vettore3& P1, const Vettore3& P2, MatriceRotazione& M) {
    Vettore3 x, u, z, y;
    double length;
    NormalizzaVettore(Differenza(P1, O), x);
    NormalizzaVettore(Differenza(P2, O), u);
    ProdottoVettoriale(x, u, z, length, 1);
    if (length == 0.0) {
        // P2 names no plane. A zero z axis would make the frame singular (objects placed with it
        // collapse onto a line); take the z axis perpendicular to x nearest world z instead.
        z = Vettore3{-x.z * x.x, -x.z * x.y, 1.0 - x.z * x.z};
        if (ModuloVettore(z) == 0.0) z = Vettore3{1.0 - x.x * x.x, -x.x * x.y, -x.x * x.z};
        NormalizzaVettore(z, z);
    }
    ProdottoVettoriale(z, x, y, length, 1);
    Colonne(M, x, y, z);
}

void MatRotazAsse(const Vettore3& O, const Vettore3& P, MatriceRotazione& M) {
    Vettore3 d = Differenza(P, O);
    // A zero axis is taken as world x, as a zero vector normalises to it; otherwise every cross
    // product below would be zero and the frame singular.
    if (d.x == 0.0 && d.y == 0.0 && d.z == 0.0) d = Vettore3{1.0, 0.0, 0.0};
    static constexpr Vettore3 kAssi[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vettore3 h{};
    double best = -1.0;
    for (const Vettore3& e : kAssi) {
        Vettore3 c;
        double length;
        ProdottoVettoriale(d, e, c, length, 1);
        if (length > best) {
            best = length;
            h = c;
        }
    }
    Vettore3 x, y, z;
    double length;
    NormalizzaVettore(d, x);
    ProdottoVettoriale(x, h, z, length, 1);
    ProdottoVettoriale(z, x, y, length, 1);
    // Axes as rows.
    Colonne(M, {x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z});
}

void MatInv(double* A, int32_t n) {
    if (n < 1) return;
    const auto at = [A, n](int32_t row, int32_t column) -> double& {
        return A[static_cast<size_t>(column - 1) * static_cast<size_t>(n) + static_cast<size_t>(row - 1)];
    };
    // Crout: A = L·U, L lower with the pivots on its diagonal, U upper with a unit diagonal;
    // both are kept in A (U's diagonal implied).
    for (int32_t k = 1; k <= n; ++k) {
        for (int32_t r = k; r <= n; ++r) {
            double sum = at(r, k);
            for (int32_t j = 1; j < k; ++j)
                sum -= at(r, j) * at(j, k);
            at(r, k) = sum;
        }
        if (at(k, k) == 0.0) {
            // Without row exchanges a zero pivot ends the inverse even when A is invertible.
            CADFatalError("MatInv");
            return;
        }
        for (int32_t c = k + 1; c <= n; ++c) {
            double sum = at(k, c);
            for (int32_t j = 1; j < k; ++j)
                sum -= at(k, j) * at(j, c);
            at(k, c) = sum / at(k, k);
        }
    }
    // L⁻¹ in place, column by column from the left: column j still sees the original L to its
    // right, and each row of it is replaced only after it has been read.
    for (int32_t j = 1; j <= n; ++j) {
        at(j, j) = 1.0 / at(j, j);
        for (int32_t i = j + 1; i <= n; ++i) {
            double sum = 0.0;
            for (int32_t k = j; k < i; ++k)
                sum += at(i, k) * at(k, j);
            at(i, j) = -sum / at(i, i);
        }
    }
    // U⁻¹ (unit upper) in place, column by column from the right, rows from the bottom up.
    for (int32_t j = n; j >= 1; --j) {
        for (int32_t i = j - 1; i >= 1; --i) {
            double sum = at(i, j);
            for (int32_t k = i + 1; k < j; ++k)
                sum += at(i, k) * at(k, j);
            at(i, j) = -sum;
        }
    }
    // A⁻¹ = U⁻¹·L⁻¹ row by row: row i needs row i of both factors and the rows of L⁻¹ below it,
    // so one work row holds the result until row i has been read.
    std::vector<double> row(static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i) {
        for (int32_t j = 1; j <= n; ++j) {
            double sum = 0.0;
            for (int32_t k = std::max(i, j); k <= n; ++k) {
                const double u = k == i ? 1.0 : at(i, k);
                sum += u * at(k, j);
            }
            row[static_cast<size_t>(j - 1)] = sum;
        }
        for (int32_t j = 1; j <= n; ++j)
            at(i, j) = row[static_cast<size_t>(j - 1)];
    }
}
