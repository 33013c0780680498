// Object type changes and the follow-up operations of the break and join commands.
#include "cad/engine/geometry/type_change.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/curve_to_polyline.h"
#include "cad/engine/geometry/nearest_point.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/surface.h"
#include "cad/engine/geometry/vector.h"

// The element-list header repeats the polyline field offsets that polyline_element.h defines, so
// the two cannot share a translation unit; the routines needed here are declared by themselves.
void AccessElemPL(OggettoEspanso& oggetto, int32_t& position, void* header, void* body, int32_t access);
void CopyPar(OggettoEspanso& target, const OggettoEspanso& source);

namespace {

constexpr int32_t kAccessoLeggi = 11;
constexpr int32_t kAccessoAggiungi = 12;
constexpr int32_t kAccessoSostituisci = 14;
constexpr int32_t kAccessoElimina = 15;
// Buffer size for the parameter entries of one element: three integers for each real its body can
// hold. Both callers of AccessParEPL below pass an array of this size.
constexpr int32_t kMaxVociElemento = 3 * kMaxRealiElemento;

// An empty source list leaves the target's list as it was. dimReali counts bytes and numReali
// counts values, so 10 reals need 80 bytes, raised to kDimBloccoIniziale when that is larger.
// numReali is set last, so a failed allocation never leaves a new count without data.
void CopiaReali(OggettoEspanso& target, const OggettoEspanso& source) {
    if (source.numReali <= 0 || !source.reali) return;
    const int32_t size = std::max(8 * source.numReali, kDimBloccoIniziale);
    Reallocate(target.reali, size);
    if (!target.reali) return;
    target.dimReali = size;
    std::memcpy(target.reali, source.reali, static_cast<size_t>(8 * source.numReali));
    target.numReali = source.numReali;
}

// Code, layer, placement and the style block field by field between the two types' places.
void CopiaTesta(OggettoEspanso& target, const OggettoEspanso& source) {
    target.codice = source.codice;
    target.layer = source.layer;
    std::memcpy(target.fissa, source.fissa, kDimRiferimento);
    // The style block sits at different offsets in different types, so each field is moved through
    // the two layout tables. When either type has no layout, only the code, the layer and the
    // first kDimRiferimento bytes are carried over.
    const LayoutOggetto* da = LayoutTipoOggetto(source.tipo);
    const LayoutOggetto* a = LayoutTipoOggetto(target.tipo);
    if (!da || !a) return;
    target.fissa[a->modo] = source.fissa[da->modo];
    std::memcpy(target.fissa + a->riferimento[kIndiceColore], source.fissa + da->riferimento[kIndiceColore],
                4);
    std::memcpy(target.fissa + a->riferimento[kIndiceLinea], source.fissa + da->riferimento[kIndiceLinea], 4);
    // Slot widths differ: the colour slot takes 8 bytes and the line slot 32, while the two
    // references above take 4 each.
    std::memcpy(target.fissa + a->slot[kIndiceColore], source.fissa + da->slot[kIndiceColore], 8);
    std::memcpy(target.fissa + a->slot[kIndiceLinea], source.fissa + da->slot[kIndiceLinea], 32);
}

void CopiaListe(OggettoEspanso& target, const OggettoEspanso& source) {
    CopyTieOggetto(target, source);
    CopyPar(target, source);
    CopiaReali(target, source);
}

// The radius keeps its place at 96. The full circle becomes an arc that starts at angle 0 (104)
// and sweeps 2π (112), the two fields that ChangeObjectROT and UnisciOggetti later change.
void CerchioToArcoCerchio(OggettoEspanso& arco, const OggettoEspanso& cerchio) {
    CopiaTesta(arco, cerchio);
    ScriviRealeFissa(arco.fissa, 96, RealeFissa(cerchio.fissa, 96));
    ScriviRealeFissa(arco.fissa, 104, 0.0);
    ScriviRealeFissa(arco.fissa, 112, kDuePi);
    CopiaListe(arco, cerchio);
}

// An ellipse has two radii, at 96 and 104, so the start angle and the sweep lie 8 bytes further on
// than in a circle arc: at 112 and 120.
void EllisseToArcoEllisse(OggettoEspanso& arco, const OggettoEspanso& ellisse) {
    CopiaTesta(arco, ellisse);
    ScriviRealeFissa(arco.fissa, 96, RealeFissa(ellisse.fissa, 96));
    ScriviRealeFissa(arco.fissa, 104, RealeFissa(ellisse.fissa, 104));
    ScriviRealeFissa(arco.fissa, 112, 0.0);
    ScriviRealeFissa(arco.fissa, 120, kDuePi);
    CopiaListe(arco, ellisse);
}

// Equal radii keep the shape the same; a circle of radius 5 becomes an ellipse with 5 and 5.
void CerchioToEllisse(OggettoEspanso& ellisse, const OggettoEspanso& cerchio) {
    CopiaTesta(ellisse, cerchio);
    const double r = RealeFissa(cerchio.fissa, 96);
    ScriviRealeFissa(ellisse.fissa, 96, r);
    ScriviRealeFissa(ellisse.fissa, 104, r);
    CopiaListe(ellisse, cerchio);
}

// Types that both ChangeObjectSTIRA and ChangeObjectTRAS accept without conversion. They ask here
// only from their default branch, so a type that just one of them leaves alone belongs in that
// function's own switch, not in this list.
bool TipoInvariato(int32_t tipo) {
    switch (tipo) {
    case kTipoPunto:
    case kTipoRetta:
    case kTipoQSpline:
    case kTipoCSpline:
    case kTipoArcoCerchio:
    case kTipoArcoEllisse:
    case kTipoPolilinea:
    case kTipoQuota:
    case kTipoRiempimento:
    case kTipoScritta:
    case kTipoTesto:
    case kTipoModulo:
    case kTipoSuperficie:
        return true;
    default:
        return false;
    }
}

// Element i's body vectors all of length exactly 0.
bool ElementoNullo(const TestaElementoPL& testa, const double* corpo, bool& noto) {
    noto = true;
    int32_t vettori = 0;
    switch (testa.tipo) {
    case kElementoSegmento:
        vettori = 1;
        break;
    case kElementoQSpline:
    case kElementoArco:
        vettori = 2;
        break;
    case kElementoCSpline:
        vettori = 3;
        break;
    default:
        // An unknown kind answers true with noto false, so that ChangeObjectNULLPL goes on to
        // report and remove it instead of skipping it.
        noto = false;
        return true;
    }
    // The comparison is exact, without a tolerance: a segment of length 1e-9 is kept.
    for (int32_t k = 0; k < vettori; ++k)
        if (ModuloVettore({corpo[3 * k], corpo[3 * k + 1], corpo[3 * k + 2]}) != 0.0) return false;
    return true;
}

// The source type of the conversion keyed by a sum of type codes, 0 when there is none. A sum
// alone also matches the reverse direction (a surface asked to become a prism sums like a prism
// asked to become a surface), so the source is checked as well.
int32_t SorgenteConversione(int32_t somma) {
    // The sums have to differ from one another, because two equal case labels do not compile; a
    // new type code that collides shows up at build time.
    switch (somma) {
    case kTipoCerchio + kTipoArcoCerchio:
    case kTipoCerchio + kTipoEllisse:
        return kTipoCerchio;
    case kTipoEllisse + kTipoArcoEllisse:
        return kTipoEllisse;
    case kTipoRettangolo + kTipoPolilinea:
        return kTipoRettangolo;
    case kTipoPoligono + kTipoPolilinea:
        return kTipoPoligono;
    case kTipoImmagine + kTipoPolilinea:
        return kTipoImmagine;
    case kTipoPrisma + kTipoSuperficie:
        return kTipoPrisma;
    case kTipoCilindro + kTipoSuperficie:
        return kTipoCilindro;
    default:
        return 0;
    }
}

} // namespace

