// Cubic row samplers for 8-bit three- and four-sample pixels that sum in single precision.
//
// The per-pixel rule sums the sixteen weighted samples of each channel in double precision and
// rounds the held sum to a byte. Here the same Lagrange weights are computed in single precision
// (in factored form) from the same single-precision fraction, the window is turned into floats
// and summed in floats, the window columns side by side (four samples each). The float sum F
// differs from the rule's double sum D by at most
//   |F - D| <= g20 * 255 * 1.25^2 ~ 4.8e-4   (g20 = 20u / (1 - 20u), u = 2^-24),
// since each of the sixteen terms passes through at most 20 roundings (six for each weight, the
// vertical product and its three fused additions, then at most three for the horizontal weight
// and the additions across the columns), the samples are at most 255 and the absolute weights of
// one axis add up to at most 1.25 for a fraction in 0 .. 1; the rule's own double roundings are
// below 1e-12. A byte is stored from F only where F - E and F + E, with E = 1.25e-3, round to the
// same byte, so that D, which lies strictly between them (the float steps of that test move them
// by under 1e-5), rounds to it too.
// Every other pixel - the few whose sum lies next to a rounding edge, those whose window the rule
// holds at a border (a fraction outside 0 .. 1) and positions that are not numbers or lie far
// off - is stored by the per-pixel rule's own double operations in its own order, the channels
// side by side. The bytes are therefore the rule's.
//
// Two sets, chosen at run time: AVX-512 F, BW, VL and DQ (no byte permutes), and AVX2 with fused
// multiply-adds. The AVX-512 set also samples a tile of rows at once: the source patch that all
// the tile's windows read is turned into floats once, and the windows are read from there; a byte
// turns into the same float either way, so the sums are the same.
#include "cad/engine/raster/img_sampling_8u_singola.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "cad/engine/raster/img_cubic.h"
#include "cad/engine/raster/img_sampling.h"
#include "cad/engine/raster/img_types.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace img_dettaglio {
namespace {

#define IMG_SINGOLA "avx2,fma,avx512f,avx512vl,avx512bw,avx512dq"

// Half-width of the interval around the float sum within which the double sum must lie; about
// two and a half times the bound above.
constexpr float kErrore = 1.25e-3f;

// The layout of the per-pixel rule for Cs samples per pixel of which Canali are stored.
template <int Cs, int Canali>
constexpr int kLayout = Cs == 3 ? kImgLayoutC3 : (Canali == 3 ? kImgLayoutAC4 : kImgLayoutC4);

// One pixel by the per-pixel rule, out of line: it is the rare path.
template <int Cs, int Canali>
[[gnu::noinline]] void Regola(const uint8_t* s, ptrdiff_t passo, uint8_t* d, double x, double y, int32_t W,
                              int32_t H) {
    constexpr int L = kLayout<Cs, Canali>;
    const Sorgente<uint8_t, L> sorgente(s, int32_t(passo));
    const RigaDestinazione<uint8_t, L> riga(d);
    Campiona<uint8_t, L, kImgCubico>(sorgente, riga, 0, x, y, W, H);
}

// Positions ahead lie along a slanted line through the source, which the hardware does not
// foresee: both ends of the window rows of a pixel some way ahead are fetched while this group is
// worked. A prefetch never faults; the address is only worked out as an integer.
constexpr int32_t kAvanti = 16;

// The N positions of a group from v: a short group (m < N) repeats its first position in copia,
// and the repeats are worked but not stored.
template <int N> inline const double* Gruppo(const double* v, int32_t m, double* copia) {
    if (m >= N) return v;
    for (int j = 0; j < N; ++j)
        copia[j] = v[j < m ? j : 0];
    return copia;
}

template <int Cs>
inline void AnticipaFinestre(const uint8_t* s, ptrdiff_t passo, const double* xs, const double* ys, int32_t k,
                             int32_t n) {
    if (k + kAvanti >= n) return;
    const int32_t x = _mm_cvttsd_si32(_mm_set_sd(xs[k + kAvanti])) - 1;
    const int32_t y = _mm_cvttsd_si32(_mm_set_sd(ys[k + kAvanti])) - 1;
    uintptr_t p = reinterpret_cast<uintptr_t>(s) + uintptr_t(ptrdiff_t(y) * passo + ptrdiff_t(x) * Cs);
    for (int r = 0; r < 4; ++r, p += uintptr_t(passo)) {
        _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(p + 4 * Cs - 1), _MM_HINT_T0);
    }
}

// The sixteen bytes of one window row, window column c's samples in bytes 4c .. 4c + 3 (a
// three-sample pixel's fourth byte is 0). Largo: sixteen bytes may be read from q.
template <int Cs, bool Largo> [[gnu::target("ssse3")]] inline __m128i RigaByte(const uint8_t* q) {
    __m128i byte;
    if constexpr (Cs == 4 || Largo) {
        byte = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    } else {
        uint32_t coda;
        std::memcpy(&coda, q + 8, 4);
        byte = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)),
                                  _mm_cvtsi32_si128(int(coda)));
    }
    if constexpr (Cs == 3)
        byte = _mm_shuffle_epi8(byte, _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
    return byte;
}

// One window row as sixteen floats, laid out as RigaByte lays out the bytes. Virgola: q points
// into a block of the source already turned into floats, four to a pixel.
template <int Cs, bool Largo, bool Virgola>
[[gnu::target(IMG_SINGOLA)]] inline __m512 RigaFloat(const uint8_t* q) {
    if constexpr (Virgola) return _mm512_loadu_ps(reinterpret_cast<const float*>(q));
    return _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(RigaByte<Cs, Largo>(q)));
}

