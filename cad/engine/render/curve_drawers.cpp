#include "cad/engine/render/curve_drawers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/transforms.h"
#include "cad/engine/render/polygons.h"
#include "cad/engine/render/thick_lines.h"
#include "cad/engine/render/thin_lines.h"
#include "platform/gdi/curve_words.h"
#include "platform/gdi/gdi.h"

namespace {

using grc::Int;
using grc::Real;
using grc::SetInt;
using grc::SetReal;

constexpr double kPi = std::numbers::pi;
constexpr double kDuePiGreco = 2 * std::numbers::pi;

// Closed flags of the line drawers.
constexpr int32_t kAperta = 1;
constexpr int32_t kChiusa = 2;

// Geometric fields of the fixed parts.
constexpr int32_t kOffGeo = 96;

// Points of a curve at the largest factor, and of a polyline element.
constexpr int32_t kMaxFattore = 4;
constexpr int32_t kPuntiElementoArco = 100;
constexpr int32_t kPuntiElementoSpline = 51;
constexpr int32_t kMaxPuntiCurva = kPuntiEllisse * kMaxFattore;
// Sides of a regular polygon beyond which its data is taken for damaged.
constexpr int32_t kMaxLati = 1 << 22;
// Points of a join polygon (the round join).
constexpr int32_t kMaxPuntiGiunzione = 32;

OsservatoreCurve g_observer;

// The line and polygon drawers, seen by the observer first.
void TracciaLinea(uint8_t* grc, const Vettore3 (&segment)[2]) {
    if (g_observer.linea) g_observer.linea(g_observer.context, segment, 2, kAperta);
    DrawLine(grc, segment);
}

void TracciaPolilinea(uint8_t* grc, const Vettore3* points, int32_t n, int32_t closed) {
    if (g_observer.linea) g_observer.linea(g_observer.context, points, n, closed);
    DrawPolyline(grc, points, n, closed);
}

void TracciaPoligono(uint8_t* grc, Vettore3* points, int32_t n) {
    if (g_observer.poligono) g_observer.poligono(g_observer.context, points, n);
    DrawPolygon(grc, points, n);
}

Vettore3 Origine(const OggettoEspanso& object) {
    return grc::Get<Vettore3>(object.fissa, kOffOrigine);
}
MatriceRotazione Matrice(const OggettoEspanso& object) {
    return grc::Get<MatriceRotazione>(object.fissa, kOffMatrice);
}

// The common frame step: the object's frame into the view transform.
void Cornice(uint8_t* grc, const OggettoEspanso& object) {
    SetTrasfGRC(grc, Origine(object), Matrice(object));
}
// Points of the object's frame to view coordinates.
void AllaVista(const uint8_t* grc, Vettore3* points, int32_t n) {
    TrasPuntiGRC(grc, points, n);
    TrasPW(grc, points, n);
}

// (rx cos a, ry sin a, 0) for a = start + k step, k = 0 .. m - 1: the first direction is worked
// out directly and each next one turned from it by the step's rotation, within 1e-13 of the
// directions worked out one by one for the counts drawn here; the last is worked out directly
// again, so that an arc ends exactly where it should.
void PuntiEllittici(Vettore3* points, int32_t m, double rx, double ry, double start, double step) {
    if (m < 1) return;
    const double cs = std::cos(step), sn = std::sin(step);
    double c = std::cos(start), s = std::sin(start);
    for (int32_t k = 0; k < m; ++k) {
        points[k] = {rx * c, ry * s, 0};
        const double turned = c * cs - s * sn;
        s = s * cs + c * sn;
        c = turned;
    }
    if (m > 1) {
        const double a = start + (m - 1) * step;
        points[m - 1] = {rx * std::cos(a), ry * std::sin(a), 0};
    }
}

// PuntiEllittici's points of a circle of radius r taken through the frame set by Cornice as
// TrasPuntiGRC takes them, in one pass: the same sums in the same order, so the same points.
void PuntiCerchioNellaCornice(const uint8_t* grc, Vettore3* points, int32_t m, double r, double start,
                              double step) {
    if (m < 1) return;
    const auto o = grc::Get<Vettore3>(grc, kGRCOrigineTrasf);
    const auto M = grc::Get<MatriceRotazione>(grc, kGRCMatriceTrasf);
    const auto frame = [&](double x, double y) {
        constexpr double z = 0;
        return Vettore3{M.m[0] * x + M.m[3] * y + M.m[6] * z + o.x, M.m[1] * x + M.m[4] * y + M.m[7] * z + o.y,
                        M.m[2] * x + M.m[5] * y + M.m[8] * z + o.z};
    };
    const double cs = std::cos(step), sn = std::sin(step);
    double c = std::cos(start), s = std::sin(start);
    for (int32_t k = 0; k < m; ++k) {
        points[k] = frame(r * c, r * s);
        const double turned = c * cs - s * sn;
        s = s * cs + c * sn;
        c = turned;
    }
    if (m > 1) {
        const double a = start + (m - 1) * step;
        points[m - 1] = frame(r * std::cos(a), r * std::sin(a));
    }
}

// Whether the view transform after the frame leaves points as they are (no perspective).
bool VistaSenzaProspettiva(const uint8_t* grc) {
    if (grc::ModoVista(grc) != 3) return true;
    const int32_t kind = grc::TipoProiezione(grc);
    return kind >= 2 && kind <= 4;
}

// The directions (cos a, sin a), a = k 2 pi / m for k = 0 .. m - 1, of the points ArcoInUnPasso
// makes for a circle of m points: every circle of the same count turns through the very same
// directions, so they are worked out once, by the same turning from the same start and step (the
// last one directly, as there), and read back instead. Null for a count without a table.
const double* DirezioniCerchio(int32_t m) {
    constexpr int32_t kConti = kMaxFattore;
    constexpr int32_t kPunti = kPuntiCerchio * kConti * (kConti + 1) / 2;
    struct Tavole {
        alignas(16) double direzioni[2 * kPunti];
        int32_t inizio[kConti];
    };
    static const Tavole tavole = [] {
        Tavole t{};
        int32_t at = 0;
        for (int32_t f = 1; f <= kConti; ++f) {
            const int32_t count = kPuntiCerchio * f;
            t.inizio[f - 1] = at;
            // The start and step as the drawers pass them, kept opaque so that their sines and
            // cosines come from the library at run time, as the drawers' own do.
            double start = 0, step = kDuePiGreco / count;
            asm("" : "+m"(start), "+m"(step));
            const double cs = std::cos(step), sn = std::sin(step);
            double c = std::cos(start), s = std::sin(start);
            for (int32_t k = 0; k < count - 1; ++k) {
                t.direzioni[at + 2 * k] = c, t.direzioni[at + 2 * k + 1] = s;
                const double turned = c * cs - s * sn;
                s = s * cs + c * sn;
                c = turned;
            }
            const double a = start + (count - 1) * step;
            t.direzioni[at + 2 * (count - 1)] = std::cos(a);
            t.direzioni[at + 2 * (count - 1) + 1] = std::sin(a);
            at += 2 * count;
        }
        return t;
    }();
    if (m < kPuntiCerchio || m > kPuntiCerchio * kConti || m % kPuntiCerchio != 0) return nullptr;
    return tavole.direzioni + tavole.inizio[m / kPuntiCerchio - 1];
}

// Steps of at most kPassoCorto pixels along either axis set their pixels from a table.
constexpr int32_t kPassoCorto = 4;
constexpr int32_t kLatoPassi = 2 * kPassoCorto + 1;
// Pictures with rows of more words than this are drawn through the run drawer: the offsets of a
// short step's pixels are kept in 32 bits.
constexpr ptrdiff_t kMaxParoleRiga = ptrdiff_t{1} << 24;

// The pixels of a step of (dx, dy), besides its first, as word offsets from the first: pixel i
// lies i along the major axis and floor((2 i minor + major - 1) / (2 major)) along the minor one,
// as the polyline steps it. Those a step has fewer of are its first again.
struct PassoCorto {
    int32_t offset[kPassoCorto - 1];
};

// The table of short steps for rows of stride words, indexed by (dy + kPassoCorto) kLatoPassi +
// dx + kPassoCorto; made again only when the stride changes (drawing runs on one thread).
const PassoCorto* TavolaPassi(ptrdiff_t stride) {
    static PassoCorto table[kLatoPassi * kLatoPassi];
    static ptrdiff_t made = 0;
    if (stride == made) return table;
    for (int32_t dy = -kPassoCorto; dy <= kPassoCorto; ++dy)
        for (int32_t dx = -kPassoCorto; dx <= kPassoCorto; ++dx) {
            PassoCorto& p = table[(dy + kPassoCorto) * kLatoPassi + dx + kPassoCorto];
            p = PassoCorto{};
            const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
            const bool xMajor = adx >= ady;
            const int32_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
            const ptrdiff_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -stride : stride;
            const ptrdiff_t majorStep = xMajor ? sx : sy, minorStep = xMajor ? sy : sx;
            for (int32_t i = 1; i < major; ++i) {
                const int32_t q = (2 * i * minor + major - 1) / (2 * major);
                p.offset[i - 1] = static_cast<int32_t>(i * majorStep + q * minorStep);
            }
        }
    made = stride;
    return table;
}

// Sets a word to the pen's. A type of its own, not a lambda: one written in a function built for
// other vector units could not be inlined into the run drawer's walk, and would be called for
// every pixel.
struct ParolaPenna {
    uint32_t pen;
    void operator()(uint32_t& word) const { word = pen; }
};

// A curve's pixels gathered as PixelUniti gathers them, each merged with the one before when they
// are the same, for DisegnaRunDiretta. The picture's memory under each pixel is asked for as the
// pixel is gathered: it arrives while the next points are made, where the pixels of a curve
// (spread over many rows, a few words in each) would otherwise be waited for one by one.
class PixelRaccolti : public PixelUniti {
  public:
    PixelRaccolti(POINT* out, const CurveWords& words)
        : PixelUniti(out), words_(words.bits + words.origin), stride_(words.stride) {}
    void Aggiungi(const POINT& q) {
        __builtin_prefetch(words_ + (static_cast<ptrdiff_t>(q.y) * stride_ + q.x), 1, 3);
        PixelUniti::Aggiungi(q);
    }
    // Closes a ring back to the first pixel (merged with the last when they are the same).
    void Chiudi() { Aggiungi(out_[0]); }

