#include "cad/engine/render/thin_lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/pen_state.h"
#include "platform/gdi/gdi.h"

namespace {

struct Limiti2 {
    double xmin, ymin, xmax, ymax;
};

Limiti2 Bounds(const BoxQuattroAngoli& box) {
    return {box.angolo[0].x, box.angolo[0].y, box.angolo[2].x, box.angolo[2].y};
}

bool Inside(const Limiti2& b, double x, double y) {
    return b.xmin <= x && x <= b.xmax && b.ymin <= y && y <= b.ymax;
}

// Both end points beyond one bound.
bool Rejected(const Limiti2& b, const Vettore3 (&s)[2]) {
    return std::min(s[0].x, s[1].x) > b.xmax || std::max(s[0].x, s[1].x) < b.xmin ||
           std::min(s[0].y, s[1].y) > b.ymax || std::max(s[0].y, s[1].y) < b.ymin;
}

BoxQuattroAngoli BoxAt(const uint8_t* grc, int32_t at) {
    return grc::Get<BoxQuattroAngoli>(grc, at);
}

// v rounded half away from zero as an integer, held to +-2^40 (beyond any window, so that the
// caller's holding to 32 bits gives what the rounded real would); not a number gives 0. Integer
// truncation of |v| + 0.5 is its floor, with no call for the rounding.
int64_t RoundedPixel(double v) {
    constexpr double kFar = 1099511627776.0; // 2^40
    if (!(v == v)) return 0;
    const double a = std::fabs(v) + 0.5;
    const int64_t r = a < kFar ? static_cast<int64_t>(a) : static_cast<int64_t>(kFar);
    return v < 0 ? -r : r;
}

int32_t ToInt32(double x) {
    if (!(x == x)) return 0;
    return static_cast<int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
}

void ToPixels(const uint8_t* grc, const Vettore3* world, POINT* pixel, int32_t n, bool limited) {
    const double x0 = grc::OrigineX(grc), y0 = grc::OrigineY(grc), s = grc::Scala(grc);
    const double fx = s / grc::Real(grc, kGRCPixelX), fy = s / grc::Real(grc, kGRCPixelY);
    const int32_t h = grc::Int(grc, kGRCAltezzaPixel);
    // The two arrays may overlap (a pixel point is no larger than a world point), so each point
    // is read whole before its pixel is written.
    const auto* in = reinterpret_cast<const uint8_t*>(world);
    auto* out = reinterpret_cast<uint8_t*>(pixel);
    // The usual call: separate arrays of points well inside the integer range, where the
    // rounding below needs no clamping (a NaN fails the comparisons). Checked first, then
    // converted without a branch: adding 0.5 with the sign of u gives exactly the sign of u times
    // |u| + 0.5, truncated towards zero as RoundedPixel does.
    constexpr double kNear = 1073741824.0; // 2^30: a rounded coordinate and its row fit 32 bits
    const bool apart = in + sizeof(Vettore3) * static_cast<size_t>(n) <= out ||
                       out + sizeof(POINT) * static_cast<size_t>(n) <= in;
    bool near = apart && h >= 0 && h < (int32_t{1} << 30);
    for (int32_t i = 0; i < n && near; ++i) {
        const double u = fx * (world[i].x - x0), v = fy * (world[i].y - y0);
        near = std::fabs(u) < kNear && std::fabs(v) < kNear;
    }
    if (near) {
        for (int32_t i = 0; i < n; ++i) {
            const double u = fx * (world[i].x - x0), v = fy * (world[i].y - y0);
            pixel[i] = POINT{static_cast<int32_t>(u + std::copysign(0.5, u)),
                             h - static_cast<int32_t>(v + std::copysign(0.5, v)) - 1};
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        double p[3];
        std::memcpy(p, in + sizeof(Vettore3) * static_cast<size_t>(i), sizeof p);
        double u = fx * (p[0] - x0), v = fy * (p[1] - y0);
        if (limited) {
            u = std::clamp(u, -2e9, 2e9);
            v = std::clamp(v, -2e9, 2e9);
        }
        // Far-off or non-finite points (unclipped callers, damaged data) still give defined
        // 32-bit pixels: the conversion itself is held to the integer range.
        const int32_t row = v == v ? ToInt32(static_cast<double>(h - RoundedPixel(v) - 1)) : 0;
        const POINT q{ToInt32(static_cast<double>(RoundedPixel(u))), row};
        std::memcpy(out + sizeof(POINT) * static_cast<size_t>(i), &q, sizeof q);
    }
}

// TrasPuntiPixel of the two ends of a segment, each coordinate worked out once for the range
// test and the rounding both (the same operations as ToPixels, so the same pixels).
void PixelSegmento(const uint8_t* grc, const Vettore3 (&s)[2], POINT (&pixel)[2]) {
    const double x0 = grc::OrigineX(grc), y0 = grc::OrigineY(grc), k = grc::Scala(grc);
    const double fx = k / grc::Real(grc, kGRCPixelX), fy = k / grc::Real(grc, kGRCPixelY);
    const int32_t h = grc::Int(grc, kGRCAltezzaPixel);
    constexpr double kNear = 1073741824.0;
    const double u0 = fx * (s[0].x - x0), v0 = fy * (s[0].y - y0);
    const double u1 = fx * (s[1].x - x0), v1 = fy * (s[1].y - y0);
    if (!(h >= 0 && h < (int32_t{1} << 30) && std::fabs(u0) < kNear && std::fabs(v0) < kNear &&
          std::fabs(u1) < kNear && std::fabs(v1) < kNear)) {
        ToPixels(grc, s, pixel, 2, false);
        return;
    }
    pixel[0] = POINT{static_cast<int32_t>(u0 + std::copysign(0.5, u0)),
                     h - static_cast<int32_t>(v0 + std::copysign(0.5, v0)) - 1};
    pixel[1] = POINT{static_cast<int32_t>(u1 + std::copysign(0.5, u1)),
                     h - static_cast<int32_t>(v1 + std::copysign(0.5, v1)) - 1};
}

bool AllInside(const Limiti2& b, const Vettore3* p, int32_t n) {
    bool all = true;
    for (int32_t i = 0; i < n; ++i)
        all &= Inside(b, p[i].x, p[i].y);
    return all;
}

// Draws one segment already known to meet the repaint box: clip, convert, draw.
void DrawSegment(uint8_t* grc, const BoxQuattroAngoli& vista, Vettore3 (&s)[2]) {
    int32_t flag = 0;
    ClipSegmentoBox(vista, s, flag);
    if (!flag) return;
    POINT pixels[2];
    TrasPuntiPixel(grc, s, pixels, 2);
    DrawPolylineGDI(grc, pixels, 2);
}

// Draws one segment that may reach out of the boxes: tested against the repaint box, then clipped
// to the view box and drawn. When the two boxes are the same (the whole view repainted), the clip
// alone gives both answers: the test is that same clip of a copy.
void DrawSegmentInBoxes(uint8_t* grc, const BoxQuattroAngoli& ridisegno, const BoxQuattroAngoli& vista,
                        Vettore3 (&s)[2]) {
    if (std::memcmp(&ridisegno, &vista, sizeof vista) != 0) {
        int32_t flag = 0;
        TestSegmentoBox(ridisegno, s, flag);
        if (!flag) return;
    }
    DrawSegment(grc, vista, s);
}

// Where both boxes hold a point: a segment with both ends there meets the repaint box and needs
// no clipping to the view.
Limiti2 Common(const Limiti2& r, const Limiti2& v) {
    return {std::max(r.xmin, v.xmin), std::max(r.ymin, v.ymin), std::min(r.xmax, v.xmax), std::min(r.ymax, v.ymax)};
}
Limiti2 Common(const BoxQuattroAngoli& ridisegno, const BoxQuattroAngoli& vista) {
    return Common(Bounds(ridisegno), Bounds(vista));
}

// Bounds of the four-corner box of the view record at `at`, read without copying the box.
Limiti2 BoundsAt(const uint8_t* grc, int32_t at) {
    constexpr int32_t kAngolo2 = 2 * sizeof(Vettore3);
    return {grc::Real(grc, at), grc::Real(grc, at + 8), grc::Real(grc, at + kAngolo2),
            grc::Real(grc, at + kAngolo2 + 8)};
}

// The pixel mapping of the view record with both boxes' common part; false when the window
// height leaves no room for the rows of points well inside the integer range.
bool Mappa(const uint8_t* grc, const Limiti2& both, PassoPiano& passo) {
    const double s = grc::Scala(grc);
    passo.x0 = grc::OrigineX(grc), passo.y0 = grc::OrigineY(grc);
    passo.fx = s / grc::Real(grc, kGRCPixelX), passo.fy = s / grc::Real(grc, kGRCPixelY);
    passo.h = grc::Int(grc, kGRCAltezzaPixel);
    passo.xmin = both.xmin, passo.ymin = both.ymin, passo.xmax = both.xmax, passo.ymax = both.ymax;
    return passo.h >= 0 && passo.h < (int32_t{1} << 30);
}

// Draws kept merged pixels as one polyline: cut into parts of kPuntiPezzoRun points, each next
// part starting on the last point of the one before, the last pixel set once more when the run
// ends on merged points; a run of short steps straight into the picture's words where it can.
void DrawKeptRun(uint8_t* grc, const POINT* pixels, int32_t kept, bool lastMerged) {
    if (DrawKeptRunWords(grc, pixels, kept, lastMerged)) return;
    int32_t start = 0;
    for (; kept - start >= kPuntiPezzoRun; start += kPuntiPezzoRun - 1)
        DrawPolylineGDI(grc, pixels + start, kPuntiPezzoRun);
    DrawPolylineGDI(grc, pixels + start, kept - start);
    if (kept - start > 1 && lastMerged) DrawPolylineGDI(grc, pixels + kept - 1, 1);
}

// Connected segments that need no clipping, gathered as window pixels and drawn as one run by
// DrawKeptRun, points that land on the pixel before them merged. A segment whose ends share a
// pixel sets that pixel, so a run that ends on merged points sets its last pixel as well. out has
// room for the pixels of every segment given, and one more.
class PixelRun {
  public:
    PixelRun(uint8_t* grc, POINT* out) : grc_(grc), out_(out) {}
    ~PixelRun() { Flush(); }
    PixelRun(const PixelRun&) = delete;
    PixelRun& operator=(const PixelRun&) = delete;

    void Segment(const POINT& a, const POINT& b) {
        if (n_ == 0) out_[n_++] = a;
        if (b.x == out_[n_ - 1].x && b.y == out_[n_ - 1].y) {
            lastMerged_ = true;
            return;
        }
        lastMerged_ = false;
        out_[n_++] = b;
    }
    void Flush() {
        if (n_ == 0) return;
        DrawKeptRun(grc_, out_, n_, lastMerged_);
        n_ = 0;
        lastMerged_ = false;
    }

  private:
    uint8_t* grc_;
    POINT* out_;
    int32_t n_ = 0;
    bool lastMerged_ = false;
};

// The same drawing as PixelRun's for segments that all need no clipping, the pixels merged in
// place: the calls, and the parts a long run is cut into, are those PixelRun makes.
void DrawMergedRun(uint8_t* grc, POINT* pixels, int32_t n, int32_t segments) {
    int32_t kept = 1;
    bool lastMerged = false;
    for (int32_t i = 0; i < segments; ++i) {
        const POINT& b = pixels[i + 1 < n ? i + 1 : 0];
        lastMerged = b.x == pixels[kept - 1].x && b.y == pixels[kept - 1].y;
        if (!lastMerged) pixels[kept++] = b;
    }
    DrawKeptRun(grc, pixels, kept, lastMerged);
}

// Room for n values (the pixels of n points, or their codes): on the stack for the usual counts,
// on the heap beyond.
template <typename T> class StackBuffer {
  public:
    explicit StackBuffer(int32_t n) {
        if (n <= kOnStack) return;
        onHeap_.resize(static_cast<size_t>(n));
        data_ = onHeap_.data();
    }
    StackBuffer(const StackBuffer&) = delete;
    StackBuffer& operator=(const StackBuffer&) = delete;
    T* data() { return data_; }

  private:
    static constexpr int32_t kOnStack = 1024;
    T onStack_[kOnStack];
    std::vector<T> onHeap_;
    T* data_ = onStack_;
};
using PixelBuffer = StackBuffer<POINT>;

// The usual polyline in one pass: each point tested against both boxes, converted to its pixel
// and merged with the pixel kept before it. False, with nothing drawn, as soon as a point is
// outside or far off; pixels must not overlap points.
bool DrawInsideRun(uint8_t* grc, const PassoPiano& passo, const Vettore3* points, POINT* pixels, int32_t n,
                   int32_t segments) {
    constexpr double kNear = 1073741824.0; // 2^30, as in ToPixels
    PixelUniti run(pixels);
#if defined(__SSE2__)
    // x and y side by side: each lane's tests, products and rounding are the scalar ones below.
    const __m128d low = _mm_setr_pd(passo.xmin, passo.ymin), high = _mm_setr_pd(passo.xmax, passo.ymax);
    const __m128d origin = _mm_setr_pd(passo.x0, passo.y0), factor = _mm_setr_pd(passo.fx, passo.fy);
    const __m128d sign = _mm_set1_pd(-0.0), half = _mm_set1_pd(0.5), near = _mm_set1_pd(kNear);
    // Row h - y - 1 as h + ~y.
    const __m128i flip = _mm_setr_epi32(0, -1, 0, 0), rows = _mm_setr_epi32(0, passo.h, 0, 0);
    for (int32_t i = 0; i < n; ++i) {
        const __m128d p = _mm_loadu_pd(&points[i].x);
        const __m128d u = _mm_mul_pd(factor, _mm_sub_pd(p, origin));
        const __m128d ok = _mm_and_pd(_mm_and_pd(_mm_cmple_pd(low, p), _mm_cmple_pd(p, high)),
                                      _mm_cmplt_pd(_mm_andnot_pd(sign, u), near));
        if (_mm_movemask_pd(ok) != 3) return false;
        const __m128d rounded = _mm_add_pd(u, _mm_or_pd(_mm_and_pd(u, sign), half));
        const __m128i pixel = _mm_add_epi32(_mm_xor_si128(_mm_cvttpd_epi32(rounded), flip), rows);
        POINT at;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&at), pixel);
        run.Aggiungi(at);
    }
#else
    for (int32_t i = 0; i < n; ++i) {
        const double x = points[i].x, y = points[i].y;
        const double u = passo.fx * (x - passo.x0), v = passo.fy * (y - passo.y0);
        const bool ok = (passo.xmin <= x) & (x <= passo.xmax) & (passo.ymin <= y) & (y <= passo.ymax) &
                        (std::fabs(u) < kNear) & (std::fabs(v) < kNear);
        if (!ok) return false;
        run.Aggiungi(passo.Pixel(x, y));
    }
#endif
    if (segments == n) run.Chiudi();
    run.Draw(grc);
    return true;
}

