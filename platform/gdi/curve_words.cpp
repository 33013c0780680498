// The words of a context's picture opened for curves set straight into them.
#include "platform/gdi/curve_words.h"

#include "platform/gdi/dc_lookup.h"
#include "platform/gdi/device_backend.h"

bool OpenCurveWords(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF point,
                    CurveWords& words) {
    gdi::DcObject* object = gdi::FindDcKept(dc);
    if (!object || left > right || top > bottom) return false;
    const gdi::DcState& s = object->state;
    const int32_t dx = s.viewportOrigin.x - s.windowOrigin.x, dy = s.viewportOrigin.y - s.windowOrigin.y;
    gdi::DeviceBackend::DirectWords direct;
    if (!object->backend->OpenDirectWords(s, left + dx, top + dy, right + dx, bottom + dy, point, direct))
        return false;
    words.bits = direct.bits;
    words.stride = direct.stride;
    words.origin = static_cast<ptrdiff_t>(dy) * direct.stride + dx;
    words.pen = direct.pen;
    words.point = direct.point;
    return true;
}

void CloseCurveWords(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    gdi::DcObject* object = gdi::FindDcKept(dc);
    if (!object || left > right || top > bottom) return;
    const gdi::DcState& s = object->state;
    const int32_t dx = s.viewportOrigin.x - s.windowOrigin.x, dy = s.viewportOrigin.y - s.windowOrigin.y;
    object->backend->DirectWordsSet(s, left + dx, top + dy, right + dx, bottom + dy);
}