  private:
    const uint32_t* words_;
    ptrdiff_t stride_;
};

// Whether the run drawer sets the last of kept pixels alone: the run ends on merged points, or the
// last of the parts it is cut into is that one pixel.
bool UltimoDaSolo(int32_t kept, bool merged) {
    int32_t start = 0;
    while (kept - start >= kPuntiPezzoRun)
        start += kPuntiPezzoRun - 1;
    return merged || kept - start == 1;
}

// The end of a run set straight into the picture's words: the box of the steps' starts (left ..
// bottom) grown by the last pixel of the last step, the last pixel set alone where the run drawer
// sets it alone (the run ends on merged points, or the last of the parts it is cut into is that
// one pixel), and the box reported to the context.
void ChiudiRun(HDC dc, const CurveWords& words, const POINT* pixels, int32_t kept, bool merged, int32_t left,
               int32_t top, int32_t right, int32_t bottom) {
    const POINT last = pixels[kept - 1];
    if (kept > 1) {
        const POINT l = LastStep(pixels[kept - 2], last);
        left = std::min(left, l.x), right = std::max(right, l.x), top = std::min(top, l.y),
        bottom = std::max(bottom, l.y);
    }
    if (UltimoDaSolo(kept, merged)) {
        words.bits[words.origin + static_cast<ptrdiff_t>(last.y) * words.stride + last.x] = words.point;
        left = std::min(left, last.x), right = std::max(right, last.x);
        top = std::min(top, last.y), bottom = std::max(bottom, last.y);
    }
    CloseCurveWords(dc, left, top, right, bottom);
}

// The pixels the run drawer sets for a run of kept pixels (each different from the one before;
// merged when the run ended on merged points), set straight into the picture's words and
// reported to the context: each step sets the pixels from its start up to the one before its
// end, and the last pixel is set alone where the run drawer sets it alone (the run ends on merged
// points, or the last of the parts it is cut into is that one pixel). Short steps set their pixels
// from the table without a branch, as their lengths cannot be foreseen.
void DisegnaRunDiretta(HDC dc, const CurveWords& words, const POINT* pixels, int32_t kept, bool merged) {
    if (kept < 1) return;
    uint32_t* const bits = words.bits;
    const ptrdiff_t origin = words.origin, stride = words.stride;
    const uint32_t pen = words.pen;
    const PassoCorto* const passi = TavolaPassi(stride);
    // The box of the pixels set: that of the steps' starts, the last pixel of the last step and
    // the last pixel where it is set alone.
    int32_t left = pixels[0].x, right = left, top = pixels[0].y, bottom = top;
    for (int32_t k = 1; k < kept; ++k) {
        const POINT a = pixels[k - 1], b = pixels[k];
        left = std::min(left, a.x), right = std::max(right, a.x), top = std::min(top, a.y),
        bottom = std::max(bottom, a.y);
        const int32_t dx = b.x - a.x, dy = b.y - a.y;
        uint32_t* const at = bits + (origin + static_cast<ptrdiff_t>(a.y) * stride + a.x);
        if (static_cast<uint32_t>(dx + kPassoCorto) < kLatoPassi &&
            static_cast<uint32_t>(dy + kPassoCorto) < kLatoPassi) {
            const PassoCorto& p = passi[(dy + kPassoCorto) * kLatoPassi + dx + kPassoCorto];
            static_assert(kPassoCorto == 4, "the stores below are those of steps of up to four pixels");
            at[0] = pen;
            at[p.offset[0]] = pen;
            at[p.offset[1]] = pen;
            at[p.offset[2]] = pen;
            continue;
        }
        SegmentInside(bits + origin, stride, a, b, ParolaPenna{pen});
    }
    ChiudiRun(dc, words, pixels, kept, merged, left, top, right, bottom);
}

// DisegnaRunDiretta for a run that may reach past the visible rectangle of words: a step with
// both ends visible is set as there, the others are walked pixel by pixel as the run drawer steps
// them, and a pixel is set only where it is visible, as Polyline and SetPixel clip them. The box
// reported is that of the pixels set.
void DisegnaRunVisibile(HDC dc, const CurveWords& words, const POINT* pixels, int32_t kept, bool merged) {
    int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
    const auto grow = [&](int32_t x, int32_t y) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    };
    const auto visible = [&words](int64_t x, int64_t y) {
        return x >= words.left && x <= words.right && y >= words.top && y <= words.bottom;
    };
    const auto set = [&](int64_t x, int64_t y, uint32_t word) {
        if (!visible(x, y)) return;
        const auto px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
        words.bits[words.origin + static_cast<ptrdiff_t>(py) * words.stride + px] = word;
        grow(px, py);
    };
    const uint32_t pen = words.pen;
    for (int32_t k = 1; k < kept; ++k) {
        const POINT a = pixels[k - 1], b = pixels[k];
        if (visible(a.x, a.y) && visible(b.x, b.y)) {
            // Its pixels run from a to its last one, so their box is that of the two.
            SegmentInside(words.bits + words.origin, words.stride, a, b, ParolaPenna{pen});
            const POINT l = LastStep(a, b);
            grow(a.x, a.y);
            grow(l.x, l.y);
            continue;
        }
        const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
        const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
        const bool xMajor = adx >= ady;
        const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
        const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        // Minor offset of step i: floor((2 i minor + major - 1) / (2 major)).
        int64_t q = 0, r = major - 1;
        for (int64_t i = 0; i < major; ++i) {
            set(a.x + sx * (xMajor ? i : q), a.y + sy * (xMajor ? q : i), pen);
            r += 2 * minor;
            if (r >= 2 * major) r -= 2 * major, ++q;
        }
    }
    if (UltimoDaSolo(kept, merged)) set(pixels[kept - 1].x, pixels[kept - 1].y, words.point);
    CloseCurveWords(dc, left, top, right, bottom);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define CURVE_PUNTI_LARGHI 1
// The vector units of the wide ways, given to each of their functions and to every lambda inside
// them (a lambda does not take its function's target), so that the rest of the unit keeps the
// build's own target and runs on any processor.
#define CURVE_LARGHI __attribute__((target("avx512f,avx512vl")))
// The mapping of ArcoInUnPasso's points to pixels, x and y of each constant side by side.
struct MappaPixel {
    double a[2], b[2], z[2], o[2], origin[2], factor[2];
    int32_t h;
};
// An arc's turning chain: the first direction (c, s), the turn by the step (cs, sn) and the last
// direction, worked out directly.
struct GiroArco {
    double c, s, cs, sn, lastC, lastS;
};

// Whether the processor has the vector units RaccogliLarghi is built for.
bool ProcessorePuntiLarghi() {
    static const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    return wide;
}
std::atomic<bool> gPuntiLarghi{true};
bool PuntiLarghi() {
    return ProcessorePuntiLarghi() && gPuntiLarghi.load(std::memory_order_relaxed);
}

// The pixels of the m points r d (d the directions, x and y in turn; for an arc, kTurned, those
// of giro's turning chain and its last direction) gathered as PixelRaccolti
// gathers them, four points at a time, two to a vector: each lane's products, sums and rounding are those of
// ArcoInUnPasso's own, in its order, so the same pixels. The pixels that differ from the one
// before are packed to the front of the four and stored together (out has room for three more
// than are kept); the picture's word under every point is asked for as there. Returns the count
// kept; last is the last point's pixel and merged whether it was the same as the one before.
// The target brings fused multiply-add instructions, which the compiler would otherwise use for a
// product and a sum written apart: this unit is compiled without contraction (its CMakeLists.txt),
// so that every product and every sum is rounded on its own, as in the scalar ways.
#pragma GCC diagnostic push
// The intrinsics' own headers start some results from an undefined vector.
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <bool kFramed, bool kSignless, bool kTurned>
CURVE_LARGHI int32_t RaccogliLarghi(const MappaPixel& map, double r, const double* directions,
                                    const GiroArco& giro, int32_t m, POINT* out, const uint32_t* words,
                                    ptrdiff_t stride, uint64_t& last, bool& merged) {
    const __m256d A = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(map.a));
    const __m256d B = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(map.b));
    const __m256d Z = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(map.z));
    const __m256d O = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(map.o));
    const __m256d origin = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(map.origin));
    const __m256d factor = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(map.factor));
    const __m256d sign = _mm256_set1_pd(-0.0), half = _mm256_set1_pd(0.5), radius = _mm256_set1_pd(r);
    // Each pixel is one 64-bit lane, x in its low half: row h - y - 1 as h + ~y.
    const __m256i flip = _mm256_set1_epi64x(static_cast<int64_t>(0xFFFFFFFF00000000u));
    const __m256i rows = _mm256_set1_epi64x(static_cast<int64_t>(static_cast<uint64_t>(map.h) << 32));
    const __m256i rowWords = _mm256_set1_epi64x(stride);
    // Two points (x, y, x, y) to their truncated pixels.
    const auto truncated = [&](__m256d q) CURVE_LARGHI {
        __m256d X = _mm256_mul_pd(q, radius);
        if constexpr (kFramed)
            X = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(A, _mm256_unpacklo_pd(X, X)),
                                            _mm256_mul_pd(B, _mm256_unpackhi_pd(X, X))),
                              Z);
        X = _mm256_add_pd(X, O);
        const __m256d u = _mm256_mul_pd(factor, _mm256_sub_pd(X, origin));
        __m256d rounded;
        if constexpr (kSignless)
            rounded = _mm256_add_pd(u, half);
        else
            rounded = _mm256_add_pd(u, _mm256_or_pd(_mm256_and_pd(u, sign), half));
        return _mm256_cvttpd_epi32(rounded);
    };
    // Four directions to their pixels.
    const auto pixels = [&](__m256d first, __m256d second) CURVE_LARGHI {
        const __m256i t =
            _mm256_inserti128_si256(_mm256_castsi128_si256(truncated(first)), truncated(second), 1);
        return _mm256_add_epi32(_mm256_xor_si256(t, flip), rows);
    };
    // The word of each pixel: y stride + x, y and x sign-extended from their halves (the stride
    // fits 32 bits).
    const auto wordsOf = [&](__m256i p) CURVE_LARGHI {
        const __m256i y = _mm256_srai_epi64(p, 32), x = _mm256_srai_epi64(_mm256_slli_epi64(p, 32), 32);
        return _mm256_add_epi64(_mm256_mul_epi32(y, rowWords), x);
    };
    // The four words are taken out of the vector, not stored and read back: a narrow read of a
    // wide store still in flight waits for the store to finish.
    const auto ask = [&](__m256i p) CURVE_LARGHI {
        const __m256i at = wordsOf(p);
        const __m128i low = _mm256_castsi256_si128(at), high = _mm256_extracti128_si256(at, 1);
        __builtin_prefetch(words + _mm_cvtsi128_si64(low), 1, 3);
        __builtin_prefetch(words + _mm_extract_epi64(low, 1), 1, 3);
        __builtin_prefetch(words + _mm_cvtsi128_si64(high), 1, 3);
        __builtin_prefetch(words + _mm_extract_epi64(high, 1), 1, 3);
    };
    const auto askSome = [&](__m256i p, int32_t n) CURVE_LARGHI {
        alignas(32) int64_t at[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), wordsOf(p));
        for (int32_t i = 0; i < n; ++i)
            __builtin_prefetch(words + at[i], 1, 3);
    };
    // An arc's directions come from the turning chain, worked here four at a time so that the
    // chain's long wait on each product and sum overlaps the pixels of the four before: the same
    // products and sums as ArcoInUnPasso's chain, in its order.
    const __m128d turnC = _mm_set1_pd(giro.cs), turnS = _mm_setr_pd(-giro.sn, giro.sn),
                  turnSwapped = _mm_setr_pd(giro.sn, -giro.sn);
    __m128d direction = _mm_setr_pd(giro.c, giro.s), swapped = _mm_setr_pd(giro.s, giro.c);
    const auto turn = [&]() CURVE_LARGHI {
        const __m128d now = direction;
        const __m128d next = _mm_add_pd(_mm_mul_pd(direction, turnC), _mm_mul_pd(swapped, turnS));
        swapped = _mm_add_pd(_mm_mul_pd(swapped, turnC), _mm_mul_pd(direction, turnSwapped));
        direction = next;
        return now;
    };
    const auto two = [&]() CURVE_LARGHI {
        const __m128d first = turn();
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(first), turn(), 1);
    };
    // Points made by the chain: all but the last, which is given.
    const int32_t chained = kTurned ? m - 1 : 0;
    __m256i before = _mm256_set1_epi64x(static_cast<int64_t>(last));
    __mmask8 fresh = 0;
    int32_t kept = 0, k = 0;
    for (; k + 4 <= (kTurned ? chained : m); k += 4) {
        __m256i p;
        if constexpr (kTurned) {
            const __m256d first = two();
            p = pixels(first, two());
        } else {
            p = pixels(_mm256_loadu_pd(directions + 2 * k), _mm256_loadu_pd(directions + 2 * k + 4));
        }
        ask(p);
        // Each pixel against the one before it: the last of the four before, then its own lanes.
        fresh = _mm256_cmpneq_epu64_mask(p, _mm256_alignr_epi64(p, before, 3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + kept), _mm256_maskz_compress_epi64(fresh, p));
        kept += __builtin_popcount(fresh);
        before = p;
    }
    int32_t lane = 3;
    // The chain's last points and the given last one, read as a circle's table.
    alignas(32) double rest[8];
    if constexpr (kTurned) {
        int32_t n = 0;
        for (; k + n < chained; ++n)
            _mm_store_pd(rest + 2 * n, turn());
        rest[2 * n] = giro.lastC, rest[2 * n + 1] = giro.lastS;
    }
    if (k < m) {
        // The last one to four points; the lanes beyond them are left out.
        const int32_t n = m - k;
        const double* const from = kTurned ? rest : directions + 2 * k;
        const __mmask8 valid = static_cast<__mmask8>((1u << n) - 1);
        const uint32_t lanes = (1u << (2 * n)) - 1;
        const __m256i p = pixels(_mm256_maskz_loadu_pd(static_cast<__mmask8>(lanes & 15), from),
                                 _mm256_maskz_loadu_pd(static_cast<__mmask8>(lanes >> 4), from + 4));
        askSome(p, n);
        fresh = _mm256_mask_cmpneq_epu64_mask(valid, p, _mm256_alignr_epi64(p, before, 3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + kept), _mm256_maskz_compress_epi64(fresh, p));
        kept += __builtin_popcount(fresh);
        before = p;
        lane = n - 1;
    }
    merged = ((fresh >> lane) & 1) == 0;
    last = static_cast<uint64_t>(_mm_cvtsi128_si64(
        _mm256_castsi256_si128(_mm256_permutexvar_epi64(_mm256_set1_epi64x(lane), before))));
    return kept;
}

