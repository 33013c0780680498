// Row samplers for 8-bit three- and four-sample pixels. Each pixel's channels are converted to
// doubles side by side and go through exactly the operations of the per-pixel rules, in the same
// order and with the same roundings (two lanes with the base instruction set, four with AVX2,
// eight - two pixels - with AVX-512, never fused multiply-adds: the build keeps the compiler from
// fusing them here), so the stored bytes do not change; only the work per pixel does.
//
// Linear: a base the rule would hold to the image (or a position off the map) is handed back to
// the per-pixel rule. Cubic: the window start is the rule's own, so every pixel is done here.
// Reads never pass the source's last pixel: a three-sample pixel read as four bytes needs one
// more column to its right, and the cubic window row of three-sample pixels is read as 8 + 4 bytes
// (as 16 where the window starts at least five columns before the last).
#include "cad/engine/raster/img_sampling_8u.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "cad/engine/raster/img_sampling.h"
#include "cad/engine/raster/img_sampling_8u_singola.h"
#include "cad/engine/raster/img_types.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace img_dettaglio {
namespace {

uint32_t Carica4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The linear base of one axis when the rule would take it as it is: false when the rule holds it
// (or the position is off the map), or when a read would need the column after it.
inline bool BaseInterna(double x, int32_t limite, int32_t& i, double& f) {
    i = _mm_cvttsd_si32(_mm_set_sd(x + 1e-7));
    if (uint32_t(i) >= uint32_t(limite)) return false;
    f = x - i;
    return true;
}

// Positions lie along a slanted line through the source, which the hardware does not foresee:
// the rows a pixel some way ahead will read are fetched while this one is worked.
constexpr int32_t kAvanti = 12;

template <int Cs, int Righe>
inline void Anticipa(const uint8_t* s, ptrdiff_t passo, const double* xs, const double* ys, int32_t k,
                     int32_t n) {
    if (k + kAvanti >= n) return;
    // A prefetch never faults; the address is only worked out as an integer, whatever the position.
    const int32_t x = _mm_cvttsd_si32(_mm_set_sd(xs[k + kAvanti]));
    const int32_t y = _mm_cvttsd_si32(_mm_set_sd(ys[k + kAvanti])) - (Righe > 2 ? 1 : 0);
    uintptr_t p = reinterpret_cast<uintptr_t>(s) + uintptr_t(ptrdiff_t(y) * passo + ptrdiff_t(x) * Cs);
    for (int r = 0; r < Righe; ++r, p += uintptr_t(passo))
        _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
}

// Cubic weights of both axes at once: lane 0 for x, lane 1 for y. The window start is the rule's.
struct PesiXY {
    __m128d w[4];
};

inline PesiXY PesiCubiciXY(double x, double y, int32_t wx, int32_t wy) {
    const __m128d xy = _mm_set_pd(y, x);
    const __m128d inizio = _mm_cvtepi32_pd(_mm_set_epi32(0, 0, wy, wx));
    // The fraction is handed over in single precision, as the rule does.
    const __m128d t = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_sub_pd(_mm_sub_pd(xy, _mm_set1_pd(1.0)), inizio)));
    const __m128d t2 = _mm_mul_pd(t, t);
    const __m128d t3 = _mm_mul_pd(t2, t);
    const __m128d meno = _mm_xor_pd(t, _mm_set1_pd(-0.0));
    const __m128d mezzo = _mm_set1_pd(0.5);
    const __m128d t2m = _mm_mul_pd(t2, mezzo);
    const __m128d t3m = _mm_mul_pd(t3, mezzo);
    const __m128d t3s = _mm_div_pd(t3, _mm_set1_pd(6.0));
    PesiXY p;
    const __m128d terzo = _mm_div_pd(meno, _mm_set1_pd(3.0));
    p.w[0] = _mm_sub_pd(_mm_add_pd(terzo, t2m), t3s);
    p.w[1] = _mm_add_pd(_mm_sub_pd(_mm_sub_pd(_mm_set1_pd(1.0), _mm_mul_pd(t, mezzo)), t2), t3m);
    p.w[2] = _mm_sub_pd(_mm_add_pd(t, t2m), t3m);
    // A sixth of -t is half its third, to the last bit (halving is exact), one division less.
    p.w[3] = _mm_add_pd(_mm_mul_pd(terzo, mezzo), t3s);
    return p;
}

// One row of the cubic window, 4 pixels of Cs samples from q, without reading past the last.
template <int Cs> __m128i RigaFinestra(const uint8_t* q) {
    if constexpr (Cs == 4)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    else
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)),
                                  _mm_cvtsi32_si128(int(Carica4(q + 8))));
}

// ---------------------------------------------------------------------------------------------
// Base instruction set: the four channels as two pairs of doubles.

struct Coppie {
    __m128d basso, alto; // channels 0-1 and 2-3
};

inline Coppie Espandi(__m128i byte) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i interi = _mm_unpacklo_epi16(_mm_unpacklo_epi8(byte, zero), zero);
    return {_mm_cvtepi32_pd(interi), _mm_cvtepi32_pd(_mm_shuffle_epi32(interi, _MM_SHUFFLE(3, 2, 3, 2)))};
}

