// Quadrangle-to-quadrangle row kernels: each destination pixel of the spans goes through the
// inverse bilinear map of the destination quadrangle to a point of a reference rectangle, and
// through a forward bilinear map from that rectangle to the source point, where the source is
// sampled by nearest neighbour, linear or cubic interpolation. The bounded set writes only pixels
// whose source point lies in a given source rectangle. No driver of the drawing path selects
// these tables.
#pragma once

#include <cstdint>

#include "cad/engine/raster/img_types.h"

// Source (row 0, or plane array); destination at the first row (or plane array pointing there);
// steps; first and last destination row; spans from the first row; the map from the reference
// rectangle to the source; the inverse of the destination quadrangle with its case and root
// sign; a coordinate buffer of two doubles per pixel of the longest span; last source column
// and row (linear and cubic only).
using KernelRigaQuadQuad = void (*)(const void* sorgente, void* destinazione, int32_t passoSorgente,
                                    int32_t passoDestinazione, int32_t primaRiga, int32_t ultimaRiga,
                                    const SpanRiga* span, const CoefficientiBilineari& mappa,
                                    const InversaBilineare& inversa, CasoInversa caso, int32_t segnoRadice,
                                    double* coordinate, int32_t ultimaColonnaSorgente,
                                    int32_t ultimaRigaSorgente);

// The same, with the inclusive bounds of the admissible source points before the last two.
using KernelRigaQuadQuadLimiti = void (*)(const void* sorgente, void* destinazione, int32_t passoSorgente,
                                          int32_t passoDestinazione, int32_t primaRiga, int32_t ultimaRiga,
                                          const SpanRiga* span, const CoefficientiBilineari& mappa,
                                          const InversaBilineare& inversa, CasoInversa caso,
                                          int32_t segnoRadice, double* coordinate, int32_t colonnaMinima,
                                          int32_t rigaMinima, int32_t colonnaMassima, int32_t rigaMassima,
                                          int32_t ultimaColonnaSorgente, int32_t ultimaRigaSorgente);

// Source coordinates of the n pixels of one span: L, P and T start at the span's first pixel and
// step by dL, dP, dT; the inverse by its case gives the reference point, the map the source
// point. x goes to coordinate[k], y to coordinate[n + k]; nothing is written for n below 1.
void ImgCoordQuadQuad(double* coordinate, int32_t n, double L, double P, double T, double dL, double dP,
                      double dT, double e3, double e10, CasoInversa caso, int32_t segnoRadice,
                      const CoefficientiBilineari& mappa);

#define IMG_DICHIARA_QUADQUAD(K, LN, T, L, M, MODO)                                                          \
    void ImgQuadQuadRiga_##K##LN##_##M(const void*, void*, int32_t, int32_t, int32_t, int32_t,               \
                                       const SpanRiga*, const CoefficientiBilineari&,                        \
                                       const InversaBilineare&, CasoInversa, int32_t, double*, int32_t,      \
                                       int32_t);                                                             \
    void ImgQuadQuadLimitiRiga_##K##LN##_##M(const void*, void*, int32_t, int32_t, int32_t, int32_t,         \
                                             const SpanRiga*, const CoefficientiBilineari&,                  \
                                             const InversaBilineare&, CasoInversa, int32_t, double*,         \
                                             int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
IMG_KERNEL_MEMBRI(IMG_DICHIARA_QUADQUAD)
#undef IMG_DICHIARA_QUADQUAD

extern const TabellaKernelWarp<KernelRigaQuadQuad> kTabellaKernelQuadQuad;
extern const TabellaKernelWarp<KernelRigaQuadQuadLimiti> kTabellaKernelQuadQuadLimiti;