// The segments of a polyline (the closing one included when segments is n): those inside both
// boxes in runs, the others one by one, clipped.
void DrawPolylineRuns(uint8_t* grc, const BoxQuattroAngoli& ridisegno, const BoxQuattroAngoli& vista,
                      const Vettore3* points, int32_t n, int32_t segments) {
    const Limiti2 both = Common(ridisegno, vista);
    PixelBuffer buffer(n);
    POINT* pixels = buffer.data();
    PassoPiano passo;
    if (Mappa(grc, both, passo) && DrawInsideRun(grc, passo, points, pixels, n, segments)) return;
    if (AllInside(both, points, n)) {
        TrasPuntiPixel(grc, points, pixels, n);
        DrawMergedRun(grc, pixels, n, segments);
        return;
    }
    // Where each point lies against the box both hold: 0 inside it, else 16 and a bit for each
    // side it lies beyond.
    StackBuffer<uint8_t> buffered(n);
    uint8_t* codes = buffered.data();
    for (int32_t i = 0; i < n; ++i) {
        const double x = points[i].x, y = points[i].y;
        const unsigned sides = static_cast<unsigned>(x < both.xmin) | static_cast<unsigned>(x > both.xmax) << 1 |
                               static_cast<unsigned>(y < both.ymin) << 2 | static_cast<unsigned>(y > both.ymax) << 3;
        codes[i] = Inside(both, x, y) ? 0 : static_cast<uint8_t>(16 | sides);
    }
    // Only the pixels of the points inside both boxes are drawn from: those of the others, which
    // a curve the view cuts through has most of, are not worked out.
    for (int32_t i = 0; i < n;) {
        if (codes[i] != 0) {
            ++i;
            continue;
        }
        int32_t end = i + 1;
        while (end < n && codes[end] == 0)
            ++end;
        TrasPuntiPixel(grc, points + i, pixels + i, end - i);
        i = end;
    }
    PixelBuffer kept(n + 1);
    PixelRun run(grc, kept.data());
    for (int32_t i = 0; i < segments; ++i) {
        const int32_t j = i + 1 < n ? i + 1 : 0;
        if ((codes[i] | codes[j]) == 0) {
            run.Segment(pixels[i], pixels[j]);
            continue;
        }
        run.Flush();
        // Wholly beyond one side of the box both hold, a segment lies beyond that side of the
        // repaint box or of the view and draws nothing: most segments of a curve the view cuts
        // through do, and are passed over here.
        if ((codes[i] & codes[j] & 15) != 0) continue;
        Vettore3 s[2] = {points[i], points[j]};
        DrawSegmentInBoxes(grc, ridisegno, vista, s);
    }
}

