// The element-list routines that need the geometry: curves entered as fill boundaries, the
// boundary objects of associative fills, and the real list (widths) carried over when an object
// changes type.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct RecordModulo;

// Appends the curve (a working object) as a boundary element of the fill (a working object). A
// label enters as the polyline of its border (RTestoBordo, laid out in the module's view record);
// when no border could be laid out nothing is appended.
void FillAddObject(RecordModulo& module, OggettoEspanso& fill, const OggettoEspanso& curve);
// Expands the module object with the code into the caller's created record, evaluates its
// parameters and returns its type. A label comes back as the polyline of its border (the record
// then holds that polyline) while the type returned is still the label's. Type 0 when no object
// has the code or its type cannot bound a fill (ties read from a file may name either).
void FillAssGetObject(RecordModulo& module, OggettoEspanso& oggetto, int32_t code, int32_t& type);
// Gives target a real list derived from source's.
void CopySpe(OggettoEspanso& target, const OggettoEspanso& source);
