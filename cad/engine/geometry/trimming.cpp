// Curve trimming in the curve parameter.
#include "cad/engine/geometry/trimming.h"

#include <cmath>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/nearest_point.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

// The element-list header repeats the polyline field offsets that polyline_element.h defines, so
// the two cannot share a translation unit; the one routine needed here is declared by itself.
void AccessElemPL(OggettoEspanso& oggetto, int32_t& position, void* header, void* body, int32_t access);

namespace {

// Access codes passed to AccessElemPL: 14 puts the trimmed element back in its place, 15 removes
// an element from the list.
constexpr int32_t kAccessoSostituisci = 14;
constexpr int32_t kAccessoElimina = 15;
constexpr int32_t kDimFissaElemento = 224;
constexpr int32_t kPuntiCurvaLunghezza = 1000;

// The matrix is stored by columns: m[0..2] is the image of the local x axis, so this turns local
// components into world ones.
Vettore3 PerMatrice(const MatriceRotazione& M, const Vettore3& v) {
    return {M.m[0] * v.x + M.m[3] * v.y + M.m[6] * v.z, M.m[1] * v.x + M.m[4] * v.y + M.m[7] * v.z,
            M.m[2] * v.x + M.m[5] * v.y + M.m[8] * v.z};
}

// Moves the origin by a displacement given in the object's own frame. The frame turns it to world
// axes first and is itself left unchanged, so the other local vectors stay valid.
void SpostaOrigine(uint8_t* fissa, const Vettore3& locale) {
    Vettore3 O{};
    MatriceRotazione M{};
    RiferimentoFissa(fissa, O, M);
    const Vettore3 d = PerMatrice(M, locale);
    ScriviVettoreFissa(fissa, kOffOrigine, {O.x + d.x, O.y + d.y, O.z + d.z});
}

// Start angle and sweep reduced by the truncating remainder of a turn, a sweep of a whole turn
// kept whole.
void TrimArco(uint8_t* fissa, int32_t offInizio, int32_t offAmpiezza, int32_t lato, double t) {
    double inizio = RealeFissa(fissa, offInizio), ampiezza = RealeFissa(fissa, offAmpiezza);
    if (lato == kTrimTenutaInizio) {
        ampiezza = t * ampiezza;
    } else {
        // The start must advance before the sweep is shortened, since it uses the full sweep.
        // Start 350°, sweep 40°, t = 0.5 gives start 370°, reduced to 10° below, and sweep 20°.
        inizio = inizio + t * ampiezza;
        ampiezza = (1 - t) * ampiezza;
    }
    inizio = std::fmod(inizio, kDuePi);
    // Without this test a full circle would reduce to a sweep of 0 and vanish. The comparison is
    // exact, so a sweep that differs by rounding goes through fmod.
    if (std::fabs(ampiezza) != kDuePi) ampiezza = std::fmod(ampiezza, kDuePi);
    ScriviRealeFissa(fissa, offInizio, inizio);
    ScriviRealeFissa(fissa, offAmpiezza, ampiezza);
}

// Control point and end point are relative to a start at the local origin. They are turned into
// the polynomial a·s + b·s², which is reparametrised over the kept part and turned back. With C =
// (1,1), E = (2,0), t = 0.5 and the start kept, the result is C = (0.5,0.5), E = (1,0.5).
void TrimQSpline(uint8_t* fissa, int32_t lato, double t) {
    const Vettore3 C = VettoreFissa(fissa, 96), E = VettoreFissa(fissa, 120);
    double ax = 2 * C.x, ay = 2 * C.y, bx = E.x - 2 * C.x, by = E.y - 2 * C.y;
    if (lato == kTrimTenutaInizio) {
        ax *= t;
        ay *= t;
        bx *= t * t;
        by *= t * t;
    } else {
        // The curve point at t becomes the new origin, so it has to be evaluated while a and b
        // still describe the whole curve.
        const Vettore3 shift{(bx * t + ax) * t, (by * t + ay) * t, 0};
        const double u = 1 - t;
        // Substituting t + u·s for the parameter mixes b into the linear term; b may be scaled
        // only afterwards.
        ax = (ax + 2 * t * bx) * u;
        ay = (ay + 2 * t * by) * u;
        bx *= u * u;
        by *= u * u;
        SpostaOrigine(fissa, shift);
    }
    ScriviVettoreFissa(fissa, 96, {ax / 2, ay / 2, 0});
    ScriviVettoreFissa(fissa, 120, {ax + bx, ay + by, 0});
}

// Same method as TrimQSpline, with a third-degree term: a = 3A, b = 3B - 6A, c = E - 3B + 3A, the
// start again being the local origin.
void TrimCSpline(uint8_t* fissa, int32_t lato, double t) {
    const Vettore3 A = VettoreFissa(fissa, 96), B = VettoreFissa(fissa, 120), E = VettoreFissa(fissa, 144);
    double a[2] = {3 * A.x, 3 * A.y};
    double b[2] = {3 * B.x - 6 * A.x, 3 * B.y - 6 * A.y};
    double c[2] = {E.x - 3 * B.x + 3 * A.x, E.y - 3 * B.y + 3 * A.y};
    if (lato == kTrimTenutaInizio) {
        for (int32_t k = 0; k < 2; ++k) {
            a[k] *= t;
            b[k] *= t * t;
            c[k] *= t * t * t;
        }
    } else {
        Vettore3 shift{};
        shift.x = ((c[0] * t + b[0]) * t + a[0]) * t;
        shift.y = ((c[1] * t + b[1]) * t + a[1]) * t;
        const double u = 1 - t;
        for (int32_t k = 0; k < 2; ++k) {
            // Both new coefficients need the old b and c, hence the temporaries and the late
            // assignment.
            const double na = ((2 * b[k] + 3 * c[k] * t) * t + a[k]) * u;
            const double nb = (b[k] + 3 * c[k] * t) * u * u;
            c[k] *= u * u * u;
            a[k] = na;
            b[k] = nb;
        }
        SpostaOrigine(fissa, shift);
    }
    ScriviVettoreFissa(fissa, 96, {a[0] / 3, a[1] / 3, 0});
    // Inverse of the conversion at the top: with a = 3A and b = 3B - 6A, (2a + b)/3 gives B back.
    ScriviVettoreFissa(fissa, 120, {(2 * a[0] + b[0]) / 3, (2 * a[1] + b[1]) / 3, 0});
    ScriviVettoreFissa(fissa, 144, {a[0] + b[0] + c[0], a[1] + b[1] + c[1], 0});
}

// Cuts element n (counted from 1) by copying it into a temporary object, trimming that with
// TrimCurve and writing it back, then deletes the elements on the discarded side.
void TrimPolilinea(OggettoEspanso& polilinea, const RichiestaTrim& richiesta, int32_t& risultato) {
    const int32_t count = InteroFissa(polilinea.fissa, kOffPolilineaNumElementi);
    const int32_t n = richiesta.elemento;
    if (n < 1 || n > count) {
        // No such element: nothing to cut.
        risultato = 0;
        return;
    }
    Vettore3 P{};
    // The cut point is read before the list changes, because replacing element n would alter what
    // t refers to.
    if (richiesta.lato != kTrimTenutaInizio)
        PolilineaToPT(polilinea.fissa, polilinea.variabile, n, P, richiesta.t, kModoPunto);

    OggettoEspanso elemento{};
    CreateOggetto(elemento);
    void* cella = elemento.fissa;
    // The block may move when it grows, so the pointer is copied back into the object afterwards.
    ExpandMemoryDouble(cella, elemento.dimFissa, kDimFissaElemento);
    elemento.fissa = static_cast<uint8_t*>(cella);
    Vettore3 inizio{};
    TestaElementoPL testa{};
    double corpo[kMaxRealiElemento] = {};
    PolilineaGetElemKE(polilinea, n, inizio, testa, corpo);
    int32_t tipo = 0;
    PolilineaElemToOgg(polilinea.fissa, inizio, testa, corpo, elemento.fissa, tipo);
    elemento.tipo = tipo;
    RichiestaTrim interna = richiesta;
    interna.elemento = 1;
    int32_t esito = 0;
    TrimCurve(elemento, interna, esito);
    PolilineaOggToElem(polilinea.fissa, inizio, testa, corpo, elemento.fissa, tipo);
    TerminateOggetto(elemento);

    risultato = 1;
    int32_t m = n;
    // If nothing of element n remains, the cut falls back to the neighbour on the kept side. When
    // there is no neighbour, element n stays in the list untrimmed and the result is 0.
    if (esito == 1) {
        int32_t posizione = n;
        AccessElemPL(polilinea, posizione, &testa, corpo, kAccessoSostituisci);
    } else if (richiesta.lato == kTrimTenutaInizio) {
        m = n - 1;
        if (n == 1) {
            m = 1;
            risultato = 0;
        }
    } else {
        m = n + 1;
        if (n == count) {
            m = n;
            risultato = 0;
        }
    }
    if (richiesta.lato == kTrimTenutaInizio) {
        // Deleting from the last element backwards keeps the lower indices valid.
        for (int32_t k = InteroFissa(polilinea.fissa, kOffPolilineaNumElementi); k > m; --k) {
            int32_t posizione = k;
            AccessElemPL(polilinea, posizione, nullptr, nullptr, kAccessoElimina);
        }
    } else {
        // The list closes up after each deletion, so position 1 is removed m - 1 times: with m =
        // 3, elements 1 and 2 go.
        for (int32_t k = 1; k < m; ++k) {
            int32_t posizione = 1;
            AccessElemPL(polilinea, posizione, nullptr, nullptr, kAccessoElimina);
        }
        // Elements hold displacements from their own start, so the shortened chain needs its
        // origin at the cut point.
        SpostaOrigine(polilinea.fissa, P);
    }
    polilinea.fissa[kOffPolilineaChiusa] = 0;
}

} // namespace

