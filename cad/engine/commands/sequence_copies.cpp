/*
 * Turns the series parameters in an input record's auxiliary buffer into copies of the objects in
 * selection set 1, either stored in the module or drawn as a preview. Both paths gather the
 * sources, check the parameters and place a copy through the same helpers, so the preview follows
 * the placement that storing would use. Storing makes room in the selection list first, then
 * inserts behind each source from the last copy to the first, and rebuilds the ties when all the
 * copies exist. A refusal sets the record's result and leaves the keep answer at 1.
 */
#include "cad/engine/commands/sequence_copies.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/render/dispatch.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/transform.h"

namespace {

constexpr int32_t kDimSel = static_cast<int32_t>(sizeof(ElementoSelezione));

// Whether the steps are numbers as far as the last copy takes them: it moves and turns by count − 1
// steps, a product that overflows where each step alone does not. A step that is no number gives
// none whatever it is multiplied by, zero included (infinity times zero is not a number).
bool Finito(const ParametriSerie& s) {
    // A count of 0 or 1 gives zero steps, and a negative one is clamped. With count 3 and a step
    // of 1e308 the last copy would need 2e308, which is infinite, so the series is refused.
    const double steps = std::max(s.count - 1, 0);
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(s.step[k] * steps) || !std::isfinite(s.rotazione[k] * steps)) return false;
    return true;
}

// The parameters of the series the record asks for; nullptr when it makes nothing. valid is false
// for a series that must be refused.
const ParametriSerie* Serie(const RecordInput& r, SequenceData& data, int32_t objects, bool& valid) {
    // Stays true on the early exits below: having nothing to make is no refusal, and callers test
    // valid before the pointer.
    valid = true;
    if (!r.auxBuffer || r.auxBufferBytes < static_cast<int32_t>(sizeof(SequenceData))) return nullptr;
    // The answer points into the caller's data, so data must outlive it.
    std::memcpy(&data, r.auxBuffer, sizeof data);
    if (data.kind < 1 || data.kind > 3) return nullptr;
    const ParametriSerie& s = data.serie[data.kind - 1];
    // Multiplied in 64 bits: 100000 copies of 50000 objects are 5e9, which would overflow 32 bits
    // before the limit is checked.
    const int64_t total = static_cast<int64_t>(s.count) * objects;
    valid = s.count >= 0 && total <= kMaxCopieSequenza && Finito(s);
    if (!valid || s.count == 0 || objects == 0) return nullptr;
    return &s;
}

// Collects codes and not positions, because inserting copies shifts positions. The state must
// equal the set 1 flag exactly, so an entry that carries a second flag as well (1 + 2 = 3) is no
// source.
std::vector<int32_t> Sorgenti(const RecordInput& r) {
    std::vector<int32_t> sources;
    if (!r.selList) return sources;
    for (int32_t i = 0; i < r.selCount; ++i)
        if (r.selList[i].stato == kSelInsieme1) sources.push_back(r.selList[i].codice);
    return sources;
}

void Rifiuta(RecordInput& r) {
    int32_t button = 0;
    MessageCode(kMsgSequenzaNo, button);
    r.result = kRisultatoStoreRifiutato;
}

} // namespace

