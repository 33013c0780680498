/*
 * Turns each boundary of a fill into points and gathers the box of the whole fill from them.
 * LimitiFill asks NumeroBordiFill how many boundaries there are, then calls BordoFillToRP for
 * each. That builds a temporary working object, either from a tied object of the module or from a
 * record stored in the fill, has FillBordoToRP compute its points, and frees it again. One point
 * buffer travels through the whole loop and belongs to the caller, who frees it at the end. Points
 * come back in the boundary's own frame, so the caller must map them before comparing boundaries.
 */
#include "cad/engine/render/fill_extents.h"

#include <algorithm>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/render/transforms.h"

namespace {

// Standard counts of fills and hatching; the polyline's comes with divisor 1.
constexpr int32_t kPuntiRettangolo = 4;
// Passed to both the count and the point computation, which must agree because the first sizes the
// buffer that the second fills.
constexpr int32_t kDivisorePolilinea = 1;
// No real curve needs more points than this; a larger count comes from damaged data.
constexpr int32_t kMaxPuntiBordo = 1 << 20;
// Starts the box inverted, minimum above maximum, so that the first mapped point sets both sides
// of every axis.
constexpr double kIniziale = 1e300;


// The boundary record kept in the fill as a working object of its type. A polyline's element
// size is bounded by the bytes the record really holds.
void BordoMemorizzato(int32_t tipo, const uint8_t* corpo, int32_t dimCorpo, OggettoEspanso& bordo) {
    if (!TipoBordoRiempimento(tipo)) {
        // Left without a fixed part of its own: FillBordoToRP reports the type.
        CreateOggetto(bordo);
        bordo.tipo = tipo;
        return;
    }
    CreateOggettoTipo(bordo, tipo);
    if (tipo != kTipoPolilinea) {
        std::memcpy(bordo.fissa, corpo, static_cast<size_t>(std::min(dimCorpo, bordo.dimFissa)));
        return;
    }
    std::memcpy(bordo.fissa, corpo, static_cast<size_t>(std::min(dimCorpo, kDimFissaPolilineaBordo)));
    const int32_t elementi = std::max(0, dimCorpo - kDimFissaPolilineaBordo);
    // The block is replaced only when too small; if the allocation fails the size drops to 0 and
    // the copy below is skipped.
    if (elementi > bordo.dimVariabile) {
        Deallocate(bordo.variabile);
        Allocate(bordo.variabile, elementi);
        bordo.dimVariabile = bordo.variabile ? elementi : 0;
    }
    if (elementi > 0 && bordo.variabile)
        std::memcpy(bordo.variabile, corpo + kDimFissaPolilineaBordo, static_cast<size_t>(elementi));
    // The record's own size field may claim more bytes than were stored, so it is cut to the block
    // held here, and becomes 0 when there is no block.
    const int32_t inUso =
        std::clamp(InteroFissa(bordo.fissa, kOffPolilineaDimVariabile), 0, bordo.dimVariabile);
    std::memcpy(bordo.fissa + kOffPolilineaDimVariabile, &inUso, sizeof inUso);
}

} // namespace

void FillBordoToRP(const OggettoEspanso& bordo, Vettore3*& buffer, int32_t& count) {
    // Cleared first because the buffer may still hold the previous boundary's points when an early
    // return is taken.
    count = 0;
    if (!TipoBordoRiempimento(bordo.tipo)) {
        // A stored boundary of a type that cannot bound a fill: damaged data, no points.
        ReportDatoInutilizzabile("ObjectFillToRP");
        return;
    }
    const LayoutOggetto* layout = LayoutTipoOggetto(bordo.tipo);
    if (!bordo.fissa || !layout || bordo.dimFissa < layout->dimFissa) return;
    const uint8_t* f = bordo.fissa;
    int32_t n = 0;
    switch (bordo.tipo) {
    case kTipoQSpline:
    case kTipoCSpline:
        n = kPuntiSpline;
        break;
    case kTipoArcoCerchio:
    case kTipoCerchio:
        n = kPuntiCerchio;
        break;
    case kTipoArcoEllisse:
    case kTipoEllisse:
        n = kPuntiEllisse;
        break;
    case kTipoRettangolo:
        n = kPuntiRettangolo;
        break;
    case kTipoPoligono:
        n = InteroFissa(f, kOffPoligonoLati);
        break;
    case kTipoPolilinea:
        // An unreadable polyline leaves n at 0, so it ends below as a boundary without points.
        if (PolilineaLeggibile(bordo))
            PolilineaGetNv(bordo, n, kDivisorePolilinea);
        else
            ReportDatoInutilizzabile("ObjectFillToRP_Polilinea");
        break;
    default:
        break;
    }
    // The upper limit of 1048576 points also keeps the byte product on the next line within
    // int32_t.
    if (n < 1 || n > kMaxPuntiBordo) n = 0;
    const int32_t bytes = n * static_cast<int32_t>(sizeof(Vettore3));
    if (buffer)
        Reallocate(buffer, bytes);
    else
        Allocate(buffer, bytes);
    if (!buffer || n == 0) return;
    int32_t written = n;
    CurvaToRP(bordo, buffer, written, kDivisorePolilinea);
    // Only a polyline may yield fewer points than counted; the clamp keeps the result within the n
    // points allocated.
    if (bordo.tipo == kTipoPolilinea) n = std::clamp(written, 0, n);
    count = n;
}