// Walks the edges of a ring (the closing edge last when closed) and stops at the first that
// touches the box; a waiting mouse move abandons the walk. Returns false when abandoned.
bool EdgesTouch(const BoxQuattroAngoli& box, const Vettore3* p, int32_t n, bool closed, int32_t& flag) {
    for (int32_t i = 0; i + 1 < n; ++i) {
        if (TestMouseMove()) return false;
        TestSegmentoBox(box, {p[i], p[i + 1]}, flag);
        if (flag) return true;
    }
    if (closed && n >= 2) {
        TestSegmentoBox(box, {p[n - 1], p[0]}, flag);
        if (flag) return true;
    }
    return true;
}

bool AllInside(const BoxQuattroAngoli& box, const Vettore3* p, int32_t n) {
    return AllInside(Bounds(box), p, n);
}

// Clips the polygon against one bound: value(p) >= 0 is the inner side.
template <typename Side>
int32_t ClipBound(const Vettore3* in, int32_t n, Vettore3*& out, int32_t& outSize, Side side) {
    int32_t written = 0;
    auto put = [&](const Vettore3& p) {
        const int32_t used = written * static_cast<int32_t>(sizeof(Vettore3));
        if (outSize - used - static_cast<int32_t>(sizeof(Vettore3)) < 48) {
            Vettore3* bigger = nullptr;
            const int32_t grown = used + 2400 + static_cast<int32_t>(sizeof(Vettore3));
            Allocate(bigger, grown);
            if (!bigger) return;
            if (used) std::memcpy(bigger, out, static_cast<size_t>(used));
            Deallocate(out);
            out = bigger;
            outSize = grown;
        }
        out[written++] = p;
    };
    for (int32_t k = 0; k < n; ++k) {
        const Vettore3& a = in[k];
        const Vettore3& b = in[(k + 1) % n];
        const double va = side(a), vb = side(b);
        if (va >= 0) put(a);
        if ((va > 0 && vb < 0) || (va < 0 && vb > 0)) {
            const double t = va / (va - vb);
            put(Vettore3{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)});
        }
    }
    return written;
}

} // namespace

