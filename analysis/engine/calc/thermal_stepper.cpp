#include "analysis/engine/calc/thermal_stepper.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/engine/calc/surface_temperature.h"
#include "analysis/engine/calc/thermal_solver.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"

namespace {

// A 13-point table with strictly increasing temperatures, looked up from a remembered segment.
// The lookup picks the segment Interpola13 picks and evaluates the same expression.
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
    double At(double x, int32_t& segment) const {
        if (x >= t[12]) return v[12];
        if (!(x >= t[0])) return v[0];
        int32_t i = segment;
        if (i < 1 || i > 12 || !(x >= t[i - 1] && x < t[i])) {
            i = 12;
            while (!(x >= t[i - 1]))
                --i;
            segment = i;
        }
        const double lower = t[i - 1];
        double d = t[i] - lower;
        if (d <= 0) d = 1;
        const double v0 = v[i - 1];
        return v0 + (x - lower) * (v[i] - v0) / d;
    }
};

// Two doubles updated together.
using Lanes = double __attribute__((vector_size(16)));

struct SectionTables {
    FastTable conductivity, heat, density;
};

struct Neighbour {
    int32_t j;       // 0-based
    double length;   // L
    double distance; // d' + d
};

struct BoundaryEdge {
    int32_t e;
    int32_t m;
};

} // namespace

struct ThermalStepper::Data {
    const SezGeoRecord* sections;
    ElementoMesh* elements;
    int32_t n;
    bool fast = true; // false: every step goes to CalctTemp
    SectionTables tables[kGeometricSections];
    std::vector<int32_t> section; // 0-based section of each element
    std::vector<double> area;
    std::vector<int32_t> first; // neighbours of e: first[e] .. first[e + 1] - 1
    std::vector<Neighbour> neighbours;
    std::vector<BoundaryEdge> boundary; // edges without a neighbour, element by element
    std::vector<int32_t> order;         // the sweep order, wavefront by wavefront: element of each place
    std::vector<int32_t> place;         // place of each element in the sweep order
    // The sweep's own layout, by place: neighbours of place p at slots firstSlot[p] ..
    // firstSlot[p + 1] - 1 in edge order, each the place of the neighbour.
    std::vector<int32_t> firstSlot;
    std::vector<int32_t> slotPlace;
    // 1 where places p and p + 1 lie on one wavefront and have four neighbours each: the sweep
    // updates the two together.
    std::vector<uint8_t> pairs;
    std::vector<int32_t> concrete; // elements of concrete sections
    // Per step.
    std::vector<double> water; // free water of each element
    std::vector<double> temp, start, lambda, heat, density, diagonal, rhs, conductance;
    std::vector<double> sweepTemp, sweepDiagonal, sweepRhs; // by place
    std::vector<int32_t> segLambda, segHeat, segDensity;
};

