// Pixel-exact drawing into a 32-bit image: thin lines stepped pixel by pixel (dash styles of
// one-pixel pens included), wide lines and polygons scan-converted into spans, every pixel written
// once per primitive through the binary raster operation and clipped to the clip region.
#include "platform/gdi/raster_backend.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdi/curve_words.h"
#include "platform/gdi/region_search.h"
#include "platform/gdi/scan_fill.h"

namespace gdi {
namespace {

constexpr COLORREF kInvalidColour = 0xFFFFFFFF;

// Products of two 32-bit spans of coordinates need more than 64 bits.
__extension__ typedef __int128 Wide;

// COLORREF 0x00BBGGRR <-> image pixel 0x00RRGGBB.
inline uint32_t ToPixel(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF FromPixel(uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

inline uint32_t Rop2(int32_t rop, uint32_t p, uint32_t d) {
    switch (rop) {
    case R2_BLACK:
        return 0;
    case R2_NOTMERGEPEN:
        return ~(p | d);
    case R2_MASKNOTPEN:
        return ~p & d;
    case R2_NOTCOPYPEN:
        return ~p;
    case R2_MASKPENNOT:
        return p & ~d;
    case R2_NOT:
        return ~d;
    case R2_XORPEN:
        return p ^ d;
    case R2_NOTMASKPEN:
        return ~(p & d);
    case R2_MASKPEN:
        return p & d;
    case R2_NOTXORPEN:
        return ~(p ^ d);
    case R2_NOP:
        return d;
    case R2_MERGENOTPEN:
        return ~p | d;
    case R2_MERGEPENNOT:
        return p | ~d;
    case R2_MERGEPEN:
        return p | d;
    case R2_WHITE:
        return 0xFFFFFF;
    default:
        return p; // R2_COPYPEN
    }
}

// The dirty rectangle grown by the pixels left..right, top..bottom: the union of two rectangles
// that are not inverted, worked out here (a primitive is often a few pixels).
inline void UniteDirty(QRect& dirty, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (dirty.isNull())
        dirty = QRect(QPoint(left, top), QPoint(right, bottom));
    else
        dirty.setCoords(std::min(dirty.left(), left), std::min(dirty.top(), top), std::max(dirty.right(), right),
                        std::max(dirty.bottom(), bottom));
}

// Writes pixels of one primitive: clipped to the surface and the clip region, combined with the
// destination by a raster operation.
class PixelWriter {
  public:
    PixelWriter(QImage& image, const DcState& state, int32_t rop, QRect* dirty) : rop_(rop), dirty_(dirty) {
        if (image.isNull()) return;
        bits_ = reinterpret_cast<uint32_t*>(image.bits());
        stride_ = image.bytesPerLine() / 4;
        const QRect surface(0, 0, image.width(), image.height());
        if (state.clip) {
            // The clip's own rectangles, read in place: nothing is copied per primitive. Those
            // reaching beyond the surface are cut by bounds_ where pixels are written.
            rects_ = state.clip->begin();
            count_ = static_cast<size_t>(state.clip->rectCount());
            bounds_ = state.clip->boundingRect() & surface;
            if (bounds_.isEmpty()) count_ = 0;
        } else {
            // Without a clip region (the usual case) nothing is allocated per primitive.
            bounds_ = surface;
            rects_ = &bounds_;
            count_ = 1;
        }
    }

    ~PixelWriter() {
        if (!dirty_ || touchedLeft_ > touchedRight_) return;
        UniteDirty(*dirty_, touchedLeft_, touchedTop_, touchedRight_, touchedBottom_);
    }
    PixelWriter(const PixelWriter&) = delete;
    PixelWriter& operator=(const PixelWriter&) = delete;

    bool Empty() const { return count_ == 0; }
    const QRect& Bounds() const { return bounds_; }
    // Whether the visible pixels are those of Bounds() alone (no clip region of several parts).
    bool OneRectangle() const { return count_ == 1; }
    uint32_t* Bits() const { return bits_; }
    ptrdiff_t Stride() const { return stride_; }
    int32_t Rop() const { return rop_; }

    bool Visible(int32_t x, int32_t y) const {
        if (!Inside(bounds_, x, y)) return false;
        if (count_ == 1) return true;
        for (size_t i = FirstOfRow(y); i < count_ && rects_[i].top() <= y; ++i)
            if (Inside(rects_[i], x, y)) return true;
        return false;
    }

    // One pixel; false when it is not visible. The caller reports the pixels it set through
    // Touch, keeping their box in its own registers (the image's words may alias this writer).
    bool Plot(int32_t x, int32_t y, uint32_t colour) {
        if (!Visible(x, y)) return false;
        uint32_t& d = bits_[static_cast<ptrdiff_t>(y) * stride_ + x];
        // The plain copy does not read the destination: a thin line over a large picture then
        // waits for no memory at its pixels.
        d = 0xFF000000u | ((rop_ == R2_COPYPEN ? colour : Rop2(rop_, colour, d)) & 0xFFFFFFu);
        return true;
    }

    void Touch(int32_t left, int32_t right, int32_t top, int32_t bottom) {
        touchedLeft_ = std::min(touchedLeft_, left);
        touchedRight_ = std::max(touchedRight_, right);
        touchedTop_ = std::min(touchedTop_, top);
        touchedBottom_ = std::max(touchedBottom_, bottom);
    }

    // Pixels x0 <= x < x1 of row y, each in the colour source(x, y) gives.
    template <typename Source> void Span(int32_t y, int32_t x0, int32_t x1, const Source& source) {
        if (y < bounds_.top() || y > bounds_.bottom()) return;
        uint32_t* row = bits_ + static_cast<ptrdiff_t>(y) * stride_;
        for (size_t i = FirstOfRow(y); i < count_ && rects_[i].top() <= y; ++i) {
            const QRect& r = rects_[i];
            if (y > r.bottom()) continue;
            const int32_t a = std::max({x0, r.left(), bounds_.left()});
            const int32_t b = std::min({x1, r.right() + 1, bounds_.right() + 1});
            for (int32_t x = a; x < b; ++x)
                row[x] = 0xFF000000u | (Rop2(rop_, source(x, y), row[x]) & 0xFFFFFFu);
            if (a < b) Touch(a, b - 1, y, y);
        }
    }

  private:
    size_t FirstOfRow(int32_t y) const { return count_ <= 4 ? 0 : FirstRectOfRow(rects_, count_, y); }

    static bool Inside(const QRect& r, int32_t x, int32_t y) {
        return x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom();
    }

    int32_t rop_;
    uint32_t* bits_ = nullptr;
    ptrdiff_t stride_ = 0;
    const QRect* rects_ = nullptr;
    size_t count_ = 0;
    QRect bounds_;
    QRect* dirty_;
    int32_t touchedLeft_ = INT32_MAX;
    int32_t touchedRight_ = INT32_MIN;
    int32_t touchedTop_ = INT32_MAX;
    int32_t touchedBottom_ = INT32_MIN;
};

bool DashOn(const DashPattern& pattern, int64_t position) {
    int64_t p = position % pattern.period;
    for (int32_t i = 0; i < pattern.count; ++i) {
        if (p < pattern.runs[i]) return (i & 1) == 0;
        p -= pattern.runs[i];
    }
    return true;
}

struct ThinPen {
    uint32_t colour;
    uint32_t gapColour;
    bool paintGaps;
    const DashPattern* pattern;
};

// a * b / c truncated, b and c positive: in 64 bits where the product fits, else in 128.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
    constexpr int64_t kLimit = int64_t{1} << 31;
    if (a > -kLimit && a < kLimit && b < kLimit) return a * b / c;
    return static_cast<int64_t>(Wide{a} * b / c);
}

// The steps of a solid line that all lie in the writer's one visible rectangle: m and n are the
// major and minor coordinates of the first step, r its remainder.
struct SolidStep {
    bool xMajor;
    int64_t m, n, sMajor, sMinor, count, r, twoMinor, denominator;
};

// Asks for the line of memory holding a pixel about to be written, in the state a write needs.
inline void AskToWrite(const uint32_t* word) {
#if defined(__x86_64__) && defined(__GNUC__)
    // A processor without the instruction takes it as a no-op.
    asm volatile("prefetchw %0" : : "m"(*reinterpret_cast<const char*>(word)));
#else
    __builtin_prefetch(word, 1, 3);
#endif
}

// How many steps ahead of the pixel being set the walk of a steep line asks for the memory of
// the pixels to come: enough to keep several lines of memory in flight, few enough that they
// are still there when written.
constexpr int64_t kPassiAnticipati = 16;

// Walks count steps from the word at, one step along the major axis and one along the minor axis
// where the remainder r runs over denominator (r grows by twoMinor a step), with nothing to test:
// the step along the minor axis is taken by a mask, not a branch, as its pattern along a sloping
// line cannot be foreseen.
// Each step of a steep line (y the major axis) lands a row further on, on a line of memory of its
// own, which a picture larger than the caches has to fetch: the stores would wait for those
// lines one after another. There a second walk of the same steps, kPassiAnticipati ahead, asks
// for them beforehand. A flatter line sets many pixels in each line of memory and walks alone.
template <typename Store>
inline void WalkSteps(uint32_t* bits, ptrdiff_t at, ptrdiff_t majorStep, ptrdiff_t minorStep, int64_t count,
                      int64_t r, int64_t twoMinor, int64_t denominator, const Store& store) {
    const auto step = [=](ptrdiff_t& word, int64_t& remainder) {
        remainder += twoMinor;
        const ptrdiff_t over = -static_cast<ptrdiff_t>(remainder >= denominator);
        remainder -= denominator & over;
        word += majorStep + (minorStep & over);
    };
    int64_t left = count;
    if (majorStep != 1 && majorStep != -1) {
        ptrdiff_t ahead = at;
        int64_t rAhead = r;
        const int64_t lead = std::min(count, kPassiAnticipati);
        for (int64_t k = 0; k < lead; ++k) {
            AskToWrite(bits + ahead);
            step(ahead, rAhead);
        }
        for (; left > lead; --left) {
            store(bits[at]);
            step(at, r);
            AskToWrite(bits + ahead);
            step(ahead, rAhead);
        }
    }
    for (; left > 0; --left) {
        store(bits[at]);
        step(at, r);
    }
}

// The steps of s by the words of the image.
template <typename Store>
void SolidStepsWith(const PixelWriter& writer, const SolidStep& s, const Store& store) {
    const ptrdiff_t stride = writer.Stride();
    const ptrdiff_t majorStep = s.xMajor ? s.sMajor : s.sMajor * stride;
    const ptrdiff_t minorStep = s.xMajor ? s.sMinor * stride : s.sMinor;
    const ptrdiff_t at = s.xMajor ? s.n * stride + s.m : s.m * stride + s.n;
    WalkSteps(writer.Bits(), at, majorStep, minorStep, s.count, s.r, s.twoMinor, s.denominator, store);
}

void SolidSteps(const PixelWriter& writer, const SolidStep& s, uint32_t colour) {
    const uint32_t solid = 0xFF000000u | (colour & 0xFFFFFFu);
    const int32_t rop = writer.Rop();
    if (rop == R2_COPYPEN)
        SolidStepsWith(writer, s, [solid](uint32_t& d) { d = solid; });
    else
        SolidStepsWith(writer, s,
                       [rop, colour](uint32_t& d) { d = 0xFF000000u | (Rop2(rop, colour, d) & 0xFFFFFFu); });
}

// A solid line in a writer of one visible rectangle: the major and minor coordinates of its
// start, their directions and spans, and the bounds of the minor coordinate.
struct SolidLine {
    bool xMajor;
    int64_t m0, n0, sMajor, sMinor, major, minor, minorLo, minorHi;
};

// Steps first..last of the line (q and r the minor offset and remainder of step first), whose
// major coordinates lie in the bounds: those whose minor coordinate does too are set. That
// coordinate moves one way only along the line, so they are the steps between those left out
// at either end here, set with nothing tested per step.
void SolidVisible(PixelWriter& writer, const SolidLine& l, int64_t first, int64_t last, int64_t q, int64_t r,
                  uint32_t colour) {
    const int64_t twoMinor = 2 * l.minor, denominator = 2 * l.major;
    const auto within = [&l](int64_t offset) {
        const int64_t n = l.n0 + l.sMinor * offset;
        return n >= l.minorLo && n <= l.minorHi;
    };
    while (first <= last && !within(q)) {
        ++first;
        r += twoMinor;
        if (r >= denominator) {
            r -= denominator;
            ++q;
        }
    }
    if (first > last) return;
    // The minor offset and remainder of step last, from those of step first.
    int64_t qLast, rLast;
    const int64_t steps = last - first;
    if (steps < (int64_t{1} << 30) && l.minor < (int64_t{1} << 31)) {
        const int64_t total = r + steps * twoMinor;
        qLast = q + total / denominator, rLast = total % denominator;
    } else {
        const Wide total = Wide{r} + Wide{steps} * twoMinor;
        qLast = q + static_cast<int64_t>(total / denominator);
        rLast = static_cast<int64_t>(total % denominator);
    }
    while (!within(qLast)) {
        --last;
        rLast -= twoMinor;
        if (rLast < 0) {
            rLast += denominator;
            --qLast;
        }
    }
    SolidSteps(writer,
               SolidStep{l.xMajor, l.m0 + l.sMajor * first, l.n0 + l.sMinor * q, l.sMajor, l.sMinor,
                         last - first + 1, r, twoMinor, denominator},
               colour);
    // The pixels set are contiguous along the line: their box is that of the first and the last.
    const auto m1 = static_cast<int32_t>(l.m0 + l.sMajor * first),
               m2 = static_cast<int32_t>(l.m0 + l.sMajor * last);
    const auto n1 = static_cast<int32_t>(l.n0 + l.sMinor * q),
               n2 = static_cast<int32_t>(l.n0 + l.sMinor * qLast);
    if (l.xMajor)
        writer.Touch(std::min(m1, m2), std::max(m1, m2), std::min(n1, n2), std::max(n1, n2));
    else
        writer.Touch(std::min(n1, n2), std::max(n1, n2), std::min(m1, m2), std::max(m1, m2));
}

// One line of pixels from a towards b, b itself left out. The pixel of step i along the major
// axis is rounded from the exact line (halves towards a), so only the steps that can reach the
// visible bounds are walked, however far the end points lie. stylePos counts the pixels of the
// dash pattern already used by the polyline.
void ThinSegment(PixelWriter& writer, int64_t x0, int64_t y0, int64_t x1, int64_t y1, const ThinPen& pen,
                 int64_t& stylePos) {
    const int64_t dx = x1 - x0;
    const int64_t dy = y1 - y0;
    const int64_t adx = dx < 0 ? -dx : dx;
    const int64_t ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady;
    const int64_t minor = xMajor ? ady : adx;
    if (major == 0) return;
    const int64_t sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t m0 = xMajor ? x0 : y0;
    const int64_t n0 = xMajor ? y0 : x0;
    const QRect& b = writer.Bounds();
    const int64_t majorLo = xMajor ? b.left() : b.top();
    const int64_t majorHi = xMajor ? b.right() : b.bottom();
    const int64_t minorLo = xMajor ? b.top() : b.left();
    const int64_t minorHi = xMajor ? b.bottom() : b.right();

    // Steps whose major coordinate lies in the bounds: all of them when both ends do (the usual
    // short segment, which then needs no division to be placed).
    int64_t first = 0, last = major - 1;
    const int64_t m1 = xMajor ? x1 : y1, n1 = xMajor ? y1 : x1;
    const bool inside = std::min(m0, m1) >= majorLo && std::max(m0, m1) <= majorHi && std::min(n0, n1) >= minorLo &&
                        std::max(n0, n1) <= minorHi;
    if (!inside) {
        first = std::max<int64_t>(sMajor > 0 ? majorLo - m0 : m0 - majorHi, 0);
        last = std::min<int64_t>(sMajor > 0 ? majorHi - m0 : m0 - majorLo, major - 1);
        // Steps whose minor coordinate can lie in the bounds (widened by one step for rounding).
        // Step i's minor offset reaches lo once 2 i minor + major - 1 >= 2 major lo, that is
        // from about (lo - 1/2) major / minor on: the minor offset turns half way between.
        if (minor == 0) {
            if (n0 < minorLo || n0 > minorHi) first = last + 1;
        } else {
            const int64_t lo = sMinor > 0 ? minorLo - n0 : n0 - minorHi;
            const int64_t hi = sMinor > 0 ? minorHi - n0 : n0 - minorLo;
            first = std::max(first, MulDiv(2 * lo - 1, major, 2 * minor) - 1);
            last = std::min(last, MulDiv(hi + 1, major, minor) + 1);
        }
    }
    if (first <= last) {
        // Minor offset of step i: floor((2 i minor + major - 1) / (2 major)).
        const int64_t denominator = 2 * major;
        int64_t q, r;
        if (first == 0) {
            q = 0, r = major - 1;
        } else if (first < (int64_t{1} << 30) && minor < (int64_t{1} << 31)) {
            const int64_t numerator = 2 * first * minor + major - 1;
            q = numerator / denominator;
            r = numerator % denominator;
        } else {
            const Wide numerator = Wide{2} * first * minor + major - 1;
            q = static_cast<int64_t>(numerator / denominator);
            r = static_cast<int64_t>(numerator % denominator);
        }
        if (!pen.pattern && writer.OneRectangle()) {
            SolidVisible(writer, SolidLine{xMajor, m0, n0, sMajor, sMinor, major, minor, minorLo, minorHi},
                         first, last, q, r, pen.colour);
        } else {
            int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
            for (int64_t i = first; i <= last; ++i) {
                const int64_t m = m0 + sMajor * i;
                const int64_t n = n0 + sMinor * q;
                const auto x = static_cast<int32_t>(xMajor ? m : n);
                const auto y = static_cast<int32_t>(xMajor ? n : m);
                bool set = false;
                if (!pen.pattern || DashOn(*pen.pattern, stylePos + i))
                    set = writer.Plot(x, y, pen.colour);
                else if (pen.paintGaps)
                    set = writer.Plot(x, y, pen.gapColour);
                if (set) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
                r += 2 * minor;
                if (r >= denominator) {
                    r -= denominator;
                    ++q;
                }
            }
            if (left <= right) writer.Touch(left, right, top, bottom);
        }
    }
    stylePos += major;
}

Qt::PenCapStyle CapOf(const PenObject& pen) {
    if ((pen.style & PS_GEOMETRIC) == 0) return Qt::RoundCap;
    switch (pen.style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE:
        return Qt::SquareCap;
    case PS_ENDCAP_FLAT:
        return Qt::FlatCap;
    default:
        return Qt::RoundCap;
    }
}

Qt::PenJoinStyle JoinOf(const PenObject& pen) {
    if ((pen.style & PS_GEOMETRIC) == 0) return Qt::RoundJoin;
    switch (pen.style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL:
        return Qt::BevelJoin;
    case PS_JOIN_MITER:
        return Qt::MiterJoin;
    default:
        return Qt::RoundJoin;
    }
}

// The outline of a wide pen along the points, filled by the winding rule.
void WideLine(PixelWriter& writer, const PenObject& pen, const POINT* points, int32_t n, bool closed) {
    QPainterPath path;
    path.moveTo(points[0].x, points[0].y);
    for (int32_t i = 1; i < n; ++i)
        path.lineTo(points[i].x, points[i].y);
    if (closed) path.closeSubpath();
    QPainterPathStroker stroker;
    stroker.setWidth(pen.width);
    stroker.setCapStyle(CapOf(pen));
    stroker.setJoinStyle(JoinOf(pen));
    stroker.setMiterLimit(10.0 / 2.0); // the platform's limit 10 is a ratio to the width, Qt's to half of it
    if ((pen.style & PS_GEOMETRIC) != 0) {
        switch (pen.DashStyle()) {
        case PS_DASH:
            stroker.setDashPattern(Qt::DashLine);
            break;
        case PS_DOT:
            stroker.setDashPattern(Qt::DotLine);
            break;
        case PS_DASHDOT:
            stroker.setDashPattern(Qt::DashDotLine);
            break;
        case PS_DASHDOTDOT:
            stroker.setDashPattern(Qt::DashDotDotLine);
            break;
        default:
            break;
        }
    }
    const QPainterPath outline = stroker.createStroke(path);
    std::vector<Ring> rings;
    for (const QPolygonF& polygon : outline.toSubpathPolygons())
        rings.emplace_back(polygon.begin(), polygon.end());
    const uint32_t colour = ToPixel(pen.colour);
    ScanRings(rings, true, writer.Bounds().top(), writer.Bounds().bottom(), [&](const Span& s) {
        writer.Span(s.y, s.x0, s.x1, [colour](int32_t, int32_t) { return colour; });
    });
}

// The box of points, its edges inclusive.
struct PointBox {
    int32_t left, right, top, bottom;

    void Add(POINT p) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    bool Within(const QRect& b) const {
        return left >= b.left() && right <= b.right() && top >= b.top() && bottom <= b.bottom();
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
// BoxOfPoints four points at a time, for count >= 4: the last four are taken again for the rest
// (a point counted twice leaves the box as it is).
[[gnu::target("avx2")]] PointBox BoxOfPointsWide(const POINT* points, int32_t count) {
    __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(points));
    __m256i hi = lo;
    int32_t k = 4;
    for (; k + 4 <= count; k += 4) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(points + k));
        lo = _mm256_min_epi32(lo, p);
        hi = _mm256_max_epi32(hi, p);
    }
    if (k < count) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(points + count - 4));
        lo = _mm256_min_epi32(lo, p);
        hi = _mm256_max_epi32(hi, p);
    }
    __m128i l = _mm_min_epi32(_mm256_castsi256_si128(lo), _mm256_extracti128_si256(lo, 1));
    __m128i h = _mm_max_epi32(_mm256_castsi256_si128(hi), _mm256_extracti128_si256(hi, 1));
    l = _mm_min_epi32(l, _mm_shuffle_epi32(l, _MM_SHUFFLE(1, 0, 3, 2)));
    h = _mm_max_epi32(h, _mm_shuffle_epi32(h, _MM_SHUFFLE(1, 0, 3, 2)));
    return PointBox{_mm_cvtsi128_si32(l), _mm_cvtsi128_si32(h), _mm_extract_epi32(l, 1),
                    _mm_extract_epi32(h, 1)};
}
#endif