// DisegnaRunDiretta for a run RaccogliLarghi gathered: the word of each step's start, its entry
// in the table of short steps and the box of the starts are worked out four steps at a time
// first, and the steps longer than to a neighbouring pixel are listed. Every step's start is then
// set by a loop that carries nothing from one step to the next, and only the listed steps set
// their further pixels: a small curve's steps are mostly to neighbouring pixels, and a store the
// pixel does not need still waits its turn for the picture's memory. Every pixel is set in the
// pen's word, so the order does not show. The same pixels, the same box.
CURVE_LARGHI void DisegnaRunLarga(HDC dc, const CurveWords& words, const POINT* pixels, int32_t kept,
                                  bool merged) {
    if (kept < 1) return;
    uint32_t* const bits = words.bits + words.origin;
    const ptrdiff_t stride = words.stride;
    const uint32_t pen = words.pen;
    const PassoCorto* const passi = TavolaPassi(stride);
    // The entry of a step longer than the table's, set by SegmentInside.
    constexpr int64_t kPassoLungo = kLatoPassi * kLatoPassi;
    alignas(32) int64_t at[kMaxPuntiCurva + 8], entry[kMaxPuntiCurva + 8];
    alignas(16) int32_t longer[kMaxPuntiCurva + 8];
    int32_t longCount = 0;
    // Each pixel is one 64-bit lane, x in its low half.
    const __m256i rowWords = _mm256_set1_epi64x(stride), shift = _mm256_set1_epi32(kPassoCorto);
    const __m256i rowOfTable = _mm256_setr_epi32(1, kLatoPassi, 1, kLatoPassi, 1, kLatoPassi, 1, kLatoPassi);
    const __m256i side = _mm256_set1_epi64x(kLatoPassi), lowHalf = _mm256_set1_epi64x(0xFFFFFFFF);
    const __m256i lungo = _mm256_set1_epi64x(kPassoLungo);
    const __m256i nearShift = _mm256_set1_epi32(1), nearSide = _mm256_set1_epi64x(3);
    const __m128i laneSteps = _mm_setr_epi32(0, 1, 2, 3);
    int64_t firstBits;
    std::memcpy(&firstBits, pixels, sizeof firstBits);
    const __m256i first = _mm256_set1_epi64x(firstBits);
    __m256i low = first, high = first;
    const int32_t steps = kept - 1;
    for (int32_t k = 0; k < steps; k += 4) {
        // Lanes past the last step read the first pixel, which the box holds already.
        const __mmask8 valid = static_cast<__mmask8>(steps - k >= 4 ? 15 : (1u << (steps - k)) - 1);
        const __m256i a = _mm256_mask_loadu_epi64(first, valid, pixels + k);
        const __m256i b = _mm256_maskz_loadu_epi64(valid, pixels + k + 1);
        low = _mm256_min_epi32(low, a), high = _mm256_max_epi32(high, a);
        const __m256i d = _mm256_sub_epi32(b, a);
        // (dx + 4, dy + 4): a short step when both are below 9, its entry dx + 4 + 9 (dy + 4).
        const __m256i shifted = _mm256_add_epi32(d, shift);
        const __m256i both = _mm256_mullo_epi32(shifted, rowOfTable);
        const __m256i sum = _mm256_and_si256(_mm256_add_epi32(both, _mm256_srli_epi64(both, 32)), lowHalf);
        const __mmask8 shortStep = _mm256_cmplt_epu64_mask(
            _mm256_and_si256(_mm256_max_epu32(shifted, _mm256_srli_epi64(shifted, 32)), lowHalf), side);
        _mm256_store_si256(reinterpret_cast<__m256i*>(entry + k),
                           _mm256_mask_mov_epi64(lungo, shortStep, sum));
        const __m256i y = _mm256_srai_epi64(a, 32), x = _mm256_srai_epi64(_mm256_slli_epi64(a, 32), 32);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at + k),
                           _mm256_add_epi64(_mm256_mul_epi32(y, rowWords), x));
        // A step to a neighbouring pixel has dx + 1 and dy + 1 both below 3.
        const __m256i near = _mm256_add_epi32(d, nearShift);
        const __mmask8 neighbour = _mm256_cmplt_epu64_mask(
            _mm256_and_si256(_mm256_max_epu32(near, _mm256_srli_epi64(near, 32)), lowHalf), nearSide);
        const __mmask8 listed = static_cast<__mmask8>(valid & ~neighbour);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(longer + longCount),
                         _mm_maskz_compress_epi32(listed, _mm_add_epi32(laneSteps, _mm_set1_epi32(k))));
        longCount += __builtin_popcount(listed);
    }
    // The further pixels of a longer step may lie in rows no point of the curve fell in, whose
    // memory nobody has asked for yet: it is asked for now, to arrive while the starts are set.
    for (int32_t j = 0; j < longCount; ++j) {
        const int64_t e = entry[longer[j]];
        if (e == kPassoLungo) continue;
        const PassoCorto& p = passi[e];
        const uint32_t* const word = bits + at[longer[j]];
        __builtin_prefetch(word + p.offset[0], 1, 3);
        __builtin_prefetch(word + p.offset[1], 1, 3);
        __builtin_prefetch(word + p.offset[2], 1, 3);
    }
    for (int32_t k = 0; k < steps; ++k)
        bits[at[k]] = pen;
    for (int32_t j = 0; j < longCount; ++j) {
        const int32_t k = longer[j];
        const int64_t e = entry[k];
        if (e == kPassoLungo) {
            SegmentInside(bits, stride, pixels[k], pixels[k + 1], ParolaPenna{pen});
            continue;
        }
        const PassoCorto& p = passi[e];
        uint32_t* const word = bits + at[k];
        static_assert(kPassoCorto == 4, "the stores below are those of steps of up to four pixels");
        word[p.offset[0]] = pen;
        word[p.offset[1]] = pen;
        word[p.offset[2]] = pen;
    }
    // The box's x and y, least and most, from the lanes.
    __m128i l = _mm_min_epi32(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1));
    __m128i h = _mm_max_epi32(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1));
    l = _mm_min_epi32(l, _mm_unpackhi_epi64(l, l)), h = _mm_max_epi32(h, _mm_unpackhi_epi64(h, h));
    int32_t left = _mm_cvtsi128_si32(l), top = _mm_extract_epi32(l, 1);
    int32_t right = _mm_cvtsi128_si32(h), bottom = _mm_extract_epi32(h, 1);
    ChiudiRun(dc, words, pixels, kept, merged, left, top, right, bottom);
}
#pragma GCC diagnostic pop
#undef CURVE_LARGHI
#endif

