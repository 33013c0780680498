// Nearest point on a curve: closed forms for lines and arcs, a chord scan for splines and an
// element-by-element walk for polylines.
#include "cad/engine/geometry/nearest_point.h"

#include <cmath>

#include "cad/services/engine_services.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

namespace {

// One hook serves the whole process. OffsetPosizioneVista and IntersezionePuntoCurva both test it
// for null before the call.
ProiezioneHook gProiezione = nullptr;

// Starting value that the first measured chord beats. If no chord does, as when the coordinates
// are not numbers, CercaSpline returns t = 0 with this distance.
constexpr double kDistanzaIniziale = 1e300;
// Bytes of the buffer that receives one polyline element rebuilt as a standalone curve. It must
// hold the longest fixed part PolilineaElemToOgg writes.
constexpr int32_t kDimFissaElemento = 224;

double Distanza2D(double x, double y, const Vettore3& p) {
    return std::hypot(x - p.x, y - p.y);
}

// Which way the arc search reads its fields: circle arcs keep start and sweep at 104 and 112,
// ellipse arcs at 112 and 120.
void CercaArco(const uint8_t* fissa, const Vettore3& punto, PuntoSuCurva& risultato, int32_t offInizio,
               int32_t offAmpiezza, void (*valuta)(const uint8_t*, Vettore3&, double, int32_t)) {
    const double a0 = RealeFissa(fissa, offInizio), s = RealeFissa(fissa, offAmpiezza);
    // Angle of the point as seen from the centre, measured from the start of the arc. The
    // difference of two angles can be a turn off, so it is normalized against the sweep before it
    // becomes a fraction of it.
    double theta = std::atan2(punto.y, punto.x) - a0;
    NormalizzaAngoloArco(theta, s);
    // With a start of 0, a sweep of 90 degrees and a point at 45 degrees, t is 0.5. An arc without
    // sweep gets t = 0, its start, instead of a division by zero.
    const double t = s != 0.0 ? theta / s : 0.0;
    Vettore3 p{};
    valuta(fissa, p, t, kModoPunto);
    risultato.elemento = 1;
    risultato.riserva = 0;
    risultato.t = t;
    risultato.distanza = Distanza2D(punto.x, punto.y, p);
}

void CercaSpline(const uint8_t* fissa, const Vettore3& punto, PuntoSuCurva& risultato,
                 void (*valuta)(const uint8_t*, Vettore3&, double, int32_t)) {
    // Chooses the chord whose midpoint is nearest to the point, then projects the point on that
    // chord to refine t. The cost is fixed at 243 evaluations, because each sample is the end of
    // one chord and the start of the next.
    constexpr int32_t corde = kCampioniSpline - 1;
    Vettore3 prima{}, A{}, B{};
    valuta(fissa, prima, 0.0, kModoPunto);
    double migliore = kDistanzaIniziale;
    int32_t vincente = 1; // chord from sample vincente - 1 to sample vincente (0-based samples)
    for (int32_t j = 1; j <= corde; ++j) {
        Vettore3 p{};
        valuta(fissa, p, static_cast<double>(j) / corde, kModoPunto);
        const double d = std::hypot(punto.x - 0.5 * (prima.x + p.x), punto.y - 0.5 * (prima.y + p.y));
        // The strict comparison keeps the earliest chord when two are equally near.
        if (d < migliore) {
            migliore = d;
            vincente = j;
            A = prima;
            B = p;
        }
        prima = p;
    }
    const double dx = B.x - A.x, dy = B.y - A.y, l2 = dx * dx + dy * dy;
    // Position of the foot of the perpendicular along the chord, 0 at A and 1 at B. It is not
    // clamped, and a chord of length zero gives 0.
    const double q = l2 != 0.0 ? ((punto.x - A.x) * dx + (punto.y - A.y) * dy) / l2 : 0.0;
    risultato.elemento = 1;
    risultato.riserva = 0;
    // Each chord covers 1/242 of the parameter. Chord 122 with q = 0.5 gives 121/242 + 0.5/242,
    // about 0.50207. A negative q on the first chord gives a t below 0. The distance stored next
    // is the one to the chord's midpoint.
    risultato.t = static_cast<double>(vincente - 1) / corde + q / corde;
    risultato.distanza = migliore;
}

// The search of one open curve type; false for a type without one.
bool CercaTipo(int32_t tipo, const uint8_t* fissa, const Vettore3& punto, PuntoSuCurva& risultato) {
    // Shared by the dispatcher and the polyline walk, which each turn a false into their own fatal
    // error. The result is not touched in that case.
    switch (tipo) {
    case kTipoRetta:
        IntersezionePuntoCurva_Retta(fissa, punto, risultato);
        return true;
    case kTipoQSpline:
        IntersezionePuntoCurva_QSpline(fissa, punto, risultato);
        return true;
    case kTipoCSpline:
        IntersezionePuntoCurva_CSpline(fissa, punto, risultato);
        return true;
    case kTipoArcoCerchio:
        IntersezionePuntoCurva_ArcoCerchio(fissa, punto, risultato);
        return true;
    case kTipoArcoEllisse:
        IntersezionePuntoCurva_ArcoEllisse(fissa, punto, risultato);
        return true;
    default:
        return false;
    }
}

} // namespace

ProiezioneHook SetProiezioneHook(ProiezioneHook hook) {
    // The previous hook is returned so that a caller can put it back after a temporary change.
    const ProiezioneHook prima = gProiezione;
    gProiezione = hook;
    return prima;
}

