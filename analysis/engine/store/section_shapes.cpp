#include "analysis/engine/store/section_shapes.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "analysis/services/engine_callbacks.h"

namespace {

void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

double Parameter(const void* parameters, int index) {
    double value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(parameters) + 8 * index, sizeof value);
    return value;
}

int32_t PolygonCount(const void* parameters) {
    int32_t count = 0;
    std::memcpy(&count, static_cast<const uint8_t*>(parameters) + 24, sizeof count);
    return count;
}

struct Point {
    double x;
    double y;
};

constexpr int kCircleSteps = 80;

// Radius factor that gives an 80-gon the area of its circle.
double CircleAreaFactor() {
    const double step = 2 * std::numbers::pi / kCircleSteps;
    return std::sqrt(step / std::sin(step));
}

// A closed ellipse of 81 points (the last repeats the first), counter-clockwise for sign 1 and
// clockwise for sign -1.
void AddEllipse(std::vector<Point>& points, double rx, double ry, double sign) {
    for (int k = 0; k <= kCircleSteps; ++k) {
        const double phi = sign * 2 * std::numbers::pi * k / kCircleSteps;
        points.push_back({rx * std::cos(phi), ry * std::sin(phi)});
    }
}

void AddEllipse80(std::vector<Point>& points, double rx, double ry) {
    AddEllipse(points, rx, ry, 1);
    points.pop_back();
}

// Appends the points from first to the end mirrored (x negated or y negated) in reverse order.
void MirrorReversed(std::vector<Point>& points, size_t first, bool negateX) {
    const size_t end = points.size();
    for (size_t i = end; i-- > first;) {
        const Point p = points[i];
        points.push_back(negateX ? Point{-p.x, p.y} : Point{p.x, -p.y});
    }
}

std::vector<Point> ShapePoints(const void* parameters, int32_t type) {
    const auto p = [parameters](int index) { return Parameter(parameters, index); };
    const double f = CircleAreaFactor();
    std::vector<Point> points;
    switch (type) {
    case 1002: {
        const double b = p(2) / 2, h = p(3);
        points = {{b, 0}, {b, h}, {-b, h}, {-b, 0}};
        break;
    }
    case 1003: {
        const double b = p(2) / 2, h = p(3) / 2;
        points = {{b, h}, {-b, h}, {-b, -h}, {b, -h}};
        break;
    }
    case 1004: {
        const double b = p(2) / 2, h = p(3), ban = p(4) / 2, hal = p(5);
        points = {{b, 0}, {b, hal}, {ban, hal}, {ban, h}, {-ban, h}, {-ban, hal}, {-b, hal}, {-b, 0}};
        break;
    }
    case 1005: {
        const double b = p(2) / 2, h = p(3), ban = p(4) / 2, top = p(3) - p(5);
        points = {{ban, 0}, {ban, top}, {b, top}, {b, h}, {-b, h}, {-b, top}, {-ban, top}, {-ban, 0}};
        break;
    }
    case 1006: {
        const double b = p(2), h = p(3), ban = p(4), top = p(3) - p(5);
        points = {{0, 0}, {ban, 0}, {ban, top}, {b, top}, {b, h}, {0, h}};
        break;
    }
    case 1014: {
        const double b = p(2), h = p(3), ban = p(4), hal = p(5);
        points = {{0, 0}, {b, 0}, {b, hal}, {ban, hal}, {ban, h}, {0, h}};
        break;
    }
    case 1007: {
        const double bals = p(2) / 2, ban = p(3) / 2, bali = p(4) / 2, h = p(5);
        const double hals = p(6), hrs = p(7), hri = p(8), hali = p(9);
        points = {{bals, 0},           {bals, hals},   {ban, hals + hrs}, {ban, h - hali - hri},
                  {bali, h - hali}, {bali, h}};
        MirrorReversed(points, 0, true);
        break;
    }
    case 1008: {
        const int32_t count = PolygonCount(parameters);
        // The count comes from the user or a file: a count the outline cannot hold writes nothing.
        if (count < kPolygonMinVertices || count > kPolygonMaxVertices) break;
        const double r = p(2) / 2;
        for (int32_t k = 0; k < count; ++k) {
            const double phi = 2 * std::numbers::pi * k / count;
            points.push_back({r * std::cos(phi), r * std::sin(phi)});
        }
        break;
    }
    case 1009:
        AddEllipse80(points, p(2) / 2 * f, p(2) / 2 * f);
        break;
    case 1010:
        AddEllipse80(points, p(2) / 2 * f, p(3) / 2 * f);
        break;
    case 1011:
        AddEllipse(points, p(2) / 2 * f, p(2) / 2 * f, 1);
        AddEllipse(points, p(3) / 2 * f, p(3) / 2 * f, -1);
        break;
    case 1012:
        AddEllipse(points, p(2) / 2 * f, p(3) / 2 * f, 1);
        AddEllipse(points, p(4) / 2 * f, p(5) / 2 * f, -1);
        break;
    case 1013: {
        const double bal = p(2), ban = p(3), h = p(4), hal = p(5), rr = p(6);
        const double flange = h / 2 - hal;
        // Each fillet is two chords through a point on the corner's diagonal, placed so that the
        // polygon holds the fillet's area, rr² (1 - pi/4). Two chords of 0.81 rr each, not a finer
        // arc: a vertex of the outline must lie more than a mesh cell's diagonal from the next one,
        // and a finer arc would refuse the mesh sizes a user picks for the plates themselves.
        const double inset = rr * (1 - std::numbers::pi / 4);
        points = {{ban / 2, flange - rr},
                  {ban / 2 + inset, flange - inset},
                  {ban / 2 + rr, flange},
                  {bal / 2, flange},
                  {bal / 2, h / 2}};
        MirrorReversed(points, 0, true);
        MirrorReversed(points, 0, false);
        break;
    }
    default:
        break;
    }
    return points;
}

} // namespace

