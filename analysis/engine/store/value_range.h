// The range of the reals a project keeps: what a mask takes, what the project and exchange files
// are read with, and what the reports and drawings are made to show. Beyond it a value is a
// damaged or mistyped one, never a quantity of a section.
#pragma once

#include <cmath>

inline constexpr double kLargestReal = 1.0e300;

// True for a finite value no larger in magnitude than kLargestReal.
inline bool IsKeptReal(double value) {
    return std::isfinite(value) && std::fabs(value) <= kLargestReal;
}