// Builds the converted object in a second record and exchanges the two at the end, so a refused
// pair leaves the caller's object as it was. A new conversion needs an entry in
// SorgenteConversione as well as a case in the switch here.
void ChangeObjectToObject(OggettoEspanso& oggetto, int32_t tipo) {
    if (SorgenteConversione(oggetto.tipo + tipo) != oggetto.tipo) {
        CADFatalError("ChangeObjectToObject");
        return;
    }
    OggettoEspanso nuovo{};
    CreateOggettoTipo(nuovo, tipo);
    switch (oggetto.tipo + tipo) {
    case kTipoCerchio + kTipoArcoCerchio:
        CerchioToArcoCerchio(nuovo, oggetto);
        break;
    case kTipoEllisse + kTipoArcoEllisse:
        EllisseToArcoEllisse(nuovo, oggetto);
        break;
    case kTipoCerchio + kTipoEllisse:
        CerchioToEllisse(nuovo, oggetto);
        break;
    case kTipoRettangolo + kTipoPolilinea:
        RettangoloToPolilinea(nuovo, oggetto);
        break;
    case kTipoPoligono + kTipoPolilinea:
        PoligonoToPolilinea(nuovo, oggetto);
        break;
    case kTipoImmagine + kTipoPolilinea:
        ImmagineToPolilinea(nuovo, oggetto);
        break;
    case kTipoPrisma + kTipoSuperficie:
        PrismaToSuperficie(nuovo, oggetto);
        break;
    case kTipoCilindro + kTipoSuperficie:
        CilindroToSuperficie(nuovo, oggetto);
        break;
    default:
        CADFatalError("ChangeObjectToObject");
        TerminateOggetto(nuovo);
        return;
    }
    // The exchange hands the new lists to the caller's record and the old ones to nuovo, so each
    // list keeps one owner and TerminateOggetto then releases the old object. References to
    // oggetto stay valid, since the record itself does not move.
    SwapBytes(&oggetto, &nuovo, static_cast<int32_t>(sizeof(OggettoEspanso)));
    TerminateOggetto(nuovo);
}

