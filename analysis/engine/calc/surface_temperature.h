// The temperature of an exposed surface: the balance of what the gas brings by convection and
// radiation against what conduction carries from the surface to the element's centroid, a
// quartic in the surface temperature solved by Newton's method; and the radiation the walls of
// an internal void exchange with each other.
#pragma once

#include <cstdint>

#include "analysis/engine/calc/vector_targets.h"

struct ElementoMesh;

// Newton's method gives up after this many iterations.
inline constexpr int32_t kSurfaceMaxIterations = 8;

// In: ts the starting surface temperature, tg the gas and te the element temperature (K), hc the
// convection coefficient (W/m² K), eps the emissivity, lambda the element's conductivity (W/m K),
// d the distance from its centroid to the edge (m). Out: ts the surface temperature (between tg
// and te) and q the flux into the element (W/m²). Returns false, with ts holding the last
// iterate and q unchanged, when the iteration did not settle within 8 steps.
bool CalcoloTS(double& q, double& ts, const double& tg, const double& te, const double& hc, const double& eps,
               const double& lambda, const double& d);
// The same balance for the wall of an internal void: the surface temperature only.
bool CalcoloTSVuoto(double& ts, const double& tg, const double& te, const double& hc, const double& eps,
                    const double& lambda, const double& d);

// CalcoloTS giving the same ts, q and answer bit for bit, faster: the iteration stops once its
// double iterate repeats (it can only repeat from then on), and each Newton step is evaluated in
// x87 extended precision when its error bound shows that it rounds to the same double as the
// binary128 evaluation, else in binary128.
bool CalcoloTSFast(double& q, double& ts, double tg, double te, double hc, double eps, double lambda,
                   double d);
bool CalcoloTSVuotoFast(double& ts, double tg, double te, double hc, double eps, double lambda, double d);

// The gas side and element side of one surface balance.
struct SurfaceBalance {
    double tg, te, hc, eps, lambda, d;
};
// CalcoloTSFast for count balances, several evaluated together in vector registers: their
// quartics, clamps and fluxes, and their Newton steps (in double-double arithmetic, taking the
// binary128 step wherever its error bound leaves the rounding open): ts[i] the start and then the
// surface temperature, q[i] the flux when settled[i] is 1, all bit for bit as CalcoloTS gives them.
void CalcoloTSMany(const SurfaceBalance* balances, int32_t count, double* ts, double* q, uint8_t* settled,
                   VectorInstructions set = VectorInstructions::kWidest);

// Adds to q the radiation that edge m (0-based) of element e (0-based) receives from the other
// walls of its void, less what it emits: es = e'σ and kp = 0.5 e'²σ for the void's emission
// coefficient e'.
void RadiazioneCavita(double& q, int32_t e, int32_t m, const ElementoMesh* elements, int32_t n,
                      const double& es, const double& kp);
