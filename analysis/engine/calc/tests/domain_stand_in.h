// A stand-in section response for the domain tests: a cloud whose shape is known by construction,
// so that the sweep, the envelope and the cuts can be checked without the material laws.
#pragma once

#include <cmath>
#include <cstring>

#include "analysis/engine/calc/domain_sweep.h"

namespace calctest {

// N runs linearly from nCompression at E0 = -0.004 through 0 to nTension at E0 = 0.04; in
// compression it lessens the more the plane is curved (so the pure-compression point is the plane
// with the least |K|); with shrinkTension the tension is scaled by x² of the base section's first
// vertex (1 at (1, 0), less once the section is turned). My = K·1000 plus a small positive offset,
// so the pure-compression point lies just below θ = π.
struct StandIn {
    static inline double nCompression = -3.0e6;
    static inline double nTension = 4.5e5;
    static inline bool shrinkTension = false;
    static inline int calls = 0;
    static inline double firstPlane[3] = {};

    static void Response(const SezioneSLU& rec, RisultatoSezione& result, const double& e0,
                         const double& ky) {
        if (calls++ == 0) std::memcpy(firstPlane, rec.Geo[0].initialStrain, sizeof firstPlane);
        const double x = shrinkTension ? rec.Geo[0].element.vertices[0][0] : 1.0;
        result = RisultatoSezione{};
        result.E0 = e0;
        result.Ky = ky;
        result.N = e0 <= 0.0 ? -e0 / 0.004 * nCompression * (1.0 - 10.0 * std::fabs(ky))
                             : e0 / 0.04 * nTension * x * x;
        result.My = ky * 1000.0 + 0.01;
        result.Mx = 0.0;
    }
};

class StandInResponse {
  public:
    StandInResponse() : previous_(SetSectionResponseRoutine(&StandIn::Response)) {
        StandIn::calls = 0;
        StandIn::shrinkTension = false;
    }
    ~StandInResponse() { SetSectionResponseRoutine(previous_); }
    StandInResponse(const StandInResponse&) = delete;
    StandInResponse& operator=(const StandInResponse&) = delete;

  private:
    SectionResponseRoutine previous_;
};

} // namespace calctest