void ChangeObjectSTIRA(OggettoEspanso& oggetto) {
    switch (oggetto.tipo) {
    case kTipoRettangolo:
    case kTipoPoligono:
        ChangeObjectToObject(oggetto, kTipoPolilinea);
        return;
    case kTipoCerchio:
        ChangeObjectToObject(oggetto, kTipoEllisse);
        return;
    case kTipoPrisma:
    case kTipoCilindro:
        ChangeObjectToObject(oggetto, kTipoSuperficie);
        return;
    // These two are listed here and not in TipoInvariato because ChangeObjectTRAS does convert
    // them.
    case kTipoEllisse:
    case kTipoImmagine:
        return;
    default:
        if (!TipoInvariato(oggetto.tipo)) CADFatalError("ChangeObjectSTIRA");
        return;
    }
}

void ChangeObjectTRAS(OggettoEspanso& oggetto) {
    switch (oggetto.tipo) {
    case kTipoRettangolo:
    case kTipoPoligono:
    case kTipoImmagine:
        ChangeObjectToObject(oggetto, kTipoPolilinea);
        return;
    case kTipoCerchio:
        ChangeObjectToObject(oggetto, kTipoArcoCerchio);
        return;
    case kTipoEllisse:
        ChangeObjectToObject(oggetto, kTipoArcoEllisse);
        return;
    // Solids stay as they are here, while ChangeObjectSTIRA turns them into surfaces.
    case kTipoPrisma:
    case kTipoCilindro:
        return;
    default:
        if (!TipoInvariato(oggetto.tipo)) CADFatalError("ChangeObjectTRAS");
        return;
    }
}

// Only the start angle is rewritten, from the direction of the point at t. For a full turn with t
// = 0.75 and primo.t = 0.25, secondo.t becomes 1 and primo.t becomes 0.5. With both parameters in
// 0..1, primo.t stays there as long as it was not greater than t.
void ChangeObjectROT(OggettoEspanso& arco, PuntoSuCurva& primo, PuntoSuCurva& secondo) {
    // Kept aside because secondo.t is overwritten before the shift of primo.t needs the old value.
    const double t = secondo.t;
    Vettore3 P{};
    if (arco.tipo == kTipoArcoCerchio) {
        ArcoCerchioToPT(arco.fissa, P, t, kModoPunto);
        ScriviRealeFissa(arco.fissa, 104, std::atan2(P.y, P.x));
    } else if (arco.tipo == kTipoArcoEllisse) {
        ArcoEllisseToPT(arco.fissa, P, t, kModoPunto);
        ScriviRealeFissa(arco.fissa, 112, std::atan2(P.y, P.x));
    } else {
        CADFatalError("ChangeObjectROT");
    }
    secondo.t = 1.0;
    primo.t += 1.0 - t;
}

// For arcs the first keeps its start and just gains the other's sweep, so the second has to begin
// where the first ends: sweeps of π/2 and π give 3π/2. The second object is not written in the arc
// cases.
void UnisciOggetti(OggettoEspanso& primo, OggettoEspanso& secondo) {
    if (primo.tipo != secondo.tipo) return;
    switch (primo.tipo) {
    case kTipoArcoCerchio:
        ScriviRealeFissa(primo.fissa, 112, RealeFissa(primo.fissa, 112) + RealeFissa(secondo.fissa, 112));
        return;
    case kTipoArcoEllisse:
        ScriviRealeFissa(primo.fissa, 120, RealeFissa(primo.fissa, 120) + RealeFissa(secondo.fissa, 120));
        return;
    case kTipoPolilinea:
        UnisciPolilinee(primo, secondo);
        return;
    default:
        return;
    }
}

