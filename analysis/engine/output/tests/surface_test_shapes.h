// Small closed surfaces built in code, in the block layout of packet 6201: an octahedron of
// radius r (the points with |x| + |y| + |z| <= r), its normals pointing outwards, and a tetrahedron.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace pxrtest {

struct SurfaceShape {
    std::vector<double> vertices;   // x, y, z of each vertex
    std::vector<int32_t> triangles; // three vertex numbers from 1 per triangle
};

// Vertices +x, -x, +y, -y, +z, -z; one triangle per octant, corners counter-clockwise from outside.
inline SurfaceShape Octahedron(double r) {
    SurfaceShape s;
    s.vertices = {r, 0, 0, -r, 0, 0, 0, r, 0, 0, -r, 0, 0, 0, r, 0, 0, -r};
    for (int sx = 0; sx < 2; ++sx)
        for (int sy = 0; sy < 2; ++sy)
            for (int sz = 0; sz < 2; ++sz) {
                const int32_t x = 1 + sx, y = 3 + sy, z = 5 + sz;
                if ((sx + sy + sz) % 2 == 0)
                    s.triangles.insert(s.triangles.end(), {x, y, z});
                else
                    s.triangles.insert(s.triangles.end(), {x, z, y});
            }
    return s;
}

inline SurfaceShape Tetrahedron() {
    return {{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 3, 2, 1, 2, 4, 1, 4, 3, 2, 3, 4}};
}

// The packet block: counts, vertices, face sizes 3, corners.
inline std::vector<uint8_t> SurfaceBlock(const SurfaceShape& s) {
    const int32_t nv = static_cast<int32_t>(s.vertices.size() / 3),
                  nt = static_cast<int32_t>(s.triangles.size() / 3);
    std::vector<uint8_t> block(8 + 24 * static_cast<size_t>(nv) + 16 * static_cast<size_t>(nt));
    std::memcpy(block.data(), &nv, 4);
    std::memcpy(block.data() + 4, &nt, 4);
    uint8_t* at = block.data() + 8;
    std::memcpy(at, s.vertices.data(), 8 * s.vertices.size());
    at += 8 * s.vertices.size();
    const std::vector<int32_t> sizes(static_cast<size_t>(nt), 3);
    std::memcpy(at, sizes.data(), 4 * sizes.size());
    at += 4 * sizes.size();
    std::memcpy(at, s.triangles.data(), 4 * s.triangles.size());
    return block;
}

} // namespace pxrtest
