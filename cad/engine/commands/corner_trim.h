// The curve-cutting commands of the modification job: corner (103000), fillet (104000), break
// (105000), trim (106000) and extend (107000). Each reads the selection list and the entered
// points of the input record, computes the new curves on working copies with the geometry kernel
// and only then writes them into the module, so a refused command stores nothing: it shows its
// message and sets record.result to kRisultatoStoreRifiutato (store_modified.h).
#pragma once

#include <cstdint>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/modify_script.h"

struct RecordDocumento;
struct RecordModulo;
struct PuntoSuCurva;

// Messages of the cutting commands.
inline constexpr int32_t kMsgErroreInterno = 14723;  // "Errore interno al CAD. Operazione non eseguita."
inline constexpr int32_t kMsgCimaNo = 14725;         // "Cimatura non eseguita"
inline constexpr int32_t kMsgRaccordoNo = 14726;     // "Raccordo non eseguito"
inline constexpr int32_t kMsgSpezzaNo = 14727;       // "Comando Spezza non eseguito"
inline constexpr int32_t kMsgTagliaNo = 14728;       // "Comando Taglia non eseguito"
inline constexpr int32_t kMsgEstendiNo = 14729;      // "Comando Estendi non eseguito"

void ModificaOggettoCima(RecordDocumento& document, RecordModulo& module, RecordInput& record);
void ModificaOggettoRaccorda(RecordDocumento& document, RecordModulo& module, RecordInput& record);
void ModificaOggettoSpezza(RecordDocumento& document, RecordModulo& module, RecordInput& record);
void ModificaOggettoTaglia(RecordDocumento& document, RecordModulo& module, RecordInput& record);
void ModificaOggettoEstendi(RecordDocumento& document, RecordModulo& module, RecordInput& record);

// The nearest entries of a list of curve positions before and after the position p: the list is
// sorted by element and parameter in place; before and after are 0-based indices, -1 for none.
// An entry exactly at p is neither.
void IntersezioniAdiacenti(PuntoSuCurva* list, int32_t count, const PuntoSuCurva& p, int32_t& before,
                           int32_t& after);
