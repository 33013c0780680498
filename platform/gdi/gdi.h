// Device contexts and drawing objects: the drawing interface of the platform, with the names and
// results the drawing code expects of it. Coordinates are logical units, which equal device pixels
// shifted by the viewport and window origins; regions and clips are in device pixels. Thin pens
// (width 0 or 1) draw one-pixel lines without antialiasing and leave out the last pixel of a line,
// so that every pixel of a primitive is touched once and an XOR drawing repeated restores the
// picture exactly. Everything runs on the user-interface thread.
#pragma once

#include "platform/gdi/gdi_types.h"

// --- Device contexts -------------------------------------------------------------------------

// A context over a new width x height back buffer (white, 32 bits) at the given dots per inch;
// 0 when the size is not positive. Its device technology is DT_RASDISPLAY.
HDC CreateRasterDC(int32_t width, int32_t height, int32_t dpi = 96);
// Gives a back-buffer context a new size (contents kept where they overlap, new pixels white);
// its state (objects, raster operation, clip) stays. 0 for another context or a bad size.
BOOL ResizeRasterDC(HDC dc, int32_t width, int32_t height);
// A memory context like dc (or like the screen when dc is 0) that draws into the bitmap selected
// into it; it starts with a 1 x 1 one-bit bitmap.
HDC CreateCompatibleDC(HDC dc);
// A context that records its drawing as an enhanced metafile at path (created, or emptied, now):
// device pixels and capabilities of the reference context (of a 96-dpi screen when 0), frame in
// 0.01 mm (nullptr: the bounds of what is drawn). Its device technology is DT_METAFILE. 0 when
// the file cannot be created.
HDC CreateEnhMetaFileDC(HDC reference, const char* path, const RECT* frame);
// Writes the metafile and ends the context (ended in any case); 0 when the file could not be
// written or dc is not a metafile context.
BOOL CloseEnhMetaFileDC(HDC dc);
// Ends a context; what it has selected is released with it. 0 for an unknown handle.
BOOL DeleteDC(HDC dc);
// TECHNOLOGY, HORZRES, VERTRES (pixels), HORZSIZE, VERTSIZE (millimetres), LOGPIXELSX/Y, BITSPIXEL.
int32_t GetDeviceCaps(HDC dc, int32_t index);

// Selects a pen, brush, font or bitmap (bitmaps into memory contexts only) and returns the one of
// the same kind selected before, 0 on failure. A region is made the clip region (a copy) and the
// result is the region kind, as SelectClipRgn.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// A pen and then a brush (0: none) selected as two SelectObject calls would select them, in one
// call: for a live pen and a live brush (or none) returns 1 and what each call would have
// returned (0 when dc is not a context); when either handle is not live, returns 0 and selects
// nothing.
BOOL SelectPenAndBrush(HDC dc, HGDIOBJ pen, HGDIOBJ brush, HGDIOBJ* previousPen, HGDIOBJ* previousBrush);
// The handle of the selected object of a kind (OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP).
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);

// Pushes the whole state; returns its number (1 for the first), 0 on failure.
int32_t SaveDC(HDC dc);
// Restores saved state number n (n > 0), or the n-th latest (n < 0); the states saved after it
// are discarded. Nonzero on success.
BOOL RestoreDC(HDC dc, int32_t n);

// Binary raster operation of pens and brushes (R2_*); each returns the previous value, 0 on failure.
int32_t SetROP2(HDC dc, int32_t rop);
int32_t GetROP2(HDC dc);
// TRANSPARENT or OPAQUE: whether the gaps of dashed thin pens are painted in the background colour.
int32_t SetBkMode(HDC dc, int32_t mode);
int32_t GetBkMode(HDC dc);
// Background colour (dash gaps, bit 1 of one-bit pattern brushes); returns the previous one.
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
// Text colour (bit 0 of one-bit pattern brushes); returns the previous one.
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
// ALTERNATE (even-odd) or WINDING (non-zero) rule of Polygon and PolyPolygon.
int32_t SetPolyFillMode(HDC dc, int32_t mode);
int32_t GetPolyFillMode(HDC dc);

// Origins of the logical-to-device mapping: device = logical - window origin + viewport origin.
BOOL SetViewportOrgEx(HDC dc, int32_t x, int32_t y, POINT* previous);
BOOL SetWindowOrgEx(HDC dc, int32_t x, int32_t y, POINT* previous);
// Converts n points in place between logical and device units.
BOOL LPtoDP(HDC dc, POINT* points, int32_t n);
BOOL DPtoLP(HDC dc, POINT* points, int32_t n);

// --- Pens, brushes, bitmaps ------------------------------------------------------------------

