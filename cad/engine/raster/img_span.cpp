// Clipping of the destination quadrangle to the destination rectangle, its scan conversion into
// row spans, and the smooth-edge pass.
#include "cad/engine/raster/img_span.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/engine/raster/img_truncate.h"
#include "platform/core/memory.h"

namespace {

// A span column within 1e-14 of an integer counts as that integer, so an edge that lands on a
// pixel centre up to rounding still covers it.
constexpr double kTolleranzaSpan = 1e-14;

// Floors before converting, so negative values go down as well: -0.5 gives -1, where plain
// truncation would give 0.
int32_t Pavimento(double v) {
    return ImgTroncaIntero(std::floor(v));
}
// Rounds up before converting: 2.2 gives 3, the first whole row or column not before the value.
int32_t Soffitto(double v) {
    return ImgTroncaIntero(std::ceil(v));
}

// Bounding box of a polygon, used both to reject or accept it whole and to tell each side clip
// whether its side can be crossed.
struct Estremi {
    double minX, maxX, minY, maxY;
};

// Starts from the first vertex, so conta must be at least 1; both callers rule out an empty
// polygon first.
Estremi TrovaEstremi(const PoligonoImg& p, int32_t conta) {
    Estremi e{p[0].x, p[0].x, p[0].y, p[0].y};
    for (int32_t i = 1; i < conta; ++i) {
        e.minX = std::min(e.minX, p[i].x);
        e.maxX = std::max(e.maxX, p[i].x);
        e.minY = std::min(e.minY, p[i].y);
        e.maxY = std::max(e.maxY, p[i].y);
    }
    return e;
}

void Copia(const PoligonoImg& in, PoligonoImg& out, int32_t conta) {
    std::memcpy(out, in, sizeof(PuntoImg) * size_t(conta));
}

// One side clip, written for "keep coordinate >= limite" on the axis chosen by Asse; Verso = -1
// turns it into "keep coordinate <= limite" by comparing negated coordinates.
template <bool AsseY, int Verso>
void ClipLato(PoligonoImg& in, PoligonoImg& out, int32_t& conta, double estremo, double limite) {
    const int32_t n = conta;
    // An empty polygon stays empty: conta is left as it is and out is not written, so clips can be
    // chained without checking between them.
    if (n < 1) return;
    // The side is not crossed: the whole polygon already lies on the kept side.
    if (Verso > 0 ? estremo >= limite : limite >= estremo) {
        // The result is expected in out even when nothing is cut, because the caller swaps the two
        // buffers after each clip.
        Copia(in, out, n);
        return;
    }
    // Repeats the first vertex after the last so that the loop also sees the closing edge. The
    // array needs room for one vertex beyond n, and in is modified.
    in[n] = in[0];
    auto coord = [](const PuntoImg& p) { return AsseY ? p.y : p.x; };
    // With Verso = -1 both sides are negated: for a limit of 10, y = 12 becomes -12 < -10 and
    // counts as outside, so one set of tests serves minimum and maximum.
    const double lim = Verso * limite;
    int32_t m = 0;
    for (int32_t i = 0; i < n; ++i) {
        const PuntoImg& c = in[i];
        const PuntoImg& d = in[i + 1];
        const double cv = Verso * coord(c);
        const double dv = Verso * coord(d);
        // Each edge c-d emits only its far end or a crossing. An edge that ends strictly outside
        // and starts outside or on the limit adds nothing: a start on the limit was already
        // emitted as the end of the edge before it.
        if (cv <= lim && dv < lim) continue;
        if (dv == lim || (cv >= lim && dv >= lim)) {
            out[m++] = d;
            continue;
        }
        // Here the two ends lie strictly on opposite sides, so the divisor below is not zero. The
        // clipped coordinate is set to limite itself, leaving rounding only in the other one. For
        // y >= 0, the edge (0,-2)-(4,2) gives x = 0 + 2 * 4 / 4 = 2, that is (2,0).
        PuntoImg x;
        if (AsseY) {
            x.x = c.x + (limite - c.y) * (d.x - c.x) / (d.y - c.y);
            x.y = limite;
        } else {
            x.y = c.y + (limite - c.x) * (d.y - c.y) / (d.x - c.x);
            x.x = limite;
        }
        out[m++] = x;
        // An edge coming in contributes the crossing and then its end; an edge going out
        // contributes the crossing alone.
        if (dv > lim) out[m++] = d;
    }
    conta = m;
}

} // namespace

