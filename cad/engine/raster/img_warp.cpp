// Front end of the image warp: placement coefficients, the 24- and 32-bit warps, grey.
#include "cad/engine/raster/img_warp.h"

#include <cstddef>

#include "cad/engine/raster/img_map.h"
#include "cad/engine/raster/img_truncate.h"
#include "cad/engine/raster/img_warp_roi.h"

namespace {

// Default grey weights in 4096ths (they sum to 4096).
constexpr int32_t kPesoGrigio0 = 1225;
constexpr int32_t kPesoGrigio1 = 2404;
constexpr int32_t kPesoGrigio2 = 467;

// Hands every argument to a driver unchecked: both drivers test pointers, sizes, steps, mode and
// channel code themselves, so the status returned here is theirs.
StatoImg Warp(CodiceCanali codice, const void* sorgente, int32_t larghezzaSorgente, int32_t altezzaSorgente,
              int32_t passoSorgente, int32_t regioneX, int32_t regioneY, int32_t regioneLarghezza,
              int32_t regioneAltezza, void* destinazione, int32_t passoDestinazione, int32_t destinazioneX,
              int32_t destinazioneY, int32_t destinazioneLarghezza, int32_t destinazioneAltezza,
              const CoefficientiBilineari& coeff, ModoInterpolazione interpolazione) {
    const double* c = coeff.c;
    // The comparison is exact on purpose of the choice alone: a tiny non-zero xy term, or one that
    // is not a number, takes the bilinear driver, and a single non-zero term of the two is enough,
    // since either makes the map non-affine.
    if (c[0] == 0.0 && c[4] == 0.0) {
        // The initialiser is positional, so the order must stay a0..a5 = c1, c2, c3, c5, c6, c7;
        // c0 and c4, both zero here, are the ones dropped.
        const CoefficientiAffini affini{{c[1], c[2], c[3], c[5], c[6], c[7]}};
        return ImgWarpAffineROI(sorgente, larghezzaSorgente, altezzaSorgente, passoSorgente, regioneX,
                                regioneY, regioneLarghezza, regioneAltezza, destinazione, passoDestinazione,
                                destinazioneX, destinazioneY, destinazioneLarghezza, destinazioneAltezza,
                                codice, affini, interpolazione);
    }
    return ImgWarpBilineareROI(sorgente, larghezzaSorgente, altezzaSorgente, passoSorgente, regioneX,
                               regioneY, regioneLarghezza, regioneAltezza, destinazione, passoDestinazione,
                               destinazioneX, destinazioneY, destinazioneLarghezza, destinazioneAltezza,
                               codice, coeff, interpolazione);
}

} // namespace

// Writes coeff only once all checks have passed; on any error status the caller's coefficients
// keep their old values.
StatoImg ImgCoeffBilineari(int32_t x, int32_t y, int32_t larghezza, int32_t altezza, const Quadrangolo& quad,
                           CoefficientiBilineari& coeff) {
    if (x < 0 || y < 0 || larghezza < 1 || altezza < 1) return kImgErrDimensione;
    // A valid quadrangle yields its orientation, 1 or 0. Both are accepted, so mirrored placements
    // work, and only the two negative results are refused.
    const int32_t test = ImgQuadConvesso(quad);
    if (test == kImgQuadNonConvesso || test == kImgQuadDegenere) return kImgErrQuadrangolo;
    const double x0 = x, y0 = y;
    // The sum runs in double because x0 comes first: x = 2147483647 with width 2 gives 2147483648,
    // which int32_t could not hold.
    const double x1 = x0 + larghezza - 1;
    const double y1 = y0 + altezza - 1;
    // Width 1 gives x1 - x0 = 0, and one column cannot land on two different corners; width 2
    // gives 1 and passes.
    if (x1 - x0 < 1.0 || y1 - y0 < 1.0) return kImgErrRegionePiccola;
    // Only the forward map is requested, hence the null inverse, case, sign and orientation.
    // ImgWarpBilineareROI makes the opposite call, with null coefficients, to get the inverse.
    ImgRisolviBilineare(quad, &coeff, nullptr, x0, y0, x1, y1, nullptr, nullptr, nullptr, 1);
    return kImgOk;
}

StatoImg ImgWarpBilineare24(const void* sorgente, int32_t larghezzaSorgente, int32_t altezzaSorgente,
                            int32_t passoSorgente, int32_t regioneX, int32_t regioneY,
                            int32_t regioneLarghezza, int32_t regioneAltezza, void* destinazione,
                            int32_t passoDestinazione, int32_t destinazioneX, int32_t destinazioneY,
                            int32_t destinazioneLarghezza, int32_t destinazioneAltezza,
                            const CoefficientiBilineari& coeff, ModoInterpolazione interpolazione) {
    return Warp(ImgCodiceCanali(kImgLayoutC3, kImgCampione8u), sorgente, larghezzaSorgente, altezzaSorgente,
                passoSorgente, regioneX, regioneY, regioneLarghezza, regioneAltezza, destinazione,
                passoDestinazione, destinazioneX, destinazioneY, destinazioneLarghezza, destinazioneAltezza,
                coeff, interpolazione);
}

