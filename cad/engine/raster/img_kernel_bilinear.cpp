// The bilinear kernel table: per row a coordinate pass into the buffer, then a sample pass.
#include "cad/engine/raster/img_kernel_bilinear.h"

#include "cad/engine/raster/img_coordinate.h"
#include "cad/engine/raster/img_sampling.h"

namespace {

using namespace img_dettaglio;

template <typename T, int L, int Modo>
void RigaBilineare(const void* sorgente, void* destinazione, int32_t passoSorgente, int32_t passoDestinazione,
                   int32_t primaRiga, int32_t ultimaRiga, const SpanRiga* span,
                   const InversaBilineare& inversa, CasoInversa caso, int32_t segnoRadice, double* coordinate,
                   int32_t W, int32_t H) {
    const Sorgente<T, L> src(sorgente, passoSorgente);
    RigaDestinazione<T, L> dst(destinazione);
    const double* e = inversa.e;
    // Row parts of P and T, carried from row to row; that of L is evaluated afresh.
    double rigaP = e[6] * primaRiga + e[8];
    double rigaT = e[7] * primaRiga + e[9];
    for (int32_t Y = primaRiga; Y <= ultimaRiga; ++Y) {
        const SpanRiga sp = span[Y - primaRiga];
        const int32_t n = sp.ultimo - sp.primo + 1;
        if (n >= 1) {
            const double X0 = sp.primo;
            CoordinateInverse(coordinate, n, e[0] * X0 + (e[1] * Y + e[2]), e[4] * X0 + rigaP,
                              e[5] * X0 + rigaT, e[0], e[4], e[5], e[3], e[10], caso, segnoRadice,
                              MappaIdentita{});
            CampionaRiga<T, L, Modo>(src, dst, sp.primo, coordinate, coordinate + n, n, W, H);
        }
        dst.Avanza(passoDestinazione);
        rigaP += e[6];
        rigaT += e[7];
    }
}

} // namespace

#define IMG_DEFINISCI_BILINEARE(K, LN, T, L, M, MODO)                                                        \
    void ImgBilineareRiga_##K##LN##_##M(                                                                     \
        const void* s, void* d, int32_t ps, int32_t pd, int32_t r0, int32_t r1, const SpanRiga* sp,          \
        const InversaBilineare& inv, CasoInversa caso, int32_t segno, double* buf, int32_t w, int32_t h) {   \
        RigaBilineare<T, L, MODO>(s, d, ps, pd, r0, r1, sp, inv, caso, segno, buf, w, h);                    \
    }
IMG_KERNEL_MEMBRI(IMG_DEFINISCI_BILINEARE)

#define IMG_VOCE_BILINEARE(K, LN, T, L, M, MODO) &ImgBilineareRiga_##K##LN##_##M,
const TabellaKernelWarp<KernelRigaBilineare> kTabellaKernelBilineari = {
    IMG_KERNEL_MEMBRI(IMG_VOCE_BILINEARE) nullptr, nullptr};
