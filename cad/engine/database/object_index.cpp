#include "cad/engine/database/object_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "cad/engine/database/box.h"
#include "cad/engine/database/extents.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_types.h"

// The grid and the answer to the last query, owned by the module.
struct IndiceOggetti {
    // What the index was made from.
    int32_t tick = 0;
    uint32_t generazione = 0;
    int32_t count = 0;
    bool stale = false;   // some boxes were stale when it was made
    bool rebuild = false; // made again at the next query

    // Boxes rounded outwards to floats, by position (unused for objects always given).
    struct BoxF {
        float xmin, ymin, xmax, ymax;
    };
    std::vector<BoxF> box;
    std::vector<int32_t> sempre; // always given
    std::vector<int32_t> grandi; // boxes over too many cells, tested one by one
    double x0 = 0, y0 = 0, cellX = 1, cellY = 1;
    int32_t gw = 1, gh = 1;
    std::vector<int32_t> inizio; // cell c lists voci[inizio[c] .. inizio[c + 1] - 1]
    std::vector<int32_t> voci;

    bool answered = false;
    BoxXY query{};
    InsiemeOggetti answer;
};

namespace {

// Below this many objects a repaint visits them all quickly enough.
constexpr int32_t kMinOggetti = 2048;
// An object over more cells than this is tested on its own at every query.
constexpr int64_t kMaxCelleOggetto = 16;
constexpr int32_t kMaxLatoGriglia = 2048;

float Below(double v) {
    float f = static_cast<float>(v);
    if (f > v) f = std::nextafter(f, -INFINITY);
    return f;
}
float Above(double v) {
    float f = static_cast<float>(v);
    if (f < v) f = std::nextafter(f, INFINITY);
    return f;
}

int32_t Cell(double v, double origin, double size, int32_t n) {
    const double c = std::floor((v - origin) / size);
    if (!(c > 0)) return 0;
    return c >= n - 1 ? n - 1 : static_cast<int32_t>(c);
}

enum class Kind { Indexed, Always, Stale };

// The object's box when a repaint would trust it as cached.
Kind BoxOf(const RecordModulo& module, int32_t position, BoxXY& out) {
    const auto& d = *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, position));
    if (d.lunghezza < kDimTestaOggetto || d.tipo == kTipoModulo || d.numParametri != 0 || d.numLegami != 0)
        return Kind::Always;
    Limiti head;
    std::memcpy(&head, BoxElementData(module.oggetti, position), sizeof head);
    if (head.tick == 0 || !(head.tick > module.tickModifica)) return Kind::Stale;
    out = {head.minimo[0], head.minimo[1], head.massimo[0], head.massimo[1]};
    const bool finite = std::isfinite(out.xmin) && std::isfinite(out.ymin) && std::isfinite(out.xmax) &&
                        std::isfinite(out.ymax);
    return finite && out.xmin <= out.xmax && out.ymin <= out.ymax ? Kind::Indexed : Kind::Always;
}

