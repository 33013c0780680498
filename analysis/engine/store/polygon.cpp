// Polygon and number utilities.
#include "analysis/engine/store/polygon.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Computes area integrals, clipping, widths, edge directions and point distances for closed
// polygons given as x, y pairs, where the last vertex joins the first. The width at a level is
// found by clipping out a thin strip and taking its area. The distance of a point works on a copy
// with {x, y, length} per vertex, where the length is that of the edge leaving the vertex.
// RemovePolygonSpikes must clean that copy first, because the later steps divide by these lengths.
struct Vertex {
    double x;
    double y;
};

Vertex At(const double* polygon, int32_t i) {
    return {polygon[2 * i], polygon[2 * i + 1]};
}

double Cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// Work polygon accessors: {x, y, length} per vertex.
double& WX(double* work, int32_t i) {
    return work[3 * i];
}
double& WY(double* work, int32_t i) {
    return work[3 * i + 1];
}
double& WL(double* work, int32_t i) {
    return work[3 * i + 2];
}

// The length stored with the vertex before i is not updated; where the drop changes that edge, the
// caller has to set it.
void DropWorkVertex(double* work, int32_t& n, int32_t i) {
    std::memmove(work + 3 * i, work + 3 * (i + 1), sizeof(double) * 3 * static_cast<size_t>(n - i - 1));
    --n;
}

// The sum of the unit directions of the edge entering vertex v (0-based) and of the edge leaving it.
Vertex DirectionSum(double* work, int32_t n, int32_t v) {
    const int32_t before = (v + n - 1) % n;
    const int32_t after = (v + 1) % n;
    return {
        (WX(work, v) - WX(work, before)) / WL(work, before) + (WX(work, after) - WX(work, v)) / WL(work, v),
        (WY(work, v) - WY(work, before)) / WL(work, before) + (WY(work, after) - WY(work, v)) / WL(work, v)};
}

// True when the boundary turns straight back at vertex v: the two directions cancel exactly.
bool TurnsBack(double* work, int32_t n, int32_t v) {
    const Vertex sum = DirectionSum(work, n, v);
    // The comparison is exact, so a spike that is only nearly folded back stays in the polygon.
    return sum.x == 0.0 && sum.y == 0.0;
}

double Distance(double ax, double ay, double bx, double by) {
    return std::hypot(bx - ax, by - ay);
}

} // namespace

void CaratteristichePoligono(double& area, double& sx, double& sy, double& ixx, double& ixy, double& iyy,
                             const double* polygon, const int32_t& n) {
    area = sx = sy = ixx = ixy = iyy = 0.0;
    if (n < 1 || !polygon) return;
    for (int32_t i = 0; i < n; ++i) {
        const Vertex p = At(polygon, i);
        const Vertex q = At(polygon, (i + 1) % n);
        // The signed area of the triangle from the origin to this edge. Counterclockwise polygons
        // give a positive area, clockwise ones reverse the sign of all six results. For the unit
        // square from the origin the four values are 0, 0.5, 0.5 and 0, which gives area 1, sx 0.5
        // and ixx 1/3: sx and ixx integrate x and its square.
        const double m = (p.x * q.y - p.y * q.x) / 2.0;
        area += m;
        sx += (p.x + q.x) * m / 3.0;
        sy += (p.y + q.y) * m / 3.0;
        ixx += (p.x * p.x + p.x * q.x + q.x * q.x) * m / 6.0;
        iyy += (p.y * p.y + p.y * q.y + q.y * q.y) * m / 6.0;
        ixy += ((2.0 * p.x + q.x) * p.y + (p.x + 2.0 * q.x) * q.y) * m / 12.0;
    }
}

void MinMaxReal8(const double* first, double& least, double& greatest, const int32_t& count,
                 const int32_t& stride) {
    least = greatest = 0.0;
    if (count <= 0 || !first) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(first);
    for (int32_t i = 0; i < count; ++i) {
        double value = 0;
        // stride is in bytes: starting at polygon + 1 with stride 16 visits the y of every vertex.
        std::memcpy(&value, bytes + int64_t{i} * stride, sizeof value);
        if (i == 0 || value < least) least = value;
        if (i == 0 || value > greatest) greatest = value;
    }
}

