// The nominal fire curves: the rise of the gas temperature over its initial value after t minutes
// of fire, for the eight curves a project may choose (1 standard, 2 hydrocarbon, 3 external,
// 4 table curve, 5 and 6 tunnel heating and cooling, 7 tunnel table curve, 8 modified hydrocarbon).
#pragma once

#include <cstdint>

// rise in degrees (a difference, the same in °C and K), never below 0; t in minutes. A curve
// outside 1-8 is fatal.
void GetTempCurva(double& rise, const double& t, const int32_t& curve);
