#include "cad/engine/render/picture_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/raster/dib.h"
#include "cad/engine/raster/img_warp.h"
#include "cad/engine/raster/jpeg_decode.h"
#include "cad/engine/raster/tiff_decode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/services/window_message.h"
#include "platform/core/cfile.h"
#include "platform/core/memory.h"
#include "platform/core/pointer_ids.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_metafile.h"

namespace {

// The colour table entry of a palette pixel as B, G, R.
struct Tabella {
    const uint8_t* entries = nullptr;
    int64_t count = 0;
    int64_t step = 4; // 4 after a 40-byte header, 3 after a core header
};

// A stored or decoded picture brought to 32-bit pixels (B, G, R, 255), rows in stored order.
struct Sorgente {
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
};

// The header of a DIB block as width, height, bit count and colour table; false for headers the
// painter does not draw (compressed, top-down or of another bit count).
bool LeggiIntestazione(const ImmagineDIB* dib, int64_t blockSize, int64_t& width, int64_t& height,
                       int32_t& bits, Tabella& table) {
    if (blockSize < 12) return false;
    uint32_t headerSize;
    std::memcpy(&headerSize, dib, 4);
    if (headerSize > blockSize) return false;
    const auto* base = reinterpret_cast<const uint8_t*>(dib);
    int64_t colours = 0;
    if (headerSize == 12) {
        DIBCoreHeader core;
        std::memcpy(&core, dib, sizeof core);
        width = core.width, height = core.height, bits = core.bitCount;
        table.step = 3;
    } else {
        if (headerSize < kDIBInfoHeaderSize || blockSize < kDIBInfoHeaderSize) return false;
        ImmagineDIB info;
        std::memcpy(&info, dib, sizeof info);
        if (info.compression != 0) return false;
        width = info.width, height = info.height, bits = info.bitCount;
        colours = info.colorsUsed;
        table.step = 4;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    if (bits <= 8) {
        const int64_t most = int64_t{1} << bits;
        table.count = colours > 0 ? std::min(colours, most) : most;
        table.entries = base + headerSize;
    }
    return width >= 1 && height >= 1 && width * height <= kMaxPixelImmagine;
}

// Converts the rows of a DIB block into 32-bit pixels; false when the block's rows do not fit.
bool DaDIB(const ImmagineDIB* dib, int64_t blockSize, Sorgente& out) {
    int64_t width = 0, height = 0;
    int32_t bits = 0;
    Tabella table;
    if (!LeggiIntestazione(dib, blockSize, width, height, bits, table)) return false;
    const uint8_t* rows = DIBGetBits(dib, blockSize);
    if (!rows) return false;
    if (table.entries && table.entries + table.count * table.step > rows) return false;
    const int64_t step = DIBRowSize(width, bits);
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.pixels.assign(static_cast<size_t>(width * height * 4), 0);
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = rows + y * step;
        uint8_t* to = out.pixels.data() + y * width * 4;
        for (int64_t x = 0; x < width; ++x, to += 4) {
            if (bits >= 24) {
                const uint8_t* p = row + x * (bits / 8);
                to[0] = p[0], to[1] = p[1], to[2] = p[2];
            } else {
                const int64_t bit = x * bits;
                const int32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
                // An index beyond the table shows black rather than reading past it.
                if (index < table.count) {
                    const uint8_t* e = table.entries + index * table.step;
                    to[0] = e[0], to[1] = e[1], to[2] = e[2];
                }
            }
            to[3] = 255;
        }
    }
    return true;
}

// The long side of the bitmap a metafile is played into when the size it shows at is unknown,
// and the longest side it is ever played at.
constexpr int32_t kLatoMetafile = 1000;
constexpr int32_t kLatoMetafileMassimo = 4000;

// The size of a metafile's bounds in device pixels: the bounds hold their right and bottom
// pixels, where the last column and row of the drawing lie.
int64_t BoundsWidth(const ENHMETAHEADER& header) {
    return int64_t{header.rclBounds.right} - header.rclBounds.left + 1;
}
int64_t BoundsHeight(const ENHMETAHEADER& header) {
    return int64_t{header.rclBounds.bottom} - header.rclBounds.top + 1;
}

// Plays an enhanced metafile over the background colour into a bitmap of the size it shows at
// (shown; its long side at most 4000 pixels), so that its thinnest lines stay whole; without that
// size, into one of at most 1000 x 1000 pixels in the proportions of its bounds. Rows are kept
// bottom first, as a DIB stores them.
bool DaMetafile(const uint8_t* bytes, int64_t count, COLORREF background, const SIZEL& shown, Sorgente& out) {
    if (count <= 0 || count > std::numeric_limits<int32_t>::max()) return false;
    const HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(count), bytes);
    if (!metafile) return false;
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(metafile, sizeof header, &header);
    const int64_t w = BoundsWidth(header);
    const int64_t h = BoundsHeight(header);
    bool ok = false;
    if (w > 0 && h > 0) {
        int64_t width = w > h ? kLatoMetafile : w * kLatoMetafile / h;
        int64_t height = w > h ? h * kLatoMetafile / w : kLatoMetafile;
        if (shown.cx > 0 && shown.cy > 0) {
            const int64_t cx = shown.cx, cy = shown.cy, longest = std::max(cx, cy);
            width = longest <= kLatoMetafileMassimo ? cx : cx * kLatoMetafileMassimo / longest;
            height = longest <= kLatoMetafileMassimo ? cy : cy * kLatoMetafileMassimo / longest;
            width = std::max<int64_t>(width, 1), height = std::max<int64_t>(height, 1);
        }
        const HDC memory = width > 0 && height > 0 ? CreateCompatibleDC(0) : 0;
        const HBITMAP bitmap =
            memory ? CreateCompatibleBitmap(memory, static_cast<int32_t>(width), static_cast<int32_t>(height))
                   : 0;
        if (bitmap) {
            const HGDIOBJ previous = SelectObject(memory, bitmap);
            const HBRUSH brush = CreateSolidBrush(background);
            const HGDIOBJ previousBrush = SelectObject(memory, brush);
            PatBlt(memory, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height), PATCOPY);
            SelectObject(memory, previousBrush);
            DeleteObject(brush);
            SetBkColor(memory, background);
            // The bounds, the part that holds the drawing, fill the bitmap: the metafile's frame
            // may be far wider (a whole window written out). Their first and last pixels go to
            // the bitmap's, so the lines along the drawing's edges stay whole at any size.
            const RECT all{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
            PlayEnhMetaFileBounds(memory, metafile, &all);
            SelectObject(memory, previous);
            std::vector<uint32_t> rows(static_cast<size_t>(width * height));
            const auto bytesWanted = static_cast<int32_t>(rows.size() * 4);
            if (GetBitmapBits(bitmap, bytesWanted, rows.data()) == bytesWanted) {
                out.width = static_cast<int32_t>(width), out.height = static_cast<int32_t>(height);
                out.pixels.assign(rows.size() * 4, 0);
                for (int64_t y = 0; y < height; ++y) {
                    const uint32_t* from = rows.data() + (height - 1 - y) * width;
                    uint8_t* to = out.pixels.data() + y * width * 4;
                    for (int64_t x = 0; x < width; ++x, to += 4) {
                        to[0] = from[x] & 0xFF, to[1] = (from[x] >> 8) & 0xFF, to[2] = (from[x] >> 16) & 0xFF;
                        to[3] = 255;
                    }
                }
                ok = true;
            }
            DeleteObject(bitmap);
        }
        if (memory) DeleteDC(memory);
    }
    DeleteEnhMetaFile(metafile);
    return ok;
}

