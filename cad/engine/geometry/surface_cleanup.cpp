/*
 * Cleans up a surface by unpacking its variable part into vectors, editing those and packing them
 * again. Each of the three operations reads the mesh from the record and writes it back, so they
 * share no state but the record and can run singly, though orienting recognises neighbours only by
 * equal vertex numbers and therefore belongs after merging. An operation whose read fails returns
 * without changing the surface.
 */
#include "cad/engine/geometry/surface_cleanup.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/surface.h"
#include "cad/engine/geometry/vector.h"

namespace {

int32_t Word(const uint8_t* p, int64_t off) {
    int32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}

} // namespace

// Checks sizes in step with reading: vertices and counts together first, then each face before its
// numbers are read. On false the mesh may be partly filled and must not be used. The vertex
// numbers themselves are not compared with the vertex count, and a block larger than needed is
// accepted.
bool LeggiMeshSuperficie(const OggettoEspanso& s, MeshSuperficie& mesh) {
    const int32_t v = Word(s.fissa, kOffSuperficieNumVertici);
    const int32_t f = Word(s.fissa, kOffSuperficieNumFacce);
    // A null block is accepted only for a surface with no vertices and no faces.
    if (v < 0 || f < 0 || (s.variabile == nullptr && v + f > 0)) return false;
    const int64_t size = s.dimVariabile;
    int64_t at = int64_t{24} * v;
    if (at + int64_t{4} * f > size) return false;
    mesh.vertici.resize(static_cast<size_t>(v));
    if (v > 0) std::memcpy(mesh.vertici.data(), s.variabile, static_cast<size_t>(at));
    std::vector<int32_t> counts(static_cast<size_t>(f));
    for (int32_t i = 0; i < f; ++i)
        counts[static_cast<size_t>(i)] = Word(s.variabile, at + 4 * i);
    at += int64_t{4} * f;
    mesh.facce.resize(static_cast<size_t>(f));
    for (int32_t i = 0; i < f; ++i) {
        const int32_t c = counts[static_cast<size_t>(i)];
        if (c < 0 || at + int64_t{4} * c > size) return false;
        auto& face = mesh.facce[static_cast<size_t>(i)];
        face.resize(static_cast<size_t>(c));
        for (int32_t k = 0; k < c; ++k)
            face[static_cast<size_t>(k)] = Word(s.variabile, at + 4 * k);
        at += int64_t{4} * c;
    }
    return true;
}

bool ScriviMeshSuperficie(OggettoEspanso& s, const MeshSuperficie& mesh) {
    int64_t nodes = 0;
    for (const auto& f : mesh.facce)
        nodes += static_cast<int64_t>(f.size());
    // Five vertices with one quad and one triangle take 120 + 8 + 28 = 156 bytes: counts at 120
    // and 124, vertex numbers from 128.
    const int64_t bytes = 24 * static_cast<int64_t>(mesh.vertici.size()) +
                          4 * static_cast<int64_t>(mesh.facce.size()) + 4 * nodes;
    if (bytes > INT32_MAX) return false;
    // At least one byte is requested, so that an empty mesh still has a block and null can only
    // mean failure. The size stored in the fixed part below remains the true 0.
    Reallocate(s.variabile, static_cast<int32_t>(std::max<int64_t>(bytes, 1)));
    if (s.variabile == nullptr) return false;
    s.dimVariabile = static_cast<int32_t>(std::max<int64_t>(bytes, 1));
    uint8_t* p = s.variabile;
    std::memcpy(p, mesh.vertici.data(), mesh.vertici.size() * sizeof(Vettore3));
    int64_t at = 24 * static_cast<int64_t>(mesh.vertici.size());
    for (const auto& f : mesh.facce) {
        const int32_t c = static_cast<int32_t>(f.size());
        std::memcpy(p + at, &c, 4);
        at += 4;
    }
    // The numbers need a second pass because the format puts the counts of all faces ahead of the
    // first vertex number.
    for (const auto& f : mesh.facce) {
        std::memcpy(p + at, f.data(), f.size() * 4);
        at += 4 * static_cast<int64_t>(f.size());
    }
    const int32_t v = static_cast<int32_t>(mesh.vertici.size()), fc = static_cast<int32_t>(mesh.facce.size()),
                  b = static_cast<int32_t>(bytes);
    std::memcpy(s.fissa + kOffSuperficieNumVertici, &v, 4);
    std::memcpy(s.fissa + kOffSuperficieNumFacce, &fc, 4);
    std::memcpy(s.fissa + kOffSuperficieDimVariabile, &b, 4);
    return true;
}

