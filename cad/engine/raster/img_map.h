// Geometry of the warp: the bilinear map between a source rectangle and a destination
// quadrangle (forwards and its inverse), the quadrangle test and the mapping of a rectangle's
// corners through a bilinear or an affine map.
#pragma once

#include <cstdint>

#include "cad/engine/raster/img_types.h"

// -5 when the quadrangle is degenerate (a corner with a zero turn), -4 when it is not convex,
// otherwise its orientation: 1 when its corners turn like those of the source rectangle (no
// mirror, y growing downwards), 0 when they turn the other way.
int32_t ImgQuadConvesso(const Quadrangolo& quad);

// The map between the rectangle (x0, y0)-(x1, y1) and the quadrangle. Mode 1 writes the forward
// coefficients; mode 0 writes the inverse with its case and root sign. Both write the
// orientation. Outputs the mode does not write may be null. The caller has checked that the
// quadrangle is convex and that x1 - x0 and y1 - y0 are at least 1.
void ImgRisolviBilineare(const Quadrangolo& quad, CoefficientiBilineari* coeff, InversaBilineare* inversa,
                         double x0, double y0, double x1, double y1, CasoInversa* caso, int32_t* segnoRadice,
                         int32_t* orientamento, int32_t modo);

// The quadrangle of the rectangle (x0, y0)-(x1, y1) under the map.
void ImgQuadDaRettBilineare(const CoefficientiBilineari& coeff, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1, Quadrangolo& quad);
void ImgQuadDaRettAffine(const CoefficientiAffini& coeff, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         Quadrangolo& quad);

// The quadrangle of the region of origin (x, y) and the given size: -6 for a negative origin or
// a size below 1, -56 when the quadrangle is degenerate or not convex, else 0.
StatoImg ImgQuadROIBilineare(int32_t x, int32_t y, int32_t larghezza, int32_t altezza, Quadrangolo& quad,
                             const CoefficientiBilineari& coeff);
StatoImg ImgQuadROIAffine(int32_t x, int32_t y, int32_t larghezza, int32_t altezza, Quadrangolo& quad,
                          const CoefficientiAffini& coeff);
