// Point tests on regions by bisection (internal to platform/gdi). A region's rectangles come in
// bands from the top (the rectangles of one band share top and bottom, bands do not overlap), so
// the rectangles that can hold a row are found in logarithmic time: a clip of many bands (a fill
// boundary, a glyph, a shaded face) costs a search per pixel, not a walk of every rectangle.
#pragma once

#include <QRegion>
#include <algorithm>
#include <cstddef>

namespace gdi {

// Index of the first rectangle whose bottom is at or below row y (count when none).
inline size_t FirstRectOfRow(const QRect* rects, size_t count, int32_t y) {
    const QRect* found = std::lower_bound(rects, rects + count, y,
                                          [](const QRect& r, int32_t row) { return r.bottom() < row; });
    return static_cast<size_t>(found - rects);
}

inline bool RegionContains(const QRegion& region, int32_t x, int32_t y) {
    const QRect* rects = region.begin();
    const auto count = static_cast<size_t>(region.rectCount());
    for (size_t i = FirstRectOfRow(rects, count, y); i < count && rects[i].top() <= y; ++i) {
        const QRect& r = rects[i];
        if (y <= r.bottom() && x >= r.left() && x <= r.right()) return true;
    }
    return false;
}

} // namespace gdi
