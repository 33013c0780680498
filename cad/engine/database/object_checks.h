// The check of an object against what its kind stores, asked by the load checks of every object
// read from outside (a document, a clipboard or imported document) once it is expanded, and by
// the object list of every object a command stores (OggettoAmmesso): a stored object the program
// could not have written is refused with its file, and one a command made that no document may
// hold is never stored, so that no later drawing, measuring, editing or reading meets it.
#pragma once

struct OggettoEspanso;
struct RecordModulo;

// Whether the expanded object of the module holds what its kind stores: its fixed part whole, a
// placement frame and geometric values that are finite numbers, a sound element list
// (ListaElementiSana) whose polyline elements hold finite numbers and whose fill boundaries are of
// a kind that bounds a fill (a polyline's own list sound), a dimension of a kind the drawing knows
// whose elements are whole with their points numbers, a surface's vertices (numbers)
// and faces (vertex numbers naming its vertices) within its bytes in use, and parameters that
// each name a variable of the module whose value a parameter can take (a number or a text, of at
// most two dimensions, with its indices given). No report is made.
bool OggettoCoerente(const RecordModulo& module, const OggettoEspanso& oggetto);
