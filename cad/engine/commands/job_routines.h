// The engine routines of the jobs of a drawing view, one per job kind. Each takes every argument
// by reference and returns nothing: the answer is left in the event record (job_event.h). The
// application calls them once per event, on the user-interface thread.
#pragma once

#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/job_event.h"

struct RecordDocumento;
struct RecordModulo;

void InputZoom(RecordDocumento& document, RecordModulo& module, RecordInput& input, EventoJob& event);
void InputQuery(RecordDocumento& document, RecordModulo& module, RecordInput& input, EventoJob& event);
void InputWindow(RecordModulo& module, RecordInput& input, EventoJob& event);
void InputStampa(RecordDocumento& document, RecordModulo& module, RecordInput& input, EventoJob& event);
void InsertObject(RecordDocumento& document, RecordModulo& module, RecordInput& input, EventoJob& event);
void ModifyObject(RecordDocumento& document, RecordModulo& module, RecordInput& input, EventoJob& event);
