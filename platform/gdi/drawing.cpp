// The drawing calls of device contexts: points to device pixels, then to the context's backend.
#include <QImage>
#include <algorithm>
#include <vector>

#include "platform/gdi/dc_lookup.h"
#include "platform/gdi/device_backend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/handle_table.h"

namespace {

// Device points of a call; the caller's array is used as it is when the mapping is the identity.
class DevicePoints {
  public:
    // With equal origins data_ borrows the caller's array, which must outlive this object;
    // otherwise it points into copy_. n is read only for the copy, and the callers have already
    // refused negative counts.
    DevicePoints(const gdi::DcState& s, const POINT* points, int64_t n) {
        const bool identity =
            s.viewportOrigin.x == s.windowOrigin.x && s.viewportOrigin.y == s.windowOrigin.y;
        if (identity) {
            data_ = points;
            return;
        }
        copy_.reserve(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i)
            copy_.push_back(gdi::ToDevice(s, points[i]));
        // Taken after the last push_back, since a growing vector may move its elements.
        data_ = copy_.data();
    }
    const POINT* data() const { return data_; }

  private:
    std::vector<POINT> copy_;
    const POINT* data_;
};

} // namespace

// The position is kept in logical coordinates and converted when a line is drawn, so a change of
// origin in between also moves the start of the next line.
BOOL MoveToEx(HDC dc, int32_t x, int32_t y, POINT* previous) {
    auto object = gdi::FindDcKept(dc);
    if (!object) return 0;
    if (previous) *previous = object->state.position;
    object->state.position = POINT{x, y};
    return 1;
}

BOOL LineTo(HDC dc, int32_t x, int32_t y) {
    auto object = gdi::FindDcKept(dc);
    if (!object) return 0;
    gdi::DcState& s = object->state;
    const POINT line[2] = {gdi::ToDevice(s, s.position), gdi::ToDevice(s, POINT{x, y})};
    object->backend->Polyline(s, line, 2);
    // Moved after the drawing, which starts from the old position. The backend leaves out the end
    // pixel, so a line from (0,0) to (5,0) stops at x = 4 and the next LineTo begins with pixel 5.
    s.position = POINT{x, y};
    return 1;
}

BOOL Polyline(HDC dc, const POINT* points, int32_t n) {
    auto object = gdi::FindDcKept(dc);
    if (!object || !points || n < 2) return 0;
    const DevicePoints device(object->state, points, n);
    object->backend->Polyline(object->state, device.data(), n);
    return 1;
}

// Counts are checked before anything is drawn, so one line of fewer than two points refuses the
// whole call. With counts {3, 2} the total is 5 and the second line starts at index 3. Zero lines
// succeed and draw nothing.
BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD lines) {
    auto object = gdi::FindDcKept(dc);
    if (!object || !points || !counts) return 0;
    int64_t total = 0;
    for (DWORD i = 0; i < lines; ++i) {
        if (counts[i] < 2) return 0;
        total += counts[i];
    }
    const DevicePoints device(object->state, points, total);
    const POINT* p = device.data();
    for (DWORD i = 0; i < lines; ++i) {
        object->backend->Polyline(object->state, p, static_cast<int32_t>(counts[i]));
        p += counts[i];
    }
    return 1;
}

BOOL PolyPolygon(HDC dc, const POINT* points, const int32_t* counts, int32_t rings) {
    auto object = gdi::FindDcKept(dc);
    if (!object || !points || !counts || rings < 1) return 0;
    int64_t total = 0;
    for (int32_t i = 0; i < rings; ++i) {
        if (counts[i] < 2) return 0;
        total += counts[i];
    }
    const DevicePoints device(object->state, points, total);
    // The rings go out in one call because the fill mode decides how overlapping rings fill
    // together, such as whether an inner ring becomes a hole.
    object->backend->PolyPolygon(object->state, device.data(), counts, rings);
    return 1;
}

BOOL Polygon(HDC dc, const POINT* points, int32_t n) {
    return PolyPolygon(dc, points, &n, 1);
}

COLORREF SetPixel(HDC dc, int32_t x, int32_t y, COLORREF colour) {
    auto object = gdi::FindDcKept(dc);
    if (!object) return 0xFFFFFFFF;
    const POINT d = gdi::ToDevice(object->state, POINT{x, y});
    return object->backend->SetPixel(object->state, d.x, d.y, colour);
}