// The box of count > 0 points.
PointBox BoxOfPoints(const POINT* points, int32_t count) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && count >= 4) return BoxOfPointsWide(points, count);
#endif
    PointBox box;
    int32_t k = 0;
#if defined(__SSE2__)
    if (count >= 2) {
        // Two points at a time; the smaller and larger of two words by a mask (no SSE4 here).
        const auto lower = [](__m128i a, __m128i b) {
            const __m128i greater = _mm_cmpgt_epi32(a, b);
            return _mm_or_si128(_mm_and_si128(greater, b), _mm_andnot_si128(greater, a));
        };
        const auto upper = [](__m128i a, __m128i b) {
            const __m128i greater = _mm_cmpgt_epi32(a, b);
            return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
        };
        __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(points));
        __m128i hi = lo;
        for (k = 2; k + 2 <= count; k += 2) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(points + k));
            lo = lower(lo, p);
            hi = upper(hi, p);
        }
        lo = lower(lo, _mm_shuffle_epi32(lo, _MM_SHUFFLE(1, 0, 3, 2)));
        hi = upper(hi, _mm_shuffle_epi32(hi, _MM_SHUFFLE(1, 0, 3, 2)));
        box.left = _mm_cvtsi128_si32(lo),
        box.top = _mm_cvtsi128_si32(_mm_shuffle_epi32(lo, _MM_SHUFFLE(1, 1, 1, 1)));
        box.right = _mm_cvtsi128_si32(hi),
        box.bottom = _mm_cvtsi128_si32(_mm_shuffle_epi32(hi, _MM_SHUFFLE(1, 1, 1, 1)));
    } else