void SequenzaCopia(OggettoEspanso& o, const SequenceData& data, int32_t copia, const Vettore3& p3,
                   const Vettore3& p2, const Vettore3& p1) {
    if (data.kind < 1 || data.kind > 3) return;
    const ParametriSerie& s = data.serie[data.kind - 1];
    // Copy 1 has i = 0: it gets no step and no rotation, just the base displacement.
    const double i = copia - 1;
    const Vettore3 D{p3.x - p2.x, p3.y - p2.y, p3.z - p2.z};
    const Vettore3 A{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    Vettore3 V = D;
    switch (data.kind) {
    case 1:
        V = {D.x + i * s.step[0], D.y + i * s.step[1], D.z + i * s.step[2]};
        break;
    // Steps are added to the radius and angle of the arm from P1 to P2. With P1 at 0, P2 and P3
    // both at (10, 0, 0), radius step 5 and angle step pi/2, copy 2 has R = 15 and t = pi/2 and
    // moves by (0, 15, 0).
    case 2: {
        const double R = std::hypot(A.x, A.y) + i * s.step[0];
        const double t = std::atan2(A.y, A.x) + i * s.step[1];
        V = {D.x + R * std::cos(t), D.y + R * std::sin(t), D.z + i * s.step[2]};
        break;
    }
    default: {
        const double xy = std::hypot(A.x, A.y);
        const double R = std::hypot(xy, A.z) + i * s.step[0];
        const double t = std::atan2(A.y, A.x) + i * s.step[1];
        const double e = std::atan2(A.z, xy) + i * s.step[2];
        V = {D.x + R * std::cos(e) * std::cos(t), D.y + R * std::cos(e) * std::sin(t), D.z + R * std::sin(e)};
        break;
    }
    }
    if (TestTieOggetto(o) != 0) return;
    MatriceRotazione M;
    MatRotazZYX(M, i * s.rotazione[0], i * s.rotazione[1], i * s.rotazione[2]);
    TraslaOggetto(o, V);
    // The object has already been moved, so the centre is P1 moved by the same V; turning about
    // the unmoved P1 would swing the copy off its place.
    RuotaOggettoMatrice(o, {p1.x + V.x, p1.y + V.y, p1.z + V.z}, M, 0);
}

void SequenzaStore(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t& keep) {
    keep = 1;
    const std::vector<int32_t> sources = Sorgenti(r);
    SequenceData data;
    bool valid = true;
    const ParametriSerie* serie = Serie(r, data, static_cast<int32_t>(sources.size()), valid);
    if (!valid) return Rifiuta(r);
    if (!serie) return;
    const ParametriSerie& s = *serie;
    const int64_t total = static_cast<int64_t>(s.count) * static_cast<int64_t>(sources.size());
    if (!r.pointBuffer || r.pointCount < 3) {
        r.result = kRisultatoStoreRifiutato;
        return;
    }
    const Vettore3 p1 = r.pointBuffer[0].puntoModello, p2 = r.pointBuffer[1].puntoModello,
                   p3 = r.pointBuffer[2].puntoModello;
    void* list = r.selList;
    // Room for all the copies is made once, because the loop below appends entries without
    // checking the block size.
    ExpandMemoryDouble(list, r.selListBytes, static_cast<int32_t>((r.selCount + total) * kDimSel));
    r.selList = static_cast<ElementoSelezione*>(list);
    if (!r.selList) {
        r.result = kRisultatoStoreRifiutato;
        return;
    }
    if (!r.objectBuilt.fissa) CreateOggetto(r.objectBuilt);
    OggettoEspanso& o = r.objectBuilt;
    // copies[k - 1] pairs every source with its copy k.
    std::vector<std::vector<CoppiaCopia>> copies(static_cast<size_t>(s.count));
    for (int32_t source : sources) {
        // Each copy goes directly after its source and pushes the earlier ones back, so storing 3,
        // 2, 1 leaves source, 1, 2, 3.
        for (int32_t k = s.count; k >= 1; --k) {
            // Looked up again because copies of other sources shift positions: with sources at 1
            // and 2 and three copies, the second source has moved to 5.
            const int32_t pos = BoxElementFind(module.oggetti, source);
            if (pos == 0) {
                r.result = kRisultatoStoreRifiutato;
                return;
            }
            EspandiOggettoModulo(module, pos, o);
            SequenzaCopia(o, data, k, p3, p2, p1);
            // Cleared after the placement, which still has to test the ties; LegamiTraCopie deals
            // with ties between the copies later.
            o.numLegami = 0;
            // A copy the object list refuses (a value that the series took past the range of a
            // number) refuses the whole series, with its message.
            if (!AccessMDOgg(d, module, o, pos, kAccessoInserisci, kInserisciDopo, kNodoDopo))
                return Rifiuta(r);
            ElementoSelezione& added = r.selList[r.selCount++];
            added = ElementoSelezione{};
            added.stato = kSelCreato;
            added.codice = o.codice;
            copies[static_cast<size_t>(k - 1)].push_back({source, o.codice});
        }
    }
    // Done last, because a tie can join two sources and copy k of both must exist before it can be
    // carried over.
    for (const std::vector<CoppiaCopia>& pairs : copies)
        LegamiTraCopie(module, pairs);
    keep = (s.flags & 1) ? 1 : 0;
}

// Unlike the store, a refused series draws nothing and gives no message, and a source that is no
// longer in the module is skipped.
void SequenzaDisegna(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    const std::vector<int32_t> sources = Sorgenti(r);
    SequenceData data;
    bool valid = true;
    const ParametriSerie* s = Serie(r, data, static_cast<int32_t>(sources.size()), valid);
    if (!s || !r.pointBuffer || r.pointCount < 3) return;
    const Vettore3 p1 = r.pointBuffer[0].puntoModello, p2 = r.pointBuffer[1].puntoModello,
                   p3 = r.pointBuffer[2].puntoModello;
    OggettoEspanso o{};
    CreateOggetto(o);
    for (int32_t source : sources) {
        const int32_t pos = BoxElementFind(module.oggetti, source);
        if (pos == 0) continue;
        for (int32_t k = 1; k <= s->count; ++k) {
            // Expanded afresh for each copy, since the placement changes the object in place and
            // steps would otherwise add up.
            EspandiOggettoModulo(module, pos, o);
            SequenzaCopia(o, data, k, p3, p2, p1);
            ParametriOggetto(module, o);
            DisegnaOggetto(d, module, o);
        }
    }
    TerminateOggetto(o);
}