// The sixteen weighted window lanes of one pixel: the rows summed with their weights, then each
// column's four lanes times its weight. pesiX holds the four column weights, four lanes each;
// righe each row's weight in every lane.
template <int Cs, bool Largo, bool Virgola>
[[gnu::target(IMG_SINGOLA)]] inline __m512 Finestra(const uint8_t* q, ptrdiff_t passo, __m512 pesiX,
                                                    const __m512 (&righe)[4]) {
    __m512 acc = _mm512_mul_ps(righe[0], RigaFloat<Cs, Largo, Virgola>(q));
    acc = _mm512_fmadd_ps(righe[1], RigaFloat<Cs, Largo, Virgola>(q + passo), acc);
    acc = _mm512_fmadd_ps(righe[2], RigaFloat<Cs, Largo, Virgola>(q + 2 * passo), acc);
    acc = _mm512_fmadd_ps(righe[3], RigaFloat<Cs, Largo, Virgola>(q + 3 * passo), acc);
    return _mm512_mul_ps(acc, pesiX);
}

// Store masks by the set of pixels kept (bit j: pixel j of the four).
template <int Cs, int Canali> constexpr uint16_t MascheraByte(unsigned pixel) {
    uint16_t m = 0;
    for (int j = 0; j < 4; ++j)
        if (pixel & (1u << j)) m |= uint16_t(((1u << Canali) - 1) << (Cs * j));
    return m;
}
template <int Cs, int Canali> struct Maschere {
    uint16_t m[16];
    constexpr Maschere() : m{} {
        for (unsigned k = 0; k < 16; ++k)
            m[k] = MascheraByte<Cs, Canali>(k);
    }
};
template <int Cs, int Canali> constexpr Maschere<Cs, Canali> kMaschere{};

// Pixels J .. J + 3 of a group of eight from the byte offsets of their windows and their weights
// (pesiA: column weights 0 and 1 of the eight, pesiB: 2 and 3; pesiY: the four weight vectors,
// row weights in lanes 8 .. 15); returns the set of those (among validi, bit j for pixel J + j)
// whose byte it could not settle and did not store. Virgola: s and passo are those of a block of
// floats.
template <int Cs, int Canali, bool Largo, int J, bool Virgola>
[[gnu::target(IMG_SINGOLA)]] inline unsigned Quaterna(const uint8_t* s, ptrdiff_t passo, uint8_t* d,
                                                      const int64_t* scarti, __m512 pesiA, __m512 pesiB,
                                                      const __m512 (&pesiY)[4], unsigned validi) {
    const __m512i base = _mm512_setr_epi32(0, 0, 0, 0, 8, 8, 8, 8, 16, 16, 16, 16, 24, 24, 24, 24);
    __m512 v[4];
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        const __m512 px =
            _mm512_permutex2var_ps(pesiA, _mm512_add_epi32(base, _mm512_set1_epi32(J + j)), pesiB);
        const __m512i riga = _mm512_set1_epi32(8 + J + j);
        const __m512 righe[4] = {_mm512_permutexvar_ps(riga, pesiY[0]), _mm512_permutexvar_ps(riga, pesiY[1]),
                                 _mm512_permutexvar_ps(riga, pesiY[2]), _mm512_permutexvar_ps(riga, pesiY[3])};
        v[j] = Finestra<Cs, Largo, Virgola>(s + scarti[J + j], passo, px, righe);
    }
    // Each pixel's four columns added: lanes 4j .. 4j + 3 are pixel j's channels.
    const __m512 s01 = _mm512_add_ps(_mm512_shuffle_f32x4(v[0], v[1], _MM_SHUFFLE(2, 0, 2, 0)),
                                     _mm512_shuffle_f32x4(v[0], v[1], _MM_SHUFFLE(3, 1, 3, 1)));
    const __m512 s23 = _mm512_add_ps(_mm512_shuffle_f32x4(v[2], v[3], _MM_SHUFFLE(2, 0, 2, 0)),
                                     _mm512_shuffle_f32x4(v[2], v[3], _MM_SHUFFLE(3, 1, 3, 1)));
    const __m512 somma = _mm512_add_ps(_mm512_shuffle_f32x4(s01, s23, _MM_SHUFFLE(2, 0, 2, 0)),
                                       _mm512_shuffle_f32x4(s01, s23, _MM_SHUFFLE(3, 1, 3, 1)));
    // The rounded bytes of F - E and of F + E (each by one addition: its rounding, under 1e-5, is
    // within the margin). Where they agree on n, D + 1/2 lies strictly between n and n + 1, so the
    // rule stores n held to 0 .. 255: D above 255 gives n >= 255, D below 0 gives n <= 0 (the
    // truncation toward zero takes -1 < D + 1/2 < 1 to 0 as well).
    const __m512i basso = _mm512_cvttps_epi32(_mm512_add_ps(somma, _mm512_set1_ps(0.5f - kErrore)));
    const __m512i alto = _mm512_cvttps_epi32(_mm512_add_ps(somma, _mm512_set1_ps(0.5f + kErrore)));
    const unsigned uguali = _mm512_cmpeq_epi32_mask(basso, alto);
    __m128i byte = _mm512_cvtusepi32_epi8(_mm512_max_epi32(basso, _mm512_setzero_si512()));
    if constexpr (Cs == 3)
        byte = _mm_shuffle_epi8(byte, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
    // Pixel j is settled when every stored channel is.
    constexpr unsigned canali = (1u << Canali) - 1;
    constexpr unsigned tutti = canali * 0x1111u;
    unsigned certi = validi;
    if ((uguali & tutti) != tutti) {
        certi = 0;
        for (int j = 0; j < 4; ++j)
            certi |= ((uguali >> (4 * j)) & canali) == canali ? 1u << j : 0u;
        certi &= validi;
    }
    // Four whole four-sample pixels by a plain store, the usual case.
    if (Cs == 4 && Canali == 4 && certi == 0xf)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), byte);
    else
        _mm_mask_storeu_epi8(d, kMaschere<Cs, Canali>.m[certi], byte);
    return validi & ~certi;
}