// Low byte of each of the four truncated values (the rules store the low bits).
inline uint32_t Byte(__m128d basso, __m128d alto) {
    __m128i v = _mm_unpacklo_epi64(_mm_cvttpd_epi32(basso), _mm_cvttpd_epi32(alto));
    v = _mm_and_si128(v, _mm_set1_epi32(0xff));
    v = _mm_packs_epi32(v, v);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}

template <int Cs, int Canali>
int32_t LineareSSE2(const uint8_t* s, ptrdiff_t passo, uint8_t* d, const double* xs, const double* ys,
                    int32_t n, int32_t W, int32_t H) {
    const int32_t limiteX = Cs == 3 ? W - 1 : W;
    const __m128d mezzo = _mm_set1_pd(0.5);
    for (int32_t k = 0; k < n; ++k) {
        int32_t ix, iy;
        double fx, fy;
        if (!BaseInterna(xs[k], limiteX, ix, fx) || !BaseInterna(ys[k], H, iy, fy)) return k;
        const uint8_t* p = s + ptrdiff_t(iy) * passo + ptrdiff_t(ix) * Cs;
        const Coppie p00 = Espandi(_mm_cvtsi32_si128(int(Carica4(p))));
        const Coppie p10 = Espandi(_mm_cvtsi32_si128(int(Carica4(p + Cs))));
        const Coppie p01 = Espandi(_mm_cvtsi32_si128(int(Carica4(p + passo))));
        const Coppie p11 = Espandi(_mm_cvtsi32_si128(int(Carica4(p + passo + Cs))));
        const __m128d vx = _mm_set1_pd(fx), vy = _mm_set1_pd(fy);
        auto lerp = [](__m128d a, __m128d b, __m128d f) {
            return _mm_add_pd(a, _mm_mul_pd(f, _mm_sub_pd(b, a)));
        };
        const __m128d sopra0 = lerp(p00.basso, p10.basso, vx), sopra1 = lerp(p00.alto, p10.alto, vx);
        const __m128d sotto0 = lerp(p01.basso, p11.basso, vx), sotto1 = lerp(p01.alto, p11.alto, vx);
        const __m128d v0 = _mm_add_pd(lerp(sopra0, sotto0, vy), mezzo);
        const __m128d v1 = _mm_add_pd(lerp(sopra1, sotto1, vy), mezzo);
        MemorizzaPixel<Canali>(d + ptrdiff_t(k) * Cs, Byte(v0, v1));
    }
    return n;
}

// Samples of window pixel K of a window row, as two pairs of doubles.
template <int Cs, int K> inline Coppie PixelFinestra(__m128i riga) {
    return Espandi(_mm_srli_si128(riga, Cs * K));
}

template <int Cs, int Canali>
int32_t CubicaSSE2(const uint8_t* s, ptrdiff_t passo, uint8_t* d, const double* xs, const double* ys,
                   int32_t n, int32_t W, int32_t H) {
    const __m128d zero = _mm_setzero_pd();
    const __m128d massimo = _mm_set1_pd(255.0);
    for (int32_t k = 0; k < n; ++k) {
        Anticipa<Cs, 4>(s, passo, xs, ys, k, n);
        const double x = xs[k], y = ys[k];
        const int32_t wx = InizioFinestra(x, W);
        const int32_t wy = InizioFinestra(y, H);
        const PesiXY p = PesiCubiciXY(x, y, wx, wy);
        __m128d px[4], py[4];
        for (int j = 0; j < 4; ++j) {
            px[j] = _mm_unpacklo_pd(p.w[j], p.w[j]);
            py[j] = _mm_unpackhi_pd(p.w[j], p.w[j]);
        }
        const uint8_t* q = s + ptrdiff_t(wy) * passo + ptrdiff_t(wx) * Cs;
        __m128d somma0 = zero, somma1 = zero;
        for (int r = 0; r < 4; ++r, q += passo) {
            const __m128i riga = RigaFinestra<Cs>(q);
            const Coppie a = PixelFinestra<Cs, 0>(riga), b = PixelFinestra<Cs, 1>(riga);
            const Coppie c = PixelFinestra<Cs, 2>(riga), e = PixelFinestra<Cs, 3>(riga);
            __m128d s0 = _mm_add_pd(_mm_mul_pd(px[0], a.basso), _mm_mul_pd(px[1], b.basso));
            __m128d s1 = _mm_add_pd(_mm_mul_pd(px[0], a.alto), _mm_mul_pd(px[1], b.alto));
            s0 = _mm_add_pd(_mm_add_pd(s0, _mm_mul_pd(px[2], c.basso)), _mm_mul_pd(px[3], e.basso));
            s1 = _mm_add_pd(_mm_add_pd(s1, _mm_mul_pd(px[2], c.alto)), _mm_mul_pd(px[3], e.alto));
            somma0 = _mm_add_pd(somma0, _mm_mul_pd(py[r], s0));
            somma1 = _mm_add_pd(somma1, _mm_mul_pd(py[r], s1));
        }
        // Held to 0 .. 255 in this operand order so that a value that is not a number stays one
        // and stores 0, as the rule does.
        const __m128d mezzo = _mm_set1_pd(0.5);
        somma0 = _mm_add_pd(_mm_max_pd(zero, _mm_min_pd(massimo, somma0)), mezzo);
        somma1 = _mm_add_pd(_mm_max_pd(zero, _mm_min_pd(massimo, somma1)), mezzo);
        MemorizzaPixel<Canali>(d + ptrdiff_t(k) * Cs, Byte(somma0, somma1));
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// AVX2: the four channels of a pixel in one vector of four doubles; the positions, bases,
// fractions and weights of four pixels at a time.

[[gnu::target("avx2")]] inline __m256d Espandi4(__m128i byte) {
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(byte));
}

// The samples of the pixel at p (Cs bytes, read as four).
[[gnu::target("avx2")]] inline __m256d Campioni4(const uint8_t* p) {
    return Espandi4(_mm_cvtsi32_si128(int(Carica4(p))));
}

// The samples of the pixel at p + 9, the last of a three-sample window row, read as the four
// bytes from p + 8 so that nothing past the row's last byte is read.
[[gnu::target("avx2")]] inline __m256d CampioniUltimo3(const uint8_t* p) {
    return _mm256_cvtepi32_pd(_mm_srli_si128(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(Carica4(p + 8)))), 4));
}