StatoImg ImgWarpBilineare32(const void* sorgente, int32_t larghezzaSorgente, int32_t altezzaSorgente,
                            int32_t passoSorgente, int32_t regioneX, int32_t regioneY,
                            int32_t regioneLarghezza, int32_t regioneAltezza, void* destinazione,
                            int32_t passoDestinazione, int32_t destinazioneX, int32_t destinazioneY,
                            int32_t destinazioneLarghezza, int32_t destinazioneAltezza,
                            const CoefficientiBilineari& coeff, ModoInterpolazione interpolazione) {
    // C4 makes the fourth sample an ordinary channel that is warped with the others; AC4 would
    // leave it untouched in the destination.
    return Warp(ImgCodiceCanali(kImgLayoutC4, kImgCampione8u), sorgente, larghezzaSorgente, altezzaSorgente,
                passoSorgente, regioneX, regioneY, regioneLarghezza, regioneAltezza, destinazione,
                passoDestinazione, destinazioneX, destinazioneY, destinazioneLarghezza, destinazioneAltezza,
                coeff, interpolazione);
}

// Reads bytes 0 to 2 of each pixel and then advances by campioniPerPixel, so 4 skips the fourth
// sample. A width of zero or less writes nothing.
void ImgRigaRGBToGray(const uint8_t* sorgente, uint8_t* destinazione, int32_t larghezza, int32_t peso0,
                      int32_t peso1, int32_t peso2, int32_t campioniPerPixel) {
    // Weights that sum to more than 4096, or negative ones, would wrap a byte: the grey is held to
    // 0..255 instead (the default weights never reach either end).
    for (int32_t i = 0; i < larghezza; ++i) {
        // Each weight is widened before multiplying, because caller weights can reach the int32_t
        // limits and a 32-bit product would overflow.
        const int64_t somma =
            int64_t(peso0) * sorgente[0] + int64_t(peso1) * sorgente[1] + int64_t(peso2) * sorgente[2];
        // Dividing by 4096 rounds down: bytes 200, 100, 50 with the default weights sum to 508750
        // and give 124. White stays 255 only because those weights sum to exactly 4096.
        const int64_t grigio = somma >> 12;
        destinazione[i] = static_cast<uint8_t>(grigio < 0 ? 0 : (grigio > 255 ? 255 : grigio));
        sorgente += campioniPerPixel;
    }
}

void ImgRGBToGrayPesi(const void* sorgente, int32_t passoSorgente, void* destinazione,
                      int32_t passoDestinazione, int32_t larghezza, int32_t altezza, const float* pesi,
                      int32_t campioniPerPixel) {
    int32_t w0 = kPesoGrigio0, w1 = kPesoGrigio1, w2 = kPesoGrigio2;
    if (pesi) {
        // Adding 0.5 before truncation rounds a non-negative weight to the nearest 4096th: 0.299
        // becomes 1225. Each weight is rounded alone, so the sum may miss 4096: three thirds give
        // 3 * 1365 = 4095, and white comes out as 254. A weight that is not a number counts as 0.
        w0 = ImgTroncaIntero(double(pesi[0]) * 4096.0 + 0.5);
        w1 = ImgTroncaIntero(double(pesi[1]) * 4096.0 + 0.5);
        w2 = ImgTroncaIntero(double(pesi[2]) * 4096.0 + 0.5);
    }
    // Byte pointers, because both steps are in bytes; any padding after the last pixel of a row is
    // skipped and left unwritten.
    const auto* s = static_cast<const uint8_t*>(sorgente);
    auto* d = static_cast<uint8_t*>(destinazione);
    for (int32_t r = 0; r < altezza; ++r) {
        ImgRigaRGBToGray(s, d, larghezza, w0, w1, w2, campioniPerPixel);
        s += ptrdiff_t(passoSorgente);
        d += ptrdiff_t(passoDestinazione);
    }
}

StatoImg ImgRGBToGray(const void* sorgente, int32_t passoSorgente, void* destinazione,
                      int32_t passoDestinazione, int32_t larghezza, int32_t altezza) {
    // The pointer test comes first, so a null image with a bad size reports -8. ImgRGBToGrayPesi
    // returns no status, which is why the checks sit here.
    if (!sorgente || !destinazione) return kImgErrPuntatore;
    if (larghezza < 1 || altezza < 1) return kImgErrDimensione;
    ImgRGBToGrayPesi(sorgente, passoSorgente, destinazione, passoDestinazione, larghezza, altezza, nullptr,
                     3);
    return kImgOk;
}