// The rule's double sums of one pixel with every channel in one lane: each window row's four
// products added left to right, then the rows' weighted sums added to 0 in row order, and the byte
// held to 0 .. 255 and rounded as the rule stores it. q is the window's first byte, fx and fy the
// rule's fractions. The special values (a fraction not a number or infinite from a position far
// off) go through the same operations, and the rule stores a sum that is not a number as 0, as
// the holding here does: the greater of it and 0 is 0.
template <int Cs, int Canali>
[[gnu::target(IMG_SINGOLA)]] inline void SommeDoppie(const uint8_t* q, ptrdiff_t passo, uint8_t* d, float fx,
                                                     float fy) {
    const ImgPesiCubici px = ImgPesiCubiciDi(fx), py = ImgPesiCubiciDi(fy);
    const __m512d pesiA = _mm512_insertf64x4(_mm512_set1_pd(px.w[0]), _mm256_set1_pd(px.w[1]), 1);
    const __m512d pesiB = _mm512_insertf64x4(_mm512_set1_pd(px.w[2]), _mm256_set1_pd(px.w[3]), 1);
    __m256d somma = _mm256_setzero_pd();
    for (int r = 0; r < 4; ++r, q += passo) {
        const __m512i n = _mm512_cvtepu8_epi32(RigaByte<Cs, false>(q));
        const __m512d a = _mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_castsi512_si256(n)), pesiA);
        const __m512d b = _mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(n, 1)), pesiB);
        const __m256d riga =
            _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm512_castpd512_pd256(a), _mm512_extractf64x4_pd(a, 1)),
                                        _mm512_castpd512_pd256(b)),
                          _mm512_extractf64x4_pd(b, 1));
        somma = _mm256_add_pd(somma, _mm256_mul_pd(_mm256_set1_pd(py.w[r]), riga));
    }
    // Held first: a sum above 255 stores 255 and one below 0 stores 0, as the rule's tests do.
    const __m256d tenuta = _mm256_min_pd(_mm256_max_pd(somma, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
    const __m128i n = _mm256_cvttpd_epi32(_mm256_add_pd(tenuta, _mm256_set1_pd(0.5)));
    MemorizzaPixel<Canali>(d, uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(n, n), n))));
}

// One pixel as the per-pixel rule samples it, where W and H are at least 3 (so the window the rule
// picks, held or not, lies in the source): its window and fractions as the rule picks them, then
// the rule's sums, in a few vector operations instead of the generic rule's channel by channel.
// The pixels left by the float sums take this way: each costs several ordinary pixels.
template <int Cs, int Canali>
[[gnu::target(IMG_SINGOLA)]] [[gnu::noinline]] void RegolaFinestra(const uint8_t* s, ptrdiff_t passo, uint8_t* d,
                                                                   double x, double y, int32_t W, int32_t H) {
    const int32_t wx = InizioFinestra(x, W);
    const int32_t wy = InizioFinestra(y, H);
    SommeDoppie<Cs, Canali>(s + ptrdiff_t(wy) * passo + ptrdiff_t(wx) * Cs, passo, d,
                            static_cast<float>(x - 1 - wx), static_cast<float>(y - 1 - wy));
}

// The window starts of eight positions: the rule's where it does not hold them (libero, bit j for
// lane j; a lane whose start it holds, or a position not a number or beyond 2^31, is left to it),
// the held start elsewhere, so that every read stays in the source.
struct Inizi {
    __m256i wx, wy;
    unsigned libero;
};
[[gnu::target(IMG_SINGOLA)]] inline Inizi InizioFinestre(__m512d x, __m512d y, int32_t W, int32_t H) {
    const __m512d scarto = _mm512_set1_pd(1e-7);
    const __m256i uno = _mm256_set1_epi32(1);
    const __m256i ultimoX = _mm256_set1_epi32(W - 3), ultimoY = _mm256_set1_epi32(H - 3);
    const __m256i inizioX = _mm256_sub_epi32(_mm512_cvttpd_epi32(_mm512_add_pd(x, scarto)), uno);
    const __m256i inizioY = _mm256_sub_epi32(_mm512_cvttpd_epi32(_mm512_add_pd(y, scarto)), uno);
    return {_mm256_min_epi32(_mm256_max_epi32(inizioX, _mm256_setzero_si256()), ultimoX),
            _mm256_min_epi32(_mm256_max_epi32(inizioY, _mm256_setzero_si256()), ultimoY),
            unsigned(_mm256_cmple_epu32_mask(inizioX, ultimoX) & _mm256_cmple_epu32_mask(inizioY, ultimoY))};
}