[[gnu::target("avx2")]] inline uint32_t Byte4(__m256d v) {
    const __m128i interi = _mm256_cvttpd_epi32(v);
    const __m128i bassi = _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    return uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi8(interi, bassi)));
}

// Lanes with 0 <= i < limite (limite >= 0).
[[gnu::target("avx2")]] inline __m128i Dentro(__m128i i, __m128i limite) {
    return _mm_andnot_si128(_mm_cmpgt_epi32(_mm_setzero_si128(), i), _mm_cmpgt_epi32(limite, i));
}

template <int Cs, int Canali>
[[gnu::target("avx2")]] inline void PixelLineare(const uint8_t* s, ptrdiff_t passo, uint8_t* d, int32_t ix,
                                                 int32_t iy, __m256d vx, __m256d vy) {
    const uint8_t* p = s + ptrdiff_t(iy) * passo + ptrdiff_t(ix) * Cs;
    const __m256d p00 = Campioni4(p);
    const __m256d p10 = Campioni4(p + Cs);
    const __m256d p01 = Campioni4(p + passo);
    const __m256d p11 = Campioni4(p + passo + Cs);
    const __m256d sopra = _mm256_add_pd(p00, _mm256_mul_pd(vx, _mm256_sub_pd(p10, p00)));
    const __m256d sotto = _mm256_add_pd(p01, _mm256_mul_pd(vx, _mm256_sub_pd(p11, p01)));
    const __m256d v = _mm256_add_pd(sopra, _mm256_mul_pd(vy, _mm256_sub_pd(sotto, sopra)));
    MemorizzaPixel<Canali>(d, Byte4(_mm256_add_pd(v, _mm256_set1_pd(0.5))));
}

template <int Cs, int Canali>
[[gnu::target("avx2")]] int32_t LineareAVX2(const uint8_t* s, ptrdiff_t passo, uint8_t* d, const double* xs,
                                            const double* ys, int32_t n, int32_t W, int32_t H) {
    const int32_t limiteX = Cs == 3 ? W - 1 : W;
    const __m128i limX = _mm_set1_epi32(limiteX), limY = _mm_set1_epi32(H);
    const __m256d scarto = _mm256_set1_pd(1e-7);
    alignas(32) double fx[4], fy[4];
    alignas(16) int32_t ix[4], iy[4];
    int32_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256d x = _mm256_loadu_pd(xs + k), y = _mm256_loadu_pd(ys + k);
        const __m128i jx = _mm256_cvttpd_epi32(_mm256_add_pd(x, scarto));
        const __m128i jy = _mm256_cvttpd_epi32(_mm256_add_pd(y, scarto));
        // A base the rule holds, or a position off the map: these four go one by one.
        if (_mm_movemask_epi8(_mm_and_si128(Dentro(jx, limX), Dentro(jy, limY))) != 0xffff) break;
        _mm256_store_pd(fx, _mm256_sub_pd(x, _mm256_cvtepi32_pd(jx)));
        _mm256_store_pd(fy, _mm256_sub_pd(y, _mm256_cvtepi32_pd(jy)));
        _mm_store_si128(reinterpret_cast<__m128i*>(ix), jx);
        _mm_store_si128(reinterpret_cast<__m128i*>(iy), jy);
        for (int j = 0; j < 4; ++j)
            PixelLineare<Cs, Canali>(s, passo, d + ptrdiff_t(k + j) * Cs, ix[j], iy[j],
                                     _mm256_broadcast_sd(fx + j), _mm256_broadcast_sd(fy + j));
    }
    for (; k < n; ++k) {
        int32_t jx, jy;
        double gx, gy;
        if (!BaseInterna(xs[k], limiteX, jx, gx) || !BaseInterna(ys[k], H, jy, gy)) return k;
        PixelLineare<Cs, Canali>(s, passo, d + ptrdiff_t(k) * Cs, jx, jy, _mm256_set1_pd(gx),
                                 _mm256_set1_pd(gy));
    }
    return n;
}