// Keeps the part where a * x + b * y + c is at most 0. An edge adds up to two vertices, so out
// needs room for 2n of them, and it must not overlap polygon because writing can run ahead of
// reading.
void ClipPolygonLine(const double& a, const double& b, const double& c, const double* polygon,
                     const int32_t& n, double* out, int32_t& outCount) {
    outCount = 0;
    if (n < 1 || !polygon || !out) return;
    for (int32_t i = 0; i < n; ++i) {
        const Vertex p = At(polygon, i);
        const Vertex q = At(polygon, (i + 1) % n);
        const double fp = a * p.x + b * p.y + c;
        const double fq = a * q.x + b * q.y + c;
        if (fp <= 0.0) {
            out[2 * outCount] = p.x;
            out[2 * outCount + 1] = p.y;
            ++outCount;
        }
        // Only a strict change of sign adds a crossing, so a vertex on the line is not written a
        // second time. With fp = -1 at x = 0 and fq = 3 at x = 4 the crossing is (0 * 3 + 4) / 4 =
        // 1.
        if (fp * fq < 0.0) {
            out[2 * outCount] = (p.x * fq - q.x * fp) / (fq - fp);
            out[2 * outCount + 1] = (p.y * fq - q.y * fp) / (fq - fp);
            ++outCount;
        }
    }
}

void GetPolyWidthAtY(double& width, const double& y, const double* polygon, const int32_t& n,
                     const int32_t& side) {
    width = 0.0;
    if (n <= 0 || !polygon || (side != -1 && side != 1)) return;
    double least = 0, greatest = 0;
    MinMaxReal8(polygon + 1, least, greatest, n, 16);
    // A strip thin against the polygon's height, so the areas are the widths times its height.
    const double h = (greatest - least) / 1e8;
    // A polygon without height has width 0, and the division by h below is avoided.
    if (h == 0.0) return;
    // Each clipping can double the vertices: 2n after the first take 4n doubles, 4n after the
    // second take 8n.
    std::vector<double> once(4 * static_cast<size_t>(n));
    std::vector<double> twice(8 * static_cast<size_t>(n));
    const auto stripArea = [&](double below, double above) {
        int32_t m = 0, k = 0;
        // The first cut keeps y up to above, the second keeps y from below upwards.
        ClipPolygonLine(0.0, 1.0, -above, polygon, n, once.data(), m);
        ClipPolygonLine(0.0, -1.0, below, once.data(), m, twice.data(), k);
        double area = 0, sx = 0, sy = 0, ixx = 0, ixy = 0, iyy = 0;
        CaratteristichePoligono(area, sx, sy, ixx, ixy, iyy, twice.data(), k);
        return area;
    };
    const double a1 = stripArea(y - h, y);
    const double a2 = stripArea(y, y + h);
    // The two strips differ where the outline has a step at y. If a counterclockwise polygon is 4
    // wide just under y and 2 just over it, side -1 gives 2 and side 1 gives 4.
    width = (side == -1 ? std::fmin(a1, a2) : std::fmax(a1, a2)) / h;
}

// Edge i is counted from 1 and runs from vertex i to the next, with edge n closing the polygon.
// For an i outside 1 to n the outputs other than zero are left untouched; for an edge of no
// length, dx and dy are.
void PolyEdgeVector(const double* polygon, const int32_t& i, const int32_t& n, double& dx, double& dy,
                    double& length, int32_t& zero) {
    zero = 0;
    if (!polygon || i < 1 || i > n) return;
    const Vertex p = At(polygon, i - 1);
    const Vertex q = At(polygon, i % n);
    length = Distance(p.x, p.y, q.x, q.y);
    if (length == 0.0) {
        zero = 1;
        return;
    }
    dx = (q.x - p.x) / length;
    dy = (q.y - p.y) / length;
}

void PolyEdgeVectors(const double* polygon, double* dx, double* dy, double* length, const int32_t& n,
                     int32_t& badEdge) {
    badEdge = 0;
    for (int32_t i = 1; i <= n; ++i) {
        int32_t zero = 0;
        PolyEdgeVector(polygon, i, n, dx[i - 1], dy[i - 1], length[i - 1], zero);
        if (zero != 0) {
            // The number is 1-based, so 0 can mean that no edge was bad. Directions and lengths
            // after the bad edge are not filled in.
            badEdge = i;
            return;
        }
    }
}

