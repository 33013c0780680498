// The words of a context's picture opened for curves set straight into them.
#include "platform/gdi/curve_words.h"

#include <algorithm>

#include "platform/gdi/dc_lookup.h"
#include "platform/gdi/device_backend.h"

namespace {

// The words in logical pixels, the device being the logical ones moved by (dx, dy).
void Logical(const gdi::DeviceBackend::DirectWords& direct, int32_t dx, int32_t dy, CurveWords& words) {
    // Subtracts in 64 bits and clamps, since an edge near the 32-bit limits moved by a large
    // offset would overflow.
    const auto logical = [](int32_t device, int32_t d) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{device} - d, INT32_MIN, INT32_MAX));
    };
    words.bits = direct.bits;
    words.stride = direct.stride;
    // With dx 10, dy 5 and stride 100 the origin is 510; logical (2, 3) then lands on word 510 +
    // 300 + 2 = 812, which is device (12, 8).
    words.origin = static_cast<ptrdiff_t>(dy) * direct.stride + dx;
    words.pen = direct.pen;
    words.point = direct.point;
    words.left = logical(direct.left, dx), words.right = logical(direct.right, dx);
    words.top = logical(direct.top, dy), words.bottom = logical(direct.bottom, dy);
}

} // namespace

bool OpenCurveWordsVisible(HDC dc, COLORREF point, CurveWords& words) {
    gdi::DcObject* object = gdi::FindDcKept(dc);
    if (!object) return false;
    const gdi::DcState& s = object->state;
    const int32_t dx = s.viewportOrigin.x - s.windowOrigin.x, dy = s.viewportOrigin.y - s.windowOrigin.y;
    gdi::DeviceBackend::DirectWords direct;
    if (!object->backend->OpenDirectWords(s, point, direct)) return false;
    Logical(direct, dx, dy, words);
    return true;
}

bool OpenCurveWords(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF point,
                    CurveWords& words) {
    // Opened into a local, so the caller's words stay untouched when the rectangle does not fit.
    // The edges are compared only after the opening succeeded, and an empty visible rectangle
    // holds no curve.
    CurveWords visible;
    if (left > right || top > bottom || !OpenCurveWordsVisible(dc, point, visible) || left < visible.left ||
        right > visible.right || top < visible.top || bottom > visible.bottom)
        return false;
    words = visible;
    return true;
}

void CloseCurveWords(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    gdi::DcObject* object = gdi::FindDcKept(dc);
    if (!object || left > right || top > bottom) return;
    const gdi::DcState& s = object->state;
    // The offset is worked out again from the current origins, so they must not change between
    // opening and closing, or the reported box would lie elsewhere than the pixels set.
    const int32_t dx = s.viewportOrigin.x - s.windowOrigin.x, dy = s.viewportOrigin.y - s.windowOrigin.y;
    object->backend->DirectWordsSet(s, left + dx, top + dy, right + dx, bottom + dy);
}
