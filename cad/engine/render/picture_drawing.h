// Picture objects: a raster picture placed on the quadrilateral of a frame rectangle whose four
// corners may each be displaced. The frame goes through the view transform; the picture painter
// receives its corners and its part inside the view box in pixels. Rubber-band colour modes show
// the frame only, and the pick tests use the frame alone.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"

struct RecordModulo;
struct OggettoEspanso;

// Fixed-part fields of the picture object: the proportion (width over height) of the picture as
// it was read, and the byte size of the picture data, which the variable part holds (its kind
// word first).
inline constexpr int32_t kOffImmagineProporzione = 176;
inline constexpr int32_t kOffImmagineDimDati = 184;

// The painter that DisegnaImmagine calls: module, frame corners in pixels, clip polygon in
// pixels with its point count, the picture data (kind word first) and its byte size, the object.
using PittoreImmagine = void (*)(RecordModulo& module, POINT (&corners)[4], POINT* clip, int32_t& count,
                                 const uint8_t*& data, int32_t& size, OggettoEspanso& picture);
// Installs the painter and returns the one before; nullptr brings back DisplayRasterImage.
PittoreImmagine SetPittoreImmagine(PittoreImmagine painter);

// Draws (or pick-tests) the expanded picture object in the module's view record.
void DisegnaImmagine(RecordModulo& module, OggettoEspanso& picture);
