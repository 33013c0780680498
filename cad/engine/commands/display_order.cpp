/*
 * Reorders the module's object table, which is the drawing order, and sets or clears
 * display-attribute bits of selected objects. Both commands collect object codes by selection
 * group and look up each position just before using it, since a move shifts the positions of other
 * objects. The attribute command expands one object at a time into a working copy, changes its
 * mode flags and puts it back at the same position.
 */
#include "cad/engine/commands/display_order.h"

#include <algorithm>
#include <vector>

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
#include "cad/engine/database/view_record.h"
#include "cad/services/engine_services.h"

namespace {

// The codes of the selection entries that carry the group flag, in selection order.
std::vector<int32_t> Gruppo(const RecordInput& r, int32_t flag) {
    std::vector<int32_t> codes;
    if (!r.selList) return codes;
    for (int32_t i = 0; i < r.selCount; ++i)
        if (r.selList[i].stato & flag) codes.push_back(r.selList[i].codice);
    return codes;
}

// A code no longer in the table has position 0 and is passed over; an object already in place
// causes no move.
void Sposta(RecordModulo& module, int32_t code, int32_t to) {
    const int32_t from = BoxElementFind(module.oggetti, code);
    if (from == 0 || from == to) return;
    AccessOggMove(module, from, to);
}

} // namespace

void OrdineVisualizzazione(RecordModulo& module, RecordInput& r) {
    const std::vector<int32_t> first = Gruppo(r, kSelInsieme1);
    switch (r.subCommand) {
    case kSubDietroATutti:
        // Going backwards keeps the selection order: for A, B, first B goes to position 1, then A
        // goes in front of it.
        for (auto it = first.rbegin(); it != first.rend(); ++it)
            Sposta(module, *it, 1);
        return;
    case kSubDavantiATutti: {
        const int32_t last = module.oggetti.count;
        for (int32_t code : first)
            Sposta(module, code, last);
        return;
    }
    case kSubDietroA: {
        // m is the lowest position of the second group. Only objects above it move: with the
        // reference at 3, A at 5 and B at 7, the result is A 3, B 4, reference 5. An empty group
        // leaves m at the last position, so nothing moves.
        int32_t m = module.oggetti.count;
        for (int32_t code : Gruppo(r, kSelInsieme2))
            if (const int32_t pos = BoxElementFind(module.oggetti, code); pos != 0) m = std::min(m, pos);
        for (auto it = first.rbegin(); it != first.rend(); ++it)
            if (BoxElementFind(module.oggetti, *it) > m) Sposta(module, *it, m);
        return;
    }
    case kSubDavantiA: {
        // The mirror case: with top 5, A at 2 and B at 3, A goes to 5, then B goes to 5 and pushes
        // A to 4. An empty group leaves top at 1 and moves nothing.
        int32_t top = 1;
        for (int32_t code : Gruppo(r, kSelInsieme2))
            top = std::max(top, BoxElementFind(module.oggetti, code));
        for (int32_t code : first) {
            const int32_t pos = BoxElementFind(module.oggetti, code);
            if (pos != 0 && pos < top) Sposta(module, code, top);
        }
        return;
    }
    case kSubOrdinaLayer:
        ContaOggettiLayer(module);
        return;
    default:
        return;
    }
}

int32_t ModificaOggettoCSZtest(int32_t tipo) {
    if (tipo == kTipoModulo) return 0;
    if (!LayoutTipoOggetto(tipo)) {
        CADFatalError("ModificaOggettoCSZtest");
        return 0;
    }
    return 1;
}

void ModificaOggettoCSZ(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    // The three low bits become mode bits 0x10 to 0x40: target 5 gives 0x50, colour and zoom.
    const int32_t mask = (r.targetCode & 7) << 4;
    const bool add = r.subCommand == kSubAggiungiAttributo;
    if (mask == 0 || (!add && r.subCommand != kSubTogliAttributo)) return;
    OggettoEspanso o{};
    CreateOggetto(o);
    for (int32_t code : Gruppo(r, kSelInsieme1)) {
        const int32_t pos = BoxElementFind(module.oggetti, code);
        if (pos == 0) continue;
        EspandiOggettoModulo(module, pos, o);
        if (ModificaOggettoCSZtest(o.tipo) == 0) continue;
        int32_t flags = 0;
        ModoOggetto(o, flags, 1);
        if (add ? (flags & mask) == mask : (flags & mask) == 0) continue;
        flags = add ? flags | mask : flags & ~mask;
        ModoOggetto(o, flags, 2);
        const int32_t count = module.oggetti.count;
        AccessMDOgg(d, module, o, pos, kAccessoSostituisci, 0, 0);
        // A replacement must keep the object count. A different count is reported as a refusal and
        // ends the loop; objects already rewritten are not restored here.
        if (module.oggetti.count != count) {
            r.result = kRisultatoStoreRifiutato;
            break;
        }
    }
    // Reached after a refusal too, because the loop is left by break, so the working copy is
    // released on both paths.
    TerminateOggetto(o);
}
