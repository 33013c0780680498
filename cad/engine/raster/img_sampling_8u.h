// Row samplers for 8-bit interleaved pixels of three or four samples (the picture formats), linear
// and cubic: every channel of a pixel is worked in one vector, with the same double arithmetic in
// the same order as the per-pixel rules of img_sampling.h, so the pixels come out identical.
// Private to the kernel files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace img_dettaglio {

// Samples pixels k = 0 .. n - 1 at source (xs[k], ys[k]) into the destination pixels from riga
// on. W and H are the last column and row of the source. Returns the first k it left to the
// per-pixel rule (a linear base that the rule holds to the image), n when it did them all.
using RigaCampioni8u = int32_t (*)(const uint8_t* sorgente, ptrdiff_t passo, uint8_t* riga, const double* xs,
                                   const double* ys, int32_t n, int32_t W, int32_t H);

// The sampler for the layout and mode, or nullptr when there is none (other layouts, nearest).
RigaCampioni8u ImgRigaCampioni8u(int32_t layout, int32_t modo);

// A row of a tile: n pixels at source (xs[k], ys[k]) into the destination pixels from d on.
struct RigaTassello {
    uint8_t* d;
    const double* xs;
    const double* ys;
    int32_t n;
};

// The most source pixels a tile sampler turns into floats at once (four floats each).
constexpr int64_t kPixelTassello = 12288;

// Samples the pixels of nr rows of a tile in any order, each as the per-pixel rule does; spazio
// is room for 4 * kPixelTassello floats. W and H as for a row sampler.
using TasselloCampioni8u = void (*)(const uint8_t* sorgente, ptrdiff_t passo, const RigaTassello* righe,
                                    int32_t nr, int32_t W, int32_t H, float* spazio);

// The tile sampler for the layout and mode where it is faster than row by row, else nullptr.
TasselloCampioni8u ImgTasselloCampioni8u(int32_t layout, int32_t modo);

// Whether the samplers may use AVX2 where the processor has it (the default); false keeps them to
// the base instruction set, so that both sets can be compared on one machine. Returns whether AVX2
// is in use afterwards.
bool ImgCampioni8uAVX2(bool consenti);

// Whether the samplers may go on from AVX2 to AVX-512 where the processor has it (the default);
// false keeps them to AVX2 at most. Returns whether AVX-512 is in use afterwards.
bool ImgCampioni8uAVX512(bool consenti);

} // namespace img_dettaglio
