#include "analysis/engine/calc/thermal_stepper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "analysis/engine/calc/surface_temperature.h"
#include "analysis/engine/calc/thermal_solver.h"
#include "analysis/engine/calc/vector_targets.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"

namespace {

constexpr int32_t kTables = 3; // conductivity, specific heat, density
constexpr int32_t kLanes = 8;  // places updated together
// Slot counts whose loops are unrolled (more are looped over).
constexpr int32_t kUnrolledSlots = 8;
constexpr int64_t kSignBit = INT64_MIN;
// Temperatures beyond this are looked up one by one; within it the end segments of a table
// evaluate to their end value exactly.
constexpr double kTableReach = 1e300;
// Magnitudes under which the sweeps cannot overflow.
constexpr double kModest = 1e150;

// A 13-point table with strictly increasing temperatures. Segment 0 lies below the first
// temperature, segment i (1-12) from temperature i - 1 up to temperature i, segment 13 at the
// last temperature and above, as Interpola13 picks them.
struct FastTable {
    double t[13];
    double v[13];

    void Load(const TemperatureTable& table) {
        std::memcpy(t, table.temperature, sizeof t);
        std::memcpy(v, table.value, sizeof v);
    }
    bool Increasing() const {
        for (int i = 1; i < 13; ++i)
            if (!(t[i] > t[i - 1])) return false;
        return true;
    }
    bool WithinReach() const {
        for (const double x : t)
            if (!(std::fabs(x) < kTableReach / 4)) return false;
        return true;
    }
    // The value Interpola13 gives at x, and the segment of x (-1 outside the reach).
    double At(double x, int32_t& segment) const {
        segment = -1;
        if (x >= t[12]) {
            if (x < kTableReach) segment = 13;
            return v[12];
        }
        if (!(x >= t[0])) {
            if (x >= -kTableReach) segment = 0;
            return v[0];
        }
        int32_t i = 12;
        while (!(x >= t[i - 1]))
            --i;
        segment = i;
        const double lower = t[i - 1];
        double d = t[i] - lower;
        if (d <= 0) d = 1;
        const double v0 = v[i - 1];
        return v0 + (x - lower) * (v[i] - v0) / d;
    }
    // The terms of segment (0-13) for the vector loops (see PlaceTable).
    void Terms(int32_t segment, double& lo, double& hi, double& v0, double& dv) const {
        if (segment == 0) {
            lo = -kTableReach, hi = t[0], v0 = v[0], dv = -0.0;
        } else if (segment == 13) {
            lo = t[12], hi = kTableReach, v0 = v[12], dv = -0.0;
        } else {
            // The temperatures increase, so hi - lo is Interpola13's divisor.
            lo = t[segment - 1], hi = t[segment], v0 = v[segment - 1], dv = v[segment] - v0;
        }
    }
};

struct SectionTables {
    FastTable table[kTables];
};

// The segment each place last looked up in one table, as the terms of
// v0 + ((x - lo) · dv) / (hi - lo), which is Interpola13's expression for lo <= x < hi. Over the
// end segments (from -kTableReach, up to kTableReach) dv is -0: every x there makes the quotient
// -0, which leaves v0 as it is.
struct PlaceTable {
    double* lo;
    double* hi;
    double* v0;
    double* dv;
};

// The segments of one table as the vector loops read them by segment: entry i of lo, hi, v0 and
// dv the terms of segment i (0-13) as PlaceTable holds them, entries 14 and 15 holding no
// temperature.
struct SegmentTerms {
    alignas(64) double lo[16];
    alignas(64) double hi[16];
    alignas(64) double v0[16];
    alignas(64) double dv[16];
};
constexpr uint8_t kNoSegment = 14;

// Blocks with slots slots each, taken one after another by the same loop: one choice of loop and
// one loop end for them all, which the processor then need not guess block by block.
struct Group {
    int32_t slots;
    int32_t first;
    int32_t count;
};

// What the vector loops work on. Places come in blocks of kLanes; the slots of block b are
// firstSlot[b] .. firstSlot[b + 1] - 1, each holding kLanes lanes: the edge length and centroid
// distance of the lane's neighbour read there, and whether the lane has one there (else length
// -0 and distance 1). Slot s is read at once from place lead[s] on, lane l at lead[s] + l.
struct StepArrays {
    int32_t places;
    double* temp;
    const double* area;
    double* values[kTables];
    PlaceTable tables[kTables];
    // The same remembered segments as numbers (kNoSegment before the first lookup), with the terms
    // of table k of section s at terms[kTables * s + k], and the section of every place and
    // of every lane of each block (-1 where they differ).
    const uint8_t* segment[kTables];
    const SegmentTerms* terms;
    const int32_t* section;
    const int32_t* blockSection;
    double (*lookup)(void* owner, int32_t table, int32_t place, double x);
    void* owner;
    int32_t* missed; // room for a place of every vector
    const int32_t* firstSlot;
    const int32_t* lead;
    const double* length;
    const double* distance;
    const int64_t* keep; // -1 where the lane has a neighbour
    double* conductance;
    double* diagonal;
    double* rhs;
    double* start;
    const double* flux;
    // Groups of blocks with as many slots: blocks[first] .. blocks[first + count - 1].
    const Group* groups;
    const int32_t* blocks;
    // Every block once, for the rows: groups[0] .. groups[rowGroups - 1]. Then the updates of the
    // sweeps, groups[rowGroups] .. groups[allGroups - 1], in an order in which every update sees
    // its neighbours as the sequential sweeps leave them for it.
    int32_t rowGroups;
    int32_t allGroups;
};

// Each copy tells whether every lane of a mask is set with its own instructions where it can.
namespace base_kernels {
constexpr int32_t kWidth = 2;
#ifdef CALC_VECTOR_WIDE
#define STEPPER_ALL_SET(m) (_mm_movemask_pd(reinterpret_cast<__m128d>(m)) == 3)
#endif
#include "analysis/engine/calc/thermal_stepper_kernels.inc"
#undef STEPPER_ALL_SET
} // namespace base_kernels
#ifdef CALC_VECTOR_WIDE
CALC_VECTOR_BEGIN_AVX2
namespace avx2_kernels {
constexpr int32_t kWidth = 4;
#define STEPPER_ALL_SET(m) (_mm256_movemask_pd(reinterpret_cast<__m256d>(m)) == 15)
#include "analysis/engine/calc/thermal_stepper_kernels.inc"
#undef STEPPER_ALL_SET
} // namespace avx2_kernels
CALC_VECTOR_END
CALC_VECTOR_BEGIN_AVX512
namespace avx512_kernels {
constexpr int32_t kWidth = 8;
#define STEPPER_ALL_SET(m)                                                                                   \
    (_mm512_cmpneq_epi64_mask(reinterpret_cast<__m512i>(m), _mm512_setzero_si512()) == 0xFF)
// The entry of a 16-entry table held in two registers at each lane's index: one permute of the
// two (index bit 3 picks the register), the same instruction whichever compiler builds it.
#define STEPPER_PICK2(low, high, index)                                                                      \
    reinterpret_cast<V>(_mm512_permutex2var_pd(                                                              \
        reinterpret_cast<__m512d>(low), reinterpret_cast<__m512i>(index), reinterpret_cast<__m512d>(high)))
#include "analysis/engine/calc/thermal_stepper_kernels.inc"
#undef STEPPER_PICK2
#undef STEPPER_ALL_SET
} // namespace avx512_kernels
CALC_VECTOR_END
#endif

struct Kernels {
    bool (*materials)(const StepArrays&);
    bool (*rows)(const StepArrays&, double, bool);
    void (*sweeps)(const StepArrays&, double, bool);
    bool termsByPlace; // whether materials reads StepArrays::tables
};

Kernels KernelsFor(VectorInstructions set) {
#ifdef CALC_VECTOR_WIDE
    if (set == VectorInstructions::kAvx512)
        return {avx512_kernels::MaterialsBySegment, avx512_kernels::Rows, avx512_kernels::Sweeps, false};
    if (set == VectorInstructions::kAvx2)
        return {avx2_kernels::Materials, avx2_kernels::Rows, avx2_kernels::Sweeps, true};
#endif
    return {base_kernels::Materials, base_kernels::Rows, base_kernels::Sweeps, true};
}

// Storage starting on a cache line, so that every block of kLanes doubles fills one line: no
// vector load of a block straddles two lines.
template <typename T> struct LineAligned {
    using value_type = T;
    LineAligned() = default;
    template <typename U> explicit LineAligned(const LineAligned<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{64})); }
    void deallocate(T* p, size_t) { ::operator delete (p, std::align_val_t{64}); }
    bool operator==(const LineAligned&) const = default;
};
template <typename T> using Lines = std::vector<T, LineAligned<T>>;

