// Point entry of the interactive commands: the current point of a point step from mouse moves,
// clicks and typed values, the feedback it hides, and the Ctrl-key option lists that each step
// chooses for its input mode.
#pragma once

#include <cstdint>

#include "cad/engine/geometry/input_record_layout.h"

struct RecordDocumento;
struct RecordModulo;
struct RecordSnapCursore;

// Takes the current point for the event: a mouse move snaps the cursor (the feedback is hidden
// and changed set to 1 when the point moved), a button or accepted typed values hide the feedback
// and clear the view's one-shot overrides, committed typed values move the point to the typed
// one. The job then stores the point with AddPointSK and the event's own codes.
void ControlPoint_TracciaOff(RecordDocumento& document, RecordModulo& module, RecordInput& input,
                             int32_t& event, int32_t& subCode, int32_t& changed);
// Hides every feedback element of the running job through the eraser of its job kind; another
// kind is the fatal error "ControlPoint_TracciaOff".
void TracciaOff(RecordDocumento& document, RecordModulo& module, RecordInput& input);
// Copies a cursor point (kind, object, node, label, view point, model point) into the record.
void SetCursorPoint(RecordInput& input, const RecordSnapCursore& snap);
// Points the step's key table at the document's option list of input mode 401..416; another
// mode leaves it as it is.
void SelectKeyTable(RecordDocumento& document, RecordInput& input, int32_t mode);

// An entry of a Ctrl-key option list: option code, kind byte and state byte (on above 0).
inline int32_t CodiceOpzione(int32_t entry) {
    return static_cast<int16_t>(entry & 0xFFFF);
}
inline int32_t StatoOpzione(int32_t entry) {
    return static_cast<int8_t>((static_cast<uint32_t>(entry) >> 24) & 0xFF);
}
