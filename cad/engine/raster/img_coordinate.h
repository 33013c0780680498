// Coordinate pass shared by the kernels that map destination pixels back through a bilinear
// inverse: for the n pixels of one span, the inverse evaluated by the case (one tight loop per
// case and root sign) with L, P and T stepped by additions; positions go through a final map
// (identity, or a forward bilinear map) into buffer[k] (x) and buffer[n + k] (y).
#pragma once

#include <cmath>
#include <cstdint>

#include "cad/engine/raster/img_types.h"

namespace img_dettaglio {

struct MappaIdentita {
    void operator()(double X, double Y, double& x, double& y) const {
        x = X;
        y = Y;
    }
};

struct MappaBilineare {
    const double* q;
    void operator()(double X, double Y, double& x, double& y) const {
        const double XY = X * Y;
        x = q[0] * XY + q[1] * X + q[2] * Y + q[3];
        y = q[4] * XY + q[5] * X + q[6] * Y + q[7];
    }
};

// L, P and T at a pixel of a row: the pass may stop after any pixel and go on later from here,
// giving the same positions as one pass over the whole row.
struct PassoInverso {
    double L, P, T;
};

// Positions of the n pixels from stato into bx[k], by[k]; stato is left at the pixel after them.
template <typename Mappa>
void CoordinateInverse(double* bx, double* by, int32_t n, PassoInverso& stato, double dL, double dP, double dT,
                       double e3, double e10, CasoInversa caso, int32_t segnoRadice, Mappa mappa) {
    // Stepped in locals: the stores through bx and by could otherwise alias the state.
    double L = stato.L, P = stato.P, T = stato.T;
    switch (caso) {
    case 0:
        // A negative discriminant only arises from rounding on the quadrangle's border: it
        // counts as zero there.
        if (segnoRadice != 0) {
            for (int32_t k = 0; k < n; ++k, L += dL, P += dP, T += dT) {
                const double s = L + std::sqrt(std::fmax(L * L - P, 0.0));
                mappa(e10 + s, T + e3 * s, bx[k], by[k]);
            }
        } else {
            for (int32_t k = 0; k < n; ++k, L += dL, P += dP, T += dT) {
                const double s = L - std::sqrt(std::fmax(L * L - P, 0.0));
                mappa(e10 + s, T + e3 * s, bx[k], by[k]);
            }
        }
        break;
    case 1:
        for (int32_t k = 0; k < n; ++k, L += dL, P += dP, T += dT)
            mappa(e10 + P / L, T, bx[k], by[k]);
        break;
    case 2:
        for (int32_t k = 0; k < n; ++k, L += dL, P += dP, T += dT)
            mappa(P, e10 + T / L, bx[k], by[k]);
        break;
    default:
        for (int32_t k = 0; k < n; ++k, P += dP, T += dT)
            mappa(P, T, bx[k], by[k]);
        break;
    }
    stato = {L, P, T};
}

// One row's part of a pass over several rows: its state, its n positions' buffers.
struct TrattoInverso {
    PassoInverso* stato;
    double* bx;
    double* by;
    int32_t n;
};

// The positions of nt rows' parts through the identity map, as CoordinateInverse gives them row by
// row. Each row's L, P and T are stepped by their own additions, so the positions are the same;
// with AVX-512 eight rows are stepped side by side, which hides the latency of each addition. Every
// bx and by must have room for the largest n of the rows rounded up to a multiple of eight: the
// positions past a row's n are written but mean nothing.
void CoordinateInverseRighe(const TrattoInverso* tratti, int32_t nt, double dL, double dP, double dT, double e3,
                            double e10, CasoInversa caso, int32_t segnoRadice);

template <typename Mappa>
void CoordinateInverse(double* buffer, int32_t n, double L, double P, double T, double dL, double dP,
                       double dT, double e3, double e10, CasoInversa caso, int32_t segnoRadice, Mappa mappa) {
    PassoInverso stato{L, P, T};
    CoordinateInverse(buffer, buffer + n, n, stato, dL, dP, dT, e3, e10, caso, segnoRadice, mappa);
}

} // namespace img_dettaglio