// Whether every one of kept pixels lies in the words' visible rectangle, so that a run drawer
// that sets them without clipping (and every pixel of its steps, which lie in the box of their
// ends) stays inside the picture. The arc's box promises it; this keeps the promise whatever the
// values were.
bool PixelVisibili(const CurveWords& words, const POINT* pixels, int32_t kept) {
    int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
    for (int32_t k = 0; k < kept; ++k) {
        left = std::min(left, pixels[k].x), right = std::max(right, pixels[k].x);
        top = std::min(top, pixels[k].y), bottom = std::max(bottom, pixels[k].y);
    }
    return kept < 1 ||
           (left >= words.left && right <= words.right && top >= words.top && bottom <= words.bottom);
}

// The arc of PuntiCerchioNellaCornice drawn in one pass, thin and solid, when the pass draws
// plainly and the whole circle lies inside the view: each point is turned, taken through the
// frame and converted to its pixel as it is made, with the same sums in the same order as the
// points DrawPolylineCF would be given, so the same pixels; closed, the run goes back to its
// first point as DrawPolylineCF closes a ring. Where the context allows, the run's pixels are set
// straight into the picture's words. False, with nothing drawn, otherwise.
bool ArcoInUnPasso(uint8_t* grc, int32_t m, double r, double start, double step, bool closed = false,
                   const double* directions = nullptr) {
    PassoPiano passo;
    if (m < 2 || g_observer.linea || !VistaSenzaProspettiva(grc) || !PassoPianoGRC(grc, passo)) return false;
    // The box below holds the points only where their directions are numbers: an angle that is
    // not (or a last one that overflows) turns every point into one, whose pixel lies anywhere.
    if (m > kMaxPuntiCurva || !std::isfinite(start) || !std::isfinite(step) ||
        !std::isfinite(start + (m - 1) * step))
        return false;
    const auto o = grc::Get<Vettore3>(grc, kGRCOrigineTrasf);
    const auto M = grc::Get<MatriceRotazione>(grc, kGRCMatriceTrasf);
    // The frame's z column times the points' z of 0, the same for every point.
    constexpr double z = 0;
    const double zx = M.m[6] * z, zy = M.m[7] * z;
    // Every point lies within the circle's box grown for the turning's rounding (the directions
    // stay within 1e-13 of unit length): the box test of DrawPolylineCF then holds for all.
    const double ex =
        (std::fabs(M.m[0]) + std::fabs(M.m[3])) * std::fabs(r) * (1 + 1e-9) + 1e-9 * std::fabs(o.x);
    const double ey =
        (std::fabs(M.m[1]) + std::fabs(M.m[4])) * std::fabs(r) * (1 + 1e-9) + 1e-9 * std::fabs(o.y);
    const double cx = o.x + zx, cy = o.y + zy;
    if (!passo.Contiene(cx - ex, cy - ey, cx + ex, cy + ey)) return false;
    const auto dc = static_cast<HDC>(Int(grc, kGRCDcUscita));
    const POINT topLeft = passo.Pixel(cx - ex, cy + ey), bottomRight = passo.Pixel(cx + ex, cy - ey);
    // The pixel of a point is monotone in each of its coordinates, so every pixel lies between
    // those of the box's corners (either way round, by the signs of the scales).
    CurveWords words;
    const bool direct =
        dc &&
        OpenCurveWords(dc, std::min(topLeft.x, bottomRight.x), std::min(topLeft.y, bottomRight.y),
                       std::max(topLeft.x, bottomRight.x), std::max(topLeft.y, bottomRight.y),
                       static_cast<COLORREF>(Int(grc, kGRCColorePenna)), words) &&
        words.stride <= kMaxParoleRiga;
    // Otherwise the picture's memory under the arc is asked for now, to arrive while the points
    // are made.
    if (!direct) PrefetchRect(dc, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    // A circle's directions come from its table: the turning below is left out.
    double cs = 1, sn = 0, c = 1, s = 0;
    if (!directions) {
        cs = std::cos(step), sn = std::sin(step);
        c = std::cos(start), s = std::sin(start);
    }
#if defined(__SSE2__)
    // x and y side by side: each lane's products and sums are the scalar ones, in their order.
    const __m128d A = _mm_setr_pd(M.m[0], M.m[1]), B = _mm_setr_pd(M.m[3], M.m[4]);
    const __m128d Z = _mm_setr_pd(zx, zy), O = _mm_setr_pd(o.x, o.y);
    const __m128d origin = _mm_setr_pd(passo.x0, passo.y0), factor = _mm_setr_pd(passo.fx, passo.fy);
    const __m128d sign = _mm_set1_pd(-0.0), half = _mm_set1_pd(0.5);
    // Row h - y - 1 as h + ~y.
    const __m128i flip = _mm_setr_epi32(0, -1, 0, 0), rows = _mm_setr_epi32(0, passo.h, 0, 0);
    // A frame without turn or scale (the usual one) gives x + 0 y + 0 = x exactly for finite
    // points (a zero's sign aside, which no pixel shows): its sums are left out.
    const bool plain = M.m[0] == 1 && M.m[1] == 0 && M.m[3] == 0 && M.m[4] == 1 && zx == 0 && zy == 0;
    // Where every point lies at or beyond the pass's origin (scales positive), no u or v is below
    // zero, and 0.5 with its sign is 0.5 (at a zero of either sign both round to the pixel 0).
    const bool beyondOrigin = passo.fx > 0 && passo.fy > 0 && cx - ex >= passo.x0 && cy - ey >= passo.y0;
    const auto add = [&](auto& run, __m128d q, auto framed, auto signless) {
        __m128d X = q;
        if constexpr (decltype(framed)::value)
            X = _mm_add_pd(
                _mm_add_pd(_mm_mul_pd(A, _mm_unpacklo_pd(q, q)), _mm_mul_pd(B, _mm_unpackhi_pd(q, q))), Z);
        X = _mm_add_pd(X, O);
        const __m128d u = _mm_mul_pd(factor, _mm_sub_pd(X, origin));
        __m128d rounded;
        if constexpr (decltype(signless)::value)
            rounded = _mm_add_pd(u, half);
        else
            rounded = _mm_add_pd(u, _mm_or_pd(_mm_and_pd(u, sign), half));
        const __m128i pixel = _mm_add_epi32(_mm_xor_si128(_mm_cvttpd_epi32(rounded), flip), rows);
        POINT at;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&at), pixel);
        run.Aggiungi(at);
    };
    // The turn c cs - s sn, s cs + c sn of both lanes at once, -s sn being s (-sn).
    const __m128d radius = _mm_set1_pd(r), turnC = _mm_set1_pd(cs), turnS = _mm_setr_pd(-sn, sn);
    const auto walk = [&](auto& run, auto framed, auto signless) {
        if (directions) {
            // No turning chain: each point's direction is read, the points are made side by side.
            for (int32_t k = 0; k < m; ++k)
                add(run, _mm_mul_pd(_mm_load_pd(directions + 2 * k), radius), framed, signless);
            return;
        }
        // The direction swapped, (s, c), is turned alongside as s cs + c sn, c cs - s sn: the
        // same sums as the direction's own, with no shuffle on the chain from point to point.
        const __m128d turnSwapped = _mm_setr_pd(sn, -sn);
        __m128d direction = _mm_setr_pd(c, s), swapped = _mm_setr_pd(s, c);
        for (int32_t k = 0; k < m - 1; ++k) {
            add(run, _mm_mul_pd(direction, radius), framed, signless);
            const __m128d next = _mm_add_pd(_mm_mul_pd(direction, turnC), _mm_mul_pd(swapped, turnS));
            swapped = _mm_add_pd(_mm_mul_pd(swapped, turnC), _mm_mul_pd(direction, turnSwapped));
            direction = next;
        }
        const double a = start + (m - 1) * step;
        add(run, _mm_setr_pd(r * std::cos(a), r * std::sin(a)), framed, signless);
    };
    const auto draw = [&](auto& run) {
        if (plain && beyondOrigin)
            walk(run, std::false_type{}, std::true_type{});
        else if (plain)
            walk(run, std::false_type{}, std::false_type{});
        else
            walk(run, std::true_type{}, std::false_type{});
        if (closed) run.Chiudi();
    };
