// The engine side of the measuring commands (job kind 413): the position of a point, the
// distance and direction between two points, and the perimeter and area of a polygon. When the
// points are complete the result goes into the event record's result block and the routine
// answers 10; the application shows it and ends the job.
#pragma once

#include <cstdint>

#include "cad/engine/commands/job_event.h"
#include "cad/engine/geometry/input_record_layout.h"

struct RecordDocumento;
struct RecordModulo;

inline constexpr int32_t kQueryPosizione = 100801;
inline constexpr int32_t kQueryDistanza = 100802;
inline constexpr int32_t kQueryArea = 100803;
// Bytes of a query result block: up to four doubles.
inline constexpr int32_t kDimRisultatoQuery = 32;

void InputQuery(RecordDocumento& document, RecordModulo& module, RecordInput& input, EventoJob& event);
// The step script; an unknown command is the fatal error "InputQuery_Comandi".
void InputQuery_Comandi(RecordDocumento& document, RecordModulo& module, RecordInput& input);
// Hides the marker, the cross-hair, the construction lines, the polygon and the working objects.
void TracciaOffQuery(RecordDocumento& document, RecordModulo& module, RecordInput& input);
