// Clean-up of a surface mesh built by the insert command: coincident vertices merged, faces that
// lost their area removed, faces oriented consistently.
#pragma once

#include <cstdint>
#include <vector>

#include "cad/engine/geometry/vector.h"

struct OggettoEspanso;

// A surface's mesh unpacked: the vertices in the object's frame and each face's vertex numbers
// (1-based), in the order of the variable part.
struct MeshSuperficie {
    std::vector<Vettore3> vertici;
    std::vector<std::vector<int32_t>> facce;
};
// Reads the mesh of a surface; false when its counts do not fit its variable part.
bool LeggiMeshSuperficie(const OggettoEspanso& superficie, MeshSuperficie& mesh);
// Rewrites the variable part from the mesh and sets the vertex count, face count and data size;
// false (object unchanged) when the mesh would not fit a variable part.
bool ScriviMeshSuperficie(OggettoEspanso& superficie, const MeshSuperficie& mesh);

// Merges every vertex closer to an earlier one than 1e-8 times the mean absolute coordinate
// (distance as the sum of the absolute coordinate differences) into that earlier vertex and
// renumbers the faces; a face that then names the same vertex twice in a row keeps it once.
void SuperficieUnisciVertici(OggettoEspanso& superficie);
// Removes the faces with fewer than three nodes.
void ModificaSupVolDelFN(OggettoEspanso& superficie);
// Reverses faces so that two faces sharing an edge run along it in opposite directions.
void SuperficieOrientaFacce(OggettoEspanso& superficie);
