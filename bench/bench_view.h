// The view the drawing benchmarks draw into: a raster back buffer attached to a view record at
// one world unit per pixel (96 dpi), the size of a full HD window unless told otherwise.
#pragma once

#include <cstdint>
#include <cstring>

#include "cad/engine/database/view_record.h"
#include "platform/gdi/gdi.h"

namespace benchview {

inline constexpr int32_t kWidth = 1920;
inline constexpr int32_t kHeight = 1080;
inline constexpr double kPixel = 0.0254 / 96;

// The window record of the view-change operation 1.
struct Finestra {
    int32_t handle, technology, width, height;
    double pixelX, pixelY;
};

template <typename T> void PutAt(uint8_t* at, int32_t offset, const T& v) {
    std::memcpy(at + offset, &v, sizeof v);
}

// Gives the view record the device context dc (a back buffer of width x height pixels), that
// window, and the origin at the lower-left corner with one world unit per pixel.
inline void Attach(uint8_t* grc, HDC dc, int32_t width = kWidth, int32_t height = kHeight) {
    SetDeviceGRC(grc, dc, 0);
    const Finestra window{1, DT_RASDISPLAY, width, height, kPixel, kPixel};
    SetVistaGRC(grc, &window, 1);
    const double origin[3] = {0.0, 0.0, kPixel};
    SetVistaGRC(grc, origin, 11);
}

} // namespace benchview