// A block of the source turned into floats, four to a pixel (a three-sample pixel's fourth is 0):
// pixel (x0 + i, y0 + j) at f + j * passo + 16 i bytes.
struct BloccoFloat {
    const float* f;
    ptrdiff_t passo; // bytes
    int32_t x0, y0;
};

// Eight pixels of the group at xs, ys (m of them stored) into d. Virgola: the windows are read
// from blocco, which holds every window of the group.
template <int Cs, int Canali, bool Virgola = false>
[[gnu::target(IMG_SINGOLA)]] inline void Ottetto(const uint8_t* s, ptrdiff_t passo, uint8_t* d,
                                                 const double* xs, const double* ys, int32_t m, int32_t W,
                                                 int32_t H, BloccoFloat blocco = {}) {
    const unsigned validi = (1u << m) - 1;
    alignas(64) double cx[8], cy[8];
    const double* gx = Gruppo<8>(xs, m, cx);
    const double* gy = Gruppo<8>(ys, m, cy);
    const __m512d x = _mm512_loadu_pd(gx), y = _mm512_loadu_pd(gy);
    const Inizi inizi = InizioFinestre(x, y, W, H);
    const unsigned libero = inizi.libero;
    const __m256i wx = inizi.wx, wy = inizi.wy;
    // The fractions in single precision, as the rule hands them over: x in lanes 0-7, y in 8-15.
    const __m512d uno64 = _mm512_set1_pd(1.0);
    const __m512 t = _mm512_insertf32x8(
        _mm512_castps256_ps512(
            _mm512_cvtpd_ps(_mm512_sub_pd(_mm512_sub_pd(x, uno64), _mm512_cvtepi32_pd(wx)))),
        _mm512_cvtpd_ps(_mm512_sub_pd(_mm512_sub_pd(y, uno64), _mm512_cvtepi32_pd(wy))), 1);
    const unsigned dentro = _mm512_cmp_ps_mask(t, _mm512_setzero_ps(), _CMP_GE_OQ) &
                            _mm512_cmp_ps_mask(t, _mm512_set1_ps(1.0f), _CMP_LE_OQ);
    const unsigned liberi = libero & dentro & (dentro >> 8) & validi;
    // Weights -t(t-1)(t-2)/6, (t+1)(t-1)(t-2)/2, -(t+1)t(t-2)/2, (t+1)t(t-1)/6.
    const __m512 piu1 = _mm512_add_ps(t, _mm512_set1_ps(1.0f));
    const __m512 meno1 = _mm512_sub_ps(t, _mm512_set1_ps(1.0f));
    const __m512 meno2 = _mm512_sub_ps(t, _mm512_set1_ps(2.0f));
    const __m512 tm1 = _mm512_mul_ps(t, meno1);
    const __m512 p1m2 = _mm512_mul_ps(piu1, meno2);
    const __m512 w0 = _mm512_mul_ps(_mm512_mul_ps(tm1, meno2), _mm512_set1_ps(-1.0f / 6.0f));
    const __m512 w1 = _mm512_mul_ps(_mm512_mul_ps(p1m2, meno1), _mm512_set1_ps(0.5f));
    const __m512 w2 = _mm512_mul_ps(_mm512_mul_ps(p1m2, t), _mm512_set1_ps(-0.5f));
    const __m512 w3 = _mm512_mul_ps(_mm512_mul_ps(tm1, piu1), _mm512_set1_ps(1.0f / 6.0f));
    const __m512 pesiA = _mm512_shuffle_f32x4(w0, w1, _MM_SHUFFLE(1, 0, 1, 0));
    const __m512 pesiB = _mm512_shuffle_f32x4(w2, w3, _MM_SHUFFLE(1, 0, 1, 0));
    // Window offsets wy * passo + wx * Cs, in 64 bits; in the block of floats (y - y0) * its step
    // + (x - x0) * 16.
    alignas(64) int64_t scarti[8];
    const uint8_t* base = s;
    ptrdiff_t passoBase = passo;
    if constexpr (Virgola) {
        base = reinterpret_cast<const uint8_t*>(blocco.f);
        passoBase = blocco.passo;
        const __m512i colonne = _mm512_cvtepi32_epi64(_mm256_sub_epi32(wx, _mm256_set1_epi32(blocco.x0)));
        const __m512i righe = _mm512_mul_epi32(
            _mm512_cvtepi32_epi64(_mm256_sub_epi32(wy, _mm256_set1_epi32(blocco.y0))), _mm512_set1_epi64(passoBase));
        _mm512_store_si512(scarti, _mm512_add_epi64(righe, _mm512_slli_epi64(colonne, 4)));
    } else {
        const __m512i colonne = _mm512_cvtepi32_epi64(wx);
        const __m512i righe = _mm512_mul_epi32(_mm512_cvtepi32_epi64(wy), _mm512_set1_epi64(passo));
        const __m512i byteColonne = Cs == 4 ? _mm512_slli_epi64(colonne, 2)
                                            : _mm512_add_epi64(colonne, _mm512_slli_epi64(colonne, 1));
        _mm512_store_si512(scarti, _mm512_add_epi64(righe, byteColonne));
    }
    // The row weights (lanes 8 .. 15) are spread from the registers, one shuffle each: stored and
    // read back by broadcast loads, each load would wait for the whole store to reach the cache
    // (the processor does not hand a part of a wide store to a narrow load), which stalled the
    // second four pixels of every group.
    const __m512 pesiY[4] = {w0, w1, w2, w3};
    unsigned resto;
    // A three-sample window row is read in one piece where the sixteen bytes from its start stay
    // in the source row: the window starts at least five columns before the last.
    // A block of floats holds four floats a pixel and every window whole.
    if (Virgola || Cs == 4 || _mm256_cmpgt_epi32_mask(wx, _mm256_set1_epi32(W - 5)) == 0) {
        resto = Quaterna<Cs, Canali, true, 0, Virgola>(base, passoBase, d, scarti, pesiA, pesiB, pesiY,
                                                       liberi & 0xf);
        resto |= Quaterna<Cs, Canali, true, 4, Virgola>(base, passoBase, d + 4 * Cs, scarti, pesiA, pesiB, pesiY,
                                                        liberi >> 4)
                 << 4;
    } else {
        resto = Quaterna<Cs, Canali, false, 0, false>(s, passo, d, scarti, pesiA, pesiB, pesiY, liberi & 0xf);
        resto |= Quaterna<Cs, Canali, false, 4, false>(s, passo, d + 4 * Cs, scarti, pesiA, pesiB, pesiY,
                                                       liberi >> 4)
                 << 4;
    }
    for (resto |= validi & ~liberi; resto != 0; resto &= resto - 1) {
        const int j = __builtin_ctz(resto);
        RegolaFinestra<Cs, Canali>(s, passo, d + ptrdiff_t(j) * Cs, xs[j], ys[j], W, H);
    }
}

