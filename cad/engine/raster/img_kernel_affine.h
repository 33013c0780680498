// Affine row kernels: every pixel of the destination spans mapped back to the source through an
// affine inverse and sampled by nearest neighbour, linear or cubic interpolation; one member per
// sample kind, channel layout and interpolation.
#pragma once

#include <cstdint>

#include "cad/engine/raster/img_types.h"

// Source (image origin, or plane array); destination at the first row (or plane array advanced
// to it); steps; first and last destination row; spans from the first row; inverse; last source
// column and row (read by the linear and cubic members).
using KernelRigaAffine = void (*)(const void* sorgente, void* destinazione, int32_t passoSorgente,
                                  int32_t passoDestinazione, int32_t primaRiga, int32_t ultimaRiga,
                                  const SpanRiga* span, const InversaAffine& inversa,
                                  int32_t ultimaColonnaSorgente, int32_t ultimaRigaSorgente);

#define IMG_DICHIARA_AFFINE(K, LN, T, L, M, MODO)                                                            \
    void ImgAffineRiga_##K##LN##_##M(const void*, void*, int32_t, int32_t, int32_t, int32_t,                 \
                                     const SpanRiga*, const InversaAffine&, int32_t, int32_t);
IMG_KERNEL_MEMBRI(IMG_DICHIARA_AFFINE)
#undef IMG_DICHIARA_AFFINE

extern const TabellaKernelWarp<KernelRigaAffine> kTabellaKernelAffini;