#else
    const auto draw = [&](auto& run) {
        const auto add = [&](double x, double y) {
            run.Aggiungi(passo.Pixel(M.m[0] * x + M.m[3] * y + zx + o.x, M.m[1] * x + M.m[4] * y + zy + o.y));
        };
        for (int32_t k = 0; directions && k < m; ++k)
            add(r * directions[2 * k], r * directions[2 * k + 1]);
        double cc = c, ss = s;
        for (int32_t k = 0; !directions && k < m - 1; ++k) {
            add(r * cc, r * ss);
            const double turned = cc * cs - ss * sn;
            ss = ss * cs + cc * sn;
            cc = turned;
        }
        if (!directions) {
            const double a = start + (m - 1) * step;
            add(r * std::cos(a), r * std::sin(a));
        }
        if (closed) run.Chiudi();
    };
#endif
    // Room for the closing pixel and for the three past the last that RaccogliLarghi may store.
    POINT pixels[kMaxPuntiCurva + 4];
#if defined(CURVE_PUNTI_LARGHI)
    if (direct && PuntiLarghi()) {
        // An arc's last direction, worked out directly as the other ways do.
        GiroArco giro{c, s, cs, sn, 1, 0};
        if (!directions) {
            const double a = start + (m - 1) * step;
            giro.lastC = std::cos(a), giro.lastS = std::sin(a);
        }
        const MappaPixel map{{M.m[0], M.m[1]},     {M.m[3], M.m[4]},     {zx, zy}, {o.x, o.y},
                             {passo.x0, passo.y0}, {passo.fx, passo.fy}, passo.h};
        const uint32_t* const at = words.bits + words.origin;
        uint64_t last = 0x8000000080000000u; // no pixel yet
        bool merged = false;
        const auto gather = [&](auto turned) {
            constexpr bool kTurned = decltype(turned)::value;
            if (plain && beyondOrigin)
                return RaccogliLarghi<false, true, kTurned>(map, r, directions, giro, m, pixels, at,
                                                            words.stride, last, merged);
            if (plain)
                return RaccogliLarghi<false, false, kTurned>(map, r, directions, giro, m, pixels, at,
                                                             words.stride, last, merged);
            return RaccogliLarghi<true, false, kTurned>(map, r, directions, giro, m, pixels, at, words.stride,
                                                        last, merged);
        };
        int32_t kept = directions ? gather(std::false_type{}) : gather(std::true_type{});
        if (closed) {
            // Back to the first pixel, merged with the last when they are the same.
            const POINT first = pixels[0];
            __builtin_prefetch(at + (static_cast<ptrdiff_t>(first.y) * words.stride + first.x), 1, 3);
            uint64_t bits;
            std::memcpy(&bits, &first, sizeof bits);
            merged = bits == last;
            pixels[kept] = first;
            kept += static_cast<int32_t>(!merged);
        }
        if (PixelVisibili(words, pixels, kept))
            DisegnaRunLarga(dc, words, pixels, kept, merged);
        else
            DisegnaRunVisibile(dc, words, pixels, kept, merged);
        return true;
    }
#endif
    if (direct) {
        PixelRaccolti run(pixels, words);
        draw(run);
        if (PixelVisibili(words, pixels, run.kept()))
            DisegnaRunDiretta(dc, words, pixels, run.kept(), run.merged());
        else
            DisegnaRunVisibile(dc, words, pixels, run.kept(), run.merged());
        return true;
    }
    PixelUniti run(pixels);
    draw(run);
    run.Draw(grc);
    return true;
}

