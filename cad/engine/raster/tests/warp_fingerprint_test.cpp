// The 8-bit three- and four-sample warps pixel for pixel: a photograph-like picture turned,
// enlarged, shrunk and bent through both drivers with every sampling, each result compared by a
// fingerprint of the whole destination with the one the straightforward per-pixel sampler gave.
// Any change in rounding, in the order of the arithmetic or in the border rules shows up here,
// however small.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "cad/engine/raster/img_sampling.h"
#include "cad/engine/raster/img_sampling_8u.h"
#include "cad/engine/raster/img_sampling_8u_singola.h"
#include "cad/engine/raster/img_warp.h"
#include "cad/engine/raster/img_warp_roi.h"

namespace warp_fingerprint_test {

namespace {

// An interleaved 8-bit picture that owns its bytes, all zero at first. passo is the distance in
// bytes from one row to the next, the pixels plus scarto spare bytes. The member order matters:
// passo stands before dati, so it is already set when dati takes its size from it. With 90 x 80
// pixels of three samples and scarto 5, passo is 275 and dati holds 22000 bytes.
struct Picture {
    int w, h, campioni, passo;
    std::vector<uint8_t> dati;

    // scarto is in bytes, not pixels. The spare bytes belong to dati, so whatever goes over dati
    // as a whole, such as Impronta, takes them in as well.
    Picture(int w_, int h_, int campioni_, int scarto)
        : w(w_), h(h_), campioni(campioni_), passo(w_ * campioni_ + scarto),
          dati(size_t(passo) * size_t(h_), 0) {}
    // The address of the first sample of a pixel, with no check of the range: the caller keeps 0
    // <= x < w and 0 <= y < h. In a picture 61 wide with three samples and no padding, x = 2, y =
    // 1 gives byte 183 + 6 = 189. The row offset is computed in size_t, so it doesn't overflow an
    // int.
    uint8_t* Pixel(int x, int y) { return &dati[size_t(y) * passo + size_t(x) * campioni]; }
};

// Turns a counter into scattered bits with shifts and multiplications that wrap modulo 2^32, so
// the result is the same on every platform and in every run. Each step can be undone (the
// multipliers are odd), so different inputs give different outputs; 0 stays 0. The pictures and
// the positions below are built on it: another constant here changes the source pixels and with
// them the fingerprints in kAttese.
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
    // The whole picture is a function of its size and sample count alone, with no state carried
    // from call to call. That is what lets the expected fingerprints be constants.
    Picture p(w, h, campioni, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The position as a fraction of the width and height, both from 0 up to but not
            // including 1, so the gradients stretch with the picture and its size changes every
            // pixel.
            const double u = double(x) / w, v = double(y) / h;
            // One 32-bit value per pixel serves all its channels, a byte for each. The rows start
            // 7919 apart in the counter, so no two pixels share a value as long as the picture is
            // narrower than that.
            const uint32_t grana = Mescola(uint32_t(y) * 7919u + uint32_t(x));
            // Four channel values are worked out whatever the format; with three samples the last
            // is left unused, so the first three channels are the same in C3, AC4 and C4.
            double c[4] = {80 + 120 * v + 40 * std::sin(9 * u), 130 + 50 * std::cos(7 * u - 5 * v),
                           200 - 150 * u * v, 60 + 120 * u};
            // The integer divisions cut the picture into blocks of 9 x 13 pixels, and about one
            // block in five is repainted in its first two channels. The block at the top left has
            // 0 + 0 = 0 and is one of them; the next to the right has 1 and is not. The grain is
            // added after this, so the blocks still vary where they aren't clamped.
            if ((x / 9 + y / 13) % 5 == 0) c[0] = 255, c[1] = 5; // hard edges at full range
            for (int k = 0; k < campioni; ++k) {
                // Byte k of the grain mapped from 0..255 to -0.5..0.5, which makes the noise of
                // the next line at most 15 levels either way.
                const double n = double((grana >> (8 * k)) & 0xff) / 255.0 - 0.5;
                const double val = c[k] + 30 * n;
                // The clamp has to come before the conversion, because turning a double outside
                // 0..255 into uint8_t is undefined. In a hard-edged block channel 1 can reach 5 -
                // 15 = -10, which becomes 0, and channel 0 can reach 255 + 15 = 270, which becomes
                // 255. In between the fraction is dropped, not rounded: 127.9 gives 127.
                p.Pixel(x, y)[k] = uint8_t(val < 0 ? 0 : (val > 255 ? 255 : val));
            }
        }
    return p;
}

// The 64-bit FNV-1a hash: each byte is mixed in by exclusive or, then the state is multiplied
// modulo 2^64, so the position of a byte counts as well as its value. It runs over the row padding
// and the pixels outside the drawn region too, so a stray write there shows up like a wrong pixel.
uint64_t Impronta(const Picture& p) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (uint8_t b : p.dati)
        h = (h ^ b) * 0x100000001b3ULL;
    return h;
}

