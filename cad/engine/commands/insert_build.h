// The builder of the insertion commands: turns the points, texts and choices an insertion
// gathered into the object held in the input record, rebuilt whole on every call.
#pragma once

#include "cad/engine/commands/input_record.h"

struct RecordDocumento;
struct RecordModulo;

void InsertObject_Costruisci(RecordDocumento& document, RecordModulo& module, RecordInput& record);

// The tangent circle's last build found no circle of the entered radius touching both picked
// curves (the command then stores nothing).
bool CerchioTangenteMancante(const RecordInput& record);