// Asks for the picture's memory under the pixels of points in view coordinates, when the pass
// draws thin solid lines plainly, a little ahead of their drawing.
void PrefetchPunti(const uint8_t* grc, const Vettore3* points, int32_t n) {
    PassoPiano passo;
    if (n < 1 || !PassoPianoGRC(grc, passo)) return;
    double left = points[0].x, right = left, bottom = points[0].y, top = bottom;
    for (int32_t i = 1; i < n; ++i) {
        left = std::min(left, points[i].x), right = std::max(right, points[i].x);
        bottom = std::min(bottom, points[i].y), top = std::max(top, points[i].y);
    }
    if (!passo.Contiene(left, bottom, right, top)) return;
    const POINT topLeft = passo.Pixel(left, top), bottomRight = passo.Pixel(right, bottom);
    PrefetchRect(static_cast<HDC>(Int(grc, kGRCDcUscita)), topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

// Builds, transforms and draws an open or closed polyline through the object's frame.
void DisegnaPunti(uint8_t* grc, const OggettoEspanso& object, Vettore3* points, int32_t n, int32_t closed) {
    if (n < 1) return;
    Cornice(grc, object);
    AllaVista(grc, points, n);
    TracciaPolilinea(grc, points, n, closed);
}

double Reale(const OggettoEspanso& object, int32_t offset) {
    return RealeFissa(object.fissa, offset);
}

// The largest of count doubles stored from the geometric fields on.
double MassimoReali(const OggettoEspanso& object, int32_t count) {
    double m = Reale(object, kOffGeo);
    for (int32_t k = 1; k < count; ++k)
        m = std::max(m, Reale(object, kOffGeo + 8 * k));
    return m;
}

// The polyline's width pair of element k (1-based); false when it has none.
bool CoppiaLarghezze(const OggettoEspanso& polyline, int32_t k, double& start, double& end) {
    if (polyline.tipo != kTipoPolilinea || !polyline.reali || k < 1 || polyline.numReali < 2 * k) return false;
    start = polyline.reali[2 * (k - 1)];
    end = polyline.reali[2 * (k - 1) + 1];
    if (!std::isfinite(start)) start = 0;
    if (!std::isfinite(end)) end = 0;
    return true;
}

// A stroke of a point symbol from (x1, y1) to (x2, y2) of the symbol's frame.
void Tratto(uint8_t* grc, const RecordStilePunto& style, double x1, double y1, double x2, double y2) {
    if (grc::Stopped(grc)) return;
    Vettore3 s[2] = {{x1, y1, 0}, {x2, y2, 0}};
    AllaVista(grc, s, 2);
    PuntoParte(grc, style, s, 2, kParteTratto);
}

void Plus(uint8_t* grc, const RecordStilePunto& style, double size) {
    Tratto(grc, style, -size / 2, 0, size / 2, 0);
    Tratto(grc, style, 0, -size / 2, 0, size / 2);
}
// The plus turned by 45 degrees, its strokes from corner to corner of the square of half side c.
void Croce(uint8_t* grc, const RecordStilePunto& style, double c) {
    Tratto(grc, style, -c, -c, c, c);
    Tratto(grc, style, c, -c, -c, c);
}

// One and a half pixels long.
void Dot(uint8_t* grc, const RecordStilePunto& style) {
    Tratto(grc, style, 0, 0, 1.5 * Real(grc, kGRCPixelX) / grc::Scala(grc), 0);
}

// Shape 4 (circle), 5 (square) or 6 (diamond) of size A.
void Forma(uint8_t* grc, const RecordStilePunto& style, int32_t shape, double A) {
    Vettore3 p[40];
    int32_t n = 0;
    if (shape == 4) {
        for (int32_t k = 0; k < 40; ++k) {
            const double a = kDuePiGreco * k / 40;
            p[n++] = {A / 2 * std::cos(a), A / 2 * std::sin(a), 0};
        }
    } else if (shape == 5) {
        p[n++] = {-A / 2, -A / 2, 0};
        p[n++] = {A / 2, -A / 2, 0};
        p[n++] = {A / 2, A / 2, 0};
        p[n++] = {-A / 2, A / 2, 0};
    } else {
        const double d = 0.707107 * A;
        p[n++] = {0, -d, 0};
        p[n++] = {d, 0, 0};
        p[n++] = {0, d, 0};
        p[n++] = {-d, 0, 0};
    }
    AllaVista(grc, p, n);
    PuntoParte(grc, style, p, n, kParteChiusa);
}

// Points of one polyline element relative to its start; 0 for an unknown kind or a body shorter
// than its kind needs.
int32_t PuntiElemento(const TestaElementoPL& head, const double* body, Vettore3* points) {
    int32_t needed = 0, count = 0;
    switch (head.tipo) {
    case kElementoSegmento:
        needed = 24, count = 2;
        break;
    case kElementoQSpline:
        needed = 48, count = kPuntiElementoSpline;
        break;
    case kElementoCSpline:
        needed = 72, count = kPuntiElementoSpline;
        break;
    case kElementoArco:
        needed = 48, count = kPuntiElementoArco;
        break;
    default:
        return 0;
    }
    if (head.lunghezza < needed) return 0;
    PolilineaElemToRP(head, body, points, count);
    return count;
}

} // namespace

bool DrawKeptRunWords(uint8_t* grc, const POINT* pixels, int32_t kept, bool lastMerged) {
    const auto dc = static_cast<HDC>(Int(grc, kGRCDcUscita));
    if (!dc || kept < 2) return false;
    // Every pixel a step sets lies in the box of its two ends, so the kept pixels' box holds them
    // all; a run that spans much more than its pixels is made of long steps, which the run drawer
    // walks faster than the table of short steps would.
    int32_t left = pixels[0].x, right = left, top = pixels[0].y, bottom = top;
    for (int32_t k = 1; k < kept; ++k) {
        left = std::min(left, pixels[k].x), right = std::max(right, pixels[k].x);
        top = std::min(top, pixels[k].y), bottom = std::max(bottom, pixels[k].y);
    }
    if ((int64_t{right} - left) + (int64_t{bottom} - top) > static_cast<int64_t>(kPassoCorto) * kept)
        return false;
    CurveWords words;
    if (!OpenCurveWordsVisible(dc, static_cast<COLORREF>(Int(grc, kGRCColorePenna)), words)) return false;
    // A run that reaches past the visible rectangle (the view's margin lies beyond the picture) is
    // clipped pixel by pixel, as is one in rows too long for the table of short steps.
    if (left < words.left || right > words.right || top < words.top || bottom > words.bottom ||
        words.stride > kMaxParoleRiga) {
        DisegnaRunVisibile(dc, words, pixels, kept, lastMerged);
        return true;
    }
#if defined(CURVE_PUNTI_LARGHI)
    // Its room is that of a curve's pixels.
    if (kept <= kMaxPuntiCurva && PuntiLarghi()) {
        DisegnaRunLarga(dc, words, pixels, kept, lastMerged);
        return true;
    }
#endif
    DisegnaRunDiretta(dc, words, pixels, kept, lastMerged);
    return true;
}

OsservatoreCurve SetOsservatoreCurve(const OsservatoreCurve& observer) {
    const OsservatoreCurve before = g_observer;
    g_observer = observer;
    return before;
}

bool CurvePuntiLarghi(bool allow) {
#if defined(CURVE_PUNTI_LARGHI)
    gPuntiLarghi.store(allow, std::memory_order_relaxed);
    return PuntiLarghi();
#else
    (void)allow;
    return false;
#endif
}

int32_t FattorePuntiCurva(const uint8_t* grc, double size) {
    const double diagonal = Real(grc, grc::Stored(kGRCMondoDiagonale));
    const double f = diagonal > 0 ? std::trunc(size / diagonal) : 1;
    if (!(f >= 1)) return 1;
    if (f > kMaxFattore) return kMaxFattore;
    return static_cast<int32_t>(f);
}

void PuntoParte(uint8_t* grc, const RecordStilePunto& style, Vettore3* points, int32_t n, int32_t mode) {
    if (grc::Stopped(grc)) return;
    if (mode != kParteChiusa) {
        TracciaPolilinea(grc, points, n, kAperta);
        return;
    }
    const bool filled = (style.MD & 2) != 0 && Int(grc, kGRCModoColore) != 4;
    if (filled) {
        const int32_t fill = Int(grc, kGRCModoRiempimento);
        SetInt(grc, kGRCModoRiempimento, 2);
        TracciaPoligono(grc, points, n);
        SetInt(grc, kGRCModoRiempimento, fill);
        if (grc::Stopped(grc) || Int(grc, kGRCTipoLinea) != kLineaContinuaSpessa) return;
    }
    TracciaPolilinea(grc, points, n, kChiusa);
}

void Punto(uint8_t* grc, const OggettoEspanso& object, const RecordStilePunto& style) {
    const double A = style.F1 * style.dm / 100;
    const double B = style.F2 * style.dm / 100;
    const int32_t ty = style.TY;
    if (ty < 1 || ty > 15) {
        ReportDatoInutilizzabile("Punto"); // a symbol type read from a damaged point style
        return;
    }
    Cornice(grc, object);
    if (ty <= 6) {
        switch (ty) {
        case 1:
            Dot(grc, style);
            return;
        case 2:
            Plus(grc, style, A);
            return;
        case 3:
            Croce(grc, style, A / 2 * std::sin(kPi / 4));
            return;
        default:
            Forma(grc, style, ty, A);
            return;
        }
    }
    // 7..9 a dot, 10..12 a plus, 13..15 a cross of size B, then the shape of 4, 5 or 6.
    const int32_t group = (ty - 7) / 3;
    if (group == 0)
        Dot(grc, style);
    else if (group == 1)
        Plus(grc, style, B);
    else
        Croce(grc, style, 0.353553 * B);
    if (grc::Stopped(grc)) return;
    Forma(grc, style, 4 + (ty - 7) % 3, A);
}

void Retta(uint8_t* grc, const OggettoEspanso& object) {
    Vettore3 points[2];
    RettaToRP(object.fissa, points);
    Cornice(grc, object);
    AllaVista(grc, points, 2);
    TracciaLinea(grc, points);
}

void QSpline(uint8_t* grc, const OggettoEspanso& object) {
    Vettore3 points[kMaxPuntiCurva];
    const int32_t m = kPuntiSpline * FattorePuntiCurva(grc, MassimoReali(object, 6));
    QSplineToRP(object.fissa, points, m);
    DisegnaPunti(grc, object, points, m, kAperta);
}

void CSpline(uint8_t* grc, const OggettoEspanso& object) {
    Vettore3 points[kMaxPuntiCurva];
    const int32_t m = kPuntiSpline * FattorePuntiCurva(grc, MassimoReali(object, 9));
    for (int32_t k = 0; k < m; ++k)
        CSplineValuta(object.fissa, points[k], static_cast<double>(k) / (m - 1));
    DisegnaPunti(grc, object, points, m, kAperta);
}

void ArcoCerchio(uint8_t* grc, const OggettoEspanso& object) {
    Vettore3 points[kMaxPuntiCurva];
    const double rc = Reale(object, kOffGeo), an = Reale(object, kOffGeo + 8), da = Reale(object, kOffGeo + 16);
    const int32_t m = kPuntiCerchio * FattorePuntiCurva(grc, rc);
    // An angle that is not a number, or an end angle beyond the numbers (damaged data), has no
    // point to draw.
    if (m < 2 || !std::isfinite(an) || !std::isfinite(da) || !std::isfinite(an + da)) return;
    Cornice(grc, object);
    if (ArcoInUnPasso(grc, m, rc, an, da / (m - 1))) return;
    PuntiCerchioNellaCornice(grc, points, m, rc, an, da / (m - 1));
    TrasPW(grc, points, m);
    TracciaPolilinea(grc, points, m, kAperta);
}

void ArcoEllisse(uint8_t* grc, const OggettoEspanso& object) {
    Vettore3 points[kMaxPuntiCurva];
    const double size = std::max(Reale(object, kOffGeo), Reale(object, kOffGeo + 8));
    const int32_t m = kPuntiEllisse * FattorePuntiCurva(grc, size);
    ArcoEllisseToRPCorpo(object.fissa, points, m);
    DisegnaPunti(grc, object, points, m, kAperta);
}

void Rettangolo(uint8_t* grc, const OggettoEspanso& object) {
    Vettore3 points[4];
    RettangoloToRP(object.fissa, points);
    DisegnaPunti(grc, object, points, 4, kChiusa);
}

void Cerchio(uint8_t* grc, const OggettoEspanso& object) {
    Vettore3 points[kMaxPuntiCurva];
    const double rc = Reale(object, kOffGeo);
    const int32_t m = kPuntiCerchio * FattorePuntiCurva(grc, rc);
    // The points PuntiEllittici gives a circle are those of an arc from 0 by the same step.
    Cornice(grc, object);
    if (ArcoInUnPasso(grc, m, rc, 0, kDuePiGreco / m, true, DirezioniCerchio(m))) return;
    PuntiEllittici(points, m, rc, rc, 0, kDuePiGreco / m);
    // A thick outline with per-element widths takes the direction of its first segment at the seam.
    SetInt(grc, kGRCTipoOggettoCorrente, kTipoCerchio);
    DisegnaPunti(grc, object, points, m, kChiusa);
    SetInt(grc, kGRCTipoOggettoCorrente, 0);
}

void Ellisse(uint8_t* grc, const OggettoEspanso& object) {
    Vettore3 points[kMaxPuntiCurva];
    const double rx = Reale(object, kOffGeo), ry = Reale(object, kOffGeo + 8);
    const int32_t m = kPuntiEllisse * FattorePuntiCurva(grc, std::max(rx, ry));
    PuntiEllittici(points, m, rx, ry, 0, kDuePiGreco / m);
    SetInt(grc, kGRCTipoOggettoCorrente, kTipoEllisse);
    DisegnaPunti(grc, object, points, m, kChiusa);
    SetInt(grc, kGRCTipoOggettoCorrente, 0);
}

void Poligono(uint8_t* grc, const OggettoEspanso& object) {
    const double rc = Reale(object, kOffGeo);
    const int32_t sides = InteroFissa(object.fissa, kOffPoligonoLati);
    if (sides < 1) return;
    if (sides > kMaxLati) {
        ReportDatoInutilizzabile("Poligono");
        return;
    }
    std::vector<Vettore3> points(static_cast<size_t>(sides));
    for (int32_t k = 0; k < sides; ++k) {
        const double a = kDuePiGreco * k / sides;
        points[static_cast<size_t>(k)] = {rc * std::cos(a), rc * std::sin(a), 0};
    }
    DisegnaPunti(grc, object, points.data(), sides, kChiusa);
}

// Polylines of at most this many points are drawn in one pass.
constexpr int32_t kMaxPuntiInUnPasso = 1024;

// What SegmentiInUnPasso did.
enum class SegmentiEsito { kDisegnati, kNonDisegnabili, kNonSoloSegmenti };

// A polyline of segments that SegmentiInUnPasso found reaching out of where a run is drawn,
// drawn as the drawing element by element draws it, for the same pixels: each element made from
// the segment and its start (0 + position.x, x + position.x) and taken through the frame as
// AllaVista takes it, those with both ends inside joined into runs (where one ends and the next
// begins does not show in the pixels, as in DrawPolylineUnita), each other one handed to the line
// drawer alone. kNonSoloSegmenti, with nothing drawn, when an element is not a segment it can read.
[[gnu::noinline]] SegmentiEsito SegmentiOltreIlBordo(uint8_t* grc, const OggettoEspanso& object,
                                                     LettoreElementiPL elements, const PassoPiano& passo) {
    const int32_t n = elements.numero();
    LettoreElementiPL check = elements;
    for (int32_t i = 1; i <= n; ++i)
        if (!check.ProssimoSegmento()) return SegmentiEsito::kNonSoloSegmenti;
    const auto o = grc::Get<Vettore3>(grc, kGRCOrigineTrasf);
    const auto M = grc::Get<MatriceRotazione>(grc, kGRCMatriceTrasf);
    constexpr double kNear = 1073741824.0; // 2^30, as in ToPixels
    const auto inside = [&](const Vettore3& p) {
        const double u = passo.fx * (p.x - passo.x0), v = passo.fy * (p.y - passo.y0);
        return (passo.xmin <= p.x) & (p.x <= passo.xmax) & (passo.ymin <= p.y) & (p.y <= passo.ymax) &
               (std::fabs(u) < kNear) & (std::fabs(v) < kNear);
    };
    // The line drawer draws nothing of a segment with both ends beyond one bound of the repaint
    // box (the most of those here): such a one is not handed to it.
    const auto box = grc::Get<BoxQuattroAngoli>(grc, kGRCBoxRidisegno);
    POINT pixels[kMaxPuntiInUnPasso];
    PixelUniti run(pixels);
    bool running = false;
    Vettore3 position{0, 0, 0};
    for (int32_t i = 1; i <= n; ++i) {
        double b[3];
        std::memcpy(b, elements.ProssimoSegmento(), sizeof b);
        Vettore3 segment[2] = {{0 + position.x, 0 + position.y, 0 + position.z},
                               {b[0] + position.x, b[1] + position.y, b[2] + position.z}};
        position = segment[1];
        TrasPunti(o, M, segment, 2);
        if (inside(segment[0]) && inside(segment[1])) {
            if (!running) run.Aggiungi(passo.Pixel(segment[0].x, segment[0].y));
            run.Aggiungi(passo.Pixel(segment[1].x, segment[1].y));
            running = true;
            continue;
        }
        if (running) run.Draw(grc);
        run = PixelUniti(pixels);
        running = false;
        if (!SegmentoOltreBox(box, segment)) DrawSegmentoPiano(grc, segment);
    }
    if (running) run.Draw(grc);
    StileLineaElemento(grc, object, 1);
    return SegmentiEsito::kDisegnati;
}

// PolilineaInUnPasso for a polyline made only of segments, in a view without perspective: each
// point is made from the segment and the point before it (x + position.x, as the elements are
// added one by one), taken through the frame and converted to its pixel as it is made, with the
// same sums in the same order as TrasPuntiGRC and DrawPolylineUnita, so the same pixels.
// A polyline reaching out of where a run is drawn goes on to SegmentiOltreIlBordo. kNonDisegnabili
// when the one pass cannot draw it at all, kNonSoloSegmenti when an element is not a segment it
// can read; nothing is drawn then. Kept out of line so that its caller's frame does not hold its
// pixels.
[[gnu::noinline]] SegmentiEsito SegmentiInUnPasso(uint8_t* grc, const OggettoEspanso& object,
                                                  LettoreElementiPL elements) {
    const int32_t n = elements.numero();
    // The general one pass counts the start of each element again before it drops it.
    if (n + 2 > kMaxPuntiInUnPasso || Int(grc, kGRCModoColore) == 3) return SegmentiEsito::kNonDisegnabili;
    PassoPiano passo;
    if (!PassoPianoGRC(grc, passo)) return SegmentiEsito::kNonDisegnabili;
    const auto dc = static_cast<HDC>(Int(grc, kGRCDcUscita));
    if (!dc || GetROP2(dc) != R2_COPYPEN) return SegmentiEsito::kNonDisegnabili;
    Cornice(grc, object);
    const LettoreElementiPL start = elements;
    const auto o = grc::Get<Vettore3>(grc, kGRCOrigineTrasf);
    const auto M = grc::Get<MatriceRotazione>(grc, kGRCMatriceTrasf);
    constexpr double kNear = 1073741824.0; // 2^30, as in ToPixels
    POINT pixels[kMaxPuntiInUnPasso];
    PixelUniti run(pixels);
#if defined(__SSE2__)
    // x and y side by side: each lane's sums, products, tests and rounding are the scalar ones.
    const __m128d A = _mm_setr_pd(M.m[0], M.m[1]), B = _mm_setr_pd(M.m[3], M.m[4]);
    const __m128d C = _mm_setr_pd(M.m[6], M.m[7]), O = _mm_setr_pd(o.x, o.y);
    const __m128d low = _mm_setr_pd(passo.xmin, passo.ymin), high = _mm_setr_pd(passo.xmax, passo.ymax);
    const __m128d origin = _mm_setr_pd(passo.x0, passo.y0), factor = _mm_setr_pd(passo.fx, passo.fy);
    const __m128d sign = _mm_set1_pd(-0.0), half = _mm_set1_pd(0.5), near = _mm_set1_pd(kNear);
    // Row h - y - 1 as h + ~y.
    const __m128i flip = _mm_setr_epi32(0, -1, 0, 0), rows = _mm_setr_epi32(0, passo.h, 0, 0);
    // Where the whole common box maps well inside the integer range (the usual view), so does
    // every point found inside it, the mapping being monotonic in each coordinate: the range test
    // of each point is then left out.
    const bool mapped = passo.Contiene(passo.xmin, passo.ymin, passo.xmax, passo.ymax);
    __m128d least = _mm_set1_pd(HUGE_VAL), most = _mm_set1_pd(-HUGE_VAL);
    // What became of the walk: every point drawn, an element not a segment, or a point out.
    enum class Cammino { kFatto, kNonSegmento, kFuori };
    const auto walk = [&](auto checkRange) {
        __m128d position = _mm_setzero_pd();
        double z = 0;
        for (int32_t i = 0; i <= n; ++i) {
            if (i > 0) {
                const uint8_t* body = elements.ProssimoSegmento();
                if (!body) return Cammino::kNonSegmento;
                position = _mm_add_pd(_mm_loadu_pd(reinterpret_cast<const double*>(body)), position);
                double bz;
                std::memcpy(&bz, body + 16, sizeof bz);
                z = bz + z;
            }
            const __m128d framed =
                _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(A, _mm_unpacklo_pd(position, position)),
                                                 _mm_mul_pd(B, _mm_unpackhi_pd(position, position))),
                                      _mm_mul_pd(C, _mm_set1_pd(z))),
                           O);
            const __m128d u = _mm_mul_pd(factor, _mm_sub_pd(framed, origin));
            __m128d ok = _mm_and_pd(_mm_cmple_pd(low, framed), _mm_cmple_pd(framed, high));
            if constexpr (decltype(checkRange)::value)
                ok = _mm_and_pd(ok, _mm_cmplt_pd(_mm_andnot_pd(sign, u), near));
            if (_mm_movemask_pd(ok) != 3) return Cammino::kFuori;
            least = _mm_min_pd(least, framed), most = _mm_max_pd(most, framed);
            const __m128d rounded = _mm_add_pd(u, _mm_or_pd(_mm_and_pd(u, sign), half));
            const __m128i pixel = _mm_add_epi32(_mm_xor_si128(_mm_cvttpd_epi32(rounded), flip), rows);
            POINT at;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(&at), pixel);
            run.Aggiungi(at);
        }
        return Cammino::kFatto;
    };
    const Cammino done = mapped ? walk(std::false_type{}) : walk(std::true_type{});
    if (done == Cammino::kNonSegmento) return SegmentiEsito::kNonSoloSegmenti;
    if (done == Cammino::kFuori) return SegmentiOltreIlBordo(grc, object, start, passo);
    double box[4];
    _mm_storeu_pd(box, least);
    _mm_storeu_pd(box + 2, most);
    const double left = box[0], bottom = box[1], right = box[2], top = box[3];
