// Two modification commands that change how objects relate rather than their shape: objects
// hung on three nodes of another object, whose frame they then follow, and surfaces merged into
// one surface. Both work on the job's selection list and store through object access, so every
// replaced or deleted object lands in the module's undo buffer; a change that cannot be made
// whole sets record.result to 3 and the store takes back what was recorded.
#pragma once

#include "cad/engine/commands/input_record.h"

struct RecordDocumento;
struct RecordModulo;

// Selection entry 1 is the object hung on; every later entry hangs on it from now on. The node
// marks of the node steps name its origin node (mark 1), x-axis node (mark 2) and y-direction
// node (mark 3), the last marked node of each in node order, 0 when none is marked. An object
// already hanging somewhere loses that tie and keeps its frame values; any other object's frame
// becomes the identity at the origin, so its coordinates are read in the node frame.
void ModificaOggettoAttacca(RecordDocumento& document, RecordModulo& module, RecordInput& record);

// Selection entry 1 is the surface that receives; the surfaces of the later entries are placed
// in its frame, appended to its mesh (coincident vertices merged) and deleted. Afterwards the
// selection holds entry 1 only. Anything but a surface refuses the whole join with 14714.
void UnisciSuperfici(RecordDocumento& document, RecordModulo& module, RecordInput& record);
