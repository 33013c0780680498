// The thermal analysis: the temperature field of the meshed section after the exposure time
// under the project's fire curve, stepped with one time step chosen from the materials and the
// element size, with a cancellable progress window.
#pragma once

#include <cstdint>

struct SezGeoRecord;

// The step is a quarter of the stability limit of explicit conduction on the finest, most
// conductive material, never above 60 s before that quarter.
double ThermalTimeStep(const SezGeoRecord* sections, double dx, double dy);

// Runs the analysis on the mesh of packet 6101 and fills packet 6104. errors 0 on success, 1 when
// the user cancelled or a step failed (its message shown).
void AnalisiTermica(int32_t& errors);
