// Warp drivers: a rectangular region of the source image drawn into the destination so that the
// region's corners land on the corners of a quadrangle, through a bilinear map (any convex
// quadrangle) or an affine map (a parallelogram).
//
// Arguments in order: source (base pointer, or plane array for layouts 3 and 5), source width,
// height and step; source region x, y, width, height; destination (base or plane array),
// destination step; destination region x, y, width, height; channel code; coefficients;
// interpolation (bit 31: smooth edges). The destination region must lie inside the destination
// image: every pixel written lies inside it. A planar destination's plane array is read, never
// changed.
#pragma once

#include <cstdint>

#include "cad/engine/raster/img_types.h"

StatoImg ImgWarpBilineareROI(const void* sorgente, int32_t larghezzaSorgente, int32_t altezzaSorgente,
                             int32_t passoSorgente, int32_t regioneX, int32_t regioneY,
                             int32_t regioneLarghezza, int32_t regioneAltezza, void* destinazione,
                             int32_t passoDestinazione, int32_t destinazioneX, int32_t destinazioneY,
                             int32_t destinazioneLarghezza, int32_t destinazioneAltezza, CodiceCanali codice,
                             const CoefficientiBilineari& coeff, ModoInterpolazione interpolazione);

StatoImg ImgWarpAffineROI(const void* sorgente, int32_t larghezzaSorgente, int32_t altezzaSorgente,
                          int32_t passoSorgente, int32_t regioneX, int32_t regioneY, int32_t regioneLarghezza,
                          int32_t regioneAltezza, void* destinazione, int32_t passoDestinazione,
                          int32_t destinazioneX, int32_t destinazioneY, int32_t destinazioneLarghezza,
                          int32_t destinazioneAltezza, CodiceCanali codice, const CoefficientiAffini& coeff,
                          ModoInterpolazione interpolazione);
