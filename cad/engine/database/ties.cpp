// Tie lists of objects and the consistency of their two ends.
#include "cad/engine/database/ties.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "cad/services/engine_services.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"

namespace {

// The number of entries the list holds, bounded by its block.
int32_t NumeroLegami(const OggettoEspanso& o) {
    // Dividing by the entry size drops an incomplete last entry: a count of 5 in a block with room
    // for three gives 3. Loops over ties use this bound, not numLegami.
    if (!o.legami || o.numLegami <= 0) return 0;
    return std::min(o.numLegami, std::max(0, o.dimLegami) / kDimLegame);
}

// Positions start at 1. The caller must have made sure that the block reaches this entry.
void ScriviLegame(OggettoEspanso& o, int32_t position, const VoceLegame& entry) {
    std::memcpy(o.legami + static_cast<int64_t>(position - 1) * kDimLegame, &entry, kDimLegame);
}

DescrittoreOggetto Descrittore(const RecordModulo& module, int32_t position) {
    DescrittoreOggetto d;
    std::memcpy(&d, BoxElementAt(module.oggetti, position), sizeof d);
    return d;
}

// Packs the object and puts it back at position under a descriptor equal to the old one except
// for what packing writes (length and counts).
void RiponiOggetto(RecordModulo& module, int32_t position, OggettoEspanso& o) {
    // The descriptor is copied out and the object packed before the old element is deleted, so if
    // packing gives no data the old object stays. Reinserting at the same position keeps the
    // positions of the other objects valid for callers that are looping over them.
    DescrittoreOggetto d = Descrittore(module, position);
    uint8_t* data = nullptr;
    ComprimiOggetto(o, d, data);
    if (!data) return;
    BoxElementDel(module.oggetti, position);
    BoxElementIns(module.oggetti, position, &d, data);
    Deallocate(data);
}

// A working record freed at the end of its scope.
struct Lavoro {
    Lavoro() { CreateOggetto(o); }
    ~Lavoro() { TerminateOggetto(o); }
    // A copy would share the raw pointers of o, and both destructors would then free them.
    Lavoro(const Lavoro&) = delete;
    Lavoro& operator=(const Lavoro&) = delete;
    OggettoEspanso o{};
};

int32_t Abs(int32_t v) {
    return v < 0 ? -v : v;
}

} // namespace

// The position must lie between 1 and the number of entries; it is not checked here.
VoceLegame LegameOggetto(const OggettoEspanso& oggetto, int32_t position) {
    VoceLegame e;
    std::memcpy(&e, oggetto.legami + static_cast<int64_t>(position - 1) * kDimLegame, kDimLegame);
    return e;
}

void EspandiOggettoModulo(const RecordModulo& module, int32_t position, OggettoEspanso& oggetto) {
    const DescrittoreOggetto d = Descrittore(module, position);
    EspandiOggetto(oggetto, BoxElementData(module.oggetti, position), d);
}

// Code 11 reads an entry, 12 appends, 13 inserts before position, 14 overwrites and 15 deletes;
// other codes do nothing. Code 12 ignores position, which is why callers can pass 0. Since 13
// accepts at most n, adding at the end needs 12.
void AccessTie(OggettoEspanso& oggetto, int32_t position, VoceLegame& entry, int32_t access) {
    if (access < 11 || access > 15) return;
    const int32_t n = NumeroLegami(oggetto);
    if (access != 12 && (position < 1 || position > n)) {
        CADFatalError("AccessTie");
        return;
    }
    if (access >= 12 && access <= 14) {
        if (entry.tipo != kLegameAppeso && entry.tipo != kLegameSostiene && entry.tipo != kLegameSemplice) {
            CADFatalError("AccessTie");
            return;
        }
        // The caller's entry is normalised as well as the stored one: a simple tie has no nodes,
        // so leftovers in these fields are cleared.
        entry.zero = 0;
        if (entry.tipo == kLegameSemplice) entry.nodo1 = entry.nodo2 = entry.nodo3 = 0;
    }
    if (access == 12 || access == 13) {
        void* cell = oggetto.legami;
        // The block may move when it grows, so the new pointer is stored in the object before list
        // is taken from it. If there is still no room, the count stays unchanged.
        ExpandMemoryDouble(cell, oggetto.dimLegami, kDimLegame * (n + 1));
        oggetto.legami = static_cast<uint8_t*>(cell);
        if (!oggetto.legami || oggetto.dimLegami < kDimLegame * (n + 1)) return;
    }
    uint8_t* list = oggetto.legami;
    switch (access) {
    case 11:
        entry = LegameOggetto(oggetto, position);
        break;
    case 12:
        ScriviLegame(oggetto, n + 1, entry);
        oggetto.numLegami = n + 1;
        break;
    case 13:
        // With n = 4 and position 2, the three entries 2 to 4 move up by one. The ranges overlap,
        // hence memmove.
        std::memmove(list + position * kDimLegame, list + (position - 1) * kDimLegame,
                     static_cast<size_t>(n - position + 1) * kDimLegame);
        ScriviLegame(oggetto, position, entry);
        oggetto.numLegami = n + 1;
        break;
    case 14:
        ScriviLegame(oggetto, position, entry);
        break;
    case 15:
        // With n = 4 and position 2, entries 3 and 4 move down over the deleted one.
        std::memmove(list + (position - 1) * kDimLegame, list + position * kDimLegame,
                     static_cast<size_t>(n - position) * kDimLegame);
        oggetto.numLegami = n - 1;
        break;
    default:
        break;
    }
}

