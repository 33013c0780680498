// Extents of objects, module instances and modules computed from their geometry, and a box
// brought into view coordinates. These routines sample curves with the geometry kernel and
// project through the view record, so they live in the renderer library, which links both; the
// box record and the operations that need no geometry stay in the data store.
#pragma once

#include <cstdint>

#include "cad/engine/database/extents.h"

struct DescrittoreOggetto;
struct OggettoEspanso;
struct RecordDocumento;
struct RecordModulo;

// Brings the cached box of the object at the 1-based position up to date (recomputing it when
// stale) and merges it into the module's box. A type without extents is the fatal error
// "LimitiOggetto". Returns the box as stored (tick 0 when the record is too short to hold one).
Limiti LimitiOggetto(RecordDocumento& document, RecordModulo& module, int32_t position);
// LimitiOggetto for an object that is not a module instance and has no parameters or ties, its
// box worked out from o, its working form already expanded from the data at position (the
// repaint expands each object once for both). o may take the line style of the module's table
// into its own slot, as drawing it does.
Limiti LimitiOggettoEspanso(RecordModulo& module, int32_t position, OggettoEspanso& o);
// The quick part of LimitiOggetto for an object's table entry and packed data: when its stored box
// holds as it stands, merges it into the module's box, copies it to box and returns true; false
// (nothing merged) when LimitiOggetto has to work it out.
bool LimitiOggettoValidi(RecordModulo& module, const DescrittoreOggetto& d, const uint8_t* data, Limiti& box);
// The box of a module instance (working form) in the holding module's coordinates; the referred
// module's box is refreshed first when a tick it depends on is not older than it. The box's tick
// is set to the current tick count.
void LimitiOModulo(RecordDocumento& document, RecordModulo& module, OggettoEspanso& instance, Limiti& box);
// Recomputes the box of a drawing module or block from all its objects and stamps it; an empty
// module gets (-1,-1,-1)-(1,1,1). A process or procedure module's box is that of what its
// procedure draws (the run installed with SetLimitiProcesso), each object as often and with the
// values it is drawn with; without a tree it is that of its objects. Another kind is the fatal
// error "LimitiModulo".
void LimitiModulo(RecordDocumento& document, RecordModulo& module);
// The run of a process or procedure module's tree that merges the box of every object its
// drawing blocks reach into the module's box (LimitiOggetto); false when the module has no tree.
using LimitiProcessoFn = bool (*)(RecordDocumento& document, RecordModulo& module);
void SetLimitiProcesso(LimitiProcessoFn run);
// Raises tick to the newest tick that the box of the instance depends on, following nested
// instances of the referred module.
void TickDipendenzeOModulo(RecordDocumento& document, RecordModulo& module, const OggettoEspanso& instance,
                           int32_t& tick);
// Copies source (tick included) into result and, while a module instance is being drawn (the
// view's instance level above 0), maps its minimum and its maximum corner each by the instance
// frame: p' = axes x p + origin. Only those two corners are mapped; the result is not re-sorted.
void LimitiToUCS(const uint8_t* grc, Limiti& result, const Limiti& source);
// The box of source's corners projected into view coordinates (x, y); both z are 0 and result's
// tick is kept. Four corners when source is flat in z, else eight.
void LimitiToView(const uint8_t* grc, Limiti& result, const Limiti& source);
