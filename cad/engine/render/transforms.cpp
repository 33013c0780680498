/*
 * Carries points from an object's own coordinates through the instance it is placed in and the
 * view's projection, and leads view points back to a work plane. SetTrasfGRC merges these stages
 * into one origin and matrix kept in the view record, which TrasPuntiGRC then applies, so it must
 * run first and again whenever the instance or the view changes. TrasPW does the perspective
 * division separately, on points already turned into view coordinates. The view record is the only
 * shared state, and it also holds the saved widths and dashes.
 */
#include "cad/engine/render/transforms.h"

#include <cmath>

#include "cad/engine/render/data_report.h"
#include "cad/engine/render/grc_access.h"

namespace {

using grc::Real;
using grc::Stored;

// Matrices are stored by columns: m[0..2] is the image of the x axis, m[3..5] that of y and
// m[6..8] that of z.
Vettore3 Mul(const MatriceRotazione& M, const Vettore3& p) {
    return {M.m[0] * p.x + M.m[3] * p.y + M.m[6] * p.z, M.m[1] * p.x + M.m[4] * p.y + M.m[7] * p.z,
            M.m[2] * p.x + M.m[5] * p.y + M.m[8] * p.z};
}

// Maps each column of B through A, so the product applies B first and then A.
MatriceRotazione Mul(const MatriceRotazione& A, const MatriceRotazione& B) {
    MatriceRotazione C;
    for (int j = 0; j < 3; ++j) {
        const Vettore3 column = Mul(A, Vettore3{B.m[3 * j], B.m[3 * j + 1], B.m[3 * j + 2]});
        C.m[3 * j] = column.x;
        C.m[3 * j + 1] = column.y;
        C.m[3 * j + 2] = column.z;
    }
    return C;
}

Vettore3 Add(const Vettore3& a, const Vettore3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vettore3 Sub(const Vettore3& a, const Vettore3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

bool InInstance(const uint8_t* grc) {
    return grc::Int(grc, kGRCLivelloIstanza) > 0;
}

constexpr double kC3 = 0.8660254037844386; // √3 / 2
constexpr double kFar = 1e100;

} // namespace

// Composes from the inside out: U(Mp + o) + O equals (UM)p + (Uo + O), so matrices only multiply
// while the origin also takes the shifts. The instance must come before the projection, which
// works on world points.
void SetTrasfGRC(uint8_t* grc, const Vettore3& origin, const MatriceRotazione& matrix) {
    Vettore3 o = origin;
    MatriceRotazione M = matrix;
    if (InInstance(grc)) {
        const auto U = grc::Get<MatriceRotazione>(grc, kGRCMatriceIstanza);
        o = Add(Mul(U, o), grc::Get<Vettore3>(grc, kGRCOrigineIstanza));
        M = Mul(U, M);
    }
    if (grc::ModoVista(grc) == 3) {
        const auto P = grc::Get<MatriceRotazione>(grc, kGRCMatriceProiezione);
        // The eye is subtracted before P turns the origin; M holds no shift, so it needs no such
        // step.
        if (grc::TipoProiezione(grc) == 1) o = Sub(o, grc::Get<Vettore3>(grc, Stored(kGRCPuntoVista)));
        o = Mul(P, o);
        M = Mul(P, M);
    }
    grc::Put(grc, kGRCOrigineTrasf, o);
    grc::Put(grc, kGRCMatriceTrasf, M);
}

void TrasPunti(const Vettore3& origin, const MatriceRotazione& matrix, Vettore3* points, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        points[i] = Add(Mul(matrix, points[i]), origin);
}

void TrasPuntiGRC(const uint8_t* grc, Vettore3* points, int32_t n) {
    TrasPunti(grc::Get<Vettore3>(grc, kGRCOrigineTrasf), grc::Get<MatriceRotazione>(grc, kGRCMatriceTrasf),
              points, n);
}

// The projection step of SetTrasfGRC alone, for points that need neither the object's nor the
// instance's transform.
void ProiettaPunti(const uint8_t* grc, Vettore3* points, int32_t n) {
    if (grc::ModoVista(grc) != 3) return;
    const auto P = grc::Get<MatriceRotazione>(grc, kGRCMatriceProiezione);
    const bool fromEye = grc::TipoProiezione(grc) == 1;
    const auto eye = grc::Get<Vettore3>(grc, Stored(kGRCPuntoVista));
    for (int32_t i = 0; i < n; ++i)
        points[i] = Mul(P, fromEye ? Sub(points[i], eye) : points[i]);
}

void TrasPW(const uint8_t* grc, Vettore3* points, int32_t n) {
    if (grc::ModoVista(grc) != 3) return;
    switch (grc::TipoProiezione(grc)) {
    case 1: {
        const double d = Real(grc, Stored(kGRCDistanzaProspettiva));
        for (int32_t i = 0; i < n; ++i) {
            // With d = 10, a point at z = 0 keeps its place (f = 1) and one at z = 5 is doubled (f
            // = 2). z itself stays undivided.
            const double f = d / (d - points[i].z);
            points[i].x *= f;
            points[i].y *= f;
        }
        return;
    }
    case 2:
    case 3:
    case 4:
        return;
    default:
        // The kind is stored with the view: a damaged value is reported once and the view is
        // drawn as a parallel projection, rather than failing on every object of every repaint.
        ReportDatoInutilizzabile("TrasPW");
        return;
    }
}

// Takes c and s from the first matrix column alone, so it treats the instance as a turn in the
// plane, with any uniform scale included. With c = 0 and s = 1, (1, 0) becomes (0, 1).
void RuotaUCSVettore(const uint8_t* grc, double& x, double& y) {
    if (!InInstance(grc)) return;
    const double c = Real(grc, kGRCMatriceIstanza);
    const double s = Real(grc, kGRCMatriceIstanza + 8);
    const double nx = c * x - s * y;
    y = s * x + c * y;
    x = nx;
}

void TrasUCSPunto(const uint8_t* grc, double& x, double& y) {
    if (!InInstance(grc)) return;
    RuotaUCSVettore(grc, x, y);
    x += Real(grc, kGRCOrigineIstanza);
    y += Real(grc, kGRCOrigineIstanza + 8);
}

// Operation 1 saves the three widths, 2 sets them scaled and 3 puts them back. There is one set of
// saved values, so a second save replaces the first.
void ScalaSpessoreTrasf(uint8_t* grc, int32_t operation) {
    if (!InInstance(grc)) return;
    constexpr int32_t kWidths[3] = {kGRCSpessore, kGRCSpessoreIniziale, kGRCSpessoreFinale};
    switch (operation) {
    case 1:
        for (int i = 0; i < 3; ++i)
            grc::SetReal(grc, kGRCSpessoriSalvati + 8 * i, Real(grc, kWidths[i]));
        return;
    case 2: {
        const auto U = grc::Get<MatriceRotazione>(grc, kGRCMatriceIstanza);
        double k = 0;
        for (int j = 0; j < 3; ++j)
            k += std::sqrt(U.m[3 * j] * U.m[3 * j] + U.m[3 * j + 1] * U.m[3 * j + 1] +
                           U.m[3 * j + 2] * U.m[3 * j + 2]);
        // The scale is the mean length of the matrix columns: lengths 2, 2 and 1 give 5/3. Scaling
        // starts from the saved widths, so repeating operation 2 does not compound it.
        k /= 3;
        if (k == 0) k = 1;
        for (int i = 0; i < 3; ++i)
            grc::SetReal(grc, kWidths[i], Real(grc, kGRCSpessoriSalvati + 8 * i) * k);
        return;
    }
    case 3:
        for (int i = 0; i < 3; ++i)
            grc::SetReal(grc, kWidths[i], Real(grc, kGRCSpessoriSalvati + 8 * i));
        return;
    default:
        return;
    }
}

void ScalaTratteggioTrasf(uint8_t* grc, const Vettore3* /*segment*/, int32_t operation) {
    if (!InInstance(grc)) return;
    int32_t count = grc::Int(grc, kGRCNumeroTratti);
    if (count < 0) count = 0;
    // Both bounds protect the copies below: a negative count would turn into a huge size. The
    // count is read afresh on each call, so a restore matches its save only if the count is
    // unchanged.
    if (count > kGRCMaxTratti) count = kGRCMaxTratti;
    const int32_t bytes = 8 * (1 + count);
    if (operation == 1) {
        grc::SetReal(grc, kGRCTratteggioSalvato, Real(grc, kGRCPassoTratteggio));
        std::memcpy(grc + kGRCTratteggioSalvato + 8, grc + kGRCTratti, static_cast<size_t>(bytes - 8));
    } else if (operation == 2 || operation == 3) {
        grc::SetReal(grc, kGRCPassoTratteggio, Real(grc, kGRCTratteggioSalvato));
        std::memcpy(grc + kGRCTratti, grc + kGRCTratteggioSalvato + 8, static_cast<size_t>(bytes - 8));
    }
}

void Proiezione(const uint8_t* grc, double& x, double& y, double& z, int32_t& side) {
    side = 1;
    if (grc::ModoVista(grc) == 2) return;
    switch (grc::TipoProiezione(grc)) {
    case 1: {
        const auto R = grc::Get<MatriceRotazione>(grc, kGRCMatriceProiezioneInversa);
        const auto E = grc::Get<Vettore3>(grc, Stored(kGRCPuntoVista));
        const double d = Real(grc, Stored(kGRCDistanzaProspettiva));
        // A is the centre of projection, at z = d on the view axis, where the divisor in TrasPW
        // reaches zero. B is the given point on the view plane, and the result lies on the line
        // from A through B.
        const Vettore3 A = Add(E, Mul(R, Vettore3{0, 0, d}));
        const Vettore3 B = Add(E, Mul(R, Vettore3{x, y, 0}));
        double a = 0, b = 0;
        bool known = true;
        switch (grc::Int(grc, Stored(kGRCPianoLavoro))) {
        case 1:
            a = A.z, b = B.z;
            break;
        case 2:
            a = A.y, b = B.y;
            break;
        case 3:
            a = A.x, b = B.x;
            break;
        default:
            known = false;
            break;
        }
        double t = 0;
        // Solves a + t(b - a) = 0 for the coordinate that is zero on the work plane: a = 10, b = 5
        // give t = 2, while b = 20 gives t = -1, a hit behind A, reported as side -1. A line
        // parallel to the plane gets a very distant point instead of a division by zero.
        if (known) t = b != a ? -a / (b - a) : (a > 0 ? -kFar : kFar);
        x = A.x + t * (B.x - A.x);
        y = A.y + t * (B.y - A.y);
        z = A.z + t * (B.z - A.z);
        side = t < 0 ? -1 : 1;
        return;
    }
    case 2: {
        // Inverts x = Y - X/√2, y = -X/√2, so the view point (-√2/2, -√2/2) gives X = 1, Y = 0.
        // Both results are worked out before either input is overwritten; z is left alone.
        const double X = -std::sqrt(2.0) * y, Y = x - y;
        x = X, y = Y;
        return;
    }
    case 3: {
        const double X = -2 * y, Y = x - 2 * kC3 * y;
        x = X, y = Y;
        return;
    }
    case 4: {
        // Inverts x = √3/2 (Y - X), y = -(X + Y)/2: the view point (-√3/2, -1/2) gives X = 1, Y =
        // 0.
        const double X = -x / (2 * kC3) - y, Y = x / (2 * kC3) - y;
        x = X, y = Y;
        return;
    }
    default:
        ReportDatoInutilizzabile("Proiezione"); // as in TrasPW; the point is left as it is
        return;
    }
}
