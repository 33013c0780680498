/*
 * Builds one closed triangle mesh from level curves and two poles. Dominio3D reads the packets,
 * moves the moments to the chosen reference point and hands each ring to ResampleRing, which works
 * along f rays whose directions are common to the rings. The heights are then scaled, and
 * TriangolaDominio3D joins points of equal index in neighbouring rings, with a fan to a pole at
 * either end. That joining relies on a shared layout: rings in level order, f points each, and the
 * poles last in both the point and the height list.
 */
#include "analysis/engine/calc/domain_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/polygon.h"
#include "analysis/engine/store/project_record.h"

namespace {

constexpr int32_t kBoxLevelCurves = 6004;
constexpr int32_t kBoxLevels = 6005;
constexpr int32_t kBoxPoles = 6006;
constexpr int32_t kBoxSurface = 6201;
constexpr int32_t kBoxScale = 6202;
constexpr int32_t kReferenceInputOrigin = 1;
constexpr int32_t kInside = 1;

// Two doubles side by side: arrays of it are passed on as plain (x, y) lists and scanned with a
// stride of 16 bytes, so it must gain no other field.
struct Point {
    double x;
    double y;
};

bool Inside(const std::vector<Point>& ring, double x, double y) {
    double distance = 0.0;
    int32_t side = 0;
    DistanzaPuntoPoligono(&ring[0].x, int32_t(ring.size()), x, y, distance, side);
    return side == kInside;
}

// Resamples one ring on f rays from its centre. The ring's points are those of its level's rows
// that carry a point; newPoints keeps, for a ray without any candidate, the value it had.
void ResampleRing(const std::vector<Point>& ring, int32_t f, std::vector<Point>& newPoints, Point* out) {
    if (ring.size() < 3) return;
    double area = 0.0, sx = 0.0, sy = 0.0, ixx = 0.0, ixy = 0.0, iyy = 0.0;
    CaratteristichePoligono(area, sx, sy, ixx, ixy, iyy, &ring[0].x, int32_t(ring.size()));
    if (area == 0.0) return;
    Point c{sx / area, sy / area};
    // The centroid can lie outside a ring that bends inwards; the origin is tried next, and if
    // that is not inside either, the caller's points stay in out.
    if (!Inside(ring, c.x, c.y)) {
        c = {0.0, 0.0};
        if (!Inside(ring, c.x, c.y)) return;
    }
    const double R = std::sqrt(std::fabs(area));
    const size_t count = ring.size();
    for (int32_t v = 0; v < f; ++v) {
        const double phi = v * 2.0 * std::numbers::pi / f;
        const double dx = std::cos(phi), dy = std::sin(phi);
        const Point E{c.x + R * dx, c.y + R * dy};
        double best = 1e100;
        Point& candidate = newPoints[size_t(v)];
        for (const Point& P : ring) {
            if ((P.x - c.x) * dx + (P.y - c.y) * dy < 0.0) continue;
            const double distance = std::fabs((c.x - P.x) * dy - (c.y - P.y) * dx);
            if (distance < best) {
                best = distance;
                candidate = P;
            }
        }
        for (size_t k = 0; k < count; ++k) {
            const Point& P = ring[k];
            const Point& Q = ring[(k + 1) % count];
            double s = 0.0, u = 0.0;
            int32_t found = 0;
            IntersezioneSegmenti(P.x, P.y, Q.x, Q.y, c.x, c.y, E.x, E.y, s, u, found);
            // s must fall on the edge itself and u ahead of the centre, because the routine solves
            // for infinite lines.
            if (found == 0 || s < 0.0 || s > 1.0 || u <= 0.0) continue;
            const Point X{P.x + s * (Q.x - P.x), P.y + s * (Q.y - P.y)};
            const double distance = std::hypot(X.x - c.x, X.y - c.y);
            if (distance < best) {
                best = distance;
                candidate = X;
            }
        }
    }
    std::copy(newPoints.begin(), newPoints.end(), out);
}

template <typename T> void Put(unsigned char*& at, const T& value) {
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
}

} // namespace

void IntersezioneSegmenti(const double& x1, const double& y1, const double& x2, const double& y2,
                          const double& x3, const double& y3, const double& x4, const double& y4, double& s,
                          double& u, int32_t& found) {
    // Example: P1 (4, -1), P2 (4, 3), P3 (0, 0), P4 (2, 0) give D 8, s 0.25 and u 2, the point (4,
    // 0), beyond P4. When D is 0, s and u stay untouched, so found must be looked at first.
    const double D = (y2 - y1) * (x4 - x3) - (x2 - x1) * (y4 - y3);
    if (D == 0.0) {
        found = 0;
        return;
    }
    s = ((y4 - y3) * (x1 - x3) - (x4 - x3) * (y1 - y3)) / D;
    u = ((y2 - y1) * (x1 - x3) - (x2 - x1) * (y1 - y3)) / D;
    found = 1;
}