// Decodes the picture data into 32-bit pixels, a metafile at the size it shows at; false when it
// cannot be drawn.
bool Decodifica(const uint8_t* data, int32_t size, COLORREF background, const SIZEL& shown, Sorgente& out) {
    if (!data || size < 4) return false;
    int32_t kind;
    std::memcpy(&kind, data, 4);
    const uint8_t* bytes = data + 4;
    const int64_t count = size - 4;
    switch (kind) {
    case kImmagineMetafile:
        return DaMetafile(bytes, count, background, shown, out);
    case kImmagineDIB:
        return DaDIB(reinterpret_cast<const ImmagineDIB*>(bytes), count, out);
    case kImmagineTIFF:
    case kImmagineJPEG: {
        platform::CMemFile file(bytes, count);
        if (kind == kImmagineJPEG) {
            int32_t w = 0, h = 0;
            if (!JPEGGetSize(file, w, h) || int64_t{w} * h > kMaxPixelImmagine) return false;
            file.Seek(0, platform::CFile::begin);
        }
        ImmagineDIB* dib = kind == kImmagineTIFF ? TIFFToDIB(file) : JPEGToDIB(file);
        if (!dib) return false;
        // A decoded block is ours: its size follows from its own header.
        const int64_t rowSize = DIBRowSize(dib->width, dib->bitCount);
        const int64_t entries =
            dib->bitCount <= 8 ? (dib->colorsUsed ? dib->colorsUsed : 1u << dib->bitCount) : 0;
        const int64_t blockSize = kDIBInfoHeaderSize + 4 * entries + rowSize * std::max(dib->height, 0);
        const bool ok = DaDIB(dib, blockSize, out);
        platform::ReleaseBlock(dib);
        return ok;
    }
    default:
        return false;
    }
}