struct BoundaryEdge {
    int32_t e;
    int32_t m;
    int32_t place;
};

} // namespace

struct ThermalStepper::Data {
    StepFailure failure; // of the last step that did not settle
    double failedTemperature = 0.0;
    const SezGeoRecord* sections;
    ElementoMesh* elements;
    int32_t n;
    bool fast = true; // false: every step goes to CalctTemp
    SectionTables tables[kGeometricSections];
    int32_t places = 0;                 // blocks of kLanes, wavefront by wavefront, padded
    std::vector<int32_t> place;         // place of each element
    std::vector<int32_t> section;       // 0-based section of each place
    std::vector<int32_t> blockSection;  // the section of every place of a block, or -1
    std::vector<BoundaryEdge> boundary; // edges without a neighbour, element by element
    // The boundary edges exchanging heat with a gas, with their kind, centroid distance and
    // length, and their surface temperatures; per step their balances.
    std::vector<BoundaryEdge> faces;
    std::vector<int32_t> faceKind;
    std::vector<double> faceDistance, faceLength;
    std::vector<SurfaceBalance> balances;
    std::vector<double> surface, previous, fluxes;
    std::vector<uint8_t> settled;
    // Whether the mesh's surface temperatures follow every step (edges facing a void, whose
    // walls read each other's); otherwise they are written by Flush.
    bool surfacesEveryStep = false;
    std::vector<int32_t> wet;        // places of concrete elements that may still hold water
    std::vector<BoundaryEdge> walls; // boundary edges facing a void
    std::vector<int32_t> missed;
    std::vector<int32_t> firstSlot, lead, firstBlock, blocks;
    std::vector<Group> groups;
    int32_t lag = 1;
    Lines<double> length, distance;
    Lines<int64_t> keep;
    // By place, with a block of padding beyond the last (read in line by the loops).
    Lines<double> temp, water, area, flux, diagonal, rhs, start;
    Lines<double> values[kTables];
    Lines<double> coefficients[kTables][4];
    std::vector<uint8_t> segment[kTables];
    std::vector<SegmentTerms> terms; // kTables per section
    Lines<double> conductance;
    VectorInstructions set;
    Kernels kernels;
    StepArrays arrays;

