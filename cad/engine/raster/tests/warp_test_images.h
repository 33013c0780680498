// Test images for the warp tests: any channel layout and sample kind, interleaved or planar,
// with row padding, read and written per channel as doubles, plus the straightforward
// reference rules that the kernels are compared against.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cad/engine/raster/img_types.h"

namespace warp_test {

// Keeps an image as raw bytes, in one buffer when interleaved or one per plane when planar, and
// finds the address of a sample in a single place that reading, writing and pixel comparison
// share. The size helpers drive both the allocation and that address, so they must agree. The
// reference samplers read channels as doubles and return an unrounded value, which the matching
// storing rule then turns into what a sample of that kind holds. Coordinates and channels are not
// range-checked.
inline int CampioniPerPixel(int layout) {
    switch (layout) {
    case kImgLayoutC1:
        return 1;
    case kImgLayoutC3:
        return 3;
    case kImgLayoutP3:
    case kImgLayoutP4:
        return 1;
    default:
        return 4;
    }
}
inline int Piani(int layout) {
    return layout == kImgLayoutP3 ? 3 : (layout == kImgLayoutP4 ? 4 : 1);
}
// AC4 counts three here although its pixels hold four samples.
inline int CanaliScritti(int layout) {
    return layout == kImgLayoutC1 ? 1 : (layout == kImgLayoutC4 || layout == kImgLayoutP4 ? 4 : 3);
}
// Samples held by a pixel (the fourth of AC4 included).
inline int CanaliTotali(int layout) {
    return layout == kImgLayoutP3 ? 3 : (layout == kImgLayoutP4 ? 4 : CampioniPerPixel(layout));
}
inline int ByteCampione(int kind) {
    return kind == kImgCampione8u ? 1 : (kind == kImgCampione32f ? 4 : 2);
}

// The plane pointers refer to this object's own buffers, whose sizes stay fixed after
// construction, so the pointers remain valid.
class Immagine {
  public:
    Immagine(CodiceCanali codice, int w, int h, int padding = 3)
        : codice_(codice), w_(w), h_(h), layout_(ImgLayout(codice)), kind_(ImgTipoCampione(codice)) {
        // In bytes: 5 pixels of C3 at 16 bits with padding 3 give 5 * 3 * 2 + 3 = 33. Such an odd
        // step can misalign samples, hence the memcpy in the accessors.
        passo_ = w * CampioniPerPixel(layout_) * ByteCampione(kind_) + padding;
        for (int k = 0; k < Piani(layout_); ++k)
            dati_[k].assign(size_t(passo_) * h, 0xCD);
        Aggiorna();
    }
    // The plane pointers are rebuilt, not copied; copied ones would still lead into the other
    // image's buffers.
    Immagine(const Immagine& o)
        : codice_(o.codice_), w_(o.w_), h_(o.h_), layout_(o.layout_), kind_(o.kind_), passo_(o.passo_) {
        for (int k = 0; k < 4; ++k)
            dati_[k] = o.dati_[k];
        Aggiorna();
    }
    Immagine& operator=(const Immagine&) = delete;

    int w() const { return w_; }
    int h() const { return h_; }
    int passo() const { return passo_; }
    CodiceCanali codice() const { return codice_; }
    // What the warp routines take: the base pointer or the plane array.
    void* ptr() { return Planare() ? static_cast<void*>(piani_) : static_cast<void*>(dati_[0].data()); }
    const void* ptr() const {
        return Planare() ? static_cast<const void*>(piani_) : static_cast<const void*>(dati_[0].data());
    }
    bool Planare() const { return layout_ == kImgLayoutP3 || layout_ == kImgLayoutP4; }

    // For planar layouts c picks the buffer, otherwise the sample within the pixel. With a 33-byte
    // row of C3 at 16 bits, (2, 1, 1) is at 33 + (2 * 3 + 1) * 2 = 47.
    uint8_t* Indirizzo(int x, int y, int c) {
        const int b = ByteCampione(kind_);
        if (Planare()) return dati_[c].data() + size_t(y) * passo_ + size_t(x) * b;
        return dati_[0].data() + size_t(y) * passo_ + (size_t(x) * CampioniPerPixel(layout_) + c) * b;
    }
    double Get(int x, int y, int c) const { return const_cast<Immagine*>(this)->GetImpl(x, y, c); }
    // Integer kinds drop the fraction without clamping, so v must already fit the sample's range.
    void Set(int x, int y, int c, double v) {
        uint8_t* p = Indirizzo(x, y, c);
        if (kind_ == kImgCampione8u) {
            const uint8_t u = uint8_t(v);
            std::memcpy(p, &u, 1);
        } else if (kind_ == kImgCampione16u) {
            const uint16_t u = uint16_t(v);
            std::memcpy(p, &u, 2);
        } else {
            const float f = float(v);
            std::memcpy(p, &f, 4);
        }
    }
    // A smooth pattern with distinct channels, within the sample range.
    void Riempi(int seme = 0) {
        // The pattern stays below 250, so 16-bit samples stay below 62500. For example x 2, y 3, c
        // 1 and seed 0 give 34 + 87 + 61 + 18 = 200, stored as 50000 at 16 bits.
        const double scala = kind_ == kImgCampione16u ? 250.0 : 1.0;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                for (int c = 0; c < CanaliTotali(layout_); ++c)
                    Set(x, y, c,
                        scala * std::fmod(17.0 * x + 29.0 * y + 61.0 * c + 7.0 * seme + 3.0 * ((x * y) % 7),
                                          250.0));
    }
    void RiempiCostante(double v) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                for (int c = 0; c < CanaliTotali(layout_); ++c)
                    Set(x, y, c, v);
    }
    // Compares whole buffers, so a write into the row padding counts as a difference.
    bool Uguale(const Immagine& o) const {
        for (int k = 0; k < 4; ++k)
            if (dati_[k] != o.dati_[k]) return false;
        return true;
    }
    bool PixelUguale(const Immagine& o, int x, int y) const {
        for (int c = 0; c < CanaliTotali(layout_); ++c) {
            const auto* a = const_cast<Immagine*>(this)->Indirizzo(x, y, c);
            const auto* b = const_cast<Immagine&>(o).Indirizzo(x, y, c);
            if (std::memcmp(a, b, size_t(ByteCampione(kind_))) != 0) return false;
        }
        return true;
    }

