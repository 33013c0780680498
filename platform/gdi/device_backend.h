// The seam between a device context and what it draws on (internal to platform/gdi). The device
// context keeps the state (objects, raster operation, colours, fill mode, clip, mapping) and hands
// every drawing call, in device pixels, to its backend with that state. The raster backend draws
// into a bitmap; a printer, PDF or enhanced-metafile backend is another implementation of this
// interface, chosen when the context is made, so that no drawing routine tests what it draws on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi_objects.h"

namespace gdi {

// On and off runs of the dash styles of one-pixel pens, in pixels: the one table both backends
// draw by.
struct DashPattern {
    int32_t runs[6];
    int32_t count;
    int32_t period;
};
inline constexpr DashPattern kDash{{18, 6}, 2, 24};
inline constexpr DashPattern kDot{{3, 3}, 2, 6};
inline constexpr DashPattern kDashDot{{9, 6, 3, 6}, 4, 24};
inline constexpr DashPattern kDashDotDot{{9, 3, 3, 3, 3, 3}, 6, 24};

// The pattern of a dash style, nullptr for a solid (or unknown) one.
inline const DashPattern* PatternOf(int32_t dashStyle) {
    switch (dashStyle) {
    case PS_DASH:
        return &kDash;
    case PS_DOT:
        return &kDot;
    case PS_DASHDOT:
        return &kDashDot;
    case PS_DASHDOTDOT:
        return &kDashDotDot;
    default:
        return nullptr;
    }
}

class DeviceBackend {
  public:
    virtual ~DeviceBackend() = default;

    // Where the picture drawn into lies in memory, for PrefetchRect to ask for it without a call:
    // bits is nullptr when the backend keeps no picture of its own in memory. Only a hint, read
    // by no drawing: it may lag behind a picture that was moved, and memory is only asked for
    // through it, never read or written.
    struct MemoryHint {
        const unsigned char* bits = nullptr;
        ptrdiff_t stride = 0; // bytes per row
        int32_t width = 0, height = 0;
    };
    MemoryHint memoryHint;

    // GetDeviceCaps for this device (TECHNOLOGY, HORZRES, LOGPIXELSX, ...).
    virtual int32_t DeviceCaps(int32_t index) const = 0;

    // Connected lines through n device points with the state's pen (the last point's pixel is
    // not drawn, so the segments of a polyline meet without overlap).
    virtual void Polyline(const DcState& state, const POINT* points, int32_t n) = 0;

    // Rings of device points filled with the state's brush by its fill mode, then outlined closed
    // with its pen.
    virtual void PolyPolygon(const DcState& state, const POINT* points, const int32_t* counts,
                             int32_t rings) = 0;

    // One pixel in the given colour, through the raster operation and the clip; returns the
    // colour set, or 0xFFFFFFFF when the pixel lies outside the surface or the clip.
    virtual COLORREF SetPixel(const DcState& state, int32_t x, int32_t y, COLORREF colour) = 0;

    // The colour of a pixel, 0xFFFFFFFF (CLR_INVALID) outside the surface or the clip.
    virtual COLORREF GetPixel(const DcState& state, int32_t x, int32_t y) const = 0;

    // A rectangle of device pixels painted with the state's brush by a ternary raster operation
    // that uses no source (PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS).
    virtual bool PatBlt(const DcState& state, int32_t x, int32_t y, int32_t w, int32_t h, DWORD rop) = 0;

    // A block of pixels copied from a picture by SRCCOPY, SRCPAINT, SRCAND or SRCINVERT (and the
    // source-free operations of PatBlt).
    virtual bool BitBlt(const DcState& state, int32_t x, int32_t y, int32_t w, int32_t h,
                        const QImage& source, int32_t sx, int32_t sy, DWORD rop) = 0;

    // The picture the context draws into, for BitBlt from this context; nullptr when it has none.
    virtual const QImage* Surface(const DcState& state) const = 0;

    // The words of the picture where the pixels of the visible device rectangle left..right,
    // top..bottom (edges inside; empty when right < left or bottom < top) may be set straight as
    // Polyline with a thin solid pen and SetPixel in the colour point would set them: device pixel
    // (x, y) is bits[y * stride + x].
    struct DirectWords {
        uint32_t* bits = nullptr;
        ptrdiff_t stride = 0;
        uint32_t pen = 0, point = 0;
        int32_t left = 0, top = 0, right = -1, bottom = -1; // visible
    };
    // False when the backend keeps no such picture or the state does not allow it.
    virtual bool OpenDirectWords(const DcState&, COLORREF /*point*/, DirectWords&) { return false; }
    // The pixels of the device rectangle were set through OpenDirectWords's words.
    virtual void DirectWordsSet(const DcState&, int32_t /*left*/, int32_t /*top*/, int32_t /*right*/,
                                int32_t /*bottom*/) {}
};

// The binary raster operation of a pattern blit (PATCOPY, PATINVERT, DSTINVERT, BLACKNESS,
// WHITENESS); false for any other operation, which no backend supports.
inline bool PatternRopToRop2(DWORD rop, int32_t& rop2) {
    switch (rop) {
    case PATCOPY: rop2 = R2_COPYPEN; return true;
    case PATINVERT: rop2 = R2_XORPEN; return true;
    case DSTINVERT: rop2 = R2_NOT; return true;
    case BLACKNESS: rop2 = R2_BLACK; return true;
    case WHITENESS: rop2 = R2_WHITE; return true;
    default: return false;
    }
}

// The binary raster operation of a source blit (SRCCOPY, SRCPAINT, SRCAND, SRCINVERT); false
// for any other operation, which the backends hand on to their pattern blit.
inline bool SourceRopToRop2(DWORD rop, int32_t& rop2) {
    switch (rop) {
    case SRCCOPY: rop2 = R2_COPYPEN; return true;
    case SRCPAINT: rop2 = R2_MERGEPEN; return true;
    case SRCAND: rop2 = R2_MASKPEN; return true;
    case SRCINVERT: rop2 = R2_XORPEN; return true;
    default: return false;
    }
}

} // namespace gdi
