// Cubic window routines of the warp kernels: a 4 x 4 window of source samples weighted with the
// cubic Lagrange weights for the nodes -1, 0, 1, 2 of fx (columns) and fy (rows), measured from
// window column 1 and row 1. 8-bit and 16-bit results are held to the sample range and rounded;
// float results are stored as computed.
#pragma once

#include <cstddef>
#include <cstdint>

// Interleaved: finestra is the window's top-left sample of the first channel, campioni the
// samples between horizontal neighbours (1, 3 or 4); canali channels of pixel are written.
void ImgCubica8uC(const void* finestra, int32_t passo, int32_t campioni, void* pixel, int32_t canali,
                  float fx, float fy);
void ImgCubica32fC(const void* finestra, int32_t passo, int32_t campioni, void* pixel, int32_t canali,
                   float fx, float fy);
void ImgCubica16uC(const void* finestra, int32_t passo, int32_t campioni, void* pixel, int32_t canali,
                   float fx, float fy);

// Planar: the window's top-left lies at piani[k] + scarto in every plane; the result goes to
// column colonna of the destination rows righe[k], for piani planes (3 or 4).
void ImgCubica8uP(const void* const* piani, int32_t passo, ptrdiff_t scarto, void* const* righe,
                  int32_t colonna, int32_t numeroPiani, float fx, float fy);
void ImgCubica32fP(const void* const* piani, int32_t passo, ptrdiff_t scarto, void* const* righe,
                   int32_t colonna, int32_t numeroPiani, float fx, float fy);
void ImgCubica16uP(const void* const* piani, int32_t passo, ptrdiff_t scarto, void* const* righe,
                   int32_t colonna, int32_t numeroPiani, float fx, float fy);

// The cubic Lagrange weights for the nodes -1, 0, 1, 2 at t, by the operations every cubic
// window routine uses, in their order (vector samplers that must give the same bytes use them
// too). Forced inline: they run once per pixel of every cubic warp.
struct ImgPesiCubici {
    double w[4];
};
[[gnu::always_inline]] inline ImgPesiCubici ImgPesiCubiciDi(double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    return {{-t / 3.0 + t2 / 2.0 - t3 / 6.0, 1.0 - t / 2.0 - t2 + t3 / 2.0, t + t2 / 2.0 - t3 / 2.0,
             -t / 6.0 + t3 / 6.0}};
}
