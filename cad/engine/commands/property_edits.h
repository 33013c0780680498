// The properties command (110000) of the modify job: the dialog fields of the input record
// (record.properties) filled from the selected objects before the dialog opens (mode 1) and
// written back into them when the dialog is confirmed (mode 2, from ModifyObject_Store).
//
// With one object the dialog edits its style codes and own style data, layer, display attributes,
// geometric rows (property_rows.h) and elements; with several it edits only what they share, each
// field showing the common value or a marker that the objects differ (kStileDiverso,
// kLayerDiversi, kAttributoDiverso), and a marker is never written back: fields the user left
// as they were keep every object's own value.
#pragma once

#include <cstdint>

#include "cad/engine/commands/input_record.h"

struct RecordDocumento;
struct RecordModulo;

// Mode 1 fills the dialog fields; mode 2 writes them back and replaces the objects in the module
// (recorded in its undo buffer: the apply is one undo step). A selection without objects is the
// fatal error "ModificaOggettoProprieta"; any other mode does nothing. When mode 2 refuses the
// values (a degenerate geometry) it shows the message, changes nothing and sets record.result to
// kRisultatoStoreRifiutato.
void ModificaOggettoProprieta(RecordDocumento& document, RecordModulo& module, RecordInput& record,
                              int32_t mode);

// One object: mode 1 fills styleCodes, ownColour and ownStyleData from record.objectBuilt (the own
// data take a copy of each referenced table entry, so the dialog starts from what is shown);
// mode 2 writes styleCodes back into it.
void ModificaOggettoSTI(RecordModulo& module, RecordInput& record, int32_t mode);
// Several objects: mode 0 fills styleCodes from record.objectBuilt, mode 1 merges its codes into
// them, mode 2 writes them into it.
void ModificaOggettoSTIMulti(RecordInput& record, int32_t mode);
// The style codes of a fixed part by type: mode 1 reads all six (with the markers of the types)
// and the addresses of the own style data and own colour (nullptr where the type has none); mode
// 2 writes each code of 0 or more that the type holds. Fatal "ModificaOggettoSTI_MOD_Codes" for
// a type outside the table.
void ModificaOggettoSTI_MOD_Codes(uint8_t* fissa, uint8_t*& ownStyleData, uint8_t*& ownColour,
                                  int32_t (&codes)[6], int32_t tipo, int32_t mode);