template <int Cs, int Canali>
[[gnu::target(IMG_SINGOLA)]] int32_t CubicaSingola(const uint8_t* s, ptrdiff_t passo, uint8_t* d,
                                                   const double* xs, const double* ys, int32_t n, int32_t W,
                                                   int32_t H) {
    // The byte offsets of the windows are worked out in the vector unit, which multiplies 32-bit
    // factors only.
    if (W < 3 || H < 3 || passo != ptrdiff_t(int32_t(passo))) {
        // A source too small for a free window, or rows too far apart: every pixel by the rule.
        for (int32_t k = 0; k < n; ++k)
            Regola<Cs, Canali>(s, passo, d + ptrdiff_t(k) * Cs, xs[k], ys[k], W, H);
        return n;
    }
    for (int32_t k = 0; k < n; k += 8) {
        AnticipaFinestre<Cs>(s, passo, xs, ys, k, n);
        Ottetto<Cs, Canali>(s, passo, d + ptrdiff_t(k) * Cs, xs + k, ys + k, std::min(8, n - k), W, H);
    }
    return n;
}

// The least (Massimo: the greatest) of eight integers.
template <bool Massimo> [[gnu::target(IMG_SINGOLA)]] inline int32_t Estremo(__m256i v) {
    alignas(32) int32_t a[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(a), v);
    return Massimo ? *std::max_element(a, a + 8) : *std::min_element(a, a + 8);
}

// The source pixels x0 .. x0 + larghezza - 1 of rows y0 .. y0 + altezza - 1 as floats into f (64-byte
// aligned), four to a pixel, rows passo floats apart (a multiple of sixteen, at least 4 * larghezza).
template <int Cs>
[[gnu::target(IMG_SINGOLA)]] void InFloat(const uint8_t* s, ptrdiff_t passo, int32_t x0, int32_t y0,
                                          int32_t larghezza, int32_t altezza, float* f, ptrdiff_t passoF,
                                          const uint8_t* anticipa) {
    const __m128i tre = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    // The last pixels of a row by a masked load: it does not reach past them. The floats after
    // them in the row's padding are written but never read.
    const int32_t pieni = (larghezza - 1) / 4 * 4;
    const auto ultimi = __mmask16((1u << ((larghezza - pieni) * Cs)) - 1);
    for (int32_t j = 0; j < altezza; ++j, f += passoF) {
        const uint8_t* q = s + ptrdiff_t(y0 + j) * passo + ptrdiff_t(x0) * Cs;
        if (anticipa != nullptr) {
            const uintptr_t a = reinterpret_cast<uintptr_t>(anticipa) + uintptr_t(ptrdiff_t(j) * passo);
            for (ptrdiff_t b = 0; b < ptrdiff_t(larghezza) * Cs + 63; b += 64)
                _mm_prefetch(reinterpret_cast<const char*>(a + uintptr_t(b)), _MM_HINT_T1);
        }
        for (int32_t i = 0; i <= pieni; i += 4, q += 4 * Cs) {
            __m128i byte = Cs == 4 && i < pieni ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(q))
                                                : _mm_maskz_loadu_epi8(i < pieni ? __mmask16(0xfff) : ultimi, q);
            if constexpr (Cs == 3) byte = _mm_shuffle_epi8(byte, tre);
            _mm512_store_ps(f + 4 * i, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(byte)));
        }
    }
}

