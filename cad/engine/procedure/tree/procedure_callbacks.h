// The engine's call-backs that reach the procedure tree of a process or procedure module: its
// creation, deletion, storage and variable uses, and the runs of the tree for drawing, snapping,
// selecting, exporting, copying and exploding the module's objects.
#pragma once

#include <cstdint>

struct Box;
struct RecordDocumento;
struct RecordInput;
struct RecordModulo;
class CCADPProcesso;

// "The procedure of module ... is damaged and has been loaded empty", followed by the name.
inline constexpr int32_t kMsgProceduraDanneggiata = 14580;

// Bit of the module's flag word (module value 4) with which the procedure's drawing pane repaints
// by running the procedure; the user turns it off for slow procedures ("Abilita WM_PAINT").
inline constexpr int32_t kFlagPaintAbilitato = 1;

// Installs the storage handlers and the engine's run call-backs (all but the selection list's,
// which the program installs with its object chooser).
void InstallProcedureTree();

// The module's root, or none.
CCADPProcesso* ProcessoTree(const RecordModulo& module);

// The storage handlers.
void CreateProcessoTreeNodes(RecordModulo& module);
void DeleteProcessoTreeNodes(RecordModulo& module);
int32_t ProcessoTreeHasStatements(const RecordModulo& module);
void SaveProcessoTreeBlock(const RecordModulo& module, void*& block, int32_t& size);
void LoadProcessoTreeBlock(RecordModulo& module, const void* block, int32_t size);
void CountProcessoTreeVarUses(RecordModulo& module, uint8_t* variables, int32_t count);

// Run call-backs: module is the module whose tree runs (and whose view record it draws into).
// A draw run that ends with an error stores it as view value 301 and the stop flag (value 4) and
// returns 0; 15 (stopped) is returned as it is.
int32_t DrawProcesso(RecordDocumento& document, RecordModulo& module);
int32_t SnapProcesso(RecordDocumento& document, RecordModulo& module, Box& list, double& x, double& y);
int32_t SelectProcesso(RecordDocumento& document, RecordModulo& module, RecordInput& input,
                       int32_t checkKind);
int32_t DrawSelectedProcesso(RecordDocumento& document, RecordModulo& module, uint8_t* input);
int32_t ExportProcesso(RecordDocumento& document, RecordModulo& module);
int32_t MetafileProcesso(RecordDocumento& document, RecordModulo& module);
int32_t ClipboardProcesso(RecordDocumento& document, RecordModulo& module);
int32_t ExplodeProcesso(RecordDocumento& document, RecordModulo& module);
// Merges the box of everything the module's tree draws into the module's box; false (nothing
// run) when the module has no tree or a run of it is paused under the debugger.
bool LimitiProcesso(RecordDocumento& document, RecordModulo& module);