// In this and the next three functions estremo must bound the polygon on the side being clipped
// (minimum for the Min clips, maximum for the Max ones). The result goes to out, conta is updated,
// and in may get a closing vertex written after its last one.
void ImgClipYMin(PoligonoImg& in, PoligonoImg& out, int32_t& conta, double estremo, double limite) {
    ClipLato<true, 1>(in, out, conta, estremo, limite);
}
void ImgClipYMax(PoligonoImg& in, PoligonoImg& out, int32_t& conta, double estremo, double limite) {
    ClipLato<true, -1>(in, out, conta, estremo, limite);
}
void ImgClipXMin(PoligonoImg& in, PoligonoImg& out, int32_t& conta, double estremo, double limite) {
    ClipLato<false, 1>(in, out, conta, estremo, limite);
}
void ImgClipXMax(PoligonoImg& in, PoligonoImg& out, int32_t& conta, double estremo, double limite) {
    ClipLato<false, -1>(in, out, conta, estremo, limite);
}

void ImgClipPoligonoRett(PoligonoImg& poligono, PoligonoImg& appoggio, int32_t& conta, double x0, double y0,
                         double x1, double y1) {
    if (conta < 1) {
        conta = 0;
        return;
    }
    const Estremi e = TrovaEstremi(poligono, conta);
    // Strict comparisons keep a polygon that only touches the rectangle, since the rectangle's
    // border rows and columns belong to it.
    if (e.maxY < y0 || e.minY > y1 || e.maxX < x0 || e.minX > x1) {
        conta = 0;
        return;
    }
    if (e.minY >= y0 && e.maxY <= y1 && e.minX >= x0 && e.maxX <= x1) return;
    // Four clips alternate between the buffers, so the result ends up back in poligono; adding or
    // removing one would leave it in appoggio.
    ImgClipYMin(poligono, appoggio, conta, e.minY, y0);
    ImgClipYMax(appoggio, poligono, conta, e.maxY, y1);
    // The X extremes date from before the Y clips. They still bound the polygon, which clipping
    // only shrinks, so at worst a clip runs that cuts nothing.
    ImgClipXMin(poligono, appoggio, conta, e.minX, x0);
    ImgClipXMax(appoggio, poligono, conta, e.maxX, x1);
    // A vertex on a clipped side can come out twice; drop repeats of the vertex before it.
    int32_t m = conta > 0 ? 1 : 0;
    for (int32_t i = 1; i < conta; ++i) {
        // The comparison is with the last vertex kept, so a run of repeats collapses to one. The
        // last vertex is not compared with the first; the span conversion and the edge pass skip
        // such an edge without length themselves.
        if (poligono[i].x == poligono[m - 1].x && poligono[i].y == poligono[m - 1].y) continue;
        poligono[m++] = poligono[i];
    }
    conta = m;
}

namespace {

// First column at or right of the left edge: 5.5 gives 6, exactly 5 gives 5, and 3 + 4e-15 gives
// 3, because it exceeds 3 by less than the tolerance.
int32_t ColonnaIniziale(double s) {
    double c = std::ceil(s);
    if (s + 1.0 - c < kTolleranzaSpan) c -= 1.0;
    return ImgTroncaIntero(c);
}

// Last column at or left of the right edge, inclusive: 7.5 gives 7, and 8 - 4e-15 gives 8.
int32_t ColonnaFinale(double t) {
    double f = std::floor(t);
    if (f + 1.0 - t < kTolleranzaSpan) f += 1.0;
    return ImgTroncaIntero(f);
}

// Moves a chain on to its next edge in direction passo (-1 backward, +1 forward), skipping edges
// without height. False when, skipping, it reaches the other chain's end vertex: the polygon is
// then fully converted.
bool AvanzaCatena(const PoligonoImg& v, int32_t n, int32_t passo, int32_t& inizio, int32_t& fine,
                  int32_t fineAltra) {
    // Adding n keeps the index from going negative on a backward step: from 0 with n = 4 it gives
    // 3.
    auto prossimo = [n, passo](int32_t i) { return (i + passo + n) % n; };
    inizio = fine;
    fine = prossimo(inizio);
    for (int32_t giri = 0; v[inizio].y == v[fine].y; ++giri) {
        inizio = fine;
        // On a polygon without height this walk comes round to the other chain's end, so the
        // caller stops before computing any slope.
        if (inizio == fineAltra || giri > n) return false;
        fine = prossimo(inizio);
    }
    return true;
}

} // namespace

