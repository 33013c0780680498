// Placement of hanging objects through their chains of ties.
#include "cad/engine/geometry/tie_placement.h"

#include <cstring>
#include <set>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/geometry/object_nodes.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

namespace {

// A frame is meant relative to some outer frame, and which one changes as the chain is climbed:
// node frame, partner object, and so on up to the module.
struct Placement {
    Vettore3 origin;
    MatriceRotazione frame;
};

Placement Read(const OggettoEspanso& o) {
    Placement p;
    std::memcpy(&p.origin, o.fissa + kOffOrigine, sizeof p.origin);
    std::memcpy(p.frame.m, o.fissa + kOffMatrice, sizeof p.frame.m);
    return p;
}

void Write(OggettoEspanso& o, const Placement& p) {
    std::memcpy(o.fissa + kOffOrigine, &p.origin, sizeof p.origin);
    std::memcpy(o.fissa + kOffMatrice, p.frame.m, sizeof p.frame.m);
}

// The matrix is stored column by column: m[0] to m[2] is the image of the x axis, and so on.
// Reading it by rows would apply the inverse rotation.
Vettore3 Apply(const MatriceRotazione& m, const Vettore3& v) {
    return {m.m[0] * v.x + m.m[3] * v.y + m.m[6] * v.z, m.m[1] * v.x + m.m[4] * v.y + m.m[7] * v.z,
            m.m[2] * v.x + m.m[5] * v.y + m.m[8] * v.z};
}

// The placement p (relative to o's frame) brought into o's parent frame: o's origin + o's frame × p.
Placement Compose(const Placement& outer, const Placement& inner) {
    const Vettore3 moved = Apply(outer.frame, inner.origin);
    return {{outer.origin.x + moved.x, outer.origin.y + moved.y, outer.origin.z + moved.z},
            ProdottoMatrici(outer.frame, inner.frame)};
}

// The first hanging entry with a partner, or false.
bool Appeso(const OggettoEspanso& o, VoceLegame& entry) {
    // The second bound keeps the index inside the tie block even if the stored count is larger
    // than the block can hold.
    for (int32_t t = 1; t <= o.numLegami && static_cast<int64_t>(t) * kDimLegame <= o.dimLegami; ++t) {
        entry = LegameOggetto(o, t);
        // The first hanging entry decides: one without a partner gives false, and later entries
        // are not tried.
        if (entry.tipo == kLegameAppeso) return entry.codice != 0;
    }
    return false;
}

// Owns the expanded partner and the node list for the whole climb, so both are released on every
// exit from the loop. Copying is barred because two copies would release the same memory.
struct Lavoro {
    Lavoro() { CreateOggetto(o); }
    ~Lavoro() {
        TerminateOggetto(o);
        if (nodes) Deallocate(nodes);
    }
    Lavoro(const Lavoro&) = delete;
    Lavoro& operator=(const Lavoro&) = delete;
    OggettoEspanso o{};
    Vettore3* nodes = nullptr;
};

bool InRange(int32_t i, int32_t count) {
    return i >= 1 && i <= count;
}

} // namespace

void ApplicaTieOggetto(RecordModulo& module, OggettoEspanso& oggetto) {
    VoceLegame entry{};
    if (!Appeso(oggetto, entry)) return;
    Placement placed = Read(oggetto);
    // Starting with the object's own code stops a chain that leads back to the object itself, not
    // just one that loops further up.
    std::set<int32_t> passed{oggetto.codice};
    Lavoro work;
    for (;;) {
        const int32_t pos = BoxElementFind(module.oggetti, entry.codice);
        if (pos == 0 || !passed.insert(entry.codice).second) break;
        EspandiOggettoModulo(module, pos, work.o);
        ParametriOggetto(module, work.o);
        int32_t count = 0;
        NodeObject(work.o, work.nodes, count);
        // Without a usable first node the origin stays at zero, and without three usable nodes the
        // frame keeps what MatRotazN gave it. Node numbers in a tie count from 1.
        Placement node{{0, 0, 0}, {}};
        MatRotazN(node.frame, 1);
        if (InRange(entry.nodo1, count)) node.origin = work.nodes[entry.nodo1 - 1];
        if (InRange(entry.nodo1, count) && InRange(entry.nodo2, count) && InRange(entry.nodo3, count))
            MatRotaz3Punti(work.nodes[entry.nodo1 - 1], work.nodes[entry.nodo2 - 1],
                           work.nodes[entry.nodo3 - 1], node.frame);
        // The order runs from inside out: first the node frame, then the partner's own placement.
        // With unturned frames, an object at 1 on a node at 5 of a partner at 10 along x ends up
        // at 16. Swapping the two would turn the offsets by the wrong frame.
        placed = Compose(Read(work.o), Compose(node, placed));
        VoceLegame next{};
        if (!Appeso(work.o, next)) break;
        entry = next;
    }
    // Written after the climb has ended, so the object holds its relative placement until then. A
    // second call would take this result for a relative placement and apply the chain again.
    Write(oggetto, placed);
}
