// The window-input job: the user drags a selection window with two corner points while a
// rectangle follows the pointer in XOR. It runs on top of an insertion or modification command
// that asked for a window; when it ends, the command reads the window and its kind from the
// module's view record: dragged upwards it is a crossing (objects touching it count), otherwise
// a window (objects inside it).
#pragma once

#include <cstdint>

#include "cad/engine/commands/job_event.h"
#include "cad/engine/geometry/input_record_layout.h"

struct RecordModulo;

// Mode word of the view record's selection window.
inline constexpr int32_t kFinestraDaPrimoVertice = 0x08; // on entry: the first corner is given
inline constexpr int32_t kFinestraSempreInterna = 0x20;  // on entry: always drawn as a window
inline constexpr int32_t kFinestraAnnullata = 0;
inline constexpr int32_t kFinestraInterna = 2; // objects inside
inline constexpr int32_t kFinestraTocca = 6;   // objects touching

void InputWindow(RecordModulo& module, RecordInput& input, EventoJob& event);