ThermalStepper::ThermalStepper(const SezGeoRecord* sections, ElementoMesh* elements, int32_t n)
    : data_(std::make_unique<Data>()) {
    Data& d = *data_;
    d.sections = sections;
    d.elements = elements;
    d.n = n;
    for (int32_t s = 0; s < kGeometricSections; ++s) {
        d.tables[s].conductivity.Load(sections[s].tables[0]);
        d.tables[s].heat.Load(sections[s].tables[1]);
        d.tables[s].density.Load(sections[s].tables[2]);
    }
    d.section.resize(static_cast<size_t>(n));
    d.area.resize(static_cast<size_t>(n));
    d.first.assign(static_cast<size_t>(n) + 1, 0);
    std::vector<int32_t> level(static_cast<size_t>(n), 0);
    for (int32_t e = 0; e < n && d.fast; ++e) {
        const ElementoMesh& element = elements[e];
        const int32_t s = element.sezione - 1;
        if (s < 0 || s >= kGeometricSections || element.numNodi < 0 || element.numNodi > kMeshMaxNodes) {
            d.fast = false;
            break;
        }
        const SectionTables& own = d.tables[s];
        if (!own.conductivity.Increasing() || !own.heat.Increasing() || !own.density.Increasing())
            d.fast = false;
        d.section[static_cast<size_t>(e)] = s;
        d.area[static_cast<size_t>(e)] = element.area;
        if (sections[s].materialKind == kMaterialConcrete) d.concrete.push_back(e);
        d.first[static_cast<size_t>(e)] = static_cast<int32_t>(d.neighbours.size());
        for (int32_t m = 0; m < element.numNodi; ++m) {
            const LatoMesh& edge = element.lati[m];
            const int32_t j = edge.vicino;
            if (j < 0 || j > n) {
                d.fast = false;
                break;
            }
            const int32_t kind = edge.tipo;
            const bool wall =
                kind >= 1 && kind <= kGeometricSections && sections[kind - 1].materialKind == kMaterialAir;
            // Meshes the reference step refuses or treats apart are left to it.
            if ((j == 0 && wall && element.bordo != kElementBoundary) || (j != 0 && wall)) d.fast = false;
            if (j == 0) {
                const bool known = kind == kFaceHot || kind == kFaceCold || kind == kFaceClosed ||
                                   kind == kFaceHot2 || (kind >= 1 && kind <= kGeometricSections);
                if (!known) d.fast = false;
                d.boundary.push_back({e, m});
                continue;
            }
            const ElementoMesh& other = elements[j - 1];
            double back = 0;
            for (int32_t k = 0; k < other.numNodi && k < kMeshMaxNodes; ++k)
                if (other.lati[k].vicino == e + 1) {
                    back = other.lati[k].distanza;
                    break;
                }
            if (back == 0 || other.sezione < 1 || other.sezione > kGeometricSections) d.fast = false;
            d.neighbours.push_back({j - 1, edge.lunghezza, back + edge.distanza});
            // A neighbour earlier in the order must be updated first in every sweep.
            if (j - 1 < e)
                level[static_cast<size_t>(e)] =
                    std::max(level[static_cast<size_t>(e)], level[static_cast<size_t>(j - 1)] + 1);
        }
    }
    d.first[static_cast<size_t>(n)] = static_cast<int32_t>(d.neighbours.size());
    if (!d.fast) return;
    // Elements of one wavefront share no neighbour relation: an earlier neighbour always lies
    // on an earlier wavefront, a later one on a later wavefront.
    const size_t count = static_cast<size_t>(n);
    d.order.resize(count);
    for (int32_t e = 0; e < n; ++e)
        d.order[static_cast<size_t>(e)] = e;
    std::stable_sort(d.order.begin(), d.order.end(), [&](int32_t a, int32_t b) {
        return level[static_cast<size_t>(a)] < level[static_cast<size_t>(b)];
    });
    d.place.resize(count);
    for (size_t p = 0; p < count; ++p)
        d.place[static_cast<size_t>(d.order[p])] = static_cast<int32_t>(p);
    d.firstSlot.assign(count + 1, 0);
    d.slotPlace.reserve(d.neighbours.size());
    for (size_t p = 0; p < count; ++p) {
        const size_t e = static_cast<size_t>(d.order[p]);
        d.firstSlot[p] = static_cast<int32_t>(d.slotPlace.size());
        for (int32_t k = d.first[e]; k < d.first[e + 1]; ++k)
            d.slotPlace.push_back(d.place[static_cast<size_t>(d.neighbours[static_cast<size_t>(k)].j)]);
    }
    d.firstSlot[count] = static_cast<int32_t>(d.slotPlace.size());
    d.pairs.assign(count, 0);
    for (size_t p = 0; p + 1 < count; ++p) {
        const bool four =
            d.firstSlot[p + 1] - d.firstSlot[p] == 4 && d.firstSlot[p + 2] - d.firstSlot[p + 1] == 4;
        const bool together =
            level[static_cast<size_t>(d.order[p])] == level[static_cast<size_t>(d.order[p + 1])];
        d.pairs[p] = four && together ? 1 : 0;
    }
    d.temp.resize(count);
    d.start.resize(count);
    d.lambda.resize(count);
    d.heat.resize(count);
    d.density.resize(count);
    d.diagonal.resize(count);
    d.rhs.resize(count);
    d.conductance.resize(d.neighbours.size());
    d.sweepTemp.resize(count);
    d.water.resize(count);
    for (int32_t e = 0; e < n; ++e) {
        d.temp[static_cast<size_t>(e)] = elements[e].temp;
        d.water[static_cast<size_t>(e)] = elements[e].acqua;
    }
    d.sweepDiagonal.resize(count);
    d.sweepRhs.resize(count);
    d.segLambda.assign(count, 1);
    d.segHeat.assign(count, 1);
    d.segDensity.assign(count, 1);
}

ThermalStepper::~ThermalStepper() = default;

