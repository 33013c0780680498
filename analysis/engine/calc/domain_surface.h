// The closed triangulated surface of the 3-D domain in the space (Mx, My, N): the level curves,
// with the moments about the chosen reference point, resampled on evenly spaced rays so that all
// rings have matching points, capped by the points of pure compression and pure tension, with N
// scaled to the size of the moments (packets 6201 surface and 6202 scale and extents).
#pragma once

#include <cstdint>

// Reads packets 6004, 6005, 6006 (in input axes) and writes 6201 and 6202.
void Dominio3D();
// surface ← the block of L rings of f points plus two poles (points as (x, y) pairs, z the heights
// of the rings then of the poles): counts, vertices, face sizes and triangles; size its bytes.
void TriangolaDominio3D(void*& surface, const double* points, const double* z, const int32_t& f,
                        const int32_t& L, int32_t& size);
// Where the line P1 P2 crosses the line P3 P4: P1 + s (P2 - P1) = P3 + u (P4 - P3); found 0 when
// they are parallel.
void IntersezioneSegmenti(const double& x1, const double& y1, const double& x2, const double& y2,
                          const double& x3, const double& y3, const double& x4, const double& y4, double& s,
                          double& u, int32_t& found);