// Trims or extends a curve at parameter t, where 0 is its start and 1 its end. Modes 1 and 2 take
// any t, 3 and 4 only t within [0, 1], 5 only t outside it; a refused t leaves the object
// untouched.
void TrimCurve(OggettoEspanso& oggetto, const RichiestaTrim& richiesta, int32_t& risultato) {
    risultato = 0;
    if (oggetto.numParametri != 0) return;
    const double t = richiesta.t;
    switch (richiesta.modo) {
    case 1:
    case 2:
        break;
    case 3:
    case 4:
        if (t < 0.0 || t > 1.0) return;
        break;
    case 5:
        if (t >= 0.0 && t <= 1.0) return;
        break;
    default:
        CADFatalError("TrimCurve");
        break;
    }
    const int32_t lato = richiesta.lato == kTrimTenutaInizio ? kTrimTenutaInizio : kTrimTenutaFine;
    // 1 means some of the curve remains, 0 that the cut falls exactly on the kept end, -1 that it
    // lies beyond it. In the last two cases the simple types below are still rewritten, degenerate
    // or reversed, so a caller must check risultato before using the object.
    int32_t stato = 0;
    if (lato == kTrimTenutaInizio)
        stato = t < 0.0 ? -1 : (t == 0.0 ? 0 : 1);
    else
        stato = t > 1.0 ? -1 : (t == 1.0 ? 0 : 1);
    uint8_t* f = oggetto.fissa;
    switch (oggetto.tipo) {
    case kTipoRetta: {
        const Vettore3 V = VettoreFissa(f, 96);
        if (lato == kTrimTenutaInizio) {
            ScriviVettoreFissa(f, 96, {t * V.x, t * V.y, t * V.z});
        } else {
            // With V = (10,0,0) and t = 0.3 the origin moves 3 along local x and the vector
            // becomes (7,0,0), leaving the far end in place.
            SpostaOrigine(f, {t * V.x, t * V.y, t * V.z});
            ScriviVettoreFissa(f, 96, {(1 - t) * V.x, (1 - t) * V.y, (1 - t) * V.z});
        }
        break;
    }
    case kTipoQSpline:
        TrimQSpline(f, lato, t);
        break;
    case kTipoCSpline:
        TrimCSpline(f, lato, t);
        break;
    case kTipoArcoCerchio:
        TrimArco(f, 104, 112, lato, t);
        break;
    case kTipoArcoEllisse:
        TrimArco(f, 112, 120, lato, t);
        break;
    case kTipoPolilinea: {
        RichiestaTrim r = richiesta;
        r.lato = lato;
        TrimPolilinea(oggetto, r, risultato);
        // The polyline sets its own result, since an empty cut element can still leave neighbours.
        return;
    }
    default:
        CADFatalError("TrimCurve");
        return;
    }
    risultato = stato == 1 ? 1 : 0;
}

