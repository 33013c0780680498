// The element-list routines that need the geometry: curves entered as fill boundaries, the
// boundary objects of associative fills, and the real list (widths) carried over when an object
// changes type.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct RecordModulo;

// Appends the curve (a working object) as a boundary element of the fill (a working object).
void FillAddObject(RecordModulo& module, OggettoEspanso& fill, const OggettoEspanso& curve);
// Expands the module object with the code into the caller's created record, evaluates its
// parameters and returns its type.
void FillAssGetObject(RecordModulo& module, OggettoEspanso& oggetto, int32_t code, int32_t& type);
// Gives target a real list derived from source's.
void CopySpe(OggettoEspanso& target, const OggettoEspanso& source);
