// Front end of the image warp, as the picture painter calls it: the coefficients of a picture
// placement, the warp of 8-bit images of three or four interleaved samples per pixel, and the
// conversion of pixels to grey.
#pragma once

#include <cstdint>

#include "cad/engine/raster/img_types.h"

// The bilinear map that sends the corner pixels (x, y), (x1, y), (x1, y1), (x, y1) of the
// rectangle (x1 = x + width - 1, y1 = y + height - 1) exactly onto the quadrangle's corners 0 to 3.
// -6 for a negative origin or a size below 1; -58 for a degenerate or non-convex quadrangle; -57
// for a rectangle narrower or lower than 2 pixels.
StatoImg ImgCoeffBilineari(int32_t x, int32_t y, int32_t larghezza, int32_t altezza, const Quadrangolo& quad,
                           CoefficientiBilineari& coeff);

// Warps of three (channel code 1) and four (code 4) 8-bit samples per pixel; the arguments are
// those of the drivers without the channel code. Coefficients without xy terms take the affine
// driver, others the bilinear one.
StatoImg ImgWarpBilineare24(const void* sorgente, int32_t larghezzaSorgente, int32_t altezzaSorgente,
                            int32_t passoSorgente, int32_t regioneX, int32_t regioneY,
                            int32_t regioneLarghezza, int32_t regioneAltezza, void* destinazione,
                            int32_t passoDestinazione, int32_t destinazioneX, int32_t destinazioneY,
                            int32_t destinazioneLarghezza, int32_t destinazioneAltezza,
                            const CoefficientiBilineari& coeff, ModoInterpolazione interpolazione);
StatoImg ImgWarpBilineare32(const void* sorgente, int32_t larghezzaSorgente, int32_t altezzaSorgente,
                            int32_t passoSorgente, int32_t regioneX, int32_t regioneY,
                            int32_t regioneLarghezza, int32_t regioneAltezza, void* destinazione,
                            int32_t passoDestinazione, int32_t destinazioneX, int32_t destinazioneY,
                            int32_t destinazioneLarghezza, int32_t destinazioneAltezza,
                            const CoefficientiBilineari& coeff, ModoInterpolazione interpolazione);

// Grey of three-sample pixels with the default weights: 0, -8 for a null image, -6 for a width or
// height below 1. Byte 0 of each pixel takes the weight 1225/4096, byte 1 2404, byte 2 467.
StatoImg ImgRGBToGray(const void* sorgente, int32_t passoSorgente, void* destinazione,
                      int32_t passoDestinazione, int32_t larghezza, int32_t altezza);

// The row loop: pesi are three fractions (null: the default weights).
void ImgRGBToGrayPesi(const void* sorgente, int32_t passoSorgente, void* destinazione,
                      int32_t passoDestinazione, int32_t larghezza, int32_t altezza, const float* pesi,
                      int32_t campioniPerPixel);

// One row of larghezza pixels.
void ImgRigaRGBToGray(const uint8_t* sorgente, uint8_t* destinazione, int32_t larghezza, int32_t peso0,
                      int32_t peso1, int32_t peso2, int32_t campioniPerPixel);