// Linear between the two values; t outside [0, 1] extrapolates.
void InterpolaValore(const double* coppia, double t, double& valore) {
    valore = coppia[0] + (coppia[1] - coppia[0]) * t;
}

// Spreads the range w0..w1 over the elements in proportion to their length, storing a start and
// end value for each in reali. Lengths 1 and 3 with range 0..8 give (0,2) and (2,8).
void PolilineaLunghezzeElem(OggettoEspanso& polilinea, double w0, double w1) {
    const int32_t n = InteroFissa(polilinea.fissa, kOffPolilineaNumElementi);
    if (n <= 0) return;
    double* cumulata = nullptr;
    Allocate(cumulata, 8 * (n + 1));
    Vettore3* punti = nullptr;
    Allocate(punti, static_cast<int32_t>(sizeof(Vettore3)) * kPuntiCurvaLunghezza);
    if (!cumulata || !punti) {
        Deallocate(cumulata);
        Deallocate(punti);
        return;
    }
    cumulata[0] = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        Vettore3 inizio{};
        TestaElementoPL testa{};
        double corpo[kMaxRealiElemento] = {};
        PolilineaGetElemKE(polilinea, i, inizio, testa, corpo);
        // Two points measure a segment exactly; a curve is measured as the sum of 999 chords.
        const int32_t m = testa.tipo == kElementoSegmento ? 2 : kPuntiCurvaLunghezza;
        PolilineaElemToRP(testa, corpo, punti, m);
        double l = 0.0;
        for (int32_t k = 1; k < m; ++k)
            l += std::sqrt((punti[k].x - punti[k - 1].x) * (punti[k].x - punti[k - 1].x) +
                           (punti[k].y - punti[k - 1].y) * (punti[k].y - punti[k - 1].y) +
                           (punti[k].z - punti[k - 1].z) * (punti[k].z - punti[k - 1].z));
        cumulata[i] = cumulata[i - 1] + l;
    }
    const double L = cumulata[n];
    // A polyline of zero length avoids the division, and every value then becomes w0.
    const double g = L > 0.0 ? (w1 - w0) / L : 1.0;
    Reallocate(polilinea.reali, 16 * n);
    if (polilinea.reali) {
        polilinea.dimReali = 16 * n;
        polilinea.numReali = 2 * n;
        for (int32_t i = 1; i <= n; ++i) {
            // Neighbouring elements share the same cumulative length, so the end value of one
            // equals the start value of the next.
            polilinea.reali[2 * (i - 1)] = w0 + g * cumulata[i - 1];
            polilinea.reali[2 * (i - 1) + 1] = w0 + g * cumulata[i];
        }
    }
    Deallocate(cumulata);
    Deallocate(punti);
}

// Picks the candidate pair whose two parameters are together closest to d and e, then tells on
// which side of it each lies. For pairs (0.2,0.5) and (0.8,0.1) with d = 0.7, e = 0.2 the costs
// are 0.8 and 0.2, so indice = 2, lato1 = -1, lato2 = 1.
void ParametriViciniIndice(const PuntoSuCurva* primi, const PuntoSuCurva* secondi, int32_t n, double d,
                           double e, int32_t& indice, int32_t& lato1, int32_t& lato2) {
    indice = 1;
    if (n >= 2) {
        double migliore = 0.0;
        for (int32_t i = 1; i <= n; ++i) {
            const double costo = std::fabs(primi[i - 1].t - d) + std::fabs(secondi[i - 1].t - e);
            // The strict comparison keeps the first of equally close candidates.
            if (i == 1 || costo < migliore) {
                migliore = costo;
                indice = i;
            }
        }
    }
    if (n < 1) {
        // No candidate to compare with.
        lato1 = lato2 = -1;
        return;
    }
    // An exact match counts as the lower side, -1.
    lato1 = d > primi[indice - 1].t ? 1 : -1;
    lato2 = e > secondi[indice - 1].t ? 1 : -1;
}
