// Scan conversion of polygons into pixel spans (internal to platform/gdi), shared by polygon
// filling and polygon regions so that a region and a filled polygon of the same points cover the
// same pixels. A pixel (x, y) is inside when its point (x, y) is inside the rings by the fill rule,
// with left and top edges inside and right and bottom edges outside: a rectangle (0, 0)-(10, 10)
// covers the pixels 0..9 in both directions.
#pragma once

#include <QPointF>
#include <QRegion>
#include <functional>
#include <vector>

#include "platform/gdi/point_rect.h"

namespace gdi {

// One run of pixels x0 <= x < x1 on row y.
struct Span {
    int32_t y;
    int32_t x0;
    int32_t x1;
};

using Ring = std::vector<QPointF>;

// Calls sink with the spans of the rings, row by row from the top, left to right, each span
// merged with its neighbours; winding = false uses the alternate (even-odd) rule. Rows outside
// [minY, maxY] are skipped.
void ScanRings(const std::vector<Ring>& rings, bool winding, int32_t minY, int32_t maxY,
               const std::function<void(const Span&)>& sink);

// The spans ScanRings gives for rings of whole-pixel points (counts[r] points in ring r, the
// rings one after the other in points), in the same order, put in spans (emptied first).
void ScanPointRings(const POINT* points, const int32_t* counts, int32_t rings, bool winding, int32_t minY,
                    int32_t maxY, std::vector<Span>& spans);

// The region of pixels covered by the rings.
QRegion RegionOfRings(const std::vector<Ring>& rings, bool winding);

} // namespace gdi
