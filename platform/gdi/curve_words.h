// Thin solid curves set straight into the words of a raster picture. A curve of many short steps
// (the points of a small arc or circle) spends most of a polyline call on setting the call up and
// on steps of one or two pixels; where the whole curve lies in the visible part of a picture
// drawn with a thin solid copy pen, the caller may set its pixels itself, the same pixels in the
// same words that Polyline and SetPixel would set, and report them afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi_types.h"

// The words of one picture open for a curve: the logical pixel (x, y) is bits[origin + y * stride
// + x]; pen is the word a Polyline with the selected pen sets, point the word SetPixel sets in the
// colour given to OpenCurveWords. left..right, top..bottom (logical, edges inside) is the visible
// rectangle whose pixels may be set, empty when right < left or bottom < top.
struct CurveWords {
    uint32_t* bits = nullptr;
    ptrdiff_t origin = 0;
    ptrdiff_t stride = 0;
    uint32_t pen = 0;
    uint32_t point = 0;
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};

// True, with words filled, when every pixel of the logical rectangle left..right, top..bottom
// (edges inside) may be set straight: the context draws into a 32-bit picture through the copy
// raster operation with a thin solid pen, and the rectangle lies wholly on the surface and inside
// a clip of at most one rectangle. False, with nothing changed, otherwise (the caller then draws
// through Polyline and SetPixel). The words stay valid until the next call on the context.
bool OpenCurveWords(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF point,
                    CurveWords& words);
// The same words for a curve that may reach past the visible part: true, with words filled, when
// the context draws as OpenCurveWords asks, whatever the curve's rectangle; the caller then sets
// only the pixels inside words' visible rectangle, as Polyline and SetPixel would clip them.
bool OpenCurveWordsVisible(HDC dc, COLORREF point, CurveWords& words);
// Reports the pixels set through OpenCurveWords's words, their box left..right, top..bottom
// (logical, edges inside), as drawn: the back buffer's changed rectangle grows by it.
void CloseCurveWords(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);

// The walk of the thin solid line drawer, shared by the callers that set a curve's words.
// The pixels of one segment from a up to the one before b (a step to a neighbouring pixel, as
// most steps of a small curve are, sets a alone), with nothing to clip. Only its own values are
// live here, so the walk keeps them all in registers.
template <typename Store>
inline void SegmentInside(uint32_t* __restrict bits, ptrdiff_t stride, POINT a, POINT b, const Store& store) {
    const int32_t dx = b.x - a.x, dy = b.y - a.y;
    ptrdiff_t at = static_cast<ptrdiff_t>(a.y) * stride + a.x;
    // A step to a neighbouring pixel sets a alone; a step of none sets nothing.
    if (static_cast<uint32_t>(dx + 1) <= 2 && static_cast<uint32_t>(dy + 1) <= 2) {
        if ((dx | dy) != 0) store(bits[at]);
        return;
    }
    const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const int32_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    const ptrdiff_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -stride : stride;
    const ptrdiff_t majorStep = xMajor ? sx : sy, minorStep = xMajor ? sy : sx;
    // Minor offset of step i: floor((2 i minor + major - 1) / (2 major)).
    const int32_t twoMinor = 2 * minor, twoMajor = 2 * major;
    int32_t r = major - 1;
    // The step along the minor axis is taken by a mask, not a branch: its pattern along a
    // sloping line cannot be foreseen, and a wrong guess costs more than the pixel.
    for (int32_t left = major; left > 0; --left) {
        store(bits[at]);
        r += twoMinor;
        const ptrdiff_t over = -static_cast<ptrdiff_t>(r >= twoMajor);
        r -= twoMajor & static_cast<int32_t>(over);
        at += majorStep + (minorStep & over);
    }
}

// The last pixel SegmentInside sets from a towards b (a itself for a step to a neighbouring
// pixel), a and b apart.
inline POINT LastStep(POINT a, POINT b) {
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    // The minor offset of the last step (none for a step to a neighbouring pixel), in 32 bits
    // where the numerator fits them, the shorter division.
    int64_t lastQ = 0;
    if (major < 32768 && major > 1)
        lastQ = static_cast<uint32_t>(2 * (major - 1) * minor + major - 1) / static_cast<uint32_t>(2 * major);
    else if (major > 1)
        lastQ = (2 * (major - 1) * minor + major - 1) / (2 * major);
    return POINT{static_cast<int32_t>(a.x + (dx < 0 ? -1 : 1) * (xMajor ? major - 1 : lastQ)),
                 static_cast<int32_t>(a.y + (dy < 0 ? -1 : 1) * (xMajor ? lastQ : major - 1))};
}
