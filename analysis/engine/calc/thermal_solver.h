// One time step of the transient temperature field of the mesh: finite volumes exchanging heat
// by conduction across shared edges (implicit, six Gauss-Seidel sweeps) and with the gas across
// boundary edges (flux from the start of the step), then the evaporation of free water at 100 °C
// and the air temperature of internal voids.
#pragma once

#include <cstdint>

#include "analysis/engine/calc/mesh_records.h"

struct SezGeoRecord;

// Why a step failed.
inline constexpr int32_t kStepDone = 0;
inline constexpr int32_t kStepMeshInconsistent = 1; // an edge the mesh cannot have
inline constexpr int32_t kStepNotConverged = 2;     // a surface temperature that did not settle

// Messages of a failed step.
inline constexpr int32_t kMessageStepMesh = 14006;         // "Errore di calcolo della Mesh"
inline constexpr int32_t kMessageStepNotConverged = 14271; // surface temperature not converged

// sections: the ten section records (index 0 = section 1); elements: the n elements of the mesh,
// updated in place; temps: the ten records of packet 6104, updated; h the step (s); tHot the gas
// temperature of the hot faces, tCold that of the cold faces (K). status: kStepDone or why the
// step stopped (the field then holds a partial step; no message is shown here). failed, when
// given, receives where a surface temperature did not settle.
struct StepFailure {
    int32_t element = -1; // 0-based
    int32_t face = 0;     // the kind of the edge: a face (101-104) or the void section (1-10) it faces
};
void CalctTemp(const SezGeoRecord* sections, ElementoMesh* elements, int32_t n, TempSezione* temps,
               const double& h, const double& tHot, const double& tCold, int32_t& status,
               StepFailure* failed = nullptr);