void ImgSpanPoligono(const PoligonoImg& v, int32_t n, int32_t orientamento, SpanRiga* span,
                     int32_t numeroSpan) {
    if (n < 1 || numeroSpan < 1) return;
    if (n == 1) {
        const int32_t c = Pavimento(v[0].x);
        span[0] = {c, c};
        return;
    }
    // Both chains start at the topmost vertex, one walking the vertices backward and the other
    // forward, and meet at the bottom.
    int32_t top = 0;
    for (int32_t i = 1; i < n; ++i)
        if (v[i].y < v[top].y) top = i;
    const int64_t primaRiga = Soffitto(v[top].y);
    int64_t riga = primaRiga;
    // Kept only by a polygon without height, where no edge is walked.
    span[0] = {Soffitto(std::min(v[0].x, v[1].x)), Pavimento(std::max(v[0].x, v[1].x))};

    int32_t bInizio = top, bFine = top, fInizio = top, fFine = top;
    bool muoviB = true, muoviF = true;
    // Every edge is walked at most once per chain; the bound only guards against coordinates
    // that are not numbers.
    for (int32_t giri = 0; giri <= 2 * n + 2; ++giri) {
        if (muoviB && !AvanzaCatena(v, n, -1, bInizio, bFine, fFine)) return;
        if (muoviF && !AvanzaCatena(v, n, +1, fInizio, fFine, bFine)) return;
        const PuntoImg& b0 = v[bInizio];
        const PuntoImg& b1 = v[bFine];
        const PuntoImg& f0 = v[fInizio];
        const PuntoImg& f1 = v[fFine];
        // AvanzaCatena has skipped edges without height, so neither divisor is zero.
        const double pendenzaB = (b1.x - b0.x) / (b1.y - b0.y);
        const double pendenzaF = (f1.x - f0.x) / (f1.y - f0.y);
        // Rows are filled down to where the shorter of the two current edges ends. A row lying
        // exactly on a vertex is filled here, and the next pair of edges starts one row below.
        const int64_t ultima = Pavimento(std::min(b1.y, f1.y));
        for (; riga <= ultima && riga - primaRiga < numeroSpan; ++riga) {
            // Each crossing is computed from the start of its edge rather than by adding the slope
            // row after row, so rounding does not build up.
            const double xb = b0.x + (double(riga) - b0.y) * pendenzaB;
            const double xf = f0.x + (double(riga) - f0.y) * pendenzaF;
            // With orientamento 1 the forward chain runs down the right side, as in (0,0), (10,0),
            // (10,5), (0,5), so the backward chain gives the left end.
            const double s = orientamento == 1 ? xb : xf;
            const double t = orientamento == 1 ? xf : xb;
            if (riga >= primaRiga) span[riga - primaRiga] = {ColonnaIniziale(s), ColonnaFinale(t)};
        }
        riga = std::max(riga, ultima + 1);
        if (bFine == fFine) return;
        // Only the chain whose edge ends first moves on, or both when they end at the same height;
        // the other keeps its edge for the rows below.
        muoviB = b1.y <= f1.y;
        muoviF = f1.y <= b1.y;
    }
}