// A tile of rows: the windows of all its pixels are turned into floats once, as a block, where the
// block is small enough, instead of once for every window row of every pixel; every pixel's bytes
// are the same either way. Else row by row from the bytes.
template <int Cs, int Canali>
[[gnu::target(IMG_SINGOLA)]] void TasselloCubico(const uint8_t* s, ptrdiff_t passo, const RigaTassello* righe,
                                                 int32_t nr, int32_t W, int32_t H, float* spazio) {
    if (W >= 3 && H >= 3 && passo == ptrdiff_t(int32_t(passo))) {
        // The span of the window starts, held ones included: every window read lies in the block.
        __m256i minimoX = _mm256_set1_epi32(INT32_MAX), massimoX = _mm256_set1_epi32(INT32_MIN);
        __m256i minimoY = minimoX, massimoY = massimoX;
        int64_t pixel = 0;
        for (int32_t r = 0; r < nr; ++r) {
            const RigaTassello& riga = righe[r];
            for (int32_t k = 0; k < riga.n; k += 8) {
                alignas(64) double cx[8], cy[8];
                const int32_t m = std::min(8, riga.n - k);
                const Inizi inizi = InizioFinestre(_mm512_loadu_pd(Gruppo<8>(riga.xs + k, m, cx)),
                                                   _mm512_loadu_pd(Gruppo<8>(riga.ys + k, m, cy)), W, H);
                minimoX = _mm256_min_epi32(minimoX, inizi.wx);
                massimoX = _mm256_max_epi32(massimoX, inizi.wx);
                minimoY = _mm256_min_epi32(minimoY, inizi.wy);
                massimoY = _mm256_max_epi32(massimoY, inizi.wy);
            }
            pixel += riga.n;
        }
        const int32_t x0 = Estremo<false>(minimoX), x1 = Estremo<true>(massimoX);
        const int32_t y0 = Estremo<false>(minimoY), y1 = Estremo<true>(massimoY);
        // Window starts lie in 0 .. W - 3 and 0 .. H - 3, so these do not overflow.
        const int32_t larghezza = x1 - x0 + 4, altezza = y1 - y0 + 4;
        const int64_t area = int64_t(larghezza) * altezza;
        // A block much larger than the tile (a picture shrunk, or a few pixels far apart) would
        // turn more samples than the windows read.
        const ptrdiff_t passoF = ptrdiff_t(larghezza + 3) / 4 * 16;
        if (pixel > 0 && passoF * altezza <= 4 * kPixelTassello && area <= 4 * pixel) {
            // The next tile along lies about one tile's width further along the rows: its source
            // rows are fetched ahead while this one is turned and sampled. A prefetch never
            // faults; the address is only worked out as an integer, held to the source.
            const uint8_t* anticipa = nullptr;
            const RigaTassello& prima = righe[0];
            if (prima.n >= 2) {
                int32_t largo = 0;
                for (int32_t r = 0; r < nr; ++r)
                    largo = std::max(largo, righe[r].n);
                const double passi = double(largo) / (prima.n - 1);
                const double dx = (prima.xs[prima.n - 1] - prima.xs[0]) * passi;
                const double dy = (prima.ys[prima.n - 1] - prima.ys[0]) * passi;
                if (std::fabs(dx) < 1e6 && std::fabs(dy) < 1e6) {
                    const int32_t ax = std::clamp(x0 + int32_t(dx), 0, W - larghezza + 1);
                    const int32_t ay = std::clamp(y0 + int32_t(dy), 0, H - altezza + 1);
                    anticipa = s + ptrdiff_t(ay) * passo + ptrdiff_t(ax) * Cs;
                }
            }
            InFloat<Cs>(s, passo, x0, y0, larghezza, altezza, spazio, passoF, anticipa);
            const BloccoFloat blocco{spazio, passoF * 4, x0, y0};
            for (int32_t r = 0; r < nr; ++r) {
                const RigaTassello& riga = righe[r];
                for (int32_t k = 0; k < riga.n; k += 8)
                    Ottetto<Cs, Canali, true>(s, passo, riga.d + ptrdiff_t(k) * Cs, riga.xs + k, riga.ys + k,
                                              std::min(8, riga.n - k), W, H, blocco);
            }
            return;
        }
    }
    for (int32_t r = 0; r < nr; ++r)
        CubicaSingola<Cs, Canali>(s, passo, righe[r].d, righe[r].xs, righe[r].ys, righe[r].n, W, H);
}

// ---------------------------------------------------------------------------------------------
// AVX2 (with fused multiply-adds): each window row as two vectors of eight floats (window columns
// 0-1 and 2-3), positions and weights four at a time, pixels summed two at a time.

#define IMG_SINGOLA2 "avx2,fma"

// One pixel's weighted window: lanes 0-3 the channels of window columns 0 and 2, lanes 4-7 those
// of columns 1 and 3, each column's part already times its weight. The column weights lie at
// pesiX[0], [8], [16], [24], the row weights likewise from pesiY.
template <int Cs, bool Largo>
[[gnu::target(IMG_SINGOLA2)]] inline __m256 Finestra2(const uint8_t* q, ptrdiff_t passo, const float* pesiX,
                                                      const float* pesiY) {
    __m256 sinistra = _mm256_setzero_ps(), destra = _mm256_setzero_ps(); // columns 0-1 and 2-3
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r, q += passo) {
        const __m128i byte = RigaByte<Cs, Largo>(q);
        const __m256 a = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(byte));
        const __m256 b = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_unpackhi_epi64(byte, byte)));
        const __m256 w = _mm256_broadcast_ss(pesiY + 8 * r);
        sinistra = r == 0 ? _mm256_mul_ps(w, a) : _mm256_fmadd_ps(w, a, sinistra);
        destra = r == 0 ? _mm256_mul_ps(w, b) : _mm256_fmadd_ps(w, b, destra);
    }
    const __m256 pesiS = _mm256_blend_ps(_mm256_broadcast_ss(pesiX), _mm256_broadcast_ss(pesiX + 8), 0xf0);
    const __m256 pesiD =
        _mm256_blend_ps(_mm256_broadcast_ss(pesiX + 16), _mm256_broadcast_ss(pesiX + 24), 0xf0);
    return _mm256_fmadd_ps(destra, pesiD, _mm256_mul_ps(sinistra, pesiS));
}

