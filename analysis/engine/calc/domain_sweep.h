// The resistance domain of the section for bending in one plane, by brute force: a grid of n × n
// strain planes E0 + K·y is integrated over the whole section, and of the cloud of points (N, My)
// the point farthest from the cloud's middle in each of S angular sectors is kept. The kept points,
// clockwise in the plane (N, My), are the boundary.
#pragma once

#include <cstdint>

#include "analysis/engine/calc/section_response.h"
#include "analysis/engine/calc/section_slu.h"

// Integrates the section placed in rec for the plane e0 + ky·y into result.
using SectionResponseRoutine = void (*)(const SezioneSLU& rec, RisultatoSezione& result, const double& e0,
                                        const double& ky);
// Installs the routine the sweep integrates with and returns the previous one.
SectionResponseRoutine SetSectionResponseRoutine(SectionResponseRoutine routine);

// n for a precision level: 1 → 80, 2 → 120, 3 → 200, 4 → 300, 5 → 400, anything else → 80.
int32_t DomainPrecisionCount(const int32_t& level);
inline constexpr int32_t kDomainSectors = 60;

// The strain planes of the sweep: n values of E0 and n values of K for a base section of height h
// (greatest curvature 0.044 / h; h ≤ 0 counts as 1).
void DomainSweepPlanes(const int32_t& n, const double& height, double* e0List, double* kList);

// rows (room for S) ← the boundary of the placed section; S in: sectors, out: rows written.
// err 1 when the user cancelled, and then rows and S are left alone.
void InviluppoDominio(SezioneSLU& rec, PuntoDominio* rows, int32_t& S, const int32_t& n, int32_t& err);
// The boundary with the document's precision and 60 sectors into packet 6003 (60 zero rows while it
// runs and after a cancel, with err 1).
void DominioNM(SezioneSLU& rec, int32_t& err);
