// The two quadrangle-to-quadrangle kernel tables.
#include "cad/engine/raster/img_kernel_quad_to_quad.h"

#include "cad/engine/raster/img_sampling.h"
#include "cad/engine/raster/img_coordinate.h"

// Turns runs of destination pixels into source points and samples them row by row. The row
// template evaluates three linear forms at a span's first pixel, ImgCoordQuadQuad expands them
// into source points for the whole span, and a second loop reads those points back and writes the
// pixels. The coordinate buffer links the two steps and is overwritten by the next non-empty span.
// Macros stamp out an unbounded and a bounded function per kernel member, gathered in two tables.
void ImgCoordQuadQuad(double* coordinate, int32_t n, double L, double P, double T, double dL, double dP,
                      double dT, double e3, double e10, CasoInversa caso, int32_t segnoRadice,
                      const CoefficientiBilineari& mappa) {
    if (n < 1) return;
    img_dettaglio::CoordinateInverse(coordinate, n, L, P, T, dL, dP, dT, e3, e10, caso, segnoRadice,
                                     img_dettaglio::MappaBilineare{mappa.c});
}

namespace {

using namespace img_dettaglio;

template <typename T, int L, int Modo, bool ConLimiti>
void RigaQuadQuad(const void* sorgente, void* destinazione, int32_t passoSorgente, int32_t passoDestinazione,
                  int32_t primaRiga, int32_t ultimaRiga, const SpanRiga* span,
                  const CoefficientiBilineari& mappa, const InversaBilineare& inversa, CasoInversa caso,
                  int32_t segnoRadice, double* coordinate, const Limiti& limiti, int32_t W, int32_t H) {
    const Sorgente<T, L> src(sorgente, passoSorgente);
    RigaDestinazione<T, L> dst(destinazione);
    const double* e = inversa.e;
    // Row parts of P and T, stepped by additions below, while L is evaluated afresh on each row.
    // With e[6] = 0.5, e[8] = 2 and primaRiga = 10, rigaP starts at 7 and is 7.5 on row 11.
    double rigaP = e[6] * primaRiga + e[8];
    double rigaT = e[7] * primaRiga + e[9];
    for (int32_t y = primaRiga; y <= ultimaRiga; ++y) {
        const SpanRiga sp = span[y - primaRiga];
        // Both ends belong to the span: primo 5 and ultimo 7 give n = 3, while ultimo 4 gives 0
        // and leaves the row untouched.
        const int32_t n = sp.ultimo - sp.primo + 1;
        if (n >= 1) {
            const double a = sp.primo;
            ImgCoordQuadQuad(coordinate, n, e[0] * a + e[1] * y + e[2], e[4] * a + rigaP, e[5] * a + rigaT,
                             e[0], e[4], e[5], e[3], e[10], caso, segnoRadice, mappa);
            for (int32_t k = 0; k < n; ++k) {
                const double xs = coordinate[k];
                // The y half starts at this span's own n, not at a fixed offset.
                const double ys = coordinate[n + k];
                if (!ConLimiti || limiti.Ammette(xs, ys))
                    Campiona<T, L, Modo>(src, dst, sp.primo + k, xs, ys, W, H);
            }
        }
        // Kept outside the test on n: an empty span must still move the row address and both row
        // sums, or later rows would be misplaced.
        dst.Avanza(passoDestinazione);
        rigaP += e[6];
        rigaT += e[7];
    }
}

} // namespace

// The unbounded function passes an empty Limiti that is never read, because !ConLimiti settles the
// test first.
#define IMG_DEFINISCI_QUADQUAD(K, LN, T, L, M, MODO)                                                         \
    void ImgQuadQuadRiga_##K##LN##_##M(const void* s, void* d, int32_t ps, int32_t pd, int32_t r0,           \
                                       int32_t r1, const SpanRiga* sp, const CoefficientiBilineari& q,       \
                                       const InversaBilineare& inv, CasoInversa caso, int32_t segno,         \
                                       double* buf, int32_t W, int32_t H) {                                  \
        RigaQuadQuad<T, L, MODO, false>(s, d, ps, pd, r0, r1, sp, q, inv, caso, segno, buf, Limiti{}, W, H); \
    }                                                                                                        \
    void ImgQuadQuadLimitiRiga_##K##LN##_##M(                                                                \
        const void* s, void* d, int32_t ps, int32_t pd, int32_t r0, int32_t r1, const SpanRiga* sp,          \
        const CoefficientiBilineari& q, const InversaBilineare& inv, CasoInversa caso, int32_t segno,        \
        double* buf, int32_t cmin, int32_t rmin, int32_t cmax, int32_t rmax, int32_t W, int32_t H) {         \
        RigaQuadQuad<T, L, MODO, true>(s, d, ps, pd, r0, r1, sp, q, inv, caso, segno, buf,                   \
                                       Limiti{double(cmin), double(rmin), double(cmax), double(rmax)}, W,    \
                                       H);                                                                   \
    }
IMG_KERNEL_MEMBRI(IMG_DEFINISCI_QUADQUAD)

#define IMG_VOCE_QUADQUAD(K, LN, T, L, M, MODO) &ImgQuadQuadRiga_##K##LN##_##M,
#define IMG_VOCE_QUADQUAD_LIMITI(K, LN, T, L, M, MODO) &ImgQuadQuadLimitiRiga_##K##LN##_##M,
const TabellaKernelWarp<KernelRigaQuadQuad> kTabellaKernelQuadQuad = {
    IMG_KERNEL_MEMBRI(IMG_VOCE_QUADQUAD) nullptr, nullptr};
// Expanded from the same member list as the table above, so equal positions match in both; the two
// closing entries are null.
const TabellaKernelWarp<KernelRigaQuadQuadLimiti> kTabellaKernelQuadQuadLimiti = {
    IMG_KERNEL_MEMBRI(IMG_VOCE_QUADQUAD_LIMITI) nullptr, nullptr};
