// Drawing order and display attributes of the selected objects. The first position of the
// module's object table is drawn first, so it lies behind all the others.
#pragma once

#include <cstdint>

#include "cad/engine/commands/input_record.h"

struct RecordDocumento;
struct RecordModulo;

// Sub-codes of the drawing-order command.
inline constexpr int32_t kSubDietroATutti = 111101;
inline constexpr int32_t kSubDavantiATutti = 111102;
inline constexpr int32_t kSubDietroA = 111103;
inline constexpr int32_t kSubDavantiA = 111104;
inline constexpr int32_t kSubOrdinaLayer = 111105;

// Sub-codes of the display-attribute command; the job's target code holds the attribute mask.
inline constexpr int32_t kSubTogliAttributo = 111201;
inline constexpr int32_t kSubAggiungiAttributo = 111202;

// Display attributes in an object's mode byte: forced colour, line width and style zoom.
inline constexpr int32_t kAttributoColore = 0x10;
inline constexpr int32_t kAttributoSpessore = 0x20;
inline constexpr int32_t kAttributoZoom = 0x40;

// Moves the first-group objects behind or in front of all others, or of the second-group
// objects; "sort by layer" only recounts the objects of each layer. Each move is one undo record.
void OrdineVisualizzazione(RecordModulo& module, RecordInput& record);

// Sets or clears the display attributes the mask chooses (bit 0 colour, 1 line width, 2 style
// zoom) on the first-group objects. Objects that would not change are not rewritten.
void ModificaOggettoCSZ(RecordDocumento& document, RecordModulo& module, RecordInput& record);

// 1 when objects of the type carry display attributes, 0 for module instances; an unknown type is
// a fatal error.
int32_t ModificaOggettoCSZtest(int32_t tipo);
