// The picture painter: decodes the picture data of a picture object (a packed DIB, a TIFF or a
// JPEG file), warps it onto the frame quadrilateral with nearest-neighbour sampling and paints
// it into the view's output context inside the clip polygon, in grey when the object's colour
// switch is off. Nothing is kept between calls: the picture is decoded at every repaint.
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

// corners: the frame corners in logical pixels, corner k receiving source corner k (0 the first
// pixel of the first stored row, 1 its last, 2 the last pixel of the last stored row, 3 its
// first); clip: count >= 3 points; data: size bytes, kind word included. A picture that cannot be
// decoded is not drawn; a frame the warp cannot use is shown as the clip polygon inverted.
void DisplayRasterImage(RecordModulo& module, POINT (&corners)[4], POINT* clip, int32_t& count,
                        const uint8_t*& data, int32_t& size, OggettoEspanso& picture);

// left, top: the smallest x and y; right, bottom: the largest; all 0 for count <= 0.
void RettangoloPunti(RECT& rectangle, const POINT* points, int32_t count);