void GetSezGeoNV(const void* parameters, int32_t& count, const int32_t& type) {
    switch (type) {
    case 1000: count = 0; return;
    case 1001: return;
    case 1002:
    case 1003: count = 4; return;
    case 1004:
    case 1005: count = 8; return;
    case 1006:
    case 1014: count = 6; return;
    case 1007: count = 12; return;
    case 1008: {
        const int32_t nv = PolygonCount(parameters);
        count = nv <= 0 ? 1 : nv;
        return;
    }
    case 1009:
    case 1010: count = 80; return;
    case 1011:
    case 1012: count = 162; return;
    case 1013: count = 20; return;
    default: Fatal("GetSezGeoNV");
    }
}

void GetSezGeoXY(const void* parameters, void* vertices, const int32_t& type) {
    int32_t count = 0;
    GetSezGeoNV(parameters, count, type);
    if (type == 1001) return;
    if (type < 1002 || type > 1014) {
        Fatal("GetSezGeoXY");
        return;
    }
    const double xo = Parameter(parameters, 0);
    const double yo = Parameter(parameters, 1);
    auto* out = static_cast<uint8_t*>(vertices);
    const std::vector<Point> points = ShapePoints(parameters, type);
    for (size_t i = 0; i < points.size() && i < static_cast<size_t>(kSezGeoMaxVertices); ++i) {
        const double xy[2] = {points[i].x + xo, points[i].y + yo};
        std::memcpy(out + 16 * i, xy, sizeof xy);
    }
}

bool RolledBoundaryFromFormerOutline(std::vector<int32_t>& kinds) {
    constexpr size_t kFormerCount = 44;
    if (kinds.size() != kFormerCount) return false;
    // A point of either outline: its index in the first quarter's list and the mirrors it went
    // through (bit 0 about the y axis, bit 1 about the x axis), as ShapePoints builds them.
    struct Tag {
        int point;
        int mirror;
        bool operator==(const Tag&) const = default;
    };
    const auto outline = [](std::initializer_list<int> quarter) {
        std::vector<Tag> tags;
        for (const int point : quarter)
            tags.push_back({point, 0});
        for (int mirror : {1, 2})
            for (size_t i = tags.size(); i-- > 0;)
                tags.push_back({tags[i].point, tags[i].mirror | mirror});
        return tags;
    };
    // The former quarter: web end, seven fillet points, fillet end, flange underside end, flange
    // top; the quarter now keeps those of them it still has, its fillet point taking the former
    // middle one's place.
    const std::vector<Tag> former = outline({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const std::vector<Tag> now = outline({0, 4, 8, 9, 10});
    std::vector<int32_t> mapped;
    for (const Tag& tag : now)
        for (size_t k = 0; k < former.size(); ++k)
            if (former[k] == tag) mapped.push_back(kinds[k]);
    kinds = std::move(mapped);
    return true;
}