void UnisciPolilinee(OggettoEspanso& primo, OggettoEspanso& secondo) {
    // Both counts are read before anything is appended, because the target places c + i are worked
    // out from the old length of the first polyline.
    const int32_t c = InteroFissa(primo.fissa, kOffPolilineaNumElementi);
    const int32_t d = InteroFissa(secondo.fissa, kOffPolilineaNumElementi);
    const int32_t vecchi = primo.numReali;
    void* cella = primo.reali;
    // Two widths of 8 bytes per element make 16 bytes each; with c = 3 and d = 2 the list needs 80
    // bytes for 10 reals. If there is no memory the function leaves before any element is
    // appended.
    ExpandMemoryDouble(cella, primo.dimReali, 16 * (c + d));
    primo.reali = static_cast<double*>(cella);
    if (!primo.reali) return;
    // Widths the first did not hold yet start at 0.
    for (int32_t k = std::max(vecchi, 0); k < 2 * (c + d); ++k)
        primo.reali[k] = 0.0;
    primo.numReali = 2 * (c + d);
    const bool parametri = primo.numParametri != 0;
    for (int32_t i = 1; i <= d; ++i) {
        TestaElementoPL testa{};
        double corpo[kMaxRealiElemento] = {};
        int32_t posizione = i;
        AccessElemPL(secondo, posizione, &testa, corpo, kAccessoLeggi);
        // Position 0 adds at the end, so the element lands at c + i, the index that the parameter
        // entries and the widths below use.
        posizione = 0;
        AccessElemPL(primo, posizione, &testa, corpo, kAccessoAggiungi);
        // When the first polyline has parameter entries, each new element needs its own block to
        // keep the list in step with the elements; the block is all zeros when the second has
        // none.
        if (parametri) {
            int32_t voci[kMaxVociElemento] = {};
            if (secondo.numParametri > 0) AccessParEPL(secondo, i, voci, kParLeggi);
            AccessParEPL(primo, c + i, voci, kParInserisci);
        }
        // With c = 3 and i = 2, reals 2 and 3 of the second go to places 8 and 9. A second list
        // too short for element i leaves the zeros set above.
        if (secondo.reali && secondo.numReali >= 2 * i) {
            primo.reali[2 * (c + i - 1)] = secondo.reali[2 * (i - 1)];
            primo.reali[2 * (c + i - 1) + 1] = secondo.reali[2 * (i - 1) + 1];
        }
    }
}

void ChangeObjectNULLPL(OggettoEspanso& polilinea) {
    const int32_t n = InteroFissa(polilinea.fissa, kOffPolilineaNumElementi);
    // Runs from the last element down, so that a removal shifts only elements already examined.
    for (int32_t i = n; i >= 1; --i) {
        TestaElementoPL testa{};
        double corpo[kMaxRealiElemento] = {};
        int32_t posizione = i;
        AccessElemPL(polilinea, posizione, &testa, corpo, kAccessoLeggi);
        bool noto = true;
        if (!ElementoNullo(testa, corpo, noto)) continue;
        if (!noto) {
            CADFatalError("ChangeObjectNULLPL");
        } else if (polilinea.numParametri > 0) {
            // The parameter entries go first, while index i still names this element.
            int32_t voci[kMaxVociElemento] = {};
            AccessParEPL(polilinea, i, voci, kParElimina);
        }
        posizione = i;
        AccessElemPL(polilinea, posizione, nullptr, nullptr, kAccessoElimina);
        // Closes the gap in the width list: with 8 reals and i = 2, the 4 reals from index 4 move
        // down to index 2 and 6 remain. For the last element nothing is moved and only the count
        // drops.
        if (polilinea.reali && polilinea.numReali >= 2 * i) {
            std::memmove(polilinea.reali + 2 * (i - 1), polilinea.reali + 2 * i,
                         static_cast<size_t>(8 * (polilinea.numReali - 2 * i)));
            polilinea.numReali -= 2;
        }
    }
}

void ChiudiPolilinea(OggettoEspanso& polilinea) {
    const int32_t n = InteroFissa(polilinea.fissa, kOffPolilineaNumElementi);
    if (n < 2) return;
    polilinea.fissa[kOffPolilineaChiusa] = 1;
    Vettore3 S{};
    TestaElementoPL testa{};
    double corpo[kMaxRealiElemento] = {};
    // S receives the start point of the last element, in the polyline's own frame, and corpo its
    // vectors measured from S.
    PolilineaGetElemKE(polilinea, n, S, testa, corpo);
    // Index of the body's last vector, the one that leads to the end point: the first, second or
    // third triple according to the kind.
    int32_t fine = 0;
    switch (testa.tipo) {
    case kElementoSegmento:
        fine = 0;
        break;
    case kElementoQSpline:
    case kElementoArco:
        fine = 3;
        break;
    case kElementoCSpline:
        fine = 6;
        break;
    default:
        return;
    }
    // From S, the vector −S leads back to the origin: S = (4, 3, 0) gives (−4, −3, 0). The other
    // vectors of a spline or arc are left as read.
    corpo[fine] = -S.x;
    corpo[fine + 1] = -S.y;
    corpo[fine + 2] = -S.z;
    int32_t posizione = n;
    AccessElemPL(polilinea, posizione, &testa, corpo, kAccessoSostituisci);
}
