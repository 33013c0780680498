// The coordinate pass over several rows at once. A row's positions come from L, P and T stepped
// by one addition per pixel, so a row alone waits for each addition to finish before the next; rows
// are independent, so eight of them are stepped side by side in the lanes of one vector, each lane
// by the same operations in the same order as the row by row pass.
#include "cad/engine/raster/img_coordinate.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace img_dettaglio {
namespace {

void UnaRigaAllaVolta(const TrattoInverso* tratti, int32_t nt, double dL, double dP, double dT, double e3,
                      double e10, CasoInversa caso, int32_t segnoRadice) {
    for (int32_t r = 0; r < nt; ++r) {
        const TrattoInverso& t = tratti[r];
        CoordinateInverse(t.bx, t.by, t.n, *t.stato, dL, dP, dT, e3, e10, caso, segnoRadice, MappaIdentita{});
    }
}

#if defined(__x86_64__) && defined(__GNUC__)

#define IMG_RIGHE "avx512f"

// Turns the 8 x 8 matrix whose row k is v[k] into its transpose: afterwards v[r] holds lane r of
// every former row, in row order.
[[gnu::target(IMG_RIGHE)]] inline void Trasponi(__m512d (&v)[8]) {
    __m512d a[8], b[8];
    for (int i = 0; i < 8; i += 2) {
        a[i] = _mm512_unpacklo_pd(v[i], v[i + 1]);     // lanes 0 2 4 6 of rows i, i + 1 in turn
        a[i + 1] = _mm512_unpackhi_pd(v[i], v[i + 1]); // lanes 1 3 5 7
    }
    const __m512i basso = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
    const __m512i alto = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
    for (int i = 0; i < 8; i += 4)
        for (int j = 0; j < 2; ++j) {
            b[i + j] = _mm512_permutex2var_pd(a[i + j], basso, a[i + j + 2]);     // lanes j, 4 + j
            b[i + j + 2] = _mm512_permutex2var_pd(a[i + j], alto, a[i + j + 2]); // lanes 2 + j, 6 + j
        }
    // b[i] for i < 4 holds lanes (i, 4 + i) of rows 0-3, b[4 + i] the same of rows 4-7.
    for (int i = 0; i < 4; ++i) {
        v[i] = _mm512_shuffle_f64x2(b[i], b[4 + i], _MM_SHUFFLE(1, 0, 1, 0));
        v[i + 4] = _mm512_shuffle_f64x2(b[i], b[4 + i], _MM_SHUFFLE(3, 2, 3, 2));
    }
}

// Up to eight rows (g of them) in the lanes of one vector; Caso and Piu (the root's sign) as for
// CoordinateInverse. The positions go through registers eight pixels at a time and are turned
// into each row's eight before they are stored.
template <int Caso, bool Piu>
[[gnu::target(IMG_RIGHE)]] void OttoRighe(const TrattoInverso* tratti, int32_t g, double dL_, double dP_,
                                          double dT_, double e3_, double e10_) {
    // Lanes without a row start at L = 1 (no division by zero) and never step.
    alignas(64) double l[8] = {1, 1, 1, 1, 1, 1, 1, 1}, p[8] = {}, t[8] = {};
    alignas(64) int64_t n[8] = {};
    int32_t massimo = 0;
    for (int32_t j = 0; j < g; ++j) {
        l[j] = tratti[j].stato->L;
        p[j] = tratti[j].stato->P;
        t[j] = tratti[j].stato->T;
        n[j] = tratti[j].n;
        massimo = std::max(massimo, tratti[j].n);
    }
    __m512d L = _mm512_load_pd(l), P = _mm512_load_pd(p), T = _mm512_load_pd(t);
    const __m512i N = _mm512_load_si512(n);
    const __m512d dL = _mm512_set1_pd(dL_), dP = _mm512_set1_pd(dP_), dT = _mm512_set1_pd(dT_);
    const __m512d e3 = _mm512_set1_pd(e3_), e10 = _mm512_set1_pd(e10_);
    for (int32_t k0 = 0; k0 < massimo; k0 += 8) {
        __m512d x[8], y[8];
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            const __mmask8 attivi = _mm512_cmpgt_epi64_mask(N, _mm512_set1_epi64(k0 + i));
            if constexpr (Caso == 0) {
                // The discriminant L * L - P is never -0, so the greater of it and 0 is the same
                // number as fmax gives, a discriminant not a number included (0).
                const __m512d radice =
                    _mm512_sqrt_pd(_mm512_max_pd(_mm512_sub_pd(_mm512_mul_pd(L, L), P), _mm512_setzero_pd()));
                const __m512d s = Piu ? _mm512_add_pd(L, radice) : _mm512_sub_pd(L, radice);
                x[i] = _mm512_add_pd(e10, s);
                y[i] = _mm512_add_pd(T, _mm512_mul_pd(e3, s));
            } else if constexpr (Caso == 1) {
                x[i] = _mm512_add_pd(e10, _mm512_div_pd(P, L));
                y[i] = T;
            } else if constexpr (Caso == 2) {
                x[i] = P;
                y[i] = _mm512_add_pd(e10, _mm512_div_pd(T, L));
            } else {
                x[i] = P;
                y[i] = T;
            }
            // The row by row pass steps L in the first three cases only.
            if constexpr (Caso != 3) L = _mm512_mask_add_pd(L, attivi, L, dL);
            P = _mm512_mask_add_pd(P, attivi, P, dP);
            T = _mm512_mask_add_pd(T, attivi, T, dT);
        }
        Trasponi(x);
        Trasponi(y);
        for (int32_t j = 0; j < g; ++j)
            if (k0 < tratti[j].n) {
                _mm512_storeu_pd(tratti[j].bx + k0, x[j]);
                _mm512_storeu_pd(tratti[j].by + k0, y[j]);
            }
    }
    _mm512_store_pd(l, L);
    _mm512_store_pd(p, P);
    _mm512_store_pd(t, T);
    for (int32_t j = 0; j < g; ++j)
        *tratti[j].stato = {l[j], p[j], t[j]};
}

bool HaRighe() {
    static const bool ha = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }();
    return ha;
}

#endif

} // namespace

void CoordinateInverseRighe(const TrattoInverso* tratti, int32_t nt, double dL, double dP, double dT, double e3,
                            double e10, CasoInversa caso, int32_t segnoRadice) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (HaRighe()) {
        using Gruppo = void (*)(const TrattoInverso*, int32_t, double, double, double, double, double);
        const Gruppo gruppo = caso == 0   ? (segnoRadice != 0 ? &OttoRighe<0, true> : &OttoRighe<0, false>)
                              : caso == 1 ? &OttoRighe<1, false>
                              : caso == 2 ? &OttoRighe<2, false>
                                          : &OttoRighe<3, false>;
        for (int32_t r = 0; r < nt; r += 8)
            gruppo(tratti + r, std::min(8, nt - r), dL, dP, dT, e3, e10);
        return;
    }
#endif
    UnaRigaAllaVolta(tratti, nt, dL, dP, dT, e3, e10, caso, segnoRadice);
}

} // namespace img_dettaglio
