// The affine kernel table: one coordinate pass stepped by additions, sampled per member.
#include "cad/engine/raster/img_kernel_affine.h"

#include "cad/engine/raster/img_sampling.h"

namespace {

using namespace img_dettaglio;

// Positions handed to the row sampler per call; it bounds the two stack arrays to 2048 bytes each,
// however long the span is.
constexpr int32_t kBlocco = 256;

// Maps destination (X, Y) to x = i[0] * X + i[1] * Y + i[2] and y = i[3] * X + i[4] * Y + i[5]. bx
// and by hold the part that depends on the row alone.
template <typename T, int L, int Modo>
void RigaAffine(const void* sorgente, void* destinazione, int32_t passoSorgente, int32_t passoDestinazione,
                int32_t primaRiga, int32_t ultimaRiga, const SpanRiga* span, const InversaAffine& inversa,
                int32_t W, int32_t H) {
    const Sorgente<T, L> src(sorgente, passoSorgente);
    RigaDestinazione<T, L> dst(destinazione);
    const double* i = inversa.i;
    double bx = i[1] * primaRiga + i[2];
    double by = i[4] * primaRiga + i[5];
    for (int32_t r = primaRiga; r <= ultimaRiga; ++r) {
        const SpanRiga sp = span[r - primaRiga];
        if (sp.ultimo >= sp.primo) {
            // Each span starts from a fresh product, so the rounding of the column steps does not
            // carry over into the next row.
            double x = bx + i[0] * sp.primo;
            double y = by + i[3] * sp.primo;
            if constexpr (kRigaVeloce<T, L, Modo>) {
                // The same stepped positions, handed to the row sampler a block at a time.
                double xs[kBlocco], ys[kBlocco];
                // X is 64-bit so that stepping past the last column cannot overflow. A span 0 to
                // 599 goes out as blocks of 256, 256 and 88.
                for (int64_t X = sp.primo; X <= sp.ultimo;) {
                    const auto m = int32_t(std::min<int64_t>(kBlocco, int64_t(sp.ultimo) - X + 1));
                    // x and y run on from block to block without being recomputed, which keeps the
                    // positions equal to those of the pixel by pixel loop.
                    for (int32_t k = 0; k < m; ++k) {
                        xs[k] = x;
                        ys[k] = y;
                        x += i[0];
                        y += i[3];
                    }
                    CampionaRiga<T, L, Modo>(src, dst, int32_t(X), xs, ys, m, W, H);
                    X += m;
                }
            } else {
                for (int32_t X = sp.primo; X <= sp.ultimo; ++X) {
                    Campiona<T, L, Modo>(src, dst, X, x, y, W, H);
                    x += i[0];
                    y += i[3];
                }
            }
        }
        // Done for empty spans too, otherwise the destination and the row parts would fall out of
        // step with r.
        dst.Avanza(passoDestinazione);
        bx += i[1];
        by += i[4];
    }
}

} // namespace

#define IMG_DEFINISCI_AFFINE(K, LN, T, L, M, MODO)                                                           \
    void ImgAffineRiga_##K##LN##_##M(const void* s, void* d, int32_t ps, int32_t pd, int32_t r0, int32_t r1, \
                                     const SpanRiga* sp, const InversaAffine& inv, int32_t w, int32_t h) {   \
        RigaAffine<T, L, MODO>(s, d, ps, pd, r0, r1, sp, inv, w, h);                                         \
    }
// The same member list generates the definitions here and the table entries below, so the table's
// order follows the list; two null entries close it.
IMG_KERNEL_MEMBRI(IMG_DEFINISCI_AFFINE)

#define IMG_VOCE_AFFINE(K, LN, T, L, M, MODO) &ImgAffineRiga_##K##LN##_##M,
const TabellaKernelWarp<KernelRigaAffine> kTabellaKernelAffini = {IMG_KERNEL_MEMBRI(IMG_VOCE_AFFINE) nullptr,
                                                                  nullptr};
