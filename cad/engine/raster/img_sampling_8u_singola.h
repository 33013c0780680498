// Cubic row samplers for 8-bit three- and four-sample pixels that sum in single precision and
// hand every pixel whose byte the single-precision sum cannot settle to the per-pixel rule, so the
// stored bytes are the rule's. Private to the kernel files.
#pragma once

#include <cstdint>
#include <cstring>

#include "cad/engine/raster/img_sampling_8u.h"

namespace img_dettaglio {

// Stores the Canali low bytes of v at d (the fourth of a four-sample pixel left alone when three).
template <int Canali> inline void MemorizzaPixel(uint8_t* d, uint32_t v) {
    if constexpr (Canali == 4) {
        std::memcpy(d, &v, 4);
    } else {
        const auto basso = static_cast<uint16_t>(v);
        std::memcpy(d, &basso, 2);
        d[2] = static_cast<uint8_t>(v >> 16);
    }
}

// The single-precision cubic sampler for the layout, or nullptr where there is none (other
// layouts, a processor without AVX2 and FMA, or switched off): the AVX-512 one where avx512 and
// the processor has AVX-512 F/BW/VL/DQ, else the AVX2 one.
RigaCampioni8u ImgCubicaSingola8u(int32_t layout, bool avx512);

// The AVX-512 single-precision cubic sampler of a tile of rows for the layout, or nullptr where
// there is none (as for ImgCubicaSingola8u). spazio holds 4 * kPixelTassello floats.
TasselloCampioni8u ImgTasselloCubico8u(int32_t layout);

// Whether the single-precision cubic samplers may be used where the processor can run them (the
// default); false leaves the cubic mode to the double samplers, so that both can be compared on
// one machine. Returns whether they are in use afterwards.
bool ImgCampioni8uSingola(bool consenti);

// Whether the processor can run the AVX-512 single-precision cubic samplers.
bool ImgCampioni8uSingolaAVX512();

} // namespace img_dettaglio