// Cubic weights of four positions along one axis, from their window starts: w[j] lane k is weight
// j of position k.
[[gnu::target("avx2")]] inline void PesiCubici4(__m256d x, __m128i inizio, __m256d w[4]) {
    // The fraction is handed over in single precision, as the rule does.
    const __m256d t = _mm256_cvtps_pd(
        _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_sub_pd(x, _mm256_set1_pd(1.0)), _mm256_cvtepi32_pd(inizio))));
    const __m256d t2 = _mm256_mul_pd(t, t);
    const __m256d t3 = _mm256_mul_pd(t2, t);
    const __m256d meno = _mm256_xor_pd(t, _mm256_set1_pd(-0.0));
    const __m256d mezzo = _mm256_set1_pd(0.5);
    const __m256d t2m = _mm256_mul_pd(t2, mezzo);
    const __m256d t3m = _mm256_mul_pd(t3, mezzo);
    const __m256d t3s = _mm256_div_pd(t3, _mm256_set1_pd(6.0));
    const __m256d terzo = _mm256_div_pd(meno, _mm256_set1_pd(3.0));
    w[0] = _mm256_sub_pd(_mm256_add_pd(terzo, t2m), t3s);
    w[1] = _mm256_add_pd(_mm256_sub_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(t, mezzo)), t2), t3m);
    w[2] = _mm256_sub_pd(_mm256_add_pd(t, t2m), t3m);
    // A sixth of -t is half its third, to the last bit (halving is exact), one division less.
    w[3] = _mm256_add_pd(_mm256_mul_pd(terzo, mezzo), t3s);
}

// Window starts of four positions along one axis (ultimo = last column or row). Truncation by the
// vector unit matches the rule's for every position below 2^31 in size; the others (and values
// that are not numbers) take the rule's own function.
[[gnu::target("avx2")]] inline __m128i Inizi4(__m256d x, const double* xs, int32_t ultimo) {
    const __m128i i = _mm256_cvttpd_epi32(_mm256_add_pd(x, _mm256_set1_pd(1e-7)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(i, _mm_set1_epi32(INT32_MIN))) == 0) {
        const __m128i uno = _mm_set1_epi32(1);
        return _mm_sub_epi32(_mm_min_epi32(_mm_max_epi32(i, uno), _mm_set1_epi32(ultimo - 2)), uno);
    }
    return _mm_setr_epi32(InizioFinestra(xs[0], ultimo), InizioFinestra(xs[1], ultimo),
                          InizioFinestra(xs[2], ultimo), InizioFinestra(xs[3], ultimo));
}

template <int Cs, int Canali>
[[gnu::target("avx2")]] inline void PixelCubico(const uint8_t* q, ptrdiff_t passo, uint8_t* d,
                                                const double (*px)[4], const double (*py)[4], int j) {
    const __m256d w0 = _mm256_broadcast_sd(&px[0][j]), w1 = _mm256_broadcast_sd(&px[1][j]);
    const __m256d w2 = _mm256_broadcast_sd(&px[2][j]), w3 = _mm256_broadcast_sd(&px[3][j]);
    __m256d somma = _mm256_setzero_pd();
    for (int r = 0; r < 4; ++r, q += passo) {
        const __m256d ultimo = Cs == 3 ? CampioniUltimo3(q) : Campioni4(q + 3 * Cs);
        __m256d sr = _mm256_add_pd(_mm256_mul_pd(w0, Campioni4(q)), _mm256_mul_pd(w1, Campioni4(q + Cs)));
        sr = _mm256_add_pd(sr, _mm256_mul_pd(w2, Campioni4(q + 2 * Cs)));
        sr = _mm256_add_pd(sr, _mm256_mul_pd(w3, ultimo));
        somma = _mm256_add_pd(somma, _mm256_mul_pd(_mm256_broadcast_sd(&py[r][j]), sr));
    }
    // Held to 0 .. 255 in this operand order so that a value that is not a number stays one and
    // stores 0, as the rule does.
    somma = _mm256_min_pd(_mm256_set1_pd(255.0), somma);
    somma = _mm256_max_pd(_mm256_setzero_pd(), somma);
    MemorizzaPixel<Canali>(d, Byte4(_mm256_add_pd(somma, _mm256_set1_pd(0.5))));
}

// The m <= N positions of a row from k on, the last few padded with the first so that N are
// always worked: the row's own where N remain, else copies in cx and cy.
template <int N>
inline void Posizioni(const double* xs, const double* ys, int32_t k, int32_t m, double* cx, double* cy,
                      const double*& gx, const double*& gy) {
    gx = xs + k, gy = ys + k;
    if (m == N) return;
    for (int j = 0; j < N; ++j) {
        cx[j] = xs[k + (j < m ? j : 0)];
        cy[j] = ys[k + (j < m ? j : 0)];
    }
    gx = cx, gy = cy;
}

