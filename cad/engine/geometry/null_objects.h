// Null objects: objects that draw nothing (a line of zero length, a circle of radius 0, a label
// of blanks, a fill whose boundaries collapse to points), the test of one object and the count
// and deletion of those of a whole module.
//
// This belongs to the drawing database's object store, but it sits in the geometry kernel
// because the tests need the measures of polylines, surfaces, pictures and fill boundaries.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct RecordDocumento;
struct RecordModulo;

// Bits of the mode of CancellaOggettiNulli; 0 only counts.
inline constexpr int32_t kNulliSenzaParametri = 1;
inline constexpr int32_t kNulliConParametri = 2;

// null := 1 when the object (working form) draws nothing, else 0. Comparisons with 0 are exact
// and a value that is not a number never makes an object null. A type without a test (node,
// volume, unknown) is the fatal error "NullObjectTest" and counts as not null.
void NullObjectTest(const OggettoEspanso& object, int32_t& null);

// Mode 0: both counts are reset, then null = the module's null objects and withParameters = how
// many of them have parameters; nothing is deleted. Otherwise the counts are left alone and the
// null objects chosen by the mode bits are deleted through AccessMDOgg, last position first. The
// undo records of the deletions are appended to undo (the caller's engine block of at least 12
// bytes, replaced when it grows); the module's own undo buffer is left as it was.
void CancellaOggettiNulli(RecordDocumento& document, RecordModulo& module, void*& undo, int32_t& null,
                          int32_t& withParameters, int32_t& mode);
