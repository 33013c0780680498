/*
 * Reads a triangle mesh from a byte block, derives its normals and neighbours, and finds where a
 * line crosses it and how far and on which side of it a point lies. ReadSurface3D checks the
 * vertex numbers the other functions index with, so a surface built otherwise must keep them from
 * 1 to the vertex count. DistanzaPuntoSuperficie also needs the data SuperficieExEx builds from
 * the same surface; IntersezioneRettaSuperficie does without it. A plane or line is six doubles, a
 * point followed by a normal or direction.
 */
#include "analysis/engine/output/surface_geometry.h"

#include <cmath>
#include <cstring>

namespace {

Vettore3 Sub(const Vettore3& a, const Vettore3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vettore3 Add(const Vettore3& a, const Vettore3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vettore3 Scale(const Vettore3& a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
double Dot(const Vettore3& a, const Vettore3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vettore3 At(const double* p) {
    return {p[0], p[1], p[2]};
}
void Put(const Vettore3& v, double* p) {
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
}

// The centroid of a triangle and the sum over its edges of edge × (centroid - edge start), which
// points to the side from which the corners run counter-clockwise. degenerate is set when one of
// the cross products has length 0.
struct TriangleFrame {
    Vettore3 centroid;
    Vettore3 sum;
    bool degenerate;
};

// For corners (0,0,0), (3,0,0) and (0,3,0) the centroid is (1,1,0) and the three products are
// (0,0,3), so sum is (0,0,9): its length is twice the area and its direction the normal.
TriangleFrame Frame(const Vettore3 (&c)[3]) {
    TriangleFrame f{Scale(Add(Add(c[0], c[1]), c[2]), 1.0 / 3.0), {0, 0, 0}, false};
    for (int k = 0; k < 3; ++k) {
        Vettore3 cross;
        double length = 0;
        ProdottoVettoriale(Sub(c[(k + 1) % 3], c[k]), Sub(f.centroid, c[k]), cross, length, 0);
        if (length == 0)
            f.degenerate = true;
        else
            f.sum = Add(f.sum, cross);
    }
    return f;
}

// The unit normal of a frame; zero for a degenerate triangle, so that it weighs nothing in the
// vertex and edge normals it takes part in.
Vettore3 UnitNormal(const TriangleFrame& f) {
    if (f.degenerate) return {0, 0, 0};
    Vettore3 n;
    NormalizzaVettore(f.sum, n);
    return n;
}

void Corners(const Superficie3D& s, size_t t, Vettore3 (&c)[3]) {
    for (int k = 0; k < 3; ++k)
        c[k] = s.vertices[static_cast<size_t>(s.triangles[t][k] - 1)];
}

// The corners moved away from the centroid by factor of their distance, so that a point on an
// edge shared by two triangles is caught by both.
void Enlarged(const Vettore3 (&c)[3], const Vettore3& centroid, double factor, double (&out)[9]) {
    // A factor of 0.001 moves a corner at distance 3 to 3.003. The nine doubles of out have the
    // layout PuntoInTriangolo reads.
    for (int k = 0; k < 3; ++k)
        Put(Add(c[k], Scale(Sub(c[k], centroid), factor)), out + 3 * k);
}

bool Empty(const Superficie3D& s) {
    return s.triangles.size() <= static_cast<size_t>(kSurfaceLeastTriangles);
}

} // namespace

bool ReadSurface3D(const void* block, int32_t size, Superficie3D& surface) {
    // Cleared first and filled at the very end, so a false return leaves an empty surface.
    surface = {};
    if (block == nullptr || size < 8) return false;
    const auto* b = static_cast<const uint8_t*>(block);
    int32_t nv = 0, nt = 0;
    std::memcpy(&nv, b, 4);
    std::memcpy(&nt, b + 4, 4);
    if (nv < 0 || nt < 0) return false;
    // After the two counts come the vertices at 24 bytes, a 4-byte corner count per triangle, then
    // 12 bytes of corners per triangle. With nv = 4 and nt = 4 the last two parts start at 104 and
    // 120 and the block needs 168 bytes. The sums are 64-bit so that large counts cannot overflow,
    // and the test comes before the vectors are sized.
    const int64_t sizesAt = 8 + 24 * int64_t{nv};
    const int64_t cornersAt = sizesAt + 4 * int64_t{nt};
    if (cornersAt + 12 * int64_t{nt} > size) return false;
    Superficie3D read;
    read.vertices.resize(static_cast<size_t>(nv));
    if (nv > 0) std::memcpy(read.vertices.data(), b + 8, 24 * static_cast<size_t>(nv));
    read.triangles.resize(static_cast<size_t>(nt));
    for (int32_t t = 0; t < nt; ++t) {
        int32_t corners = 0;
        std::memcpy(&corners, b + sizesAt + 4 * int64_t{t}, 4);
        if (corners != 3) return false;
        std::memcpy(read.triangles[static_cast<size_t>(t)].data(), b + cornersAt + 12 * int64_t{t}, 12);
        for (const int32_t v : read.triangles[static_cast<size_t>(t)])
            if (v < 1 || v > nv) return false;
    }
    surface = std::move(read);
    return true;
}

int32_t SuperficieExEx(const Superficie3D& surface, SuperficieEstesa& extended) {
    extended = {};
    if (Empty(surface)) return kSurfaceEmpty;
    const size_t nt = surface.triangles.size();
    SuperficieEstesa e;
    e.faceNormals.resize(nt);
    e.vertexNormals.assign(surface.vertices.size(), {0, 0, 0});
    e.neighbours.assign(nt, {0, 0, 0});
    std::vector<int32_t> uses(surface.vertices.size(), 0);
    for (size_t t = 0; t < nt; ++t) {
        Vettore3 c[3];
        Corners(surface, t, c);
        const TriangleFrame f = Frame(c);
        e.faceNormals[t] = UnitNormal(f);
        // A degenerate triangle is left out of the vertex means but still takes part in the
        // neighbour search below.
        if (f.degenerate) continue;
        for (const int32_t v : surface.triangles[t]) {
            e.vertexNormals[static_cast<size_t>(v - 1)] =
                Add(e.vertexNormals[static_cast<size_t>(v - 1)], e.faceNormals[t]);
            ++uses[static_cast<size_t>(v - 1)];
        }
    }
    // The mean is not brought back to length 1: unit normals (1,0,0) and (0,1,0) give (0.5,0.5,0).
    // A vertex with no uses keeps a zero normal.
    for (size_t v = 0; v < uses.size(); ++v)
        if (uses[v] > 0) e.vertexNormals[v] = Scale(e.vertexNormals[v], 1.0 / uses[v]);
    // Across each edge a -> b lies the triangle that runs the same edge b -> a; the first such
    // triangle in ascending order is taken.
    for (size_t t = 0; t < nt; ++t) {
        for (int k = 0; k < 3; ++k) {
            // Already filled from the other side, since a match is written into both triangles.
            if (e.neighbours[t][k] != 0) continue;
            const int32_t a = surface.triangles[t][k], b = surface.triangles[t][(k + 1) % 3];
            bool found = false;
            for (size_t u = 0; u < nt && !found; ++u) {
                if (u == t) continue;
                for (int j = 0; j < 3; ++j) {
                    if (surface.triangles[u][j] != b || surface.triangles[u][(j + 1) % 3] != a) continue;
                    e.neighbours[t][k] = static_cast<int32_t>(u + 1);
                    e.neighbours[u][j] = static_cast<int32_t>(t + 1);
                    found = true;
                    break;
                }
            }
            if (!found) return kSurfaceOpen;
        }
    }
    extended = std::move(e);
    return kSurfaceClosed;
}

int32_t IntersezioneRettaSuperficie(const Superficie3D& surface, const double* line, double* first,
                                    double* second, double& tFirst, double& tSecond) {
    if (Empty(surface)) return 0;
    int32_t count = 0;
    for (size_t t = 0; t < surface.triangles.size(); ++t) {
        Vettore3 c[3];
        Corners(surface, t, c);
        const TriangleFrame f = Frame(c);
        Vettore3 n;
        NormalizzaVettore(f.sum, n);
        const double plane[6] = {f.centroid.x, f.centroid.y, f.centroid.z, n.x, n.y, n.z};
        double point[3], at = 0;
        if (IntersezioneRettaPiano(plane, line, point, at) == 0) continue;
        double corners[9];
        Enlarged(c, f.centroid, 0.001, corners);
        int32_t inside = 0;
        PuntoInTriangolo(corners, point, inside);
        if (inside == 0) continue;
        // Hits at t = 5, 2 and 9 leave first at 2 and second at 9. A single hit fills both with
        // the same point.
        if (count == 0 || at < tFirst) {
            std::memcpy(first, point, sizeof point);
            tFirst = at;
        }
        if (count == 0 || at > tSecond) {
            std::memcpy(second, point, sizeof point);
            tSecond = at;
        }
        ++count;
    }
    return count < 2 ? count : 2;
}

void DistanzaPuntoSuperficie(const Superficie3D& surface, const double* P, const SuperficieEstesa& extended,
                             double& distance, int32_t& side) {
    // With no matching data, such as the empty result for an open surface, distance and side keep
    // what the caller put in them.
    if (Empty(surface) || extended.faceNormals.size() != surface.triangles.size() ||
        extended.vertexNormals.size() != surface.vertices.size() ||
        extended.neighbours.size() != surface.triangles.size())
        return;
    const Vettore3 p = At(P);
    constexpr double kNone = 1e100;
    double best = kNone, signedValue = 0;
    // A side is taken only when the offset along the normal is clear of rounding compared with
    // the distance itself.
    for (size_t v = 0; v < surface.vertices.size(); ++v) {
        const Vettore3 r = Sub(p, surface.vertices[v]);
        const double d = std::sqrt(Dot(r, r));
        const double s = Dot(r, extended.vertexNormals[v]);
        if (d < best && std::fabs(s) >= d / 1e9) {
            best = d;
            // The side the normal points to counts as outside and is held as a negative value. A
            // point exactly on a vertex gives 0 here, which reads as inside.
            signedValue = s > 0 ? -d : d;
        }
    }
    for (size_t t = 0; t < surface.triangles.size(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const Vettore3 a = surface.vertices[static_cast<size_t>(surface.triangles[t][k] - 1)];
            const Vettore3 e =
                Sub(surface.vertices[static_cast<size_t>(surface.triangles[t][(k + 1) % 3] - 1)], a);
            const double e2 = Dot(e, e);
            if (e2 == 0) continue;
            Vettore3 cross;
            double length = 0;
            // The length of the cross product over the edge length is the distance to the edge's
            // line, and u is the position along it, 0 at a and 1 at its end. For a = (0,0,0), e =
            // (2,0,0) and p = (1,0,3), d = 6 / 2 = 3 and u = 2 / 4 = 0.5.
            ProdottoVettoriale(Sub(p, a), e, cross, length, 0);
            const double d = length / std::sqrt(e2);
            const double u = Dot(Sub(p, a), e) / e2;
            if (d >= best || u < -1e-5 || u > 1.00001) continue;
            // The side at an edge is judged by the mean normal of the two faces meeting there,
            // because one face alone can misjudge a point beyond a fold.
            const int32_t across = extended.neighbours[t][k];
            Vettore3 normal = extended.faceNormals[t];
            if (across >= 1 && static_cast<size_t>(across) <= extended.faceNormals.size())
                normal = Scale(Add(normal, extended.faceNormals[static_cast<size_t>(across - 1)]), 0.5);
            const double s = Dot(Sub(p, Add(a, Scale(e, u))), normal);
            if (std::fabs(s) >= d / 1e9) {
                best = d;
                signedValue = s > 0 ? -d : d;
            }
        }
    }
    for (size_t t = 0; t < surface.triangles.size(); ++t) {
        Vettore3 c[3];
        Corners(surface, t, c);
        const Vettore3 centroid = Scale(Add(Add(c[0], c[1]), c[2]), 1.0 / 3.0);
        // The signed height over the plane of the face, positive on the normal side; it counts
        // only if the point projects into the triangle.
        const double w = Dot(Sub(p, centroid), extended.faceNormals[t]);
        if (std::fabs(w) >= best) continue;
        double corners[9];
        Enlarged(c, centroid, 1e-5, corners);
        int32_t inside = 0;
        PuntoInTriangolo(corners, P, inside);
        if (inside == 0) continue;
        best = std::fabs(w);
        signedValue = -w;
    }
    if (best == kNone) return;
    distance = best;
    side = signedValue < 0 ? kSideOutside : kSideInside;
}

int32_t IntersezioneRettaPiano(const double* plane, const double* line, double* point, double& t) {
    const Vettore3 n = At(plane + 3), d = At(line + 3);
    const double g = Dot(n, d);
    if (g == 0) return 0;
    // For the plane z = 5 with normal (0,0,1) and a line from the origin along (0,0,2), g is 2, t
    // = 5 / 2 = 2.5 and the point is (0,0,5).
    t = Dot(n, Sub(At(plane), At(line))) / g;
    Put(Add(At(line), Scale(d, t)), point);
    return 1;
}

void PuntoInTriangolo(const double* corners, const double* point, int32_t& inside) {
    inside = 0;
    const Vettore3 c[3] = {At(corners), At(corners + 3), At(corners + 6)};
    const TriangleFrame f = Frame(c);
    if (f.degenerate) return;
    const Vettore3 p = At(point);
    for (int k = 0; k < 3; ++k) {
        Vettore3 cross;
        double length = 0;
        ProdottoVettoriale(Sub(c[(k + 1) % 3], c[k]), Sub(p, c[k]), cross, length, 0);
        // The part of p - c[k] along the normal adds nothing to this product, so a point off the
        // plane is tested by its projection. A product of 0 is turned away, so a point on an edge
        // counts as outside unless the caller has enlarged the triangle.
        if (Dot(cross, f.sum) <= 0) return;
    }
    inside = 1;
}