template <int Cs, int Canali>
[[gnu::target("avx2")]] int32_t CubicaAVX2(const uint8_t* s, ptrdiff_t passo, uint8_t* d, const double* xs,
                                           const double* ys, int32_t n, int32_t W, int32_t H) {
    alignas(32) double px[4][4], py[4][4];
    alignas(16) int32_t wx[4], wy[4];
    for (int32_t k = 0; k < n; k += 4) {
        const int32_t m = std::min(4, n - k);
        alignas(32) double cx[4], cy[4];
        const double *gx, *gy;
        Posizioni<4>(xs, ys, k, m, cx, cy, gx, gy);
        const __m256d x = _mm256_loadu_pd(gx), y = _mm256_loadu_pd(gy);
        const __m128i ix = Inizi4(x, gx, W), iy = Inizi4(y, gy, H);
        __m256d w[4];
        PesiCubici4(x, ix, w);
        for (int j = 0; j < 4; ++j)
            _mm256_store_pd(px[j], w[j]);
        PesiCubici4(y, iy, w);
        for (int j = 0; j < 4; ++j)
            _mm256_store_pd(py[j], w[j]);
        _mm_store_si128(reinterpret_cast<__m128i*>(wx), ix);
        _mm_store_si128(reinterpret_cast<__m128i*>(wy), iy);
        Anticipa<Cs, 4>(s, passo, xs, ys, k, n);
        for (int j = 0; j < m; ++j)
            PixelCubico<Cs, Canali>(s + ptrdiff_t(wy[j]) * passo + ptrdiff_t(wx[j]) * Cs, passo,
                                    d + ptrdiff_t(k + j) * Cs, px, py, j);
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// AVX-512: two pixels side by side in one vector of eight doubles (lanes 0-3 the first pixel's
// channels, 4-7 the second's), so each instruction does the work of two AVX2 ones. The samples
// are turned into doubles by one byte shuffle each (no conversion instruction) within 128-bit
// lanes, so that the foundation, byte and vector-length extensions suffice. Linear bases and
// fractions, cubic window starts and weights are worked eight positions at a time, and then spread
// pair by pair.

#define IMG_AVX512 "avx512f,avx512vl,avx512bw"

// Lane j of w in the low half and lane j + 1 in the high half, each repeated four times.
[[gnu::target(IMG_AVX512)]] inline __m512d Coppia8(__m512d w, int j) {
    return _mm512_permutexvar_pd(_mm512_setr_epi64(j, j, j, j, j + 1, j + 1, j + 1, j + 1), w);
}

// Stores the low byte of each truncated value of the pair: both pixels, or the first alone.
template <int Cs, int Canali>
[[gnu::target(IMG_AVX512)]] inline void MemorizzaCoppia(uint8_t* d, __m512d v, bool entrambi) {
    __m128i byte = _mm256_cvtepi32_epi8(_mm512_cvttpd_epi32(v));
    __mmask16 maschera;
    if constexpr (Cs == 3) {
        byte =
            _mm_shuffle_epi8(byte, _mm_setr_epi8(0, 1, 2, 4, 5, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
        maschera = entrambi ? 0x3f : 0x07;
    } else if constexpr (Canali == 3) {
        maschera = entrambi ? 0x77 : 0x07; // the fourth sample is left alone
    } else {
        maschera = entrambi ? 0xff : 0x0f;
    }
    _mm_mask_storeu_epi8(d, maschera, byte);
}

// The pixel at byte Scarto of righe's sixteen-byte lanes as doubles 2^52 + sample, the first
// pixel's from lanes 0 and 1 in the low half, the second's from lanes 2 and 3 in the high half
// (each pixel's bytes stand in both of its lanes, as Affianca and Coppia8u leave them): one byte
// shuffle within each lane puts every sample under the exponent of 2^52, which the other bytes
// keep. Taking 2^52 away again gives the sample exactly, and so does the difference of two such
// values; a three-sample pixel's fourth lane is 0.
template <int Cs, int Scarto> [[gnu::target(IMG_AVX512)]] inline __m512d Spostati(__m512i righe) {
    constexpr auto c = [](int canale) { return canale < Cs ? int64_t(Scarto + canale) : int64_t(0x80); };
    const __m512i indice = _mm512_setr_epi64(c(0), c(1), c(2), c(3), c(0), c(1), c(2), c(3));
    const __m512i esponente = _mm512_set1_epi64(0x4330000000000000);
    return _mm512_castsi512_pd(_mm512_mask_shuffle_epi8(esponente, 0x0101010101010101ULL, righe, indice));
}

[[gnu::target(IMG_AVX512)]] inline __m512d Togli252(__m512d v) {
    return _mm512_sub_pd(v, _mm512_set1_pd(4503599627370496.0));
}

// Sixteen bytes from a in lanes 0 and 1, sixteen from b in lanes 2 and 3.
[[gnu::target(IMG_AVX512)]] inline __m512i Affianca(__m128i a, __m128i b) {
    return _mm512_mask_blend_epi64(0xf0, _mm512_broadcast_i32x4(a), _mm512_broadcast_i32x4(b));
}

// The eight bytes at a in every 64-bit lane of the low half, those at b in the high half.
[[gnu::target(IMG_AVX512)]] inline __m512i Coppia8u(const uint8_t* a, const uint8_t* b) {
    int64_t u, v;
    std::memcpy(&u, a, 8);
    std::memcpy(&v, b, 8);
    return _mm512_mask_blend_epi64(0xf0, _mm512_set1_epi64(u), _mm512_set1_epi64(v));
}

// Stores the low byte of each truncated value of two pairs, four pixels.
template <int Cs, int Canali>
[[gnu::target(IMG_AVX512)]] inline void MemorizzaQuattro(uint8_t* d, __m512d a, __m512d b) {
    const __m512i interi =
        _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(a)), _mm512_cvttpd_epi32(b), 1);
    __m128i byte = _mm512_cvtepi32_epi8(interi);
    if constexpr (Cs == 3) {
        byte = _mm_shuffle_epi8(byte, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
        _mm_mask_storeu_epi8(d, 0x0fff, byte);
    } else if constexpr (Canali == 3) {
        _mm_mask_storeu_epi8(d, 0x7777, byte); // the fourth sample is left alone
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), byte);
    }
}

// Two pixels of the linear rule, before truncation; p and q point at the base pixels of the first
// and the second.
template <int Cs>
[[gnu::target(IMG_AVX512)]] inline __m512d CoppiaLineare(const uint8_t* p, const uint8_t* q, ptrdiff_t passo,
                                                         __m512d vx, __m512d vy) {
    // Each pixel's eight bytes from its base row, and from the row below.
    const __m512i sopra8 = Coppia8u(p, q), sotto8 = Coppia8u(p + passo, q + passo);
    const __m512d b00 = Spostati<Cs, 0>(sopra8), b10 = Spostati<Cs, Cs>(sopra8);
    const __m512d b01 = Spostati<Cs, 0>(sotto8), b11 = Spostati<Cs, Cs>(sotto8);
    const __m512d p00 = Togli252(b00), p01 = Togli252(b01);
    const __m512d sopra = _mm512_add_pd(p00, _mm512_mul_pd(vx, _mm512_sub_pd(b10, b00)));
    const __m512d sotto = _mm512_add_pd(p01, _mm512_mul_pd(vx, _mm512_sub_pd(b11, b01)));
    const __m512d v = _mm512_add_pd(sopra, _mm512_mul_pd(vy, _mm512_sub_pd(sotto, sopra)));
    return _mm512_add_pd(v, _mm512_set1_pd(0.5));
}

template <int Cs, int Canali>
[[gnu::target(IMG_AVX512)]] int32_t LineareAVX512(const uint8_t* s, ptrdiff_t passo, uint8_t* d,
                                                  const double* xs, const double* ys, int32_t n, int32_t W,
                                                  int32_t H) {
    const int32_t limiteX = Cs == 3 ? W - 1 : W;
    const __m256i limX = _mm256_set1_epi32(limiteX), limY = _mm256_set1_epi32(H);
    const __m512d scarto = _mm512_set1_pd(1e-7);
    // The byte offsets of the bases are worked out in the vector unit, which multiplies 32-bit
    // factors only; a wider row step leaves every pixel to the loop below.
    const bool passoCorto = passo == ptrdiff_t(int32_t(passo));
    alignas(64) int64_t scarti[8];
    int32_t k = 0;
    for (; passoCorto && k + 8 <= n; k += 8) {
        const __m512d x = _mm512_loadu_pd(xs + k), y = _mm512_loadu_pd(ys + k);
        const __m256i jx = _mm512_cvttpd_epi32(_mm512_add_pd(x, scarto));
        const __m256i jy = _mm512_cvttpd_epi32(_mm512_add_pd(y, scarto));
        // A base the rule holds, or a position off the map: these eight go one by one.
        const __m256i zero = _mm256_setzero_si256();
        const __m256i fuori = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(zero, jx), _mm256_cmpgt_epi32(zero, jy)),
            _mm256_or_si256(_mm256_cmpgt_epi32(jx, _mm256_sub_epi32(limX, _mm256_set1_epi32(1))),
                            _mm256_cmpgt_epi32(jy, _mm256_sub_epi32(limY, _mm256_set1_epi32(1)))));
        if (!_mm256_testz_si256(fuori, fuori)) break;
        const __m512d fx = _mm512_sub_pd(x, _mm512_cvtepi32_pd(jx));
        const __m512d fy = _mm512_sub_pd(y, _mm512_cvtepi32_pd(jy));
        const __m512i colonne = _mm512_cvtepi32_epi64(jx);
        const __m512i righe = _mm512_mul_epi32(_mm512_cvtepi32_epi64(jy), _mm512_set1_epi64(passo));
        const __m512i byte = Cs == 4 ? _mm512_slli_epi64(colonne, 2)
                                     : _mm512_add_epi64(colonne, _mm512_slli_epi64(colonne, 1));
        _mm512_store_si512(scarti, _mm512_add_epi64(righe, byte));
#pragma GCC unroll 2
        for (int j = 0; j < 8; j += 4) {
            const __m512d a =
                CoppiaLineare<Cs>(s + scarti[j], s + scarti[j + 1], passo, Coppia8(fx, j), Coppia8(fy, j));
            const __m512d b = CoppiaLineare<Cs>(s + scarti[j + 2], s + scarti[j + 3], passo,
                                                Coppia8(fx, j + 2), Coppia8(fy, j + 2));
            MemorizzaQuattro<Cs, Canali>(d + ptrdiff_t(k + j) * Cs, a, b);
        }
    }
    for (; k < n; ++k) {
        int32_t jx, jy;
        double gx, gy;
        if (!BaseInterna(xs[k], limiteX, jx, gx) || !BaseInterna(ys[k], H, jy, gy)) return k;
        PixelLineare<Cs, Canali>(s, passo, d + ptrdiff_t(k) * Cs, jx, jy, _mm256_set1_pd(gx),
                                 _mm256_set1_pd(gy));
    }
    return n;
}

