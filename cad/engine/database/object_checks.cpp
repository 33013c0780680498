#include "cad/engine/database/object_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/parameter_bindings.h"
#include "cad/engine/database/variables.h"

namespace {

// The reals of the frame (origin and matrix) that begin every fixed part.
constexpr int32_t kRealiRiferimento = kDimRiferimento / 8;

// The geometric reals a kind keeps right behind its frame (sizes, points, angles), as the
// geometry reads them: an arc its radius, start and sweep; a text its three sizes; an image its
// ten values. Kinds whose values lie in their element list or variable part have none here.
int32_t RealiGeometrici(int32_t tipo) {
    switch (tipo) {
    case kTipoPunto:
    case kTipoCerchio:
    case kTipoPoligono:
    case kTipoScritta:
    case kTipoRiempimento:
        return 1;
    case kTipoQuota: // its distance and the multiplier of its style's size
    case kTipoRettangolo:
    case kTipoEllisse:
    case kTipoCilindro:
        return 2;
    case kTipoRetta:
    case kTipoArcoCerchio:
    case kTipoTesto:
    case kTipoModulo:
    case kTipoPrisma:
        return 3;
    case kTipoArcoEllisse:
        return 4;
    case kTipoQSpline:
        return 6;
    case kTipoCSpline:
        return 9;
    case kTipoImmagine:
        return 10;
    default:
        return 0;
    }
}

bool RealiFiniti(const uint8_t* at, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        double v = 0;
        std::memcpy(&v, at + 8 * i, 8);
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// Whether every used parameter entry (variable code, first and second index words) names a
// variable of the module that the drawing can read a value from, as the parameters' reader asks.
bool ParametriCoerenti(const RecordModulo& module, const OggettoEspanso& oggetto) {
    if (oggetto.numParametri <= 0) return true;
    if (!oggetto.parametri || int64_t{kDimParametro} * oggetto.numParametri > oggetto.dimParametri)
        return false;
    for (int32_t i = 0; i < oggetto.numParametri; ++i) {
        const int32_t* entry = oggetto.parametri + 3 * i;
        VoceVariabile v;
        if (entry[0] != 0 && !VariabileParametro(module, entry, v)) return false;
    }
    return true;
}

// A surface's variable part: its vertices (three reals each, all numbers), the vertex count of
// each face, then the faces' vertex numbers, each naming one of its vertices, all within the bytes
// in use.
bool SuperficieCoerente(const OggettoEspanso& oggetto) {
    int32_t nv = 0, nf = 0, inUso = 0;
    std::memcpy(&nv, oggetto.fissa + kOffSuperficieNumVertici, 4);
    std::memcpy(&nf, oggetto.fissa + kOffSuperficieNumFacce, 4);
    std::memcpy(&inUso, oggetto.fissa + kOffSuperficieDimVariabile, 4);
    const int64_t head = int64_t{nv} * 24 + int64_t{nf} * 4;
    if (nv < 0 || nf < 0 || inUso < 0 || inUso > oggetto.dimVariabile || head > inUso) return false;
    if (head > 0 && !oggetto.variabile) return false;
    if (!RealiFiniti(oggetto.variabile, 3 * nv)) return false;
    int64_t total = 0;
    for (int32_t k = 0; k < nf; ++k) {
        int32_t n = 0;
        std::memcpy(&n, oggetto.variabile + int64_t{nv} * 24 + 4 * k, 4);
        if (n < 0) return false;
        total += n;
        if (head + total * 4 > inUso) return false;
    }
    for (int64_t i = 0; i < total; ++i) {
        int32_t v = 0;
        std::memcpy(&v, oggetto.variabile + head + 4 * i, 4);
        if (v < 1 || v > nv) return false;
    }
    return true;
}

// A fill's own boundaries (its list sound already): each of a kind that bounds a fill, at least a
// frame long, and a polyline's own list (behind the first kDimFissaPolilineaBordo bytes of its
// body, none when the body is no longer) sound, as the fill's editing and drawing read them.
bool BordiCoerenti(const OggettoEspanso& fill) {
    const int32_t n = NumeroElementiLista(fill);
    for (int32_t i = 1; i <= n; ++i) {
        uint8_t *head = nullptr, *body = nullptr;
        if (!ElementoLista(fill, i, head, body)) return false;
        int32_t kind = 0, length = 0;
        std::memcpy(&kind, head, 4);
        std::memcpy(&length, head + 4, 4);
        if (!TipoBordoRiempimento(kind) || length < kDimRiferimento) return false;
        if (kind != kTipoPolilinea) continue;
        uint8_t fissa[kDimFissaPolilineaBordo] = {};
        std::memcpy(fissa, body, static_cast<size_t>(std::min(length, kDimFissaPolilineaBordo)));
        OggettoEspanso polyline{};
        polyline.tipo = kTipoPolilinea;
        polyline.fissa = fissa;
        polyline.dimFissa = kDimFissaPolilineaBordo;
        polyline.variabile = length > kDimFissaPolilineaBordo ? body + kDimFissaPolilineaBordo : nullptr;
        polyline.dimVariabile = std::max(0, length - kDimFissaPolilineaBordo);
        if (!ListaElementiSana(polyline)) return false;
    }
    return true;
}

// The dimension kind byte and the element bodies behind the list's heads, as the dimension's
// drawing, nodes and parameters read them.
constexpr int32_t kOffQuotaTipo = 120;
// Each element's body starts with its point (two reals), its text's place (two reals) and angle.
constexpr int32_t kRealiElementoQuota = 5;

// A dimension (its list sound already): a kind the drawing knows (10, 20 … 80), and elements whose
// bodies are as long as the drawing reads them, their point, text place and angle numbers.
bool QuotaCoerente(const OggettoEspanso& quota) {
    const int32_t kind = static_cast<int8_t>(quota.fissa[kOffQuotaTipo]);
    if (kind < 10 || kind > 80 || kind % 10 != 0) return false;
    const int32_t n = NumeroElementiLista(quota);
    for (int32_t i = 1; i <= n; ++i) {
        uint8_t *head = nullptr, *body = nullptr;
        if (!ElementoLista(quota, i, head, body)) return false;
        int32_t length = 0;
        std::memcpy(&length, head + 4, 4);
        if (length != kDimCorpoElementoQuota || !RealiFiniti(body, kRealiElementoQuota)) return false;
    }
    return true;
}

} // namespace

bool OggettoCoerente(const RecordModulo& module, const OggettoEspanso& oggetto) {
    const LayoutOggetto* layout = LayoutTipoOggetto(oggetto.tipo);
    if (!layout || !oggetto.fissa || oggetto.dimFissa < layout->dimFissa) return false;
    if (!RealiFiniti(oggetto.fissa, kRealiRiferimento + RealiGeometrici(oggetto.tipo))) return false;
    if (!ParametriCoerenti(module, oggetto)) return false;
    if (oggetto.tipo == kTipoSuperficie) return SuperficieCoerente(oggetto);
    if (oggetto.tipo == kTipoRiempimento &&
        (oggetto.fissa[kOffRiempimentoBordo] & kRiempimentoBordoDaLegami) != 0)
        return true; // its boundaries are the tied objects, its own list is not read
    if (!ListaElementiSana(oggetto)) return false;
    if (oggetto.tipo == kTipoRiempimento) return BordiCoerenti(oggetto);
    if (oggetto.tipo == kTipoQuota) return QuotaCoerente(oggetto);
    if (oggetto.tipo != kTipoPolilinea) return true;
    const int32_t n = NumeroElementiLista(oggetto);
    for (int32_t i = 1; i <= n; ++i) {
        uint8_t *head = nullptr, *body = nullptr;
        if (!ElementoLista(oggetto, i, head, body)) return false;
        int32_t kind = 0;
        std::memcpy(&kind, head, 4);
        if (!RealiFiniti(body, DimCorpoElementoPL(kind) / 8)) return false;
    }
    return true;
}
