// The job routine of the modification commands (job kind 412): picks and selection windows fill
// the command's selection list, point steps follow the step script, the selected objects follow
// the pointer transformed by the current input in XOR, and the store changes the module as one
// undo step. The routine itself is ModifyObject of job_routines.h.
#pragma once

#include <cstdint>

#include "cad/engine/commands/input_record.h"

struct RecordDocumento;
struct RecordModulo;

// Message shown when an offset cannot be made.
inline constexpr int32_t kMsgOffsetNonEseguito = 14741;
// "Offset non eseguito: verso l'interno la distanza supera il raggio o il semiasse minore
// dell'oggetto."
inline constexpr int32_t kMsgOffsetOltreCurva = 14745;

// Hides every feedback element of the modification and clears the snap code.
void ModifyObject_FeedbackOff(RecordDocumento& document, RecordModulo& module, RecordInput& record);
// Shows (1) or hides (0) the selection drawn as the current input would change it.
void ModifyObject_FeedbackOggetto(RecordDocumento& document, RecordModulo& module, RecordInput& record,
                                  int32_t state);
