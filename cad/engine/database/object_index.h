// A spatial index of the cached boxes of a module's objects, kept beside the module while it is
// open and never stored: a grid over the xy extent of the boxes, each cell listing in position
// order the objects whose box meets it. It answers which objects a box in world xy may meet,
// so that a repaint of a small part of a large drawing visits only those.
//
// Only boxes that stay valid until the module's change tick moves are indexed (the rule by which
// a repaint trusts a cached box without working it out again); an object without such a box
// (never worked out, stale, parametric, tied, a module instance, too short a record) is always
// given. The index is made again when the module's change tick or its object table has changed
// since it was made, after ScartaIndiceOggetti, and at the next repaint after it was made while
// some boxes were stale (the repaint works them out meanwhile).
#pragma once

#include <cstdint>
#include <vector>

struct RecordModulo;

struct BoxXY {
    double xmin, ymin, xmax, ymax;
};

// The objects a box may meet: their positions ascending, and the same as a set.
struct InsiemeOggetti {
    std::vector<int32_t> posizioni;
    std::vector<uint64_t> bit; // bit p - 1 for position p

    bool Contiene(int32_t position) const {
        const auto p = static_cast<uint32_t>(position - 1);
        return p / 64 < bit.size() && (bit[p / 64] >> (p % 64) & 1) != 0;
    }
    // The first position after `position` in the set, or 0 when none.
    int32_t Dopo(int32_t position) const;
};

// The objects of the module whose box may meet query (those without an indexed box included),
// or nullptr when the module has too few objects for an index to pay: the caller then visits
// every object. The answer stays valid until the next call or a change of the module.
const InsiemeOggetti* OggettiNelBox(RecordModulo& module, const BoxXY& query);

// A repaint starts: an index made while some boxes were stale is made again at its next query,
// with the boxes the repaints since have worked out.
void NuovaRipresaIndiceOggetti(RecordModulo& module);

// Drops the module's index (when boxes are invalidated in place, or the module is terminated).
void ScartaIndiceOggetti(RecordModulo& module);
