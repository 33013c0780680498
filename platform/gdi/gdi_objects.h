// The objects behind the 32-bit handles of the device-context layer (internal to platform/gdi):
// pens, brushes, bitmaps, regions, fonts and device contexts, and the state a device context
// carries between calls. Objects are shared: a device context keeps what it has selected alive
// even after the handle was deleted.
#pragma once

#include <QImage>
#include <QRegion>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/font_records.h"
#include "platform/gdi/gdi_types.h"

namespace gdi {

class DeviceBackend;
struct RealizedFont;

struct GdiObject {
    explicit GdiObject(DWORD kind) : kind(kind) {}
    virtual ~GdiObject() = default;
    DWORD kind; // OBJ_PEN, OBJ_BRUSH, ...
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(OBJ_PEN) {}
    int32_t style = PS_SOLID; // full style word: dash style, end cap, join, geometric flag
    int32_t width = 0;        // device pixels; 0 and 1 are one pixel wide (cosmetic)
    COLORREF colour = 0;
    int32_t DashStyle() const { return style & PS_STYLE_MASK; }
    // A pen drawn one pixel wide by the line rasterizer, dash styles included.
    bool Thin() const { return width <= 1 && (style & PS_GEOMETRIC) == 0; }
};

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(OBJ_BITMAP) {}
    QImage image; // Format_RGB32; a one-bit bitmap holds black (bit 0) and white (bit 1)
    int32_t bitsPerPixel = 32;
};

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF colour = 0;
    QImage pattern;          // BS_PATTERN: 8 x 8 tile, Format_RGB32
    bool monochrome = false; // a one-bit pattern: bit 0 paints the text colour, bit 1 the background
};

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(OBJ_REGION) {}
    QRegion region; // device pixels
};

struct FontObject : GdiObject {
    FontObject() : GdiObject(OBJ_FONT) {}
    LOGFONTA logFont{};
    std::shared_ptr<RealizedFont> realized; // the face file and size, found on first use
};

// Everything a device context carries between calls; SaveDC pushes a copy of it.
struct DcState {
    HPEN penHandle = 0;
    std::shared_ptr<PenObject> pen;
    HBRUSH brushHandle = 0;
    std::shared_ptr<BrushObject> brush;
    HFONT fontHandle = 0;
    std::shared_ptr<FontObject> font;
    HBITMAP bitmapHandle = 0; // memory contexts: the bitmap drawn into
    std::shared_ptr<BitmapObject> bitmap;
    int32_t rop2 = R2_COPYPEN;
    int32_t bkMode = OPAQUE;
    COLORREF bkColour = RGB(255, 255, 255);
    COLORREF textColour = RGB(0, 0, 0);
    int32_t polyFillMode = ALTERNATE;
    std::optional<QRegion> clip; // device pixels; none = the whole surface
    POINT position{0, 0};        // current position of MoveToEx/LineTo, logical
    POINT viewportOrigin{0, 0};  // logical (x, y) -> device (x - window + viewport)
    POINT windowOrigin{0, 0};
};

// A logical point in device pixels by the origins of a state.
inline POINT ToDevice(const DcState& s, POINT p) {
    return POINT{p.x - s.windowOrigin.x + s.viewportOrigin.x, p.y - s.windowOrigin.y + s.viewportOrigin.y};
}

struct DcObject : GdiObject {
    DcObject(std::unique_ptr<DeviceBackend> backend, bool memory);
    ~DcObject() override;
    std::unique_ptr<DeviceBackend> backend;
    bool memory;
    DcState state;
    std::vector<DcState> saved; // SaveDC stack; state number k is saved[k - 1]
};

} // namespace gdi
