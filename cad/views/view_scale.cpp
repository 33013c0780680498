/*
 * Measures the device and the view's rectangle, gathers the results in a local struct and hands
 * them to the view record in a single SetVistaGRC call.
 */
#include "cad/views/view_scale.h"

#include <algorithm>

#include "cad/engine/database/view_record.h"
#include "platform/core/pointer_ids.h"
#include "platform/gdi/gdi.h"

void SetViewDeviceScale(QWidget* view, const QRect& rect, uint8_t* grc, HDC dc, double monitorScaleH,
                        double monitorScaleV) {
    struct Window {
        int32_t handle, technology, width, height;
        double pixelWidth, pixelHeight;
    } window{};
    window.handle = view ? static_cast<int32_t>(platform::PointerId(view)) : 0;
    window.technology = GetDeviceCaps(dc, TECHNOLOGY);
    window.width = rect.width();
    window.height = rect.height();
    // A device one pixel wide would divide by zero; its single pixel spans the whole size.
    const int32_t across = std::max(1, GetDeviceCaps(dc, HORZRES) - 1);
    const int32_t down = std::max(1, GetDeviceCaps(dc, VERTRES) - 1);
    // The factor 0.001 turns millimetres into metres: 527 mm over 1920 pixels gives 0.527 / 1919,
    // about 0.000275 m per pixel at scale 1.
    window.pixelWidth = monitorScaleH * 0.001 * GetDeviceCaps(dc, HORZSIZE) / across;
    window.pixelHeight = monitorScaleV * 0.001 * GetDeviceCaps(dc, VERTSIZE) / down;
    SetVistaGRC(grc, &window, 1);
}
