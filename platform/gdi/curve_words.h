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
// colour given to OpenCurveWords.
struct CurveWords {
    uint32_t* bits = nullptr;
    ptrdiff_t origin = 0;
    ptrdiff_t stride = 0;
    uint32_t pen = 0;
    uint32_t point = 0;
};

// True, with words filled, when every pixel of the logical rectangle left..right, top..bottom
// (edges inside) may be set straight: the context draws into a 32-bit picture through the copy
// raster operation with a thin solid pen, and the rectangle lies wholly on the surface and inside
// a clip of at most one rectangle. False, with nothing changed, otherwise (the caller then draws
// through Polyline and SetPixel). The words stay valid until the next call on the context.
bool OpenCurveWords(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF point,
                    CurveWords& words);
// Reports the pixels set through OpenCurveWords's words, their box left..right, top..bottom
// (logical, edges inside), as drawn: the back buffer's changed rectangle grows by it.
void CloseCurveWords(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