// Always 16 digits, with leading zeros kept, since the result is compared as text with entries
// such as "0b5a7f8835051e8e". The buffer has one more place for the terminator. The cast is needed
// because uint64_t is unsigned long on some platforms, while the format asks for unsigned long
// long.
std::string Esadecimale(uint64_t v) {
    char testo[17];
    std::snprintf(testo, sizeof testo, "%016llx", static_cast<unsigned long long>(v));
    return testo;
}

// The corners of a rectangle with half sides lx and ly, scaled, turned by gradi and centred on
// (cx, cy). With rows counted downwards a positive angle turns clockwise. Half sides of 30 and 23
// span 60 x 46, the distance between the first and last pixels of a 61 x 47 source. For the first
// map, with a = 30 degrees, corner 0 is x = 44.5 - 30 * 0.866 + 23 * 0.5 = 30.02 and y = 39.5 - 30
// * 0.5 - 23 * 0.866 = 4.58.
Quadrangolo Ruotato(double cx, double cy, double lx, double ly, double gradi, double scala) {
    const double a = gradi * M_PI / 180.0;
    const double c = std::cos(a) * scala, s = std::sin(a) * scala;
    // The corners go round the rectangle: (-,-), (+,-), (+,+), (-,+). The quadrangles written out
    // by hand in the tables follow the same sequence, so a turn or a mirroring lies in where
    // corner 0 and its followers are placed.
    const double xs[4] = {-lx, lx, lx, -lx}, ys[4] = {-ly, -ly, ly, ly};
    Quadrangolo q;
    for (int k = 0; k < 4; ++k)
        q.p[k] = {cx + xs[k] * c - ys[k] * s, cy + xs[k] * s + ys[k] * c};
    return q;
}

// One placement of the source. nome is not just a label: it forms the middle of the key into
// kAttese, so a renamed map no longer finds its fingerprints.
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

// One pixel format under test. nome begins the keys of kAttese, campioni is the number of bytes
// per pixel of both source and destination, and codice is what the drivers are given.
struct Formato {
    const char* nome;
    int campioni;
    CodiceCanali codice;
};
// AC4 and C4 both have four samples per pixel, so campioni can't tell them apart; code that has to
// treat them differently compares codice.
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
    // A destructor and not a last step of each test, because a failed ASSERT returns from the test
    // early and the switches outlive it: without this the next test would start with whatever
    // samplers the last one left on. The results are ignored, as a set the processor lacks is no
    // failure here.
    ~WarpFingerprint() override {
        img_dettaglio::ImgCampioni8uAVX2(true);
        img_dettaglio::ImgCampioni8uAVX512(true);
        img_dettaglio::ImgCampioni8uSingola(true);
    }
};