// Compares each vertex with the kept ones in order and takes the first match, so the
// lowest-numbered vertex survives with its coordinates unchanged. The time grows with the square
// of the vertex count.
void SuperficieUnisciVertici(OggettoEspanso& superficie) {
    MeshSuperficie mesh;
    if (!LeggiMeshSuperficie(superficie, mesh) || mesh.vertici.empty()) return;
    double mean = 0;
    for (const auto& p : mesh.vertici)
        mean += std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z);
    mean /= 3.0 * static_cast<double>(mesh.vertici.size());
    // The tolerance follows the size of the coordinates: a mean of 50 gives 5e-7. When all
    // coordinates are 0 it is 0, and the strict comparison below then merges nothing.
    const double tol = 1e-8 * mean;
    std::vector<int32_t> map(mesh.vertici.size());
    std::vector<Vettore3> kept;
    for (size_t i = 0; i < mesh.vertici.size(); ++i) {
        const Vettore3& p = mesh.vertici[i];
        // Holds the 1-based number of the kept vertex, as faces use it, with 0 for none yet.
        int32_t found = 0;
        for (size_t j = 0; j < kept.size() && found == 0; ++j) {
            const Vettore3& q = kept[j];
            if (std::fabs(p.x - q.x) + std::fabs(p.y - q.y) + std::fabs(p.z - q.z) < tol)
                found = static_cast<int32_t>(j) + 1;
        }
        if (found == 0) {
            kept.push_back(p);
            found = static_cast<int32_t>(kept.size());
        }
        map[i] = found;
    }
    const int32_t v = static_cast<int32_t>(mesh.vertici.size());
    for (auto& face : mesh.facce) {
        std::vector<int32_t> renumbered;
        for (int32_t n : face) {
            // Numbers outside 1..v have no entry in the map and are carried over unchanged.
            const int32_t m = n >= 1 && n <= v ? map[static_cast<size_t>(n - 1)] : n;
            if (renumbered.empty() || renumbered.back() != m) renumbered.push_back(m);
        }
        // A face is a closed ring, so its last node may equal its first as well: 1 2 6 5 with 5
        // merged into 1 becomes 1 2 6 1 and then 1 2 6. A wholly collapsed face keeps one node.
        while (renumbered.size() > 1 && renumbered.front() == renumbered.back())
            renumbered.pop_back();
        face = std::move(renumbered);
    }
    mesh.vertici = std::move(kept);
    ScriviMeshSuperficie(superficie, mesh);
}

// A quad whose opposite sides have merged, such as 1 1 2 2, arrives here as 1 2 and is dropped.
// The vertices stay even when no face names them any more, so the numbering is unaffected.
void ModificaSupVolDelFN(OggettoEspanso& superficie) {
    MeshSuperficie mesh;
    if (!LeggiMeshSuperficie(superficie, mesh)) return;
    std::erase_if(mesh.facce, [](const std::vector<int32_t>& f) { return f.size() < 3; });
    ScriviMeshSuperficie(superficie, mesh);
}

// Spreads one direction from face to face across shared edges. The first face of each connected
// group keeps its direction and the others follow it, so separate groups are not matched to one
// another and nothing decides which side is outside.
void SuperficieOrientaFacce(OggettoEspanso& superficie) {
    MeshSuperficie mesh;
    if (!LeggiMeshSuperficie(superficie, mesh) || mesh.facce.empty()) return;
    std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> byEdge;
    for (size_t f = 0; f < mesh.facce.size(); ++f) {
        const auto& face = mesh.facce[f];
        for (size_t k = 0; k < face.size(); ++k) {
            const int32_t a = face[k], b = face[(k + 1) % face.size()];
            // The key is the edge without direction, so the table stays valid while faces are
            // being reversed.
            byEdge[{std::min(a, b), std::max(a, b)}].push_back(f);
        }
    }
    // Tells whether the face walks from a to b in that order, the closing edge from last node to
    // first included.
    auto runs = [](const std::vector<int32_t>& face, int32_t a, int32_t b) {
        for (size_t k = 0; k < face.size(); ++k)
            if (face[k] == a && face[(k + 1) % face.size()] == b) return true;
        return false;
    };
    std::vector<bool> done(mesh.facce.size(), false);
    std::vector<size_t> queue;
    for (size_t start = 0; start < mesh.facce.size(); ++start) {
        if (done[start]) continue;
        done[start] = true;
        queue.assign(1, start);
        while (!queue.empty()) {
            const size_t f = queue.back();
            queue.pop_back();
            const auto face = mesh.facce[f];
            for (size_t k = 0; k < face.size(); ++k) {
                const int32_t a = face[k], b = face[(k + 1) % face.size()];
                for (size_t g : byEdge[{std::min(a, b), std::max(a, b)}]) {
                    // A face is settled once, by the first neighbour that reaches it, which also
                    // ends the spread on closed meshes.
                    if (done[g]) continue;
                    // Running along the edge in the same direction means the neighbour is turned
                    // the other way. Beside 1 2 3 4, the face 2 3 6 5 also goes from 2 to 3 and is
                    // reversed to 5 6 3 2.
                    if (runs(mesh.facce[g], a, b)) std::reverse(mesh.facce[g].begin(), mesh.facce[g].end());
                    done[g] = true;
                    queue.push_back(g);
                }
            }
        }
    }
    ScriviMeshSuperficie(superficie, mesh);
}
