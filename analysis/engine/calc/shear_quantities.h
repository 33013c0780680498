// The section quantities of the shear verification, once at ambient temperature and once
// "equivalent" at the fire exposure time (areas and widths reduced point by point by the strength
// factor at the local temperature): the chords and their effective depths (CorrentiVTAG), the
// concrete area, the least web width and the stirrup areas (PxrVT).
#pragma once

#include <cstdint>

struct DatiTaglio;
struct SezioneSLU;

// Chords, depths and lever arms at ambient temperature, and the chords and depths at temperature;
// flag 1 also stores the depths and lever arms at temperature (DNegT .. ZPosT) in the record.
void CorrentiVTAG(const SezioneSLU& section, DatiTaglio& record, const int32_t& flag);
// Ac, Bw and Ast at ambient temperature; AcT, BwT and the stirrup legs' AstT at temperature over
// the mesh rows between the excluded zones. A leg whose pitch is not positive adds no stirrups.
void PxrVT(const SezioneSLU& section, DatiTaglio& record);

// The number of mesh rows whose centres lie between the excluded zones (0: nothing to verify).
int32_t ShearLevels(const DatiTaglio& record);