void RispostaTest(uint8_t* grc, int32_t flag) {
    if (grc::Scopo(grc) == 2) {
        grc::SetInt(grc, kGRCColpito, flag ? 1 : 0);
        grc::SetInt(grc, kGRCStop, flag ? 0 : 1);
    } else if (flag) {
        grc::SetInt(grc, kGRCColpito, 1);
        grc::SetInt(grc, kGRCStop, 1);
    }
}

bool PassoPiano::Contiene(double left, double bottom, double right, double top) const {
    constexpr double kNear = 536870912.0; // 2^29: well inside ToPixels' 2^30
    const bool inside = xmin <= left && right <= xmax && ymin <= bottom && top <= ymax;
    return inside && std::fabs(fx * (left - x0)) < kNear && std::fabs(fx * (right - x0)) < kNear &&
           std::fabs(fy * (bottom - y0)) < kNear && std::fabs(fy * (top - y0)) < kNear;
}

bool PassoPianoGRC(const uint8_t* grc, PassoPiano& passo) {
    const int32_t scopo = grc::Scopo(grc);
    if (grc::Int(grc, kGRCTipoLinea) != kLineaContinuaSottile || (scopo != 1 && scopo != 4) ||
        grc::Int(grc, kGRCInterruzione) != 0)
        return false;
    return Mappa(grc, Common(BoxAt(grc, kGRCBoxRidisegno), BoxAt(grc, kGRCBoxVista)), passo);
}

