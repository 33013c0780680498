/*
 * Advances the mesh temperatures by one time step, with material values and boundary fluxes frozen
 * at its start. CalctTemp first builds a Row per element, then sweeps over the rows, corrects
 * concrete for evaporating water, and last derives each void's air temperature from its walls.
 * That order matters: the walls must see the corrected temperatures, and the new air temperature
 * serves the fluxes of the next step. ThermalStepper calls this for meshes its own faster path
 * leaves aside.
 */
#include "analysis/engine/calc/thermal_solver.h"

#include <algorithm>
#include <vector>

#include "analysis/engine/calc/surface_temperature.h"
#include "analysis/engine/calc/temperature_tables.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"

namespace {

// The row of one element in the implicit conduction step.
struct Row {
    double diagonal;
    double rhs;
    double conductance[kMeshMaxNodes];
    int32_t neighbour[kMeshMaxNodes]; // 1-based, 0 for a boundary edge
};

double Conductivity(const SezGeoRecord* sections, int32_t section, double t) {
    double value = 0;
    InterpolaConducibilita(sections[section - 1], t, value);
    return value;
}

bool ValidSection(int32_t section) {
    return section >= 1 && section <= kGeometricSections;
}

// Gas temperature and coefficients of a boundary edge.
struct Face {
    double gas;
    double hc;
    double eps;
};

} // namespace