int32_t ImgSpanQuad(const Quadrangolo& quad, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    int32_t orientamento, SpanRiga*& span, int32_t& primaRiga, int32_t& ultimaRiga) {
    // Set before any return, so a result of 0 leaves a null array and the empty row range 0 to -1.
    span = nullptr;
    primaRiga = 0;
    ultimaRiga = -1;
    PoligonoImg poligono;
    PoligonoImg appoggio;
    int32_t conta = 4;
    for (int32_t k = 0; k < 4; ++k)
        poligono[k] = quad.p[k];
    ImgClipPoligonoRett(poligono, appoggio, conta, x0, y0, x1, y1);
    if (conta == 0) return 0;
    const Estremi e = TrovaEstremi(poligono, conta);
    // Rounding in the clip can leave a vertex a hair outside; rows and columns never leave the
    // rectangle.
    const int32_t prima = std::max(Soffitto(e.minY), y0);
    const int32_t ultima = std::min(Pavimento(e.maxY), y1);
    // A polygon can fall between pixel centres: from y = 2.2 to 2.8 the first row is 3 and the
    // last 2, so there is nothing to draw. The same test is made for columns.
    if (ultima < prima || std::min(Pavimento(e.maxX), x1) < std::max(Soffitto(e.minX), x0)) return 0;

    int64_t dimensione = 0;
    const int32_t numero = ultima - prima + 1;
    auto* righe = static_cast<SpanRiga*>(
        platform::AllocateZeroed(int64_t(numero) * int64_t(sizeof(SpanRiga)), dimensione));
    if (!righe) return 0;
    // Zeroed memory would read as a span covering column 0, so every row is set to an explicit
    // empty span.
    for (int32_t k = 0; k < numero; ++k)
        righe[k] = {1, 0}; // empty until filled

    // The scan conversion indexes from ceil(min y); only coordinates that are not numbers can
    // put that elsewhere than the first row kept, and then nothing is drawn.
    if (Soffitto(e.minY) != prima) {
        platform::ReleaseBlock(righe);
        return 0;
    }
    ImgSpanPoligono(poligono, conta, orientamento, righe, numero);
    for (int32_t k = 0; k < numero; ++k) {
        // An untouched {1, 0} stays empty whatever the rectangle, since primo can only grow and
        // ultimo only shrink.
        righe[k].primo = std::max(righe[k].primo, x0);
        righe[k].ultimo = std::min(righe[k].ultimo, x1);
    }
    // The array passes to the caller, who gives it back through ImgLiberaSpan; its entry 0 belongs
    // to row primaRiga.
    span = righe;
    primaRiga = prima;
    ultimaRiga = ultima;
    return 1;
}

void ImgLiberaSpan(SpanRiga* span) {
    platform::ReleaseBlock(span);
}

namespace {

int32_t CanaliMiscela(int32_t layout) {
    if (layout == kImgLayoutC1) return 1;
    if (layout == kImgLayoutC3 || layout == kImgLayoutP3) return 3;
    return 4;
}

// Writes the weighted sum over p1 and only reads p2. Integer samples are rounded to nearest: 10
// and 15 with weights 0.25 and 0.75 give 13.75, stored as 14. Nothing is clamped, so the weights
// should be non-negative and add up to no more than 1.
template <typename T> void MiscelaCampione(uint8_t* p1, const uint8_t* p2, double peso1, double peso2) {
    T a, b;
    std::memcpy(&a, p1, sizeof(T));
    std::memcpy(&b, p2, sizeof(T));
    const double v = peso1 * double(a) + peso2 * double(b);
    T r;
    if constexpr (sizeof(T) == 4)
        r = static_cast<T>(v);
    else
        r = static_cast<T>(ImgTroncaIntero(v + 0.5));
    std::memcpy(p1, &r, sizeof(T));
}

template <typename T>
void MiscelaPixel(void* destinazione, int32_t passo, int32_t layout, int32_t c1, int32_t r1, int32_t c2,
                  int32_t r2, double peso1, double peso2) {
    const int32_t canali = CanaliMiscela(layout);
    const bool planare = layout == kImgLayoutP3 || layout == kImgLayoutP4;
    const ptrdiff_t b = sizeof(T);
    if (planare) {
        // For planar layouts destinazione is an array of plane pointers, and one row step in
        // bytes, passo, serves all the planes.
        auto* const* piani = static_cast<uint8_t* const*>(destinazione);
        for (int32_t k = 0; k < canali; ++k) {
            uint8_t* p1 = piani[k] + ptrdiff_t(r1) * passo + c1 * b;
            const uint8_t* p2 = piani[k] + ptrdiff_t(r2) * passo + c2 * b;
            MiscelaCampione<T>(p1, p2, peso1, peso2);
        }
        return;
    }
    const int32_t campioni = layout == kImgLayoutC1 ? 1 : (layout == kImgLayoutC3 ? 3 : 4);
    auto* base = static_cast<uint8_t*>(destinazione);
    // Widening the row first keeps the byte offset from overflowing 32 bits on large images.
    uint8_t* p1 = base + ptrdiff_t(r1) * passo + ptrdiff_t(c1) * campioni * b;
    const uint8_t* p2 = base + ptrdiff_t(r2) * passo + ptrdiff_t(c2) * campioni * b;
    for (int32_t k = 0; k < canali; ++k)
        MiscelaCampione<T>(p1 + k * b, p2 + k * b, peso1, peso2);
}

} // namespace