void IntersezionePuntoCurva_Retta(const uint8_t* fissa, const Vettore3& punto, PuntoSuCurva& risultato) {
    const Vettore3 V = VettoreFissa(fissa, 96);
    const double L = std::hypot(V.x, V.y);
    double t = 0.0;
    // The line starts at the origin of its own frame and runs along V. For V = (10, 0) and the
    // point (3, 4), t is 3/10 and the distance is 4. A line of zero length keeps t = 0, so the
    // distance is that to its origin.
    if (L != 0.0) {
        double c = 1.0, s = 0.0;
        DirezioneVettore(0.0, 0.0, V.x, V.y, c, s);
        t = (punto.x * c + punto.y * s) / L;
    }
    risultato.elemento = 1;
    risultato.riserva = 0;
    risultato.t = t;
    risultato.distanza = std::hypot(punto.x - t * V.x, punto.y - t * V.y);
}

void IntersezionePuntoCurva_QSpline(const uint8_t* fissa, const Vettore3& punto, PuntoSuCurva& risultato) {
    CercaSpline(fissa, punto, risultato, QSplineToPT);
}

void IntersezionePuntoCurva_CSpline(const uint8_t* fissa, const Vettore3& punto, PuntoSuCurva& risultato) {
    CercaSpline(fissa, punto, risultato, CSplineToPT);
}

void IntersezionePuntoCurva_ArcoCerchio(const uint8_t* fissa, const Vettore3& punto,
                                        PuntoSuCurva& risultato) {
    CercaArco(fissa, punto, risultato, 104, 112, ArcoCerchioToPT);
}

void IntersezionePuntoCurva_ArcoEllisse(const uint8_t* fissa, const Vettore3& punto,
                                        PuntoSuCurva& risultato) {
    CercaArco(fissa, punto, risultato, 112, 120, ArcoEllisseToPT);
}

void IntersezionePuntoCurva_Polilinea(const OggettoEspanso& polilinea, const Vettore3& punto,
                                      PuntoSuCurva& risultato) {
    // The count is read once and the elements are visited in order. The t left in the result is
    // the parameter within the winning element, not along the whole polyline.
    const int32_t n = InteroFissa(polilinea.fissa, kOffPolilineaNumElementi);
    for (int32_t i = 1; i <= n; ++i) {
        Vettore3 inizio{};
        TestaElementoPL testa{};
        double corpo[kMaxRealiElemento] = {};
        PolilineaGetElemKE(polilinea, i, inizio, testa, corpo);
        // The kind is checked before the conversion, so PolilineaElemToOgg receives only these
        // four kinds.
        if (testa.tipo != kElementoSegmento && testa.tipo != kElementoQSpline &&
            testa.tipo != kElementoCSpline && testa.tipo != kElementoArco) {
            CADFatalError("IntersezionePuntoCurva_Polilinea");
            return;
        }
        uint8_t fissa[kDimFissaElemento] = {};
        int32_t tipo = 0;
        PolilineaElemToOgg(polilinea.fissa, inizio, testa, corpo, fissa, tipo);
        // The rebuilt element starts at its own origin, so the point is shifted by the element's
        // start. The axes stay those of the polyline and no rotation is needed.
        const Vettore3 locale{punto.x - inizio.x, punto.y - inizio.y, 0.0};
        PuntoSuCurva elemento{};
        if (!CercaTipo(tipo, fissa, locale, elemento)) {
            CADFatalError("IntersezionePuntoCurva_Polilinea");
            return;
        }
        // The first element is taken without reading the caller's distance, which may hold
        // anything. Later ones must be strictly nearer, so at a shared vertex the earlier element
        // wins a tie. The per-type search reports element 1, hence the index is written after the
        // copy.
        if (i == 1 || elemento.distanza < risultato.distanza) {
            risultato = elemento;
            risultato.elemento = i;
        }
    }
}

void OffsetPosizioneVista(const uint8_t* grc, const OggettoEspanso& oggetto, const Vettore3& punto, int32_t& lato) {
    Vettore3 p = punto;
    int32_t sideOfEye = 1; // a two-dimensional view leaves the point as it is
    if (grc && gProiezione) {
        // Cleared before the call, so a hook that does not set the side counts as giving no
        // projection.
        sideOfEye = 0;
        gProiezione(grc, p.x, p.y, p.z, sideOfEye);
    }
    if (sideOfEye == 0) {
        lato = 0;
        return;
    }
    OffsetPosizione(oggetto, p, lato);
}

void IntersezionePuntoCurva(const uint8_t* grc, const OggettoEspanso& curva, const Vettore3& punto,
                            PuntoSuCurva& risultato) {
    Vettore3 p = punto;
    if (grc && gProiezione) {
        int32_t lato = 1;
        gProiezione(grc, p.x, p.y, p.z, lato);
    }
    Vettore3 O{};
    MatriceRotazione F{};
    RiferimentoFissa(curva.fissa, O, F);
    const Vettore3 d{p.x - O.x, p.y - O.y, p.z - O.z};
    // The rows of F are the object's axes, so the three dot products undo its rotation. With the x
    // axis along (0, 1, 0), the offset (0, 5, 0) becomes (5, 0, 0) in the object's frame.
    const Vettore3 locale{F.m[0] * d.x + F.m[1] * d.y + F.m[2] * d.z,
                          F.m[3] * d.x + F.m[4] * d.y + F.m[5] * d.z,
                          F.m[6] * d.x + F.m[7] * d.y + F.m[8] * d.z};
    if (curva.tipo == kTipoPolilinea)
        IntersezionePuntoCurva_Polilinea(curva, locale, risultato);
    else if (!CercaTipo(curva.tipo, curva.fissa, locale, risultato))
        CADFatalError("IntersezionePuntoCurva");
    risultato.t = ArrotondaParametro(risultato.t);
}
