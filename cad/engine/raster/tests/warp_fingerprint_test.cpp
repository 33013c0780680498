// The 8-bit three- and four-sample warps pixel for pixel: a photograph-like picture turned,
// enlarged, shrunk and bent through both drivers with every sampling, each result compared by a
// fingerprint of the whole destination with the one the straightforward per-pixel sampler gave.
// Any change in rounding, in the order of the arithmetic or in the border rules shows up here,
// however small.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cad/engine/raster/img_sampling_8u.h"
#include "cad/engine/raster/img_warp.h"
#include "cad/engine/raster/img_warp_roi.h"

namespace {

struct Picture {
    int w, h, campioni, passo;
    std::vector<uint8_t> dati;

    Picture(int w_, int h_, int campioni_, int scarto)
        : w(w_), h(h_), campioni(campioni_), passo(w_ * campioni_ + scarto),
          dati(size_t(passo) * size_t(h_), 0) {}
    uint8_t* Pixel(int x, int y) { return &dati[size_t(y) * passo + size_t(x) * campioni]; }
};

uint32_t Mescola(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

// Gradients, grain and hard edges, so that both smooth and steep neighbourhoods are sampled;
// rows end without padding, so that reads past the last pixel would leave the picture.
Picture Foto(int w, int h, int campioni) {
    Picture p(w, h, campioni, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            const uint32_t grana = Mescola(uint32_t(y) * 7919u + uint32_t(x));
            double c[4] = {80 + 120 * v + 40 * std::sin(9 * u), 130 + 50 * std::cos(7 * u - 5 * v),
                           200 - 150 * u * v, 60 + 120 * u};
            if ((x / 9 + y / 13) % 5 == 0) c[0] = 255, c[1] = 5; // hard edges at full range
            for (int k = 0; k < campioni; ++k) {
                const double n = double((grana >> (8 * k)) & 0xff) / 255.0 - 0.5;
                const double val = c[k] + 30 * n;
                p.Pixel(x, y)[k] = uint8_t(val < 0 ? 0 : (val > 255 ? 255 : val));
            }
        }
    return p;
}

uint64_t Impronta(const Picture& p) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (uint8_t b : p.dati)
        h = (h ^ b) * 0x100000001b3ULL;
    return h;
}

std::string Esadecimale(uint64_t v) {
    char testo[17];
    std::snprintf(testo, sizeof testo, "%016llx", static_cast<unsigned long long>(v));
    return testo;
}

Quadrangolo Ruotato(double cx, double cy, double lx, double ly, double gradi, double scala) {
    const double a = gradi * M_PI / 180.0;
    const double c = std::cos(a) * scala, s = std::sin(a) * scala;
    const double xs[4] = {-lx, lx, lx, -lx}, ys[4] = {-ly, -ly, ly, ly};
    Quadrangolo q;
    for (int k = 0; k < 4; ++k)
        q.p[k] = {cx + xs[k] * c - ys[k] * s, cy + xs[k] * s + ys[k] * c};
    return q;
}

struct Mappa {
    const char* nome;
    Quadrangolo quad;
    int rx, ry, rw, rh; // source region
};

// The source is 61 x 47; the destination 90 x 80 (region 1..88 x 2..78).
const Mappa kMappe[] = {
    {"turned 30", Ruotato(44.5, 39.5, 30, 23, 30, 1.0), 0, 0, 61, 47},
    {"turned -71 and enlarged 1.7", Ruotato(44.1, 40.3, 30, 23, -71, 1.7), 0, 0, 61, 47},
    {"turned 200 and shrunk 0.6", Ruotato(40.25, 38.75, 30, 23, 200, 0.6), 0, 0, 61, 47},
    {"region turned 12, enlarged 3.1 past the destination", Ruotato(47, 41, 10, 8, 12, 3.1), 9, 7, 21, 17},
    {"mirrored", Quadrangolo{{{80.5, 5.2}, {6.3, 7.1}, {7.4, 70.2}, {81.7, 72.9}}}, 0, 0, 61, 47},
    {"bent", Quadrangolo{{{10.2, 4.6}, {83.4, 12.9}, {71.3, 76.8}, {3.1, 60.2}}}, 0, 0, 61, 47},
    // Positions on tenths and fifths of a pixel, where many values land next to a rounding edge
    // and the order of the arithmetic decides the byte.
    {"enlarged 10 times", Quadrangolo{{{1, 2}, {81, 2}, {81, 72}, {1, 72}}}, 20, 13, 9, 8},
    {"enlarged 5 times, turned 90", Quadrangolo{{{86, 3}, {86, 78}, {1, 78}, {1, 3}}}, 30, 20, 16, 18},
    {"shrunk to 0.9 and enlarged 2.5", Quadrangolo{{{2.5, 4}, {56.5, 4}, {56.5, 76.5}, {2.5, 76.5}}}, 0, 10,
     61, 30},
};

struct Formato {
    const char* nome;
    int campioni;
    CodiceCanali codice;
};
const Formato kFormati[] = {
    {"C3", 3, ImgCodiceCanali(kImgLayoutC3, kImgCampione8u)},
    {"AC4", 4, ImgCodiceCanali(kImgLayoutAC4, kImgCampione8u)},
    {"C4", 4, ImgCodiceCanali(kImgLayoutC4, kImgCampione8u)},
};

// Fingerprints of the per-pixel sampler, by format / map / driver / mode.
const std::map<std::string, std::string> kAttese = {
    {"C3 / turned 30 / 0 / 1", "b28a7640ae09d9b1"},
    {"C3 / turned 30 / 0 / 2", "b5b7e7b9680f9a04"},
    {"C3 / turned 30 / 0 / 4", "0b5a7f8835051e8e"},
    {"C3 / turned 30 / 0 / -2147483646", "a602635a0881c644"},
    {"C3 / turned 30 / 0 / -2147483644", "7de51ad359234599"},
    {"C3 / turned 30 / 1 / 1", "b28a7640ae09d9b1"},
    {"C3 / turned 30 / 1 / 2", "b5b7e7b9680f9a04"},
    {"C3 / turned 30 / 1 / 4", "0b5a7f8835051e8e"},
    {"C3 / turned 30 / 1 / -2147483646", "a602635a0881c644"},
    {"C3 / turned 30 / 1 / -2147483644", "7de51ad359234599"},
    {"C3 / turned 30 / 2 / 1", "b28a7640ae09d9b1"},
    {"C3 / turned 30 / 2 / 2", "b5b7e7b9680f9a04"},
    {"C3 / turned 30 / 2 / 4", "0b5a7f8835051e8e"},
    {"C3 / turned 30 / 2 / -2147483646", "a602635a0881c644"},
    {"C3 / turned 30 / 2 / -2147483644", "7de51ad359234599"},
    {"C3 / turned -71 and enlarged 1.7 / 0 / 1", "0c19113a88d73346"},
    {"C3 / turned -71 and enlarged 1.7 / 0 / 2", "4c3aa5568e59cb58"},
    {"C3 / turned -71 and enlarged 1.7 / 0 / 4", "12b1c70d9ebea1a0"},
    {"C3 / turned -71 and enlarged 1.7 / 0 / -2147483646", "3df6ec17116ed96e"},
    {"C3 / turned -71 and enlarged 1.7 / 0 / -2147483644", "0d9b5ea25d141d11"},
    {"C3 / turned -71 and enlarged 1.7 / 1 / 1", "0c19113a88d73346"},
    {"C3 / turned -71 and enlarged 1.7 / 1 / 2", "4c3aa5568e59cb58"},
    {"C3 / turned -71 and enlarged 1.7 / 1 / 4", "12b1c70d9ebea1a0"},
    {"C3 / turned -71 and enlarged 1.7 / 1 / -2147483646", "3df6ec17116ed96e"},
    {"C3 / turned -71 and enlarged 1.7 / 1 / -2147483644", "0d9b5ea25d141d11"},
    {"C3 / turned -71 and enlarged 1.7 / 2 / 1", "0c19113a88d73346"},
    {"C3 / turned -71 and enlarged 1.7 / 2 / 2", "4c3aa5568e59cb58"},
    {"C3 / turned -71 and enlarged 1.7 / 2 / 4", "12b1c70d9ebea1a0"},
    {"C3 / turned -71 and enlarged 1.7 / 2 / -2147483646", "3df6ec17116ed96e"},
    {"C3 / turned -71 and enlarged 1.7 / 2 / -2147483644", "0d9b5ea25d141d11"},
    {"C3 / turned 200 and shrunk 0.6 / 0 / 1", "e605ccfa6f60c4a3"},
    {"C3 / turned 200 and shrunk 0.6 / 0 / 2", "994287942ee54ad0"},
    {"C3 / turned 200 and shrunk 0.6 / 0 / 4", "a361f51a2227e78c"},
    {"C3 / turned 200 and shrunk 0.6 / 0 / -2147483646", "a8f3f5314ef275c4"},
    {"C3 / turned 200 and shrunk 0.6 / 0 / -2147483644", "4b0f835dbd93c4b2"},
    {"C3 / turned 200 and shrunk 0.6 / 1 / 1", "e605ccfa6f60c4a3"},
    {"C3 / turned 200 and shrunk 0.6 / 1 / 2", "994287942ee54ad0"},
    {"C3 / turned 200 and shrunk 0.6 / 1 / 4", "a361f51a2227e78c"},
    {"C3 / turned 200 and shrunk 0.6 / 1 / -2147483646", "a8f3f5314ef275c4"},
    {"C3 / turned 200 and shrunk 0.6 / 1 / -2147483644", "4b0f835dbd93c4b2"},
    {"C3 / turned 200 and shrunk 0.6 / 2 / 1", "e605ccfa6f60c4a3"},
    {"C3 / turned 200 and shrunk 0.6 / 2 / 2", "994287942ee54ad0"},
    {"C3 / turned 200 and shrunk 0.6 / 2 / 4", "a361f51a2227e78c"},
    {"C3 / turned 200 and shrunk 0.6 / 2 / -2147483646", "a8f3f5314ef275c4"},
    {"C3 / turned 200 and shrunk 0.6 / 2 / -2147483644", "4b0f835dbd93c4b2"},
    {"C3 / region turned 12, enlarged 3.1 past the destination / 0 / 1", "4ad55b5098f8b8b4"},
    {"C3 / region turned 12, enlarged 3.1 past the destination / 0 / 2", "595d51b96bdcb61b"},
    {"C3 / region turned 12, enlarged 3.1 past the destination / 0 / 4", "0e1775e6568fcc63"},
    {"C3 / region turned 12, enlarged 3.1 past the destination / 0 / -2147483646", "73a6f0e8ba45e95f"},
    {"C3 / region turned 12, enlarged 3.1 past the destination / 0 / -2147483644", "1051d9b28105f2ff"},
    {"C3 / region turned 12, enlarged 3.1 past the destination / 1 / 1", "4ad55b5098f8b8b4"},
    {"C3 / region turned 12, enlarged 3.1 past the destination / 1 / 2", "595d51b96bdcb61b"},
    {"C3 / region turned 12, enlarged 3.1 past the destination / 1 / 4", "0e1775e6568fcc63"},
    {"C3 / region turned 12, enlarged 3.1 past the destination / 1 / -2147483646", "73a6f0e8ba45e95f"},
    {"C3 / region turned 12, enlarged 3.1 past the destination / 1 / -2147483644", "1051d9b28105f2ff"},
    {"C3 / region turned 12, enlarged 3.1 past the destination / 2 / 1", "4ad55b5098f8b8b4"},
    {"C3 / region turned 12, enlarged 3.1 past the destination / 2 / 2", "595d51b96bdcb61b"},
    {"C3 / region turned 12, enlarged 3.1 past the destination / 2 / 4", "0e1775e6568fcc63"},
    {"C3 / region turned 12, enlarged 3.1 past the destination / 2 / -2147483646", "73a6f0e8ba45e95f"},
    {"C3 / region turned 12, enlarged 3.1 past the destination / 2 / -2147483644", "1051d9b28105f2ff"},
    {"C3 / mirrored / 0 / 1", "2f3714bbd021f482"},
    {"C3 / mirrored / 0 / 2", "bc22bfc1427aa972"},
    {"C3 / mirrored / 0 / 4", "ab07ca21f2f82174"},
    {"C3 / mirrored / 0 / -2147483646", "d48cb0f26487614f"},
    {"C3 / mirrored / 0 / -2147483644", "6519d84c29ca810d"},
    {"C3 / mirrored / 1 / 1", "2f3714bbd021f482"},
    {"C3 / mirrored / 1 / 2", "bc22bfc1427aa972"},
    {"C3 / mirrored / 1 / 4", "ab07ca21f2f82174"},
    {"C3 / mirrored / 1 / -2147483646", "d48cb0f26487614f"},
    {"C3 / mirrored / 1 / -2147483644", "6519d84c29ca810d"},
    {"C3 / bent / 0 / 1", "ea7dabd357fb9d5a"},
    {"C3 / bent / 0 / 2", "65f7af40ab20bf0a"},
    {"C3 / bent / 0 / 4", "6f5da8dadcc44fa1"},
    {"C3 / bent / 0 / -2147483646", "4126f163c424a99c"},
    {"C3 / bent / 0 / -2147483644", "604ad900a0c99466"},
    {"C3 / bent / 1 / 1", "ea7dabd357fb9d5a"},
    {"C3 / bent / 1 / 2", "65f7af40ab20bf0a"},
    {"C3 / bent / 1 / 4", "6f5da8dadcc44fa1"},
    {"C3 / bent / 1 / -2147483646", "4126f163c424a99c"},
    {"C3 / bent / 1 / -2147483644", "604ad900a0c99466"},
    {"AC4 / turned 30 / 1 / 1", "617bd3a2d07a8b6d"},
    {"AC4 / turned 30 / 1 / 2", "e05bc40ba5e34c42"},
    {"AC4 / turned 30 / 1 / 4", "dc6795b2a384776a"},
    {"AC4 / turned 30 / 1 / -2147483646", "09bc9a89e1e035ba"},
    {"AC4 / turned 30 / 1 / -2147483644", "84763d1f41472bdb"},
    {"AC4 / turned 30 / 2 / 1", "617bd3a2d07a8b6d"},
    {"AC4 / turned 30 / 2 / 2", "e05bc40ba5e34c42"},
    {"AC4 / turned 30 / 2 / 4", "dc6795b2a384776a"},
    {"AC4 / turned 30 / 2 / -2147483646", "09bc9a89e1e035ba"},
    {"AC4 / turned 30 / 2 / -2147483644", "84763d1f41472bdb"},
    {"AC4 / turned -71 and enlarged 1.7 / 1 / 1", "45c823d95a689004"},
    {"AC4 / turned -71 and enlarged 1.7 / 1 / 2", "074321499bcbbac0"},
    {"AC4 / turned -71 and enlarged 1.7 / 1 / 4", "983350b5bd916478"},
    {"AC4 / turned -71 and enlarged 1.7 / 1 / -2147483646", "bbb2c669d376dd32"},
    {"AC4 / turned -71 and enlarged 1.7 / 1 / -2147483644", "66d76fe9d6c5d05b"},
    {"AC4 / turned -71 and enlarged 1.7 / 2 / 1", "45c823d95a689004"},
    {"AC4 / turned -71 and enlarged 1.7 / 2 / 2", "074321499bcbbac0"},
    {"AC4 / turned -71 and enlarged 1.7 / 2 / 4", "983350b5bd916478"},
    {"AC4 / turned -71 and enlarged 1.7 / 2 / -2147483646", "bbb2c669d376dd32"},
    {"AC4 / turned -71 and enlarged 1.7 / 2 / -2147483644", "66d76fe9d6c5d05b"},
    {"AC4 / turned 200 and shrunk 0.6 / 1 / 1", "7c86a0f7e0839065"},
    {"AC4 / turned 200 and shrunk 0.6 / 1 / 2", "92ddeb6ac32cc78e"},
    {"AC4 / turned 200 and shrunk 0.6 / 1 / 4", "3dcb737e2ca039f0"},
    {"AC4 / turned 200 and shrunk 0.6 / 1 / -2147483646", "25db5848837b5808"},
    {"AC4 / turned 200 and shrunk 0.6 / 1 / -2147483644", "1ad2978b8bc34c24"},
    {"AC4 / turned 200 and shrunk 0.6 / 2 / 1", "7c86a0f7e0839065"},
    {"AC4 / turned 200 and shrunk 0.6 / 2 / 2", "92ddeb6ac32cc78e"},
    {"AC4 / turned 200 and shrunk 0.6 / 2 / 4", "3dcb737e2ca039f0"},
    {"AC4 / turned 200 and shrunk 0.6 / 2 / -2147483646", "25db5848837b5808"},
    {"AC4 / turned 200 and shrunk 0.6 / 2 / -2147483644", "1ad2978b8bc34c24"},
    {"AC4 / region turned 12, enlarged 3.1 past the destination / 1 / 1", "9fafca25df1b6e14"},
    {"AC4 / region turned 12, enlarged 3.1 past the destination / 1 / 2", "b7baae5e3e0d0a49"},
    {"AC4 / region turned 12, enlarged 3.1 past the destination / 1 / 4", "f103e410fd9c462d"},
    {"AC4 / region turned 12, enlarged 3.1 past the destination / 1 / -2147483646", "3a6ad740c70ae83f"},
    {"AC4 / region turned 12, enlarged 3.1 past the destination / 1 / -2147483644", "5529e3860a737a15"},
    {"AC4 / region turned 12, enlarged 3.1 past the destination / 2 / 1", "9fafca25df1b6e14"},
    {"AC4 / region turned 12, enlarged 3.1 past the destination / 2 / 2", "b7baae5e3e0d0a49"},
    {"AC4 / region turned 12, enlarged 3.1 past the destination / 2 / 4", "f103e410fd9c462d"},
    {"AC4 / region turned 12, enlarged 3.1 past the destination / 2 / -2147483646", "3a6ad740c70ae83f"},
    {"AC4 / region turned 12, enlarged 3.1 past the destination / 2 / -2147483644", "5529e3860a737a15"},
    {"AC4 / mirrored / 1 / 1", "2fa00f5ef88c1ec8"},
    {"AC4 / mirrored / 1 / 2", "d1e3a75a31e27a00"},
    {"AC4 / mirrored / 1 / 4", "a4fe3287a016ceb4"},
    {"AC4 / mirrored / 1 / -2147483646", "910eefd020b2aaf9"},
    {"AC4 / mirrored / 1 / -2147483644", "483a30b19728cfd5"},
    {"AC4 / bent / 1 / 1", "5aa13c836f858ea6"},
    {"AC4 / bent / 1 / 2", "c0b6f4bfdc1980e4"},
    {"AC4 / bent / 1 / 4", "ded55408d165cfb7"},
    {"AC4 / bent / 1 / -2147483646", "b4abd74868b9eada"},
    {"AC4 / bent / 1 / -2147483644", "b9f8e6eb3709c898"},
    {"C4 / turned 30 / 0 / 1", "903608ada56fbbe6"},
    {"C4 / turned 30 / 0 / 2", "cb90e348be390a7b"},
    {"C4 / turned 30 / 0 / 4", "6dc0ee7fe2a9cfa7"},
    {"C4 / turned 30 / 0 / -2147483646", "55dd150d89e083df"},
    {"C4 / turned 30 / 0 / -2147483644", "acca61689679619c"},
    {"C4 / turned 30 / 1 / 1", "903608ada56fbbe6"},
    {"C4 / turned 30 / 1 / 2", "cb90e348be390a7b"},
    {"C4 / turned 30 / 1 / 4", "6dc0ee7fe2a9cfa7"},
    {"C4 / turned 30 / 1 / -2147483646", "55dd150d89e083df"},
    {"C4 / turned 30 / 1 / -2147483644", "acca61689679619c"},
    {"C4 / turned 30 / 2 / 1", "903608ada56fbbe6"},
    {"C4 / turned 30 / 2 / 2", "cb90e348be390a7b"},
    {"C4 / turned 30 / 2 / 4", "6dc0ee7fe2a9cfa7"},
    {"C4 / turned 30 / 2 / -2147483646", "55dd150d89e083df"},
    {"C4 / turned 30 / 2 / -2147483644", "acca61689679619c"},
    {"C4 / turned -71 and enlarged 1.7 / 0 / 1", "d1d34f147ae82f4b"},
    {"C4 / turned -71 and enlarged 1.7 / 0 / 2", "13c0fb02430ffbf7"},
    {"C4 / turned -71 and enlarged 1.7 / 0 / 4", "b93fd0166ad9fc6f"},
    {"C4 / turned -71 and enlarged 1.7 / 0 / -2147483646", "286bbca36fe8ada9"},
    {"C4 / turned -71 and enlarged 1.7 / 0 / -2147483644", "beb19b4c06e66895"},
    {"C4 / turned -71 and enlarged 1.7 / 1 / 1", "d1d34f147ae82f4b"},
    {"C4 / turned -71 and enlarged 1.7 / 1 / 2", "13c0fb02430ffbf7"},
    {"C4 / turned -71 and enlarged 1.7 / 1 / 4", "b93fd0166ad9fc6f"},
    {"C4 / turned -71 and enlarged 1.7 / 1 / -2147483646", "286bbca36fe8ada9"},
    {"C4 / turned -71 and enlarged 1.7 / 1 / -2147483644", "beb19b4c06e66895"},
    {"C4 / turned -71 and enlarged 1.7 / 2 / 1", "d1d34f147ae82f4b"},
    {"C4 / turned -71 and enlarged 1.7 / 2 / 2", "13c0fb02430ffbf7"},
    {"C4 / turned -71 and enlarged 1.7 / 2 / 4", "b93fd0166ad9fc6f"},
    {"C4 / turned -71 and enlarged 1.7 / 2 / -2147483646", "286bbca36fe8ada9"},
    {"C4 / turned -71 and enlarged 1.7 / 2 / -2147483644", "beb19b4c06e66895"},
    {"C4 / turned 200 and shrunk 0.6 / 0 / 1", "3242d08e08bd5cf2"},
    {"C4 / turned 200 and shrunk 0.6 / 0 / 2", "2b7940002ed266a3"},
    {"C4 / turned 200 and shrunk 0.6 / 0 / 4", "869676af5e9f7b10"},
    {"C4 / turned 200 and shrunk 0.6 / 0 / -2147483646", "f95e7dacb60e3fed"},
    {"C4 / turned 200 and shrunk 0.6 / 0 / -2147483644", "67bb349573a65a78"},
    {"C4 / turned 200 and shrunk 0.6 / 1 / 1", "3242d08e08bd5cf2"},
    {"C4 / turned 200 and shrunk 0.6 / 1 / 2", "2b7940002ed266a3"},
    {"C4 / turned 200 and shrunk 0.6 / 1 / 4", "869676af5e9f7b10"},
    {"C4 / turned 200 and shrunk 0.6 / 1 / -2147483646", "f95e7dacb60e3fed"},
    {"C4 / turned 200 and shrunk 0.6 / 1 / -2147483644", "67bb349573a65a78"},
    {"C4 / turned 200 and shrunk 0.6 / 2 / 1", "3242d08e08bd5cf2"},
    {"C4 / turned 200 and shrunk 0.6 / 2 / 2", "2b7940002ed266a3"},
    {"C4 / turned 200 and shrunk 0.6 / 2 / 4", "869676af5e9f7b10"},
    {"C4 / turned 200 and shrunk 0.6 / 2 / -2147483646", "f95e7dacb60e3fed"},
    {"C4 / turned 200 and shrunk 0.6 / 2 / -2147483644", "67bb349573a65a78"},
    {"C4 / region turned 12, enlarged 3.1 past the destination / 0 / 1", "49492c1144983b85"},
    {"C4 / region turned 12, enlarged 3.1 past the destination / 0 / 2", "d2ccaf6a722f726c"},
    {"C4 / region turned 12, enlarged 3.1 past the destination / 0 / 4", "df4bc754fdf5576d"},
    {"C4 / region turned 12, enlarged 3.1 past the destination / 0 / -2147483646", "891f93797206d0bc"},
    {"C4 / region turned 12, enlarged 3.1 past the destination / 0 / -2147483644", "b2802bb759054066"},
    {"C4 / region turned 12, enlarged 3.1 past the destination / 1 / 1", "49492c1144983b85"},
    {"C4 / region turned 12, enlarged 3.1 past the destination / 1 / 2", "d2ccaf6a722f726c"},
    {"C4 / region turned 12, enlarged 3.1 past the destination / 1 / 4", "df4bc754fdf5576d"},
    {"C4 / region turned 12, enlarged 3.1 past the destination / 1 / -2147483646", "891f93797206d0bc"},
    {"C4 / region turned 12, enlarged 3.1 past the destination / 1 / -2147483644", "b2802bb759054066"},
    {"C4 / region turned 12, enlarged 3.1 past the destination / 2 / 1", "49492c1144983b85"},
    {"C4 / region turned 12, enlarged 3.1 past the destination / 2 / 2", "d2ccaf6a722f726c"},
    {"C4 / region turned 12, enlarged 3.1 past the destination / 2 / 4", "df4bc754fdf5576d"},
    {"C4 / region turned 12, enlarged 3.1 past the destination / 2 / -2147483646", "891f93797206d0bc"},
    {"C4 / region turned 12, enlarged 3.1 past the destination / 2 / -2147483644", "b2802bb759054066"},
    {"C4 / mirrored / 0 / 1", "a8e86427c275e99f"},
    {"C4 / mirrored / 0 / 2", "3208728bab5f2612"},
    {"C4 / mirrored / 0 / 4", "991d1d636a71c2a1"},
    {"C4 / mirrored / 0 / -2147483646", "1819b22b9ad85101"},
    {"C4 / mirrored / 0 / -2147483644", "a22134c90476f0a5"},
    {"C4 / mirrored / 1 / 1", "a8e86427c275e99f"},
    {"C4 / mirrored / 1 / 2", "3208728bab5f2612"},
    {"C4 / mirrored / 1 / 4", "991d1d636a71c2a1"},
    {"C4 / mirrored / 1 / -2147483646", "1819b22b9ad85101"},
    {"C4 / mirrored / 1 / -2147483644", "a22134c90476f0a5"},
    {"C4 / bent / 0 / 1", "176e7553c103466a"},
    {"C4 / bent / 0 / 2", "646736b3859babf8"},
    {"C4 / bent / 0 / 4", "c9299901e92bd372"},
    {"C4 / bent / 0 / -2147483646", "1d886cc3beba304c"},
    {"C4 / bent / 0 / -2147483644", "6a1ad1e3a1184b97"},
    {"C4 / bent / 1 / 1", "176e7553c103466a"},
    {"C4 / bent / 1 / 2", "646736b3859babf8"},
    {"C4 / bent / 1 / 4", "c9299901e92bd372"},
    {"C4 / bent / 1 / -2147483646", "1d886cc3beba304c"},
    {"C4 / bent / 1 / -2147483644", "6a1ad1e3a1184b97"},
    {"AC4 / enlarged 10 times / 1 / -2147483644", "111b79aded15e2b6"},
    {"AC4 / enlarged 10 times / 1 / -2147483646", "9939a2bc4754bc36"},
    {"AC4 / enlarged 10 times / 1 / 1", "56152312f9313a98"},
    {"AC4 / enlarged 10 times / 1 / 2", "9939a2bc4754bc36"},
    {"AC4 / enlarged 10 times / 1 / 4", "111b79aded15e2b6"},
    {"AC4 / enlarged 10 times / 2 / -2147483644", "111b79aded15e2b6"},
    {"AC4 / enlarged 10 times / 2 / -2147483646", "9939a2bc4754bc36"},
    {"AC4 / enlarged 10 times / 2 / 1", "56152312f9313a98"},
    {"AC4 / enlarged 10 times / 2 / 2", "9939a2bc4754bc36"},
    {"AC4 / enlarged 10 times / 2 / 4", "111b79aded15e2b6"},
    {"AC4 / enlarged 5 times, turned 90 / 1 / -2147483644", "a6d81cfb44bb6d3a"},
    {"AC4 / enlarged 5 times, turned 90 / 1 / -2147483646", "a5178c309c3370a0"},
    {"AC4 / enlarged 5 times, turned 90 / 1 / 1", "1c90043244ee6bb7"},
    {"AC4 / enlarged 5 times, turned 90 / 1 / 2", "a5178c309c3370a0"},
    {"AC4 / enlarged 5 times, turned 90 / 1 / 4", "a6d81cfb44bb6d3a"},
    {"AC4 / enlarged 5 times, turned 90 / 2 / -2147483644", "a6d81cfb44bb6d3a"},
    {"AC4 / enlarged 5 times, turned 90 / 2 / -2147483646", "a5178c309c3370a0"},
    {"AC4 / enlarged 5 times, turned 90 / 2 / 1", "1c90043244ee6bb7"},
    {"AC4 / enlarged 5 times, turned 90 / 2 / 2", "a5178c309c3370a0"},
    {"AC4 / enlarged 5 times, turned 90 / 2 / 4", "a6d81cfb44bb6d3a"},
    {"AC4 / shrunk to 0.9 and enlarged 2.5 / 1 / -2147483644", "a37b50bd65d5b6b9"},
    {"AC4 / shrunk to 0.9 and enlarged 2.5 / 1 / -2147483646", "42ec767cde342e2f"},
    {"AC4 / shrunk to 0.9 and enlarged 2.5 / 1 / 1", "5ace29815679baf6"},
    {"AC4 / shrunk to 0.9 and enlarged 2.5 / 1 / 2", "42ec767cde342e2f"},
    {"AC4 / shrunk to 0.9 and enlarged 2.5 / 1 / 4", "a37b50bd65d5b6b9"},
    {"AC4 / shrunk to 0.9 and enlarged 2.5 / 2 / -2147483644", "a37b50bd65d5b6b9"},
    {"AC4 / shrunk to 0.9 and enlarged 2.5 / 2 / -2147483646", "42ec767cde342e2f"},
    {"AC4 / shrunk to 0.9 and enlarged 2.5 / 2 / 1", "5ace29815679baf6"},
    {"AC4 / shrunk to 0.9 and enlarged 2.5 / 2 / 2", "42ec767cde342e2f"},
    {"AC4 / shrunk to 0.9 and enlarged 2.5 / 2 / 4", "a37b50bd65d5b6b9"},
    {"C3 / enlarged 10 times / 0 / -2147483644", "d2e47da0023afdc2"},
    {"C3 / enlarged 10 times / 0 / -2147483646", "eb3ad22106be3a7c"},
    {"C3 / enlarged 10 times / 0 / 1", "2005630b3ef69768"},
    {"C3 / enlarged 10 times / 0 / 2", "eb3ad22106be3a7c"},
    {"C3 / enlarged 10 times / 0 / 4", "d2e47da0023afdc2"},
    {"C3 / enlarged 10 times / 1 / -2147483644", "d2e47da0023afdc2"},
    {"C3 / enlarged 10 times / 1 / -2147483646", "eb3ad22106be3a7c"},
    {"C3 / enlarged 10 times / 1 / 1", "2005630b3ef69768"},
    {"C3 / enlarged 10 times / 1 / 2", "eb3ad22106be3a7c"},
    {"C3 / enlarged 10 times / 1 / 4", "d2e47da0023afdc2"},
    {"C3 / enlarged 10 times / 2 / -2147483644", "d2e47da0023afdc2"},
    {"C3 / enlarged 10 times / 2 / -2147483646", "eb3ad22106be3a7c"},
    {"C3 / enlarged 10 times / 2 / 1", "2005630b3ef69768"},
    {"C3 / enlarged 10 times / 2 / 2", "eb3ad22106be3a7c"},
    {"C3 / enlarged 10 times / 2 / 4", "d2e47da0023afdc2"},
    {"C3 / enlarged 5 times, turned 90 / 0 / -2147483644", "6677c5d9f4cb2d5c"},
    {"C3 / enlarged 5 times, turned 90 / 0 / -2147483646", "2ee1d90ef58684c0"},
    {"C3 / enlarged 5 times, turned 90 / 0 / 1", "e7fb09b5ccf6a1c1"},
    {"C3 / enlarged 5 times, turned 90 / 0 / 2", "2ee1d90ef58684c0"},
    {"C3 / enlarged 5 times, turned 90 / 0 / 4", "6677c5d9f4cb2d5c"},
    {"C3 / enlarged 5 times, turned 90 / 1 / -2147483644", "6677c5d9f4cb2d5c"},
    {"C3 / enlarged 5 times, turned 90 / 1 / -2147483646", "2ee1d90ef58684c0"},
    {"C3 / enlarged 5 times, turned 90 / 1 / 1", "e7fb09b5ccf6a1c1"},
    {"C3 / enlarged 5 times, turned 90 / 1 / 2", "2ee1d90ef58684c0"},
    {"C3 / enlarged 5 times, turned 90 / 1 / 4", "6677c5d9f4cb2d5c"},
    {"C3 / enlarged 5 times, turned 90 / 2 / -2147483644", "6677c5d9f4cb2d5c"},
    {"C3 / enlarged 5 times, turned 90 / 2 / -2147483646", "2ee1d90ef58684c0"},
    {"C3 / enlarged 5 times, turned 90 / 2 / 1", "e7fb09b5ccf6a1c1"},
    {"C3 / enlarged 5 times, turned 90 / 2 / 2", "2ee1d90ef58684c0"},
    {"C3 / enlarged 5 times, turned 90 / 2 / 4", "6677c5d9f4cb2d5c"},
    {"C3 / shrunk to 0.9 and enlarged 2.5 / 0 / -2147483644", "c969b8174e658767"},
    {"C3 / shrunk to 0.9 and enlarged 2.5 / 0 / -2147483646", "b60a3d85d4415543"},
    {"C3 / shrunk to 0.9 and enlarged 2.5 / 0 / 1", "afd78f1060980d9a"},
    {"C3 / shrunk to 0.9 and enlarged 2.5 / 0 / 2", "b60a3d85d4415543"},
    {"C3 / shrunk to 0.9 and enlarged 2.5 / 0 / 4", "c969b8174e658767"},
    {"C3 / shrunk to 0.9 and enlarged 2.5 / 1 / -2147483644", "c969b8174e658767"},
    {"C3 / shrunk to 0.9 and enlarged 2.5 / 1 / -2147483646", "b60a3d85d4415543"},
    {"C3 / shrunk to 0.9 and enlarged 2.5 / 1 / 1", "afd78f1060980d9a"},
    {"C3 / shrunk to 0.9 and enlarged 2.5 / 1 / 2", "b60a3d85d4415543"},
    {"C3 / shrunk to 0.9 and enlarged 2.5 / 1 / 4", "c969b8174e658767"},
    {"C3 / shrunk to 0.9 and enlarged 2.5 / 2 / -2147483644", "c969b8174e658767"},
    {"C3 / shrunk to 0.9 and enlarged 2.5 / 2 / -2147483646", "b60a3d85d4415543"},
    {"C3 / shrunk to 0.9 and enlarged 2.5 / 2 / 1", "afd78f1060980d9a"},
    {"C3 / shrunk to 0.9 and enlarged 2.5 / 2 / 2", "b60a3d85d4415543"},
    {"C3 / shrunk to 0.9 and enlarged 2.5 / 2 / 4", "c969b8174e658767"},
    {"C4 / enlarged 10 times / 0 / -2147483644", "023646776f6d460b"},
    {"C4 / enlarged 10 times / 0 / -2147483646", "0c8e0fe0b7e7a7b8"},
    {"C4 / enlarged 10 times / 0 / 1", "141982828d503247"},
    {"C4 / enlarged 10 times / 0 / 2", "0c8e0fe0b7e7a7b8"},
    {"C4 / enlarged 10 times / 0 / 4", "023646776f6d460b"},
    {"C4 / enlarged 10 times / 1 / -2147483644", "023646776f6d460b"},
    {"C4 / enlarged 10 times / 1 / -2147483646", "0c8e0fe0b7e7a7b8"},
    {"C4 / enlarged 10 times / 1 / 1", "141982828d503247"},
    {"C4 / enlarged 10 times / 1 / 2", "0c8e0fe0b7e7a7b8"},
    {"C4 / enlarged 10 times / 1 / 4", "023646776f6d460b"},
    {"C4 / enlarged 10 times / 2 / -2147483644", "023646776f6d460b"},
    {"C4 / enlarged 10 times / 2 / -2147483646", "0c8e0fe0b7e7a7b8"},
    {"C4 / enlarged 10 times / 2 / 1", "141982828d503247"},
    {"C4 / enlarged 10 times / 2 / 2", "0c8e0fe0b7e7a7b8"},
    {"C4 / enlarged 10 times / 2 / 4", "023646776f6d460b"},
    {"C4 / enlarged 5 times, turned 90 / 0 / -2147483644", "cd8dce65167fb683"},
    {"C4 / enlarged 5 times, turned 90 / 0 / -2147483646", "c3c4909698494c0d"},
    {"C4 / enlarged 5 times, turned 90 / 0 / 1", "89668c9a70b4c19a"},
    {"C4 / enlarged 5 times, turned 90 / 0 / 2", "c3c4909698494c0d"},
    {"C4 / enlarged 5 times, turned 90 / 0 / 4", "cd8dce65167fb683"},
    {"C4 / enlarged 5 times, turned 90 / 1 / -2147483644", "cd8dce65167fb683"},
    {"C4 / enlarged 5 times, turned 90 / 1 / -2147483646", "c3c4909698494c0d"},
    {"C4 / enlarged 5 times, turned 90 / 1 / 1", "89668c9a70b4c19a"},
    {"C4 / enlarged 5 times, turned 90 / 1 / 2", "c3c4909698494c0d"},
    {"C4 / enlarged 5 times, turned 90 / 1 / 4", "cd8dce65167fb683"},
    {"C4 / enlarged 5 times, turned 90 / 2 / -2147483644", "cd8dce65167fb683"},
    {"C4 / enlarged 5 times, turned 90 / 2 / -2147483646", "c3c4909698494c0d"},
    {"C4 / enlarged 5 times, turned 90 / 2 / 1", "89668c9a70b4c19a"},
    {"C4 / enlarged 5 times, turned 90 / 2 / 2", "c3c4909698494c0d"},
    {"C4 / enlarged 5 times, turned 90 / 2 / 4", "cd8dce65167fb683"},
    {"C4 / shrunk to 0.9 and enlarged 2.5 / 0 / -2147483644", "02340b40230258a7"},
    {"C4 / shrunk to 0.9 and enlarged 2.5 / 0 / -2147483646", "d55ddb8a0caeff45"},
    {"C4 / shrunk to 0.9 and enlarged 2.5 / 0 / 1", "3d5d41bb602f1b10"},
    {"C4 / shrunk to 0.9 and enlarged 2.5 / 0 / 2", "d55ddb8a0caeff45"},
    {"C4 / shrunk to 0.9 and enlarged 2.5 / 0 / 4", "02340b40230258a7"},
    {"C4 / shrunk to 0.9 and enlarged 2.5 / 1 / -2147483644", "02340b40230258a7"},
    {"C4 / shrunk to 0.9 and enlarged 2.5 / 1 / -2147483646", "d55ddb8a0caeff45"},
    {"C4 / shrunk to 0.9 and enlarged 2.5 / 1 / 1", "3d5d41bb602f1b10"},
    {"C4 / shrunk to 0.9 and enlarged 2.5 / 1 / 2", "d55ddb8a0caeff45"},
    {"C4 / shrunk to 0.9 and enlarged 2.5 / 1 / 4", "02340b40230258a7"},
    {"C4 / shrunk to 0.9 and enlarged 2.5 / 2 / -2147483644", "02340b40230258a7"},
    {"C4 / shrunk to 0.9 and enlarged 2.5 / 2 / -2147483646", "d55ddb8a0caeff45"},
    {"C4 / shrunk to 0.9 and enlarged 2.5 / 2 / 1", "3d5d41bb602f1b10"},
    {"C4 / shrunk to 0.9 and enlarged 2.5 / 2 / 2", "d55ddb8a0caeff45"},
    {"C4 / shrunk to 0.9 and enlarged 2.5 / 2 / 4", "02340b40230258a7"},
};

// Puts the widest samplers back when a test ends, whatever it did.
struct WarpFingerprint : ::testing::Test {
    ~WarpFingerprint() override {
        img_dettaglio::ImgCampioni8uAVX2(true);
        img_dettaglio::ImgCampioni8uAVX512(true);
    }
};

void ConfrontaImpronte(const char* insieme) {
    SCOPED_TRACE(insieme);
    std::vector<std::string> diverse;
    for (const Formato& f : kFormati) {
        const Picture s = Foto(61, 47, f.campioni);
        for (const Mappa& m : kMappe) {
            CoefficientiBilineari c;
            ASSERT_EQ(ImgCoeffBilineari(m.rx, m.ry, m.rw, m.rh, m.quad, c), kImgOk) << m.nome;
            const bool parallelogramma = std::fabs(c.c[0]) + std::fabs(c.c[4]) < 1e-9;
            for (int driver = 0; driver < (parallelogramma ? 3 : 2); ++driver)
                for (ModoInterpolazione modo :
                     {kImgVicino, kImgLineare, kImgCubico, kImgLineare | kImgBordiMorbidi,
                      kImgCubico | kImgBordiMorbidi}) {
                    Picture d(90, 80, f.campioni, 5);
                    // Driver 0: the front end (it picks the driver), 1: the bilinear driver, 2: the
                    // affine driver on the parallelogram's own coefficients.
                    StatoImg stato;
                    if (driver == 0) {
                        const auto warp = f.campioni == 3 ? ImgWarpBilineare24 : ImgWarpBilineare32;
                        if (f.codice == ImgCodiceCanali(kImgLayoutAC4, kImgCampione8u)) continue;
                        stato = warp(s.dati.data(), s.w, s.h, s.passo, m.rx, m.ry, m.rw, m.rh, d.dati.data(),
                                     d.passo, 1, 2, 88, 77, c, modo);
                    } else if (driver == 1) {
                        stato = ImgWarpBilineareROI(s.dati.data(), s.w, s.h, s.passo, m.rx, m.ry, m.rw, m.rh,
                                                    d.dati.data(), d.passo, 1, 2, 88, 77, f.codice, c, modo);
                    } else {
                        const CoefficientiAffini a{{c.c[1], c.c[2], c.c[3], c.c[5], c.c[6], c.c[7]}};
                        stato = ImgWarpAffineROI(s.dati.data(), s.w, s.h, s.passo, m.rx, m.ry, m.rw, m.rh,
                                                 d.dati.data(), d.passo, 1, 2, 88, 77, f.codice, a, modo);
                    }
                    ASSERT_EQ(stato, kImgOk);
                    const std::string chiave = std::string(f.nome) + " / " + m.nome + " / " +
                                               std::to_string(driver) + " / " + std::to_string(modo);
                    const auto atteso = kAttese.find(chiave);
                    const std::string avuto = Esadecimale(Impronta(d));
                    if (atteso == kAttese.end() || atteso->second != avuto)
                        diverse.push_back("    {\"" + chiave + "\", \"" + avuto + "\"},");
                }
        }
    }
    std::string elenco;
    for (const std::string& riga : diverse)
        elenco += riga + "\n";
    EXPECT_TRUE(diverse.empty()) << diverse.size() << " results differ:\n" << elenco;
}

// With the base instruction set, with AVX2 and with AVX-512, each where the processor has it.
TEST_F(WarpFingerprint, EightBitWarpsKeepEveryPixelOfThePerPixelSampler) {
    img_dettaglio::ImgCampioni8uAVX2(false);
    ConfrontaImpronte("base instruction set");
    img_dettaglio::ImgCampioni8uAVX512(false);
    if (img_dettaglio::ImgCampioni8uAVX2(true))
        ConfrontaImpronte("AVX2");
    else
        std::printf("AVX2 not available here: only the base instruction set was compared\n");
    if (img_dettaglio::ImgCampioni8uAVX512(true))
        ConfrontaImpronte("AVX-512");
    else
        std::printf("AVX-512 not available here: it was not compared\n");
}

} // namespace