// Two pixels of the cubic rule from their windows at p and q, weights spread by Coppia. Largo:
// sixteen bytes may be read from each window row (for three-sample pixels, four past the window).
template <int Cs, int Canali, bool Largo>
[[gnu::target(IMG_AVX512)]] inline void CoppiaCubica(const uint8_t* p, const uint8_t* q, ptrdiff_t passo,
                                                     uint8_t* d, const __m512d px[4], const __m512d py[4],
                                                     bool entrambi) {
    __m512d somma;
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r, p += passo, q += passo) {
        const __m512i righe = Largo ? Affianca(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)))
                                    : Affianca(RigaFinestra<Cs>(p), RigaFinestra<Cs>(q));
        const __m512d a = Togli252(Spostati<Cs, 0>(righe)), b = Togli252(Spostati<Cs, Cs>(righe));
        const __m512d c = Togli252(Spostati<Cs, 2 * Cs>(righe)), e = Togli252(Spostati<Cs, 3 * Cs>(righe));
        __m512d sr = _mm512_add_pd(_mm512_mul_pd(px[0], a), _mm512_mul_pd(px[1], b));
        sr = _mm512_add_pd(sr, _mm512_mul_pd(px[2], c));
        sr = _mm512_add_pd(sr, _mm512_mul_pd(px[3], e));
        // The rule starts its sum from 0: adding the first row's term to 0 could only turn -0 into
        // +0, which the hold below and the added half make the same byte.
        somma = r == 0 ? _mm512_mul_pd(py[0], sr) : _mm512_add_pd(somma, _mm512_mul_pd(py[r], sr));
    }
    // Held to 0 .. 255 in this operand order so that a value that is not a number stays one and
    // stores 0, as the rule does.
    somma = _mm512_min_pd(_mm512_set1_pd(255.0), somma);
    somma = _mm512_max_pd(_mm512_setzero_pd(), somma);
    MemorizzaCoppia<Cs, Canali>(d, _mm512_add_pd(somma, _mm512_set1_pd(0.5)), entrambi);
}

