// The vector coefficient of every verification action (packet 4011) against the resistance domain
// of the calculation type: the factor by which the action can grow along its own direction from
// the origin before it reaches the boundary. At least 1 inside the domain, below 1 outside, at most
// kCoefficientCap.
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