bool DrawPolylineUnita(uint8_t* grc, const Vettore3* points, int32_t n) {
    PassoPiano passo;
    if (n < 2 || grc::Int(grc, kGRCModoColore) == 3 || !PassoPianoGRC(grc, passo)) return false;
    const auto dc = static_cast<HDC>(grc::Int(grc, kGRCDcUscita));
    if (!dc || GetROP2(dc) != R2_COPYPEN) return false;
    PixelBuffer buffer(n);
    return DrawInsideRun(grc, passo, points, buffer.data(), n, n - 1);
}

void DrawSegmentoPiano(uint8_t* grc, const Vettore3 (&segment)[2]) {
    const BoxQuattroAngoli ridisegno = BoxAt(grc, kGRCBoxRidisegno), vista = BoxAt(grc, kGRCBoxVista);
    const Limiti2 both = Common(ridisegno, vista);
    if (Inside(both, segment[0].x, segment[0].y) && Inside(both, segment[1].x, segment[1].y)) {
        DrawPolylineRuns(grc, ridisegno, vista, segment, 2, 1);
        return;
    }
    // With an end outside, the run of DrawPolylineRuns draws nothing: the segment goes alone.
    Vettore3 s[2] = {segment[0], segment[1]};
    DrawSegmentInBoxes(grc, ridisegno, vista, s);
}

void PixelUniti::Draw(uint8_t* grc) const {
    if (kept_ > 0) DrawKeptRun(grc, out_, kept_, merged_);
}

void TrasPuntiPixel(const uint8_t* grc, const Vettore3* world, POINT* pixel, int32_t n) {
    ToPixels(grc, world, pixel, n, false);
}

void TrasPuntiPixelLimitati(const uint8_t* grc, const Vettore3* world, POINT* pixel, int32_t n) {
    ToPixels(grc, world, pixel, n, true);
}

void TrasPuntiDevice(const uint8_t* grc, const Vettore3* world, POINT* points, int32_t n) {
    ToPixels(grc, world, points, n, false);
    const auto dc = static_cast<HDC>(grc::Int(grc, kGRCDcUscita));
    if (dc && n > 0) LPtoDP(dc, points, n);
}

void DrawPolylineGDI(uint8_t* grc, const POINT* points, int32_t n) {
    if (n < 1) return;
    const auto dc = static_cast<HDC>(grc::Int(grc, kGRCDcUscita));
    if (!dc) return;
    if (n == 1 || (n == 2 && points[0].x == points[1].x && points[0].y == points[1].y)) {
        SetPixelV(dc, points[0].x, points[0].y, static_cast<COLORREF>(grc::Int(grc, kGRCColorePenna)));
        return;
    }
    Polyline(dc, points, n);
}

