// The Qt side of raster device contexts: the picture a context draws into, for the window that
// shows a view's back buffer and for tests that look at pixels. Not for engine code.
#pragma once

#include <QRect>
#include <memory>

#include "platform/gdi/gdi_types.h"

class QImage;

namespace gdi {
class DeviceBackend;

// A device context over any backend (raster, printer, metafile); memory = a memory context.
HDC CreateDcOverBackend(std::unique_ptr<DeviceBackend> backend, bool memory);
} // namespace gdi

// The back buffer of a context made by CreateRasterDC, or the bitmap selected into a memory
// context; nullptr for another handle. Valid until the context is resized, deleted or (memory
// contexts) selects another bitmap. Drawing through the context changes it in place.
QImage* RasterDCImage(HDC dc);

// The rectangle of back-buffer pixels that drawing through a CreateRasterDC context changed since
// the last call (empty when none), for the window to repaint only that part; then forgotten.
QRect TakeRasterDCDirtyRect(HDC dc);
