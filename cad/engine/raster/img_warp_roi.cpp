// The two warp drivers: checks, clipping of the source region, the inverse map, the spans, the
// kernel dispatch and the optional smooth-edge pass.
#include "cad/engine/raster/img_warp_roi.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "cad/engine/raster/img_kernel_affine.h"
#include "cad/engine/raster/img_kernel_bilinear.h"
#include "cad/engine/raster/img_map.h"
#include "cad/engine/raster/img_span.h"

namespace {

struct Richiesta {
    const void* sorgente;
    int32_t larghezzaSorgente, altezzaSorgente, passoSorgente;
    int32_t regioneX, regioneY, regioneLarghezza, regioneAltezza;
    void* destinazione;
    int32_t passoDestinazione;
    int32_t destinazioneX, destinazioneY, destinazioneLarghezza, destinazioneAltezza;
    CodiceCanali codice;
    ModoInterpolazione interpolazione;
};

// What the checks leave for the drawing: mode without bit 31, smooth-edge request, clipped size.
struct Preparata {
    int32_t modo;
    bool bordiMorbidi;
    int32_t w, h;
};

// The kernels are compiled for the base instruction set. Qt's own vector code, run just before
// (a window's painting), may leave the upper halves of the wide registers in use; base-set vector
// instructions then pay for merging them on every use. Clearing those halves on entry costs a
// few cycles once per warp.
void PulisciRegistriAmpi() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool ampi = __builtin_cpu_supports("avx");
    if (ampi) __asm__ volatile("vzeroupper" ::: "memory");
#endif
}

bool Planare(CodiceCanali codice) {
    const int32_t layout = ImgLayout(codice);
    return layout == kImgLayoutP3 || layout == kImgLayoutP4;
}

// The argument checks both drivers share, in the order that decides the status: pointers,
// sizes, steps, mode, then the channel code (refused when no table entry serves it).
StatoImg ControllaArgomenti(const Richiesta& r) {
    if (!r.sorgente || !r.destinazione) return kImgErrPuntatore;
    if (r.larghezzaSorgente <= 0 || r.altezzaSorgente <= 0 || r.regioneX < 0 || r.regioneY < 0 ||
        r.regioneLarghezza <= 0 || r.regioneAltezza <= 0 || r.destinazioneX < 0 || r.destinazioneY < 0 ||
        r.destinazioneLarghezza <= 0 || r.destinazioneAltezza <= 0)
        return kImgErrDimensione;
    // The last destination column and row must be representable.
    if (int64_t(r.destinazioneX) + r.destinazioneLarghezza - 1 > INT32_MAX ||
        int64_t(r.destinazioneY) + r.destinazioneAltezza - 1 > INT32_MAX)
        return kImgErrDimensione;
    if (r.passoSorgente <= 0 || r.passoDestinazione <= 0) return kImgErrPasso;
    const int32_t modo = r.interpolazione & kImgModoMask;
    if (modo != kImgVicino && modo != kImgLineare && modo != kImgCubico) return kImgErrModo;
    if (!ImgCodiceValido(r.codice)) return kImgErrCanali;
    return kImgOk;
}

StatoImg ControllaPiani(const Richiesta& r) {
    if (!Planare(r.codice)) return kImgOk;
    const int32_t piani = ImgLayout(r.codice) == kImgLayoutP4 ? 4 : 3;
    auto* const* s = static_cast<const void* const*>(r.sorgente);
    auto* const* d = static_cast<void* const*>(r.destinazione);
    for (int32_t k = 0; k < piani; ++k)
        if (!s[k] || !d[k]) return kImgErrPuntatore;
    return kImgOk;
}

// The mode without its smooth-edge bit, that bit, and the source region clipped to the image.
StatoImg Prepara(const Richiesta& r, Preparata& p) {
    p.bordiMorbidi = (r.interpolazione & kImgBordiMorbidi) != 0;
    p.modo = r.interpolazione & kImgModoMask;
    // The cubic window needs four columns and rows.
    if (p.modo == kImgCubico && (r.larghezzaSorgente < 4 || r.altezzaSorgente < 4)) p.modo = kImgLineare;
    if (r.regioneX >= r.larghezzaSorgente || r.regioneY >= r.altezzaSorgente) return kImgFuoriSorgente;
    p.w = std::min(r.larghezzaSorgente - r.regioneX, r.regioneLarghezza);
    p.h = std::min(r.altezzaSorgente - r.regioneY, r.regioneAltezza);
    if (p.w <= 1 || p.h <= 1) return kImgErrRegionePiccola;
    return kImgOk;
}

