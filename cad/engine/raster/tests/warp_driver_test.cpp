// Warp drivers and front end: statuses, exact reproduction of the source under maps that send
// pixels onto pixels, and every kernel of both driver tables against a straightforward
// reference warp.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cad/engine/raster/img_map.h"
#include "cad/engine/raster/img_warp.h"
#include "cad/engine/raster/img_warp_roi.h"
#include "warp_test_images.h"

namespace warp_driver_test {

namespace {

using warp_test::Immagine;

// The corners belong to the region's top-left, top-right, bottom-right and bottom-left pixels, in
// that order. Listing them the other way round gives a mirrored map.
Quadrangolo Q(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
    return Quadrangolo{{{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}}};
}

// The forward map is X = c0*x*y + c1*x + c2*y + c3, and Y the same with c4 to c7. Dropping c0 and
// c4 keeps the map exact only when both are zero, so callers have to see to that first.
CoefficientiAffini Affini(const CoefficientiBilineari& c) {
    return {{c.c[1], c.c[2], c.c[3], c.c[5], c.c[6], c.c[7]}};
}

std::vector<CodiceCanali> TuttiICodici() {
    std::vector<CodiceCanali> v;
    for (int kind = 0; kind < kImgNumeroCampioni; ++kind)
        for (int layout = 0; layout < kImgNumeroLayout; ++layout)
            v.push_back(ImgCodiceCanali(layout, kind));
    return v;
}

enum class Driver { Bilineare, Affine };

// Lets a test run the same arguments through either driver. The channel code is taken from the
// source, so the destination must have been made with the same one.
StatoImg Warp(Driver driver, const Immagine& s, int rx, int ry, int rw, int rh, Immagine& d, int dx, int dy,
              int dw, int dh, const CoefficientiBilineari& c, ModoInterpolazione modo) {
    if (driver == Driver::Affine)
        return ImgWarpAffineROI(s.ptr(), s.w(), s.h(), s.passo(), rx, ry, rw, rh, d.ptr(), d.passo(), dx, dy,
                                dw, dh, s.codice(), Affini(c), modo);
    return ImgWarpBilineareROI(s.ptr(), s.w(), s.h(), s.passo(), rx, ry, rw, rh, d.ptr(), d.passo(), dx, dy,
                               dw, dh, s.codice(), c, modo);
}

// ---------------------------------------------------------------------------------------------
// Statuses

struct Argomenti {
    // The first ten members are filled by position in the status test, so their order must not
    // change without changing that initialiser.
    const void* src;
    int sw = 16, sh = 12, sp = 0, rx = 0, ry = 0, rw = 16, rh = 12;
    void* dst;
    int dp = 0, dx = 0, dy = 0, dw = 20, dh = 20;
    CodiceCanali codice = ImgCodiceCanali(kImgLayoutC3, kImgCampione8u);
    // X = x + 2 and Y = y + 3: the 16 x 12 source lands on columns 2 to 17 and rows 3 to 14,
    // wholly inside the 20 x 20 destination.
    CoefficientiBilineari c{{0, 1, 0, 2, 0, 0, 1, 3}};
    ModoInterpolazione modo = kImgLineare;
};

// modifica spoils a set of arguments that would succeed as it stands, so a case shows what it
// changes and nothing more. Its lambdas capture nothing and so convert to a plain function
// pointer.
struct CasoStato {
    const char* nome;
    void (*modifica)(Argomenti&);
    StatoImg atteso;
};

TEST(WarpDriver, StatusOfEveryCheckInOrder) {
    Immagine s(ImgCodiceCanali(kImgLayoutC3, kImgCampione8u), 16, 12);
    Immagine d(ImgCodiceCanali(kImgLayoutC3, kImgCampione8u), 20, 20);
    s.Riempi();
    // The cases named "beats" spoil two arguments at once to fix the order of the checks: pointers
    // before sizes, sizes before steps, steps before the mode, the mode before the channel code. A
    // region that starts in the last source column is not outside the source; it is refused as too
    // small because a single column is left.
    const CasoStato casi[] = {
        {"valid", [](Argomenti&) {}, kImgOk},
        {"null source", [](Argomenti& a) { a.src = nullptr; }, kImgErrPuntatore},
        {"null destination", [](Argomenti& a) { a.dst = nullptr; }, kImgErrPuntatore},
        {"null beats size",
         [](Argomenti& a) {
             a.src = nullptr;
             a.sw = 0;
         },
         kImgErrPuntatore},
        {"source width 0", [](Argomenti& a) { a.sw = 0; }, kImgErrDimensione},
        {"source height -1", [](Argomenti& a) { a.sh = -1; }, kImgErrDimensione},
        {"region x -1", [](Argomenti& a) { a.rx = -1; }, kImgErrDimensione},
        {"region y -1", [](Argomenti& a) { a.ry = -1; }, kImgErrDimensione},
        {"region width 0", [](Argomenti& a) { a.rw = 0; }, kImgErrDimensione},
        {"region height 0", [](Argomenti& a) { a.rh = 0; }, kImgErrDimensione},
        {"destination x -1", [](Argomenti& a) { a.dx = -1; }, kImgErrDimensione},
        {"destination y -1", [](Argomenti& a) { a.dy = -1; }, kImgErrDimensione},
        {"destination width 0", [](Argomenti& a) { a.dw = 0; }, kImgErrDimensione},
        {"destination height 0", [](Argomenti& a) { a.dh = 0; }, kImgErrDimensione},
        {"destination end beyond 32 bits",
         [](Argomenti& a) {
             // The end of the region would be 2^31 + 1, which a 32-bit sum can't hold.
             a.dx = INT32_MAX;
             a.dw = 2;
         },
         kImgErrDimensione},
        {"size beats step",
         [](Argomenti& a) {
             a.sw = 0;
             a.sp = 0;
         },
         kImgErrDimensione},
        {"source step 0", [](Argomenti& a) { a.sp = 0; }, kImgErrPasso},
        {"destination step -4", [](Argomenti& a) { a.dp = -4; }, kImgErrPasso},
        {"step beats mode",
         [](Argomenti& a) {
             a.dp = 0;
             a.modo = 3;
         },
         kImgErrPasso},
        {"mode 3", [](Argomenti& a) { a.modo = 3; }, kImgErrModo},
        {"mode 8", [](Argomenti& a) { a.modo = 8; }, kImgErrModo},
        {"mode 0 with smooth edges", [](Argomenti& a) { a.modo = kImgBordiMorbidi; }, kImgErrModo},
        {"mode beats planes",
         [](Argomenti& a) {
             a.modo = 8;
             // A planar code makes src an array of plane pointers, but here it points at pixels.
             // The bad mode must be refused before anything is read through it.
             a.codice = ImgCodiceCanali(kImgLayoutP3, 0);
         },
         kImgErrModo},
        {"layout 6", [](Argomenti& a) { a.codice = 6; }, kImgErrCanali},
        {"layout 7", [](Argomenti& a) { a.codice = 7; }, kImgErrCanali},
        {"sample kind 3", [](Argomenti& a) { a.codice = ImgCodiceCanali(1, 3); }, kImgErrCanali},
        {"negative code", [](Argomenti& a) { a.codice = -1; }, kImgErrCanali},
        {"region at the source width", [](Argomenti& a) { a.rx = 16; }, kImgFuoriSorgente},
        {"region below the source", [](Argomenti& a) { a.ry = 40; }, kImgFuoriSorgente},
        {"region at the last column", [](Argomenti& a) { a.rx = 15; }, kImgErrRegionePiccola},
        {"region one row high", [](Argomenti& a) { a.rh = 1; }, kImgErrRegionePiccola},
        {"source one pixel wide", [](Argomenti& a) { a.sw = 1; }, kImgErrRegionePiccola},
        {"bow-tie map",
         [](Argomenti& a) {
             // X = -0.2xy + x + 2 shrinks the rows on the way down and turns them round after y =
             // 5. The top row runs from 2 to 17 and the bottom row, y = 11, from 2 to -16, so the
             // sides cross.
             a.c = {{-0.2, 1, 0, 2, 0, 0, 1, 3}};
         },
         kImgErrCoefficienti},
        {"zero map",
         [](Argomenti& a) {
             // Sends the whole source to the single point (5, 5).
             a.c = {{0, 0, 0, 5, 0, 0, 0, 5}};
         },
         kImgErrCoefficienti},
        {"outside the destination", [](Argomenti& a) { a.c.c[3] = 200; }, kImgFuoriDestinazione},
        {"outside the destination region",
         [](Argomenti& a) {
             a.dx = 18;
             a.dw = 2;
             // Moves the source to columns -20 to -5, clear of the destination region in columns
             // 18 and 19.
             a.c.c[3] = -20;
         },
         kImgFuoriDestinazione},
    };
    for (const auto& caso : casi) {
        // Built afresh for each case, so one case's change can't leak into the next. The step
        // arguments have to be given here because their default of 0 is refused.
        Argomenti a{s.ptr(), 16, 12, s.passo(), 0, 0, 16, 12, d.ptr(), d.passo()};
        caso.modifica(a);
        // Copied before each call because the valid case really draws into d; the comparison is
        // with the state just before the call.
        Immagine pulita(d);
        const StatoImg stato = ImgWarpBilineareROI(a.src, a.sw, a.sh, a.sp, a.rx, a.ry, a.rw, a.rh, a.dst,
                                                   a.dp, a.dx, a.dy, a.dw, a.dh, a.codice, a.c, a.modo);
        EXPECT_EQ(stato, caso.atteso) << caso.nome;
        if (stato != kImgOk) {
            EXPECT_TRUE(d.Uguale(pulita)) << caso.nome << ": drawn on a refusal";
        }
    }
}

TEST(WarpDriver, AffineRefusesSingularMapsBeforeTheRegionTests) {
    Immagine s(ImgCodiceCanali(kImgLayoutC1, kImgCampione8u), 16, 12);
    Immagine d(ImgCodiceCanali(kImgLayoutC1, kImgCampione8u), 20, 20);
    auto affine = [&](const CoefficientiAffini& c, int rx) {
        return ImgWarpAffineROI(s.ptr(), 16, 12, s.passo(), rx, 0, 16, 12, d.ptr(), d.passo(), 0, 0, 20, 20,
                                s.codice(), c, kImgVicino);
    };
    // The determinant is 1 * 4 - 2 * 2 = 0, so both axes fall on one line.
    EXPECT_EQ(affine({{1, 2, 0, 2, 4, 0}}, 0), kImgErrCoefficienti);
    // Starting at column 16 puts the region outside the source, yet the status still names the
    // map, which fixes the order of the two tests.
    EXPECT_EQ(affine({{1, 2, 0, 2, 4, 0}}, 16), kImgErrCoefficienti); // before the 29 of the region
    // The determinant is now about 4e-11, not zero but still counted as singular. The next line,
    // with about 4e-8, must pass, so the two enclose the limit.
    EXPECT_EQ(affine({{1, 2, 0, 2, 4 * (1 + 1e-11), 0}}, 0), kImgErrCoefficienti);
    EXPECT_EQ(affine({{1, 2, 0, 2, 4 * (1 + 1e-8), 0}}, 0), kImgOk);
    EXPECT_EQ(affine({{0, 0, 0, 0, 0, 0}}, 0), kImgErrCoefficienti);
    EXPECT_EQ(affine({{1, 0, 0, 0, 1, 0}}, 0), kImgOk);
}

TEST(WarpDriver, NullPlanePointerOfAPlanarImageIsRefused) {
    for (int layout : {kImgLayoutP3, kImgLayoutP4}) {
        const CodiceCanali codice = ImgCodiceCanali(layout, kImgCampione16u);
        Immagine s(codice, 8, 8);
        Immagine d(codice, 8, 8);
        const CoefficientiBilineari id{{0, 1, 0, 0, 0, 0, 1, 0}};
        const int piani = layout == kImgLayoutP4 ? 4 : 3;
        // Nulls one plane pointer at a time, first in the source array and then in the destination
        // array, so a driver that tests just the first plane fails.
        for (int k = 0; k < piani; ++k) {
            for (int quale = 0; quale < 2; ++quale) {
                void* ps[4];
                void* pd[4];
                // Works on copies so that the images keep their own pointers. Four are copied even
                // for P3, though only its first three are set to null.
                for (int j = 0; j < 4; ++j) {
                    ps[j] = static_cast<void* const*>(s.ptr())[j];
                    pd[j] = static_cast<void* const*>(d.ptr())[j];
                }
                (quale ? pd : ps)[k] = nullptr;
                EXPECT_EQ(ImgWarpBilineareROI(ps, 8, 8, s.passo(), 0, 0, 8, 8, pd, d.passo(), 0, 0, 8, 8,
                                              codice, id, kImgVicino),
                          kImgErrPuntatore)
                    << layout << " plane " << k;
            }
        }
        // The plane array the caller passed is read, never changed.
        void* pd[4];
        for (int j = 0; j < 4; ++j)
            pd[j] = static_cast<void* const*>(d.ptr())[j];
        // Shifts the image down by 3 rows with smooth edges on. A driver that moved the plane
        // pointers in place, to the first drawn row for example, would be caught by the comparison
        // below.
        const CoefficientiBilineari giu{{0, 1, 0, 0, 0, 0, 1, 3}};
        ASSERT_EQ(ImgWarpBilineareROI(s.ptr(), 8, 8, s.passo(), 0, 0, 8, 8, pd, d.passo(), 0, 0, 8, 8, codice,
                                      giu, kImgLineare | kImgBordiMorbidi),
                  kImgOk);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(pd[j], static_cast<void* const*>(d.ptr())[j]);
    }
}

// Cubic sampling needs four neighbours in each direction and this source has three columns. The
// result must equal the linear one pixel for pixel, not just come close.
TEST(WarpDriver, CubicOnASourceNarrowerThanFourIsLinear) {
    const CodiceCanali codice = ImgCodiceCanali(kImgLayoutC1, kImgCampione8u);
    Immagine s(codice, 3, 10);
    s.Riempi();
    Quadrangolo q = Q(1.3, 0.7, 17.2, 2.1, 15.5, 18.9, 0.4, 16.0);
    CoefficientiBilineari c;
    ASSERT_EQ(ImgCoeffBilineari(0, 0, 3, 10, q, c), kImgOk);
    Immagine cubico(codice, 20, 20), lineare(codice, 20, 20);
    ASSERT_EQ(Warp(Driver::Bilineare, s, 0, 0, 3, 10, cubico, 0, 0, 20, 20, c, kImgCubico), kImgOk);
    ASSERT_EQ(Warp(Driver::Bilineare, s, 0, 0, 3, 10, lineare, 0, 0, 20, 20, c, kImgLineare), kImgOk);
    EXPECT_TRUE(cubico.Uguale(lineare));
}

// ---------------------------------------------------------------------------------------------
// Exact reproduction: maps that send every source pixel onto a destination pixel.

struct Trasformazione {
    // Each entry gives the forward position of one pixel, relative to the destination corner of
    // the image. The exact test uses mappa twice: on the corners to build the quadrangle, and on
    // each pixel to know what to expect.
    const char* nome;
    // Destination position of source pixel (x, y) of a w x h region; the destination is wd x hd.
    void (*mappa)(int x, int y, int w, int h, int& X, int& Y);
    bool scambia; // the destination is h x w
};

const Trasformazione kTrasformazioni[] = {
    {"identity",
     [](int x, int y, int, int, int& X, int& Y) {
         X = x;
         Y = y;
     },
     false},
    {"rotate 90",
     [](int x, int y, int, int h, int& X, int& Y) {
         // In a 9 x 6 region pixel (0, 0) goes to (5, 0) and (8, 0) goes to (5, 8); the result is
         // 6 wide and 9 high.
         X = h - 1 - y;
         Y = x;
     },
     true},
    {"rotate 180",
     [](int x, int y, int w, int h, int& X, int& Y) {
         X = w - 1 - x;
         Y = h - 1 - y;
     },
     false},
    {"rotate 270",
     [](int x, int y, int w, int, int& X, int& Y) {
         // In a 9 x 6 region pixel (0, 0) goes to (0, 8), the bottom left of a 6 x 9 result.
         X = y;
         Y = w - 1 - x;
     },
     true},
    {"mirror left-right",
     [](int x, int y, int w, int, int& X, int& Y) {
         X = w - 1 - x;
         Y = y;
     },
     false},
    {"mirror up-down",
     [](int x, int y, int, int h, int& X, int& Y) {
         X = x;
         Y = h - 1 - y;
     },
     false},
    {"transpose",
     [](int x, int y, int, int, int& X, int& Y) {
         // Swaps the axes without turning, so the corners run round the opposite way, as they do
         // for the two mirrors.
         X = y;
         Y = x;
     },
     true},
};

TEST(WarpExact, PixelExactMapsReproduceTheSourceWithNearestSampling) {
    struct Dimensioni {
        int w, h; // region size
    };
    // The source is 5 larger than the region both ways, which leaves margins on all four sides. A
    // driver that ignores the region's origin reads the wrong pixels.
    const int rx = 2, ry = 3; // region origin inside a larger source
    const int ox = 4, oy = 5; // where the warped region lands in the destination
    for (const Dimensioni dim : {Dimensioni{9, 6}, Dimensioni{97, 61}})
        for (CodiceCanali codice : TuttiICodici()) {
            const int w = dim.w, h = dim.h;
            Immagine s(codice, w + 5, h + 5);
            s.Riempi(codice);
            for (const auto& t : kTrasformazioni) {
                const int wd = t.scambia ? h : w, hd = t.scambia ? w : h;
                Quadrangolo q;
                const int cx[4] = {0, w - 1, w - 1, 0}, cy[4] = {0, 0, h - 1, h - 1};
                // The corners are pixel positions, up to w - 1 and h - 1, not outer edges. That is
                // what makes the map send whole pixels onto whole pixels.
                for (int k = 0; k < 4; ++k) {
                    int X, Y;
                    t.mappa(cx[k], cy[k], w, h, X, Y);
                    q.p[k] = {double(X + ox), double(Y + oy)};
                }
                CoefficientiBilineari c;
                ASSERT_EQ(ImgCoeffBilineari(rx, ry, w, h, q, c), kImgOk);
                // These maps make parallelograms of whole numbers, so the xy terms must be exactly
                // zero. The affine driver can then take the same map with nothing lost.
                EXPECT_EQ(c.c[0], 0.0);
                EXPECT_EQ(c.c[4], 0.0);
                for (Driver driver : {Driver::Bilineare, Driver::Affine}) {
                    SCOPED_TRACE(std::string(t.nome) + " code " + std::to_string(codice) +
                                 (driver == Driver::Affine ? " affine" : " bilinear"));
                    // Leaves an untouched border of ox columns and oy rows on each side, where
                    // stray writes would show.
                    Immagine d(codice, wd + 2 * ox, hd + 2 * oy);
                    Immagine pulita(d);
                    ASSERT_EQ(Warp(driver, s, rx, ry, w, h, d, 0, 0, d.w(), d.h(), c, kImgVicino), kImgOk);
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            int X, Y;
                            t.mappa(x, y, w, h, X, Y);
                            // CanaliScritti leaves out the fourth sample of AC4, which the warp
                            // must not write and which is checked further down.
                            for (int ch = 0; ch < warp_test::CanaliScritti(ImgLayout(codice)); ++ch)
                                ASSERT_EQ(d.Get(X + ox, Y + oy, ch), s.Get(x + rx, y + ry, ch))
                                    << x << "," << y;
                        }
                    // Nothing outside the image of the region, and no fourth sample of AC4, is written.
                    for (int Y = 0; Y < d.h(); ++Y)
                        for (int X = 0; X < d.w(); ++X) {
                            // For the 9 x 6 region turned by 90 degrees this is columns 4 to 9 and
                            // rows 5 to 13.
                            const bool dentro = X >= ox && X < ox + wd && Y >= oy && Y < oy + hd;
                            if (!dentro) {
                                ASSERT_TRUE(d.PixelUguale(pulita, X, Y)) << X << "," << Y;
                            }
                            if (ImgLayout(codice) == kImgLayoutAC4) {
                                ASSERT_EQ(d.Get(X, Y, 3), pulita.Get(X, Y, 3));
                            }
                        }
                }
            }
        }
}

TEST(WarpExact, FrontEndWarpsThreeAndFourSampleImages) {
    for (int layout : {kImgLayoutC3, kImgLayoutC4}) {
        const CodiceCanali codice = ImgCodiceCanali(layout, kImgCampione8u);
        Immagine s(codice, 7, 5);
        s.Riempi(3);
        for (bool generale : {false, true}) {
            Immagine d(codice, 9, 9);
            // Rotation by 90 degrees (a parallelogram) or a general quadrangle.
            const Quadrangolo q = generale ? Q(4, 0.5, 8.5, 6, 0.5, 8, 0, 1) : Q(4, 0, 4, 6, 0, 6, 0, 0);
            CoefficientiBilineari c;
            ASSERT_EQ(ImgCoeffBilineari(0, 0, 7, 5, q, c), kImgOk);
            // The 24 and 32 entry points take the same arguments and no channel code, so one call
            // below serves both.
            const auto warp = layout == kImgLayoutC3 ? ImgWarpBilineare24 : ImgWarpBilineare32;
            ASSERT_EQ(
                warp(s.ptr(), 7, 5, s.passo(), 0, 0, 7, 5, d.ptr(), d.passo(), 0, 0, 9, 9, c, kImgVicino),
                kImgOk);
            // The corners land on the quadrangle's corners.
            for (int ch = 0; ch < warp_test::CanaliScritti(layout); ++ch) {
                // The turned image puts the source corners on whole pixels, so all four can be
                // compared.
                if (!generale) {
                    EXPECT_EQ(d.Get(4, 0, ch), s.Get(0, 0, ch));
                    EXPECT_EQ(d.Get(4, 6, ch), s.Get(6, 0, ch));
                    EXPECT_EQ(d.Get(0, 6, ch), s.Get(6, 4, ch));
                    EXPECT_EQ(d.Get(0, 0, ch), s.Get(0, 4, ch));
                } else {
                    // Corner 1 of the general quadrangle is at (8.5, 6), so pixel (8, 6) is half a
                    // pixel inside it and nearest sampling must still pick source pixel (6, 0).
                    EXPECT_EQ(d.Get(8, 6, ch), s.Get(6, 0, ch));
                }
            }
            // Mode 3 must be refused with the same status as the drivers give.
            Immagine d2(codice, 9, 9);
            EXPECT_EQ(warp(s.ptr(), 7, 5, s.passo(), 0, 0, 7, 5, d2.ptr(), d2.passo(), 0, 0, 9, 9, c, 3),
                      kImgErrModo);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Every kernel of both driver tables against a reference warp.

// Source point of (X, Y) under the forward map, by Newton's method from the region's centre.
bool Inverti(const CoefficientiBilineari& c, double X, double Y, double cx, double cy, double& x, double& y) {
    x = cx;
    y = cy;
    // The count is fixed; for an affine map the first round already lands on the solution, and the
    // rest just repeat it.
    for (int i = 0; i < 60; ++i) {
        const double fx = c.c[0] * x * y + c.c[1] * x + c.c[2] * y + c.c[3] - X;
        const double fy = c.c[4] * x * y + c.c[5] * x + c.c[6] * y + c.c[7] - Y;
        // The four partial derivatives of the map: a and b are X by x and by y, d and e are Y by x
        // and by y.
        const double a = c.c[0] * y + c.c[1], b = c.c[0] * x + c.c[2];
        const double d = c.c[4] * y + c.c[5], e = c.c[4] * x + c.c[6];
        const double det = a * e - b * d;
        // Solves the 2 x 2 system by Cramer's rule. Both updates use fx and fy from the start of
        // the round, so x may be changed before y.
        x -= (fx * e - fy * b) / det;
        y -= (fy * a - fx * d) / det;
    }
    const double rx = c.c[0] * x * y + c.c[1] * x + c.c[2] * y + c.c[3] - X;
    const double ry = c.c[4] * x * y + c.c[5] * x + c.c[6] * y + c.c[7] - Y;
    // Checks the result by putting it back into the map. A zero determinant leads to values that
    // are not finite, which fail these comparisons, so the caller sees false.
    return std::fabs(rx) < 1e-9 && std::fabs(ry) < 1e-9;
}

// Signed distance to a convex quadrangle: the largest of the distances to its four edge lines,
// negative inside and positive outside. In a 10 x 10 square from the origin, (5, 2) gives -2.
// Beyond a corner it can be smaller than the true distance, since edge lines are measured and not
// the edges' ends.
double DistanzaQuad(const Quadrangolo& q, double x, double y) {
    // The cross product changes sign with the direction in which the corners run, so the sign is
    // turned to keep the inside negative for mirrored quadrangles too.
    const double segno = ImgQuadConvesso(q) == 1 ? 1.0 : -1.0;
    double peggiore = -1e300;
    for (int k = 0; k < 4; ++k) {
        const PuntoImg a = q.p[k], b = q.p[(k + 1) % 4];
        const double lx = b.x - a.x, ly = b.y - a.y;
        // Dividing by the edge length turns the cross product into pixels, so no edge may have
        // length zero.
        peggiore = std::max(peggiore, -segno * (lx * (y - a.y) - ly * (x - a.x)) / std::hypot(lx, ly));
    }
    return peggiore;
}

struct QuadRiferimento {
    const char* nome;
    Quadrangolo q;
    Driver driver;
};

TEST(WarpKernels, EveryDriverKernelMatchesTheReferenceWarp) {
    // The mirrored entry lists the corners of the first one in the opposite order. The last one
    // reaches past the destination on all sides and so tests clipping, and the rotated one goes
    // through both drivers.
    const QuadRiferimento quads[] = {
        {"general", Q(3.2, 1.7, 27.6, 4.1, 24.3, 26.8, 1.1, 22.4), Driver::Bilineare},
        {"general mirrored", Q(3.2, 1.7, 1.1, 22.4, 24.3, 26.8, 27.6, 4.1), Driver::Bilineare},
        {"rows parallel", Q(2.5, 3.5, 27.5, 3.5, 22.25, 25.75, 6.5, 25.75), Driver::Bilineare},
        {"columns parallel", Q(2.5, 1.5, 26.5, 6.5, 26.5, 21.5, 2.5, 27.5), Driver::Bilineare},
        {"rotated, bilinear driver", Q(14.6, 1.3, 28.4, 14.9, 14.8, 28.7, 1.0, 15.1), Driver::Bilineare},
        {"rotated, affine driver", Q(14.6, 1.3, 28.4, 14.9, 14.8, 28.7, 1.0, 15.1), Driver::Affine},
        {"enlarged beyond the region", Q(-6.3, -4.1, 35.2, -2.2, 33.9, 36.4, -5.0, 33.7), Driver::Bilineare},
    };
    // The region starts away from the source's corner, so its origin matters to the result.
    const int rx = 1, ry = 2, rw = 13, rh = 11; // source region inside a 16 x 14 image
    for (CodiceCanali codice : TuttiICodici()) {
        const int kind = ImgTipoCampione(codice);
        const int layout = ImgLayout(codice);
        Immagine s(codice, 16, 14);
        s.Riempi(codice + 1);
        for (const auto& qr : quads) {
            CoefficientiBilineari c;
            ASSERT_EQ(ImgCoeffBilineari(rx, ry, rw, rh, qr.q, c), kImgOk);
            if (qr.driver == Driver::Affine) {
                // The affine driver needs a true parallelogram; drop the rounding-sized xy terms.
                ASSERT_LT(std::fabs(c.c[0]) + std::fabs(c.c[4]), 1e-3);
            }
            for (int modo : {kImgVicino, kImgLineare, kImgCubico}) {
                SCOPED_TRACE(std::string(qr.nome) + " code " + std::to_string(codice) + " mode " +
                             std::to_string(modo));
                Immagine d(codice, 32, 32);
                // Kept from before the warp to tell written pixels from untouched ones.
                const Immagine pulita(d);
                CoefficientiBilineari usata = c;
                // The reference below inverts usata, not c, so it follows the very map that the
                // driver was given.
                if (qr.driver == Driver::Affine) usata.c[0] = usata.c[4] = 0;
                // Destination region 0..29 x 1..30 of the 32 x 32 image.
                ASSERT_EQ(Warp(qr.driver, s, rx, ry, rw, rh, d, 0, 1, 30, 30, usata, modo), kImgOk);
                int confrontati = 0;
                for (int Y = 0; Y < 32; ++Y)
                    for (int X = 0; X < 32; ++X) {
                        const bool inRegione = X <= 29 && Y >= 1 && Y <= 30;
                        const double dist = DistanzaQuad(qr.q, X, Y);
                        // The tests split at the edge: pixels farther out than 1e-6 must be
                        // untouched, pixels farther in than 1e-6 are compared, and those in
                        // between are left alone because rounding may put them on either side.
                        if (!inRegione || dist > 1e-6) {
                            ASSERT_TRUE(d.PixelUguale(pulita, X, Y))
                                << "written outside at " << X << "," << Y;
                            continue;
                        }
                        if (dist > -1e-6) continue;
                        double x, y;
                        // Starts from the region's centre, here (7.5, 7.5).
                        ASSERT_TRUE(Inverti(usata, X, Y, rx + rw / 2.0, ry + rh / 2.0, x, y));
                        for (int ch = 0; ch < warp_test::CanaliScritti(layout); ++ch) {
                            const double got = d.Get(X, Y, ch);
                            double atteso;
                            // Integer samples may differ by one step from rounding along the way;
                            // float samples get an absolute margin instead.
                            double tolleranza = kind == kImgCampione32f ? 1e-3 : 1.0;
                            if (modo == kImgVicino) {
                                // Where x + 0.5 is nearly a whole number, as for x = 4.5, a tiny
                                // rounding difference picks pixel 4 or 5. Such points have no
                                // single right answer and are skipped.
                                const double frx = x + 0.5 - std::floor(x + 0.5),
                                             fry = y + 0.5 - std::floor(y + 0.5);
                                if (frx < 1e-6 || frx > 1 - 1e-6 || fry < 1e-6 || fry > 1 - 1e-6) continue;
                                // Adding 0.5 and cutting picks the nearest pixel: 4.7 gives 5.
                                // Nearest sampling copies samples, so no difference at all is
                                // allowed.
                                atteso = s.Get(int(std::trunc(x + 0.5)), int(std::trunc(y + 0.5)), ch);
                                tolleranza = 0;
                            } else if (modo == kImgLineare) {
                                atteso = warp_test::MemorizzaLineare(
                                    kind, warp_test::RiferimentoLineare(s, x, y, ch));
                            } else {
                                atteso = warp_test::MemorizzaCubico(
                                    kind, warp_test::RiferimentoCubico(s, x, y, ch));
                                if (kind == kImgCampione32f) tolleranza = 1e-2;
                            }
                            ASSERT_NEAR(got, atteso, tolleranza) << X << "," << Y << " channel " << ch;
                            ++confrontati;
                        }
                        if (layout == kImgLayoutAC4) {
                            ASSERT_EQ(d.Get(X, Y, 3), pulita.Get(X, Y, 3));
                        }
                    }
                // Guards against a loop that skips nearly everything and passes without comparing.
                // Each channel of a pixel counts separately.
                EXPECT_GT(confrontati, 200);
            }
        }
    }
}

// In both turning directions and for interleaved and planar layouts, through both drivers.
TEST(WarpDriver, SmoothEdgesChangeOnlyPixelsJustOutsideTheSpans) {
    const Quadrangolo diritto = Q(10.4, 1.3, 20.6, 10.2, 10.1, 20.7, 1.2, 10.5);
    // The same four points as diritto in the opposite order, so the left and right edges trade
    // roles in the driver.
    const Quadrangolo specchiato = Q(10.4, 1.3, 1.2, 10.5, 10.1, 20.7, 20.6, 10.2);
    // Opposite corners add up to (21, 21) both ways, so this is a true parallelogram and can go
    // through the affine driver, which has no xy terms.
    const Quadrangolo parallelogramma = Q(10.5, 1.25, 20.75, 10.5, 10.5, 19.75, 0.25, 10.5);
    struct Caso {
        Quadrangolo q;
        Driver driver;
    };
    const Caso casi[] = {
        {diritto, Driver::Bilineare}, {specchiato, Driver::Bilineare}, {parallelogramma, Driver::Affine}};
    for (CodiceCanali codice :
         {ImgCodiceCanali(kImgLayoutC3, kImgCampione8u), ImgCodiceCanali(kImgLayoutP4, kImgCampione16u)}) {
        for (const auto& caso : casi) {
            SCOPED_TRACE("code " + std::to_string(codice) + " orientation " +
                         std::to_string(ImgQuadConvesso(caso.q)));
            Immagine s(codice, 12, 12);
            // A flat 240 on a background of 0 makes each result easy to place: 240 is drawn, 0 is
            // untouched, and anything between is a blended edge.
            s.RiempiCostante(240);
            CoefficientiBilineari c;
            ASSERT_EQ(ImgCoeffBilineari(0, 0, 12, 12, caso.q, c), kImgOk);
            Immagine netto(codice, 22, 22), morbido(codice, 22, 22);
            netto.RiempiCostante(0);
            morbido.RiempiCostante(0);
            ASSERT_EQ(Warp(caso.driver, s, 0, 0, 12, 12, netto, 0, 0, 22, 22, c, kImgLineare), kImgOk);
            ASSERT_EQ(
                Warp(caso.driver, s, 0, 0, 12, 12, morbido, 0, 0, 22, 22, c, kImgLineare | kImgBordiMorbidi),
                kImgOk);
            int ammorbiditi = 0;
            for (int Y = 0; Y < 22; ++Y)
                for (int X = 0; X < 22; ++X) {
                    const int canali = warp_test::CanaliScritti(ImgLayout(codice));
                    // What the sharp warp draws must stay as it is with smooth edges, in each
                    // written channel.
                    if (netto.Get(X, Y, 0) == 240) {
                        for (int ch = 0; ch < canali; ++ch)
                            EXPECT_EQ(morbido.Get(X, Y, ch), 240);
                        continue;
                    }
                    // The sharp warp gives 240 or 0 and nothing between, even with linear
                    // sampling, because the source is flat.
                    EXPECT_EQ(netto.Get(X, Y, 0), 0);
                    const double v = morbido.Get(X, Y, 0);
                    if (v != 0) {
                        ++ammorbiditi;
                        // Blending two flat colours gives a value strictly between them, and the
                        // same one in each channel.
                        EXPECT_LT(v, 240);
                        for (int ch = 1; ch < canali; ++ch)
                            EXPECT_EQ(morbido.Get(X, Y, ch), v);
                        EXPECT_LT(DistanzaQuad(caso.q, X, Y), 1.5) << X << "," << Y; // next to an edge
                    }
                }
            // Without a minimum the test would pass even if smooth edges did nothing.
            EXPECT_GT(ammorbiditi, 20);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Front end

TEST(WarpFrontEnd, CoefficientStatusesInOrder) {
    // One corner order is a proper square, the other swaps two corners so that the sides cross.
    // Together with bad sizes they show which check comes first.
    const Quadrangolo convesso = Q(0, 0, 10, 0, 10, 10, 0, 10);
    const Quadrangolo incrociato = Q(0, 0, 10, 10, 10, 0, 0, 10);
    CoefficientiBilineari c{};
    EXPECT_EQ(ImgCoeffBilineari(0, 0, 1, 5, convesso, c), kImgErrRegionePiccola);
    EXPECT_EQ(ImgCoeffBilineari(0, 0, 5, 1, convesso, c), kImgErrRegionePiccola);
    EXPECT_EQ(ImgCoeffBilineari(0, 0, 0, 5, convesso, c), kImgErrDimensione);
    // A region one pixel wide and a crossed quadrangle at once: the quadrangle is named, so it is
    // tested before the smallest region size. The two lines below show that impossible sizes come
    // before both.
    EXPECT_EQ(ImgCoeffBilineari(0, 0, 1, 5, incrociato, c), kImgErrQuadrangolo);
    EXPECT_EQ(ImgCoeffBilineari(-1, 0, 5, 5, incrociato, c), kImgErrDimensione);
    EXPECT_EQ(ImgCoeffBilineari(0, 0, 0, 5, incrociato, c), kImgErrDimensione);
    // Corners 1 and 2 coincide, so one side has length zero, and such a quadrangle is refused like
    // a crossed one.
    EXPECT_EQ(ImgCoeffBilineari(0, 0, 5, 5, Q(0, 0, 10, 0, 10, 0, 0, 10), c), kImgErrQuadrangolo);
}

TEST(WarpFrontEnd, ParallelogramHasNoXYTermsOtherQuadranglesDo) {
    CoefficientiBilineari c;
    // Opposite corners have equal sums, 5 + 36 = 41 + 0 and 2 + 40 = 13 + 29, which is what makes
    // a parallelogram. The terms must be exactly zero, not just small.
    ASSERT_EQ(ImgCoeffBilineari(3, 4, 17, 9, Q(5, 2, 41, 13, 36, 40, 0, 29), c), kImgOk);
    EXPECT_EQ(c.c[0], 0.0);
    EXPECT_EQ(c.c[4], 0.0);
    // Moving one corner down by 1 breaks the second sum, so the xy term of Y becomes 1 / (16 * 8).
    // The first sum still holds, which is why c[0] is not tested here.
    ASSERT_EQ(ImgCoeffBilineari(3, 4, 17, 9, Q(5, 2, 41, 13, 36, 41, 0, 29), c), kImgOk);
    EXPECT_NE(c.c[4], 0.0);
}

TEST(WarpGrey, DefaultWeightsWeighByteZeroWith1225) {
    // Four pixels of 3 bytes and two filler bytes that the width must keep out. The first three
    // pixels are byte 0 alone, byte 2 alone and white; the fourth is byte 1 alone.
    const uint8_t src[] = {255, 0, 0, 0, 0, 255, 255, 255, 255, 0, 255, 0, 9, 9};
    uint8_t dst[5] = {1, 1, 1, 1, 1};
    ASSERT_EQ(ImgRGBToGray(src, 14, dst, 5, 4, 1), kImgOk);
    // 1225 * 255 >> 12 is 76; the fraction is cut, not rounded.
    EXPECT_EQ(dst[0], 76);
    EXPECT_EQ(dst[1], 29);
    EXPECT_EQ(dst[2], 255);
    EXPECT_EQ(dst[3], 149); // 2404 * 255 >> 12
    EXPECT_EQ(dst[4], 1);   // beyond the width
}

TEST(WarpGrey, StatusesAndRowSteps) {
    uint8_t src[12] = {}, dst[4] = {7, 7, 7, 7};
    // The width is 0 as well, so this also shows that pointers are tested before sizes.
    EXPECT_EQ(ImgRGBToGray(src, 6, nullptr, 2, 0, 2), kImgErrPuntatore);
    EXPECT_EQ(ImgRGBToGray(nullptr, 6, dst, 2, 2, 2), kImgErrPuntatore);
    EXPECT_EQ(ImgRGBToGray(src, 6, dst, 2, 0, 2), kImgErrDimensione);
    EXPECT_EQ(ImgRGBToGray(src, 6, dst, 2, 2, 0), kImgErrDimensione);
    // The refused calls above must have left the destination alone.
    EXPECT_EQ(dst[0], 7);
    // Two rows of two pixels with row steps 6 and 2.
    const uint8_t righe[12] = {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255};
    ASSERT_EQ(ImgRGBToGray(righe, 6, dst, 2, 2, 2), kImgOk);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[1], 255);
    EXPECT_EQ(dst[2], 76);
    EXPECT_EQ(dst[3], 29);
}

TEST(WarpGrey, GivenWeightsAndFourSamplesPerPixel) {
    const uint8_t src[8] = {200, 100, 50, 9, 0, 0, 100, 9};
    uint8_t dst[2] = {};
    // Weights become fixed-point numbers with 4096 for 1, so 0.5 is 2048. The fourth byte of each
    // pixel, 9, is stepped over and adds nothing.
    const float pesi[3] = {0.5f, 0.25f, 0.25f};
    ImgRGBToGrayPesi(src, 8, dst, 2, 2, 1, pesi, 4);
    EXPECT_EQ(dst[0], (2048 * 200 + 1024 * 100 + 1024 * 50) >> 12);
    // 1024 * 100 >> 12 is 25.
    EXPECT_EQ(dst[1], 25);
    // Weights summing above 1 hold the grey at 255 instead of wrapping.
    const float troppo[3] = {1.0f, 1.0f, 1.0f};
    const uint8_t bianco[3] = {255, 255, 255};
    ImgRGBToGrayPesi(bianco, 3, dst, 1, 1, 1, troppo, 3);
    // Three full weights on white add up to 765, which would wrap to 253 if merely cut to a byte.
    EXPECT_EQ(dst[0], 255);
    uint8_t riga[1];
    // Takes the weights already in fixed point. A single weight of 4096 has to pass white through
    // as 255 with no loss.
    ImgRigaRGBToGray(bianco, riga, 1, 4096, 0, 0, 3);
    EXPECT_EQ(riga[0], 255);
}

} // namespace

} // namespace warp_driver_test
