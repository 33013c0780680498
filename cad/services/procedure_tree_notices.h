// The notices the engine sends to the window that shows a module's procedure tree when objects of
// a process or procedure module change. The procedure windows install the routines that answer
// them at start-up; until then, and for a module no window shows, no notice changes anything.
#pragma once

#include <cstdint>

struct RecordModulo;

// PosizioneDisegno: where an object's node sits in the procedure tree. Word 1 the object's
// position, word 3 its code, words 9-12 kept by the frame (parent number, node number, index in
// the parent, flags).
inline constexpr int32_t kParolePosizioneDisegno = 12;
struct PosizioneDisegno {
    int32_t parole[kParolePosizioneDisegno];
};
static_assert(sizeof(PosizioneDisegno) == 48);

// Applies a procedure-tree undo record and writes its inverse into result; 0 when no frame.
int32_t ProcessoReplayTreeUndo(RecordModulo& module, const uint8_t* record, void*& result);
void ProcessoRememberObjectNode(RecordModulo& module, PosizioneDisegno& position);
void ProcessoRestoreObjectNode(RecordModulo& module, PosizioneDisegno& position);
void ProcessoObjectDeleted(RecordModulo& module, int32_t code);
// placement: 0 at the window's selection, a code before (positive) or after (negative) the node
// of that object.
int32_t ProcessoObjectAdded(RecordModulo& module, int32_t code, int32_t type, int32_t placement);

// The routines behind the notices; a missing one answers as when no window shows the module.
struct ProcedureTreeNotices {
    int32_t (*replayTreeUndo)(RecordModulo& module, const uint8_t* record, void*& result) = nullptr;
    void (*rememberObjectNode)(RecordModulo& module, PosizioneDisegno& position) = nullptr;
    void (*restoreObjectNode)(RecordModulo& module, PosizioneDisegno& position) = nullptr;
    void (*objectDeleted)(RecordModulo& module, int32_t code) = nullptr;
    int32_t (*objectAdded)(RecordModulo& module, int32_t code, int32_t type, int32_t placement) = nullptr;
};
// Installs the routines and returns those installed before.
ProcedureTreeNotices SetProcedureTreeNotices(const ProcedureTreeNotices& notices);