void DrawLineCF(uint8_t* grc, const Vettore3 (&segment)[2]) {
    TestInterruzione(grc);
    if (grc::Stopped(grc)) return;
    Vettore3 s[2] = {segment[0], segment[1]};
    int32_t flag = 0;
    switch (grc::Scopo(grc)) {
    case 1:
    case 4: {
        // Only the xy extremes of the two boxes (corners 0 and 2) decide the usual segment, well
        // inside both: the whole boxes are read only for one that needs clipping.
        const Limiti2 both = Common(BoundsAt(grc, kGRCBoxRidisegno), BoundsAt(grc, kGRCBoxVista));
        if (Inside(both, s[0].x, s[0].y) && Inside(both, s[1].x, s[1].y)) {
            POINT pixels[2];
            PixelSegmento(grc, s, pixels);
            DrawPolylineGDI(grc, pixels, 2);
            return;
        }
        DrawSegmentInBoxes(grc, BoxAt(grc, kGRCBoxRidisegno), BoxAt(grc, kGRCBoxVista), s);
        return;
    }
    case 2:
    case 3:
        TestSegmentoFinestra(BoxAt(grc, kGRCBoxSelezione), s, flag,
                             grc::Scopo(grc) == 2 ? kTestInterno : kTestTocca);
        RispostaTest(grc, flag);
        return;
    default:
        CADFatalError("DrawLineCF");
        return;
    }
}

void DrawPolylineCF(uint8_t* grc, const Vettore3* points, int32_t n, int32_t closed) {
    const bool chiusa = closed == kPolilineaChiusa;
    int32_t flag = 0;
    switch (grc::Scopo(grc)) {
    case 1:
    case 4: {
        const BoxQuattroAngoli ridisegno = BoxAt(grc, kGRCBoxRidisegno);
        const BoxQuattroAngoli vista = BoxAt(grc, kGRCBoxVista);
        const int32_t segments = chiusa ? n : n - 1;
        // An interruptible repaint counts and checks segment by segment; otherwise the segments
        // inside both boxes go to the device context in runs.
        if (grc::Int(grc, kGRCInterruzione) == 0 && n >= 2) {
            DrawPolylineRuns(grc, ridisegno, vista, points, n, segments);
            return;
        }
        for (int32_t i = 0; i < segments; ++i) {
            Vettore3 s[2] = {points[i], points[(i + 1) % n]};
            DrawSegmentInBoxes(grc, ridisegno, vista, s);
            TestInterruzione(grc);
            if (grc::Stopped(grc)) return;
        }
        return;
    }
    case 2:
    case 3:
        TestPolilineaFinestra(BoxAt(grc, kGRCBoxSelezione), points, n, flag, closed,
                              grc::Scopo(grc) == 2 ? kTestInterno : kTestTocca);
        RispostaTest(grc, flag);
        return;
    default:
        CADFatalError("DrawPolylineCF");
        return;
    }
}

bool SegmentoOltreBox(const BoxQuattroAngoli& box, const Vettore3 (&segment)[2]) {
    return Rejected(Bounds(box), segment);
}

void ClipSegmentoBox(const BoxQuattroAngoli& box, Vettore3 (&segment)[2], int32_t& flag) {
    flag = 0;
    const Limiti2 b = Bounds(box);
    Vettore3& p1 = segment[0];
    Vettore3& p2 = segment[1];
    if (Rejected(b, segment)) return;
    if (Inside(b, p1.x, p1.y) && Inside(b, p2.x, p2.y)) {
        flag = 1;
        return;
    }
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double ux = length > 0 ? dx / length : 1.0, uy = length > 0 ? dy / length : 0.0;
    auto w = [&](const Vettore3& c) { return (c.y - p1.y) * ux - (c.x - p1.x) * uy; };
    double cx[2], cy[2];
    int32_t found = 0;
    for (int32_t k = 0; k < 4 && found < 2; ++k) {
        const Vettore3& a = box.angolo[k];
        const Vettore3& c = box.angolo[(k + 1) % 4];
        const double wa = w(a), wc = w(c);
        if (wa == 0) {
            cx[found] = a.x, cy[found] = a.y;
            ++found;
        } else if ((wa < 0 && wc > 0) || (wa > 0 && wc < 0)) {
            const double t = wa / (wa - wc);
            cx[found] = a.x + t * (c.x - a.x), cy[found] = a.y + t * (c.y - a.y);
            ++found;
        }
    }
    if (found < 2) return;
    double s1 = (cx[0] - p1.x) * ux + (cy[0] - p1.y) * uy;
    double s2 = (cx[1] - p1.x) * ux + (cy[1] - p1.y) * uy;
    int32_t i1 = 0, i2 = 1;
    if (s1 > s2) {
        std::swap(s1, s2);
        std::swap(i1, i2);
    }
    if (s1 > length || s2 < 0) return;
    const Vettore3 start = p1;
    if (s1 > 0) p1 = Vettore3{cx[i1], cy[i1], start.z};
    if (s2 < length) p2 = Vettore3{cx[i2], cy[i2], p2.z};
    flag = 1;
}

