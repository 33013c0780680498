// Whether a point of the view lies on a text: inside the border of a single-line text or of one
// line of a multi-line text, as the text is laid out in the module's view. Snaps and picks use
// these instead of the drawn glyphs, so a click between two characters still finds the text.
// Also the carrying of an object into the view's user coordinate system.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct RecordModulo;

// inside 1 when the view point (x, y) lies in the border of the single-line text.
void PuntoInternoRTesto(RecordModulo& module, OggettoEspanso& text, double x, double y, int32_t& inside);
// inside 1 when the view point (x, y) lies in the border of one line of the multi-line text.
void PuntoInternoTestoMulti(RecordModulo& module, OggettoEspanso& text, double x, double y, int32_t& inside);

// With the view's user coordinate system on (inside a module instance), the object's origin
// becomes that system's origin plus its matrix times the origin, and its frame the matrix times
// the frame; otherwise nothing changes.
void ApplicaUCSOggetto(const uint8_t* grc, OggettoEspanso& object);