#endif
    {
        box.left = box.right = points[0].x, box.top = box.bottom = points[0].y;
        k = 1;
    }
    for (; k < count; ++k)
        box.Add(points[k]);
    return box;
}

// The pixels SegmentInside sets from a up to the one before b, a steep segment long enough to
// gain from it walked by WalkSteps, asking ahead for its memory.
constexpr int32_t kPassiSegmentoRipido = 2 * kPassiAnticipati;
template <typename Store>
inline void SegmentWords(uint32_t* bits, ptrdiff_t stride, POINT a, POINT b, const Store& store) {
    const int32_t dx = b.x - a.x, dy = b.y - a.y;
    const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    if (ady < kPassiSegmentoRipido || ady <= adx) {
        SegmentInside(bits, stride, a, b, store);
        return;
    }
    // As SegmentInside walks it: y the major axis, the first remainder ady - 1.
    WalkSteps(bits, static_cast<ptrdiff_t>(a.y) * stride + a.x, dy < 0 ? -stride : stride, dx < 0 ? -1 : 1,
              ady, ady - 1, 2 * int64_t{adx}, 2 * int64_t{ady}, store);
}

// The segments of a solid line whose points all lie in the writer's one visible rectangle: the
// steps of ThinSegment with nothing to clip, walked by the words of the image. A segment sets
// the pixels from its start up to the one before its end, so the box of all the pixels set is
// that of the starts of the segments that set any and of the last pixel of the last of them
// (the last pixel of any other lies between its start and the next such start). A segment that
// sets nothing has its start on the next one's, so the starts up to the last segment that sets
// any are all such starts or equal to one: their box is found in a loop of its own, and the
// walk keeps only its own values.
// head is the box of all points but the last, all that of all of them (n >= 2).
template <typename Store>
void SolidInsideWith(PixelWriter& writer, const POINT* points, int32_t n, int32_t segments, const PointBox& head,
                     const PointBox& all, const Store& store) {
    int32_t final = segments - 1;
    for (; final >= 0; --final) {
        const POINT a = points[final], b = points[final + 1 < n ? final + 1 : 0];
        if (a.x != b.x || a.y != b.y) break;
    }
    if (final < 0) return;
    // The box of the starts up to the final segment: that of the usual open or closed line is
    // already known.
    const PointBox starts = final + 1 == n - 1 ? head : final + 1 == n ? all : BoxOfPoints(points, final + 1);
    const int32_t left = starts.left, right = starts.right, top = starts.top, bottom = starts.bottom;
    uint32_t* bits = writer.Bits();
    const ptrdiff_t stride = writer.Stride();
    const int32_t open = std::min(final + 1, n - 1);
    for (int32_t k = 0; k < open; ++k)
        SegmentWords(bits, stride, points[k], points[k + 1], store);
    if (final == n - 1) SegmentWords(bits, stride, points[n - 1], points[0], store);
    const POINT last = LastStep(points[final], points[final + 1 < n ? final + 1 : 0]);
    writer.Touch(std::min(left, last.x), std::max(right, last.x), std::min(top, last.y), std::max(bottom, last.y));
}