void TestSegmentoBox(const BoxQuattroAngoli& box, const Vettore3 (&segment)[2], int32_t& flag) {
    Vettore3 copy[2] = {segment[0], segment[1]};
    ClipSegmentoBox(box, copy, flag);
}

void ClipPoligonoBox(const BoxQuattroAngoli& box, Vettore3*& buffer, int32_t& size, int32_t& n) {
    if (n < 2) {
        n = 0;
        return;
    }
    const Limiti2 b = Bounds(box);
    Vettore3* spare = nullptr;
    int32_t spareSize = std::max(size, 48 + static_cast<int32_t>(sizeof(Vettore3)));
    Allocate(spare, spareSize);
    if (!spare) return;
    auto bound = [&](auto side) {
        n = ClipBound(buffer, n, spare, spareSize, side);
        std::swap(buffer, spare);
        std::swap(size, spareSize);
        if (n < 2) n = 0;
        return n > 0;
    };
    bound([&](const Vettore3& p) { return p.y - b.ymin; }) &&
        bound([&](const Vettore3& p) { return b.ymax - p.y; }) &&
        bound([&](const Vettore3& p) { return p.x - b.xmin; }) &&
        bound([&](const Vettore3& p) { return b.xmax - p.x; });
    Deallocate(spare);
}

void ClipPoliPoligonoBox(const BoxQuattroAngoli& box, Vettore3*& buffer, int32_t& size, int32_t* counts,
                         int32_t& rings) {
    Vettore3* output = nullptr;
    int32_t outputSize = 0, outputCount = 0, kept = 0, start = 0;
    for (int32_t r = 0; r < rings; ++r) {
        int32_t count = std::max(counts[r], 0);
        Vettore3* work = nullptr;
        int32_t workSize = std::max(count, 1) * static_cast<int32_t>(sizeof(Vettore3));
        Allocate(work, workSize);
        if (!work) break;
        if (count) std::memcpy(work, buffer + start, sizeof(Vettore3) * static_cast<size_t>(count));
        start += count;
        ClipPoligonoBox(box, work, workSize, count);
        if (count >= 1) {
            const int32_t needed = (outputCount + count) * static_cast<int32_t>(sizeof(Vettore3));
            if (needed > outputSize) {
                // Grown keeping the rings already clipped (a plain reallocation starts empty).
                void* grown = output;
                ExpandMemoryDouble(grown, outputSize, needed);
                output = static_cast<Vettore3*>(grown);
                if (!output || needed > outputSize) {
                    Deallocate(work);
                    break;
                }
            }
            std::memcpy(output + outputCount, work, sizeof(Vettore3) * static_cast<size_t>(count));
            outputCount += count;
            counts[kept++] = count;
        }
        Deallocate(work);
    }
    Deallocate(buffer);
    buffer = output;
    size = output ? outputSize : 0;
    rings = kept;
}