void Build(const RecordModulo& module, IndiceOggetti& index) {
    const int32_t n = module.oggetti.count;
    index.tick = module.tickModifica;
    index.generazione = module.oggetti.generazione;
    index.count = n;
    index.stale = false;
    index.rebuild = false;
    index.answered = false;
    index.box.assign(static_cast<size_t>(n), IndiceOggetti::BoxF{});
    index.sempre.clear();
    index.grandi.clear();
    std::vector<uint8_t> indexed(static_cast<size_t>(n), 0);
    BoxXY extent{INFINITY, INFINITY, -INFINITY, -INFINITY};
    double sizes = 0;
    int32_t m = 0;
    for (int32_t p = 1; p <= n; ++p) {
        BoxXY b;
        const Kind kind = BoxOf(module, p, b);
        if (kind != Kind::Indexed) {
            index.sempre.push_back(p);
            index.stale = index.stale || kind == Kind::Stale;
            continue;
        }
        index.box[static_cast<size_t>(p - 1)] = {Below(b.xmin), Below(b.ymin), Above(b.xmax), Above(b.ymax)};
        indexed[static_cast<size_t>(p - 1)] = 1;
        extent = {std::min(extent.xmin, b.xmin), std::min(extent.ymin, b.ymin), std::max(extent.xmax, b.xmax),
                  std::max(extent.ymax, b.ymax)};
        sizes += (b.xmax - b.xmin) + (b.ymax - b.ymin);
        ++m;
    }
    // Cells about as large as the average object, and no more of them than a few per object.
    index.gw = index.gh = 1;
    index.x0 = m ? extent.xmin : 0;
    index.y0 = m ? extent.ymin : 0;
    const double w = m ? extent.xmax - extent.xmin : 0, h = m ? extent.ymax - extent.ymin : 0;
    if (m > 0 && std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0) {
        const double cell = std::max(sizes / (2.0 * m), std::sqrt(w * h * 4 / m));
        index.gw = static_cast<int32_t>(std::clamp(std::ceil(w / cell), 1.0, double(kMaxLatoGriglia)));
        index.gh = static_cast<int32_t>(std::clamp(std::ceil(h / cell), 1.0, double(kMaxLatoGriglia)));
    }
    index.cellX = w > 0 && std::isfinite(w) ? w / index.gw : 1;
    index.cellY = h > 0 && std::isfinite(h) ? h / index.gh : 1;
    const size_t cells = static_cast<size_t>(index.gw) * static_cast<size_t>(index.gh);
    index.inizio.assign(cells + 1, 0);
    auto range = [&](const IndiceOggetti::BoxF& b, int32_t& i0, int32_t& i1, int32_t& j0, int32_t& j1) {
        i0 = Cell(b.xmin, index.x0, index.cellX, index.gw), i1 = Cell(b.xmax, index.x0, index.cellX, index.gw);
        j0 = Cell(b.ymin, index.y0, index.cellY, index.gh), j1 = Cell(b.ymax, index.y0, index.cellY, index.gh);
        return int64_t{i1 - i0 + 1} * (j1 - j0 + 1) <= kMaxCelleOggetto;
    };
    // Counted first, then filled: each cell's list comes out in position order.
    for (int32_t p = 1; p <= n; ++p) {
        if (!indexed[static_cast<size_t>(p - 1)]) continue;
        int32_t i0, i1, j0, j1;
        if (!range(index.box[static_cast<size_t>(p - 1)], i0, i1, j0, j1)) continue;
        for (int32_t j = j0; j <= j1; ++j)
            for (int32_t i = i0; i <= i1; ++i)
                ++index.inizio[static_cast<size_t>(j) * index.gw + i + 1];
    }
    for (size_t c = 0; c < cells; ++c)
        index.inizio[c + 1] += index.inizio[c];
    index.voci.assign(static_cast<size_t>(index.inizio[cells]), 0);
    std::vector<int32_t> next(index.inizio.begin(), index.inizio.end() - 1);
    for (int32_t p = 1; p <= n; ++p) {
        if (!indexed[static_cast<size_t>(p - 1)]) continue;
        int32_t i0, i1, j0, j1;
        if (!range(index.box[static_cast<size_t>(p - 1)], i0, i1, j0, j1)) {
            index.grandi.push_back(p);
            continue;
        }
        for (int32_t j = j0; j <= j1; ++j)
            for (int32_t i = i0; i <= i1; ++i)
                index.voci[static_cast<size_t>(next[static_cast<size_t>(j) * index.gw + i]++)] = p;
    }
}

bool Meets(const IndiceOggetti::BoxF& b, const BoxXY& q) {
    return !(b.xmin > q.xmax || b.ymin > q.ymax || q.xmin > b.xmax || q.ymin > b.ymax);
}

