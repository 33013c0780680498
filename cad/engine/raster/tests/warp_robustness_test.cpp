// The drivers on hostile requests: wild, infinite, not-a-number and nearly degenerate
// coefficients, regions outside the images, tiny images. Whatever the status, nothing outside the
// destination region is written and (under the sanitizers, with images allocated without any
// slack) nothing outside the source image is read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "cad/engine/raster/img_warp.h"
#include "cad/engine/raster/img_warp_roi.h"
#include "warp_test_images.h"

namespace warp_robustness_test {

namespace {

using warp_test::Immagine;

// Runs the bilinear and affine region drivers on seeded random requests and checks what they leave
// untouched, not the colours they draw. A round builds one source, one destination geometry and
// one coefficient set, then hands the same request to both drivers, each with a fresh destination
// and a copy taken before the call. The returned status must be one of the accepted values, and it
// decides which pixels have to match that copy. All draws share one generator, so adding or
// reordering a draw changes the later ones.
bool StatoNoto(StatoImg s) {
    switch (s) {
    case kImgOk:
    case kImgErrDimensione:
    case kImgErrCoefficienti:
    case kImgErrRegionePiccola:
    case kImgFuoriSorgente:
    case kImgFuoriDestinazione:
        return true;
    default:
        return false;
    }
}

TEST(WarpRobustness, WildRequestsNeverWriteOutsideTheDestinationRegion) {
    std::mt19937 rng(20261214);
    auto intero = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    auto reale = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const double speciali[] = {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               1e300,
                               -1e300,
                               1e-300,
                               1e12,
                               -1e12,
                               0.0};
    // Counts successes over both drivers, at most 6000; without it the test would pass even if
    // every request were refused.
    int disegnati = 0;
    for (int giro = 0; giro < 3000; ++giro) {
        const CodiceCanali codice = ImgCodiceCanali(intero(0, 5), intero(0, 2));
        const int modi[] = {kImgVicino, kImgLineare, kImgCubico};
        ModoInterpolazione modo = modi[intero(0, 2)];
        if (intero(0, 1)) modo |= kImgBordiMorbidi;
        const int sw = intero(1, 9), sh = intero(1, 9);
        Immagine s(codice, sw, sh, 0);
        s.Riempi(giro);
        // The region may start one past the last column or row, and its size goes up to 12 while
        // the source has at most 9, so a request can lie partly or wholly off the image.
        const int rx = intero(0, sw), ry = intero(0, sh);
        const int rw = intero(1, 12), rh = intero(1, 12);
        const int dw = intero(1, 14), dh = intero(1, 14);
        const int dx = intero(0, 4), dy = intero(0, 4);
        // The region fits inside the destination, with a margin to check around it: dx 2, dw 5 and
        // 1 extra column give a width of 8, where columns 0, 1 and 7 must stay unchanged.
        const int larghezzaDest = dx + dw + intero(0, 3), altezzaDest = dy + dh + intero(0, 3);

        CoefficientiBilineari c{};
        switch (intero(0, 3)) {
        case 0: { // a random quadrangle, convex or not, over the destination
            Quadrangolo q;
            for (auto& p : q.p)
                p = {reale(-5, dw + 10), reale(-5, dh + 10)};
            // A refused quadrangle is replaced by plain coefficients, 1 in slots 1 and 6, so the
            // round still goes on to the drivers.
            if (ImgCoeffBilineari(rx, ry, std::max(rw, 2), std::max(rh, 2), q, c) != kImgOk)
                c = {{0, 1, 0, 0, 0, 0, 1, 0}};
            break;
        }
        case 1: // nearly degenerate: a sliver
        {
            const double a = reale(-3, dw + 3), b = reale(-3, dh + 3);
            // The corners span about 2e-9 in height against a length of 1 to 20, so the area is
            // almost nothing.
            const Quadrangolo q{
                {{a, b}, {a + reale(1, 20), b + 1e-9}, {a + reale(1, 20), b + 2e-9 + 1e-12}, {a, b + 1e-9}}};
            if (ImgCoeffBilineari(rx, ry, std::max(rw, 2), std::max(rh, 2), q, c) != kImgOk)
                c = {{0, 1, 0, 0, 0, 0, 1, 0}};
            break;
        }
        case 2: // random coefficients
            for (double& v : c.c)
                v = reale(-4, 4);
            break;
        default: // special values
            for (double& v : c.c)
                v = intero(0, 2) ? reale(-3, 3) : speciali[intero(0, 8)];
            break;
        }
        if (intero(0, 2) == 0) c.c[0] = c.c[4] = 0; // the affine path through the front end

        for (int driver = 0; driver < 2; ++driver) {
            Immagine d(codice, larghezzaDest, altezzaDest, 0);
            const Immagine pulita(d);
            StatoImg stato;
            if (driver == 0) {
                stato = ImgWarpBilineareROI(s.ptr(), sw, sh, s.passo(), rx, ry, rw, rh, d.ptr(), d.passo(),
                                            dx, dy, dw, dh, codice, c, modo);
            } else {
                const CoefficientiAffini a{{c.c[1], c.c[2], c.c[3], c.c[5], c.c[6], c.c[7]}};
                stato = ImgWarpAffineROI(s.ptr(), sw, sh, s.passo(), rx, ry, rw, rh, d.ptr(), d.passo(), dx,
                                         dy, dw, dh, codice, a, modo);
            }
            ASSERT_TRUE(StatoNoto(stato)) << stato;
            if (stato == kImgOk) ++disegnati;
            for (int y = 0; y < d.h(); ++y)
                for (int x = 0; x < d.w(); ++x) {
                    const bool inRegione = x >= dx && x < dx + dw && y >= dy && y < dy + dh;
                    // After any status but kImgOk the region itself must be unchanged too. After a
                    // success its pixels are skipped, as their colours are not predicted here.
                    if (!inRegione || stato != kImgOk) {
                        ASSERT_TRUE(d.PixelUguale(pulita, x, y))
                            << "round " << giro << " at " << x << "," << y;
                    }
                }
        }
    }
    EXPECT_GT(disegnati, 200); // the rounds do reach the kernels
}

} // namespace

} // namespace warp_robustness_test
