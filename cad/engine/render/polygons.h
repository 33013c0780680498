// Closed areas of the renderer: polygons and poly-polygons clipped to the view box, filled and/or
// outlined by the pen state's fill mode and colours, or tested as areas against the pick box under
// the test purposes; the cells of shade fills; and two geometric helpers (a point inside a convex
// polygon, and the parts of a segment that lie inside a polygon).
#pragma once

#include <cstdint>

struct Vettore3;

// One crossing of a segment A B with a polygon: t the parameter along the segment (0 at A, 1 at
// B) and (x, y) the point. Blocks of spans are engine memory blocks, so the record has a fixed
// layout.
struct TrattoSegmento {
    double t;
    double x;
    double y;
};
static_assert(sizeof(TrattoSegmento) == 24);

// Spans a full block grows by.
inline constexpr int32_t kPassoTrattiSegmento = 25;

// Does nothing for fewer than 2 points. Fill mode (modoRiempimento) 0 never fills, 1 fills when
// the line width is not 0, 2 always fills; colour mode 4 draws outlines only.
void DrawPolygon(uint8_t* grc, const Vettore3* points, int32_t n);
// rings rings whose points are stored one after the other, counts[k] points each; holes by the
// output context's polygon fill mode (alternate unless set otherwise).
void DrawPolyPolygon(uint8_t* grc, const Vettore3* points, const int32_t* counts, int32_t rings);
// The points are world points on entry and pixel points (POINT, packed from the start of the
// array) on return under the drawing purposes; no clipping: the caller clips its cells.
void DrawPolygonShade(uint8_t* grc, Vettore3* points, int32_t n);
// flag 1 when the point is inside the convex polygon or on its edge (either orientation).
void PuntoInternoConvesso(const Vettore3* points, int32_t n, const Vettore3& point, int32_t& flag);
// Appends after the count spans already in the block the pairs (entry, exit) of the parts of the
// segment a b inside the polygon, in order along a b. spans is an engine memory block of capacity
// spans (null with capacity 0 is a valid empty block); it is replaced by a larger one when full.
void TrattiSegmentoPoligono(const Vettore3* polygon, int32_t n, const Vettore3& a, const Vettore3& b,
                            TrattoSegmento*& spans, int32_t& count, int32_t& capacity);
