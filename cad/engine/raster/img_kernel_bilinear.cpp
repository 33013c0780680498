// The bilinear kernel table: per row a coordinate pass into the buffer, then a sample pass; with a
// tile or row sampler, the same passes a strip of a block of rows at a time.
#include "cad/engine/raster/img_kernel_bilinear.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "cad/engine/raster/img_coordinate.h"
#include "cad/engine/raster/img_sampling.h"
#include "cad/engine/raster/img_sampling_8u.h"

namespace {

using namespace img_dettaglio;

// Tiles of the tile samplers: kRigheBlocco rows at a time, walked in strips of kColonneStriscia
// columns. A turned picture's row runs slanted through the source, touching a new source row (and
// page) every few pixels; a tile reads a compact patch of the source, which its sampler turns into
// floats once for all its windows.
constexpr int32_t kRigheBlocco = 32;
constexpr int32_t kColonneStriscia = 64;

// Room of a tile sampler: the positions of a strip of each row of a block, and the block of floats.
struct alignas(64) SpazioTassello {
    double xs[kRigheBlocco][kColonneStriscia];
    double ys[kRigheBlocco][kColonneStriscia];
    alignas(64) float blocco[4 * kPixelTassello];
};

// The block of rows primaRiga .. primaRiga + nr - 1 strip by strip. Each row's positions are
// still stepped from its first pixel on, a strip's worth at a time, so they are those of the
// whole-row pass; the pixels are independent, so the order they are sampled in changes no byte.
// dst, rigaP and rigaT are left at the row after the block.
template <typename T, int L, int Modo>
void BloccoBilineare(const Sorgente<T, L>& src, RigaDestinazione<T, L>& dst, int32_t passoDestinazione,
                     int32_t primaRiga, int32_t nr, const SpanRiga* span, const InversaBilineare& inversa,
                     CasoInversa caso, int32_t segnoRadice, double& rigaP, double& rigaT, int32_t W, int32_t H,
                     TasselloCampioni8u tassello, SpazioTassello& spazio) {
    const double* e = inversa.e;
    struct Riga {
        PassoInverso passo;
        int64_t prossimo, ultimo;
        uint8_t* dst;
    };
    // The row samplers write packed pixels: one plane.
    static_assert(!Layout<L>::planare);
    Riga righe[kRigheBlocco] = {};
    int64_t inizio = INT64_MAX, fine = INT64_MIN;
    for (int32_t r = 0; r < nr; ++r, dst.Avanza(passoDestinazione), rigaP += e[6], rigaT += e[7]) {
        const SpanRiga sp = span[r];
        const int32_t Y = primaRiga + r;
        const double X0 = sp.primo;
        righe[r] = {{e[0] * X0 + (e[1] * Y + e[2]), e[4] * X0 + rigaP, e[5] * X0 + rigaT}, sp.primo, sp.ultimo,
                    dst.piano[0]};
        if (sp.ultimo >= sp.primo) {
            inizio = std::min<int64_t>(inizio, sp.primo);
            fine = std::max<int64_t>(fine, sp.ultimo);
        }
    }
    for (int64_t striscia = inizio; striscia <= fine; striscia += kColonneStriscia) {
        const int64_t oltre = striscia + kColonneStriscia;
        RigaTassello tratti[kRigheBlocco];
        TrattoInverso posizioni[kRigheBlocco];
        int32_t nt = 0;
        for (int32_t r = 0; r < nr; ++r) {
            Riga& riga = righe[r];
            if (riga.prossimo > riga.ultimo || riga.prossimo >= oltre) continue;
            const auto m = int32_t(std::min(riga.ultimo + 1, oltre) - riga.prossimo);
            posizioni[nt] = {&riga.passo, spazio.xs[r], spazio.ys[r], m};
            tratti[nt++] = {RigaDestinazione<T, L>(riga.dst).Campione(int32_t(riga.prossimo), 0), spazio.xs[r],
                            spazio.ys[r], m};
            riga.prossimo += m;
        }
        if (nt == 0) continue;
        // The strips hold kColonneStriscia positions, a multiple of eight, as the pass over several
        // rows needs.
        static_assert(kColonneStriscia % 8 == 0);
        CoordinateInverseRighe(posizioni, nt, e[0], e[4], e[5], e[3], e[10], caso, segnoRadice);
        tassello(src.piano[0], src.passo, tratti, nt, W, H, spazio.blocco);
    }
}

// A tile sampler made of the row sampler: each row's part of the strip sampled as a row. The
// strips keep the source the rows read to a small patch, as for a tile sampler.
template <int L, int Modo>
void TasselloDiRighe(const uint8_t* sorgente, ptrdiff_t passo, const RigaTassello* righe, int32_t nr, int32_t W,
                     int32_t H, float*) {
    const Sorgente<uint8_t, L> src(sorgente, int32_t(passo));
    for (int32_t r = 0; r < nr; ++r)
        CampionaRiga<uint8_t, L, Modo>(src, RigaDestinazione<uint8_t, L>(righe[r].d), 0, righe[r].xs, righe[r].ys,
                                       righe[r].n, W, H);
}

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
    if constexpr (kRigaVeloce<T, L, Modo>) {
        // Where there is a tile sampler, or a row sampler that stands in for one, the rows go to it
        // a block at a time, strip by strip; its room is asked for once, and without it the rows go
        // one by one as below.
        TasselloCampioni8u tassello = ImgTasselloCampioni8u(L, Modo);
        if (tassello == nullptr && ImgRigaCampioni8u(L, Modo) != nullptr) tassello = &TasselloDiRighe<L, Modo>;
        const std::unique_ptr<SpazioTassello> spazio(tassello ? new (std::nothrow) SpazioTassello : nullptr);
        if (spazio) {
            for (int32_t Y = primaRiga; Y <= ultimaRiga; Y += kRigheBlocco) {
                const int32_t nr = std::min(kRigheBlocco, ultimaRiga - Y + 1);
                BloccoBilineare<T, L, Modo>(src, dst, passoDestinazione, Y, nr, span + (Y - primaRiga), inversa,
                                            caso, segnoRadice, rigaP, rigaT, W, H, tassello, *spazio);
            }
            return;
        }
    }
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