// A planar destination gets a local plane array pointing at the first row, so the caller's
// array is never changed; an interleaved one a pointer to the first row.
struct DestinazioneRiga {
    void* piani[4] = {};
    void* base = nullptr;

    DestinazioneRiga(const Richiesta& r, int32_t primaRiga) {
        const ptrdiff_t scarto = ptrdiff_t(primaRiga) * r.passoDestinazione;
        if (Planare(r.codice)) {
            auto* const* d = static_cast<void* const*>(r.destinazione);
            const int32_t numero = ImgLayout(r.codice) == kImgLayoutP4 ? 4 : 3;
            for (int32_t k = 0; k < numero; ++k)
                piani[k] = static_cast<uint8_t*>(d[k]) + scarto;
            base = piani;
        } else {
            base = static_cast<uint8_t*>(r.destinazione) + scarto;
        }
    }
};

// What both drivers do once the quadrangle, its orientation and the inverse are known: the spans,
// the kernel over them, and the smooth-edge pass.
template <typename Disegna>
StatoImg DisegnaSpan(const Richiesta& r, const Preparata& p, const Quadrangolo& quad, int32_t orientamento,
                     Disegna disegna) {
    const int32_t x0 = r.destinazioneX;
    const int32_t y0 = r.destinazioneY;
    const int32_t x1 = r.destinazioneX + r.destinazioneLarghezza - 1;
    const int32_t y1 = r.destinazioneY + r.destinazioneAltezza - 1;
    SpanRiga* span = nullptr;
    int32_t primaRiga = 0, ultimaRiga = -1;
    if (!ImgSpanQuad(quad, x0, y0, x1, y1, orientamento, span, primaRiga, ultimaRiga))
        return kImgFuoriDestinazione;
    DestinazioneRiga riga(r, primaRiga);
    const StatoImg stato = disegna(riga.base, primaRiga, ultimaRiga, span);
    ImgLiberaSpan(span);
    if (stato != kImgOk) return stato;
    if (p.bordiMorbidi)
        ImgBordiMorbidi(r.destinazione, r.passoDestinazione, r.codice, quad, x0, y0, x1, y1, orientamento);
    return kImgOk;
}

bool AffineSingolare(const CoefficientiAffini& coeff) {
    const double p = coeff.a[0] * coeff.a[4];
    const double q = coeff.a[1] * coeff.a[3];
    if (std::fabs(p) > 1e-200) return std::fabs((p - q) / p) <= 1e-10;
    return std::fabs(q) <= 1e-10;
}

} // namespace

StatoImg ImgWarpBilineareROI(const void* sorgente, int32_t larghezzaSorgente, int32_t altezzaSorgente,
                             int32_t passoSorgente, int32_t regioneX, int32_t regioneY,
                             int32_t regioneLarghezza, int32_t regioneAltezza, void* destinazione,
                             int32_t passoDestinazione, int32_t destinazioneX, int32_t destinazioneY,
                             int32_t destinazioneLarghezza, int32_t destinazioneAltezza, CodiceCanali codice,
                             const CoefficientiBilineari& coeff, ModoInterpolazione interpolazione) {
    PulisciRegistriAmpi();
    const Richiesta r{
        sorgente,      larghezzaSorgente, altezzaSorgente,       passoSorgente,       regioneX,
        regioneY,      regioneLarghezza,  regioneAltezza,        destinazione,        passoDestinazione,
        destinazioneX, destinazioneY,     destinazioneLarghezza, destinazioneAltezza, codice,
        interpolazione};
    StatoImg stato = ControllaArgomenti(r);
    if (stato == kImgOk) stato = ControllaPiani(r);
    Preparata p{};
    if (stato == kImgOk) stato = Prepara(r, p);
    if (stato != kImgOk) return stato;

    Quadrangolo quad;
    stato = ImgQuadROIBilineare(regioneX, regioneY, p.w, p.h, quad, coeff);
    if (stato != kImgOk) return stato;

    const double sx0 = regioneX, sy0 = regioneY;
    const double sx1 = sx0 + p.w - 1, sy1 = sy0 + p.h - 1;
    InversaBilineare inversa{};
    CasoInversa caso = 3;
    int32_t segno = 0, orientamento = 1;
    ImgRisolviBilineare(quad, nullptr, &inversa, sx0, sy0, sx1, sy1, &caso, &segno, &orientamento, 0);

    const KernelRigaBilineare kernel = kTabellaKernelBilineari[ImgVoceTabella(codice, p.modo)];
    return DisegnaSpan(
        r, p, quad, orientamento,
        [&](void* dst, int32_t primaRiga, int32_t ultimaRiga, const SpanRiga* span) -> StatoImg {
            // Two doubles per column of the longest span, 32-byte aligned. The spans lie inside the
            // destination region, so this is never more than two per column of the region, and a
            // region far wider than the quadrangle costs no more than the quadrangle.
            int64_t piuLungo = 1;
            for (int32_t k = 0; k <= ultimaRiga - primaRiga; ++k)
                piuLungo = std::max<int64_t>(piuLungo, int64_t(span[k].ultimo) - span[k].primo + 1);
            const size_t byte = size_t(piuLungo) * 16;
            auto* buffer = static_cast<double*>(::operator new(byte, std::align_val_t(32), std::nothrow));
            if (!buffer) return kImgErrMemoria;
            kernel(sorgente, dst, passoSorgente, passoDestinazione, primaRiga, ultimaRiga, span, inversa,
                   caso, segno, buffer, larghezzaSorgente - 1, altezzaSorgente - 1);
            ::operator delete(buffer, std::align_val_t(32));
            return kImgOk;
        });
}