void SolidInside(PixelWriter& writer, const POINT* points, int32_t n, int32_t segments, const PointBox& head,
                 const PointBox& all, uint32_t colour) {
    const uint32_t solid = 0xFF000000u | (colour & 0xFFFFFFu);
    const int32_t rop = writer.Rop();
    if (rop == R2_COPYPEN)
        SolidInsideWith(writer, points, n, segments, head, all, [solid](uint32_t& d) { d = solid; });
    else
        SolidInsideWith(writer, points, n, segments, head, all,
                        [rop, colour](uint32_t& d) { d = 0xFF000000u | (Rop2(rop, colour, d) & 0xFFFFFFu); });
}

// The segments of a solid line some of whose points lie outside the writer's one visible
// rectangle: those with both ends inside walked as SolidInside walks them, with nothing to clip,
// the others clipped step by step. An inside segment sets its start, and its last pixel lies in
// the box of its ends; its end is set in turn by the next segment that sets any pixel, which
// starts there (any between set nothing, their ends being equal). So the box of the pixels an
// inside segment sets is found from the starts alone but for the last such segment of the line
// whose end no segment after it sets.
template <typename Store>
void SolidLeavingWith(PixelWriter& writer, const POINT* points, int32_t n, int32_t segments, const ThinPen& pen,
                      const Store& store) {
    const QRect& bounds = writer.Bounds();
    const auto within = [&bounds](POINT p) {
        return static_cast<uint32_t>(p.x) - static_cast<uint32_t>(bounds.left()) <=
                   static_cast<uint32_t>(bounds.right() - bounds.left()) &&
               static_cast<uint32_t>(p.y) - static_cast<uint32_t>(bounds.top()) <=
                   static_cast<uint32_t>(bounds.bottom() - bounds.top());
    };
    uint32_t* bits = writer.Bits();
    const ptrdiff_t stride = writer.Stride();
    PointBox starts{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    int32_t unset = -1; // the inside segment whose end no segment after it has set yet
    int64_t stylePos = 0;
    bool startInside = within(points[0]);
    for (int32_t i = 0; i < segments; ++i) {
        const POINT a = points[i], b = points[i + 1 < n ? i + 1 : 0];
        const bool endInside = within(b);
        if (a.x != b.x || a.y != b.y) {
            unset = -1;
            if (startInside && endInside) {
                SegmentWords(bits, stride, a, b, store);
                starts.Add(a);
                unset = i;
            } else {
                ThinSegment(writer, a.x, a.y, b.x, b.y, pen, stylePos);
            }
        }
        startInside = endInside;
    }
    if (unset >= 0) starts.Add(LastStep(points[unset], points[unset + 1 < n ? unset + 1 : 0]));
    if (starts.left <= starts.right) writer.Touch(starts.left, starts.right, starts.top, starts.bottom);
}

void SolidLeaving(PixelWriter& writer, const POINT* points, int32_t n, int32_t segments, const ThinPen& pen) {
    const uint32_t solid = 0xFF000000u | (pen.colour & 0xFFFFFFu);
    const int32_t rop = writer.Rop();
    const uint32_t colour = pen.colour;
    if (rop == R2_COPYPEN)
        SolidLeavingWith(writer, points, n, segments, pen, [solid](uint32_t& d) { d = solid; });
    else
        SolidLeavingWith(writer, points, n, segments, pen,
                         [rop, colour](uint32_t& d) { d = 0xFF000000u | (Rop2(rop, colour, d) & 0xFFFFFFu); });
}

void DrawLines(PixelWriter& writer, const DcState& state, const POINT* points, int32_t n, bool closed) {
    if (!state.pen || n < 1 || writer.Empty()) return;
    const PenObject& pen = *state.pen;
    if (pen.DashStyle() == PS_NULL) return;
    if (!pen.Thin()) {
        WideLine(writer, pen, points, n, closed);
        return;
    }
    const ThinPen thin{ToPixel(pen.colour), ToPixel(state.bkColour), state.bkMode == OPAQUE,
                       PatternOf(pen.DashStyle())};
    const int32_t segments = closed ? n : n - 1;
    if (!thin.pattern && writer.OneRectangle() && n >= 2) {
        // One pass over the points gives both the box SolidInside needs and whether all lie
        // inside.
        const PointBox head = BoxOfPoints(points, n - 1);
        PointBox all = head;
        all.Add(points[n - 1]);
        if (all.Within(writer.Bounds())) {
            SolidInside(writer, points, n, segments, head, all, thin.colour);
            return;
        }
        SolidLeaving(writer, points, n, segments, thin);
        return;
    }
    int64_t stylePos = 0;
    for (int32_t i = 0; i < segments; ++i) {
        const POINT& a = points[i];
        const POINT& b = points[(i + 1) % n];
        ThinSegment(writer, a.x, a.y, b.x, b.y, thin, stylePos);
    }
}

// The colour of a brush at a device pixel.
class BrushSource {
  public:
    BrushSource(const BrushObject& brush, const DcState& state) : brush_(brush) {
        solid_ = ToPixel(brush.colour);
        text_ = ToPixel(state.textColour);
        background_ = ToPixel(state.bkColour);
        patterned_ = brush.style == BS_PATTERN && !brush.pattern.isNull();
    }
    uint32_t operator()(int32_t x, int32_t y) const {
        if (!patterned_) return solid_;
        const int32_t w = brush_.pattern.width();
        const int32_t h = brush_.pattern.height();
        const int32_t px = ((x % w) + w) % w;
        const int32_t py = ((y % h) + h) % h;
        const uint32_t p =
            reinterpret_cast<const uint32_t*>(brush_.pattern.constScanLine(py))[px] & 0xFFFFFFu;
        if (brush_.monochrome) return p == 0 ? text_ : background_;
        return p;
    }

  private:
    const BrushObject& brush_;
    uint32_t solid_;
    uint32_t text_;
    uint32_t background_;
    bool patterned_;
};

} // namespace

