// Pens, brushes, bitmaps, stock objects and the deletion of drawing objects.
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/gdi/handle_table.h"

using gdi::AddObject;
using gdi::Find;

namespace {

// Bitmaps larger than this many pixels are refused rather than allocated.
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 28;

// Relies on the dash styles being consecutive integers, so negative values fail, as do the
// user-defined styles numbered after PS_INSIDEFRAME.
bool KnownDashStyle(int32_t style) {
    return style >= PS_SOLID && style <= PS_INSIDEFRAME;
}

} // namespace

HPEN CreatePen(int32_t style, int32_t width, COLORREF colour) {
    if (!KnownDashStyle(style)) return 0;
    auto pen = std::make_shared<gdi::PenObject>();
    // Wide pens made this way are solid with round ends and joins.
    pen->style = width > 1 && style != PS_NULL ? PS_SOLID : style;
    // Negative widths collapse to 0 instead of failing the call.
    pen->width = width < 0 ? 0 : width;
    pen->colour = colour & 0xFFFFFF;
    return AddObject(std::move(pen));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) return 0;
    // The width arrives as a point, of which only x counts.
    return CreatePen(static_cast<int32_t>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

// The style word packs the dash style, under PS_STYLE_MASK, together with flag bits, so the dash
// part is masked out before checking. Custom dash arrays are refused.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
    const auto s = static_cast<int32_t>(style);
    if (!brush || !KnownDashStyle(s & PS_STYLE_MASK) || styleCount != 0 || styles != nullptr) return 0;
    const bool geometric = (s & PS_GEOMETRIC) != 0;
    if (!geometric && width != 1) return 0; // a cosmetic pen is one pixel wide
    auto pen = std::make_shared<gdi::PenObject>();
    // The whole word is stored because GetObjectType later reads the PS_GEOMETRIC bit from it.
    pen->style = s;
    // Clamping happens while the value is still unsigned: 0xFFFFFFFF becomes 32767, whereas
    // casting first would give -1.
    pen->width = static_cast<int32_t>(std::min<DWORD>(width, 32767));
    pen->colour = brush->lbStyle == BS_NULL ? 0 : brush->lbColor & 0xFFFFFF;
    // Swaps only the dash bits, so a geometric pen with a null brush draws nothing yet keeps its
    // other flags.
    if (brush->lbStyle == BS_NULL) pen->style = (s & ~PS_STYLE_MASK) | PS_NULL;
    return AddObject(std::move(pen));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto brush = std::make_shared<gdi::BrushObject>();
    brush->colour = colour & 0xFFFFFF;
    return AddObject(std::move(brush));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    auto source = Find<gdi::BitmapObject>(bitmap, OBJ_BITMAP);
    if (!source || source->image.isNull()) return 0;
    auto brush = std::make_shared<gdi::BrushObject>();
    brush->style = BS_PATTERN;
    // A deep copy, so later drawing into the bitmap or deleting it leaves the brush unchanged.
    brush->pattern = source->image.copy();
    // CreateBitmap stores even 1-bit bitmaps as 32-bit images, so the original depth has to be
    // carried separately.
    brush->monochrome = source->bitsPerPixel == 1;
    return AddObject(std::move(brush));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return 0;
    switch (brush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(brush->lbColor);
    case BS_NULL: {
        auto b = std::make_shared<gdi::BrushObject>();
        b->style = BS_NULL;
        return AddObject(std::move(b));
    }
    case BS_PATTERN:
        // For pattern brushes lbHatch carries a bitmap handle.
        return CreatePatternBrush(static_cast<HBITMAP>(brush->lbHatch));
    default:
        return 0;
    }
}

HBITMAP CreateBitmap(int32_t width, int32_t height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width <= 0 || height <= 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) return 0;
    // Widened before multiplying, since 65536 x 65536 would overflow 32 bits. 16384 x 16384 is
    // exactly the limit and passes.
    if (int64_t{width} * height > kMaxBitmapPixels) return 0;
    auto bitmap = std::make_shared<gdi::BitmapObject>();
    bitmap->bitsPerPixel = static_cast<int32_t>(bitsPerPixel);
    bitmap->image = QImage(width, height, QImage::Format_RGB32);
    if (bitmap->image.isNull()) return 0;
    // QImage leaves new pixels uninitialised, so a bitmap created without bits starts opaque
    // black.
    bitmap->image.fill(0xFF000000u);
    if (bits) {
        const auto* bytes = static_cast<const uint8_t*>(bits);
        // Rows are padded to whole 16-bit words.
        const int64_t rowBytes = ((int64_t{width} * bitsPerPixel + 15) / 16) * 2;
        for (int32_t y = 0; y < height; ++y) {
            // At 1 bit per pixel, a width of 17 gives (17 + 15) / 16 = 2 words, so rows start 4
            // bytes apart.
            const uint8_t* row = bytes + rowBytes * y;
            auto* out = reinterpret_cast<uint32_t*>(bitmap->image.scanLine(y));
            for (int32_t x = 0; x < width; ++x) {
                if (bitsPerPixel == 1) {
                    // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by
                    // 5.
                    const bool set = (row[x / 8] >> (7 - x % 8)) & 1;
                    out[x] = set ? 0xFFFFFFFFu : 0xFF000000u;
                } else {
                    uint32_t value;
                    // Copied bytewise because the caller's buffer need not be aligned for 32-bit
                    // reads.
                    std::memcpy(&value, row + 4 * x, 4);
                    // Format_RGB32 expects 0xFF in the top byte, so the caller's value there is
                    // dropped.
                    out[x] = 0xFF000000u | (value & 0xFFFFFFu);
                }
            }
        }
    }
    return AddObject(std::move(bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height) {
    // The context is only checked for existence; zero is accepted, and the result is 32-bit either
    // way.
    if (dc != 0 && !gdi::FindDc(dc)) return 0;
    return CreateBitmap(width, height, 1, 32, nullptr);
}

HGDIOBJ GetStockObject(int32_t index) {
    return index == gdi::kDefaultBitmap ? 0 : gdi::StockObject(index);
}

BOOL DeleteObject(HGDIOBJ object) {
    const DWORD kind = GetObjectType(object);
    // Kind 0 means the handle was not found; device contexts are refused here and stay in the
    // table.
    if (kind == 0 || kind == OBJ_DC || kind == OBJ_MEMDC) return 0;
    return gdi::RemoveObject(object) ? 1 : 0;
}

DWORD GetObjectType(HGDIOBJ object) {
    const gdi::GdiObject* found = gdi::PeekObject(object);
    if (!found) return 0;
    // The kind is tested first because the cast is valid only for pens. CreatePen's styles never
    // include PS_GEOMETRIC, so its pens report OBJ_PEN.
    if (found->kind == OBJ_PEN && (static_cast<const gdi::PenObject*>(found)->style & PS_GEOMETRIC) != 0)
        return OBJ_EXTPEN;
    return found->kind;
}