// Brings the other ends of this object's ties into line with its own list: for each tie, the
// partner gets a matching back entry or loses it. The object's own list is only read, so it must
// already hold the ties when inserting and still hold them when removing.
void TieObject(RecordModulo& module, int32_t position, int32_t operation) {
    if (operation != kTieInserisci && operation != kTieRimuovi) return;
    if (position < 1 || position > module.oggetti.count) {
        CADFatalError("TieObject");
        return;
    }
    Lavoro self;
    EspandiOggettoModulo(module, position, self.o);
    const int32_t code = self.o.codice;
    for (int32_t t = 1; t <= NumeroLegami(self.o); ++t) {
        const VoceLegame e = LegameOggetto(self.o, t);
        // A tie of an object to itself has no other end to keep.
        if (e.codice == code) continue;
        const int32_t partnerPos = BoxElementFind(module.oggetti, e.codice);
        if (partnerPos == 0) {
            CADFatalError("TieObject");
            return;
        }
        // The partner is expanded anew for each tie, so a second tie to the same partner sees the
        // list as the previous round stored it.
        Lavoro partner;
        EspandiOggettoModulo(module, partnerPos, partner.o);
        if (operation == kTieRimuovi) {
            int32_t found = 0;
            for (int32_t q = 1; q <= NumeroLegami(partner.o) && found == 0; ++q) {
                const VoceLegame b = LegameOggetto(partner.o, q);
                // The back entry of a directed tie has the negated kind, so the kinds are compared
                // without sign. Only the first match is taken, which removes one back entry for
                // each tie.
                if (b.codice == code && Abs(b.tipo) == Abs(e.tipo)) found = q;
            }
            // A back entry that is already gone is not an error; the remaining ties are still
            // handled.
            if (found == 0) continue;
            VoceLegame unused{};
            AccessTie(partner.o, found, unused, 15);
        } else if (e.tipo == kLegameSemplice) {
            for (int32_t q = 1; q <= NumeroLegami(partner.o); ++q) {
                const VoceLegame b = LegameOggetto(partner.o, q);
                if (b.tipo == kLegameSemplice && b.codice == code) return;
            }
            VoceLegame back{kLegameSemplice, 0, code, 0, 0, 0};
            AccessTie(partner.o, 0, back, 12);
        } else if (e.tipo == kLegameAppeso || e.tipo == kLegameSostiene) {
            // Negating the kind turns the relation round, so one end hangs and the other supports.
            // The three nodes are the same at both ends.
            VoceLegame back{-e.tipo, 0, code, e.nodo1, e.nodo2, e.nodo3};
            AccessTie(partner.o, 0, back, 12);
        } else {
            CADFatalError("TieObject");
            return;
        }
        RiponiOggetto(module, partnerPos, partner.o);
    }
}

