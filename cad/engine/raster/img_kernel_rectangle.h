// Back-mapped rectangle row kernels: every pixel of a destination rectangle gets its source
// point from a bilinear function of its column and row (a CoefficientiBilineari record read from
// destination to source), stepped by additions, and is sampled there by nearest neighbour,
// linear or cubic interpolation. The bounded set writes only pixels whose source point lies in a
// given source rectangle. No driver of the drawing path selects these tables.
#pragma once

#include <cstdint>

#include "cad/engine/raster/img_types.h"

// Source (pixel (0, 0), or plane array); destination at the rectangle's first pixel (or plane
// array pointing there); steps; x0, y0 the destination column and row of that pixel; width and
// height of the rectangle; the back-map; last source column and row (linear and cubic only).
using KernelRigaRettangolo = void (*)(const void* sorgente, void* destinazione, int32_t passoSorgente,
                                      int32_t passoDestinazione, int32_t x0, int32_t y0, int32_t larghezza,
                                      int32_t altezza, const CoefficientiBilineari& mappa,
                                      int32_t ultimaColonnaSorgente, int32_t ultimaRigaSorgente);

// The same, with the inclusive bounds of the admissible source points before the last two.
using KernelRigaRettangoloLimiti = void (*)(const void* sorgente, void* destinazione, int32_t passoSorgente,
                                            int32_t passoDestinazione, int32_t x0, int32_t y0,
                                            int32_t larghezza, int32_t altezza,
                                            const CoefficientiBilineari& mappa, int32_t colonnaMinima,
                                            int32_t rigaMinima, int32_t colonnaMassima, int32_t rigaMassima,
                                            int32_t ultimaColonnaSorgente, int32_t ultimaRigaSorgente);

#define IMG_DICHIARA_RETTANGOLO(K, LN, T, L, M, MODO)                                                        \
    void ImgRettangoloRiga_##K##LN##_##M(const void*, void*, int32_t, int32_t, int32_t, int32_t, int32_t,    \
                                         int32_t, const CoefficientiBilineari&, int32_t, int32_t);           \
    void ImgRettangoloLimitiRiga_##K##LN##_##M(const void*, void*, int32_t, int32_t, int32_t, int32_t,       \
                                               int32_t, int32_t, const CoefficientiBilineari&, int32_t,      \
                                               int32_t, int32_t, int32_t, int32_t, int32_t);
IMG_KERNEL_MEMBRI(IMG_DICHIARA_RETTANGOLO)
#undef IMG_DICHIARA_RETTANGOLO

extern const TabellaKernelWarp<KernelRigaRettangolo> kTabellaKernelRettangolo;
extern const TabellaKernelWarp<KernelRigaRettangoloLimiti> kTabellaKernelRettangoloLimiti;
