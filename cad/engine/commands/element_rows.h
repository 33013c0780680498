// The element rows of polylines and dimensions: the properties dialog steps through the elements
// of the object being built (polyline segments and curved pieces, dimension points) and shows
// each in the element table of the input record (properties.element), in the same form as the
// object's own rows (property_rows.h). Writing an element back changes only the object being
// built; the object reaches the module when the properties command stores it.
#pragma once

#include <cstdint>

#include "cad/engine/commands/input_record.h"

// Mode 1 fills the element table with element n of record.objectBuilt, mode 2 writes the table
// back into that element. Polylines and dimensions only; any other type is left alone.
void ModificaElementiOggetto(RecordInput& record, int32_t n, int32_t mode);

// Element n of a polyline (203100): start point (read-only), the points relative to it by the
// element's kind, and its own thickness pair. An element outside 1..count is the fatal error
// "ModificaOggettoDim_MOD_EPL".
void ModificaOggettoDim_MOD_EPL(RecordInput& record, int32_t mode, int32_t n);
// Point n of a dimension (204100): its two coordinates (relative x and y, or radius and angle
// for the angular kinds), the computed "Quota" and, where the kind shows them, the text shift,
// rotation and replacement text. An element outside 1..count is the fatal error
// "ModificaOggettoDim_MOD_EQU".
void ModificaOggettoDim_MOD_EQU(RecordInput& record, int32_t mode, int32_t n);