// Cubic weights of eight positions along one axis, as PesiCubici4 does for four.
[[gnu::target(IMG_AVX512)]] inline void PesiCubici8(__m512d x, __m256i inizio, __m512d w[4]) {
    // The fraction is handed over in single precision, as the rule does.
    const __m512d t = _mm512_cvtps_pd(
        _mm512_cvtpd_ps(_mm512_sub_pd(_mm512_sub_pd(x, _mm512_set1_pd(1.0)), _mm512_cvtepi32_pd(inizio))));
    const __m512d t2 = _mm512_mul_pd(t, t);
    const __m512d t3 = _mm512_mul_pd(t2, t);
    const __m512d meno =
        _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(t), _mm512_set1_epi64(INT64_MIN)));
    const __m512d mezzo = _mm512_set1_pd(0.5);
    const __m512d t2m = _mm512_mul_pd(t2, mezzo);
    const __m512d t3m = _mm512_mul_pd(t3, mezzo);
    const __m512d t3s = _mm512_div_pd(t3, _mm512_set1_pd(6.0));
    const __m512d terzo = _mm512_div_pd(meno, _mm512_set1_pd(3.0));
    w[0] = _mm512_sub_pd(_mm512_add_pd(terzo, t2m), t3s);
    w[1] = _mm512_add_pd(_mm512_sub_pd(_mm512_sub_pd(_mm512_set1_pd(1.0), _mm512_mul_pd(t, mezzo)), t2), t3m);
    w[2] = _mm512_sub_pd(_mm512_add_pd(t, t2m), t3m);
    // A sixth of -t is half its third, to the last bit (halving is exact), one division less.
    w[3] = _mm512_add_pd(_mm512_mul_pd(terzo, mezzo), t3s);
}

// Window starts of eight positions along one axis, as Inizi4 does for four.
[[gnu::target(IMG_AVX512)]] inline __m256i Inizi8(__m512d x, const double* xs, int32_t ultimo) {
    const __m256i i = _mm512_cvttpd_epi32(_mm512_add_pd(x, _mm512_set1_pd(1e-7)));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(i, _mm256_set1_epi32(INT32_MIN))) == 0) {
        const __m256i uno = _mm256_set1_epi32(1);
        return _mm256_sub_epi32(_mm256_min_epi32(_mm256_max_epi32(i, uno), _mm256_set1_epi32(ultimo - 2)),
                                uno);
    }
    alignas(32) int32_t inizi[8];
    for (int j = 0; j < 8; ++j)
        inizi[j] = InizioFinestra(xs[j], ultimo);
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(inizi));
}

// The m pixels of a group of eight, two at a time, from their window starts and weights.
template <int Cs, int Canali, bool Largo>
[[gnu::target(IMG_AVX512)]] inline void CoppieCubiche(const uint8_t* s, ptrdiff_t passo, uint8_t* d,
                                                      int32_t m, const int32_t* wx, const int32_t* wy,
                                                      const __m512d pesiX[4], const __m512d pesiY[4]) {
    for (int j = 0; j < m; j += 2) {
        __m512d px[4], py[4];
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
            px[i] = Coppia8(pesiX[i], j);
            py[i] = Coppia8(pesiY[i], j);
        }
        CoppiaCubica<Cs, Canali, Largo>(s + ptrdiff_t(wy[j]) * passo + ptrdiff_t(wx[j]) * Cs,
                                        s + ptrdiff_t(wy[j + 1]) * passo + ptrdiff_t(wx[j + 1]) * Cs, passo,
                                        d + ptrdiff_t(j) * Cs, px, py, j + 1 < m);
    }
}