// Four pixels at xs, ys (m of them stored) into d.
template <int Cs, int Canali>
[[gnu::target(IMG_SINGOLA2)]] inline void Quartetto(const uint8_t* s, ptrdiff_t passo, uint8_t* d,
                                                    const double* xs, const double* ys, int32_t m, int32_t W,
                                                    int32_t H) {
    const unsigned validi = (1u << m) - 1;
    alignas(32) double cx[4], cy[4];
    const double* gx = Gruppo<4>(xs, m, cx);
    const double* gy = Gruppo<4>(ys, m, cy);
    const __m256d x = _mm256_loadu_pd(gx), y = _mm256_loadu_pd(gy);
    // As in the AVX-512 group: the rule's free window starts, the held ones where it holds them.
    const __m256d scarto = _mm256_set1_pd(1e-7);
    const __m128i uno = _mm_set1_epi32(1), zero = _mm_setzero_si128();
    const __m128i ultimoX = _mm_set1_epi32(W - 3), ultimoY = _mm_set1_epi32(H - 3);
    const __m128i inizioX = _mm_sub_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(x, scarto)), uno);
    const __m128i inizioY = _mm_sub_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(y, scarto)), uno);
    const __m128i fuori =
        _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(zero, inizioX), _mm_cmpgt_epi32(inizioX, ultimoX)),
                     _mm_or_si128(_mm_cmpgt_epi32(zero, inizioY), _mm_cmpgt_epi32(inizioY, ultimoY)));
    const __m128i wx = _mm_min_epi32(_mm_max_epi32(inizioX, zero), ultimoX);
    const __m128i wy = _mm_min_epi32(_mm_max_epi32(inizioY, zero), ultimoY);
    const __m256d uno64 = _mm256_set1_pd(1.0);
    const __m256 t =
        _mm256_set_m128(_mm256_cvtpd_ps(_mm256_sub_pd(_mm256_sub_pd(y, uno64), _mm256_cvtepi32_pd(wy))),
                        _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_sub_pd(x, uno64), _mm256_cvtepi32_pd(wx))));
    const unsigned dentro =
        unsigned(_mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(t, _mm256_setzero_ps(), _CMP_GE_OQ),
                                                  _mm256_cmp_ps(t, _mm256_set1_ps(1.0f), _CMP_LE_OQ))));
    const unsigned liberi =
        ~unsigned(_mm_movemask_ps(_mm_castsi128_ps(fuori))) & dentro & (dentro >> 4) & validi;
    // Weights -t(t-1)(t-2)/6, (t+1)(t-1)(t-2)/2, -(t+1)t(t-2)/2, (t+1)t(t-1)/6: x in lanes 0-3,
    // y in 4-7.
    const __m256 piu1 = _mm256_add_ps(t, _mm256_set1_ps(1.0f));
    const __m256 meno1 = _mm256_sub_ps(t, _mm256_set1_ps(1.0f));
    const __m256 meno2 = _mm256_sub_ps(t, _mm256_set1_ps(2.0f));
    const __m256 tm1 = _mm256_mul_ps(t, meno1);
    const __m256 p1m2 = _mm256_mul_ps(piu1, meno2);
    alignas(32) float pesi[4][8];
    _mm256_store_ps(pesi[0], _mm256_mul_ps(_mm256_mul_ps(tm1, meno2), _mm256_set1_ps(-1.0f / 6.0f)));
    _mm256_store_ps(pesi[1], _mm256_mul_ps(_mm256_mul_ps(p1m2, meno1), _mm256_set1_ps(0.5f)));
    _mm256_store_ps(pesi[2], _mm256_mul_ps(_mm256_mul_ps(p1m2, t), _mm256_set1_ps(-0.5f)));
    _mm256_store_ps(pesi[3], _mm256_mul_ps(_mm256_mul_ps(tm1, piu1), _mm256_set1_ps(1.0f / 6.0f)));
    const __m256i colonne = _mm256_cvtepi32_epi64(wx);
    const __m256i righe = _mm256_mul_epi32(_mm256_cvtepi32_epi64(wy), _mm256_set1_epi64x(passo));
    const __m256i byteColonne =
        Cs == 4 ? _mm256_slli_epi64(colonne, 2) : _mm256_add_epi64(colonne, _mm256_slli_epi64(colonne, 1));
    alignas(32) int64_t scarti[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(scarti), _mm256_add_epi64(righe, byteColonne));
    const bool largo = Cs == 4 || _mm_movemask_epi8(_mm_cmpgt_epi32(wx, _mm_set1_epi32(W - 5))) == 0;
    unsigned resto = validi & ~liberi;
    constexpr unsigned canali = (1u << Canali) - 1;
    for (int j = 0; j < 4; j += 2) {
        __m256 a, b;
        if (largo) {
            a = Finestra2<Cs, true>(s + scarti[j], passo, &pesi[0][j], &pesi[0][4 + j]);
            b = Finestra2<Cs, true>(s + scarti[j + 1], passo, &pesi[0][j + 1], &pesi[0][5 + j]);
        } else {
            a = Finestra2<Cs, false>(s + scarti[j], passo, &pesi[0][j], &pesi[0][4 + j]);
            b = Finestra2<Cs, false>(s + scarti[j + 1], passo, &pesi[0][j + 1], &pesi[0][5 + j]);
        }
        // Lanes 0-3: pixel j's channels, 4-7: pixel j + 1's.
        const __m256 somma =
            _mm256_add_ps(_mm256_permute2f128_ps(a, b, 0x20), _mm256_permute2f128_ps(a, b, 0x31));
        // As in the AVX-512 group; the sums lie within +-400, so the two saturating packs hold
        // them to 0 .. 255.
        const __m256i basso = _mm256_cvttps_epi32(_mm256_add_ps(somma, _mm256_set1_ps(0.5f - kErrore)));
        const __m256i alto = _mm256_cvttps_epi32(_mm256_add_ps(somma, _mm256_set1_ps(0.5f + kErrore)));
        const unsigned uguali =
            unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(basso, alto))));
        const __m256i parole = _mm256_packus_epi32(basso, basso);
        const __m256i byte = _mm256_packus_epi16(parole, parole);
        const uint32_t pixel[2] = {uint32_t(_mm256_cvtsi256_si32(byte)),
                                   uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(byte, 1)))};
        for (int i = 0; i < 2; ++i) {
            if (!(liberi & (1u << (j + i)))) continue;
            if (((uguali >> (4 * i)) & canali) == canali)
                MemorizzaPixel<Canali>(d + ptrdiff_t(j + i) * Cs, pixel[i]);
            else
                resto |= 1u << (j + i);
        }
    }
    for (; resto != 0; resto &= resto - 1) {
        const int j = __builtin_ctz(resto);
        Regola<Cs, Canali>(s, passo, d + ptrdiff_t(j) * Cs, xs[j], ys[j], W, H);
    }
}

