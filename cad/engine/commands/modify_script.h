// The step script of the modification commands and the node pick of their node steps. Each call of
// the script advances the command by one step and writes into the input record what the next step
// wants: picks or a point, the prompt, the cursor, the number bar, the Ctrl-key table, the rubber
// lines and whether the selection follows the pointer. When the command has all its input the
// script sets done and the job routine stores the change.
//
// The script's words live in these fields of the input record: the pick group in selectionSet,
// Ctrl deselecting in selectionStep, picking until the right button (AfterPick) in repeatStep, a
// click on empty space starting a window in windowOnEmpty, the cursor shape in cursorKind, the
// node phase bits in drawFlags, node picking in selectionTool, rubber lines in constructionLines,
// the drag preview in objectPreview, the stored-vector step in dragMode, the interruptible
// preview in feedbackInterrupt and saving the selection as the last one in reselect.
#pragma once

#include <cstdint>

#include "cad/engine/commands/input_record.h"

struct RecordDocumento;
struct RecordModulo;

// Command codes of the modification job.
inline constexpr int32_t kModTrasla = 101001;
inline constexpr int32_t kModRuota = 101002;
inline constexpr int32_t kModOffset = 101003;
inline constexpr int32_t kModSpecchio = 101004;
inline constexpr int32_t kModScala = 101005;
inline constexpr int32_t kModCancella = 102000;
inline constexpr int32_t kModCima = 103000;
inline constexpr int32_t kModRaccorda = 104000;
inline constexpr int32_t kModSpezza = 105000;
inline constexpr int32_t kModTaglia = 106000;
inline constexpr int32_t kModEstendi = 107000;
inline constexpr int32_t kModStira = 108000;
inline constexpr int32_t kModSequenza = 109000;
inline constexpr int32_t kModProprieta = 110000;
inline constexpr int32_t kModEsplodi = 111000;
inline constexpr int32_t kModCambia = 111010;
inline constexpr int32_t kModOrdine = 111100;
inline constexpr int32_t kModTestSelezione = 111200;
inline constexpr int32_t kModSeleziona = 112000;
inline constexpr int32_t kModCopia = 113000;
inline constexpr int32_t kModIncolla = 114000;
inline constexpr int32_t kModEsporta = 115000;
inline constexpr int32_t kModRiassegnaStili = 116000;
inline constexpr int32_t kModAttacca = 117000;

inline constexpr int32_t kSubRaccordoRetta = 104001;
inline constexpr int32_t kSubRaccordoArco = 104002;
inline constexpr int32_t kSubRaccordoQSpline = 104003;
inline constexpr int32_t kSubRaccordoCSpline = 104004;
inline constexpr int32_t kSubSpezza1 = 105001;
inline constexpr int32_t kSubSpezza2 = 105002;
inline constexpr int32_t kSubProprietaScelta = 110001;
inline constexpr int32_t kSubProprietaCodice = 110002;
inline constexpr int32_t kSubSelezionaUno = 112100;
// Copy that then deletes the picked objects (Cut of the Edit menu).
inline constexpr int32_t kSubCopiaTaglia = 113001;
inline constexpr int32_t kSubEsportaMetafile = 115100;
inline constexpr int32_t kSubEsportaScambio = 115200;

// The five transforms, whose store moves the selection or makes transformed copies of it.
inline bool IsTrasformazione(int32_t command) {
    return command >= kModTrasla && command <= kModScala;
}

// True for the commands and variants of the modify tables; a job started on any other code ends
// at once without changing anything.
bool ModifyObject_Eseguibile(int32_t command, int32_t subCommand);

void ModifyObject_Comandi(RecordDocumento& document, RecordModulo& module, RecordInput& record);

// Node pick of the node steps: mode 1 a pick box around the event's point, 2 the dragged window
// is complete, 3 clears the node marks. hit is 1 when at least one node was marked.
void SelectNodesSK(RecordDocumento& document, RecordModulo& module, RecordInput& record, int32_t& hit,
                   int32_t mode);
