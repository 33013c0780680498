// The vector coefficient of every verification action (packet 4011) against the resistance domain
// of the calculation type, measured by the nearest distance from the action's point to the domain
// boundary, not along the action's own direction: with t the action's distance from the origin and
// d that nearest distance, (t + d) / t for a point inside the domain and (t - d) / t for one
// outside. So at least 1 inside, below 1 outside, 1 on the boundary, at most kCoefficientCap; a
// zero action gives kCoefficientCap. The plane domains (types 4 and 5) measure in the plane of N
// scaled to the domain's aspect and M, the spatial one (type 7) in the space of Mx, My and N scaled
// by the surface's axial-force factor.
#pragma once

#include <cstdint>

inline constexpr double kCoefficientCap = 99.99;
// The value of an action that is not judged: the domain family at given axial forces has no
// boundary to measure against, and a domain without a usable boundary (a polygon of fewer than
// three distinct vertices, a missing or empty surface) cannot place the action. Readers show it
// as not judged, never as a number.
inline constexpr double kCoefficientNotJudged = -1.0;
inline bool IsCoefficientJudged(double coefficient) {
    return coefficient != kCoefficientNotJudged;
}

// coefficients has room for every action; count receives the action count (0 without actions).
void CoeffVettoriale(double* coefficients, int32_t& count);
