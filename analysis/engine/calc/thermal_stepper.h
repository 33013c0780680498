// The time step of the thermal solver arranged for speed over a whole analysis, giving the same
// temperatures bit for bit as CalctTemp: the mesh's neighbours, distances and boundary edges are
// gathered once; each element's material values are looked up once per step, from the table
// segment of its last lookup; elements are laid out wavefront by wavefront (the elements of a
// wavefront have no neighbour relation, so each sees exactly the values the sequential sweep gives
// it) and go through the Gauss-Seidel sweeps several at a time in vector registers, with the
// sweeps overlapped a few wavefronts apart so that each stays on data still in cache; and the
// surface balances of the boundary edges are solved together (CalcoloTSMany), each stopping as
// soon as its double iterate repeats.
#pragma once

#include <cstdint>
#include <memory>

#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/calc/thermal_solver.h"
#include "analysis/engine/calc/vector_targets.h"

struct SezGeoRecord;

class ThermalStepper {
  public:
    // sections: the ten section records (kept by the caller for the stepper's life); elements:
    // the mesh, which the stepper takes its starting temperatures and water from, and writes its
    // surface temperatures into as it goes; the element temperatures and water are written back
    // by Flush.
    // set: the instructions of the vector loops, by default the widest this processor has.
    ThermalStepper(const SezGeoRecord* sections, ElementoMesh* elements, int32_t n,
                   VectorInstructions set = VectorInstructions::kWidest);
    ~ThermalStepper();
    ThermalStepper(const ThermalStepper&) = delete;
    ThermalStepper& operator=(const ThermalStepper&) = delete;

    // One step as CalctTemp makes it (same arguments, same results, same status once flushed).
    void Step(TempSezione* temps, double h, double tHot, double tCold, int32_t& status);
    // Writes the element temperatures, water and surface temperatures of the last step into the
    // mesh.
    void Flush();
    // False when the mesh holds something only CalctTemp treats (an edge it refuses, tables whose
    // temperatures do not increase): every step then goes to CalctTemp.
    bool Fast() const;
    // After a step that stopped with kStepNotConverged: where the surface temperature did not
    // settle, and the element's temperature there (0 before).
    StepFailure Failure() const;
    double FailedTemperature() const;

  private:
    struct Data;
    std::unique_ptr<Data> data_;
};