void TriangolaDominio3D(void*& surface, const double* points, const double* z, const int32_t& f,
                        const int32_t& L, int32_t& size) {
    const int32_t NV = L * f + 2;
    const int32_t NT = 2 * L * f;
    // Counts take 8 bytes, a vertex three doubles, a triangle 4 bytes of face size plus three
    // 4-byte indices. With L 10 and f 36: 362 vertices, 720 triangles, 20216 bytes.
    size = 8 + 24 * NV + 16 * NT;
    if (surface) Deallocate(surface);
    Allocate(surface, size);
    unsigned char* at = static_cast<unsigned char*>(surface);
    Put(at, NV);
    Put(at, NT);
    for (int32_t p = 0; p < NV; ++p) {
        Put(at, points[2 * p]);
        Put(at, points[2 * p + 1]);
        Put(at, p < L * f ? z[p / f] : z[L + (p - L * f)]);
    }
    for (int32_t t = 0; t < NT; ++t)
        Put(at, int32_t(3));
    // Vertex numbers start at 1 and j wraps: with f 36, V(2, 37) is 37, the same as V(2, 1), which
    // closes the ring.
    auto V = [f](int32_t i, int32_t j) { return (i - 1) * f + (j - 1) % f + 1; };
    const int32_t P1 = L * f + 1;
    const int32_t P2 = L * f + 2;
    auto triangle = [&at](int32_t a, int32_t b, int32_t c) {
        Put(at, a);
        Put(at, b);
        Put(at, c);
    };
    for (int32_t i = 1; i <= L - 1; ++i)
        for (int32_t j = 1; j <= f; ++j) {
            triangle(V(i, j), V(i, j + 1), V(i + 1, j));
            triangle(V(i, j + 1), V(i + 1, j + 1), V(i + 1, j));
        }
    // P1 joins the first ring and P2 the last, so the poles must come in level order. This fan
    // names j + 1 before j, so that the shared edge runs opposite to its direction in the strip
    // above it.
    for (int32_t j = 1; j <= f; ++j)
        triangle(P1, V(1, j + 1), V(1, j));
    for (int32_t j = 1; j <= f; ++j)
        triangle(V(L, j), V(L, j + 1), P2);
}

void Dominio3D() {
    int32_t size = 0, L = 0, flag = 0, levelCount = 0, ignored = 0;
    const PuntoDominio* blocks =
        reinterpret_cast<const PuntoDominio*>(GetBoxPacket(size, L, kBoxLevelCurves, flag));
    const double* levels =
        reinterpret_cast<const double*>(GetBoxPacket(ignored, levelCount, kBoxLevels, flag));
    const double* poles = reinterpret_cast<const double*>(GetBoxPacket(ignored, ignored, kBoxPoles, flag));
    if (!blocks || !levels || !poles || L <= 0 || levelCount < L) return;
    const int32_t f = size / (L * int32_t(sizeof(PuntoDominio)));
    if (f <= 0) return;

    const RecordDOC& doc = DOC();
    const double xr = doc.referenceSystem == kReferenceInputOrigin ? 0.0 : doc.xBar;
    const double yr = doc.referenceSystem == kReferenceInputOrigin ? 0.0 : doc.yBar;

    std::vector<Point> points(size_t(L) * size_t(f) + 2);
    std::vector<double> z(size_t(L) + 2);
    std::vector<Point> newPoints(size_t(f), Point{0.0, 0.0});
    std::vector<Point> ring;
    for (int32_t j = 0; j < L; ++j) {
        z[size_t(j)] = levels[j];
        ring.clear();
        Point* out = &points[size_t(j) * size_t(f)];
        for (int32_t k = 0; k < f; ++k) {
            const PuntoDominio& row = blocks[size_t(j) * size_t(f) + size_t(k)];
            if (IsDomainPointMissing(row)) continue;
            // Moving the reference point takes N times its offset off the moment: Mx 50, N -100
            // and xr 0.2 give 70.
            ring.push_back({row.Mx - z[size_t(j)] * xr, row.My - z[size_t(j)] * yr});
        }
        // The ring as it stands: its points, the places of missing rows filled by the point before
        // (a repeated point adds no false geometry to the surface).
        for (int32_t k = 0, kept = 0; k < f; ++k) {
            const PuntoDominio& row = blocks[size_t(j) * size_t(f) + size_t(k)];
            if (!IsDomainPointMissing(row)) ++kept;
            // Rows A, missing, B become A, A, B; leading missing rows take the first point found.
            out[k] = ring.empty() ? Point{0.0, 0.0} : ring[size_t(std::max(kept, 1) - 1)];
        }
        // Runs after the fill, because a ring it turns away keeps those points.
        ResampleRing(ring, f, newPoints, out);
    }
    for (int32_t p = 0; p < 2; ++p) {
        const double N = poles[3 * p];
        z[size_t(L + p)] = N;
        points[size_t(L) * size_t(f) + size_t(p)] = {poles[3 * p + 1] - N * xr, poles[3 * p + 2] - N * yr};
    }

    const int32_t NV = int32_t(points.size());
    // Slot 0 is the scale, followed by the minimum and maximum of x, y and height.
    double extents[7] = {};
    MinMaxReal8(&points[0].x, extents[1], extents[2], NV, 16);
    MinMaxReal8(&points[0].y, extents[3], extents[4], NV, 16);
    MinMaxReal8(z.data(), extents[5], extents[6], L + 2, 8);
    // Moment spreads of 400 and 300 over an N spread of 2000 give 0.2, so the scaled heights also
    // span 400; equal heights would divide by zero and take 1.
    const double scale =
        extents[6] != extents[5]
            ? std::max(extents[2] - extents[1], extents[4] - extents[3]) / (extents[6] - extents[5])
            : 1.0;
    for (double& height : z)
        height *= scale;
    extents[0] = scale;
    extents[5] *= scale;
    extents[6] *= scale;

    void* surface = nullptr;
    int32_t surfaceSize = 0;
    TriangolaDominio3D(surface, &points[0].x, z.data(), f, L, surfaceSize);
    PutBoxPacket(surface, surfaceSize, f, kBoxSurface, 0);
    Deallocate(surface);
    PutBoxPacket(extents, int32_t(sizeof extents), 0, kBoxScale, 0);
}
