// Bilinear row kernels: every pixel of the destination spans mapped back to the source through
// the inverse of a bilinear map and sampled by nearest neighbour, linear or cubic interpolation;
// one member per sample kind, channel layout and interpolation.
#pragma once

#include <cstdint>

#include "cad/engine/raster/img_types.h"

// Source (image origin, or plane array); destination at the first row (or plane array advanced
// to it); steps; first and last destination row; spans from the first row; inverse with its case
// and root sign; coordinate buffer of two doubles per column of the destination region; last
// source column and row (read by the linear and cubic members).
using KernelRigaBilineare = void (*)(const void* sorgente, void* destinazione, int32_t passoSorgente,
                                     int32_t passoDestinazione, int32_t primaRiga, int32_t ultimaRiga,
                                     const SpanRiga* span, const InversaBilineare& inversa, CasoInversa caso,
                                     int32_t segnoRadice, double* coordinate, int32_t ultimaColonnaSorgente,
                                     int32_t ultimaRigaSorgente);

#define IMG_DICHIARA_BILINEARE(K, LN, T, L, M, MODO)                                                         \
    void ImgBilineareRiga_##K##LN##_##M(const void*, void*, int32_t, int32_t, int32_t, int32_t,              \
                                        const SpanRiga*, const InversaBilineare&, CasoInversa, int32_t,      \
                                        double*, int32_t, int32_t);
IMG_KERNEL_MEMBRI(IMG_DICHIARA_BILINEARE)
#undef IMG_DICHIARA_BILINEARE

extern const TabellaKernelWarp<KernelRigaBilineare> kTabellaKernelBilineari;