  private:
    double GetImpl(int x, int y, int c) {
        const uint8_t* p = Indirizzo(x, y, c);
        if (kind_ == kImgCampione8u) return *p;
        if (kind_ == kImgCampione16u) {
            uint16_t u;
            std::memcpy(&u, p, 2);
            return u;
        }
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    void Aggiorna() {
        for (int k = 0; k < 4; ++k)
            piani_[k] = dati_[k].empty() ? nullptr : dati_[k].data();
    }

    CodiceCanali codice_;
    int w_, h_, layout_, kind_, passo_;
    std::vector<uint8_t> dati_[4];
    void* piani_[4] = {};
};

// Lagrange weights of the nodes -1, 0, 1, 2.
inline void PesiCubiciRiferimento(double t, double w[4]) {
    // The weights add up to 1. At t = 0 they are 0, 1, 0, 0; at t = 0.5 they are -0.0625, 0.5625,
    // 0.5625, -0.0625.
    w[0] = -t * (t - 1) * (t - 2) / 6.0;
    w[1] = (t + 1) * (t - 1) * (t - 2) / 2.0;
    w[2] = -(t + 1) * t * (t - 2) / 2.0;
    w[3] = (t + 1) * t * (t - 1) / 6.0;
}

// Reference samplers, written from the rules with no shortcuts: the value of channel c at the
// source position (x, y) of an image whose last column and row are W = w - 1 and H = h - 1.
inline double RiferimentoLineare(const Immagine& s, double x, double y, int c) {
    const int W = s.w() - 1, H = s.h() - 1;
    // The small offset makes 2.99999995 count as column 3 instead of 2.
    int ix = int(std::trunc(x + 1e-7)), iy = int(std::trunc(y + 1e-7));
    double fx = x - ix, fy = y - iy;
    // Keeps ix + 1 inside the image: with W = 9, x = 9 reads columns 8 and 9 with full weight on
    // 9. The image needs at least two columns and two rows.
    if (ix >= W) {
        ix = W - 1;
        fx = 1;
    }
    if (iy >= H) {
        iy = H - 1;
        fy = 1;
    }
    const double top = s.Get(ix, iy, c) * (1 - fx) + s.Get(ix + 1, iy, c) * fx;
    const double bottom = s.Get(ix, iy + 1, c) * (1 - fx) + s.Get(ix + 1, iy + 1, c) * fx;
    return top * (1 - fy) + bottom * fy;
}

inline double RiferimentoCubico(const Immagine& s, double x, double y, int c) {
    const int W = s.w() - 1, H = s.h() - 1;
    // First of the four nodes, held inside the image: with ultimo = 9, position 4 starts at 3,
    // while 8 and beyond start at 6. At least four columns and rows are needed.
    auto inizio = [](double v, int ultimo) {
        const int i = int(std::trunc(v + 1e-7));
        return i >= ultimo - 1 ? ultimo - 3 : (i <= 0 ? 0 : i - 1);
    };
    const int wx = inizio(x, W), wy = inizio(y, H);
    double px[4], py[4];
    // The position is measured from the window's second node, so at a border it can leave 0 to 1:
    // x = 8.5 with wx = 6 gives 1.5.
    PesiCubiciRiferimento(double(float(x - 1 - wx)), px);
    PesiCubiciRiferimento(double(float(y - 1 - wy)), py);
    double v = 0;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            v += py[r] * px[k] * s.Get(wx + k, wy + r, c);
    return v;
}

// What the linear rule stores for a value of the kind.
inline double MemorizzaLineare(int kind, double v) {
    // Only the 8-bit kind rounds: 150.5 becomes 151, but 1500.5 becomes 1500 at 16 bits. Values
    // past the range wrap instead of saturating.
    if (kind == kImgCampione8u) return double(uint8_t(int(std::trunc(v + 0.5))));
    if (kind == kImgCampione16u) return double(uint16_t(int(std::trunc(v))));
    return double(float(v));
}
// Negative cubic weights can push a value past the samples' range, so integer kinds saturate
// before rounding; floats keep the overshoot.
inline double MemorizzaCubico(int kind, double v) {
    if (kind == kImgCampione32f) return double(float(v));
    const double massimo = kind == kImgCampione8u ? 255.0 : 65535.0;
    if (v > massimo) return massimo;
    if (v < 0) return 0;
    return std::trunc(v + 0.5);
}

} // namespace warp_test
