// Shared vocabulary of the image warp: channel codes, interpolation codes, status codes, the
// bilinear and affine maps between a source rectangle and a destination quadrangle with their
// inverses, the row spans and the kernel-table scheme.
//
// Images are addressed by a base pointer, a positive row step in bytes and a size in pixels.
// Pixel (x, y) of an interleaved image starts at base + y * step + x * samples * sampleBytes; a
// planar image is an array of three or four plane pointers sharing one step, pixel (x, y) of plane
// k at plane[k] + y * step + x * sampleBytes. Coordinates are pixel indices from 0 at the top-left,
// y growing downwards.
#pragma once

#include <cstddef>
#include <cstdint>

// Channel code: layout | sample kind << 3.
using CodiceCanali = int32_t;

inline constexpr int32_t kImgLayoutC1 = 0;  // one channel
inline constexpr int32_t kImgLayoutC3 = 1;  // three channels interleaved
inline constexpr int32_t kImgLayoutAC4 = 2; // four interleaved, the fourth left untouched
inline constexpr int32_t kImgLayoutP3 = 3;  // three planes
inline constexpr int32_t kImgLayoutC4 = 4;  // four channels interleaved
inline constexpr int32_t kImgLayoutP4 = 5;  // four planes
inline constexpr int32_t kImgNumeroLayout = 6;

inline constexpr int32_t kImgCampione8u = 0;  // 8-bit unsigned
inline constexpr int32_t kImgCampione32f = 1; // 32-bit float
inline constexpr int32_t kImgCampione16u = 2; // 16-bit unsigned
inline constexpr int32_t kImgNumeroCampioni = 3;

constexpr CodiceCanali ImgCodiceCanali(int32_t layout, int32_t campione) {
    return layout | campione << 3;
}
constexpr int32_t ImgLayout(CodiceCanali codice) {
    return codice & 7;
}
constexpr int32_t ImgTipoCampione(CodiceCanali codice) {
    return codice >> 3;
}

// Interpolation: the low 31 bits hold the mode; the top bit asks for the smooth-edge pass.
using ModoInterpolazione = int32_t;

inline constexpr int32_t kImgVicino = 1;  // nearest neighbour
inline constexpr int32_t kImgLineare = 2; // linear
inline constexpr int32_t kImgCubico = 4;  // cubic
inline constexpr int32_t kImgModoMask = 0x7fffffff;
inline constexpr ModoInterpolazione kImgBordiMorbidi = INT32_MIN; // bit 31

// Result of every warp routine that checks its arguments.
using StatoImg = int32_t;

inline constexpr StatoImg kImgOk = 0;
inline constexpr StatoImg kImgErrDimensione = -6;      // a width, height or origin out of range
inline constexpr StatoImg kImgErrMemoria = -9;         // a working buffer could not be allocated
inline constexpr StatoImg kImgErrPuntatore = -8;       // a required pointer is null
inline constexpr StatoImg kImgErrCanali = -13;         // channel code outside the kernel tables
inline constexpr StatoImg kImgErrPasso = -14;          // a row step is not positive
inline constexpr StatoImg kImgErrModo = -22;           // interpolation mode not 1, 2 or 4
inline constexpr StatoImg kImgErrCoefficienti = -56;   // coefficients give no usable quadrangle
inline constexpr StatoImg kImgErrRegionePiccola = -57; // clipped source region below 2 x 2
inline constexpr StatoImg kImgErrQuadrangolo = -58;    // destination quadrangle unusable
inline constexpr StatoImg kImgFuoriSorgente = 29;      // region outside the source: nothing drawn
inline constexpr StatoImg kImgFuoriDestinazione = 30;  // nothing of the destination covered

// Results of the quadrangle test besides the orientation 1 or 0.
inline constexpr int32_t kImgQuadNonConvesso = -4;
inline constexpr int32_t kImgQuadDegenere = -5;

