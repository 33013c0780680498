/*
 * Edits a surface's faces by a round trip: the mesh is read out of the expanded object, its face
 * list changed in memory, and the whole mesh written back. When the read fails, both routines
 * return before writing anything.
 */
#include "cad/engine/commands/surface_faces.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/surface_cleanup.h"

void SuperficieInvertiNormali(OggettoEspanso& superficie) {
    MeshSuperficie mesh;
    if (!LeggiMeshSuperficie(superficie, mesh)) return;
    for (auto& face : mesh.facce)
        if (face.size() > 2) std::reverse(face.begin() + 1, face.end());
    ScriviMeshSuperficie(superficie, mesh);
}

void ModificaSupVolChFace(OggettoEspanso& superficie, int32_t minimo) {
    MeshSuperficie mesh;
    if (!LeggiMeshSuperficie(superficie, mesh)) return;
    // Counted before any centre is added, so the range test admits only the original vertices.
    const int64_t vertici = static_cast<int64_t>(mesh.vertici.size());
    std::vector<std::vector<int32_t>> facce;
    facce.reserve(mesh.facce.size());
    for (auto& face : mesh.facce) {
        const int64_t d = static_cast<int64_t>(face.size());
        // A node number outside the vertex list gives no centre: such a face stays as it is.
        const bool valida =
            std::all_of(face.begin(), face.end(), [&](int32_t n) { return n >= 1 && n <= vertici; });
        if (d <= 3 || d < minimo || !valida) {
            facce.push_back(std::move(face));
            continue;
        }
        Vettore3 c{0, 0, 0};
        for (int32_t n : face) {
            const Vettore3& p = mesh.vertici[static_cast<size_t>(n - 1)];
            c.x += p.x, c.y += p.y, c.z += p.z;
        }
        c = {c.x / static_cast<double>(d), c.y / static_cast<double>(d), c.z / static_cast<double>(d)};
        mesh.vertici.push_back(c);
        // Node numbers start at 1, so the size after the push is the centre's number. With four
        // vertices, face (1, 2, 3, 4) gives (5, 1, 2), (5, 2, 3), (5, 3, 4), (5, 4, 1), wound as
        // before.
        const int32_t centro = static_cast<int32_t>(mesh.vertici.size());
        for (size_t k = 0; k < face.size(); ++k)
            facce.push_back({centro, face[k], face[(k + 1) % face.size()]});
    }
    mesh.facce = std::move(facce);
    ScriviMeshSuperficie(superficie, mesh);
}
