#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gdi/scan_fill.h"

namespace scan_fill_test {

namespace {

using gdi::Ring;
using gdi::Span;

// Rings of whole-pixel points, one after the other, as the poly-polygon call takes them.
struct Anelli {
    std::vector<POINT> points;
    std::vector<int32_t> counts;

    Anelli& Add(const std::vector<POINT>& ring) {
        points.insert(points.end(), ring.begin(), ring.end());
        counts.push_back(static_cast<int32_t>(ring.size()));
        return *this;
    }
    std::vector<Ring> AsRings() const {
        std::vector<Ring> rings;
        size_t at = 0;
        for (const int32_t n : counts) {
            Ring ring;
            for (int32_t i = 0; i < n; ++i, ++at)
                ring.emplace_back(points[at].x, points[at].y);
            rings.push_back(ring);
        }
        return rings;
    }
};

std::vector<POINT> Star(int32_t cx, int32_t cy, int32_t radius, int32_t tips, int32_t skip) {
    std::vector<POINT> ring;
    for (int32_t k = 0; k < tips; ++k) {
        const double a = 6.283185307179586 * k * skip / tips;
        ring.push_back(POINT{cx + static_cast<int32_t>(std::lround(radius * std::cos(a))),
                             cy + static_cast<int32_t>(std::lround(radius * std::sin(a)))});
    }
    return ring;
}

// Teeth pointing down from a common top: many edges begin on the same row, and some rows hold
// many crossings.
std::vector<POINT> Comb(int32_t left, int32_t top, int32_t teeth, int32_t width, int32_t depth) {
    std::vector<POINT> ring{{left, top}};
    for (int32_t k = 0; k < teeth; ++k) {
        ring.push_back(POINT{left + k * width + width / 2, top + depth - k % 3});
        ring.push_back(POINT{left + (k + 1) * width, top});
    }
    ring.push_back(POINT{left + teeth * width, top - 5});
    ring.push_back(POINT{left, top - 5});
    return ring;
}

std::string Describe(const std::vector<Span>& spans) {
    std::string s;
    for (const Span& span : spans)
        s += std::to_string(span.y) + ":" + std::to_string(span.x0) + "-" + std::to_string(span.x1) + " ";
    return s;
}

// The spans found pixel by pixel, in whole numbers: an edge from a to b (a above) counts at
// pixel (x, y) when it crosses row y (a.y <= y < b.y) at or left of x; the pixel is inside when
// the directions of the edges counted add up as the rule wants.
std::vector<Span> PixelByPixel(const Anelli& rings, bool winding, int32_t minY, int32_t maxY) {
    struct Edge {
        int64_t ax, ay, bx, by;
        int32_t direction;
    };
    std::vector<Edge> edges;
    int64_t left = INT64_MAX, right = INT64_MIN;
    size_t at = 0;
    for (const int32_t n : rings.counts) {
        for (int32_t i = 0; n >= 2 && i < n; ++i) {
            POINT a = rings.points[at + static_cast<size_t>(i)];
            POINT b = rings.points[at + static_cast<size_t>(i + 1 < n ? i + 1 : 0)];
            left = std::min<int64_t>({left, a.x, b.x}), right = std::max<int64_t>({right, a.x, b.x});
            int32_t direction = 1;
            if (a.y > b.y) std::swap(a, b), direction = -1;
            if (a.y < b.y) edges.push_back(Edge{a.x, a.y, b.x, b.y, direction});
        }
        at += static_cast<size_t>(n);
    }
    std::vector<Span> spans;
    for (int64_t y = minY; y <= maxY; ++y)
        for (int64_t x = left; x <= right; ++x) {
            int32_t count = 0;
            for (const Edge& e : edges)
                if (e.ay <= y && y < e.by && (y - e.ay) * (e.bx - e.ax) <= (x - e.ax) * (e.by - e.ay))
                    count += winding ? e.direction : 1;
            if (!(winding ? count != 0 : (count & 1) != 0)) continue;
            const auto px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
            if (!spans.empty() && spans.back().y == py && spans.back().x1 == px)
                ++spans.back().x1;
            else
                spans.push_back(Span{py, px, px + 1});
        }
    return spans;
}

// The spans of whole-pixel rings are those of the same rings as points of the general scan, in
// the same order, whichever way the edges are ordered by row inside; where the points are near
// enough to count pixel by pixel, they are the pixels inside by the fill rule.
TEST(ScanFill, PointRingsCoverThePixelsInsideByTheRuleAsTheGeneralScan) {
    struct Case {
        const char* name;
        Anelli rings;
        int32_t minY, maxY;
        bool byPixel;
    };
    const Case cases[] = {
        {"triangle", Anelli{}.Add({{10, 10}, {40, 12}, {22, 37}}), -100, 100, true},
        {"five-pointed star", Anelli{}.Add(Star(50, 50, 40, 5, 2)), -100, 200, true},
        {"square with a square hole",
         Anelli{}.Add({{0, 0}, {30, 0}, {30, 30}, {0, 30}}).Add({{10, 10}, {20, 10}, {20, 20}, {10, 20}}), 0,
         29, true},
        {"hole turning the same way",
         Anelli{}.Add({{0, 0}, {30, 0}, {30, 30}, {0, 30}}).Add({{10, 10}, {10, 20}, {20, 20}, {20, 10}}), 0,
         29, true},
        {"overlapping rings", Anelli{}.Add(Star(30, 30, 20, 7, 3)).Add(Star(40, 35, 15, 9, 4)), -50, 150,
         true},
        {"comb", Anelli{}.Add(Comb(5, 20, 12, 6, 15)), 0, 100, true},
        {"more crossings than are worked out at once", Anelli{}.Add(Comb(5, 10, 10, 2, 3300)), 0, 3320, true},
        {"rows cut by the limits", Anelli{}.Add(Star(50, 50, 45, 11, 5)), 30, 60, true},
        {"taller than the rows counted", Anelli{}.Add({{0, -3000}, {9, 2500}, {3, 6000}, {-7, 100}}), -4000,
         7000, true},
        {"points beyond the coordinate limit",
         Anelli{}.Add({{-2000000000, 5}, {2000000000, 7}, {13, 2000000000}}), -20, 300, false},
        {"a two-point ring and a one-point ring",
         Anelli{}.Add({{3, 3}, {9, 20}}).Add({{5, 5}}).Add({{0, 0}, {8, 0}, {8, 8}}), -10, 10, true},
        {"nothing but flat edges", Anelli{}.Add({{0, 4}, {20, 4}, {7, 4}}), -10, 10, true},
    };
    for (const Case& c : cases) {
        for (const bool winding : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (winding ? ", winding" : ", alternate"));
            std::vector<Span> general;
            gdi::ScanRings(c.rings.AsRings(), winding, c.minY, c.maxY,
                           [&](const Span& s) { general.push_back(s); });
            std::vector<Span> spans{{1, 2, 3}}; // left from an earlier call: emptied first
            gdi::ScanPointRings(c.rings.points.data(), c.rings.counts.data(),
                                static_cast<int32_t>(c.rings.counts.size()), winding, c.minY, c.maxY, spans);
            EXPECT_EQ(Describe(spans), Describe(general));
            if (c.byPixel) {
                EXPECT_EQ(Describe(spans), Describe(PixelByPixel(c.rings, winding, c.minY, c.maxY)));
            }
        }
    }
}

} // namespace

} // namespace scan_fill_test