    // The value of table k at x for place p, remembering its segment for the vector loops.
    double Lookup(int32_t k, int32_t p, double x) {
        const FastTable& table = tables[section[static_cast<size_t>(p)]].table[k];
        int32_t segment = -1;
        const double value = table.At(x, segment);
        if (segment < 0) return value;
        const size_t i = static_cast<size_t>(p);
        if (PlaceTable& where = arrays.tables[k]; where.lo)
            table.Terms(segment, where.lo[i], where.hi[i], where.v0[i], where.dv[i]);
        this->segment[k][i] = static_cast<uint8_t>(segment);
        return value;
    }
    static double LookupFrom(void* owner, int32_t k, int32_t p, double x) {
        return static_cast<Data*>(owner)->Lookup(k, p, x);
    }
};

ThermalStepper::ThermalStepper(const SezGeoRecord* sections, ElementoMesh* elements, int32_t n,
                               VectorInstructions set)
    : data_(std::make_unique<Data>()) {
    Data& d = *data_;
    d.sections = sections;
    d.elements = elements;
    d.n = n;
    for (int32_t s = 0; s < kGeometricSections; ++s)
        for (int32_t k = 0; k < kTables; ++k)
            d.tables[s].table[k].Load(sections[s].tables[k]);
    std::vector<int32_t> level(static_cast<size_t>(n), 0);
    for (int32_t e = 0; e < n && d.fast; ++e) {
        const ElementoMesh& element = elements[e];
        const int32_t s = element.sezione - 1;
        if (s < 0 || s >= kGeometricSections || element.numNodi < 0 || element.numNodi > kMeshMaxNodes) {
            d.fast = false;
            break;
        }
        for (const FastTable& table : d.tables[s].table)
            if (!table.Increasing() || !table.WithinReach()) d.fast = false;
        for (int32_t m = 0; m < element.numNodi; ++m) {
            const LatoMesh& edge = element.lati[m];
            const int32_t j = edge.vicino;
            if (j < 0 || j > n) {
                d.fast = false;
                break;
            }
            const int32_t kind = edge.tipo;
            const bool wall =
                kind >= 1 && kind <= kGeometricSections && sections[kind - 1].materialKind == kSectionAir;
            // Meshes the reference step refuses or treats apart are left to it.
            if ((j == 0 && wall && element.bordo != kElementBoundary) || (j != 0 && wall)) d.fast = false;
            if (j == 0) {
                const bool known = kind == kFaceHot || kind == kFaceCold || kind == kFaceClosed ||
                                   kind == kFaceHot2 || (kind >= 1 && kind <= kGeometricSections);
                if (!known) d.fast = false;
                continue;
            }
            const ElementoMesh& other = elements[j - 1];
            if (other.sezione < 1 || other.sezione > kGeometricSections) d.fast = false;
            // A neighbour earlier in the order must be updated first in every sweep.
            if (j - 1 < e)
                level[static_cast<size_t>(e)] =
                    std::max(level[static_cast<size_t>(e)], level[static_cast<size_t>(j - 1)] + 1);
        }
    }
    if (!d.fast) return;

    // Elements of one wavefront share no neighbour relation: an earlier neighbour always lies
    // on an earlier wavefront, a later one on a later wavefront. Within a wavefront the elements
    // keep the mesh's order, in which neighbours of a run of elements mostly form runs too. Each
    // wavefront is padded to whole blocks with places no element reads, and a block of padding
    // comes first, so that every neighbour lies at least kLanes places from the start.
    const size_t count = static_cast<size_t>(n);
    std::vector<int32_t> order(count);
    for (int32_t e = 0; e < n; ++e)
        order[static_cast<size_t>(e)] = e;
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return level[static_cast<size_t>(a)] < level[static_cast<size_t>(b)];
    });
    std::vector<int32_t> element(kLanes, -1); // element of each place, -1 for padding
    d.place.assign(count, 0);
    for (size_t k = 0; k < count; ++k) {
        const int32_t e = order[k];
        if (k == 0 || level[static_cast<size_t>(e)] != level[static_cast<size_t>(order[k - 1])]) {
            while (element.size() % kLanes != 0)
                element.push_back(-1);
            d.firstBlock.push_back(static_cast<int32_t>(element.size() / kLanes));
        }
        d.place[static_cast<size_t>(e)] = static_cast<int32_t>(element.size());
        element.push_back(e);
    }
    while (element.size() % kLanes != 0)
        element.push_back(-1);
    d.firstBlock.push_back(static_cast<int32_t>(element.size() / kLanes));
    for (int32_t e = 0; e < n; ++e)
        for (int32_t m = 0; m < elements[e].numNodi; ++m)
            if (const int32_t j = elements[e].lati[m].vicino; j > 0)
                d.lag = std::max(
                    d.lag, std::abs(level[static_cast<size_t>(e)] - level[static_cast<size_t>(j - 1)]) + 1);
    d.places = static_cast<int32_t>(element.size());
    const size_t places = element.size() + kLanes;
    const int32_t anySection = n > 0 ? elements[0].sezione - 1 : 0;

    d.section.assign(places, anySection);
    d.temp.assign(places, 1.0);
    d.water.assign(places, 0.0);
    d.area.assign(places, 1.0);
    for (size_t p = 0; p < element.size(); ++p) {
        const int32_t e = element[p];
        if (e < 0) {
            d.temp[p] = n > 0 ? elements[0].temp : 1.0;
            continue;
        }
        d.section[p] = elements[e].sezione - 1;
        d.temp[p] = elements[e].temp;
        d.water[p] = elements[e].acqua;
        d.area[p] = elements[e].area;
        if (sections[d.section[p]].materialKind == kSectionConcrete && !(d.water[p] <= 0))
            d.wet.push_back(static_cast<int32_t>(p));
    }
    // Padding takes the section of the elements of its block, so that a block of one section's
    // elements reads one section's tables.
    d.blockSection.assign(places / kLanes, anySection);
    for (size_t b = 0; b < element.size() / kLanes; ++b) {
        int32_t common = -2; // no element yet
        for (size_t p = kLanes * b; p < kLanes * (b + 1); ++p)
            if (element[p] >= 0) common = common == -2 || common == d.section[p] ? d.section[p] : -1;
        if (common == -2) common = anySection;
        for (size_t p = kLanes * b; p < kLanes * (b + 1); ++p)
            if (element[p] < 0) d.section[p] = common >= 0 ? common : anySection;
        d.blockSection[b] = common;
    }
    for (int32_t e = 0; e < n; ++e)
        for (int32_t m = 0; m < elements[e].numNodi; ++m)
            if (elements[e].lati[m].vicino == 0) {
                const BoundaryEdge edge{e, m, d.place[static_cast<size_t>(e)]};
                d.boundary.push_back(edge);
                const int32_t kind = elements[e].lati[m].tipo;
                if (kind >= 1 && kind <= kGeometricSections && sections[kind - 1].materialKind == kSectionAir)
                    d.walls.push_back(edge);
            }

    // The slots of each block. Every lane meets its neighbours in its element's edge order, one
    // slot after another, and each slot reads all its lanes at once: lane l at lead + l. The slots
    // follow the neighbours of the lanes as a common supersequence (taken greedily: the place most
    // lanes read next comes next), so a lane passes the slots that do not hold its next
    // neighbour with a term -0, and a block whose lanes' neighbours do not line up takes more
    // slots rather than reading lanes one by one.
    d.firstSlot.push_back(0);
    for (int32_t b = 0; b < d.places / kLanes; ++b) {
        int32_t next[kLanes] = {};             // each lane's next edge
        auto neighbourOf = [&](int32_t lane) { // the next neighbour's place less the lane, or -1
            const int32_t e = element[static_cast<size_t>(kLanes * b + lane)];
            if (e < 0) return -1;
            int32_t& m = next[lane];
            while (m < elements[e].numNodi && elements[e].lati[m].vicino == 0)
                ++m;
            if (m == elements[e].numNodi) return -1;
            return d.place[static_cast<size_t>(elements[e].lati[m].vicino - 1)] - lane;
        };
        for (;;) {
            int32_t lead = -1, most = 0;
            for (int32_t lane = 0; lane < kLanes; ++lane) {
                const int32_t candidate = neighbourOf(lane);
                if (candidate < 0) continue;
                int32_t times = 0;
                for (int32_t other = 0; other < kLanes; ++other)
                    times += neighbourOf(other) == candidate ? 1 : 0;
                if (times > most) lead = candidate, most = times;
            }
            if (lead < 0) break;
            d.lead.push_back(lead);
            for (int32_t lane = 0; lane < kLanes; ++lane) {
                double length = -0.0, distance = 1;
                int64_t keep = 0;
                if (neighbourOf(lane) == lead) {
                    const int32_t e = element[static_cast<size_t>(kLanes * b + lane)];
                    const LatoMesh& edge = elements[e].lati[next[lane]++];
                    const ElementoMesh& other = elements[edge.vicino - 1];
                    double back = 0;
                    for (int32_t k = 0; k < other.numNodi && k < kMeshMaxNodes; ++k)
                        if (other.lati[k].vicino == e + 1) {
                            back = other.lati[k].distanza;
                            break;
                        }
                    if (back == 0) d.fast = false;
                    length = edge.lunghezza;
                    distance = back + edge.distanza;
                    keep = -1;
                }
                d.length.push_back(length);
                d.distance.push_back(distance);
                d.keep.push_back(keep);
            }
        }
        d.firstSlot.push_back(static_cast<int32_t>(d.lead.size()));
    }
    if (!d.fast) return;
    // The groups: the blocks of a set of wavefronts, ordered by their slots. Groups are taken one
    // after another, so a group may go on from one set to the next, but never over from the rows
    // into the sweeps (groups before sealed stay as they are).
    size_t sealed = 0;
    auto slotsOf = [&](int32_t b) {
        return d.firstSlot[static_cast<size_t>(b) + 1] - d.firstSlot[static_cast<size_t>(b)];
    };
    auto group = [&](const std::vector<int32_t>& wavefronts) {
        std::vector<int32_t> order;
        for (const int32_t w : wavefronts)
            for (int32_t b = d.firstBlock[static_cast<size_t>(w)];
                 b < d.firstBlock[static_cast<size_t>(w) + 1]; ++b)
                order.push_back(b);
        std::stable_sort(order.begin(), order.end(),
                         [&](int32_t x, int32_t y) { return slotsOf(x) < slotsOf(y); });
        for (const int32_t b : order) {
            const int32_t slots = slotsOf(b);
            if (d.groups.size() == sealed || d.groups.back().slots != slots)
                d.groups.push_back({slots, static_cast<int32_t>(d.blocks.size()), 0});
            ++d.groups.back().count;
            d.blocks.push_back(b);
        }
    };
    const auto waves = static_cast<int32_t>(d.firstBlock.size()) - 1;
    std::vector<int32_t> all(static_cast<size_t>(waves));
    for (int32_t w = 0; w < waves; ++w)
        all[static_cast<size_t>(w)] = w;
    group(all);
    const auto rowGroups = static_cast<int32_t>(d.groups.size());
    sealed = d.groups.size();
    // The six sweeps run overlapped, sweep s + 1 kept lag wavefronts behind sweep s: a wavefront
    // reads only wavefronts fewer than lag apart, so each element still sees its earlier
    // neighbours as this sweep left them and its later ones as the previous sweep did, and the
    // wavefronts of one time read none of each other's places.
    const int32_t times = waves + 5 * d.lag;
    for (int32_t time = 0; time < times; ++time) {
        std::vector<int32_t> wavefronts;
        for (int32_t sweep = 0; sweep < 6; ++sweep)
            if (const int32_t w = time - d.lag * sweep; w >= 0 && w < waves) wavefronts.push_back(w);
        group(wavefronts);
    }
    d.conductance.assign(d.length.size(), 0.0);
    d.flux.assign(places, 0.0);
    for (const BoundaryEdge& where : d.boundary) {
        const LatoMesh& edge = elements[where.e].lati[where.m];
        if (edge.tipo == kFaceClosed) continue;
        d.faces.push_back(where);
        // Copies: push_back takes a reference, and the packed edge's fields may lie off their
        // alignment.
        d.faceKind.push_back(int32_t{edge.tipo});
        d.faceDistance.push_back(double{edge.distanza});
        d.faceLength.push_back(double{edge.lunghezza});
        d.surface.push_back(double{edge.tempSuperficie});
        if (edge.tipo >= 1 && edge.tipo <= kGeometricSections) d.surfacesEveryStep = true;
    }
    d.balances.resize(d.faces.size());
    d.previous.resize(d.faces.size());
    d.fluxes.resize(d.faces.size());
    d.settled.resize(d.faces.size());
    d.diagonal.assign(places, 0.0);
    d.rhs.assign(places, 0.0);
    d.start.assign(places, 0.0);

    StepArrays& a = d.arrays;
    a.places = d.places;
    a.temp = d.temp.data();
    a.area = d.area.data();
    d.set = ResolveVectorInstructions(set);
    d.kernels = KernelsFor(d.set);
    for (int32_t k = 0; k < kTables; ++k) {
        d.values[k].assign(places, 1.0);
        a.values[k] = d.values[k].data();
        // Every place starts outside its remembered segment, so its first lookup finds one. (Loops
        // that read the segments by number need no terms by place, nor their memory.)
        a.tables[k] = {};
        if (!d.kernels.termsByPlace) continue;
        Lines<double>* c = d.coefficients[k];
        for (int32_t i = 0; i < 4; ++i)
            c[i].assign(places, i == 1 ? -1.0 : 1.0);
        a.tables[k] = {c[0].data(), c[1].data(), c[2].data(), c[3].data()};
    }
    d.terms.resize(kGeometricSections * kTables);
    for (int32_t s = 0; s < kGeometricSections; ++s)
        for (int32_t k = 0; k < kTables; ++k) {
            SegmentTerms& terms = d.terms[static_cast<size_t>(kTables * s + k)];
            for (int32_t i = 0; i < 16; ++i)
                if (i < kNoSegment)
                    d.tables[s].table[k].Terms(i, terms.lo[i], terms.hi[i], terms.v0[i], terms.dv[i]);
                else
                    terms.lo[i] = 1.0, terms.hi[i] = -1.0, terms.v0[i] = 1.0, terms.dv[i] = 1.0;
        }
    for (int32_t k = 0; k < kTables; ++k) {
        d.segment[k].assign(places, kNoSegment);
        a.segment[k] = d.segment[k].data();
    }
    a.terms = d.terms.data();
    a.section = d.section.data();
    a.blockSection = d.blockSection.data();
    a.lookup = &Data::LookupFrom;
    a.owner = &d;
    d.missed.assign(places, 0);
    a.missed = d.missed.data();
    a.firstSlot = d.firstSlot.data();
    a.lead = d.lead.data();
    a.groups = d.groups.data();
    a.blocks = d.blocks.data();
    a.rowGroups = rowGroups;
    a.allGroups = static_cast<int32_t>(d.groups.size());
    a.length = d.length.data();
    a.distance = d.distance.data();
    a.keep = d.keep.data();
    a.conductance = d.conductance.data();
    a.diagonal = d.diagonal.data();
    a.rhs = d.rhs.data();
    a.start = d.start.data();
    a.flux = d.flux.data();
}