void ThermalStepper::Flush() {
    Data& d = *data_;
    if (!d.fast) return;
    for (int32_t e = 0; e < d.n; ++e) {
        d.elements[e].temp = d.temp[static_cast<size_t>(e)];
        d.elements[e].acqua = d.water[static_cast<size_t>(e)];
    }
}

bool ThermalStepper::Fast() const {
    return data_->fast;
}

void ThermalStepper::Step(TempSezione* temps, double h, double tHot, double tCold, int32_t& status) {
    Data& d = *data_;
    if (!d.fast) {
        CalctTemp(d.sections, d.elements, d.n, temps, h, tHot, tCold, status);
        return;
    }
    status = kStepMeshInconsistent;
    const int32_t n = d.n;
    ElementoMesh* elements = d.elements;
    const double* boundary = DOC().boundaryThermal;
    const double sigma = 5.67e-8;

    // 1. Material values once per element, then the conductances and the rows.
    for (int32_t e = 0; e < n; ++e) {
        const size_t i = static_cast<size_t>(e);
        const double t = d.temp[i];
        const SectionTables& tables = d.tables[d.section[i]];
        d.lambda[i] = tables.conductivity.At(t, d.segLambda[i]);
        d.heat[i] = tables.heat.At(t, d.segHeat[i]);
        d.density[i] = tables.density.At(t, d.segDensity[i]);
    }
    for (int32_t e = 0; e < n; ++e) {
        const size_t i = static_cast<size_t>(e);
        double conductances = 0;
        const double lambda = d.lambda[i];
        double* slot = &d.conductance[static_cast<size_t>(d.firstSlot[static_cast<size_t>(d.place[i])])];
        for (int32_t k = d.first[i]; k < d.first[i + 1]; ++k) {
            const Neighbour& neighbour = d.neighbours[static_cast<size_t>(k)];
            const double g =
                ((lambda + d.lambda[static_cast<size_t>(neighbour.j)]) / 2.0 * neighbour.length) /
                neighbour.distance;
            *slot++ = g;
            conductances += g;
        }
        d.diagonal[i] = conductances;
        d.rhs[i] = 0;
    }
    for (int32_t e = 0; e < n; ++e)
        d.start[static_cast<size_t>(d.place[static_cast<size_t>(e)])] = d.temp[static_cast<size_t>(e)];
    for (const BoundaryEdge& where : d.boundary) {
        ElementoMesh& element = elements[where.e];
        LatoMesh& edge = element.lati[where.m];
        const int32_t kind = edge.tipo;
        double gas = 0, hc = 0, eps = 0;
        bool cavity = false;
        if (kind == kFaceHot) {
            gas = tHot, hc = boundary[0], eps = boundary[1];
        } else if (kind == kFaceCold) {
            gas = tCold, hc = boundary[4], eps = boundary[5];
        } else if (kind == kFaceClosed) {
            continue;
        } else if (kind == kFaceHot2) {
            gas = tHot, hc = boundary[7], eps = boundary[8];
        } else {
            const SezGeoRecord& facing = d.sections[kind - 1];
            gas = temps[kind - 1].tempAria, hc = facing.cavityCc, eps = facing.cavityCi;
            cavity = facing.materialKind == kMaterialAir && facing.cavityCe > 0;
        }
        const size_t i = static_cast<size_t>(where.e);
        double q = 0, ts = edge.tempSuperficie;
        const bool settled = CalcoloTSFast(q, ts, gas, d.temp[i], hc, eps, d.lambda[i], edge.distanza);
        edge.tempSuperficie = ts;
        if (!settled) {
            status = kStepNotConverged;
            return;
        }
        if (cavity) {
            const double emission = d.sections[kind - 1].cavityCe;
            const double es = emission * sigma, kp = 0.5 * emission * emission * sigma;
            RadiazioneCavita(q, where.e, where.m, elements, n, es, kp);
        }
        d.rhs[i] += q * edge.lunghezza;
    }
    // The rows by place: diagonal and right-hand side.
    for (int32_t e = 0; e < n; ++e) {
        const size_t i = static_cast<size_t>(e);
        const size_t p = static_cast<size_t>(d.place[i]);
        const double capacity = d.density[i] * d.heat[i] * d.area[i] / h;
        d.sweepDiagonal[p] = d.diagonal[i] + capacity;
        d.sweepRhs[p] = d.rhs[i] + capacity * d.temp[i];
    }

    // 2. The sweeps, wavefront by wavefront, over places.
    {
        double* temp = d.sweepTemp.data();
        std::memcpy(temp, d.start.data(), static_cast<size_t>(n) * sizeof(double));
        const double* rhs = d.sweepRhs.data();
        const double* diagonal = d.sweepDiagonal.data();
        const double* start = d.start.data();
        const double* g = d.conductance.data();
        const int32_t* slot = d.slotPlace.data();
        const int32_t* firstSlot = d.firstSlot.data();
        const uint8_t* pairs = d.pairs.data();
        for (int32_t sweep = 0; sweep < 6; ++sweep) {
            for (int32_t p = 0; p < n; ++p) {
                const int32_t k0 = firstSlot[p], k1 = firstSlot[p + 1];
                if (pairs[p]) {
                    // Two places of one wavefront in the two lanes: each lane makes exactly the
                    // operations of the single update below, in the same order.
                    const int32_t m0 = k1;
                    Lanes sum = {rhs[p], rhs[p + 1]};
                    for (int32_t k = 0; k < 4; ++k) {
                        const Lanes gk = {g[k0 + k], g[m0 + k]};
                        const Lanes tk = {temp[slot[k0 + k]], temp[slot[m0 + k]]};
                        sum = sum + gk * tk;
                    }
                    Lanes t = sum / Lanes{diagonal[p], diagonal[p + 1]};
                    const Lanes t0 = {start[p], start[p + 1]};
                    const Lanes low = 0.75 * t0, high = 1.25 * t0;
                    t = t < low ? low : t;
                    t = high < t ? high : t;
                    const Lanes cold = {tCold, tCold};
                    t = t < cold ? cold : t;
                    temp[p] = t[0];
                    temp[p + 1] = t[1];
                    ++p;
                    continue;
                }
                double sum = rhs[p];
                for (int32_t k = k0; k < k1; ++k)
                    sum += g[k] * temp[slot[k]];
                double t = sum / diagonal[p];
                const double t0 = start[p];
                t = std::min(std::max(t, 0.75 * t0), 1.25 * t0);
                temp[p] = std::max(t, tCold);
            }
        }
        for (int32_t e = 0; e < n; ++e)
            d.temp[static_cast<size_t>(e)] = temp[d.place[static_cast<size_t>(e)]];
    }
    double* temp = d.temp.data();

    // 3. Free water of concrete.
    const double boiling = DOC().evaporationTemperature, latent = DOC().evaporationHeat;
    for (const int32_t e : d.concrete) {
        const size_t i = static_cast<size_t>(e);
        const double w = d.water[i], t = temp[i];
        if (w <= 0 || t <= boiling) continue;
        const SectionTables& tables = d.tables[d.section[i]];
        const double c = tables.heat.At(t, d.segHeat[i]);
        const double rho = tables.density.At(t, d.segDensity[i]);
        const double area = d.area[i];
        const double heat = (t - boiling) * area * c * rho;
        const double needed = w * latent * area;
        if (heat < needed) {
            d.water[i] = w - heat / (latent * area);
            temp[i] = boiling;
        } else {
            d.water[i] = 0;
            temp[i] = boiling + (heat - needed) / (area * c * rho);
        }
    }

    // 4-5. The walls of the voids and their air.
    double wallLength[kGeometricSections] = {}, wallHeat[kGeometricSections] = {};
    for (const BoundaryEdge& where : d.boundary) {
        ElementoMesh& element = elements[where.e];
        LatoMesh& edge = element.lati[where.m];
        const int32_t kind = edge.tipo;
        if (kind < 1 || kind > kGeometricSections || d.sections[kind - 1].materialKind != kMaterialAir)
            continue;
        const SezGeoRecord& voidSection = d.sections[kind - 1];
        const size_t i = static_cast<size_t>(where.e);
        const double t = temp[i];
        const double lambda = d.tables[d.section[i]].conductivity.At(t, d.segLambda[i]);
        double ts = edge.tempSuperficie;
        const bool settled = CalcoloTSVuotoFast(ts, temps[kind - 1].tempAria, t, voidSection.cavityCc,
                                                voidSection.cavityCi, lambda, edge.distanza);
        edge.tempSuperficie = ts;
        if (!settled) {
            status = kStepNotConverged;
            return;
        }
        wallLength[kind - 1] += edge.lunghezza;
        wallHeat[kind - 1] += edge.lunghezza * ts;
    }
    for (int32_t s = 0; s < kGeometricSections; ++s)
        temps[s].tempAria = wallLength[s] > 0 ? wallHeat[s] / wallLength[s] : 0.0;
    status = kStepDone;
}