template <int Cs, int Canali>
[[gnu::target(IMG_AVX512)]] int32_t CubicaAVX512(const uint8_t* s, ptrdiff_t passo, uint8_t* d,
                                                 const double* xs, const double* ys, int32_t n, int32_t W,
                                                 int32_t H) {
    alignas(32) int32_t wx[8], wy[8];
    for (int32_t k = 0; k < n; k += 8) {
        const int32_t m = std::min(8, n - k);
        // A padded pixel is worked but not stored.
        alignas(64) double cx[8], cy[8];
        const double *gx, *gy;
        Posizioni<8>(xs, ys, k, m, cx, cy, gx, gy);
        const __m512d x = _mm512_loadu_pd(gx), y = _mm512_loadu_pd(gy);
        const __m256i ix = Inizi8(x, gx, W), iy = Inizi8(y, gy, H);
        __m512d pesiX[4], pesiY[4];
        PesiCubici8(x, ix, pesiX);
        PesiCubici8(y, iy, pesiY);
        _mm256_store_si256(reinterpret_cast<__m256i*>(wx), ix);
        _mm256_store_si256(reinterpret_cast<__m256i*>(wy), iy);
        Anticipa<Cs, 4>(s, passo, xs, ys, k, n);
        Anticipa<Cs, 4>(s, passo, xs, ys, k + 4, n);
        // A three-sample window row is read in one piece where the sixteen bytes from its start
        // stay in the source row: the window starts at least five columns before the last.
        if (Cs == 4 || _mm256_movemask_epi8(_mm256_cmpgt_epi32(ix, _mm256_set1_epi32(W - 5))) == 0)
            CoppieCubiche<Cs, Canali, true>(s, passo, d + ptrdiff_t(k) * Cs, m, wx, wy, pesiX, pesiY);
        else
            CoppieCubiche<Cs, Canali, false>(s, passo, d + ptrdiff_t(k) * Cs, m, wx, wy, pesiX, pesiY);
    }
    return n;
}

// Instruction sets of the samplers, widest last.
enum Insieme { kBase, kAVX2, kAVX512 };

struct Voci {
    RigaCampioni8u lineare, cubica;
};

template <int Cs, int Canali> Voci Scegli(Insieme insieme) {
    if (insieme == kAVX512) return {&LineareAVX512<Cs, Canali>, &CubicaAVX512<Cs, Canali>};
    if (insieme == kAVX2) return {&LineareAVX2<Cs, Canali>, &CubicaAVX2<Cs, Canali>};
    return {&LineareSSE2<Cs, Canali>, &CubicaSSE2<Cs, Canali>};
}

} // namespace

namespace {
bool HaAVX2() {
    static const bool ha = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return ha;
}
bool HaAVX512() {
    static const bool ha = [] {
        __builtin_cpu_init();
        return HaAVX2() && __builtin_cpu_supports("avx512f") != 0 &&
               __builtin_cpu_supports("avx512vl") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    }();
    return ha;
}
std::atomic<bool> gConsentiAVX2{true};
std::atomic<bool> gConsentiAVX512{true};
} // namespace

bool ImgCampioni8uAVX2(bool consenti) {
    gConsentiAVX2.store(consenti, std::memory_order_relaxed);
    return consenti && HaAVX2();
}

bool ImgCampioni8uAVX512(bool consenti) {
    gConsentiAVX512.store(consenti, std::memory_order_relaxed);
    return consenti && HaAVX512() && gConsentiAVX2.load(std::memory_order_relaxed);
}

RigaCampioni8u ImgRigaCampioni8u(int32_t layout, int32_t modo) {
    Insieme insieme = kBase;
    if (HaAVX2() && gConsentiAVX2.load(std::memory_order_relaxed))
        insieme = HaAVX512() && gConsentiAVX512.load(std::memory_order_relaxed) ? kAVX512 : kAVX2;
    Voci voci{};
    if (layout == kImgLayoutC3)
        voci = Scegli<3, 3>(insieme);
    else if (layout == kImgLayoutAC4)
        voci = Scegli<4, 3>(insieme);
    else if (layout == kImgLayoutC4)
        voci = Scegli<4, 4>(insieme);
    if (modo == kImgLineare) return voci.lineare;
    // The cubic mode sums in single precision where the processor can (with AVX-512 if allowed).
    if (modo == kImgCubico && insieme != kBase)
        if (const RigaCampioni8u singola =
                ImgCubicaSingola8u(layout, gConsentiAVX512.load(std::memory_order_relaxed)))
            return singola;
    if (modo == kImgCubico) return voci.cubica;
    return nullptr;
}

TasselloCampioni8u ImgTasselloCampioni8u(int32_t layout, int32_t modo) {
    // Only where the row sampler chosen is the AVX-512 single-precision one, whose windows the tile
    // sampler reads the same way.
    if (modo != kImgCubico) return nullptr;
    const RigaCampioni8u riga = ImgRigaCampioni8u(layout, modo);
    if (riga == nullptr || riga != ImgCubicaSingola8u(layout, true) || !ImgCampioni8uSingolaAVX512())
        return nullptr;
    return ImgTasselloCubico8u(layout);
}

} // namespace img_dettaglio

#else

namespace img_dettaglio {
RigaCampioni8u ImgRigaCampioni8u(int32_t, int32_t) {
    return nullptr;
}
TasselloCampioni8u ImgTasselloCampioni8u(int32_t, int32_t) {
    return nullptr;
}
bool ImgCampioni8uAVX2(bool) {
    return false;
}
bool ImgCampioni8uAVX512(bool) {
    return false;
}
} // namespace img_dettaglio

#endif
