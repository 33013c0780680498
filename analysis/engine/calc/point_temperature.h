// The temperature at a point of the section after the thermal analysis: the temperature of the
// mesh element that holds the point (or of the element with the nearest centroid), carried from its
// centroid to the point along the temperature slopes towards its neighbours.
#pragma once

#include <cstdint>

struct ElementoMesh;

// t in kelvin; with no elements, the nominal fire temperature of the last time step.
void GetTempPunto(const ElementoMesh* elements, const int32_t& count, const double& x, const double& y,
                  double& t);