int32_t NumeroBordiFill(const OggettoEspanso& fill) {
    if (!fill.fissa || fill.dimFissa < kOffRiempimentoNumBordi + 4) return 0;
    // The flag bit decides which count holds; a negative stored count simply makes the loop in
    // LimitiFill run zero times.
    if ((fill.fissa[kOffRiempimentoBordo] & kRiempimentoBordoDaLegami) != 0) return fill.numLegami;
    return InteroFissa(fill.fissa, kOffRiempimentoNumBordi);
}

bool BordoFillToRP(RecordModulo& module, const OggettoEspanso& fill, int32_t i, Vettore3*& buffer,
                   int32_t& count, Vettore3& origin, MatriceRotazione& matrix) {
    count = 0;
    OggettoEspanso bordo;
    if ((fill.fissa[kOffRiempimentoBordo] & kRiempimentoBordoDaLegami) != 0) {
        // Never read beyond the tie block, whatever the count says.
        if (i < 1 || i > fill.numLegami || !fill.legami || int64_t{i} * kDimLegame > fill.dimLegami)
            return false;
        CreateOggetto(bordo);
        int32_t tipo = 0;
        FillAssGetObject(module, bordo, LegameOggetto(fill, i).codice, tipo);
        if (tipo == 0) ReportDatoInutilizzabile("FillAssGetObject");
        if (tipo == 0) {
            // The tied object is missing or cannot bound a fill (damaged data): no points.
            TerminateOggetto(bordo);
            return true;
        }
    } else {
        uint8_t *testa = nullptr, *corpo = nullptr;
        if (i < 1 || i > NumeroElementiLista(fill)) {
            // A boundary list that does not hold the fill's count of boundaries: damaged data.
            ReportDatoInutilizzabile("BordoFillToRP");
            return false;
        }
        if (!ElementoLista(fill, i, testa, corpo)) return false;
        // The element's head gives the type at byte 0 and the body's length at byte 4.
        BordoMemorizzato(InteroFissa(testa, 0), corpo, InteroFissa(testa, 4), bordo);
    }
    FillBordoToRP(bordo, buffer, count);
    // Without a full reference part the caller's origin and matrix stay as passed in; LimitiFill
    // passes zero and identity, which leave the points where they are.
    if (bordo.fissa && bordo.dimFissa >= kDimRiferimento) RiferimentoFissa(bordo.fissa, origin, matrix);
    TerminateOggetto(bordo);
    return true;
}

void LimitiFill(RecordModulo& module, const OggettoEspanso& fill, double (&extents)[6]) {
    for (int32_t k = 0; k < 3; ++k) {
        extents[k] = kIniziale;
        extents[3 + k] = -kIniziale;
    }
    const int32_t bordi = NumeroBordiFill(fill);
    Vettore3* punti = nullptr;
    for (int32_t i = 1; i <= bordi; ++i) {
        int32_t count = 0;
        Vettore3 origin{0, 0, 0};
        MatriceRotazione matrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        // An unreadable list ends the loop but keeps the box gathered so far, whereas a boundary
        // with too few points is merely passed over.
        if (!BordoFillToRP(module, fill, i, punti, count, origin, matrix)) break;
        if (count < kMinPuntiBordo) continue;
        TrasPunti(origin, matrix, punti, count);
        for (int32_t p = 0; p < count; ++p) {
            const double c[3] = {punti[p].x, punti[p].y, punti[p].z};
            for (int32_t k = 0; k < 3; ++k) {
                // With an identity frame, points (0,0,0), (2,0,0) and (2,1,0) give minimum 0, 0, 0
                // and maximum 2, 1, 0.
                extents[k] = std::min(extents[k], c[k]);
                extents[3 + k] = std::max(extents[3 + k], c[k]);
            }
        }
    }
    if (punti) Deallocate(punti);
}
