// Parametric objects: the object's parameter list binds its number fields (and a label's text,
// a dimension point's text) to variables of its module; evaluation writes the variables' current
// values into the working record only, never into the stored object.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct RecordModulo;

// A literal index k is stored in an index word as −(k + kBaseIndiceLetterale).
inline constexpr int32_t kBaseIndiceLetterale = 1000000000;

// Writes the current values of the variables bound by the object's parameter list into its fixed
// part and, for polylines and dimensions, into its elements.
//
// Values are converted where a field and its variable differ in kind: an integer variable gives a
// real field its value, a real variable gives an integer field (number of sides) its nearest
// integer; a text bound to a number field, or a number bound to a text, writes nothing. An entry
// that names no variable the module can give a value from (ParametroUsabile) writes nothing
// either: the field keeps the value the object stores. An object of a type with no parameter
// layout, or a polyline element of an unknown kind, is reported as a fatal error.
void ParametriOggetto(RecordModulo& module, OggettoEspanso& oggetto);
