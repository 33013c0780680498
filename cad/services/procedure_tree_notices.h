// The notices the engine sends to the frame that shows a module's procedure tree when objects of
// a process or procedure module change. Until the procedure language provides the frames these
// do nothing: no frame shows any module.
#pragma once

#include <cstdint>

struct RecordModulo;

// PosizioneDisegno: where an object's node sits in the procedure tree. Word 1 the object's
// position, word 3 its code, words 9-12 kept by the frame (parent key, two node values, index).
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
int32_t ProcessoObjectAdded(RecordModulo& module, int32_t code, int32_t type, int32_t placement);
