// The fire-curve diagram (drawing 110): the eight nominal fire curves on a time-temperature grid,
// the project's curve drawn last and in its own colour.
#pragma once

#include <cstdint>

void DisegnoCurveFuoco();
// The axis steps of the diagram: grid indices of the axis ends; sets ScalaX, ScalaY and the extent.
void PassiAssiCurve(int32_t& loX, int32_t& hiX, int32_t& loY, int32_t& hiY);
