// The working record of the whole section at the ultimate limit state, SezioneSLU: the thirteen
// section components with their design values and a work copy of the mesh, placed in the axes the
// domain routines need. Also the rows of the domain packets (PuntoDominio) and the changes of axes
// applied to both.
#pragma once

#include <cstdint>

#include "analysis/engine/store/component_records.h"

struct ElementoMesh;

inline constexpr int32_t kSezGeoCount = 10;
inline constexpr int32_t kSezArmCount = 2;

struct SezioneSLU {
    SezGeoRecord Geo[kSezGeoCount]; // geometric sections 1-10; section 1 is the base section
    SezArmRecord Arm[kSezArmCount]; // rebar groups 1 and 2
    SezCavRecord Cav[1];            // tendon group
    ElementoMesh* Mesh;             // owned work copy of the mesh packet's elements
    int32_t NumMesh;
};

// One point of a domain: the resultant of the strain plane E0 + Kx·x + Ky·y (tension positive,
// newtons and newton metres; Mx = Σ σ·x·A, My = Σ σ·y·A).
struct PuntoDominio {
    double N;
    double Mx;
    double My;
    double E0;
    double Kx;
    double Ky;
};
static_assert(sizeof(PuntoDominio) == 48);

// The N of a domain row that has no point: a level that the boundary of one orientation does not
// reach. Such rows are never moved, and readers skip them.
inline constexpr double kDomainPointMissing = 1e100;
inline bool IsDomainPointMissing(const PuntoDominio& row) {
    return row.N == kDomainPointMissing;
}

// The mesh area of rec sized for the mesh packet (zero-filled, not copied); NumMesh its element count.
void AllocWorkSLU(SezioneSLU& rec);
void FreeWorkSLU(SezioneSLU& rec);
// Copies src into dest except dest's own Mesh block, into which src's elements are copied.
void CopiaSezioneSLU(SezioneSLU& dest, const SezioneSLU& src);

// Moves the origin to (x0, y0) and turns the axes counter-clockwise by angle (radians), points of
// every component (and their initial-strain planes) and the mesh element centroids.
void RotoTraslaSezioneSLU(SezioneSLU& rec, const double& x0, const double& y0, const double& angle);
// The same change of axes for count points (x, y) at the start of groups of stride doubles.
void RotoTraslaPunti(const double& x0, const double& y0, const double& angle, double* points,
                     const int32_t& count, const int32_t& stride);
// Moments about (dx, dy) and the plane written in axes with that origin.
void TraslaPuntiDominio(PuntoDominio* rows, const int32_t& count, const double& dx, const double& dy);
// Turns (Mx, My) and (Kx, Ky) of each row by the change of axes of angle.
void RuotaPuntiDominio(PuntoDominio* rows, const int32_t& count, const double& angle);
