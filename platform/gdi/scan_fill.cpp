// Active-edge scan conversion of polygon rings with the alternate and winding rules.
#include "platform/gdi/scan_fill.h"

#include <algorithm>
#include <cmath>

namespace gdi {
namespace {

struct Edge {
    double xTop;  // x at yTop
    double slope; // dx per row
    double yTop;
    int32_t rowFirst; // first row the edge crosses
    int32_t rowEnd;   // one past the last
    int32_t direction;
};

struct Crossing {
    double x;
    int32_t direction;
};

// Rows are sampled at integer y; an edge from y0 to y1 (y0 < y1) crosses rows y0 <= y < y1.
// Coordinates are limited so that the row numbers stay within 32-bit integers.
constexpr double kLimit = 1.0e8;

double Clamp(double v) {
    return std::clamp(v, -kLimit, kLimit);
}

// A crossing computed a hair right of a whole pixel (rounding of the slope) still counts as on it,
// so that rounding never moves a pixel from one side of an edge to the other.
constexpr double kTolerance = 1e-7;

// The work arrays of one scan, kept by the caller that fills many small polygons.
struct ScanWork {
    std::vector<Edge> edges;
    std::vector<Edge> byRow;
    std::vector<int32_t> firstOfRow;
    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
};

// The edge of a ring from a to b, appended unless it crosses no sample row.
void AddEdge(std::vector<Edge>& edges, QPointF a, QPointF b) {
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
        return;
    int32_t direction = 1;
    if (a.y() > b.y()) {
        std::swap(a, b);
        direction = -1;
    }
    const auto first = static_cast<int32_t>(std::ceil(a.y()));
    const auto end = static_cast<int32_t>(std::ceil(b.y()));
    if (first >= end) return; // horizontal, or crossing no sample row
    const double slope = (b.x() - a.x()) / (b.y() - a.y());
    edges.push_back(Edge{a.x(), slope, a.y(), first, end, direction});
}

// The edge of a ring between two whole-pixel points, as AddEdge makes it from the same points
// as doubles: whole numbers within the limit stay exact, a whole number is its own first row,
// and no point is infinite.
void AddPointEdge(std::vector<Edge>& edges, POINT a, POINT b) {
    constexpr auto kWholeLimit = static_cast<int32_t>(kLimit);
    int32_t ax = std::clamp(a.x, -kWholeLimit, kWholeLimit), ay = std::clamp(a.y, -kWholeLimit, kWholeLimit);
    int32_t bx = std::clamp(b.x, -kWholeLimit, kWholeLimit), by = std::clamp(b.y, -kWholeLimit, kWholeLimit);
    if (ay == by) return; // horizontal
    int32_t direction = 1;
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
        direction = -1;
    }
    const double slope = (static_cast<double>(bx) - static_cast<double>(ax)) /
                         (static_cast<double>(by) - static_cast<double>(ay));
    edges.push_back(Edge{static_cast<double>(ax), slope, static_cast<double>(ay), ay, by, direction});
}

// Rows of edges sorted by counting when they span at most this many rows (a glyph, a small
// polygon); a taller set is sorted by comparison.
constexpr int64_t kRowsCounted = 4096;

// Orders work.edges by their first row into work.byRow; the order of edges starting on one row
// does not matter (see ScanEdges).
const std::vector<Edge>& EdgesByRow(ScanWork& work) {
    std::vector<Edge>& edges = work.edges;
    int32_t lo = edges.front().rowFirst, hi = lo;
    for (const Edge& e : edges) {
        lo = std::min(lo, e.rowFirst);
        hi = std::max(hi, e.rowFirst);
    }
    const int64_t rows = int64_t{hi} - lo + 1;
    if (rows > kRowsCounted) {
        std::sort(edges.begin(), edges.end(),
                  [](const Edge& l, const Edge& r) { return l.rowFirst < r.rowFirst; });
        return edges;
    }
    std::vector<int32_t>& first = work.firstOfRow;
    first.assign(static_cast<size_t>(rows) + 1, 0);
    for (const Edge& e : edges)
        ++first[static_cast<size_t>(e.rowFirst - lo) + 1];
    for (size_t r = 1; r < first.size(); ++r)
        first[r] += first[r - 1];
    work.byRow.resize(edges.size());
    for (const Edge& e : edges)
        work.byRow[static_cast<size_t>(first[static_cast<size_t>(e.rowFirst - lo)]++)] = e;
    return work.byRow;
}

// The spans of row y from its crossings, sorted here by x: put(span, merge) is called for each,
// merge telling that the span touches or overlaps the previous one of the row, whose end it then
// only moves right (to max(end, span's end)).
template <typename Put>
void RowSpans(int32_t y, Crossing* crossings, size_t n, bool winding, const Put& put) {
    if (n <= 16) {
        for (size_t i = 1; i < n; ++i) {
            const Crossing c = crossings[i];
            size_t j = i;
            for (; j > 0 && c.x < crossings[j - 1].x; --j)
                crossings[j] = crossings[j - 1];
            crossings[j] = c;
        }
    } else {
        std::sort(crossings, crossings + n, [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
    }
    bool rowStarted = false;
    int32_t rowEnd = 0;
    int32_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        const bool wasInside = winding ? count != 0 : (count & 1) != 0;
        count += winding ? crossings[i].direction : 1;
        const bool inside = winding ? count != 0 : (count & 1) != 0;
        if (!wasInside && inside && i + 1 < n) {
            // Find where this inside run ends.
            size_t j = i + 1;
            int32_t c = count;
            for (; j < n; ++j) {
                c += winding ? crossings[j].direction : 1;
                if (winding ? c == 0 : (c & 1) == 0) break;
            }
            if (j >= n) j = n - 1;
            const auto x0 = static_cast<int32_t>(std::ceil(crossings[i].x - kTolerance));
            const auto x1 = static_cast<int32_t>(std::ceil(crossings[j].x - kTolerance));
            if (x1 > x0) {
                const bool merge = rowStarted && rowEnd >= x0;
                put(Span{y, x0, x1}, merge);
                rowEnd = merge ? std::max(rowEnd, x1) : x1;
                rowStarted = true;
            }
            count = c;
            i = j;
        }
    }
}

// Crossings worked out edge by edge for all rows at once up to this many; beyond, row by row.
constexpr size_t kMaxCrossings = size_t{1} << 16;

// The spans of the edges in work.edges, row by row from the top, put as RowSpans puts them.
// The spans of a row do not depend on the order in which its crossings are found: they are
// sorted by x, and crossings at one x only open and close empty runs or split a run where the
// next one joins it again.
template <typename Put>
void ScanEdges(ScanWork& work, bool winding, int32_t minY, int32_t maxY, const Put& put) {
    std::vector<Edge>& all = work.edges;
    if (all.empty()) return;
    int32_t lo = all.front().rowFirst, hi = minY;
    for (const Edge& e : all) {
        lo = std::min(lo, e.rowFirst);
        hi = std::max(hi, e.rowEnd - 1);
    }
    const int32_t top = std::max(lo, minY);
    const int32_t bottom = std::min(hi, maxY);
    if (top > bottom) return;
    std::vector<Crossing>& crossings = work.crossings;

    // A small polygon (a glyph): the crossings of every row, each edge giving those of its rows,
    // placed by row through a count.
    if (int64_t{bottom} - top + 1 <= kRowsCounted) {
        const auto rows = static_cast<size_t>(bottom - top + 1);
        std::vector<int32_t>& at = work.firstOfRow;
        at.assign(rows + 1, 0);
        size_t total = 0;
        for (const Edge& e : all) {
            const int32_t a = std::max(e.rowFirst, top), b = std::min(e.rowEnd - 1, bottom);
            if (a > b) continue;
            ++at[static_cast<size_t>(a - top)];
            --at[static_cast<size_t>(b - top) + 1];
            total += static_cast<size_t>(b - a) + 1;
        }
        if (total <= kMaxCrossings) {
            // Crossings per row, then where each row's crossings begin.
            int32_t running = 0, begin = 0;
            for (size_t r = 0; r < rows; ++r) {
                running += at[r];
                at[r] = begin;
                begin += running;
            }
            crossings.resize(total);
            for (const Edge& e : all) {
                const int32_t a = std::max(e.rowFirst, top), b = std::min(e.rowEnd - 1, bottom);
                for (int32_t y = a; y <= b; ++y)
                    crossings[static_cast<size_t>(at[static_cast<size_t>(y - top)]++)] =
                        Crossing{e.xTop + (y - e.yTop) * e.slope, e.direction};
            }
            // Each row's cursor now stands where the next row begins.
            size_t from = 0;
            for (size_t r = 0; r < rows; ++r) {
                const auto to = static_cast<size_t>(at[r]);
                if (to > from)
                    RowSpans(top + static_cast<int32_t>(r), crossings.data() + from, to - from, winding, put);
                from = to;
            }
            return;
        }
    }

    // Otherwise the edges active on each row in turn.
    const std::vector<Edge>& edges = EdgesByRow(work);
    std::vector<const Edge*>& active = work.active;
    active.clear();
    size_t next = 0;
    for (int32_t y = top; y <= bottom; ++y) {
        while (next < edges.size() && edges[next].rowFirst <= y)
            active.push_back(&edges[next++]);
        active.erase(
            std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->rowEnd <= y; }),
            active.end());
        if (active.empty()) {
            if (next >= edges.size()) break;
            continue;
        }
        crossings.clear();
        for (const Edge* e : active)
            crossings.push_back(Crossing{e->xTop + (y - e->yTop) * e->slope, e->direction});
        RowSpans(y, crossings.data(), crossings.size(), winding, put);
    }
}