RasterBackend::RasterBackend(int32_t width, int32_t height, int32_t dpi)
    : ownsImage_(width > 0 && height > 0), dpi_(dpi > 0 ? dpi : 96) {
    if (ownsImage_) {
        image_ = QImage(width, height, QImage::Format_RGB32);
        image_.fill(0xFFFFFFFFu);
        HintBackBuffer();
    }
}

void RasterBackend::HintBackBuffer() {
    memoryHint = MemoryHint{image_.bits(), image_.bytesPerLine(), image_.width(), image_.height()};
}

bool RasterBackend::Resize(int32_t width, int32_t height) {
    if (!ownsImage_ || width <= 0 || height <= 0) return false;
    QImage resized(width, height, QImage::Format_RGB32);
    resized.fill(0xFFFFFFFFu);
    const int32_t w = std::min(width, image_.width());
    const int32_t h = std::min(height, image_.height());
    for (int32_t y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(image_.constScanLine(y)), w,
                    reinterpret_cast<uint32_t*>(resized.scanLine(y)));
    image_ = resized;
    dirty_ = image_.rect();
    HintBackBuffer();
    return true;
}

QRect* RasterBackend::DirtyOf(const QImage* image) {
    return ownsImage_ && image == &image_ ? &dirty_ : nullptr;
}

