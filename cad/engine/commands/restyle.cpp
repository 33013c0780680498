/*
 * Replaces one style code by another on the selected objects, one at a time: the object is
 * expanded, its reference of the kind to find is compared with the code to find, the chosen
 * reference is overwritten in the expanded copy, and object access stores that copy.
 * KindDaRiscrivere picks once which reference is written, while RiferimentiDelTipo and the type's
 * layout say whether an object has it and where.
 */
#include "cad/engine/commands/restyle.h"

#include <cstring>

#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/services/engine_services.h"

namespace {

constexpr int32_t kColore = 1 << kIndiceColore;
constexpr int32_t kLinea = 1 << kIndiceLinea;
constexpr int32_t kTesto = 1 << kIndiceTesto;
constexpr int32_t kQuota = 1 << kIndiceQuota;
constexpr int32_t kRiempimento = 1 << kIndiceRiempimento;
constexpr int32_t kPuntoStile = 1 << kIndicePunto;

// The style kinds a type refers to; 0 for the types that hold none, -1 for an unknown type.
int32_t RiferimentiDelTipo(int32_t tipo) {
    switch (tipo) {
    case kTipoRetta:
    case kTipoQSpline:
    case kTipoCSpline:
    case kTipoArcoCerchio:
    case kTipoArcoEllisse:
    case kTipoRettangolo:
    case kTipoCerchio:
    case kTipoEllisse:
    case kTipoPoligono:
    case kTipoPolilinea:
    case kTipoSuperficie:
    case kTipoPrisma:
    case kTipoCilindro:
        return kColore | kLinea;
    case kTipoScritta:
    case kTipoTesto:
        return kColore | kTesto;
    case kTipoPunto:
        return kColore | kPuntoStile;
    case kTipoRiempimento:
        return kColore | kRiempimento;
    case kTipoQuota:
        return kQuota;
    case kTipoImmagine:
    case kTipoModulo:
        return 0;
    default:
        return -1;
    }
}

// The reference of the kind (0-based), 0 when the type holds none; a fill of -1 counts as 0.
int32_t Riferimento(const OggettoEspanso& o, int32_t held, int32_t kind) {
    const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
    if (!(held & (1 << kind)) || !layout || layout->riferimento[kind] < 0) return 0;
    int32_t v = 0;
    std::memcpy(&v, o.fissa + layout->riferimento[kind], 4);
    return kind == kIndiceRiempimento && v == -1 ? 0 : v;
}

// The 0-based kind whose reference the pair rewrites, -1 for a pair without a meaning.
int32_t KindDaRiscrivere(int32_t find, int32_t put) {
    if (find < 1 || find > 6 || put < 1 || put > 6) return -1;
    // With digits 1 to 6, the pair 13 yields kind 2, the text reference of objects found by
    // colour, and 31 yields the colour of objects found by text. 14 and 23 yield -1.
    if (find == put) return find - 1;
    const int32_t colour = kIndiceColore + 1, dimension = kIndiceQuota + 1;
    if (find == colour && put != dimension) return put - 1;
    if (put == colour && find != dimension) return kIndiceColore;
    return -1;
}

} // namespace

void ModificaOggettoRiassegnaStili(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    const int32_t find = r.restyleResult / 10, put = r.restyleResult % 10;
    const int32_t kind = KindDaRiscrivere(find, put);
    if (kind < 0 || !r.selList) return;
    OggettoEspanso o{};
    CreateOggetto(o);
    for (int32_t i = 0; i < r.selCount; ++i) {
        if (r.selList[i].stato == 0) continue;
        const int32_t pos = BoxElementFind(module.oggetti, r.selList[i].codice);
        if (pos == 0) continue;
        EspandiOggettoModulo(module, pos, o);
        const int32_t held = RiferimentiDelTipo(o.tipo);
        if (held < 0) {
            CADFatalError("ModificaOggettoRiassegnaStili");
            continue;
        }
        if (held == 0 || Riferimento(o, held, find - 1) != r.restyleFind) continue;
        // The kind found and the kind written may differ, so both are tested: with pair 12, an
        // object whose colour matches but whose line reference is 0 is left alone. A reference of
        // 1 or more also proves that the layout exists and has an offset for the kind, which the
        // write below relies on.
        if (Riferimento(o, held, kind) < 1) continue;
        const int32_t value = r.restyleReplace;
        std::memcpy(o.fissa + LayoutTipoOggetto(o.tipo)->riferimento[kind], &value, 4);
        // A replacement leaves the number of elements as it was, so a changed count is taken as a
        // refusal. The loop then stops; objects already replaced keep their new code.
        const int32_t count = module.oggetti.count;
        AccessMDOgg(d, module, o, pos, kAccessoSostituisci, 0, 0);
        if (module.oggetti.count != count) {
            r.result = kRisultatoStoreRifiutato;
            break;
        }
    }
    TerminateOggetto(o);
}
