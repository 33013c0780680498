// The resistance domains of the chosen calculation type on the placed section: the N-Mx and N-My
// boundaries (packet 6003), and for the N-Mx-My domains the Mx-My curves at the axial-force levels
// (packets 6004 levels' blocks, 6005 the levels) from 30 orientations of the one-plane envelope,
// with the two extreme points of pure compression and tension (6006) for the 3-D domain.
#pragma once

#include <cstdint>

#include "analysis/engine/calc/section_slu.h"

inline constexpr int32_t kDomainOrientations = 30;
inline constexpr int32_t kDomainLevels3D = 20;

// err 1 after a cancel, without axial forces (type 6) or with a force beyond the resistance range.
void DomiSLU(SezioneSLU& rec, int32_t& err);
// The Mx-My curves at the L levels (filled here for type 7).
void DominioNMxMy(SezioneSLU& rec, double* levels, const int32_t& L, int32_t& err);
// The crossings of the closed boundary rows with N = level of least and greatest moment (column 1
// Mx, 2 My). Without a crossing both carry the missing mark (N = kDomainPointMissing).
void TagliaDominio(const double& level, const PuntoDominio* rows, PuntoDominio& least, PuntoDominio& greatest,
                   const int32_t& count, const int32_t& column);
// Least and greatest of count doubles stride bytes apart, with their first 1-based indices.
void MinMaxReal8Index(const double* values, const int32_t& count, double& min, double& max, int32_t& imin,
                      int32_t& imax, const int32_t& stride);
