// Explode: one object replaced by the simpler objects it is made of. Rectangles and polygons give
// their sides as lines, polylines their elements as lines, splines and circle arcs, a label one
// label per character, a text one label per line, and a module instance copies of the objects of
// the module it places. The pieces follow the source in the drawing order, with its layer and
// attributes; the source is deleted when at least one piece was stored, and the whole change is
// in the module's undo buffer.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct RecordDocumento;
struct RecordInput;
struct RecordModulo;

// Explodes the object of the first selection entry and removes that entry. An object that gives
// no piece stays in the drawing. A selected object the module no longer holds sets result 3.
void ModificaOggettoEsplodi(RecordDocumento& document, RecordModulo& module, RecordInput& record);

// Inserts the pieces of a polyline after position, raising position by one per piece.
void ModificaOggettoEsplodi_Polilinea(RecordDocumento& document, OggettoEspanso& polyline,
                                      RecordModulo& module, int32_t& position);

// Copies of the objects of the module the instance places, merged into module right after
// position (styles by name, ties kept among the copies). An instance whose module places the
// module being exploded into, directly or through others, or one met deeper than the renderer's
// nesting limit, gives nothing and is reported once, as the renderer reports it.
void EsplodiOggetto_Modulo(RecordDocumento& document, RecordModulo& module, OggettoEspanso& instance,
                           int32_t position);

// Copies the object at position of module (the module being exploded) into the running explode,
// placed by its instance. The procedure drawing node calls it in explode mode; outside an explode
// it does nothing.
void InserisciOggettoTrasformato(RecordDocumento& document, RecordModulo& module, int32_t position);

// The parameter entries (12 bytes each) of the object with the code, copied into a new block;
// count := their number. A code the module lacks is the fatal error "KEBox".
void GetParametriOggetto(RecordModulo& module, int32_t code, int32_t*& block, int32_t& count);

// Runs the procedure tree of a process or procedure module in explode mode, its drawing nodes
// handing each object to InserisciOggettoTrasformato. Installed by the application shell, which
// owns the procedure trees; while none is installed such an instance gives no piece.
using ExplodeProcessoFn = void (*)(RecordDocumento& document, RecordModulo& placed);
ExplodeProcessoFn SetExplodeProcesso(ExplodeProcessoFn run);