QRect RasterBackend::TakeDirty() {
    const QRect dirty = dirty_;
    dirty_ = QRect();
    return dirty;
}

QImage* RasterBackend::Target(const DcState& state) {
    if (ownsImage_) return &image_;
    return state.bitmap ? &state.bitmap->image : nullptr;
}

const QImage* RasterBackend::Surface(const DcState& state) const {
    if (ownsImage_) return &image_;
    return state.bitmap ? &state.bitmap->image : nullptr;
}

int32_t RasterBackend::DeviceCaps(int32_t index) const {
    const int32_t w = ownsImage_ ? image_.width() : 1;
    const int32_t h = ownsImage_ ? image_.height() : 1;
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return w;
    case VERTRES:
        return h;
    case HORZSIZE:
        return static_cast<int32_t>(std::lround(w * 25.4 / dpi_));
    case VERTSIZE:
        return static_cast<int32_t>(std::lround(h * 25.4 / dpi_));
    case LOGPIXELSX:
    case LOGPIXELSY:
        return dpi_;
    case BITSPIXEL:
        return 32;
    default:
        return 0;
    }
}

void RasterBackend::Polyline(const DcState& state, const POINT* points, int32_t n) {
    QImage* image = Target(state);
    if (!image || n < 2) return;
    PixelWriter writer(*image, state, state.rop2, DirtyOf(image));
    KeepHint(image, writer.Bits());
    DrawLines(writer, state, points, n, false);
}