StatoImg ImgWarpAffineROI(const void* sorgente, int32_t larghezzaSorgente, int32_t altezzaSorgente,
                          int32_t passoSorgente, int32_t regioneX, int32_t regioneY, int32_t regioneLarghezza,
                          int32_t regioneAltezza, void* destinazione, int32_t passoDestinazione,
                          int32_t destinazioneX, int32_t destinazioneY, int32_t destinazioneLarghezza,
                          int32_t destinazioneAltezza, CodiceCanali codice, const CoefficientiAffini& coeff,
                          ModoInterpolazione interpolazione) {
    PulisciRegistriAmpi();
    const Richiesta r{
        sorgente,      larghezzaSorgente, altezzaSorgente,       passoSorgente,       regioneX,
        regioneY,      regioneLarghezza,  regioneAltezza,        destinazione,        passoDestinazione,
        destinazioneX, destinazioneY,     destinazioneLarghezza, destinazioneAltezza, codice,
        interpolazione};
    StatoImg stato = ControllaArgomenti(r);
    if (stato == kImgOk) stato = ControllaPiani(r);
    if (stato == kImgOk && AffineSingolare(coeff)) stato = kImgErrCoefficienti;
    Preparata p{};
    if (stato == kImgOk) stato = Prepara(r, p);
    if (stato != kImgOk) return stato;

    Quadrangolo quad;
    stato = ImgQuadROIAffine(regioneX, regioneY, p.w, p.h, quad, coeff);
    if (stato != kImgOk) return stato;

    // Inverse from P0, P1, P2: P0 goes back to (x0, y0), P1 to (x1, y0), P2 to (x1, y1).
    const double X0 = quad.p[0].x, Y0 = quad.p[0].y;
    const double X1 = quad.p[1].x, Y1 = quad.p[1].y;
    const double X2 = quad.p[2].x, Y2 = quad.p[2].y;
    const double W = p.w - 1, H = p.h - 1;
    const double x0 = regioneX, y0 = regioneY;
    const double D = (X1 - X0) * (Y2 - Y1) - (X2 - X1) * (Y1 - Y0);
    InversaAffine inversa;
    double* i = inversa.i;
    i[0] = (Y2 - Y1) * W / D;
    i[1] = (X1 - X2) * W / D;
    i[2] = x0 - i[0] * X0 - i[1] * Y0;
    i[3] = (Y0 - Y1) * H / D;
    i[4] = (X1 - X0) * H / D;
    i[5] = y0 - i[3] * X0 - i[4] * Y0;
    const int32_t orientamento = D > 0.0 ? 1 : 0;

    const KernelRigaAffine kernel = kTabellaKernelAffini[ImgVoceTabella(codice, p.modo)];
    return DisegnaSpan(
        r, p, quad, orientamento,
        [&](void* dst, int32_t primaRiga, int32_t ultimaRiga, const SpanRiga* span) -> StatoImg {
            kernel(sorgente, dst, passoSorgente, passoDestinazione, primaRiga, ultimaRiga, span, inversa,
                   larghezzaSorgente - 1, altezzaSorgente - 1);
            return kImgOk;
        });
}
