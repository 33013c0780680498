// Row kernels of every table called directly: the sampling rules at the image borders, store
// rules per sample kind, empty spans and rows, the bounded sets and the table layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "cad/engine/raster/img_coordinate.h"
#include "cad/engine/raster/img_kernel_affine.h"
#include "cad/engine/raster/img_kernel_bilinear.h"
#include "cad/engine/raster/img_kernel_quad_to_quad.h"
#include "cad/engine/raster/img_kernel_rectangle.h"
#include "cad/engine/raster/img_map.h"
#include "cad/engine/raster/img_span.h"
#include "warp_test_images.h"

namespace warp_kernel_test {

namespace {

using warp_test::Immagine;

// Names the six kernel tables under test. CampionaUno accepts all six values, while KernelSpan is
// meant for the four span-driven ones and sends whatever is not Affine, Bilineare or QuadQuad to
// the bounded quad-quad table.
enum class Famiglia { Affine, Bilineare, Rettangolo, RettangoloLimiti, QuadQuad, QuadQuadLimiti };

// The sampling tests loop over this array, so a new enumerator gets no sampling coverage until it
// is listed here and has a branch in CampionaUno.
const Famiglia kFamiglie[] = {Famiglia::Affine,           Famiglia::Bilineare, Famiglia::Rettangolo,
                              Famiglia::RettangoloLimiti, Famiglia::QuadQuad,  Famiglia::QuadQuadLimiti};

// The text goes only into failure messages. QuadQuadLimiti has no label of its own and comes out
// through the default branch, as any enumerator added later would.
const char* Nome(Famiglia f) {
    switch (f) {
    case Famiglia::Affine:
        return "affine";
    case Famiglia::Bilineare:
        return "bilinear";
    case Famiglia::Rettangolo:
        return "rectangle";
    case Famiglia::RettangoloLimiti:
        return "bounded rectangle";
    case Famiglia::QuadQuad:
        return "quad-quad";
    default:
        return "bounded quad-quad";
    }
}

// Marks the families that leave a destination pixel unwritten when its source point falls outside
// the admitted set. The other families draw such points from the border samples, so expectations
// for positions off the image apply only to them.
bool ConLimiti(Famiglia f) {
    return f == Famiglia::RettangoloLimiti || f == Famiglia::QuadQuadLimiti;
}

// The eight numbers are two groups of four: X = c0*x*y + c1*x + c2*y + c3 and Y = c4*x*y + c5*x +
// c6*y + c7. With only c1 and c6 at 1, X = x and Y = y exactly, so comparisons with == are
// allowed.
const CoefficientiBilineari kIdentita{{0, 1, 0, 0, 0, 0, 1, 0}};

// Samples the source at (x, y) into destination pixel (0, 0) with the kernel of the family.
void CampionaUno(Famiglia f, const Immagine& s, int modo, double x, double y, Immagine& d) {
    // One index serves all six tables, because they are laid out alike by sample kind, layout and
    // mode.
    const int voce = ImgVoceTabella(s.codice(), modo);
    // W and H are the last valid column and row, not the sizes; a 5 x 5 source gives 4 and 4. The
    // kernels take them in this form.
    const int W = s.w() - 1, H = s.h() - 1;
    // Span ends are inclusive, so {0, 0} is one pixel at column 0.
    const SpanRiga span[1] = {{0, 0}};
    // The coordinate buffer needs two doubles for each pixel of the widest span, one for x and one
    // for y; here that is a single pixel.
    double buffer[2];
    // Zeroing the record matters: the terms that multiply the destination position must vanish, so
    // that the constants set next are the whole source point.
    InversaBilineare inv{};
    inv.e[8] = x; // case 3: source x = P, y = T
    inv.e[9] = y;
    // Same idea for the forward-style map of the rectangle kernels: only the constant terms c3 and
    // c7 are set, so the point is (x, y) wherever the rectangle lies.
    const CoefficientiBilineari costante{{0, 0, 0, x, 0, 0, 0, y}};
    switch (f) {
    case Famiglia::Affine:
        // Rows 0 to 0 are both inclusive. The affine coefficients are ordered as x terms then y
        // terms, with the constants at positions 2 and 5.
        kTabellaKernelAffini[voce](s.ptr(), d.ptr(), s.passo(), d.passo(), 0, 0, span,
                                   InversaAffine{{0, 0, x, 0, 0, y}}, W, H);
        break;
    case Famiglia::Bilineare:
        // The 3 and 0 after the inverse are its case and its root sign. Case 3 takes no root, so
        // the sign has no effect here.
        kTabellaKernelBilineari[voce](s.ptr(), d.ptr(), s.passo(), d.passo(), 0, 0, span, inv, 3, 0, buffer,
                                      W, H);
        break;
    case Famiglia::Rettangolo:
        // After the steps come the map origin (0, 0), then width and height 1 x 1. This kernel
        // takes a size instead of spans.
        kTabellaKernelRettangolo[voce](s.ptr(), d.ptr(), s.passo(), d.passo(), 0, 0, 1, 1, costante, W, H);
        break;
    case Famiglia::RettangoloLimiti:
        // The bounds 0, 0, W, H cover the whole source, so only points off the image are refused.
        // The second W, H pair is the sampling limit, as in the unbounded call.
        kTabellaKernelRettangoloLimiti[voce](s.ptr(), d.ptr(), s.passo(), d.passo(), 0, 0, 1, 1, costante, 0,
                                             0, W, H, W, H);
        break;
    case Famiglia::QuadQuad:
        // The inverse yields (x, y) and the identity forward map passes it on unchanged, so the
        // sampled point is the same one the other families receive.
        kTabellaKernelQuadQuad[voce](s.ptr(), d.ptr(), s.passo(), d.passo(), 0, 0, span, kIdentita, inv, 3, 0,
                                     buffer, W, H);
        break;
    case Famiglia::QuadQuadLimiti:
        // The bounds sit between the buffer and the sampling limits, in the order first column,
        // first row, last column, last row.
        kTabellaKernelQuadQuadLimiti[voce](s.ptr(), d.ptr(), s.passo(), d.passo(), 0, 0, span, kIdentita, inv,
                                           3, 0, buffer, 0, 0, W, H, W, H);
        break;
    }
}

// A source whose samples depend on the column only (every row and channel alike).
Immagine Colonne(CodiceCanali codice, const std::vector<double>& valori, int altezza = 5) {
    // The width comes from the number of values. The default height of 5 leaves room for a
    // four-row cubic window around row 1, the fixed coordinate used by the sampling test.
    Immagine s(codice, int(valori.size()), altezza);
    for (int y = 0; y < altezza; ++y)
        for (int x = 0; x < int(valori.size()); ++x)
            for (int c = 0; c < warp_test::CanaliTotali(ImgLayout(codice)); ++c)
                s.Set(x, y, c, valori[size_t(x)]);
    return s;
}
// The same, transposed: samples depend on the row only.
Immagine Righe(CodiceCanali codice, const std::vector<double>& valori) {
    // Fixed width of 5 for the same reason as the default height in Colonne. Swapping the two
    // coordinates in the caller then reproduces the same expected value along the other axis.
    Immagine s(codice, 5, int(valori.size()));
    for (int y = 0; y < int(valori.size()); ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < warp_test::CanaliTotali(ImgLayout(codice)); ++c)
                s.Set(x, y, c, valori[size_t(y)]);
    return s;
}

struct CasoCampione {
    const char* nome;
    int kind;
    int modo;
    // The length sets the source size along the varying axis, so the last valid position is the
    // length minus 1. Cubic rows have six values, which lets the four-sample window be seen to
    // stay at 0..3 near the start and at 2..5 near the end.
    std::vector<double> valori;
    double x; // along the varying axis; the other coordinate is 1
    // Worked cubic case: at 2.2 the window is columns 1..4 and the weights of columns 2, 3 and 4
    // are 0.864, 0.216 and -0.032. They add up to 1.048, so 255 becomes 267.24; float keeps that
    // value, while 8 bits hold it at 255.
    double atteso;
};

// Every family samples by the same rules; checked on columns and, transposed, on rows, for
// several layouts of each kind.
TEST(WarpKernelSampling, BorderAndStoreRulesOfEveryFamily) {
    // 0.3125, 0.9375, -0.3125, 0.0625: the weights at fraction -0.5; mirrored at 1.5.
    const CasoCampione casi[] = {
        {"nearest 2.5 takes column 3", kImgCampione8u, kImgVicino, {10, 20, 30, 40, 50}, 2.5, 40},
        {"nearest 2.49 takes column 2", kImgCampione8u, kImgVicino, {10, 20, 30, 40, 50}, 2.49, 30},
        {"nearest -0.7 takes column 0", kImgCampione16u, kImgVicino, {10, 20, 30, 40, 50}, -0.7, 10},
        {"nearest -1.4 takes column 0", kImgCampione32f, kImgVicino, {10, 20, 30, 40, 50}, -1.4, 10},
        {"linear at the last column", kImgCampione8u, kImgLineare, {10, 20, 30, 40, 57}, 4.0, 57},
        {"linear past the last column", kImgCampione16u, kImgLineare, {10, 20, 30, 40, 57}, 9.5, 57},
        {"linear float at the last column",
         kImgCampione32f,
         kImgLineare,
         {10, 20, 30, 40, 57.25},
         4.0,
         57.25},
        {"8-bit linear halfway rounds", kImgCampione8u, kImgLineare, {0, 100, 101, 0}, 1.5, 101},
        {"16-bit linear halfway truncates", kImgCampione16u, kImgLineare, {0, 100, 101, 0}, 1.5, 100},
        {"float linear halfway", kImgCampione32f, kImgLineare, {0, 100, 101, 0}, 1.5, 100.5},
        {"8-bit linear 0.75 of 0..1", kImgCampione8u, kImgLineare, {0, 1, 0}, 0.75, 1},
        {"16-bit linear 0.75 of 0..1", kImgCampione16u, kImgLineare, {0, 1, 0}, 0.75, 0},
        {"linear bias takes the next column",
         kImgCampione16u,
         kImgLineare,
         {0, 0, 0, 0, 0, 100, 100, 0},
         4.99999995,
         100},
        {"linear slightly below 0", kImgCampione32f, kImgLineare, {10, 20, 0}, -0.5, 5},
        {"cubic 0.5 uses the window from 0", kImgCampione32f, kImgCubico, {10, 50, 20, 80, 0, 0}, 0.5, 48.75},
        {"cubic W - 0.5 uses the last four", kImgCampione32f, kImgCubico, {0, 0, 80, 20, 50, 10}, 4.5, 48.75},
        {"cubic at the last column", kImgCampione16u, kImgCubico, {5, 9, 200, 31, 7, 1234}, 5.0, 1234},
        {"cubic 0.3 weights", kImgCampione32f, kImgCubico, {0, 0, 0, 30, 0, 0}, 0.3, 30 * (0.7 - 0.343) / 6},
        {"8-bit cubic overshoot held at 255",
         kImgCampione8u,
         kImgCubico,
         {0, 0, 255, 255, 255, 255},
         2.2,
         255},
        {"8-bit cubic undershoot held at 0", kImgCampione8u, kImgCubico, {0, 0, 0, 255, 255, 255}, 1.8, 0},
        {"16-bit cubic overshoot held",
         kImgCampione16u,
         kImgCubico,
         {0, 0, 65535, 65535, 65535, 65535},
         2.2,
         65535},
        {"float cubic overshoot kept",
         kImgCampione32f,
         kImgCubico,
         {0, 0, 255, 255, 255, 255},
         2.2,
         255 * (0.864 + 0.216 - 0.032)},
    };
    // Covers interleaved and planar storage with one, three and four channels, plus the
    // four-channel layout whose last channel must stay as it was.
    const int layouts[] = {kImgLayoutC1, kImgLayoutC3, kImgLayoutAC4,
                           kImgLayoutP3, kImgLayoutC4, kImgLayoutP4};
    for (const auto& caso : casi) {
        for (int layout : layouts) {
            // The code joins layout and sample kind, and it must be the same for source and
            // destination because it also selects the kernel.
            const CodiceCanali codice = ImgCodiceCanali(layout, caso.kind);
            for (int asse = 0; asse < 2; ++asse) {
                // The value list is laid along x in the first pass and along y in the second,
                // which catches a kernel that treats the two axes differently.
                const Immagine s = asse == 0 ? Colonne(codice, caso.valori) : Righe(codice, caso.valori);
                const double ultimo = double(caso.valori.size() - 1);
                for (Famiglia f : kFamiglie) {
                    // Bounded kernels would write nothing for such a point, so the expected value
                    // does not apply. For example, 9.5 on a five-column source is dropped here,
                    // while 4.0 is kept because the last column is admitted.
                    if (ConLimiti(f) && (caso.x < 0 || caso.x > ultimo)) continue;
                    SCOPED_TRACE(std::string(caso.nome) + ", " + Nome(f) + ", layout " +
                                 std::to_string(layout) + (asse ? ", rows" : ", columns"));
                    // A 2 x 2 destination is the smallest that still has a neighbour to the right
                    // and one below, to detect writes past the single requested pixel.
                    Immagine d(codice, 2, 2);
                    // The copy has to be taken before the kernel runs; the comparisons for
                    // untouched samples below rely on it.
                    const Immagine pulita(d);
                    if (asse == 0)
                        CampionaUno(f, s, caso.modo, caso.x, 1, d);
                    else
                        CampionaUno(f, s, caso.modo, 1, caso.x, d);
                    // Integer samples must match exactly, since rounding and truncation are what
                    // is being tested. Float results come from weights that binary fractions
                    // cannot hold exactly, such as those at 0.3, and get a small margin.
                    const double tolleranza = caso.kind == kImgCampione32f ? 1e-3 : 0;
                    for (int c = 0; c < warp_test::CanaliScritti(layout); ++c)
                        ASSERT_NEAR(d.Get(0, 0, c), caso.atteso, tolleranza) << "channel " << c;
                    // The fourth channel of this layout is not among the written ones, so it must
                    // still equal the value from before the call, even though the source has data
                    // there.
                    if (layout == kImgLayoutAC4) {
                        ASSERT_EQ(d.Get(0, 0, 3), pulita.Get(0, 0, 3));
                    }
                    // Pixel (1, 0) detects a span run too far to the right and pixel (0, 1)
                    // detects an extra row.
                    ASSERT_TRUE(d.PixelUguale(pulita, 1, 0));
                    ASSERT_TRUE(d.PixelUguale(pulita, 0, 1));
                }
            }
        }
    }
}

// Nearest sampling must move samples as raw bits. A signalling NaN shows the difference, because
// arithmetic or a float conversion can set its quiet bit and change the pattern.
TEST(WarpKernelSampling, NearestCopiesFloatBitPatterns) {
    const CodiceCanali codice = ImgCodiceCanali(kImgLayoutC1, kImgCampione32f);
    Immagine s(codice, 3, 3);
    // All exponent bits are set and the top fraction bit is clear, which makes this a signalling
    // NaN in IEEE single precision.
    const uint32_t nanSegnalante = 0x7fa00001u;
    // The pattern is copied in byte by byte because Set takes a number, and a conversion on the
    // way could alter the bits.
    std::memcpy(s.Indirizzo(1, 1, 0), &nanSegnalante, 4);
    for (Famiglia f : kFamiglie) {
        Immagine d(codice, 2, 2);
        // Lands on the patterned pixel: trunc(1.2 + 0.5) = 1 and trunc(0.9 + 0.5) = 1.
        CampionaUno(f, s, kImgVicino, 1.2, 0.9, d);
        uint32_t letto;
        std::memcpy(&letto, d.Indirizzo(0, 0, 0), 4);
        // The comparison is made on integers because a NaN never equals itself as a float.
        EXPECT_EQ(letto, nanSegnalante) << Nome(f);
    }
}

// ---------------------------------------------------------------------------------------------
// Rows and spans

// Runs a span-driven kernel (affine, bilinear, quad-quad) over rows 2..4 of the destination with
// an identity inverse.
void KernelSpan(Famiglia f, const Immagine& s, Immagine& d, int modo, int prima, int ultima,
                const SpanRiga* span) {
    const int voce = ImgVoceTabella(s.codice(), modo);
    const int W = s.w() - 1, H = s.h() - 1;
    // Room for the x and y positions of one full destination row, the widest span a caller can ask
    // for inside the image.
    std::vector<double> buffer(size_t(2 * d.w()));
    // With e4 = e7 = 1 and the rest zero, case 3 gives source x = X and source y = Y, so each
    // destination pixel reads the source pixel of the same column and row.
    InversaBilineare inv{};
    inv.e[4] = 1;
    inv.e[7] = 1;
    // Destination at the first row: interleaved base + prima * step, planes each advanced.
    void* piani[4] = {};
    // The kernel expects a pointer to row prima, yet still receives the absolute row numbers.
    // Passing the image base instead would draw every row prima rows too high.
    void* dst;
    // For planar images ptr() gives an array of plane pointers, not sample data. Each plane is
    // advanced separately into a local array, and the image's own pointers stay unchanged.
    if (d.Planare()) {
        for (int k = 0; k < 4; ++k) {
            void* p = static_cast<void* const*>(d.ptr())[k];
            // A layout with fewer than four planes has null entries; they stay null and get no
            // offset. The ptrdiff_t cast makes the byte offset in pointer width.
            piani[k] = p ? static_cast<uint8_t*>(p) + ptrdiff_t(prima) * d.passo() : nullptr;
        }
        dst = piani;
    } else {
        // Interleaved rows need a single byte offset: row 2 starts 2 * passo() bytes after the
        // base.
        dst = static_cast<uint8_t*>(d.ptr()) + ptrdiff_t(prima) * d.passo();
    }
    switch (f) {
    case Famiglia::Affine:
        kTabellaKernelAffini[voce](s.ptr(), dst, s.passo(), d.passo(), prima, ultima, span,
                                   InversaAffine{{1, 0, 0, 0, 1, 0}}, W, H);
        break;
    case Famiglia::Bilineare:
        kTabellaKernelBilineari[voce](s.ptr(), dst, s.passo(), d.passo(), prima, ultima, span, inv, 3, 0,
                                      buffer.data(), W, H);
        break;
    case Famiglia::QuadQuad:
        kTabellaKernelQuadQuad[voce](s.ptr(), dst, s.passo(), d.passo(), prima, ultima, span, kIdentita, inv,
                                     3, 0, buffer.data(), W, H);
        break;
    // Takes QuadQuadLimiti, with bounds equal to the whole source. A rectangle family passed by
    // mistake would also run here, so callers must keep to the span-driven ones.
    default:
        kTabellaKernelQuadQuadLimiti[voce](s.ptr(), dst, s.passo(), d.passo(), prima, ultima, span, kIdentita,
                                           inv, 3, 0, buffer.data(), 0, 0, W, H, W, H);
        break;
    }
}

TEST(WarpKernelRows, EmptySpanSkipsItsRowAndLaterRowsStillLandRight) {
    // The rectangle families are absent because they take a width and height instead of spans and
    // cannot go through KernelSpan.
    const Famiglia famiglie[] = {Famiglia::Affine, Famiglia::Bilineare, Famiglia::QuadQuad,
                                 Famiglia::QuadQuadLimiti};
    for (int kind = 0; kind < kImgNumeroCampioni; ++kind)
        for (int layout = 0; layout < kImgNumeroLayout; ++layout)
            for (int modo : {kImgVicino, kImgLineare, kImgCubico})
                for (Famiglia f : famiglie) {
                    const CodiceCanali codice = ImgCodiceCanali(layout, kind);
                    SCOPED_TRACE(std::string(Nome(f)) + " code " + std::to_string(codice) + " mode " +
                                 std::to_string(modo));
                    // Source and destination have the same size, so under the identity each drawn
                    // pixel has a source pixel and no border rule comes into play.
                    Immagine s(codice, 10, 8);
                    s.Riempi(kind);
                    Immagine d(codice, 10, 8);
                    const Immagine pulita(d);
                    // Entry 0 belongs to the first row drawn, not to row 0, so these are rows 2, 3
                    // and 4. The middle entry is empty because its first column, 5, lies after its
                    // last, 4.
                    const SpanRiga span[3] = {{2, 6}, {5, 4}, {0, 9}};
                    KernelSpan(f, s, d, modo, 2, 4, span);
                    for (int y = 0; y < 8; ++y)
                        for (int x = 0; x < 10; ++x) {
                            // Row 2 is drawn from column 2 to 6 inclusive and row 4 completely.
                            // Row 3 must stay untouched, and row 4 fails if skipping row 3 forgets
                            // to advance the destination pointer or the stepped position.
                            const bool scritto = (y == 2 && x >= 2 && x <= 6) || y == 4;
                            if (!scritto) {
                                ASSERT_TRUE(d.PixelUguale(pulita, x, y)) << x << "," << y;
                                continue;
                            }
                            // Identity map: every interpolation gives the source pixel back.
                            for (int c = 0; c < warp_test::CanaliScritti(layout); ++c)
                                ASSERT_EQ(d.Get(x, y, c), s.Get(x, y, c)) << x << "," << y;
                            if (layout == kImgLayoutAC4) {
                                ASSERT_EQ(d.Get(x, y, 3), pulita.Get(x, y, 3));
                            }
                        }
                    // Last row before the first: nothing at all.
                    Immagine e(codice, 10, 8);
                    const Immagine e0(e);
                    // First row 3 and last row 2 make an empty row range although span[0] is not
                    // empty, so the kernel has to test the range before it draws the first row.
                    KernelSpan(f, s, e, modo, 3, 2, span);
                    ASSERT_TRUE(e.Uguale(e0));
                }
}

// ---------------------------------------------------------------------------------------------
// Back-mapped rectangles

void Rettangolo(const Immagine& s, Immagine& d, int modo, int x0, int y0, int dx, int dy, int w, int h,
                const CoefficientiBilineari& c, bool limiti = false, int cmin = 0, int rmin = 0, int cmax = 0,
                int rmax = 0) {
    // The remaining arguments split into two positions: (x0, y0) is where the map is evaluated
    // first and (dx, dy) is where the first result is stored. They are independent of each other.
    const int voce = ImgVoceTabella(s.codice(), modo);
    void* piani[4] = {};
    void* dst;
    if (d.Planare()) {
        for (int k = 0; k < 4; ++k) {
            void* p = static_cast<void* const*>(d.ptr())[k];
            // Each plane holds one channel, so moving dx columns means dx times the size of one
            // sample, whatever the number of channels. A 16-bit plane with dx = 1 moves by 2
            // bytes.
            piani[k] = p ? static_cast<uint8_t*>(p) + ptrdiff_t(dy) * d.passo() +
                               dx * warp_test::ByteCampione(ImgTipoCampione(d.codice()))
                         : nullptr;
        }
        dst = piani;
    } else {
        // Channel 0 of pixel (dx, dy) is the start of the whole interleaved pixel, which is where
        // the kernel begins writing.
        dst = d.Indirizzo(dx, dy, 0);
    }
    // The bounds are used only on this branch. Their defaults are all zero and would admit just
    // the point (0, 0), so a bounded call has to pass its own.
    if (limiti)
        kTabellaKernelRettangoloLimiti[voce](s.ptr(), dst, s.passo(), d.passo(), x0, y0, w, h, c, cmin, rmin,
                                             cmax, rmax, s.w() - 1, s.h() - 1);
    else
        kTabellaKernelRettangolo[voce](s.ptr(), dst, s.passo(), d.passo(), x0, y0, w, h, c, s.w() - 1,
                                       s.h() - 1);
}

TEST(WarpRectangle, IdentityCopiesTheSourceRectangleWithEveryMember) {
    for (int kind = 0; kind < kImgNumeroCampioni; ++kind)
        for (int layout = 0; layout < kImgNumeroLayout; ++layout)
            for (int modo : {kImgVicino, kImgLineare, kImgCubico})
                for (bool limiti : {false, true}) {
                    const CodiceCanali codice = ImgCodiceCanali(layout, kind);
                    SCOPED_TRACE("code " + std::to_string(codice) + " mode " + std::to_string(modo) +
                                 (limiti ? " bounded" : ""));
                    // At 9 x 7 the last column is 8 and the last row is 6, the same numbers passed
                    // as upper bounds below; the rectangle ends exactly on them and must still be
                    // drawn.
                    Immagine s(codice, 9, 7);
                    s.Riempi(layout);
                    Immagine d(codice, 12, 10);
                    const Immagine pulita(d);
                    // Source rectangle from (3, 2), 6 x 5 (to the last column and row), drawn at (1, 4).
                    Rettangolo(s, d, modo, 3, 2, 1, 4, 6, 5, kIdentita, limiti, 0, 0, 8, 6);
                    for (int y = 0; y < 10; ++y)
                        for (int x = 0; x < 12; ++x) {
                            // The drawn area is columns 1 to 6 and rows 4 to 8, from origin (1, 4)
                            // and size 6 x 5. Destination (1, 4) reads source (3, 2) and (6, 8)
                            // reads (8, 6), hence the offsets +2 and -2 in the comparison.
                            if (x < 1 || x > 6 || y < 4 || y > 8) {
                                ASSERT_TRUE(d.PixelUguale(pulita, x, y)) << x << "," << y;
                                continue;
                            }
                            for (int c = 0; c < warp_test::CanaliScritti(layout); ++c)
                                ASSERT_EQ(d.Get(x, y, c), s.Get(x + 2, y - 2, c)) << x << "," << y;
                            if (layout == kImgLayoutAC4) {
                                ASSERT_EQ(d.Get(x, y, 3), pulita.Get(x, y, 3));
                            }
                        }
                }
}

TEST(WarpRectangle, HalfPixelShiftRoundsOrTruncatesByKind) {
    for (int kind : {kImgCampione8u, kImgCampione16u}) {
        const CodiceCanali codice = ImgCodiceCanali(kImgLayoutC1, kind);
        const Immagine s = Colonne(codice, {100, 101, 100, 101});
        // Three pixels, not four: the last sample point is 2.5, which still has a true right
        // neighbour in column 3.
        Immagine d(codice, 3, 1);
        CoefficientiBilineari c = kIdentita;
        // Adds half a column to every source x. Each point then lies midway between 100 and 101,
        // in one order or the other, and the exact result is 100.5: 8-bit rounds up to 101 and
        // 16-bit truncates to 100.
        c.c[3] = 0.5;
        Rettangolo(s, d, kImgLineare, 0, 0, 0, 0, 3, 1, c);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(d.Get(x, 0, 0), kind == kImgCampione8u ? 101 : 100) << x;
    }
}

TEST(WarpRectangle, EmptyRectangleWritesNothing) {
    const CodiceCanali codice = ImgCodiceCanali(kImgLayoutP4, kImgCampione8u);
    Immagine s(codice, 6, 6);
    s.Riempi();
    Immagine d(codice, 6, 6);
    const Immagine pulita(d);
    // Three kinds of empty size are tried, each with another mode: zero width, zero height, and
    // both negative. The last goes through the bounded table, whose bounds admit the whole source,
    // so only the size can stop it.
    Rettangolo(s, d, kImgCubico, 0, 0, 0, 0, 0, 4, kIdentita);
    Rettangolo(s, d, kImgLineare, 0, 0, 0, 0, 4, 0, kIdentita);
    Rettangolo(s, d, kImgVicino, 0, 0, 0, 0, -3, -2, kIdentita, true, 0, 0, 5, 5);
    EXPECT_TRUE(d.Uguale(pulita));
}

TEST(WarpRectangle, BoundsAreInclusiveAndNotANumberIsSkipped) {
    const CodiceCanali codice = ImgCodiceCanali(kImgLayoutC1, kImgCampione8u);
    const Immagine s = Colonne(codice, {10, 20, 30, 40, 50, 60, 70, 80});
    Immagine d(codice, 8, 1);
    // The value 1 does not occur in the source, so a pixel still holding 1 was not written.
    d.RiempiCostante(1);
    // Source columns 0..7 over destination columns 0..7; admitted 2..5.
    Rettangolo(s, d, kImgVicino, 0, 0, 0, 0, 8, 1, kIdentita, true, 2, 0, 5, 4);
    // Columns 2 and 5 lie exactly on the bounds and are drawn, giving 30 and 60; columns 1 and 6
    // keep their 1.
    const double atteso[8] = {1, 1, 30, 40, 50, 60, 1, 1};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(d.Get(x, 0, 0), atteso[x]) << x;
    // A map whose points are not numbers leaves every pixel alone.
    d.RiempiCostante(1);
    CoefficientiBilineari nan = kIdentita;
    // The constant term enters every x, so each source point becomes NaN. Comparisons with NaN are
    // false: a kernel must ask whether the point is inside, since asking whether it is outside
    // would let it through. The bounds cover the whole source, so nothing else can exclude these
    // pixels.
    nan.c[3] = std::numeric_limits<double>::quiet_NaN();
    Rettangolo(s, d, kImgLineare, 0, 0, 0, 0, 8, 1, nan, true, 0, 0, 7, 4);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(d.Get(x, 0, 0), 1) << x;
}

TEST(WarpRectangle, SteppedPointsEqualDirectEvaluation) {
    // Power-of-two fractions: the stepped sums are exact, so nearest sampling at each pixel
    // lands on the pixel the direct evaluation names.
    const CodiceCanali codice = ImgCodiceCanali(kImgLayoutC3, kImgCampione16u);
    // The source is large enough that no point reaches a border: over x 3..22 and y 5..24 the
    // mapped column stays below 29 and the mapped row below 19.
    Immagine s(codice, 40, 40);
    s.Riempi(5);
    // The product terms are not zero, so the step along a row changes from row to row; a kernel
    // that computed the step once would drift away from the expected pixels.
    const CoefficientiBilineari c{{0.0078125, 0.75, 0.25, 1.5, -0.00390625, 0.125, 0.625, 2.25}};
    Immagine d(codice, 20, 20);
    Rettangolo(s, d, kImgVicino, 3, 5, 0, 0, 20, 20, c);
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            // The map is evaluated at the origin (3, 5) plus the pixel offset. For the first pixel
            // u = 0.1171875 + 2.25 + 1.25 + 1.5 = 5.1171875 and v = 5.69140625, so nearest reads
            // source column 5 and row 6.
            const double x = 3 + j, y = 5 + i;
            const double u = c.c[0] * x * y + c.c[1] * x + c.c[2] * y + c.c[3];
            const double v = c.c[4] * x * y + c.c[5] * x + c.c[6] * y + c.c[7];
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_EQ(d.Get(j, i, ch), s.Get(int(std::trunc(u + 0.5)), int(std::trunc(v + 0.5)), ch))
                    << j << "," << i;
        }
}

// ---------------------------------------------------------------------------------------------
// Quadrangle to quadrangle

TEST(WarpQuadQuad, CoordinatesGoThroughTheInverseAndThenTheForwardMap) {
    // Filled with a marker so that the zero-length call that follows can be seen to write nothing.
    double buffer[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    ImgCoordQuadQuad(buffer, 0, 0, 0, 0, 1, 1, 1, 0, 0, 3, 0, kIdentita);
    for (double v : buffer)
        EXPECT_EQ(v, 7);
    // Case 3 stepping P by 1 and T by 0.5; forward map x' = 2x + 1, y' = y - 3.
    const CoefficientiBilineari q{{0, 2, 0, 1, 0, 0, 1, -3}};
    // The arguments after the buffer are the count, the start values L, P, T, their steps, e3,
    // e10, the case and the sign. Here x runs 4, 5, 6 and y runs 10, 10.5, 11 before the forward
    // map.
    ImgCoordQuadQuad(buffer, 3, 0, 4, 10, 0, 1, 0.5, 0, 0, 3, 0, q);
    // The buffer holds all x positions first and then all y positions, so y starts at index 3 for
    // three pixels.
    const double atteso[6] = {9, 11, 13, 7, 7.5, 8};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(buffer[k], atteso[k]) << k;
    // Case 1 divides P by L; case 2 T by L; case 0 takes the root by its sign.
    ImgCoordQuadQuad(buffer, 1, 2, 6, 5, 0, 0, 0, 0, 1, 1, 0, kIdentita);
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(buffer[1], 5);
    ImgCoordQuadQuad(buffer, 1, 2, 6, 5, 0, 0, 0, 0, 1, 2, 0, kIdentita);
    EXPECT_EQ(buffer[0], 6);
    EXPECT_EQ(buffer[1], 3.5);
    // The root is sqrt(5 * 5 - 16) = 3, so s = 8, x = 1 + 8 = 9 and y = 1 + 0.5 * 8 = 5. Sign 0
    // takes s = 2 and gives (3, 2).
    ImgCoordQuadQuad(buffer, 1, 5, 16, 1, 0, 0, 0, 0.5, 1, 0, 1, kIdentita); // s = 5 + 3
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(buffer[1], 5);
    ImgCoordQuadQuad(buffer, 1, 5, 16, 1, 0, 0, 0, 0.5, 1, 0, 0, kIdentita); // s = 5 - 3
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(buffer[1], 2);
}

// With the identity as the reference-to-source map, the quad-quad kernels draw what the bilinear
// kernels draw, for every member, over a general quadrangle.
TEST(WarpQuadQuad, IdentityReferenceMapDrawsLikeTheBilinearKernels) {
    const Quadrangolo q{{{3.2, 1.7}, {17.6, 3.1}, {15.3, 16.8}, {1.1, 14.4}}};
    // The orientation is needed again by ImgSpanQuad, which has to know which way the corners
    // turn.
    const int32_t o = ImgQuadConvesso(q);
    ASSERT_EQ(o, 1);
    InversaBilineare inv;
    CasoInversa caso;
    int32_t segno, orient;
    // Maps the source rectangle 0..11 by 0..9 onto the quadrangle and asks only for the inverse.
    // The limits are last indices and match the 12 x 10 sources made below.
    ImgRisolviBilineare(q, nullptr, &inv, 0, 0, 11, 9, &caso, &segno, &orient, 0);
    // The general case is required here because it is the one that takes the square root and uses
    // the sign.
    ASSERT_EQ(caso, 0);
    // ImgSpanQuad sets this pointer together with the first and last row. The spans do not depend
    // on sample kind or layout, so one set serves the whole loop and is released with
    // ImgLiberaSpan after it.
    SpanRiga* span = nullptr;
    int32_t prima, ultima;
    ASSERT_EQ(ImgSpanQuad(q, 0, 0, 19, 19, o, span, prima, ultima), 1);
    // Two doubles for each of the 20 destination columns.
    std::vector<double> buffer(40);
    for (int kind = 0; kind < kImgNumeroCampioni; ++kind)
        for (int layout = 0; layout < kImgNumeroLayout; ++layout)
            for (int modo : {kImgVicino, kImgLineare, kImgCubico}) {
                const CodiceCanali codice = ImgCodiceCanali(layout, kind);
                SCOPED_TRACE("code " + std::to_string(codice) + " mode " + std::to_string(modo));
                Immagine s(codice, 12, 10);
                s.Riempi(7);
                // The three images must start with equal contents, because the comparison covers
                // whole images, including pixels outside the quadrangle.
                Immagine a(codice, 20, 20), b(codice, 20, 20), c(codice, 20, 20);
                // Gives the destination argument for row prima. The plane array is static so that
                // it outlives the call, and it is shared: each result is valid only until the next
                // planar call, which is why every kernel call asks for its own.
                auto prima_riga = [&](Immagine& d) -> void* {
                    static void* piani[4];
                    if (!d.Planare()) return d.Indirizzo(0, prima, 0);
                    for (int k = 0; k < 4; ++k) {
                        void* p = static_cast<void* const*>(d.ptr())[k];
                        piani[k] = p ? static_cast<uint8_t*>(p) + ptrdiff_t(prima) * d.passo() : nullptr;
                    }
                    return piani;
                };
                const int voce = ImgVoceTabella(codice, modo);
                kTabellaKernelBilineari[voce](s.ptr(), prima_riga(a), s.passo(), a.passo(), prima, ultima,
                                              span, inv, caso, segno, buffer.data(), 11, 9);
                kTabellaKernelQuadQuad[voce](s.ptr(), prima_riga(b), s.passo(), b.passo(), prima, ultima,
                                             span, kIdentita, inv, caso, segno, buffer.data(), 11, 9);
                // Bounds from -5 to 30 lie well beyond the source on every side, so a point
                // slightly off the image at the quadrangle's edge is still drawn, as the unbounded
                // kernels do. The limits 11 and 9 still govern the sampling.
                kTabellaKernelQuadQuadLimiti[voce](s.ptr(), prima_riga(c), s.passo(), c.passo(), prima,
                                                   ultima, span, kIdentita, inv, caso, segno, buffer.data(),
                                                   -5, -5, 30, 30, 11, 9);
                ASSERT_TRUE(a.Uguale(b));
                ASSERT_TRUE(a.Uguale(c));
            }
    ImgLiberaSpan(span);
}

TEST(WarpQuadQuad, BoundedSetWritesPointsOnTheBoundsAndSkipsTheRest) {
    const CodiceCanali codice = ImgCodiceCanali(kImgLayoutC1, kImgCampione8u);
    const Immagine s = Colonne(codice, {10, 20, 30, 40, 50, 60, 70, 80});
    Immagine d(codice, 8, 1);
    d.RiempiCostante(1);
    InversaBilineare inv{};
    inv.e[4] = 1;
    inv.e[7] = 1;
    const SpanRiga span[1] = {{0, 7}};
    double buffer[16];
    // Columns 3 to 6 and rows 0 to 4 are admitted, while the sampling limits stay 7 and 4. Column
    // 7 is therefore a valid source column that the bounds alone refuse.
    kTabellaKernelQuadQuadLimiti[ImgVoceTabella(codice, kImgLineare)](
        s.ptr(), d.ptr(), s.passo(), d.passo(), 0, 0, span, kIdentita, inv, 3, 0, buffer, 3, 0, 6, 4, 7, 4);
    // The points fall on whole columns, so linear interpolation returns the samples unchanged: 40
    // and 70 come from the two bounds themselves.
    const double atteso[8] = {1, 1, 1, 40, 50, 60, 70, 1};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(d.Get(x, 0, 0), atteso[x]) << x;
    d.RiempiCostante(1);
    // e8 is the constant of P, so the source x of every pixel in the span is NaN and must fail the
    // inside test, even with the full source admitted.
    inv.e[8] = std::numeric_limits<double>::quiet_NaN();
    kTabellaKernelQuadQuadLimiti[ImgVoceTabella(codice, kImgCubico)](
        s.ptr(), d.ptr(), s.passo(), d.passo(), 0, 0, span, kIdentita, inv, 3, 0, buffer, 0, 0, 7, 4, 7, 4);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(d.Get(x, 0, 0), 1) << x;
}

// ---------------------------------------------------------------------------------------------
// Tables

TEST(WarpTables, FiftyFourMembersInTableOrderThenTwoEmptyEntries) {
    // 54 is 3 sample kinds x 6 layouts x 3 modes.
    for (int k = 0; k < 54; ++k) {
        EXPECT_NE(kTabellaKernelAffini[k], nullptr) << k;
        EXPECT_NE(kTabellaKernelBilineari[k], nullptr) << k;
        EXPECT_NE(kTabellaKernelRettangolo[k], nullptr) << k;
        EXPECT_NE(kTabellaKernelRettangoloLimiti[k], nullptr) << k;
        EXPECT_NE(kTabellaKernelQuadQuad[k], nullptr) << k;
        EXPECT_NE(kTabellaKernelQuadQuadLimiti[k], nullptr) << k;
    }
    // The two entries after the members must exist and be null. They are checked on three of the
    // six tables.
    for (int k = 54; k < 56; ++k) {
        EXPECT_EQ(kTabellaKernelAffini[k], nullptr);
        EXPECT_EQ(kTabellaKernelBilineari[k], nullptr);
        EXPECT_EQ(kTabellaKernelQuadQuadLimiti[k], nullptr);
    }
    // These address checks tie positions to kernels, so reordering a table is noticed. The numbers
    // fit 18 entries per kind and 3 per layout: 40 = 2 * 18 + 1 * 3 + 1 is 16-bit, layout C3,
    // linear.
    EXPECT_EQ(kTabellaKernelAffini[3], &ImgAffineRiga_8uC3_Vicino);
    EXPECT_EQ(kTabellaKernelAffini[40], &ImgAffineRiga_16uC3_Lineare);
    EXPECT_EQ(kTabellaKernelBilineari[12], &ImgBilineareRiga_8uC4_Vicino);
    EXPECT_EQ(
        kTabellaKernelBilineari[ImgVoceTabella(ImgCodiceCanali(kImgLayoutP4, kImgCampione32f), kImgCubico)],
        &ImgBilineareRiga_32fP4_Cubico);
    // The highest index in use: 2 * 18 + 5 * 3 + 2 = 53, the last entry before the null ones.
    EXPECT_EQ(ImgVoceTabella(ImgCodiceCanali(kImgLayoutP4, kImgCampione16u), kImgCubico), 53);
}

// ---------------------------------------------------------------------------------------------
// Positions of several rows at once

TEST(WarpCoordinates, RowsSteppedSideBySideGiveTheRowByRowPositionsBitForBit) {
    // Steps that do not add up exactly, rows of many lengths (none, shorter than eight, up to a
    // strip's) and groups that leave fewer than eight rows at the end; every case of the inverse and
    // both root signs. Some rows have a negative discriminant or cross L = 0, so not-a-number and
    // infinite positions come out too. A second pass goes on from the state the first left, as the
    // strips of a block do.
    using img_dettaglio::CoordinateInverse;
    using img_dettaglio::MappaIdentita;
    using img_dettaglio::PassoInverso;
    using img_dettaglio::TrattoInverso;
    // Twenty lengths, one for each row of the largest group. None exceeds 64, the size of the
    // position arrays below.
    const int32_t lunghezze[] = {64, 1, 0, 8, 9, 63, 17, 2, 40, 7, 33, 64, 5, 16, 0, 31, 56, 3, 24, 11};
    const struct {
        CasoInversa caso;
        int32_t segno;
    } casi[] = {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}};
    const double dL = -0.0371, dP = 0.0913, dT = 0.617, e3 = 0.41, e10 = 1.7;
    // The group sizes 1 and 7 stay below eight rows, 8 fills one set exactly, and 13 and 20 leave
    // 5 and 4 rows over.
    for (const auto& c : casi)
        for (const int32_t nt : {1, 7, 8, 13, 20}) {
            SCOPED_TRACE(testing::Message() << "case " << c.caso << " sign " << c.segno << ", " << nt << " rows");
            // Two copies of the same start states: attesi is advanced row by row and stati by the
            // grouped routine. They must never share storage, or the comparison would prove
            // nothing.
            std::vector<PassoInverso> attesi(nt), stati(nt);
            for (int32_t r = 0; r < nt; ++r)
                attesi[r] = stati[r] = {0.9 - 0.11 * r, 1.1 + 0.7 * r - 0.05 * r * r, -2.3 + 0.29 * r};
            for (int passata = 0; passata < 2; ++passata) {
                // Separate arrays for each row keep the results apart; ys starts as a copy of xs.
                std::vector<std::vector<double>> xs(nt, std::vector<double>(64, -1)), ys = xs;
                std::vector<TrattoInverso> tratti(nt);
                // Each entry ties a row's state to its output arrays and length. Adding passata
                // shifts the lengths by one row in the second pass, and the modulo brings row 19
                // back to the first length.
                for (int32_t r = 0; r < nt; ++r)
                    tratti[r] = {&stati[r], xs[r].data(), ys[r].data(), lunghezze[(r + passata) % 20]};
                img_dettaglio::CoordinateInverseRighe(tratti.data(), nt, dL, dP, dT, e3, e10, c.caso, c.segno);
                for (int32_t r = 0; r < nt; ++r) {
                    const int32_t n = tratti[r].n;
                    std::vector<double> bx(64), by(64);
                    // The reference goes through the single-row routine with the identity as
                    // forward map, so it leaves the bare inverse positions. It also advances
                    // attesi[r], as the grouped call advances stati[r].
                    CoordinateInverse(bx.data(), by.data(), n, attesi[r], dL, dP, dT, e3, e10, c.caso, c.segno,
                                      MappaIdentita{});
                    // Bytes are compared because equal NaN results would fail an == test, and
                    // because a zero of the wrong sign would pass one. A row of length 0 compares
                    // no bytes.
                    EXPECT_EQ(std::memcmp(bx.data(), xs[r].data(), n * sizeof(double)), 0) << "x, row " << r;
                    EXPECT_EQ(std::memcmp(by.data(), ys[r].data(), n * sizeof(double)), 0) << "y, row " << r;
                    // The state must match to the last bit as well, since the second pass resumes
                    // from it and any difference would carry over into later positions.
                    EXPECT_EQ(std::memcmp(&attesi[r], &stati[r], sizeof(PassoInverso)), 0) << "state, row " << r;
                }
            }
        }
}

} // namespace

} // namespace warp_kernel_test
