// The static analysis: the resistance domains of the section at the ultimate limit state at the
// temperatures the thermal analysis left in the mesh, for the calculation type of the document.
// It gathers the section components and their design values, records the bar and tendon
// temperatures, places the section at the base section's centroid, computes the domains and moves
// them back into the input axes.
#pragma once

#include <cstdint>

// err 1 when the domain computation failed or was cancelled.
void CalcoloDominiSLU(int32_t& err);
