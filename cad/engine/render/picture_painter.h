// The picture painter: decodes the picture data of a picture object (a packed DIB, a TIFF or a
// JPEG file), warps it onto the frame quadrilateral with nearest-neighbour sampling and paints
// it into the view's output context inside the clip polygon, in grey when the object's colour
// switch is off. A decoded picture is kept by the view of the view record (message
// WM_CAD_DIBCACHE), so that later repaints use it without decoding again; a kept picture whose
// object's data changed since it was decoded is decoded again and replaces it.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"

struct RecordModulo;
struct OggettoEspanso;

// Picture kinds, the first word of the picture data.
inline constexpr int32_t kImmagineMetafile = 1;
inline constexpr int32_t kImmagineDIB = 2;
inline constexpr int32_t kImmagineTIFF = 3;
inline constexpr int32_t kImmagineJPEG = 4;
// The largest picture decoded for display, in pixels: a larger one is not drawn, so that a
// hostile or oversized picture cannot make every repaint allocate without bound.
inline constexpr int64_t kMaxPixelImmagine = 40'000'000;

// DIB_CACHE: the key of a kept picture (module kind, module code, picture object code) and the
// 32-bit id of the block that holds it decoded.
struct VoceCacheDIB {
    int32_t moduleKind;
    int32_t moduleCode;
    int32_t objectCode;
    uint32_t block;
};
static_assert(sizeof(VoceCacheDIB) == 16);

// The view's picture cache message (WM_APP + 0x1A) and its operations.
inline constexpr uint32_t kMessaggioCacheDIB = 0x8000 + 0x1A;
inline constexpr int32_t kCacheDIBCerca = 1;
inline constexpr int32_t kCacheDIBMemorizza = 2;
inline constexpr int32_t kCacheDIBRimuovi = 3;

// Frees a block of decoded picture that the cache held.
void RilasciaImmagineDecodificata(uint32_t block);
// How many pictures the painter has decoded since the program started (for the tests of the
// cache).
int64_t ContatoreDecodificheImmagine();

// corners: the frame corners in logical pixels, corner k receiving source corner k (0 the first
// pixel of the first stored row, 1 its last, 2 the last pixel of the last stored row, 3 its
// first); clip: count >= 3 points; data: size bytes, kind word included. A picture that cannot be
// decoded is not drawn; a frame the warp cannot use is shown as the clip polygon inverted.
void DisplayRasterImage(RecordModulo& module, POINT (&corners)[4], POINT* clip, int32_t& count,
                        const uint8_t*& data, int32_t& size, OggettoEspanso& picture);

// left, top: the smallest x and y; right, bottom: the largest; all 0 for count <= 0.
void RettangoloPunti(RECT& rectangle, const POINT* points, int32_t count);