bool RasterBackend::OpenDirectWords(const DcState& state, COLORREF point, DirectWords& words) {
    // Only where Polyline's DrawLines would step the pixels of a thin solid pen through the copy
    // operation inside one visible rectangle, and SetPixel would write its colour unread.
    if (state.rop2 != R2_COPYPEN || !state.pen || !state.pen->Thin() || state.pen->DashStyle() == PS_NULL ||
        PatternOf(state.pen->DashStyle()))
        return false;
    QImage* image = Target(state);
    if (!image || image->isNull() || image->depth() != 32) return false;
    QRect bounds(0, 0, image->width(), image->height());
    if (state.clip) {
        if (state.clip->rectCount() > 1) return false;
        bounds &= state.clip->boundingRect();
    }
    words.bits = reinterpret_cast<uint32_t*>(image->bits());
    words.stride = image->bytesPerLine() / 4;
    words.pen = 0xFF000000u | (ToPixel(state.pen->colour) & 0xFFFFFFu);
    words.point = 0xFF000000u | (ToPixel(point) & 0xFFFFFFu);
    words.left = bounds.left(), words.top = bounds.top(), words.right = bounds.right(),
    words.bottom = bounds.bottom();
    KeepHint(image, words.bits);
    return true;
}

void RasterBackend::DirectWordsSet(const DcState& state, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom) {
    if (QRect* dirty = DirtyOf(Target(state))) UniteDirty(*dirty, left, top, right, bottom);
}