// Draws every format, map, driver and mode with the samplers now switched on and looks each result
// up in kAttese. Differences are gathered and reported together at the end, so one run shows the
// whole extent of a change. It must return void because of the ASSERTs in it, and these leave just
// this function: the caller goes on with its next sampler set.
void ConfrontaImpronte(const char* insieme) {
    // Adds the name of the sampler set to each failure below, since the keys of kAttese don't
    // contain it: every set has to give the same fingerprints.
    SCOPED_TRACE(insieme);
    std::vector<std::string> diverse;
    for (const Formato& f : kFormati) {
        const Picture s = Foto(61, 47, f.campioni);
        for (const Mappa& m : kMappe) {
            CoefficientiBilineari c;
            ASSERT_EQ(ImgCoeffBilineari(m.rx, m.ry, m.rw, m.rh, m.quad, c), kImgOk) << m.nome;
            // c[0] and c[4] are the two coefficients that an affine map has no place for; when
            // both vanish the quadrangle is a parallelogram and the affine driver can draw it too.
            // The tolerance allows for what rounding leaves in them. The turned and the upright
            // maps pass this test, while "mirrored" and "bent" don't and stop at driver 1, as
            // their entries in kAttese show.
            const bool parallelogramma = std::fabs(c.c[0]) + std::fabs(c.c[4]) < 1e-9;
            for (int driver = 0; driver < (parallelogramma ? 3 : 2); ++driver)
                for (ModoInterpolazione modo :
                     {kImgVicino, kImgLineare, kImgCubico, kImgLineare | kImgBordiMorbidi,
                      kImgCubico | kImgBordiMorbidi}) {
                    // A fresh zeroed destination for each draw, with five spare bytes per row.
                    // What the warp doesn't touch stays 0 and enters the fingerprint, so a change
                    // in which border pixels are drawn counts, and so does a write beyond the end
                    // of a row.
                    Picture d(90, 80, f.campioni, 5);
                    // Driver 0: the front end (it picks the driver), 1: the bilinear driver, 2: the
                    // affine driver on the parallelogram's own coefficients.
                    StatoImg stato;
                    // The three drivers get the same source, region and destination rectangle, and
                    // for one format, map and mode kAttese holds the same fingerprint whichever of
                    // them drew it. The driver number is in the key so that a difference points to
                    // the path that caused it.
                    if (driver == 0) {
                        const auto warp = f.campioni == 3 ? ImgWarpBilineare24 : ImgWarpBilineare32;
                        // The front end takes no format code, so with four samples an AC4 call
                        // would be the very same as the C4 one. AC4 is therefore left out here,
                        // and kAttese has no AC4 entries for driver 0.
                        if (f.codice == ImgCodiceCanali(kImgLayoutAC4, kImgCampione8u)) continue;
                        stato = warp(s.dati.data(), s.w, s.h, s.passo, m.rx, m.ry, m.rw, m.rh, d.dati.data(),
                                     d.passo, 1, 2, 88, 77, c, modo);
                    } else if (driver == 1) {
                        stato = ImgWarpBilineareROI(s.dati.data(), s.w, s.h, s.passo, m.rx, m.ry, m.rw, m.rh,
                                                    d.dati.data(), d.passo, 1, 2, 88, 77, f.codice, c, modo);
                    } else {
                        // The six coefficients that remain without c[0] and c[4], three for each
                        // source coordinate, in their original order. They are passed on as
                        // computed, not derived again from the corners, so both drivers start from
                        // identical numbers.
                        const CoefficientiAffini a{{c.c[1], c.c[2], c.c[3], c.c[5], c.c[6], c.c[7]}};
                        stato = ImgWarpAffineROI(s.dati.data(), s.w, s.h, s.passo, m.rx, m.ry, m.rw, m.rh,
                                                 d.dati.data(), d.passo, 1, 2, 88, 77, f.codice, a, modo);
                    }
                    // A call that is refused ends this sampler set at once, before the list of
                    // differences is printed; there is no picture worth comparing in that case.
                    ASSERT_EQ(stato, kImgOk);
                    // Has to be spelt exactly as in the table, for instance "C3 / turned 30 / 0 /
                    // 1". The mode is written as a signed number: kImgLineare is 2, and together
                    // with kImgBordiMorbidi, which sets the top bit, it becomes -2147483646.
                    const std::string chiave = std::string(f.nome) + " / " + m.nome + " / " +
                                               std::to_string(driver) + " / " + std::to_string(modo);
                    const auto atteso = kAttese.find(chiave);
                    const std::string avuto = Esadecimale(Impronta(d));
                    // A key that isn't in the table counts as a difference too, so a newly added
                    // map or format fails until its entries exist. The line built here has the
                    // form of a table entry, with the fingerprint just obtained.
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
    // The switches are global and hold until changed, so their order decides what is compared. The
    // base run turns off just the AVX2 switch and counts on that to hold back the wider samplers
    // too.
    img_dettaglio::ImgCampioni8uAVX2(false);
    ConfrontaImpronte("base instruction set");
    // Must come before AVX2 is switched on again; otherwise the run named AVX2 could be drawn by
    // the AVX-512 samplers on a processor that has both.
    img_dettaglio::ImgCampioni8uAVX512(false);
    // The switch returns whether the set can now be used. Where it can't, a note is printed and
    // the test still passes, so a machine without the instructions doesn't fail.
    if (img_dettaglio::ImgCampioni8uAVX2(true))
        ConfrontaImpronte("AVX2");
    else
        std::printf("AVX2 not available here: only the base instruction set was compared\n");
    // Added on top of AVX2, which stays on, as the widest set is meant to run in normal use.
    if (img_dettaglio::ImgCampioni8uAVX512(true))
        ConfrontaImpronte("AVX-512");
    else
        std::printf("AVX-512 not available here: it was not compared\n");
}

// Runs compara once for each set of cubic row samplers the processor can run: the base
// instruction set, AVX2 and AVX-512 each summing in double precision, and the single-precision
// AVX2 and AVX-512 samplers.
void OgniCampionatoreCubico(void (*compara)(const char*)) {
    using namespace img_dettaglio;
    // Single precision goes off first, so that the runs named by their instruction set alone use
    // the double-precision sums. The comparison is handed in as a plain function pointer, so that
    // it can be the fingerprints or the chosen positions under exactly the same series of
    // settings.
    ImgCampioni8uSingola(false);
    ImgCampioni8uAVX2(false);
    compara("base instruction set");
    // Off before AVX2 comes back, so that the next comparison really meets the AVX2 samplers and
    // not the wider ones.
    ImgCampioni8uAVX512(false);
    // The steps after this one add to AVX2, so without it there is nothing further to run and the
    // function ends here.
    if (!ImgCampioni8uAVX2(true)) {
        std::printf("AVX2 not available here: only the base instruction set was compared\n");
        return;
    }
    compara("AVX2");
    // Leaves AVX-512 off, so this run meets the AVX2 form of the single-precision sampler. A false
    // result means that the processor can't run it, here for want of FMA.
    if (ImgCampioni8uSingola(true))
        compara("AVX2 in single precision");
    else
        std::printf("AVX2 with FMA not available here: single precision was not compared\n");
    // Off again before AVX-512 comes on: the next run is the double-precision one, and single
    // precision gets its own run after it.
    ImgCampioni8uSingola(false);
    if (ImgCampioni8uAVX512(true)) compara("AVX-512");
    // The order in the condition matters: single precision is switched on first, and then
    // ImgCampioni8uSingolaAVX512 is asked whether its AVX-512 form is available. It needs more of
    // the AVX-512 extensions than the foundation, so a processor may run the double-precision set
    // and still skip this one.
    if (ImgCampioni8uSingola(true) && ImgCampioni8uSingolaAVX512())
        compara("AVX-512 in single precision");
    else
        std::printf("AVX-512 F/BW/VL/DQ not available here: single precision was not compared on it\n");
}

TEST_F(WarpFingerprint, EveryCubicSamplerKeepsEveryPixelOfThePerPixelSampler) {
    // The table is the same one as for the double-precision sets, so the single-precision samplers
    // have to reach the same bytes, not merely close ones. ConfrontaImpronte goes through the
    // nearest and linear modes as well, so they are drawn again under each setting.
    OgniCampionatoreCubico(ConfrontaImpronte);
}

// ---------------------------------------------------------------------------------------------
// The cubic row samplers against the per-pixel rule at chosen positions: where the rule's sum
// lies next to a rounding edge, where a window overshoots the sample range, where the rule holds
// the window at a border, and where a position is not a number or lies far off.

// 0 / 255 squares of two pixels, each channel in its own phase, so that windows overshoot both
// ends of the sample range.
Picture Scacchiera(int w, int h, int campioni) {
    // Integer division makes the two-pixel squares. At the top left channels 0, 1, 2 are 0, 255, 0
    // and two pixels to the right they are 255, 0, 255. Cubic weights are partly negative, so
    // between such squares the weighted sum falls below 0 or rises above 255, and the final clamp
    // is put to work in both directions at one position.
    Picture p(w, h, campioni, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < campioni; ++k)
                p.Pixel(x, y)[k] = ((x / 2 + y / 2 + k) % 2) ? 255 : 0;
    return p;
}

// The destination bytes of the positions, by the row sampler in use (rows of 1, 2, ... 13 pixels
// in turn, so that every short last group is met) or pixel by pixel by the rule.
template <int L>
std::vector<uint8_t> CampionaCubica(const Picture& p, const std::vector<double>& xs,
                                    const std::vector<double>& ys, bool righe) {
    using namespace img_dettaglio;
    const Sorgente<uint8_t, L> s(p.dati.data(), p.passo);
    // The filling makes untouched bytes visible: where one way of sampling writes a byte, such as
    // the fourth of an AC4 pixel, and the other leaves it alone, the two results differ unless the
    // written value happens to be the same.
    std::vector<uint8_t> uscita(xs.size() * size_t(p.campioni), 0xa5);
    // The output is one long row with the pixel of position k at index k, so both ways of sampling
    // can be compared position by position.
    const RigaDestinazione<uint8_t, L> d(uscita.data());
    const int32_t n = int32_t(xs.size());
    if (righe) {
        // The comma order matters: k moves on by the length just done, and then the length grows.
        // The groups start at 0, 1, 3, 6, 10 and so on; after 13 comes 13 % 13 + 1 = 1 again, 91
        // positions per round. Changing the length first would skip positions.
        for (int32_t k = 0, lunghezza = 1; k < n; k += lunghezza, lunghezza = lunghezza % 13 + 1) {
            // The last group is cut to what is left: five positions go as 1, 2 and 2.
            const int32_t m = std::min(lunghezza, n - k);
            // The coordinates are handed over from position k on, while the destination stays the
            // whole row and gets k as its starting pixel. The last two arguments are the highest
            // valid column and row, 60 and 46 for a 61 x 47 picture, not the size.
            CampionaRiga<uint8_t, L, kImgCubico>(s, d, k, xs.data() + k, ys.data() + k, m, p.w - 1, p.h - 1);
        }
    } else {
        // The reference path: one call per position, so no result can depend on its neighbours in
        // a group.
        for (int32_t k = 0; k < n; ++k)
            Campiona<uint8_t, L, kImgCubico>(s, d, k, xs[k], ys[k], p.w - 1, p.h - 1);
    }
    return uscita;
}

// Goes from the format known at run time to the sampler template, whose layout has to be fixed at
// compile time. righe chooses between the row sampler and the per-pixel rule.
std::vector<uint8_t> Cubica(const Formato& f, const Picture& p, const std::vector<double>& xs,
                            const std::vector<double>& ys, bool righe) {
    if (f.campioni == 3) return CampionaCubica<kImgLayoutC3>(p, xs, ys, righe);
    // With three samples dealt with, codice has to decide, as AC4 and C4 have the same pixel size.
    if (f.codice == ImgCodiceCanali(kImgLayoutAC4, kImgCampione8u))
        return CampionaCubica<kImgLayoutAC4>(p, xs, ys, righe);
    return CampionaCubica<kImgLayoutC4>(p, xs, ys, righe);
}

// Two parallel lists: entry k of both is one position. Adding through Aggiungi keeps them equally
// long, which CampionaCubica relies on, as it takes the count from xs and reads ys at the same
// indices.
struct Posizioni {
    std::vector<double> xs, ys;
    void Aggiungi(double x, double y) {
        xs.push_back(x);
        ys.push_back(y);
    }
};

// Positions around each place where the rule's byte changes as the fraction of one axis moves
// through 0 .. 1 in a window (wx, wy), the other fraction held: the floats on either side of the
// change found by halving, and their neighbours. The rule's sum lies there within a few
// millionths of a rounding edge.
void BordiDiArrotondamento(const Formato& f, const Picture& p, int wx, int wy, float altra, bool lungoX,
                           Posizioni& pos) {
    // The fraction t is counted from the second pixel of the four-pixel window, hence the 1.0:
    // with wx = 5 and t = 0.25 the position is x = 6.25, and the window covers columns 5 to 8.
    // lungoX says which axis moves; the other keeps altra.
    auto posizione = [&](float t) {
        return lungoX ? std::pair{wx + 1.0 + double(t), wy + 1.0 + double(altra)}
                      : std::pair{wx + 1.0 + double(altra), wy + 1.0 + double(t)};
    };
    // Asks the per-pixel rule and not the row sampler, so the edges are found independently of
    // what is being tested. All samples of the pixel are returned together, and a change in any
    // channel counts as an edge.
    auto byte = [&](float t) {
        const auto [x, y] = posizione(t);
        return Cubica(f, p, {x}, {y}, false);
    };
    // The range 0..1 is searched in 48 steps. A step is followed up when the bytes at its two ends
    // differ, and then leads to one edge even if it holds several.
    constexpr int kPassi = 48;
    for (int i = 0; i < kPassi; ++i) {
        float a = float(i) / kPassi, b = float(i + 1) / kPassi;
        const std::vector<uint8_t> inizio = byte(a);
        if (byte(b) == inizio) continue;
        // Halving with a fixed rule: the bytes at a equal inizio, those at b don't. It goes on
        // until no float lies between a and b, so the two are the neighbours on either side of the
        // change.
        while (std::nextafter(a, 2.0f) < b) {
            // When a and b are few floats apart the midpoint can round to one of them, and the
            // interval would stop shrinking. The float just above a is taken then; the loop
            // condition guarantees that it is still below b, so every turn makes progress and the
            // loop ends.
            const float mezzo = a + (b - a) / 2;
            const float c = mezzo > a && mezzo < b ? mezzo : std::nextafter(a, 2.0f);
            (byte(c) == inizio ? a : b) = c;
        }
        // Steps back 12 floats and then takes 25 in a row: the 12 before a, a itself, b as the
        // next one, and 11 beyond it. For an edge close to 0 or 1 some of these fall outside the
        // window's range and are left out by the test below.
        float t = a;
        for (int j = 0; j < 12; ++j)
            t = std::nextafter(t, -1.0f);
        for (int j = 0; j < 25; ++j, t = std::nextafter(t, 2.0f))
            if (t >= 0.0f && t <= 1.0f) {
                const auto [x, y] = posizione(t);
                pos.Aggiungi(x, y);
            }
    }
}

// Window starts spread over the inside of the picture.
void FinestreInterne(const Formato& f, const Picture& p, Posizioni& pos) {
    for (int j = 0; j < 6; ++j) {
        // A fixed series of scattered numbers, so a failure comes back at the same windows in the
        // next run.
        const uint32_t caso = Mescola(uint32_t(j) * 2654435761u + 17u);
        // Column and row come from different bits of the same number. For 61 x 47, wx runs over
        // 1..56 and wy over 1..42. Even with the fraction at 1, where the window moves on by one
        // pixel, it ends at most at 56 + 4 = 60 and 42 + 4 = 46, the last column and row, so no
        // border rule comes into play. The picture must be more than 5 pixels wide and high.
        const int wx = 1 + int(caso % uint32_t(p.w - 5)), wy = 1 + int((caso >> 16) % uint32_t(p.h - 5));
        for (float altra : {0.0f, 0.3f, 0.5f, 0.77f}) {
            BordiDiArrotondamento(f, p, wx, wy, altra, true, pos);
            BordiDiArrotondamento(f, p, wx, wy, altra, false, pos);
        }
    }
}

// Positions on halves and quarters of a pixel over the whole picture (an enlargement by two and
// four): there the rule's sums often land on a half exactly, which single-precision weights miss
// by a little.
void QuartiDiPixel(const Formato&, const Picture& p, Posizioni& pos) {
    // Rows go in quarters and columns in halves, short of the last pixel: for 61 x 47, y runs from
    // 0 to 45.75 and x from 0 to 59.5, 184 * 120 = 22080 positions. Halves and quarters are exact
    // in binary, so no error of the coordinates blurs the ties.
    for (int Y = 0; Y < 4 * (p.h - 1); ++Y)
        for (int X = 0; X < 2 * (p.w - 1); ++X)
            pos.Aggiungi(X / 2.0, Y / 4.0);
}

// Random positions across the picture and a little past its borders, as a folding map gives them.
void Sparse(const Formato&, const Picture& p, Posizioni& pos) {
    for (uint32_t k = 0; k < 40000; ++k) {
        // Odd counters for x and even ones for y, so no number of the series is used twice.
        const uint32_t a = Mescola(2 * k + 1), b = Mescola(2 * k + 2);
        // Dividing by 2^32 gives a fraction from 0 up to but not including 1. For a picture 61
        // wide x runs from -2 to just under 62, two pixels past the last column, 60, on the far
        // side as well; y does the same about the rows.
        pos.Aggiungi(-2.0 + (p.w + 3.0) * (a / 4294967296.0), -2.0 + (p.h + 3.0) * (b / 4294967296.0));
    }
}

// Coordinates whose window the rule holds at a border, that are not numbers or lie far off, each
// between inside positions so that groups mix both kinds.
void BordiEFuori(const Formato&, const Picture& p, Posizioni& pos) {
    // The last column and row, not the size: the special values at the far border are measured
    // from them.
    const double W = p.w - 1, H = p.h - 1;
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    // The same 22 values for either axis, ultimo being its last pixel. Those a hair below a whole
    // number test how the whole part is taken: with ultimo = 60, 58.99999995 belongs to pixel 58,
    // but a float can't tell it from 59. The far ones exceed a 32-bit integer (3e9, -1e12) or even
    // the float range (1e300), where a careless conversion would give a meaningless index.
    auto speciali = [nan, inf](double ultimo) {
        return std::vector<double>{-1e12,
                                   -3.25,
                                   -0.5,
                                   -1e-9,
                                   0.0,
                                   0.3,
                                   1.0 - 2e-7,
                                   1.0 - 5e-8,
                                   1.0,
                                   ultimo - 2.0 - 5e-8,
                                   ultimo - 2.0,
                                   ultimo - 1.5,
                                   ultimo - 1.0 - 5e-8,
                                   ultimo - 1.0,
                                   ultimo - 0.3,
                                   ultimo,
                                   ultimo + 0.7,
                                   3e9,
                                   1e300,
                                   nan,
                                   inf,
                                   -inf};
    };
    const std::vector<double> sx = speciali(W), sy = speciali(H);
    // Every special x meets every special y, 22 * 22 = 484 pairs with four positions each, 1936 in
    // all.
    for (double x : sx)
        for (double y : sy) {
            pos.Aggiungi(x, y);
            // An ordinary inside position, (30.31, 23.62) for 61 x 47, followed by two where just
            // one axis is special. So a sampler that treats the axes separately is tested on each,
            // and the lanes next to an odd one have to stay right.
            pos.Aggiungi(W / 2 + 0.31, H / 2 + 0.62);
            pos.Aggiungi(x, H / 3 + 0.45);
            pos.Aggiungi(W / 3 + 0.55, y);
        }
}

// A picture and a way of choosing positions on it. The function pointers need a common signature,
// which is why some of the position makers take a format they don't use.
struct CasoCubico {
    const char* nome;
    Picture (*immagine)(int w, int h, int campioni);
    void (*posizioni)(const Formato&, const Picture&, Posizioni&);
};

// Both pictures serve for the first three kinds of position; the border and wild ones are taken on
// the photograph alone. Every case runs with each format, so a sampler set meets 7 * 3 = 21
// comparisons.
const CasoCubico kCasiCubici[] = {
    {"photograph, next to rounding edges", Foto, FinestreInterne},
    {"checkerboard, next to rounding edges", Scacchiera, FinestreInterne},
    {"photograph on quarters of a pixel", Foto, QuartiDiPixel},
    {"checkerboard on quarters of a pixel", Scacchiera, QuartiDiPixel},
    {"photograph at random positions", Foto, Sparse},
    {"checkerboard at random positions", Scacchiera, Sparse},
    {"photograph at held, wild and missing positions", Foto, BordiEFuori},
};

// Compares the row sampler now switched on with the per-pixel rule, computed anew at the same
// positions, so unlike the fingerprints it needs no stored results and can name the exact position
// that differs.
void ConfrontaCubica(const char* insieme) {
    SCOPED_TRACE(insieme);
    for (const CasoCubico& caso : kCasiCubici)
        for (const Formato& f : kFormati) {
            SCOPED_TRACE(std::string(caso.nome) + " / " + f.nome);
            const Picture p = caso.immagine(61, 47, f.campioni);
            Posizioni pos;
            caso.posizioni(f, p, pos);
            // Without positions the comparison would pass having tested nothing. That is possible
            // in principle, since BordiDiArrotondamento adds some just where it finds a change.
            ASSERT_FALSE(pos.xs.empty());
            // The expected bytes and, below, the tested ones come from the same lists in the same
            // order, so one index serves both.
            const std::vector<uint8_t> regola = Cubica(f, p, pos.xs, pos.ys, false);
            const std::vector<uint8_t> righe = Cubica(f, p, pos.xs, pos.ys, true);
            std::string diverse;
            int quante = 0;
            for (size_t k = 0; k < pos.xs.size(); ++k) {
                const size_t b = k * size_t(f.campioni);
                // Compares all samples of the pixel, the fourth included, while the message below
                // prints the first three.
                if (std::equal(&regola[b], &regola[b] + f.campioni, &righe[b])) continue;
                // The count goes on for every differing pixel, but just the first eight are
                // described, so a sampler that is wrong everywhere doesn't flood the log.
                if (++quante > 8) continue;
                char riga[160];
                // Seventeen significant digits are enough to restore a double exactly, so a
                // printed position can be used to repeat the failure. That matters here, where
                // neighbouring floats give different bytes.
                std::snprintf(riga, sizeof riga, "  (%.17g, %.17g): rule %d %d %d, sampler %d %d %d\n",
                              pos.xs[k], pos.ys[k], regola[b], regola[b + 1], regola[b + 2], righe[b],
                              righe[b + 1], righe[b + 2]);
                diverse += riga;
            }
            EXPECT_EQ(quante, 0) << "pixels differ from the rule, the first:\n" << diverse;
        }
}

// Every cubic row sampler the processor can run, at the positions above.
TEST_F(WarpFingerprint, CubicRowSamplersMatchTheRuleAtEdgesBordersAndWildPositions) {
    OgniCampionatoreCubico(ConfrontaCubica);
}

// ---------------------------------------------------------------------------------------------
// Wide pictures: rows that run through many strips and blocks of rows of the tile samplers, tiles
// whose source patch is turned into floats and tiles whose patch is too large for it (shrunk,
// bent), next to tiles at the source's borders. The widest cubic samplers must leave every byte
// of the destination, inside and outside the quadrangle, as the base instruction set's.
TEST_F(WarpFingerprint, WideCubicWarpsMatchTheBaseSamplerByteForByte) {
    using namespace img_dettaglio;
    // These maps take the whole source, so no region is needed. Their half sides of 159.5 and 99.5
    // span the 319 x 199 between the first and last pixels of the 320 x 200 picture.
    struct Caso {
        const char* nome;
        Quadrangolo quad;
    };
    const Caso casi[] = {
        {"turned 30", Ruotato(181.3, 122.6, 159.5, 99.5, 30, 1.0)},
        {"turned 200 and shrunk 0.3", Ruotato(178.2, 119.4, 159.5, 99.5, 200, 0.3)},
        {"turned -71 and enlarged 1.9", Ruotato(182.7, 121.1, 159.5, 99.5, -71, 1.9)},
        {"turned 89.5 past the destination", Ruotato(150.1, 101.9, 159.5, 99.5, 89.5, 1.2)},
        {"bent", Quadrangolo{{{10.2, 4.6}, {350.4, 30.9}, {300.3, 236.8}, {3.1, 200.2}}}},
    };
    for (const Formato& f : kFormati) {
        const Picture s = Foto(320, 200, f.campioni);
        for (const Caso& c : casi) {
            SCOPED_TRACE(std::string(f.nome) + " / " + c.nome);
            CoefficientiBilineari coeff;
            ASSERT_EQ(ImgCoeffBilineari(0, 0, s.w, s.h, c.quad, coeff), kImgOk);
            // Draws the current map with whatever samplers are switched on at the moment of the
            // call, which is how the same lambda gives both the expected and the tested bytes. The
            // check inside is an EXPECT because an ASSERT would need a function returning void.
            auto disegna = [&] {
                Picture d(360, 240, f.campioni, 7);
                // A value other than 0 over everything, including the seven spare bytes at each
                // row's end, so that a stray write of zeros would show as well. The rectangle
                // drawn is the full 360 x 240.
                std::fill(d.dati.begin(), d.dati.end(), uint8_t(0x5a));
                EXPECT_EQ(ImgWarpBilineareROI(s.dati.data(), s.w, s.h, s.passo, 0, 0, s.w, s.h, d.dati.data(),
                                              d.passo, 0, 0, d.w, d.h, f.codice, coeff, kImgCubico),
                          kImgOk);
                return d.dati;
            };
            // Single precision and AVX2 are off for the reference picture, which has to be drawn
            // before the widest samplers are switched on below.
            ImgCampioni8uSingola(false);
            ImgCampioni8uAVX2(false);
            const std::vector<uint8_t> attesi = disegna();
            // Unlike in OgniCampionatoreCubico the results aren't looked at: the test takes the
            // widest set that the processor offers, and where it has none it compares the base
            // samplers with themselves.
            ImgCampioni8uAVX2(true);
            ImgCampioni8uAVX512(true);
            ImgCampioni8uSingola(true);
            const std::vector<uint8_t> avuti = disegna();
            ASSERT_EQ(avuti.size(), attesi.size());
            size_t diversi = 0, primo = 0;
            // Runs from the last byte to the first, so that primo ends up as the lowest differing
            // index; testing before decrementing lets the unsigned k stop at 0. To find the pixel,
            // divide by the row length: in C3 a row has 360 * 3 + 7 = 1087 bytes, so byte 2200 is
            // row 2, offset 26, which is sample 2 of pixel 8.
            for (size_t k = avuti.size(); k-- > 0;)
                if (avuti[k] != attesi[k]) ++diversi, primo = k;
            // An EXPECT, so the other maps and formats are still compared after a difference. With
            // no difference primo stays 0 and the message isn't shown.
            EXPECT_EQ(diversi, 0u) << "first at byte " << primo << ": " << int(avuti[primo]) << " instead of "
                                   << int(attesi[primo]);
        }
    }
}

} // namespace

} // namespace warp_fingerprint_test