BOOL SetPixelV(HDC dc, int32_t x, int32_t y, COLORREF colour) {
    // SetPixel's failure value stands for an unknown context as well as for a pixel outside the
    // surface or clip, so both give 0 here.
    return SetPixel(dc, x, y, colour) != 0xFFFFFFFF ? 1 : 0;
}

COLORREF GetPixel(HDC dc, int32_t x, int32_t y) {
    auto object = gdi::FindDcKept(dc);
    if (!object) return 0xFFFFFFFF;
    const POINT d = gdi::ToDevice(object->state, POINT{x, y});
    return object->backend->GetPixel(object->state, d.x, d.y);
}

void PrefetchRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Called for many small primitives ahead of their drawing: the picture's place comes from the
    // backend's hint, without a call.
    constexpr int32_t kMaxRows = 64;
    const gdi::DcObject* object = gdi::FindDcKept(dc);
    if (!object) return;
    const gdi::DeviceBackend::MemoryHint& hint = object->backend->memoryHint;
    if (!hint.bits) return;
    const gdi::DcState& s = object->state;
    const int32_t dx = s.viewportOrigin.x - s.windowOrigin.x, dy = s.viewportOrigin.y - s.windowOrigin.y;
    // right and bottom belong to the rectangle, hence the limits width - 1 and height - 1. A
    // rectangle wholly off the picture ends with x0 > x1 or y0 > y1.
    const int32_t x0 = std::max(left + dx, 0), x1 = std::min(right + dx, hint.width - 1);
    const int32_t y0 = std::max(top + dy, 0), y1 = std::min(bottom + dy, hint.height - 1);
    // The height is measured after clipping: rows 0 to 63 are still fetched, rows 0 to 64 are not.
    if (x0 > x1 || y0 > y1 || y1 - y0 >= kMaxRows) return;
    const unsigned char* row = hint.bits + y0 * hint.stride;
    // A narrow rectangle's ends often share their line of memory: it is asked for once (asking
    // again still takes a slot among the misses in flight).
    const auto line = [](const unsigned char* p) { return reinterpret_cast<uintptr_t>(p) >> 6; };
    for (int32_t y = y0; y <= y1; ++y, row += hint.stride) {
        // Pixels take four bytes. On a row aligned to 64 bytes, x0 = 2 and x1 = 10 lie at bytes 8
        // and 40, one line; x1 = 20 lies at byte 80 and gets its own request. Lines between the
        // two ends are not asked for.
        const unsigned char* left = row + 4 * static_cast<ptrdiff_t>(x0);
        const unsigned char* right = row + 4 * static_cast<ptrdiff_t>(x1);
        __builtin_prefetch(left, 1, 3);
        if (line(left) != line(right)) __builtin_prefetch(right, 1, 3);
    }
}

BOOL PatBlt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, DWORD rop) {
    auto object = gdi::FindDcKept(dc);
    if (!object) return 0;
    const POINT d = gdi::ToDevice(object->state, POINT{x, y});
    return object->backend->PatBlt(object->state, d.x, d.y, width, height, rop) ? 1 : 0;
}

BOOL BitBlt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sx, int32_t sy,
            DWORD rop) {
    auto object = gdi::FindDcKept(dc);
    if (!object) return 0;
    const POINT d = gdi::ToDevice(object->state, POINT{x, y});
    // Decided before the source is looked up, so an operation that needs no source works with a
    // source handle of 0.
    if (rop != SRCCOPY && rop != SRCPAINT && rop != SRCAND && rop != SRCINVERT)
        return object->backend->PatBlt(object->state, d.x, d.y, width, height, rop) ? 1 : 0;
    // This lookup may replace the kept context, but object stays usable because nothing is deleted
    // in between.
    auto from = gdi::FindDcKept(source);
    if (!from) return 0;
    const QImage* picture = from->backend->Surface(from->state);
    if (!picture) return 0;
    // The source corner goes through the source context's own origins, which may differ from the
    // destination's.
    const POINT s = gdi::ToDevice(from->state, POINT{sx, sy});
    return object->backend->BitBlt(object->state, d.x, d.y, width, height, *picture, s.x, s.y, rop) ? 1 : 0;
}