void RasterBackend::PolyPolygon(const DcState& state, const POINT* points, const int32_t* counts,
                                int32_t rings) {
    QImage* image = Target(state);
    if (!image || rings < 1) return;
    PixelWriter writer(*image, state, state.rop2, DirtyOf(image));
    KeepHint(image, writer.Bits());
    if (writer.Empty()) return;
    if (state.brush && state.brush->style != BS_NULL) {
        // Kept from call to call, so that the many small polygons of a drawing (filled glyphs)
        // allocate nothing.
        thread_local std::vector<Span> spans;
        ScanPointRings(points, counts, rings, state.polyFillMode == WINDING, writer.Bounds().top(),
                       writer.Bounds().bottom(), spans);
        const BrushSource source(*state.brush, state);
        for (const Span& s : spans)
            writer.Span(s.y, s.x0, s.x1, source);
    }
    const POINT* p = points;
    for (int32_t r = 0; r < rings; ++r) {
        if (counts[r] >= 2) DrawLines(writer, state, p, counts[r], true);
        p += counts[r];
    }
}

COLORREF RasterBackend::SetPixel(const DcState& state, int32_t x, int32_t y, COLORREF colour) {
    // Pixel by pixel painters (shaded faces) call this for every pixel of a face: no set-up here.
    QImage* image = Target(state);
    if (!image || x < 0 || y < 0 || x >= image->width() || y >= image->height()) return kInvalidColour;
    if (state.clip && !RegionContains(*state.clip, x, y)) return kInvalidColour;
    uint32_t& d = reinterpret_cast<uint32_t*>(image->scanLine(y))[x];
    // The plain copy does not read the destination, as PixelWriter::Plot.
    const uint32_t pen = ToPixel(colour);
    d = 0xFF000000u | ((state.rop2 == R2_COPYPEN ? pen : Rop2(state.rop2, pen, d)) & 0xFFFFFFu);
    if (QRect* dirty = DirtyOf(image)) UniteDirty(*dirty, x, y, x, y);
    return colour & 0xFFFFFF;
}

COLORREF RasterBackend::GetPixel(const DcState& state, int32_t x, int32_t y) const {
    const QImage* image = Surface(state);
    if (!image || !image->rect().contains(x, y)) return kInvalidColour;
    if (state.clip && !RegionContains(*state.clip, x, y)) return kInvalidColour;
    return FromPixel(reinterpret_cast<const uint32_t*>(image->constScanLine(y))[x]);
}

bool RasterBackend::PatBlt(const DcState& state, int32_t x, int32_t y, int32_t w, int32_t h, DWORD rop) {
    QImage* image = Target(state);
    if (!image) return false;
    int32_t rop2 = 0;
    if (!PatternRopToRop2(rop, rop2)) return false;
    // A negative width or height extends the rectangle the other way from (x, y).
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    PixelWriter writer(*image, state, rop2, DirtyOf(image));
    KeepHint(image, writer.Bits());
    if (writer.Empty()) return true;
    const BrushObject none;
    const bool noBrush = !state.brush || state.brush->style == BS_NULL;
    if (noBrush && (rop == PATCOPY || rop == PATINVERT)) return true;
    const BrushSource source(noBrush ? none : *state.brush, state);
    const int32_t top = std::max(y, writer.Bounds().top());
    const int32_t bottom = std::min<int64_t>(int64_t{y} + h - 1, writer.Bounds().bottom());
    const int32_t left = std::max(x, writer.Bounds().left());
    const int32_t right =
        static_cast<int32_t>(std::min<int64_t>(int64_t{x} + w, writer.Bounds().right() + 1));
    for (int32_t row = top; row <= bottom; ++row)
        writer.Span(row, left, right, source);
    return true;
}

bool RasterBackend::BitBlt(const DcState& state, int32_t x, int32_t y, int32_t w, int32_t h,
                           const QImage& source, int32_t sx, int32_t sy, DWORD rop) {
    int32_t rop2 = 0;
    if (!SourceRopToRop2(rop, rop2)) return PatBlt(state, x, y, w, h, rop);
    QImage* image = Target(state);
    if (!image || w <= 0 || h <= 0) return image != nullptr;
    // A copy of the source first, so that a block copied within one picture reads unchanged pixels.
    const QRect wanted(sx, sy, w, h);
    const QRect available = wanted.intersected(source.rect());
    if (available.isEmpty()) return true;
    const QImage block = source.copy(available).convertToFormat(QImage::Format_RGB32);
    const int32_t dx = x + (available.left() - sx);
    const int32_t dy = y + (available.top() - sy);
    PixelWriter writer(*image, state, rop2, DirtyOf(image));
    KeepHint(image, writer.Bits());
    for (int32_t row = 0; row < block.height(); ++row) {
        const auto* line = reinterpret_cast<const uint32_t*>(block.constScanLine(row));
        writer.Span(dy + row, dx, dx + block.width(),
                    [line, dx](int32_t px, int32_t) { return line[px - dx] & 0xFFFFFFu; });
    }
    return true;
}

} // namespace gdi
