// Normals, neighbours, line crossings and point distances on the triangulated domain surface.
#include "analysis/engine/output/surface_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/services/engine_callbacks.h"
#include "cad/engine/geometry/vector.h"

namespace {

constexpr int32_t kLeastFaces = 5;

struct V {
    double x, y, z;
};
V operator-(V a, V b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V operator+(V a, V b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V operator*(V a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(V a, V b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V Cross(V a, V b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(V a) {
    return std::sqrt(Dot(a, a));
}

// The faces and vertices of a surface block whose counts fit its bytes.
struct Surface {
    int32_t nv = 0, nt = 0;
    const uint8_t* points = nullptr;
    const uint8_t* corners = nullptr;
    bool valid = false;

    V Vertex(int32_t k) const { // from 1
        V v;
        std::memcpy(&v, points + 24 * static_cast<size_t>(k - 1), 24);
        return v;
    }
    int32_t Corner(int32_t t, int32_t k) const { // face t and corner k from 0
        int32_t c;
        std::memcpy(&c, corners + 4 * (3 * static_cast<size_t>(t) + static_cast<size_t>(k)), 4);
        return c;
    }
    V Point(int32_t t, int32_t k) const { return Vertex(Corner(t, k)); }
};

Surface Read(const void* block, int32_t size) {
    Surface s;
    if (block == nullptr || size < 8) return s;
    const auto* b = static_cast<const uint8_t*>(block);
    std::memcpy(&s.nv, b, 4);
    std::memcpy(&s.nt, b + 4, 4);
    if (s.nv < 0 || s.nt < kLeastFaces) return s;
    const int64_t cornersAt = 8 + 24 * int64_t{s.nv} + 4 * int64_t{s.nt};
    if (cornersAt + 12 * int64_t{s.nt} > size) return s;
    s.points = b + 8;
    s.corners = b + cornersAt;
    for (int32_t t = 0; t < s.nt; ++t)
        for (int32_t k = 0; k < 3; ++k)
            if (s.Corner(t, k) < 1 || s.Corner(t, k) > s.nv) return s;
    s.valid = true;
    return s;
}

// The normal of a triangle: the sum over its edges of edge × (centroid - edge start), made unit;
// cross products of zero length are left out. false when every one is zero.
bool Normal(const V* c, V& normal, V& centroid) {
    centroid = (c[0] + c[1] + c[2]) * (1.0 / 3);
    V sum{0, 0, 0};
    bool degenerate = false;
    for (int32_t k = 0; k < 3; ++k) {
        const V product = Cross(c[(k + 1) % 3] - c[k], centroid - c[k]);
        if (Length(product) == 0) {
            degenerate = true;
            continue;
        }
        sum = sum + product;
    }
    const double length = Length(sum);
    if (length == 0) return false;
    normal = sum * (1 / length);
    return !degenerate;
}

// Corners moved away from the centroid by factor of their distance.
void Enlarge(const V* c, V centroid, double factor, double* out) {
    for (int32_t k = 0; k < 3; ++k) {
        const V e = c[k] + (c[k] - centroid) * factor;
        out[3 * k] = e.x;
        out[3 * k + 1] = e.y;
        out[3 * k + 2] = e.z;
    }
}

} // namespace

int32_t IntersezioneRettaPiano(const double* plane, const double* line, double* point, double& t) {
    const V p0{plane[0], plane[1], plane[2]}, n{plane[3], plane[4], plane[5]};
    const V l0{line[0], line[1], line[2]}, d{line[3], line[4], line[5]};
    const double g = Dot(n, d);
    if (g == 0) return 0;
    t = Dot(n, p0 - l0) / g;
    const V at = l0 + d * t;
    point[0] = at.x;
    point[1] = at.y;
    point[2] = at.z;
    return 1;
}

void PuntoInTriangolo(const double* corners, const double* p, int32_t& inside) {
    inside = 0;
    V c[3];
    std::memcpy(c, corners, sizeof c);
    V normal{}, centroid{};
    if (!Normal(c, normal, centroid)) return;
    const V point{p[0], p[1], p[2]};
    for (int32_t k = 0; k < 3; ++k)
        if (Dot(Cross(c[(k + 1) % 3] - c[k], point - c[k]), normal) <= 0) return;
    inside = 1;
}

void SuperficieExEx(const void* surface, const int32_t& size, SuperficieEstesa& extended) {
    const Surface s = Read(surface, size);
    if (!s.valid) return;
    extended.faceNormals.assign(3 * static_cast<size_t>(s.nt), 0.0);
    extended.vertexNormals.assign(3 * static_cast<size_t>(s.nv), 0.0);
    extended.neighbours.assign(3 * static_cast<size_t>(s.nt), 0);
    std::vector<int32_t> uses(static_cast<size_t>(s.nv), 0);
    for (int32_t t = 0; t < s.nt; ++t) {
        const V c[3] = {s.Point(t, 0), s.Point(t, 1), s.Point(t, 2)};
        V normal{0, 0, 0}, centroid{};
        Normal(c, normal, centroid);
        std::memcpy(&extended.faceNormals[3 * static_cast<size_t>(t)], &normal, 24);
        for (int32_t k = 0; k < 3; ++k) {
            const auto j = static_cast<size_t>(s.Corner(t, k) - 1);
            extended.vertexNormals[3 * j] += normal.x;
            extended.vertexNormals[3 * j + 1] += normal.y;
            extended.vertexNormals[3 * j + 2] += normal.z;
            ++uses[j];
        }
    }
    for (size_t j = 0; j < uses.size(); ++j)
        if (uses[j] > 0)
            for (size_t i = 0; i < 3; ++i)
                extended.vertexNormals[3 * j + i] /= uses[j];
    for (int32_t t = 0; t < s.nt; ++t)
        for (int32_t k = 0; k < 3; ++k) {
            int32_t& across = extended.neighbours[3 * static_cast<size_t>(t) + static_cast<size_t>(k)];
            if (across != 0) continue;
            const int32_t a = s.Corner(t, k), b = s.Corner(t, (k + 1) % 3);
            for (int32_t u = 0; u < s.nt && across == 0; ++u) {
                if (u == t) continue;
                for (int32_t m = 0; m < 3; ++m)
                    if (s.Corner(u, m) == b && s.Corner(u, (m + 1) % 3) == a) {
                        across = u + 1;
                        extended.neighbours[3 * static_cast<size_t>(u) + static_cast<size_t>(m)] = t + 1;
                        break;
                    }
            }
            if (across == 0) {
                DOCFatalError("SuperficieExEx", 14);
                return;
            }
        }
}

int32_t IntersezioneRettaSuperficie(const void* surface, const int32_t& size, const double* line,
                                    double* first, double* second, double* t) {
    const Surface s = Read(surface, size);
    if (!s.valid) return 0;
    int32_t count = 0;
    for (int32_t f = 0; f < s.nt; ++f) {
        const V c[3] = {s.Point(f, 0), s.Point(f, 1), s.Point(f, 2)};
        V normal{}, centroid{};
        if (!Normal(c, normal, centroid) && Length(normal) == 0) continue;
        const double plane[6] = {centroid.x, centroid.y, centroid.z, normal.x, normal.y, normal.z};
        double point[3], at = 0;
        if (IntersezioneRettaPiano(plane, line, point, at) == 0) continue;
        double corners[9];
        Enlarge(c, centroid, 0.001, corners);
        int32_t inside = 0;
        PuntoInTriangolo(corners, point, inside);
        if (inside == 0) continue;
        if (count == 0 || at < t[0]) {
            std::memcpy(first, point, 24);
            t[0] = at;
        }
        if (count == 0 || at > t[1]) {
            std::memcpy(second, point, 24);
            t[1] = at;
        }
        ++count;
    }
    return std::min(count, 2);
}

void DistanzaPuntoSuperficie(const void* surface, const int32_t& size, const double* p,
                             const SuperficieEstesa& extended, double& distance, int32_t& side) {
    const Surface s = Read(surface, size);
    if (!s.valid || extended.faceNormals.size() != 3 * static_cast<size_t>(s.nt)) return;
    const V point{p[0], p[1], p[2]};
    double best = 1e100, signedValue = 0;
    auto normalOf = [](const std::vector<double>& v, size_t i) {
        return V{v[3 * i], v[3 * i + 1], v[3 * i + 2]};
    };
    for (int32_t j = 1; j <= s.nv; ++j) {
        const V r = point - s.Vertex(j);
        const double d = Length(r);
        const double w = Dot(r, normalOf(extended.vertexNormals, static_cast<size_t>(j - 1)));
        if (d < best && std::fabs(w) >= d / 1e9) {
            best = d;
            signedValue = w > 0 ? -d : d;
        }
    }
    for (int32_t f = 0; f < s.nt; ++f)
        for (int32_t k = 0; k < 3; ++k) {
            const V a = s.Point(f, k), e = s.Point(f, (k + 1) % 3) - a;
            const double length = Length(e);
            if (length == 0) continue;
            const double t = Length(Cross(point - a, e)) / length;
            const double u = Dot(point - a, e) / (length * length);
            if (t >= best || u < -1e-5 || u > 1.00001) continue;
            const int32_t across = extended.neighbours[3 * static_cast<size_t>(f) + static_cast<size_t>(k)];
            V normal = normalOf(extended.faceNormals, static_cast<size_t>(f));
            if (across >= 1)
                normal = (normal + normalOf(extended.faceNormals, static_cast<size_t>(across - 1))) * 0.5;
            const double w = Dot(point - (a + e * u), normal);
            if (std::fabs(w) >= t / 1e9) {
                best = t;
                signedValue = w > 0 ? -t : t;
            }
        }
    for (int32_t f = 0; f < s.nt; ++f) {
        const V c[3] = {s.Point(f, 0), s.Point(f, 1), s.Point(f, 2)};
        const V centroid = (c[0] + c[1] + c[2]) * (1.0 / 3);
        const V normal = normalOf(extended.faceNormals, static_cast<size_t>(f));
        const double w = Dot(point - centroid, normal);
        if (std::fabs(w) >= best) continue;
        double corners[9];
        Enlarge(c, centroid, 1e-5, corners);
        int32_t inside = 0;
        PuntoInTriangolo(corners, p, inside);
        if (inside == 1) {
            best = std::fabs(w);
            signedValue = -w;
        }
    }
    distance = best;
    side = signedValue < 0 ? 2 : 1;
}