void Answer(IndiceOggetti& index, const BoxXY& q) {
    InsiemeOggetti& a = index.answer;
    a.posizioni.clear();
    const bool overlap = !(q.xmin > index.x0 + index.cellX * index.gw || q.ymin > index.y0 + index.cellY * index.gh ||
                           q.xmax < index.x0 || q.ymax < index.y0);
    if (overlap && !index.voci.empty()) {
        const int32_t i0 = Cell(q.xmin, index.x0, index.cellX, index.gw);
        const int32_t i1 = Cell(q.xmax, index.x0, index.cellX, index.gw);
        const int32_t j0 = Cell(q.ymin, index.y0, index.cellY, index.gh);
        const int32_t j1 = Cell(q.ymax, index.y0, index.cellY, index.gh);
        for (int32_t j = j0; j <= j1; ++j)
            for (int32_t i = i0; i <= i1; ++i) {
                const size_t c = static_cast<size_t>(j) * index.gw + i;
                for (int32_t k = index.inizio[c]; k < index.inizio[c + 1]; ++k) {
                    const int32_t p = index.voci[static_cast<size_t>(k)];
                    if (Meets(index.box[static_cast<size_t>(p - 1)], q)) a.posizioni.push_back(p);
                }
            }
    }
    for (const int32_t p : index.grandi)
        if (Meets(index.box[static_cast<size_t>(p - 1)], q)) a.posizioni.push_back(p);
    a.posizioni.insert(a.posizioni.end(), index.sempre.begin(), index.sempre.end());
    std::sort(a.posizioni.begin(), a.posizioni.end());
    a.posizioni.erase(std::unique(a.posizioni.begin(), a.posizioni.end()), a.posizioni.end());
    a.bit.assign((static_cast<size_t>(index.count) + 63) / 64, 0);
    for (const int32_t p : a.posizioni)
        a.bit[static_cast<size_t>(p - 1) / 64] |= uint64_t{1} << ((p - 1) % 64);
    index.query = q;
    index.answered = true;
}

} // namespace

int32_t InsiemeOggetti::Dopo(int32_t position) const {
    const auto at = std::upper_bound(posizioni.begin(), posizioni.end(), position);
    return at == posizioni.end() ? 0 : *at;
}

namespace {

// OggettiNelBox for every call but the same query again on an unchanged module.
[[gnu::noinline]] const InsiemeOggetti* OggettiNelBoxDaCapo(RecordModulo& module, const BoxXY& query) {
    if (module.oggetti.count < kMinOggetti) {
        ScartaIndiceOggetti(module);
        return nullptr;
    }
    IndiceOggetti* index = module.indiceOggetti;
    if (!index) {
        index = new (std::nothrow) IndiceOggetti;
        if (!index) return nullptr;
        module.indiceOggetti = index;
        Build(module, *index);
    } else if (index->tick != module.tickModifica || index->generazione != module.oggetti.generazione ||
               index->count != module.oggetti.count || index->rebuild) {
        Build(module, *index);
    } else if (index->answered && std::memcmp(&index->query, &query, sizeof query) == 0) {
        return &index->answer;
    }
    // No box to go by (as before a drawing's first repaint has worked them out): all are visited.
    if (index->sempre.size() == static_cast<size_t>(index->count)) return nullptr;
    // A box that holds every indexed object and no object left to test on its own: all are
    // visited, as without an index.
    if (index->sempre.empty() && query.xmin <= index->x0 && query.ymin <= index->y0 &&
        query.xmax >= index->x0 + index->cellX * index->gw && query.ymax >= index->y0 + index->cellY * index->gh)
        return nullptr;
    Answer(*index, query);
    return &index->answer;
}

} // namespace

const InsiemeOggetti* OggettiNelBox(RecordModulo& module, const BoxXY& query) {
    // A repaint asks again for every object it draws: the answer it was given stands while the
    // module, its table and the query stay as they were.
    const IndiceOggetti* index = module.indiceOggetti;
    if (index && index->answered && !index->rebuild && module.oggetti.count >= kMinOggetti &&
        index->tick == module.tickModifica && index->generazione == module.oggetti.generazione &&
        index->count == module.oggetti.count && std::memcmp(&index->query, &query, sizeof query) == 0)
        return &index->answer;
    return OggettiNelBoxDaCapo(module, query);
}

void NuovaRipresaIndiceOggetti(RecordModulo& module) {
    if (module.indiceOggetti && module.indiceOggetti->stale) module.indiceOggetti->rebuild = true;
}

void ScartaIndiceOggetti(RecordModulo& module) {
    delete module.indiceOggetti;
    module.indiceOggetti = nullptr;
}