void ImgMiscelaPixel(void* destinazione, int32_t passo, CodiceCanali codice, int32_t colonna1, int32_t riga1,
                     int32_t colonna2, int32_t riga2, double peso1, double peso2) {
    const int32_t layout = ImgLayout(codice);
    switch (ImgTipoCampione(codice)) {
    case kImgCampione8u:
        MiscelaPixel<uint8_t>(destinazione, passo, layout, colonna1, riga1, colonna2, riga2, peso1, peso2);
        break;
    case kImgCampione32f:
        MiscelaPixel<float>(destinazione, passo, layout, colonna1, riga1, colonna2, riga2, peso1, peso2);
        break;
    case kImgCampione16u:
        MiscelaPixel<uint16_t>(destinazione, passo, layout, colonna1, riga1, colonna2, riga2, peso1, peso2);
        break;
    // Other sample types leave the destination unchanged.
    default:
        break;
    }
}

// Softens slanted edges by mixing the colour of the pixel just inside into the one just outside.
// The inner colour is read from the destination, so the interior must already be drawn.
void ImgBordiMorbidi(void* destinazione, int32_t passo, CodiceCanali codice, const Quadrangolo& quad,
                     int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t orientamento) {
    PoligonoImg v;
    PoligonoImg appoggio;
    int32_t n = 4;
    for (int32_t k = 0; k < 4; ++k)
        v[k] = quad.p[k];
    ImgClipPoligonoRett(v, appoggio, n, x0, y0, x1, y1);
    if (n < 3) return;
    // Both pixels of a blend must lie in the rectangle: rounding of a clipped vertex must not
    // reach a pixel outside the region the caller handed over.
    auto dentro = [&](int32_t c, int32_t r) { return c >= x0 && c <= x1 && r >= y0 && r <= y1; };
    for (int32_t k = 0; k < n; ++k) {
        const PuntoImg a = v[k];
        const PuntoImg b = v[(k + 1) % n];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        // Axis-parallel edges, including every edge the clip made along the rectangle, are sharp.
        if (dx == 0.0 || dy == 0.0) continue;
        // Steps along the longer axis, so the edge moves at most one pixel across per step and the
        // divisor is the larger difference.
        if (std::fabs(dy) <= std::fabs(dx)) {
            // With orientamento 1 the upper edges run left to right, so a positive dx puts the
            // outside above.
            const bool fuoriSopra = (orientamento == 1 && dx > 0.0) || (orientamento != 1 && dx <= 0.0);
            const int32_t da = Soffitto(std::min(a.x, b.x));
            const int32_t a_ = Pavimento(std::max(a.x, b.x));
            for (int64_t i = da; i <= a_; ++i) {
                const double y = a.y + (double(i) - a.x) * dy / dx;
                const int32_t sopra = Pavimento(y);
                const int32_t sotto = Soffitto(y);
                // An edge exactly on a row leaves no partly covered pixel between two rows.
                if (sopra == sotto || sopra < 0) continue;
                const int32_t fuori = fuoriSopra ? sopra : sotto;
                const int32_t interno = fuoriSopra ? sotto : sopra;
                const int32_t col = int32_t(i);
                if (!dentro(col, fuori) || !dentro(col, interno)) continue;
                // Each pixel is weighted by its distance from the edge. With the outside above and
                // y = 3.25, row 3 keeps 0.25 of its own colour and takes 0.75 from row 4, the
                // share of the gap that the polygon covers.
                ImgMiscelaPixel(destinazione, passo, codice, col, fuori, col, interno, std::fabs(y - fuori),
                                std::fabs(y - interno));
            }
        } else {
            // The same rule turned by a quarter: with orientamento 1 the edges on the right run
            // downward, so a positive dy puts the outside to the right.
            const bool fuoriDestra = (orientamento == 1 && dy > 0.0) || (orientamento != 1 && dy <= 0.0);
            const int32_t da = Soffitto(std::min(a.y, b.y));
            const int32_t a_ = Pavimento(std::max(a.y, b.y));
            for (int64_t j = da; j <= a_; ++j) {
                const double x = a.x + (double(j) - a.y) * dx / dy;
                const int32_t sinistra = Pavimento(x);
                const int32_t destra = Soffitto(x);
                if (sinistra == destra || sinistra < 0) continue;
                const int32_t fuori = fuoriDestra ? destra : sinistra;
                const int32_t interno = fuoriDestra ? sinistra : destra;
                const int32_t riga = int32_t(j);
                if (!dentro(fuori, riga) || !dentro(interno, riga)) continue;
                ImgMiscelaPixel(destinazione, passo, codice, fuori, riga, interno, riga, std::fabs(x - fuori),
                                std::fabs(x - interno));
            }
        }
    }
}