// Appends a span as RowSpans puts it: merged into the last one, whose end it moves right, or
// after it.
void PutSpan(std::vector<Span>& spans, const Span& s, bool merge) {
    if (merge)
        spans.back().x1 = std::max(spans.back().x1, s.x1);
    else
        spans.push_back(s);
}

} // namespace

void ScanRings(const std::vector<Ring>& rings, bool winding, int32_t minY, int32_t maxY,
               const std::function<void(const Span&)>& sink) {
    ScanWork work;
    for (const Ring& ring : rings) {
        const size_t n = ring.size();
        if (n < 2) continue;
        for (size_t i = 0; i < n; ++i)
            AddEdge(work.edges, QPointF(Clamp(ring[i].x()), Clamp(ring[i].y())),
                    QPointF(Clamp(ring[(i + 1) % n].x()), Clamp(ring[(i + 1) % n].y())));
    }
    std::vector<Span> row;
    int32_t rowY = 0;
    ScanEdges(work, winding, minY, maxY, [&](const Span& s, bool merge) {
        if (!row.empty() && s.y != rowY) {
            for (const Span& r : row)
                sink(r);
            row.clear();
        }
        rowY = s.y;
        PutSpan(row, s, merge);
    });
    for (const Span& r : row)
        sink(r);
}