void BoxSpessore(const uint8_t* grc, const BoxQuattroAngoli& box, BoxQuattroAngoli& out) {
    double m = grc::Int(grc, kGRCSpessoriElemento) == 1
                   ? std::max(grc::Real(grc, kGRCSpessoreIniziale), grc::Real(grc, kGRCSpessoreFinale))
                   : grc::Real(grc, kGRCSpessore);
    m /= 2;
    const double limit = std::max(32000 - grc::Int(grc, kGRCLarghezzaPixel), 0) / grc::Scala(grc);
    m = std::min(m, limit);
    constexpr double kSign[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    out = box;
    for (int k = 0; k < 4; ++k) {
        out.angolo[k].x += kSign[k][0] * m;
        out.angolo[k].y += kSign[k][1] * m;
    }
}

void PuntoInBox(const BoxQuattroAngoli& box, const Vettore3& point, int32_t& flag) {
    flag = Inside(Bounds(box), point.x, point.y) ? 1 : 0;
}

void PuntiInBox(const BoxQuattroAngoli& box, const Vettore3* points, int32_t n, int32_t& flag) {
    const Limiti2 b = Bounds(box);
    flag = 0;
    for (int32_t i = 0; i < n; ++i)
        if (Inside(b, points[i].x, points[i].y)) {
            flag = 1;
            return;
        }
}

void TestSegmentoFinestra(const BoxQuattroAngoli& box, const Vettore3 (&segment)[2], int32_t& flag,
                          int32_t mode) {
    flag = 0;
    const Limiti2 b = Bounds(box);
    if (Rejected(b, segment)) return;
    const bool in1 = Inside(b, segment[0].x, segment[0].y), in2 = Inside(b, segment[1].x, segment[1].y);
    if (mode == kTestInterno) {
        flag = in1 && in2 ? 1 : 0;
    } else if (mode == kTestTocca) {
        if (in1 || in2)
            flag = 1;
        else
            TestSegmentoBox(box, segment, flag);
    }
}

void TestPolilineaFinestra(const BoxQuattroAngoli& box, const Vettore3* points, int32_t n, int32_t& flag,
                           int32_t closed, int32_t mode) {
    if (mode == kTestInterno) {
        flag = AllInside(box, points, n) ? 1 : 0;
    } else if (mode == kTestTocca) {
        PuntiInBox(box, points, n, flag);
        if (flag) return;
        EdgesTouch(box, points, n, closed == kPolilineaChiusa, flag);
    }
}

void TestPoligonoFinestra(const BoxQuattroAngoli& box, const Vettore3* points, int32_t n, int32_t& flag,
                          int32_t mode) {
    if (mode == kTestInterno) {
        flag = AllInside(box, points, n) ? 1 : 0;
    } else if (mode == kTestTocca) {
        PuntiInBox(box, points, n, flag);
        if (flag) return;
        for (const Vettore3& corner : box.angolo) {
            PuntoInternoPoligono(points, n, corner, flag);
            if (flag) return;
        }
        EdgesTouch(box, points, n, true, flag);
    }
}

void TestPoliPoligonoBordo(const BoxQuattroAngoli& box, const Vettore3* points, const int32_t* counts,
                           int32_t rings, int32_t& flag, int32_t mode) {
    int32_t total = 0;
    for (int32_t r = 0; r < rings; ++r)
        total += std::max(counts[r], 0);
    if (mode == kTestInterno) {
        flag = AllInside(box, points, total) ? 1 : 0;
        return;
    }
    if (mode != kTestTocca) return;
    PuntiInBox(box, points, total, flag);
    if (flag) return;
    for (int32_t r = 0, start = 0; r < rings; start += std::max(counts[r], 0), ++r) {
        if (!EdgesTouch(box, points + start, std::max(counts[r], 0), true, flag) || flag) return;
    }
}

void TestPoliPoligonoFinestra(const BoxQuattroAngoli& box, const Vettore3* points, const int32_t* counts,
                              int32_t rings, int32_t& flag, int32_t mode) {
    int32_t total = 0;
    for (int32_t r = 0; r < rings; ++r)
        total += std::max(counts[r], 0);
    if (mode == kTestInterno) {
        flag = AllInside(box, points, total) ? 1 : 0;
        return;
    }
    if (mode != kTestTocca) return;
    PuntiInBox(box, points, total, flag);
    if (flag) return;
    flag = 0;
    for (int32_t r = 0, start = 0; r < rings; start += std::max(counts[r], 0), ++r) {
        if (TestMouseMove()) return;
        for (const Vettore3& corner : box.angolo) {
            int32_t inside = 0;
            PuntoInternoPoligono(points + start, std::max(counts[r], 0), corner, inside);
            if (inside) {
                flag ^= 1;
                break;
            }
        }
    }
    if (flag) return;
    for (int32_t r = 0, start = 0; r < rings; start += std::max(counts[r], 0), ++r) {
        if (!EdgesTouch(box, points + start, std::max(counts[r], 0), true, flag) || flag) return;
    }
}

void PuntoInternoPoligono(const Vettore3* points, int32_t n, const Vettore3& point, int32_t& flag) {
    flag = 0;
    if (n < 1) return;
    double maxDx = 0, maxDy = 0;
    for (int32_t k = 0; k < n; ++k) {
        const Vettore3& a = points[k];
        const Vettore3& b = points[(k + 1) % n];
        maxDx = std::max(maxDx, std::fabs(b.x - a.x));
        maxDy = std::max(maxDy, std::fabs(b.y - a.y));
    }
    double e = std::min(maxDx, maxDy);
    if (e == 0) e = 1;
    for (int32_t k = 0; k < n; ++k)
        if (std::hypot(points[k].x - point.x, points[k].y - point.y) < 1e-6 * e) return;
    int32_t left = 0;
    for (int32_t k = 0; k < n; ++k) {
        const Vettore3& a = points[k];
        const Vettore3& b = points[(k + 1) % n];
        const double da = a.y - point.y, db = b.y - point.y;
        double x;
        if (da == 0)
            x = a.x;
        else if ((da < 0 && db > 0) || (da > 0 && db < 0))
            x = a.x + da / (da - db) * (b.x - a.x);
        else
            continue;
        if (x <= point.x) ++left;
    }
    flag = left % 2;
}