// Source (x, y) to destination: X = c0*x*y + c1*x + c2*y + c3, Y = c4*x*y + c5*x + c6*y + c7.
struct CoefficientiBilineari {
    double c[8];
};
static_assert(sizeof(CoefficientiBilineari) == 64);

// X = a0*x + a1*y + a2, Y = a3*x + a4*y + a5: the bilinear coefficients c1, c2, c3, c5, c6, c7.
struct CoefficientiAffini {
    double a[6];
};
static_assert(sizeof(CoefficientiAffini) == 48);

struct PuntoImg {
    double x;
    double y;
};

// Images of the source rectangle's corners (x0, y0), (x1, y0), (x1, y1), (x0, y1), in that order.
struct Quadrangolo {
    PuntoImg p[4];
};
static_assert(sizeof(Quadrangolo) == 64);

// Inverse of a bilinear map. For a destination pixel (X, Y): L = e0*X + e1*Y + e2,
// P = e4*X + e6*Y + e8, T = e5*X + e7*Y + e9; the source point follows by CasoInversa:
// 0: s = L +/- sqrt(L*L - P) (root sign 1: +), x = e10 + s, y = T + e3*s
// 1: x = e10 + P / L, y = T    2: x = P, y = e10 + T / L    3: x = P, y = T
struct InversaBilineare {
    double e[11];
};
static_assert(sizeof(InversaBilineare) == 88);

using CasoInversa = int32_t;

// Source x = i0*X + i1*Y + i2, source y = i3*X + i4*Y + i5.
struct InversaAffine {
    double i[6];
};
static_assert(sizeof(InversaAffine) == 48);

// First and last destination column of one row, inclusive; empty when last < first.
struct SpanRiga {
    int32_t primo;
    int32_t ultimo;
};
static_assert(sizeof(SpanRiga) == 8 && offsetof(SpanRiga, ultimo) == 4);

// Kernel tables: 56 entries, entry 3 * (layout + 6 * sample kind) + mode / 2 for the modes 1, 2
// and 4; entries 54 and 55 are empty.
inline constexpr int32_t kImgVociTabella = 56;
template <typename Kernel> using TabellaKernelWarp = Kernel[kImgVociTabella];

constexpr int32_t ImgVoceTabella(CodiceCanali codice, int32_t modo) {
    return 3 * (ImgLayout(codice) + kImgNumeroLayout * ImgTipoCampione(codice)) + modo / 2;
}

// Whether a channel code names a filled table entry (layout 0-5, sample kind 0-2).
constexpr bool ImgCodiceValido(CodiceCanali codice) {
    return codice >= 0 && ImgLayout(codice) < kImgNumeroLayout &&
           ImgTipoCampione(codice) < kImgNumeroCampioni;
}

// The 54 kernel members of every table in table order (sample kind, then layout, then mode):
// X(kind suffix, layout suffix, sample type, layout, mode name, mode).
#define IMG_KERNEL_MODI(X, K, T, LN, L)                                                                      \
    X(K, LN, T, L, Vicino, 1) X(K, LN, T, L, Lineare, 2) X(K, LN, T, L, Cubico, 4)
#define IMG_KERNEL_LAYOUT(X, K, T)                                                                           \
    IMG_KERNEL_MODI(X, K, T, C1, 0)                                                                          \
    IMG_KERNEL_MODI(X, K, T, C3, 1)                                                                          \
    IMG_KERNEL_MODI(X, K, T, AC4, 2)                                                                         \
    IMG_KERNEL_MODI(X, K, T, P3, 3) IMG_KERNEL_MODI(X, K, T, C4, 4) IMG_KERNEL_MODI(X, K, T, P4, 5)
#define IMG_KERNEL_MEMBRI(X)                                                                                 \
    IMG_KERNEL_LAYOUT(X, 8u, uint8_t) IMG_KERNEL_LAYOUT(X, 32f, float) IMG_KERNEL_LAYOUT(X, 16u, uint16_t)
