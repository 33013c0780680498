// Sample addressing and the three sampling rules (nearest, linear, cubic) shared by every row
// kernel of the warp. Private to the kernel files: each kernel instantiates these templates for
// its layout, sample kind and mode, so no pixel loop tests the format.
//
// Every read stays inside the source image whatever the position: nearest positions are held to
// the image, the linear base column and row are held to 0 .. last - 1, and the cubic window to
// 0 .. last - 3. Positions inside the image give exactly the rules' results; the holds only
// catch positions that rounding at a quadrangle's border (or a near-degenerate map) pushes out.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "cad/engine/raster/img_cubic.h"
#include "cad/engine/raster/img_sampling_8u.h"
#include "cad/engine/raster/img_truncate.h"
#include "cad/engine/raster/img_types.h"

namespace img_dettaglio {

template <int L> struct Layout {
    static constexpr bool planare = L == kImgLayoutP3 || L == kImgLayoutP4;
    // Samples between horizontal neighbours in one plane.
    static constexpr int campioni = L == kImgLayoutC1 ? 1 : (L == kImgLayoutC3 ? 3 : (planare ? 1 : 4));
    // Samples read and written per pixel (layout AC4 leaves the fourth alone).
    static constexpr int canali = L == kImgLayoutC1 ? 1 : (L == kImgLayoutC4 || L == kImgLayoutP4 ? 4 : 3);
    static constexpr int piani = planare ? canali : 1;
};

template <typename T> T Leggi(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <typename T> void Scrivi(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof(T));
}

// The source image, addressed from its pixel (0, 0).
template <typename T, int L> struct Sorgente {
    const uint8_t* piano[4] = {};
    ptrdiff_t passo;

    Sorgente(const void* sorgente, int32_t passoSorgente) : passo(passoSorgente) {
        if constexpr (Layout<L>::planare) {
            auto* const* piani = static_cast<const void* const*>(sorgente);
            for (int k = 0; k < Layout<L>::piani; ++k)
                piano[k] = static_cast<const uint8_t*>(piani[k]);
        } else {
            piano[0] = static_cast<const uint8_t*>(sorgente);
        }
    }
    const uint8_t* Campione(int32_t x, int32_t y, int c) const {
        if constexpr (Layout<L>::planare)
            return piano[c] + ptrdiff_t(y) * passo + ptrdiff_t(x) * ptrdiff_t(sizeof(T));
        else
            return piano[0] + ptrdiff_t(y) * passo +
                   (ptrdiff_t(x) * Layout<L>::campioni + c) * ptrdiff_t(sizeof(T));
    }
};

// The current destination row: one address per plane (a local copy, advanced row by row).
template <typename T, int L> struct RigaDestinazione {
    uint8_t* piano[4] = {};

    explicit RigaDestinazione(void* destinazione) {
        if constexpr (Layout<L>::planare) {
            auto* const* piani = static_cast<void* const*>(destinazione);
            for (int k = 0; k < Layout<L>::piani; ++k)
                piano[k] = static_cast<uint8_t*>(piani[k]);
        } else {
            piano[0] = static_cast<uint8_t*>(destinazione);
        }
    }
    void Avanza(int32_t passo) {
        for (int k = 0; k < Layout<L>::piani; ++k)
            piano[k] += passo;
    }
    uint8_t* Campione(int32_t x, int c) const {
        if constexpr (Layout<L>::planare)
            return piano[c] + ptrdiff_t(x) * ptrdiff_t(sizeof(T));
        else
            return piano[0] + (ptrdiff_t(x) * Layout<L>::campioni + c) * ptrdiff_t(sizeof(T));
    }
};

// Linear results: 8-bit rounds, 16-bit truncates, float keeps the value; no saturation (the low
// bits of the integer are stored).
template <typename T> T ValoreLineare(double v) {
    if constexpr (sizeof(T) == 1)
        return static_cast<T>(ImgTroncaIntero(v + 0.5));
    else if constexpr (sizeof(T) == 2)
        return static_cast<T>(ImgTroncaIntero(v));
    else
        return static_cast<T>(v);
}

template <typename T>
void CubicaC(const void* finestra, int32_t passo, int32_t campioni, void* pixel, int32_t canali, float fx,
             float fy) {
    if constexpr (sizeof(T) == 1)
        ImgCubica8uC(finestra, passo, campioni, pixel, canali, fx, fy);
    else if constexpr (sizeof(T) == 2)
        ImgCubica16uC(finestra, passo, campioni, pixel, canali, fx, fy);
    else
        ImgCubica32fC(finestra, passo, campioni, pixel, canali, fx, fy);
}

template <typename T>
void CubicaP(const void* const* piani, int32_t passo, ptrdiff_t scarto, void* const* righe, int32_t colonna,
             int32_t numeroPiani, float fx, float fy) {
    if constexpr (sizeof(T) == 1)
        ImgCubica8uP(piani, passo, scarto, righe, colonna, numeroPiani, fx, fy);
    else if constexpr (sizeof(T) == 2)
        ImgCubica16uP(piani, passo, scarto, righe, colonna, numeroPiani, fx, fy);
    else
        ImgCubica32fP(piani, passo, scarto, righe, colonna, numeroPiani, fx, fy);
}

// Base index and fraction of the linear rule along one axis (ultimo = last column or row).
inline int32_t BaseLineare(double x, int32_t ultimo, double& f) {
    int32_t i = ImgTroncaIntero(x + 1e-7);
    if (i < ultimo) {
        f = x - i;
        if (i < 0) { // far below the first column: only a position off the map gets here
            i = 0;
            f = 0.0;
        }
    } else {
        i = ultimo - 1;
        f = 1.0;
    }
    return i;
}

// First column or row of the cubic window along one axis.
inline int32_t InizioFinestra(double x, int32_t ultimo) {
    const int32_t i = ImgTroncaIntero(x + 1e-7);
    if (i >= ultimo - 1) return ultimo - 3;
    if (i <= 0) return 0;
    return i - 1;
}

// Samples the source at (x, y) by the mode and stores pixel X of the destination row.
// W and H are the last column and row of the whole source image.
template <typename T, int L, int Modo>
inline void Campiona(const Sorgente<T, L>& s, const RigaDestinazione<T, L>& d, int32_t X, double x, double y,
                     int32_t W, int32_t H) {
    constexpr int canali = Layout<L>::canali;
    if constexpr (Modo == kImgVicino) {
        const int32_t ix = std::clamp(ImgTroncaIntero(x + 0.5), 0, W);
        const int32_t iy = std::clamp(ImgTroncaIntero(y + 0.5), 0, H);
        for (int c = 0; c < canali; ++c)
            std::memcpy(d.Campione(X, c), s.Campione(ix, iy, c), sizeof(T));
    } else if constexpr (Modo == kImgLineare) {
        double fx, fy;
        const int32_t ix = BaseLineare(x, W, fx);
        const int32_t iy = BaseLineare(y, H, fy);
        for (int c = 0; c < canali; ++c) {
            const double p00 = double(Leggi<T>(s.Campione(ix, iy, c)));
            const double p10 = double(Leggi<T>(s.Campione(ix + 1, iy, c)));
            const double p01 = double(Leggi<T>(s.Campione(ix, iy + 1, c)));
            const double p11 = double(Leggi<T>(s.Campione(ix + 1, iy + 1, c)));
            const double alto = p00 + fx * (p10 - p00);
            const double basso = p01 + fx * (p11 - p01);
            Scrivi<T>(d.Campione(X, c), ValoreLineare<T>(alto + fy * (basso - alto)));
        }
    } else {
        static_assert(Modo == kImgCubico);
        const int32_t wx = InizioFinestra(x, W);
        const int32_t wy = InizioFinestra(y, H);
        const float fx = static_cast<float>(x - 1 - wx);
        const float fy = static_cast<float>(y - 1 - wy);
        if constexpr (Layout<L>::planare) {
            const ptrdiff_t scarto = ptrdiff_t(wy) * s.passo + ptrdiff_t(wx) * ptrdiff_t(sizeof(T));
            const void* piani[4] = {s.piano[0], s.piano[1], s.piano[2], s.piano[3]};
            void* righe[4] = {d.piano[0], d.piano[1], d.piano[2], d.piano[3]};
            CubicaP<T>(piani, int32_t(s.passo), scarto, righe, X, Layout<L>::piani, fx, fy);
        } else {
            CubicaC<T>(s.Campione(wx, wy, 0), int32_t(s.passo), Layout<L>::campioni, d.Campione(X, 0), canali,
                       fx, fy);
        }
    }
}

// Whether the layout and mode have a row sampler (8-bit pictures, linear and cubic).
template <typename T, int L, int Modo>
inline constexpr bool
    kRigaVeloce = std::is_same_v<T, uint8_t> &&
                  (L == kImgLayoutC3 || L == kImgLayoutAC4 || L == kImgLayoutC4) && Modo != kImgVicino;

// Samples n pixels of the destination row from column X0 at the positions xs[k], ys[k]: by the
// row sampler where there is one, by the per-pixel rule for the pixels it leaves and otherwise.
template <typename T, int L, int Modo>
inline void CampionaRiga(const Sorgente<T, L>& s, const RigaDestinazione<T, L>& d, int32_t X0,
                         const double* xs, const double* ys, int32_t n, int32_t W, int32_t H) {
    if constexpr (kRigaVeloce<T, L, Modo>) {
        if (const RigaCampioni8u veloce = ImgRigaCampioni8u(L, Modo)) {
            for (int32_t k = 0;;) {
                k += veloce(s.piano[0], s.passo, d.Campione(X0 + k, 0), xs + k, ys + k, n - k, W, H);
                if (k >= n) return;
                Campiona<T, L, Modo>(s, d, X0 + k, xs[k], ys[k], W, H);
                ++k;
            }
        }
    }
    for (int32_t k = 0; k < n; ++k)
        Campiona<T, L, Modo>(s, d, X0 + k, xs[k], ys[k], W, H);
}

// Bounds test of the bounded kernel sets: inclusive at both ends, on the unrounded point; a
// coordinate that is not a number fails.
struct Limiti {
    double colonnaMinima, rigaMinima, colonnaMassima, rigaMassima;
    bool Ammette(double u, double v) const {
        return u >= colonnaMinima && u <= colonnaMassima && v >= rigaMinima && v <= rigaMassima;
    }
};

} // namespace img_dettaglio