void ScanPointRings(const POINT* points, const int32_t* counts, int32_t rings, bool winding, int32_t minY,
                    int32_t maxY, std::vector<Span>& spans) {
    spans.clear();
    // Kept from call to call: a glyph or a small polygon then allocates nothing.
    thread_local ScanWork work;
    work.edges.clear();
    size_t total = 0;
    for (int32_t r = 0; r < rings; ++r)
        total += static_cast<size_t>(std::max(counts[r], 0));
    work.edges.reserve(total);
    const POINT* p = points;
    for (int32_t r = 0; r < rings; ++r) {
        const int32_t n = counts[r];
        for (int32_t i = 0; n >= 2 && i < n; ++i)
            AddPointEdge(work.edges, p[i], p[i + 1 < n ? i + 1 : 0]);
        p += std::max(n, 0);
    }
    ScanEdges(work, winding, minY, maxY, [&spans](const Span& s, bool merge) { PutSpan(spans, s, merge); });
}

QRegion RegionOfRings(const std::vector<Ring>& rings, bool winding) {
    // Rows far beyond any surface are left out, so that a polygon with far-away points costs
    // no more than one that spans the pixel range of the drawing code (-32767 ... 32767).
    constexpr int32_t kRegionRows = 65536;
    // Rows with the same spans become one band of rectangles, as QRegion::setRects needs them.
    std::vector<QRect> rects;
    std::vector<Span> previous;
    std::vector<Span> current;
    int32_t currentY = 0;
    int32_t bandTop = 0;
    bool haveRow = false;
    auto closeBand = [&](int32_t bandBottom) {
        for (const Span& s : previous)
            rects.emplace_back(s.x0, bandTop, s.x1 - s.x0, bandBottom - bandTop + 1);
    };
    auto sameSpans = [](const std::vector<Span>& a, const std::vector<Span>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x0 != b[i].x0 || a[i].x1 != b[i].x1) return false;
        return true;
    };
    auto finishRow = [&]() {
        if (!haveRow) return;
        if (!previous.empty() && sameSpans(previous, current) && previous.front().y + 1 == currentY) {
            for (Span& s : previous)
                s.y = currentY;
        } else {
            if (!previous.empty()) closeBand(previous.front().y);
            previous = current;
            bandTop = currentY;
        }
        current.clear();
        haveRow = false;
    };
    ScanRings(rings, winding, -kRegionRows, kRegionRows - 1, [&](const Span& s) {
        if (haveRow && s.y != currentY) finishRow();
        currentY = s.y;
        haveRow = true;
        current.push_back(s);
    });
    finishRow();
    if (!previous.empty()) closeBand(previous.front().y);
    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

} // namespace gdi
