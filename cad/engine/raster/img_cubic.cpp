// Cubic window routines shared by the cubic members of every kernel table.
#include "cad/engine/raster/img_cubic.h"

#include <cstring>

#include "cad/engine/raster/img_truncate.h"

namespace {

using Pesi = ImgPesiCubici;

// Copies the bytes out instead of casting the pointer, so p needs no alignment for T and no
// aliasing rule is broken; Scrivi stores the same way.
template <typename T> T Leggi(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Float results are only narrowed, so they may lie outside the range of the source samples.
// Integer results are clamped, then rounded by adding 0.5 before truncation: 99.5 becomes 100.
template <typename T> void Scrivi(uint8_t* p, double v) {
    T r;
    if constexpr (sizeof(T) == 4) {
        r = static_cast<T>(v);
    } else {
        // The outer weights are negative between nodes, so a window can overshoot. At t = 0.5 they
        // are -0.0625, 0.5625, 0.5625, -0.0625: columns 0, 255, 255, 0 give 286.875, stored as
        // 255, and columns 255, 0, 0, 255 give -31.875, stored as 0. The tests come before the
        // conversion because an out-of-range double has no defined integer value.
        constexpr double massimo = sizeof(T) == 1 ? 255.0 : 65535.0;
        if (v > massimo)
            r = static_cast<T>(massimo);
        else if (v < 0.0)
            r = 0;
        else
            r = static_cast<T>(ImgTroncaIntero(v + 0.5));
    }
    std::memcpy(p, &r, sizeof(T));
}

// One channel: the window's top-left sample at p, horizontal neighbours salto bytes apart.
template <typename T>
[[gnu::always_inline]] inline double Finestra(const uint8_t* p, ptrdiff_t passo, ptrdiff_t salto, const Pesi& px, const Pesi& py) {
    double somma = 0.0;
    // Each row is reduced with the column weights first, then the four row sums are combined with
    // the row weights. Regrouping these additions can change the last bits of the result.
    for (int32_t r = 0; r < 4; ++r) {
        const uint8_t* riga = p + r * passo;
        const double s = px.w[0] * double(Leggi<T>(riga)) + px.w[1] * double(Leggi<T>(riga + salto)) +
                         px.w[2] * double(Leggi<T>(riga + 2 * salto)) +
                         px.w[3] * double(Leggi<T>(riga + 3 * salto));
        somma += py.w[r] * s;
    }
    return somma;
}

template <typename T>
void CubicaC(const void* finestra, int32_t passo, int32_t campioni, void* pixel, int32_t canali, float fx,
             float fy) {
    // The weights depend only on the fraction, so one pair serves every channel of the pixel.
    const Pesi px = ImgPesiCubiciDi(fx);
    const Pesi py = ImgPesiCubiciDi(fy);
    const auto* src = static_cast<const uint8_t*>(finestra);
    auto* dst = static_cast<uint8_t*>(pixel);
    // Neighbours are campioni samples apart whatever canali is: with 16-bit samples and campioni 4
    // the step is 8 bytes, while channels follow each other every 2 bytes.
    const ptrdiff_t salto = ptrdiff_t(campioni) * ptrdiff_t(sizeof(T));
    for (int32_t c = 0; c < canali; ++c)
        Scrivi<T>(dst + c * sizeof(T), Finestra<T>(src + c * sizeof(T), passo, salto, px, py));
}

template <typename T>
void CubicaP(const void* const* piani, int32_t passo, ptrdiff_t scarto, void* const* righe, int32_t colonna,
             int32_t numeroPiani, float fx, float fy) {
    const Pesi px = ImgPesiCubiciDi(fx);
    const Pesi py = ImgPesiCubiciDi(fy);
    for (int32_t k = 0; k < numeroPiani; ++k) {
        // scarto is in bytes and is added as it stands, whereas colonna counts samples and is
        // scaled by the sample size.
        const auto* src = static_cast<const uint8_t*>(piani[k]) + scarto;
        auto* dst = static_cast<uint8_t*>(righe[k]) + ptrdiff_t(colonna) * ptrdiff_t(sizeof(T));
        Scrivi<T>(dst, Finestra<T>(src, passo, sizeof(T), px, py));
    }
}

} // namespace

void ImgCubica8uC(const void* finestra, int32_t passo, int32_t campioni, void* pixel, int32_t canali,
                  float fx, float fy) {
    CubicaC<uint8_t>(finestra, passo, campioni, pixel, canali, fx, fy);
}
void ImgCubica32fC(const void* finestra, int32_t passo, int32_t campioni, void* pixel, int32_t canali,
                   float fx, float fy) {
    CubicaC<float>(finestra, passo, campioni, pixel, canali, fx, fy);
}
void ImgCubica16uC(const void* finestra, int32_t passo, int32_t campioni, void* pixel, int32_t canali,
                   float fx, float fy) {
    CubicaC<uint16_t>(finestra, passo, campioni, pixel, canali, fx, fy);
}
void ImgCubica8uP(const void* const* piani, int32_t passo, ptrdiff_t scarto, void* const* righe,
                  int32_t colonna, int32_t numeroPiani, float fx, float fy) {
    CubicaP<uint8_t>(piani, passo, scarto, righe, colonna, numeroPiani, fx, fy);
}
void ImgCubica32fP(const void* const* piani, int32_t passo, ptrdiff_t scarto, void* const* righe,
                   int32_t colonna, int32_t numeroPiani, float fx, float fy) {
    CubicaP<float>(piani, passo, scarto, righe, colonna, numeroPiani, fx, fy);
}
void ImgCubica16uP(const void* const* piani, int32_t passo, ptrdiff_t scarto, void* const* righe,
                   int32_t colonna, int32_t numeroPiani, float fx, float fy) {
    CubicaP<uint16_t>(piani, passo, scarto, righe, colonna, numeroPiani, fx, fy);
}