ThermalStepper::~ThermalStepper() = default;

void ThermalStepper::Flush() {
    Data& d = *data_;
    if (!d.fast) return;
    for (int32_t e = 0; e < d.n; ++e) {
        const size_t p = static_cast<size_t>(d.place[static_cast<size_t>(e)]);
        d.elements[e].temp = d.temp[p];
        d.elements[e].acqua = d.water[p];
    }
    for (size_t i = 0; i < d.faces.size() && !d.surfacesEveryStep; ++i)
        d.elements[d.faces[i].e].lati[d.faces[i].m].tempSuperficie = d.surface[i];
}

bool ThermalStepper::Fast() const {
    return data_->fast;
}

StepFailure ThermalStepper::Failure() const {
    return data_->failure;
}

double ThermalStepper::FailedTemperature() const {
    return data_->failedTemperature;
}

void ThermalStepper::Step(TempSezione* temps, double h, double tHot, double tCold, int32_t& status) {
    Data& d = *data_;
    if (!d.fast) {
        StepFailure failed;
        CalctTemp(d.sections, d.elements, d.n, temps, h, tHot, tCold, status, &failed);
        if (status == kStepNotConverged && failed.element >= 0 && failed.element < d.n) {
            d.failure = failed;
            d.failedTemperature = d.elements[failed.element].temp;
        }
        return;
    }
    status = kStepMeshInconsistent;
    const int32_t n = d.n;
    ElementoMesh* elements = d.elements;
    const double* boundary = DOC().boundaryThermal;
    const double sigma = 5.67e-8;
    double* temp = d.temp.data();
    const double* lambda = d.values[0].data();

    // 1. Material values once per place at the start temperature.
    const bool conductivities = d.kernels.materials(d.arrays);
    // 2. The boundary fluxes: the surface balances solved together, then taken edge by edge in
    // the mesh's order (the radiation of a void's walls reads the surface temperatures of the
    // walls before it as this step left them, of those after it as the last step did).
    for (const BoundaryEdge& where : d.boundary)
        d.flux[static_cast<size_t>(where.place)] = 0.0; // no other place ever takes a flux
    const auto faces = static_cast<int32_t>(d.faces.size());
    if (d.surfacesEveryStep)
        for (int32_t i = 0; i < faces; ++i) {
            const BoundaryEdge& where = d.faces[static_cast<size_t>(i)];
            d.surface[static_cast<size_t>(i)] = elements[where.e].lati[where.m].tempSuperficie;
        }
    for (int32_t i = 0; i < faces; ++i) {
        const int32_t kind = d.faceKind[static_cast<size_t>(i)];
        double gas = 0, hc = 0, eps = 0;
        if (kind == kFaceHot) {
            gas = tHot, hc = boundary[0], eps = boundary[1];
        } else if (kind == kFaceCold) {
            gas = tCold, hc = boundary[4], eps = boundary[5];
        } else if (kind == kFaceHot2) {
            gas = tHot, hc = boundary[7], eps = boundary[8];
        } else {
            const SezGeoRecord& facing = d.sections[kind - 1];
            gas = temps[kind - 1].tempAria, hc = facing.cavityCc, eps = facing.cavityCi;
        }
        const size_t p = static_cast<size_t>(d.faces[static_cast<size_t>(i)].place);
        d.balances[static_cast<size_t>(i)] = {gas, temp[p],   hc,
                                              eps, lambda[p], d.faceDistance[static_cast<size_t>(i)]};
    }
    d.previous = d.surface;
    CalcoloTSMany(d.balances.data(), faces, d.surface.data(), d.fluxes.data(), d.settled.data(), d.set);
    for (int32_t i = 0; i < faces; ++i) {
        const BoundaryEdge& where = d.faces[static_cast<size_t>(i)];
        if (d.surfacesEveryStep)
            elements[where.e].lati[where.m].tempSuperficie = d.surface[static_cast<size_t>(i)];
        if (!d.settled[static_cast<size_t>(i)]) {
            // The edges after this one keep the surface temperatures of the last step.
            std::copy(d.previous.begin() + i + 1, d.previous.end(), d.surface.begin() + i + 1);
            status = kStepNotConverged;
            d.failure = {where.e, d.faceKind[static_cast<size_t>(i)]};
            d.failedTemperature = temp[static_cast<size_t>(where.place)];
            return;
        }
        double q = d.fluxes[static_cast<size_t>(i)];
        const int32_t kind = d.faceKind[static_cast<size_t>(i)];
        if (kind >= 1 && kind <= kGeometricSections) {
            const SezGeoRecord& facing = d.sections[kind - 1];
            if (facing.materialKind == kSectionAir && facing.cavityCe > 0) {
                const double emission = facing.cavityCe;
                const double es = emission * sigma, kp = 0.5 * emission * emission * sigma;
                RadiazioneCavita(q, where.e, where.m, elements, n, es, kp);
            }
        }
        d.flux[static_cast<size_t>(where.place)] += q * d.faceLength[static_cast<size_t>(i)];
    }
    // 3. The rows and the sweeps.
    const bool modest = d.kernels.rows(d.arrays, h, conductivities);
    d.kernels.sweeps(d.arrays, tCold, modest);

    // 4. Free water of concrete.
    const double boiling = DOC().evaporationTemperature, latent = DOC().evaporationHeat;
    for (const int32_t place : d.wet) {
        const size_t p = static_cast<size_t>(place);
        const double w = d.water[p], t = temp[p];
        if (w <= 0 || t <= boiling) continue;
        const double c = d.Lookup(1, place, t);
        const double rho = d.Lookup(2, place, t);
        const double area = d.area[p];
        const double heat = (t - boiling) * area * c * rho;
        const double needed = w * latent * area;
        if (heat < needed) {
            d.water[p] = w - heat / (latent * area);
            temp[p] = boiling;
        } else {
            d.water[p] = 0;
            temp[p] = boiling + (heat - needed) / (area * c * rho);
        }
    }
    std::erase_if(d.wet, [&](int32_t place) { return d.water[static_cast<size_t>(place)] <= 0; });

    // 5-6. The walls of the voids and their air.
    double wallLength[kGeometricSections] = {}, wallHeat[kGeometricSections] = {};
    for (const BoundaryEdge& where : d.walls) {
        LatoMesh& edge = elements[where.e].lati[where.m];
        const int32_t kind = edge.tipo;
        const SezGeoRecord& voidSection = d.sections[kind - 1];
        const double t = temp[where.place];
        const double lambdaWall = d.Lookup(0, where.place, t);
        double ts = edge.tempSuperficie;
        const bool settled = CalcoloTSVuotoFast(ts, temps[kind - 1].tempAria, t, voidSection.cavityCc,
                                                voidSection.cavityCi, lambdaWall, edge.distanza);
        edge.tempSuperficie = ts;
        if (!settled) {
            status = kStepNotConverged;
            d.failure = {where.e, kind};
            d.failedTemperature = t;
            return;
        }
        wallLength[kind - 1] += edge.lunghezza;
        wallHeat[kind - 1] += edge.lunghezza * ts;
    }
    for (int32_t s = 0; s < kGeometricSections; ++s)
        temps[s].tempAria = wallLength[s] > 0 ? wallHeat[s] / wallLength[s] : 0.0;
    status = kStepDone;
}