// A pen of a dash style (PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL,
// PS_INSIDEFRAME), width in device pixels (0 = one pixel) and colour. Wider pens are solid with
// round ends and joins. 0 for an unknown style.
HPEN CreatePen(int32_t style, int32_t width, COLORREF colour);
HPEN CreatePenIndirect(const LOGPEN* pen);
// A pen by a full style word (PS_GEOMETRIC with PS_ENDCAP_* and PS_JOIN_*, or PS_COSMETIC) and a
// solid brush for its colour; user dash styles are not supported (0).
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF colour);
// A brush that tiles a bitmap from device pixel (0, 0); the brush keeps its own copy (the bitmap
// may be deleted at once). A one-bit bitmap paints the text colour for bit 0, the background
// colour for bit 1.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
// BS_SOLID, BS_NULL, or BS_PATTERN with the bitmap handle in lbHatch.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// A bitmap of one plane with 1 or 32 bits per pixel; bits (may be null: zero) holds rows from the
// top, each padded to a multiple of 2 bytes; a 32-bit pixel is 0x00RRGGBB.
HBITMAP CreateBitmap(int32_t width, int32_t height, UINT planes, UINT bitsPerPixel, const void* bits);
// A 32-bit bitmap for drawing into through a memory context, black.
HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height);

// A stock pen, brush or font (never deleted).
HGDIOBJ GetStockObject(int32_t index);
// Deletes a pen, brush, font, bitmap or region; a context that has it selected keeps using it
// until it selects another. 0 for an unknown handle or a stock object.
BOOL DeleteObject(HGDIOBJ object);
// OBJ_PEN, OBJ_BRUSH, OBJ_DC, OBJ_MEMDC, OBJ_FONT, OBJ_BITMAP, OBJ_REGION; 0 for no live object.
DWORD GetObjectType(HGDIOBJ object);

// --- Regions and clipping (device pixels) ----------------------------------------------------

// Right and bottom edges are outside.
HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
// The pixels a polygon of n points (n >= 2) covers by ALTERNATE or WINDING, as Polygon fills them
// (rows -65536 ... 65535 only).
HRGN CreatePolygonRgn(const POINT* points, int32_t n, int32_t mode);
// The same for rings of counts[0], counts[1], ... points taken together.
HRGN CreatePolyPolygonRgn(const POINT* points, const int32_t* counts, int32_t rings, int32_t mode);
// destination = a combined with b by RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, or a copy of a
// (RGN_COPY); returns the region kind, RGN_ERROR on failure.
int32_t CombineRgn(HRGN destination, HRGN a, HRGN b, int32_t mode);
BOOL PtInRegion(HRGN region, int32_t x, int32_t y);
// The bounding box of a region; returns the region kind.
int32_t GetRgnBox(HRGN region, RECT* box);
// Makes a copy of the region the clip region; a null region removes the clip. Returns the kind of
// the new clip region (SIMPLEREGION for no clip), RGN_ERROR on failure.
int32_t SelectClipRgn(HDC dc, HRGN region);
// Combines the clip region with a region (no clip counts as the whole surface); RGN_COPY with a
// null region removes the clip.
int32_t ExtSelectClipRgn(HDC dc, HRGN region, int32_t mode);
// The bounding box of the visible part of the surface in logical units; returns the region kind.
int32_t GetClipBox(HDC dc, RECT* box);
// Nonzero when the logical point lies on the surface and inside the clip.
BOOL PtVisible(HDC dc, int32_t x, int32_t y);

// --- Drawing ---------------------------------------------------------------------------------

BOOL MoveToEx(HDC dc, int32_t x, int32_t y, POINT* previous);
// A line from the current position to (x, y), which becomes the current position.
BOOL LineTo(HDC dc, int32_t x, int32_t y);
// Connected lines through n >= 2 points with the selected pen.
BOOL Polyline(HDC dc, const POINT* points, int32_t n);
// Several polylines of counts[i] points each.
BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD lines);
// A closed polygon of n >= 2 points filled with the selected brush by the fill mode and outlined
// with the selected pen.
BOOL Polygon(HDC dc, const POINT* points, int32_t n);
// Several closed rings filled together by the fill mode (holes by ALTERNATE), each outlined.
BOOL PolyPolygon(HDC dc, const POINT* points, const int32_t* counts, int32_t rings);
// Sets one pixel through the raster operation, like a pen (an XOR pixel drawn twice vanishes as XOR
// lines do); returns the colour given, 0xFFFFFFFF when the pixel is clipped.
COLORREF SetPixel(HDC dc, int32_t x, int32_t y, COLORREF colour);
BOOL SetPixelV(HDC dc, int32_t x, int32_t y, COLORREF colour);
// The colour of a pixel, 0xFFFFFFFF outside the surface or the clip.
COLORREF GetPixel(HDC dc, int32_t x, int32_t y);
// A hint before drawing a small primitive: the memory of the picture under the logical rectangle
// left..right, top..bottom (edges inside) is asked for ahead of the drawing. Nothing is drawn or
// changed; contexts other than back buffers, and rectangles over 64 rows, are left alone. Cheap
// enough to be called for every small primitive, a few primitives ahead of its drawing.
void PrefetchRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Paints a rectangle with the selected brush by PATCOPY, PATINVERT, DSTINVERT, BLACKNESS or WHITENESS.
BOOL PatBlt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, DWORD rop);
// Copies a block from another context's surface by SRCCOPY, SRCPAINT, SRCAND or SRCINVERT.
BOOL BitBlt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sx, int32_t sy,
            DWORD rop);
