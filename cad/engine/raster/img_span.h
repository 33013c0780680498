// Destination spans and smooth edges of the image warp: the destination quadrangle clipped to
// the destination rectangle and scan-converted into one span of columns per row, and the pass
// that blends the pixels just outside the slanted edges with those just inside.
#pragma once

#include <cstdint>

#include "cad/engine/raster/img_types.h"

// Working polygon. A quadrangle clipped against the four sides of a rectangle keeps at most
// eight vertices; the arrays have room for far more (each side clip at most doubles the count)
// plus the closing copy of the first vertex, so no rounding at a corner can overrun them.
inline constexpr int32_t kImgPoligonoMax = 65;
using PoligonoImg = PuntoImg[kImgPoligonoMax];

// Spans of the quadrangle inside the rectangle (x0, y0)-(x1, y1) (inclusive pixels): 1 with a
// span array of primaRiga..ultimaRiga (owned by the caller, released with ImgLiberaSpan), or 0
// when no pixel is covered or the array cannot be allocated. Every span lies inside the
// rectangle.
int32_t ImgSpanQuad(const Quadrangolo& quad, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    int32_t orientamento, SpanRiga*& span, int32_t& primaRiga, int32_t& ultimaRiga);
void ImgLiberaSpan(SpanRiga* span);

// Clips the polygon (count vertices) to the rectangle in place; count 0 means nothing is left.
void ImgClipPoligonoRett(PoligonoImg& poligono, PoligonoImg& appoggio, int32_t& conta, double x0, double y0,
                         double x1, double y1);

// One side clip each: keep y >= limite, y <= limite, x >= limite, x <= limite. estremo is the
// polygon's extreme coordinate on that side; a side the polygon does not cross only copies.
void ImgClipYMin(PoligonoImg& in, PoligonoImg& out, int32_t& conta, double estremo, double limite);
void ImgClipYMax(PoligonoImg& in, PoligonoImg& out, int32_t& conta, double estremo, double limite);
void ImgClipXMin(PoligonoImg& in, PoligonoImg& out, int32_t& conta, double estremo, double limite);
void ImgClipXMax(PoligonoImg& in, PoligonoImg& out, int32_t& conta, double estremo, double limite);

// Fills the spans of a convex polygon, entry k for row ceil(min y) + k; numeroSpan is the number
// of entries the array holds (rows beyond it are not written).
void ImgSpanPoligono(const PoligonoImg& poligono, int32_t conta, int32_t orientamento, SpanRiga* span,
                     int32_t numeroSpan);

// Blends the pixels just outside the slanted edges of the quadrangle (clipped to the rectangle)
// with the pixels just inside. The destination is the base pointer, or the plane array of a
// planar layout.
void ImgBordiMorbidi(void* destinazione, int32_t passo, CodiceCanali codice, const Quadrangolo& quad,
                     int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t orientamento);

// Every channel of pixel 1 becomes peso1 * pixel 1 + peso2 * pixel 2.
void ImgMiscelaPixel(void* destinazione, int32_t passo, CodiceCanali codice, int32_t colonna1, int32_t riga1,
                     int32_t colonna2, int32_t riga2, double peso1, double peso2);