void CalctTemp(const SezGeoRecord* sections, ElementoMesh* elements, int32_t n, TempSezione* temps,
               const double& h, const double& tHot, const double& tCold, int32_t& status,
               StepFailure* failed) {
    // Preset so that every bare return before the walls reports an inconsistent mesh; the other
    // outcomes set status explicitly.
    status = kStepMeshInconsistent;
    const RecordDOC& doc = DOC();
    const double* boundary = doc.boundaryThermal;
    const double sigma = 5.67e-8;
    std::vector<Row> rows(static_cast<size_t>(n));

    // 1. The rows, with the boundary fluxes of the start of the step.
    for (int32_t e = 0; e < n; ++e) {
        ElementoMesh& element = elements[e];
        Row& row = rows[static_cast<size_t>(e)];
        row = Row{};
        if (!ValidSection(element.sezione) || element.numNodi < 0 || element.numNodi > kMeshMaxNodes) return;
        const SezGeoRecord& own = sections[element.sezione - 1];
        const double te = element.temp;
        double lambda = 0, c = 0, rho = 0;
        InterpolaConducibilita(own, te, lambda);
        InterpolaCaloreSpecifico(own, te, c);
        InterpolaDensita(own, te, rho);
        double conductances = 0, flux = 0;
        for (int32_t m = 0; m < element.numNodi; ++m) {
            LatoMesh& edge = element.lati[m];
            const double length = edge.lunghezza, d = edge.distanza;
            const int32_t j = edge.vicino;
            if (j < 0 || j > n) return;
            if (j > 0) {
                const ElementoMesh& other = elements[j - 1];
                double back = 0;
                // The neighbour must list this element too: its matching edge gives the distance
                // on the far side. Without a match back stays 0 and the mesh is refused.
                for (int32_t k = 0; k < other.numNodi && k < kMeshMaxNodes; ++k)
                    if (other.lati[k].vicino == e + 1) {
                        back = other.lati[k].distanza;
                        break;
                    }
                if (back == 0 || !ValidSection(other.sezione)) return;
                const double lambdaJ = Conductivity(sections, other.sezione, other.temp);
                // Mean conductivity times edge length over the full centroid distance: 1.6 and 1.2
                // across an edge of 0.02 with distances 0.01 + 0.01 give 1.4. No element
                // temperature has moved yet, so both sides of the edge use the same two
                // conductivities.
                const double g = ((lambda + lambdaJ) / 2.0 * length) / (back + d);
                row.conductance[m] = g;
                row.neighbour[m] = j;
                conductances += g;
                continue;
            }
            Face face{};
            const int32_t kind = edge.tipo;
            bool cavity = false;
            if (kind == kFaceHot) {
                face = {tHot, boundary[0], boundary[1]};
            } else if (kind == kFaceCold) {
                face = {tCold, boundary[4], boundary[5]};
            } else if (kind == kFaceClosed) {
                // A closed face passes no heat, so it adds neither conductance nor flux.
                continue;
            } else if (kind == kFaceHot2) {
                face = {tHot, boundary[7], boundary[8]};
            } else if (ValidSection(kind)) {
                const SezGeoRecord& facing = sections[kind - 1];
                // The air temperature is the one left by the previous step, or the cold gas in the
                // first.
                face = {temps[kind - 1].tempAria, facing.cavityCc, facing.cavityCi};
                cavity = facing.materialKind == kSectionAir && facing.cavityCe > 0;
            } else {
                return;
            }
            // The surface temperature of the last step goes in, and the new one is kept on the
            // edge even when it did not settle.
            double q = 0, ts = edge.tempSuperficie;
            if (!CalcoloTS(q, ts, face.gas, te, face.hc, face.eps, lambda, d)) {
                edge.tempSuperficie = ts;
                status = kStepNotConverged;
                if (failed) *failed = {e, kind};
                return;
            }
            edge.tempSuperficie = ts;
            if (cavity) {
                // Runs after the edge took its new surface temperature; walls later in the order
                // still hold that of the last step.
                const double emission = sections[kind - 1].cavityCe;
                const double es = emission * sigma, kp = 0.5 * emission * emission * sigma;
                RadiazioneCavita(q, e, m, elements, n, es, kp);
            }
            flux += q * length;
        }
        const double capacity = rho * c * element.area / h;
        // Backward Euler balance: (conductances + capacity) · T = sum of conductance · neighbour T
        // + flux + capacity · te. A longer h shrinks capacity and ties the element more closely to
        // its neighbours.
        row.diagonal = conductances + capacity;
        row.rhs = flux + capacity * te;
    }

    // 2. Six Gauss-Seidel sweeps, each element seeing the values its predecessors already took in
    // this sweep; no element moves beyond a quarter of its start temperature in one step, nor
    // below the cold gas.
    std::vector<double> start(static_cast<size_t>(n));
    // Kept apart because the sweeps overwrite the temperatures while the limits refer to the start
    // values.
    for (int32_t e = 0; e < n; ++e)
        start[static_cast<size_t>(e)] = elements[e].temp;
    for (int32_t sweep = 0; sweep < 6; ++sweep) {
        for (int32_t e = 0; e < n; ++e) {
            ElementoMesh& element = elements[e];
            const Row& row = rows[static_cast<size_t>(e)];
            double sum = row.rhs;
            for (int32_t m = 0; m < element.numNodi; ++m)
                if (row.neighbour[m] > 0) sum += row.conductance[m] * elements[row.neighbour[m] - 1].temp;
            double t = sum / row.diagonal;
            const double t0 = start[static_cast<size_t>(e)];
            // For t0 = 400 the result stays between 300 and 500; the cold-gas floor is applied
            // afterwards, so it wins over the lower limit.
            t = std::min(std::max(t, 0.75 * t0), 1.25 * t0);
            element.temp = std::max(t, tCold);
        }
    }

    // 3. Free water of concrete evaporates at the evaporation temperature, holding the element
    // there until the water is gone.
    const double boiling = doc.evaporationTemperature, latent = doc.evaporationHeat;
    for (int32_t e = 0; e < n; ++e) {
        ElementoMesh& element = elements[e];
        const SezGeoRecord& own = sections[element.sezione - 1];
        const double w = element.acqua, t = element.temp;
        if (own.materialKind != kSectionConcrete || w <= 0 || t <= boiling) continue;
        double c = 0, rho = 0;
        InterpolaCaloreSpecifico(own, t, c);
        InterpolaDensita(own, t, rho);
        const double area = element.area;
        const double heat = (t - boiling) * area * c * rho;
        const double needed = w * latent * area;
        // With boiling 373, t 383, c 1000, rho 2300, latent 2.3e6 and w 40, heat is 2.3e7 per unit
        // area against 9.2e7 needed: water falls to 30 and the element returns to 373. With w 5
        // only 1.15e7 is needed, and the rest leaves it at 378.
        if (heat < needed) {
            element.acqua = w - heat / (latent * area);
            element.temp = boiling;
        } else {
            element.acqua = 0;
            element.temp = boiling + (heat - needed) / (area * c * rho);
        }
    }

    // 4-5. The walls of the internal voids and the air temperature of each void.
    double wallLength[kGeometricSections] = {}, wallHeat[kGeometricSections] = {};
    for (int32_t e = 0; e < n; ++e) {
        ElementoMesh& element = elements[e];
        if (element.bordo != kElementBoundary) continue;
        const SezGeoRecord& own = sections[element.sezione - 1];
        for (int32_t m = 0; m < element.numNodi; ++m) {
            LatoMesh& edge = element.lati[m];
            const int32_t kind = edge.tipo;
            if (!ValidSection(kind) || sections[kind - 1].materialKind != kSectionAir) continue;
            if (edge.vicino != 0) return;
            const SezGeoRecord& voidSection = sections[kind - 1];
            // The surface is solved again with the element's new temperature but the void's old
            // air, which stays the same for all walls until the loop ends.
            const double t = element.temp;
            double lambda = 0;
            InterpolaConducibilita(own, t, lambda);
            double ts = edge.tempSuperficie;
            // Copies: the routine takes references, the packed records' doubles may lie off
            // their alignment.
            const double air = temps[kind - 1].tempAria;
            const double cc = voidSection.cavityCc;
            const double ci = voidSection.cavityCi;
            const double distance = edge.distanza;
            const bool settled = CalcoloTSVuoto(ts, air, t, cc, ci, lambda, distance);
            edge.tempSuperficie = ts;
            if (!settled) {
                status = kStepNotConverged;
                if (failed) *failed = {e, kind};
                return;
            }
            wallLength[kind - 1] += edge.lunghezza;
            wallHeat[kind - 1] += edge.lunghezza * ts;
        }
    }
    // Length-weighted mean of the wall temperatures: 0.1 at 400 and 0.3 at 500 give 190 / 0.4 =
    // 475. Sections without walls get 0.
    for (int32_t s = 0; s < kGeometricSections; ++s)
        temps[s].tempAria = wallLength[s] > 0 ? wallHeat[s] / wallLength[s] : 0.0;
    status = kStepDone;
}
