// The two back-mapped rectangle kernel tables.
#include "cad/engine/raster/img_kernel_rectangle.h"

#include "cad/engine/raster/img_sampling.h"

namespace {

using namespace img_dettaglio;

// Walks a destination rectangle and finds each source point by additions alone. On a fixed row the
// bilinear back-map is linear in the column, so A and C are the per-pixel steps and B and D the
// values at column 0; moving down a row changes all four by constants. Campiona then reads the
// source at the point reached. The macros below wrap this template with and without source bounds
// and list the wrappers in two tables.
template <typename T, int L, int Modo, bool ConLimiti>
void RigaRettangolo(const void* sorgente, void* destinazione, int32_t passoSorgente,
                    int32_t passoDestinazione, int32_t x0, int32_t y0, int32_t larghezza, int32_t altezza,
                    const CoefficientiBilineari& mappa, const Limiti& limiti, int32_t W, int32_t H) {
    const Sorgente<T, L> src(sorgente, passoSorgente);
    RigaDestinazione<T, L> dst(destinazione);
    const double* c = mappa.c;
    // Step and start of the source column (A, B) and row (C, D) on the current row.
    double A = c[0] * y0 + c[1];
    double B = c[2] * y0 + c[3];
    double C = c[4] * y0 + c[5];
    double D = c[6] * y0 + c[7];
    for (int32_t i = 0; i < altezza; ++i) {
        // Restarted from x0 on every row, so rounding gathered along one row does not pass into
        // the next.
        double u = B + A * x0;
        double v = D + C * x0;
        for (int32_t j = 0; j < larghezza; ++j) {
            // The destination index is j, not x0 + j, because the destination address already
            // points at the rectangle's first pixel; x0 enters only the map. A rejected pixel
            // keeps its old value, yet u and v must still step past it.
            if (!ConLimiti || limiti.Ammette(u, v)) Campiona<T, L, Modo>(src, dst, j, u, v, W, H);
            u += A;
            v += C;
        }
        dst.Avanza(passoDestinazione);
        // With c[0] = 0.01, c[1] = 1, c[2] = 0, c[3] = 5, x0 = 10 and y0 = 20, A is 1.2 and u
        // starts at 17; on the next row A is 1.21 and u starts at 17.1.
        A += c[0];
        B += c[2];
        C += c[4];
        D += c[6];
    }
}

} // namespace

// The integer bounds become doubles here because the test compares them with the unrounded source
// point.
#define IMG_DEFINISCI_RETTANGOLO(K, LN, T, L, M, MODO)                                                       \
    void ImgRettangoloRiga_##K##LN##_##M(const void* s, void* d, int32_t ps, int32_t pd, int32_t x0,         \
                                         int32_t y0, int32_t w, int32_t h, const CoefficientiBilineari& c,   \
                                         int32_t W, int32_t H) {                                             \
        RigaRettangolo<T, L, MODO, false>(s, d, ps, pd, x0, y0, w, h, c, Limiti{}, W, H);                    \
    }                                                                                                        \
    void ImgRettangoloLimitiRiga_##K##LN##_##M(const void* s, void* d, int32_t ps, int32_t pd, int32_t x0,   \
                                               int32_t y0, int32_t w, int32_t h,                             \
                                               const CoefficientiBilineari& c, int32_t cmin, int32_t rmin,   \
                                               int32_t cmax, int32_t rmax, int32_t W, int32_t H) {           \
        RigaRettangolo<T, L, MODO, true>(s, d, ps, pd, x0, y0, w, h, c,                                      \
                                         Limiti{double(cmin), double(rmin), double(cmax), double(rmax)}, W,  \
                                         H);                                                                 \
    }
IMG_KERNEL_MEMBRI(IMG_DEFINISCI_RETTANGOLO)

#define IMG_VOCE_RETTANGOLO(K, LN, T, L, M, MODO) &ImgRettangoloRiga_##K##LN##_##M,
#define IMG_VOCE_RETTANGOLO_LIMITI(K, LN, T, L, M, MODO) &ImgRettangoloLimitiRiga_##K##LN##_##M,
const TabellaKernelWarp<KernelRigaRettangolo> kTabellaKernelRettangolo = {
    IMG_KERNEL_MEMBRI(IMG_VOCE_RETTANGOLO) nullptr, nullptr};
// Shares its member order with the unbounded table, and likewise ends in two null entries.
const TabellaKernelWarp<KernelRigaRettangoloLimiti> kTabellaKernelRettangoloLimiti = {
    IMG_KERNEL_MEMBRI(IMG_VOCE_RETTANGOLO_LIMITI) nullptr, nullptr};