#else
    Vettore3 position{0, 0, 0};
    double left = HUGE_VAL, bottom = HUGE_VAL, right = -HUGE_VAL, top = -HUGE_VAL;
    for (int32_t i = 0; i <= n; ++i) {
        if (i > 0) {
            const uint8_t* body = elements.ProssimoSegmento();
            if (!body) return SegmentiEsito::kNonSoloSegmenti;
            double b[3];
            std::memcpy(b, body, sizeof b);
            position = {b[0] + position.x, b[1] + position.y, b[2] + position.z};
        }
        const double x = M.m[0] * position.x + M.m[3] * position.y + M.m[6] * position.z + o.x;
        const double y = M.m[1] * position.x + M.m[4] * position.y + M.m[7] * position.z + o.y;
        const double u = passo.fx * (x - passo.x0), v = passo.fy * (y - passo.y0);
        const bool ok = (passo.xmin <= x) & (x <= passo.xmax) & (passo.ymin <= y) & (y <= passo.ymax) &
                        (std::fabs(u) < kNear) & (std::fabs(v) < kNear);
        if (!ok) return SegmentiOltreIlBordo(grc, object, start, passo);
        left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y),
        top = std::max(top, y);
        run.Aggiungi(passo.Pixel(x, y));
    }
#endif
    // The picture's memory under the polyline is asked for while the last pixels are merged.
    if (passo.Contiene(left, bottom, right, top)) {
        const POINT topLeft = passo.Pixel(left, top), bottomRight = passo.Pixel(right, bottom);
        PrefetchRect(dc, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    // Drawn from a copy, so that the run's state can stay in registers while the points are made.
    const PixelUniti drawn = run;
    drawn.Draw(grc);
    // Without widths, the styles of the first element are those of every element: the last
    // element's would set the same fields to the same values again.
    StileLineaElemento(grc, object, 1);
    return SegmentiEsito::kDisegnati;
}

// A thin polyline without widths of its own whose elements do not all join end to end or are
// not all segments, or drawn in perspective, drawn as one run (DrawPolylineUnita) with the
// element styles set as the drawing element by element leaves them. False, with nothing drawn
// or changed, when it cannot be. Kept out of line for its arrays of points.
[[gnu::noinline]] bool ElementiInUnPasso(uint8_t* grc, const OggettoEspanso& object,
                                         LettoreElementiPL elements) {
    const int32_t n = elements.numero();
    Vettore3 points[kMaxPuntiInUnPasso];
    Vettore3 element[kPuntiElementoArco];
    int32_t total = 0;
    for (int32_t i = 1; i <= n; ++i) {
        TestaElementoPL head{};
        double body[kMaxRealiElemento];
        if (!elements.Prossimo(head, body)) return false;
        const int32_t count = PuntiElemento(head, body, element);
        if (count == 0 || total + count > kMaxPuntiInUnPasso) return false;
        const Vettore3 position = total > 0 ? points[total - 1] : Vettore3{0, 0, 0};
        for (int32_t k = 0; k < count; ++k)
            element[k] = {element[k].x + position.x, element[k].y + position.y, element[k].z + position.z};
        // An element that does not start exactly where the one before ends keeps its own run.
        const bool joined = total == 0 || (element[0].x == position.x && element[0].y == position.y &&
                                           element[0].z == position.z);
        if (!joined) return false;
        const int32_t from = total == 0 ? 0 : 1;
        std::memcpy(points + total, element + from, sizeof(Vettore3) * static_cast<size_t>(count - from));
        total += count - from;
    }
    Cornice(grc, object);
    AllaVista(grc, points, total);
    PrefetchPunti(grc, points, total);
    if (!DrawPolylineUnita(grc, points, total)) return false;
    StileLineaElemento(grc, object, 1);
    if (n > 1) StileLineaElemento(grc, object, n);
    return true;
}

// A thin polyline without widths of its own whose elements all join end to end, drawn as one
// run with the element styles set as the drawing element by element leaves them. False, with
// nothing drawn, when it cannot be (the frame of the view record may be set).
bool PolilineaInUnPasso(uint8_t* grc, const OggettoEspanso& object, const LettoreElementiPL& elements) {
    const int32_t n = elements.numero();
    const bool widths = object.reali && object.numReali >= 2 && Int(grc, kGRCAttributoSpessori) != 0;
    if (n < 1 || widths || g_observer.linea || grc::Stopped(grc) ||
        Int(grc, kGRCTipoLinea) != kLineaContinuaSottile)
        return false;
    if (VistaSenzaProspettiva(grc)) {
        const SegmentiEsito done = SegmentiInUnPasso(grc, object, elements);
        if (done != SegmentiEsito::kNonSoloSegmenti) return done == SegmentiEsito::kDisegnati;
    }
    return ElementiInUnPasso(grc, object, elements);
}

void Polilinea(uint8_t* grc, const OggettoEspanso& object) {
    LettoreElementiPL elements(object);
    if (elements.valido() && PolilineaInUnPasso(grc, object, elements)) return;
    if (!elements.valido()) {
        ReportDatoInutilizzabile("Polilinea_Elementi");
        return;
    }
    const int32_t n = elements.numero();
    const bool closed = object.fissa[kOffPolilineaChiusa] == 1;
    Cornice(grc, object);
    Vettore3 position{0, 0, 0};
    Vettore3 points[kPuntiElementoArco];
    // The last two points of the element before, and the first two of element 1, for the joins.
    Vettore3 previous[2] = {};
    bool havePrevious = false;
    Vettore3 first[2] = {};
    bool haveFirst = false;
    for (int32_t i = 1; i <= n; ++i) {
        int32_t draw = 1;
        FiltroElemento(grc, i, n, draw);
        if (grc::Stopped(grc)) return;
        TestaElementoPL head{};
        double body[kMaxRealiElemento];
        if (!elements.Prossimo(head, body)) {
            ReportDatoInutilizzabile("Polilinea_Elementi");
            return;
        }
        const int32_t count = PuntiElemento(head, body, points);
        if (count == 0) {
            CADFatalError("Polilinea");
            havePrevious = false;
            continue;
        }
        for (int32_t k = 0; k < count; ++k)
            points[k] = {points[k].x + position.x, points[k].y + position.y, points[k].z + position.z};
        position = points[count - 1];
        AllaVista(grc, points, count);
        if (i == 1) {
            first[0] = points[0], first[1] = points[1];
            haveFirst = true;
        }
        if (draw) {
            const int32_t startCap = Int(grc, kGRCCapoIniziale);
            const int32_t endCap = Int(grc, kGRCCapoFinale);
            SetInt(grc, kGRCCapoIniziale, 0);
            SetInt(grc, kGRCCapoFinale, 0);
            StileLineaElemento(grc, object, i);
            if (!closed) {
                if (i == 1) SetInt(grc, kGRCCapoIniziale, Int(grc, kGRCCapoSegmento));
                if (i == n) SetInt(grc, kGRCCapoFinale, Int(grc, kGRCCapoSegmento));
            }
            TracciaPolilinea(grc, points, count, kAperta);
            SetInt(grc, kGRCCapoIniziale, startCap);
            SetInt(grc, kGRCCapoFinale, endCap);
            if (grc::Stopped(grc)) return;
            const int32_t kind = Int(grc, kGRCTipoLinea);
            if (kind == kLineaContinuaSpessa || kind == kLineaTratteggiataSpessa) {
                if (i > 1 && havePrevious) {
                    const Vettore3 join[3] = {previous[0], previous[1], points[1]};
                    GiunzioneElementi(grc, object, join, i, n);
                    if (grc::Stopped(grc)) return;
                }
                if (closed && i == n && n > 1 && haveFirst) {
                    const Vettore3 join[3] = {points[count - 2], points[count - 1], first[1]};
                    GiunzioneElementi(grc, object, join, 1, n);
                    if (grc::Stopped(grc)) return;
                }
            }
        }
        previous[0] = points[count - 2];
        previous[1] = points[count - 1];
        havePrevious = true;
    }
}

void GiunzioneElementi(uint8_t* grc, const OggettoEspanso& polyline, const Vettore3 (&join)[3], int32_t i,
                       int32_t n) {
    const double width = Real(grc, kGRCSpessore);
    double s1 = 0, e1 = 0, s0 = 0, e0 = 0;
    const int32_t before = i > 1 ? i - 1 : n;
    if (CoppiaLarghezze(polyline, i, s1, e1) && CoppiaLarghezze(polyline, before, s0, e0)) {
        const double d = s1 + e1 == 0 ? width : s1;
        const double e = s0 + e0 == 0 ? width : e0;
        if (!(e >= std::min(0.9999 * d, 1.0001 * d) && e <= std::max(0.9999 * d, 1.0001 * d))) return;
        SetReal(grc, kGRCSpessore, e);
    }
    const double joined = Real(grc, kGRCSpessore);
    if (joined != 0) {
        ScalaSpessoreTrasf(grc, 1);
        ScalaSpessoreTrasf(grc, 2);
        Vettore3 out[kMaxPuntiGiunzione];
        int32_t count = 0;
        Polilinea_LineJoin(grc, join[0], join[1], join[2], Real(grc, kGRCSpessore) / 2, out, count);
        if (count > 0) TracciaPoligono(grc, out, count);
        ScalaSpessoreTrasf(grc, 3);
    }
    SetReal(grc, kGRCSpessore, width);
}

void Polilinea_LineJoin(const uint8_t* grc, const Vettore3& A, const Vettore3& B, const Vettore3& C, double h,
                        Vettore3* out, int32_t& count) {
    count = 0;
    double c1 = 1, s1 = 0, c2 = 1, s2 = 0;
    DirezioneVettore(A.x, A.y, B.x, B.y, c1, s1);
    DirezioneVettore(B.x, B.y, C.x, C.y, c2, s2);
    // Left normals of the two directions.
    const double m1x = -s1, m1y = c1, m2x = -s2, m2y = c2;
    const double cross = c1 * s2 - s1 * c2;
    const double dot = c1 * c2 + s1 * s2;
    auto at = [&](double x, double y) { out[count++] = {B.x + x, B.y + y, B.z}; };
    auto bevel = [&] {
        at(h * m1x, h * m1y);
        at(h * m2x, h * m2y);
        at(-h * m2x, -h * m2y);
        at(-h * m1x, -h * m1y);
    };
    switch (Int(grc, kGRCGiunzione)) {
    case kGiunzioneNessuna:
        return;
    case kGiunzioneSmussata:
        bevel();
        return;
    case kGiunzioneTonda: {
        const double t1 = std::atan2(s1, c1);
        const double step = std::atan2(cross, dot) / 15;
        for (int32_t k = 0; k < 16; ++k) {
            const double a = t1 - kPi / 2 + k * step;
            at(h * std::cos(a), h * std::sin(a));
        }
        for (int32_t k = 0; k < 16; ++k) {
            const double a = t1 + kPi / 2 + (15 - k) * step;
            at(h * std::cos(a), h * std::sin(a));
        }
        return;
    }
    case kGiunzioneMitra: {
        const double V = dot <= -0.9999 ? 100 : cross / (1 + dot);
        if (std::fabs(V) > ValoriPRO().limiteSpigolo) {
            bevel();
            return;
        }
        at(-h * m1x, -h * m1y);
        at(-h * m1x + V * h * c1, -h * m1y + V * h * s1);
        at(-h * m2x, -h * m2y);
        at(h * m2x, h * m2y);
        at(h * m2x + V * h * c2, h * m2y + V * h * s2);
        at(h * m1x, h * m1y);
        return;
    }
    default:
        CADFatalError("Polilinea_LineJoin");
        return;
    }
}