template <int Cs, int Canali>
[[gnu::target(IMG_SINGOLA2)]] int32_t CubicaSingolaAVX2(const uint8_t* s, ptrdiff_t passo, uint8_t* d,
                                                        const double* xs, const double* ys, int32_t n,
                                                        int32_t W, int32_t H) {
    if (W < 3 || H < 3 || passo != ptrdiff_t(int32_t(passo))) {
        for (int32_t k = 0; k < n; ++k)
            Regola<Cs, Canali>(s, passo, d + ptrdiff_t(k) * Cs, xs[k], ys[k], W, H);
        return n;
    }
    for (int32_t k = 0; k < n; k += 4) {
        if (k % 8 == 0) AnticipaFinestre<Cs>(s, passo, xs, ys, k, n);
        Quartetto<Cs, Canali>(s, passo, d + ptrdiff_t(k) * Cs, xs + k, ys + k, std::min(4, n - k), W, H);
    }
    return n;
}

bool HaSingolaAVX2() {
    static const bool ha = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
    }();
    return ha;
}
bool HaSingola() {
    static const bool ha = [] {
        __builtin_cpu_init();
        return HaSingolaAVX2() && __builtin_cpu_supports("avx512f") != 0 &&
               __builtin_cpu_supports("avx512vl") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
               __builtin_cpu_supports("avx512dq") != 0;
    }();
    return ha;
}
std::atomic<bool> gConsentiSingola{true};

} // namespace

bool ImgCampioni8uSingola(bool consenti) {
    gConsentiSingola.store(consenti, std::memory_order_relaxed);
    return consenti && HaSingolaAVX2();
}

bool ImgCampioni8uSingolaAVX512() {
    return HaSingola();
}

TasselloCampioni8u ImgTasselloCubico8u(int32_t layout) {
    if (!HaSingola() || !gConsentiSingola.load(std::memory_order_relaxed)) return nullptr;
    if (layout == kImgLayoutC3) return &TasselloCubico<3, 3>;
    if (layout == kImgLayoutAC4) return &TasselloCubico<4, 3>;
    if (layout == kImgLayoutC4) return &TasselloCubico<4, 4>;
    return nullptr;
}

RigaCampioni8u ImgCubicaSingola8u(int32_t layout, bool avx512) {
    if (!HaSingolaAVX2() || !gConsentiSingola.load(std::memory_order_relaxed)) return nullptr;
    if (avx512 && HaSingola()) {
        if (layout == kImgLayoutC3) return &CubicaSingola<3, 3>;
        if (layout == kImgLayoutAC4) return &CubicaSingola<4, 3>;
        if (layout == kImgLayoutC4) return &CubicaSingola<4, 4>;
        return nullptr;
    }
    if (layout == kImgLayoutC3) return &CubicaSingolaAVX2<3, 3>;
    if (layout == kImgLayoutAC4) return &CubicaSingolaAVX2<4, 3>;
    if (layout == kImgLayoutC4) return &CubicaSingolaAVX2<4, 4>;
    return nullptr;
}

} // namespace img_dettaglio

#else

namespace img_dettaglio {
RigaCampioni8u ImgCubicaSingola8u(int32_t, bool) {
    return nullptr;
}
TasselloCampioni8u ImgTasselloCubico8u(int32_t) {
    return nullptr;
}
bool ImgCampioni8uSingola(bool) {
    return false;
}
bool ImgCampioni8uSingolaAVX512() {
    return false;
}
} // namespace img_dettaglio

#endif
