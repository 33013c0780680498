// Boundaries of a fill as region points, and the fill's box from them. A boundary is either a
// curve record kept inside the fill or an object of the module tied to the fill; either way its
// points are computed in its own frame with the standard counts of fills and hatching.
#pragma once

#include <cstdint>

struct MatriceRotazione;
struct OggettoEspanso;
struct RecordModulo;
struct Vettore3;

// A boundary with fewer region points than this bounds no area and is skipped.
inline constexpr int32_t kMinPuntiBordo = 3;

// Replaces buffer (an engine block or null) with one of count points and writes the region
// points of the boundary curve (a working object) in its own frame: 51 for splines, 100 for
// circle arcs and circles, 160 for ellipse arcs and ellipses, 4 for rectangles, the number of
// sides for polygons, PolilineaGetNv's count for polylines. Another type is the fatal error
// "ObjectFillToRP" and gives count 0; a side or point count that no real curve has (damaged
// data) gives count 0 without a report.
void FillBordoToRP(const OggettoEspanso& bordo, Vettore3*& buffer, int32_t& count);

// The number of boundaries: the length of the tie list when they are tied, else the stored
// boundary count.
int32_t NumeroBordiFill(const OggettoEspanso& fill);

// The region points of boundary i (1-based) in buffer as FillBordoToRP gives them, and the
// boundary's own frame. A tied boundary is fetched from the module (FillAssGetObject) and freed
// again. A boundary that gives no points has count 0; the result is false only when the fill's
// boundary list (or tie list) cannot be read at that position, so that no later one can be.
bool BordoFillToRP(RecordModulo& module, const OggettoEspanso& fill, int32_t i, Vettore3*& buffer,
                   int32_t& count, Vettore3& origin, MatriceRotazione& matrix);

// The fill's box in module coordinates, minimum x, y, z then maximum x, y, z, from every
// boundary with at least 3 region points mapped by its own frame. Without such a boundary the
// box stays at minimum 1e300 and maximum -1e300 on every axis.
void LimitiFill(RecordModulo& module, const OggettoEspanso& fill, double (&extents)[6]);