// The table holds count pairs of old and new code. With {10, 25, 11, 26} a tie to 10 becomes a tie
// to 25, and a tie to 12 finds no new code. That is a fatal error under kRipristinaTutti, drops
// the tie under kRipristinaParziale, and otherwise leaves it with code 0.
void RipristinaTie(RecordModulo& module, const int32_t* table, int32_t count, int32_t operation) {
    for (int32_t pos = 1; pos <= module.oggetti.count; ++pos) {
        Lavoro w;
        EspandiOggettoModulo(module, pos, w.o);
        const int32_t n = NumeroLegami(w.o);
        if (n == 0) continue;
        std::vector<VoceLegame> kept;
        for (int32_t t = 1; t <= n; ++t) {
            VoceLegame e = LegameOggetto(w.o, t);
            const int32_t old = e.codice;
            // 0 stands for "no new code", so a pair whose new code is 0 is treated like a missing
            // one.
            e.codice = 0;
            for (int32_t p = 0; p < count; ++p) {
                if (table[2 * p] == old) {
                    e.codice = table[2 * p + 1];
                    break;
                }
            }
            if (e.codice == 0 && operation == kRipristinaTutti) {
                CADFatalError("RipristinaTie_1");
                return;
            }
            if (e.codice != 0 || operation != kRipristinaParziale) kept.push_back(e);
        }
        // An object whose partners were all left out of a partial copy keeps no tie at all.
        for (size_t t = 0; t < kept.size(); ++t)
            ScriviLegame(w.o, static_cast<int32_t>(t + 1), kept[t]);
        // At most n entries were kept, so they fit in the existing block, and the lower count cuts
        // off what remains of the old list.
        w.o.numLegami = static_cast<int32_t>(kept.size());
        RiponiOggetto(module, pos, w.o);
    }
}

// Gives -1 as soon as one tie says that the object hangs on another, and 0 otherwise, also for an
// object without ties.
int32_t TestTieOggetto(const OggettoEspanso& oggetto) {
    for (int32_t t = 1; t <= NumeroLegami(oggetto); ++t)
        if (LegameOggetto(oggetto, t).tipo == kLegameAppeso) return -1;
    return 0;
}

// A source without ties leaves the target's own list as it is. Otherwise the target's list is
// freed before the source is read, so the two records must not share a block.
void CopyTieOggetto(OggettoEspanso& target, const OggettoEspanso& source) {
    if (source.numLegami == 0) return;
    if (target.legami) Deallocate(target.legami);
    target.dimLegami = Allocate(target.legami, source.dimLegami);
    if (!target.legami) return;
    if (source.legami && source.dimLegami > 0)
        std::memcpy(target.legami, source.legami, static_cast<size_t>(source.dimLegami));
    target.dimLegami = source.dimLegami;
    target.numLegami = source.numLegami;
}

// Sets found to 1 when the candidate is the start object or hangs on it, directly or through
// others. If 1 supports 2 and 2 supports 3, candidate 3 with start 1 is found while reading object
// 2. The flag is never cleared here, so the caller must begin with 0 and can then use it across
// several calls.
void TestRicorsioneTie(const RecordModulo& module, const OggettoEspanso& candidate, int32_t startCode,
                       int32_t& found) {
    if (found != 0) return;
    if (candidate.codice == startCode) {
        found = 1;
        return;
    }
    // Walk the objects that hang on the start, level by level. Each object is visited once, so
    // a cycle of ties (only from damaged data) ends the walk instead of looping.
    std::set<int32_t> seen{startCode};
    std::vector<int32_t> pending{startCode};
    while (!pending.empty()) {
        const int32_t code = pending.back();
        pending.pop_back();
        const int32_t pos = BoxElementFind(module.oggetti, code);
        // A tie may name a code that is not in the module; that branch simply ends.
        if (pos == 0) continue;
        Lavoro w;
        EspandiOggettoModulo(module, pos, w.o);
        for (int32_t t = 1; t <= NumeroLegami(w.o); ++t) {
            const VoceLegame e = LegameOggetto(w.o, t);
            // Only supporting ties are followed. The opposite kind would lead back towards the
            // object that carries this one.
            if (e.tipo != kLegameSostiene) continue;
            // The comparison is by code, so the candidate itself need not be in the module.
            if (e.codice == candidate.codice) {
                found = 1;
                return;
            }
            if (seen.insert(e.codice).second) pending.push_back(e.codice);
        }
    }
}
