// Paste of the clipboard document: the job loads it when it starts, matches its styles and
// module names with the current document, shows the objects following the pointer and, on the
// insertion point, merges them into the current document and module as one undo step.
#pragma once

#include <cstdint>

#include "cad/engine/commands/input_record.h"

struct RecordDocumento;
struct RecordModulo;

// Results of IncollaCarica.
inline constexpr int32_t kIncollaPronto = 0;
inline constexpr int32_t kIncollaNonCaricato = 1;
inline constexpr int32_t kIncollaIncompatibile = 2;
inline constexpr int32_t kIncollaRicorsione = 3;

// Makes the paste work area of the input record (clipboard document, preview document, tables).
void IncollaCreaDocumenti(RecordInput& record);
// Loads the clipboard document and prepares the merge; result one of the codes above. Nothing of
// the current document changes here. A clipboard document whose head names none of its drawing,
// block, process or procedure modules is refused with "File incompatibile" (result 1).
void IncollaCarica(RecordDocumento& document, RecordModulo& module, RecordInput& record, int32_t& result);
// Draws the pasted objects moved by the insertion vector through module's view record.
void IncollaDisegna(RecordModulo& module, RecordInput& record);
// Moves the clipboard objects by the insertion vector and merges them into document and module.
void IncollaStore(RecordDocumento& document, RecordModulo& module, RecordInput& record);
// Frees the work area; nothing happens when the record has none.
void IncollaTerminaDocumenti(RecordInput& record);
