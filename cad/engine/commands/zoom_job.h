// The engine side of the view's zoom and 3-D rotation commands (job kind 401): zoom in and out
// about the window centre, to everything and to the extents, to a window of two corners,
// dynamically about a centre point, and the rotations of a 3-D view by dragging.
#pragma once

#include <cstdint>

#include "cad/engine/commands/job_event.h"
#include "cad/engine/geometry/input_record_layout.h"

struct RecordDocumento;
struct RecordModulo;

// Zoom commands.
inline constexpr int32_t kZoomIn = 100100;
inline constexpr int32_t kZoomOut = 100200;
inline constexpr int32_t kZoomTutto = 100300;
inline constexpr int32_t kZoomEsteso = 100400;
inline constexpr int32_t kZoomFinestra = 100500;
inline constexpr int32_t kZoomDinamico = 100600;
inline constexpr int32_t kRotazione = 100800;
// Rotation variants of kRotazione: world axes, projection axes, both projection axes, and the eye
// moved away or closer.
inline constexpr int32_t kRotazioneXMondo = 100801;
inline constexpr int32_t kRotazioneYMondo = 100802;
inline constexpr int32_t kRotazioneZMondo = 100803;
inline constexpr int32_t kRotazioneXProiezione = 100804;
inline constexpr int32_t kRotazioneYProiezione = 100805;
inline constexpr int32_t kRotazioneZProiezione = 100806;
inline constexpr int32_t kRotazioneXYProiezione = 100807;
inline constexpr int32_t kRotazioneAllontana = 100808;

// Margins of the extents around a module's objects: zoom to everything and zoom extents.
inline constexpr double kMargineTutto = 0.001;
inline constexpr double kMargineEsteso = 0.1;

void InputZoom(RecordDocumento& document, RecordModulo& module, RecordInput& input, EventoJob& event);
// The step script; an unknown command is the fatal error "InputZoom_Comandi".
void InputZoom_Comandi(RecordModulo& module, RecordInput& input);
// Hides the rubber band, the cross-hair, the marker and the working objects of a zoom job.
void TracciaOffZoom(RecordDocumento& document, RecordModulo& module, RecordInput& input);
