// The temperature colour scale of the section drawings: a temperature in kelvin to the RGB fill
// colour of a mesh element, from light blue at 0 degrees Celsius through blue, purple and red to a
// pale yellow from 850 degrees Celsius up.
#pragma once

#include <cstdint>

// colour receives R + 256 G + 65536 B.
void ColoreTemperatura(const double& t, int32_t& colour);
