// The static analysis: the resistance domains of the section at the ultimate limit state at the
// temperatures the thermal analysis left in the mesh, for the calculation type of the document.
// It gathers the section components and their design values, records the bar and tendon
// temperatures, places the section at the base section's centroid, computes the domains and moves
// them back into the input axes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/engine/calc/material_block.h"

struct SezioneSLU;

// The property block of a component's material (sections, bar groups, tendons): the design
// values are written there.
template <typename Record> void* PropertyBlock(Record& record) {
    return reinterpret_cast<unsigned char*>(&record) + offsetof(Record, material) + kBlockStart;
}

// Loads the thirteen components into rec with the design values of their materials; a one-axis
// domain (type 4 or 5) keeps only the imposed curvature in its own plane. err 1 when a material's
// law is unknown (its message has been shown).
void LoadComponentsSLU(SezioneSLU& rec, const int32_t& type, int32_t& err);

// err 1 when the domain computation failed or was cancelled.
void CalcoloDominiSLU(int32_t& err);