void RemovePolygonSpikes(double* work, int32_t& n) {
    if (!work) return;
    // Passes repeat until one drops nothing, because a removal can create the next case. In (0,0),
    // (4,0), (6,0), (4,0), (4,3) dropping the spike at (6,0) leaves (4,0) twice with length 0,
    // which the next pass removes.
    for (bool dropped = true; dropped && n >= 1;) {
        dropped = false;
        for (int32_t i = 0; i < n;) {
            if (WL(work, i) == 0.0) {
                // The vertex after it lies at the same place, so the length of the edge before
                // stays right. i does not advance, because the next vertex has moved into this
                // slot.
                DropWorkVertex(work, n, i);
                dropped = true;
            } else {
                ++i;
            }
        }
        if (n < 2) continue;
        if (TurnsBack(work, n, 0)) {
            DropWorkVertex(work, n, 0);
            // After the drop n - 1 is the last vertex and its edge closes onto the new vertex 0,
            // so this length is computed anew.
            WL(work, n - 1) = Distance(WX(work, n - 1), WY(work, n - 1), WX(work, 0), WY(work, 0));
            dropped = true;
            continue;
        }
        for (int32_t k = 0; k + 1 < n; ++k) {
            if (!TurnsBack(work, n, k + 1)) continue;
            const int32_t beyond = (k + 2) % n;
            // Set before the drop, which shifts the vertices behind k + 1 and would make beyond
            // point to the wrong one.
            WL(work, k) = Distance(WX(work, k), WY(work, k), WX(work, beyond), WY(work, beyond));
            DropWorkVertex(work, n, k + 1);
            dropped = true;
            // The new length may be zero, so the zero edges have to be cleared before TurnsBack
            // divides by it again.
            break;
        }
    }
}

void DistanzaPuntoPoligono(const double* polygon, const int32_t& n, const double& x, const double& y,
                           double& distance, int32_t& side) {
    side = 0;
    // With fewer than three vertices, here or after the spikes are gone, side is 0 and distance is
    // not written.
    if (n < 3 || !polygon) return;
    std::vector<double> work(3 * static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const Vertex p = At(polygon, i);
        const Vertex q = At(polygon, (i + 1) % n);
        work[3 * i] = p.x;
        work[3 * i + 1] = p.y;
        work[3 * i + 2] = Distance(p.x, p.y, q.x, q.y);
    }
    int32_t m = n;
    RemovePolygonSpikes(work.data(), m);
    if (m < 3) return;
    double* w = work.data();
    double least = 1e100;
    int32_t nearestVertex = -1;
    int32_t nearestEdge = -1;
    double nearestS = 0;
    // Vertices go first, so that an edge below replaces them only when it is strictly nearer.
    for (int32_t i = 0; i < m; ++i) {
        const double d = Distance(x, y, WX(w, i), WY(w, i));
        if (d < least) {
            least = d;
            nearestVertex = i;
        }
    }
    for (int32_t i = 0; i < m; ++i) {
        const int32_t next = (i + 1) % m;
        const double length = WL(w, i);
        const double ux = (WX(w, next) - WX(w, i)) / length;
        const double uy = (WY(w, next) - WY(w, i)) / length;
        // The foot of the perpendicular as a fraction of the edge, 0 at its start and 1 at its
        // end. The small margin keeps a point just beside a corner from missing both edges through
        // rounding.
        const double t = ((x - WX(w, i)) * ux + (y - WY(w, i)) * uy) / length;
        if (t < -0.0001 || t > 1.0001) continue;
        // The signed distance to the edge's line, positive on the left. For the edge (0,0) to
        // (1,0) the point (0.5, 0.2) gives 0.2 and so side 1, which is the inside of a
        // counterclockwise polygon.
        const double s = Cross(WX(w, i) - x, WY(w, i) - y, ux, uy);
        if (std::fabs(s) < least) {
            least = std::fabs(s);
            nearestEdge = i;
            nearestS = s;
        }
    }
    distance = least;
    if (nearestEdge >= 0) {
        side = nearestS >= 0.0 ? 1 : 2;
        return;
    }
    // No vertex within a finite distance (a point or vertices so far apart that it overflows, or
    // no number): the point lies on no side of the polygon.
    if (nearestVertex < 0) return;
    const int32_t v = nearestVertex;
    // At a corner a single edge could give the wrong side, so the sum of both directions decides.
    // At corner (1,0) of the counterclockwise unit square the sum is (1,1); the point (2,-1) gives
    // -2 and so side 2.
    const Vertex sum = DirectionSum(w, m, v);
    side = Cross(WX(w, v) - x, WY(w, v) - y, sum.x, sum.y) >= 0.0 ? 1 : 2;
}
