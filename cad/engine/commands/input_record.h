// The input record of the interactive commands. Its byte layout is shared with the geometry
// kernel, which reads and writes it from below this library, so it is described once in
// cad/engine/geometry/input_record_layout.h; this header adds the commands' own routines on it.
#pragma once

#include <cstdint>

#include "cad/engine/geometry/input_record_layout.h"

// Bytes of the point buffer at the start of a command: room for ten entries.
inline constexpr int32_t kDimPuntiIniziale = 10 * static_cast<int32_t>(sizeof(VocePuntoInput));

// Stores the record's current point and model point with the event and param: into the last
// entry when that entry is provisional (param 0), otherwise into a new entry, growing the buffer
// by ten entries when it is full. A record whose buffer is missing gets one.
void AddPointSK(RecordInput& record, int32_t event, int32_t param);