// Narrows the clip of the context to the polygon (logical points; regions are in device pixels).
void ClipPoligono(HDC dc, const POINT* clip, int32_t count) {
    std::vector<POINT> device(clip, clip + count);
    LPtoDP(dc, device.data(), count);
    if (const HRGN region = CreatePolygonRgn(device.data(), count, WINDING)) {
        ExtSelectClipRgn(dc, region, RGN_AND);
        DeleteObject(region);
    }
}

// Inverts the pixels of the clip polygon: the mark of a picture whose frame cannot be warped.
void Inverti(HDC dc, const POINT* clip, int32_t count) {
    const int32_t state = SaveDC(dc);
    ClipPoligono(dc, clip, count);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SetROP2(dc, R2_NOT);
    Polygon(dc, clip, count);
    RestoreDC(dc, state);
}

// The block of a decoded picture kept by a view: this head, then width x height pixels of 32 bits
// (B, G, R, 255), rows in stored order. The size and print of the picture data it was decoded
// from tell whether the object still holds that picture.
struct TestaDecodificata {
    int32_t width;
    int32_t height;
    int32_t size;
    int32_t riservato;
    uint64_t impronta;
};
static_assert(sizeof(TestaDecodificata) == 24);

int64_t g_decodifiche = 0;

// FNV-1a over the picture data: cheap next to a decode, and any changed byte changes it.
uint64_t Impronta(const uint8_t* data, int32_t size) {
    uint64_t h = 14695981039346656037ull;
    for (int32_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

// True for picture data holding a metafile, which is played at the size it shows at.
bool Metafile(const uint8_t* data, int32_t size) {
    int32_t kind = 0;
    if (data && size >= 4) std::memcpy(&kind, data, 4);
    return kind == kImmagineMetafile;
}

// A decoded block kept under id, when it was decoded from exactly these data (a metafile also at
// the size it is wanted at).
const TestaDecodificata* BloccoValido(uint32_t id, const uint8_t* data, int32_t size, const SIZEL& wanted) {
    const auto* head = static_cast<const TestaDecodificata*>(platform::PointerFromId(id));
    if (!head || head->size != size || head->impronta != Impronta(data, size)) return nullptr;
    if (Metafile(data, size) && (head->width != wanted.cx || head->height != wanted.cy)) return nullptr;
    return head;
}

// Copies a decoded source into a new block; 0 when the memory is not there.
uint32_t NuovoBlocco(const Sorgente& source, const uint8_t* data, int32_t size) {
    int64_t real = 0;
    void* block = platform::AllocateZeroed(
        static_cast<int64_t>(sizeof(TestaDecodificata) + source.pixels.size()), real);
    if (!block) return 0;
    auto* head = static_cast<TestaDecodificata*>(block);
    *head = TestaDecodificata{source.width, source.height, size, 0, Impronta(data, size)};
    std::memcpy(head + 1, source.pixels.data(), source.pixels.size());
    return platform::PointerId(block);
}

intptr_t MessaggioCache(uint32_t window, int32_t operation, VoceCacheDIB& entry) {
    return CADSendWindowMessage(window, kMessaggioCacheDIB, static_cast<uintptr_t>(operation),
                                reinterpret_cast<intptr_t>(&entry));
}

// The decoded picture of the object: the view's kept block when it matches the data, else a new
// decode, handed to the view to keep (source then holds the pixels when no view keeps them).
// nullptr when the picture cannot be decoded.
const uint32_t* PixelImmagine(const uint8_t* grc, RecordModulo& module, const OggettoEspanso& picture,
                              const uint8_t* data, int32_t size, const SIZEL& shown, Sorgente& source,
                              int32_t& width, int32_t& height) {
    const auto window = static_cast<uint32_t>(grc::Int(grc, kGRCFinestra));
    VoceCacheDIB entry{module.tipo, module.codice, picture.codice, 0};
    if (window != 0 && MessaggioCache(window, kCacheDIBCerca, entry) && entry.block != 0) {
        if (const TestaDecodificata* head = BloccoValido(entry.block, data, size, shown)) {
            width = head->width, height = head->height;
            return reinterpret_cast<const uint32_t*>(head + 1);
        }
        // The object's picture changed since it was kept: the old one goes.
        MessaggioCache(window, kCacheDIBRimuovi, entry);
    }
    const auto background = static_cast<COLORREF>(grc::Int(grc, grc::Stored(kGRCColoreSfondo))) & 0xFFFFFF;
    if (!Decodifica(data, size, background, shown, source)) return nullptr;
    ++g_decodifiche;
    width = source.width, height = source.height;
    if (window != 0) {
        entry.block = NuovoBlocco(source, data, size);
        if (entry.block != 0) {
            if (MessaggioCache(window, kCacheDIBMemorizza, entry)) {
                const auto* head =
                    static_cast<const TestaDecodificata*>(platform::PointerFromId(entry.block));
                return reinterpret_cast<const uint32_t*>(head + 1);
            }
            RilasciaImmagineDecodificata(entry.block);
        }
    }
    return reinterpret_cast<const uint32_t*>(source.pixels.data());
}

} // namespace

void RilasciaImmagineDecodificata(uint32_t block) {
    void* address = platform::PointerFromId(block);
    if (!address) return;
    platform::ReleasePointerId(block);
    platform::ReleaseBlock(address);
}

int64_t ContatoreDecodificheImmagine() {
    return g_decodifiche;
}

void RettangoloPunti(RECT& rectangle, const POINT* points, int32_t count) {
    rectangle = RECT{0, 0, 0, 0};
    if (count <= 0) return;
    rectangle = RECT{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int32_t i = 1; i < count; ++i) {
        rectangle.left = std::min(rectangle.left, points[i].x);
        rectangle.top = std::min(rectangle.top, points[i].y);
        rectangle.right = std::max(rectangle.right, points[i].x);
        rectangle.bottom = std::max(rectangle.bottom, points[i].y);
    }
}

void DisplayRasterImage(RecordModulo& module, POINT (&corners)[4], POINT* clip, int32_t& count,
                        const uint8_t*& data, int32_t& size, OggettoEspanso& picture) {
    const uint8_t* grc = module.grc;
    if (!grc || !clip || count < 3) return;
    const auto dc = static_cast<HDC>(grc::Int(grc, kGRCDcUscita));
    // An interrupted repaint draws nothing; the picture is not even decoded.
    if (!dc || grc::Stopped(grc)) return;
    // A metafile is played at the size of its frame's sides on the screen.
    const auto side = [&](int32_t a, int32_t b) {
        const double d = std::hypot(double(corners[b].x) - corners[a].x, double(corners[b].y) - corners[a].y);
        return static_cast<int32_t>(std::lround(std::min(d, 1e6)));
    };
    const SIZEL shown{side(0, 1), side(1, 2)};
    Sorgente source;
    int32_t width = 0, height = 0;
    const uint32_t* pixels = PixelImmagine(grc, module, picture, data, size, shown, source, width, height);
    if (!pixels) return;

    RECT box;
    RettangoloPunti(box, clip, count);
    const int32_t bw = box.right - box.left, bh = box.bottom - box.top;
    // The warp takes the first and last pixel centres of the picture to the quadrangle's corners,
    // and integer coordinates of the box as the centres of its pixels, and paints only the box
    // pixels that fall between those centres. A metafile played at its shown size then goes
    // pixel for pixel when its corners are the centres of its corner pixels: half a box pixel
    // back (the frame's pixels begin at its corner line) and half a picture pixel inwards along
    // both sides; otherwise the lines on its right and bottom sides would fall just outside the
    // frame. Other pictures keep the frame's corners, so that a small picture blown up still
    // covers its whole frame.
    // The warp works out the corners again from its coefficients, which can put a corner that
    // lies on a whole box coordinate a rounding error inside it, and the first or last row or
    // column of the picture would then be left out: a metafile's corners are moved outwards by a
    // thousandth of a pixel along both of their sides, far too little to change the pixel any box
    // pixel samples.
    Quadrangolo quad;
    const bool pixelForPixel = Metafile(data, size);
    const double hx = pixelForPixel && width > 0 ? 0.5 / width : 0.0;
    const double hy = pixelForPixel && height > 0 ? 0.5 / height : 0.0;
    const double back = pixelForPixel ? 0.5 : 0.0;
    const double outwards = pixelForPixel ? 1e-3 : 0.0;
    const auto away = [outwards](const POINT& from, const POINT& to, bool y) {
        const double dx = double(from.x) - to.x, dy = double(from.y) - to.y;
        const double length = std::hypot(dx, dy);
        return length > 0 ? outwards * (y ? dy : dx) / length : 0.0;
    };
    for (int32_t k = 0; k < 4; ++k) {
        const POINT& at = corners[k];
        const POINT& along = corners[k ^ 1];  // the other end of its side along the picture's rows
        const POINT& across = corners[3 - k]; // the other end of its side along the columns
        quad.p[k] = {at.x + (along.x - at.x) * hx + (across.x - at.x) * hy - back - box.left +
                         away(at, along, false) + away(at, across, false),
                     at.y + (along.y - at.y) * hx + (across.y - at.y) * hy - back - box.top +
                         away(at, along, true) + away(at, across, true)};
    }
    CoefficientiBilineari coeff;
    if (ImgCoeffBilineari(0, 0, width, height, quad, coeff) != kImgOk) {
        Inverti(dc, clip, count);
        return;
    }
    if (bw < 1 || bh < 1) return;
    // The warp writes the pixels of the frame inside the box; the fourth byte (255) marks them,
    // so that the pixels of the box it leaves are not painted.
    std::vector<uint8_t> warped(static_cast<size_t>(bw) * static_cast<size_t>(bh) * 4, 0);
    const StatoImg status =
        ImgWarpBilineare32(reinterpret_cast<const uint8_t*>(pixels), width, height, width * 4, 0, 0, width,
                           height, warped.data(), bw * 4, 0, 0, bw, bh, coeff, kImgVicino);
    if (status != kImgOk) return;
    const bool colour = grc::Int(grc, kGRCAttributoColori) != 0;
    std::vector<uint32_t> image(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
    std::vector<uint32_t> mask(image.size(), 0x00FFFFFF);
    for (size_t i = 0; i < image.size(); ++i) {
        const uint8_t* p = warped.data() + 4 * i;
        if (p[3] == 0) continue;
        uint32_t b = p[0], g = p[1], r = p[2];
        if (!colour) b = g = r = (1225 * b + 2404 * g + 467 * r) >> 12;
        image[i] = r << 16 | g << 8 | b;
        mask[i] = 0;
    }
    // Two transfers inside the clip polygon: the mask clears the painted pixels, the image sets
    // them, and the pixels the warp left keep what is under them.
    const HBITMAP maskBitmap = CreateBitmap(bw, bh, 1, 32, mask.data());
    const HBITMAP imageBitmap = CreateBitmap(bw, bh, 1, 32, image.data());
    const HDC memory = CreateCompatibleDC(dc);
    if (maskBitmap && imageBitmap && memory) {
        const int32_t state = SaveDC(dc);
        ClipPoligono(dc, clip, count);
        const HGDIOBJ previous = SelectObject(memory, maskBitmap);
        BitBlt(dc, box.left, box.top, bw, bh, memory, 0, 0, SRCAND);
        SelectObject(memory, imageBitmap);
        BitBlt(dc, box.left, box.top, bw, bh, memory, 0, 0, SRCPAINT);
        SelectObject(memory, previous);
        RestoreDC(dc, state);
    }
    if (memory) DeleteDC(memory);
    if (maskBitmap) DeleteObject(maskBitmap);
    if (imageBitmap) DeleteObject(imageBitmap);
}
