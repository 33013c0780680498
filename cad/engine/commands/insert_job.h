// The job routine of the insertion commands (job kind 411): it feeds every event of the view to
// the current step, keeps the command's XOR feedback consistent, builds the object and stores it
// as one undo step. The routine itself is InsertObject of job_routines.h.
#pragma once

#include <cstdint>

#include "cad/engine/commands/input_record.h"

struct RecordDocumento;
struct RecordModulo;

// Hides every feedback element of the insertion and clears the snap code.
void InsertObject_FeedbackOff(RecordDocumento& document, RecordModulo& module, RecordInput& record);
// Shows (1) or hides (0) the object being built only.
void InsertObject_FeedbackOggetto(RecordDocumento& document, RecordModulo& module, RecordInput& record,
                                  int32_t state);
