/*
 * Passes the engine's notices about procedure-tree objects to a set of optional routines. Each
 * notice tests its own pointer, so a partly filled set works. The set is copied on installation,
 * and the caller's structure need not outlive the call.
 */
#include "cad/services/procedure_tree_notices.h"

namespace {

ProcedureTreeNotices g_notices;

} // namespace

ProcedureTreeNotices SetProcedureTreeNotices(const ProcedureTreeNotices& notices) {
    const ProcedureTreeNotices previous = g_notices;
    g_notices = notices;
    return previous;
}

int32_t ProcessoReplayTreeUndo(RecordModulo& module, const uint8_t* record, void*& result) {
    // With no routine the answer is 0 and result keeps whatever the caller had in it.
    return g_notices.replayTreeUndo ? g_notices.replayTreeUndo(module, record, result) : 0;
}

void ProcessoRememberObjectNode(RecordModulo& module, PosizioneDisegno& position) {
    if (g_notices.rememberObjectNode) g_notices.rememberObjectNode(module, position);
}

void ProcessoRestoreObjectNode(RecordModulo& module, PosizioneDisegno& position) {
    if (g_notices.restoreObjectNode) g_notices.restoreObjectNode(module, position);
}

void ProcessoObjectDeleted(RecordModulo& module, int32_t code) {
    if (g_notices.objectDeleted) g_notices.objectDeleted(module, code);
}

int32_t ProcessoObjectAdded(RecordModulo& module, int32_t code, int32_t type, int32_t placement) {
    return g_notices.objectAdded ? g_notices.objectAdded(module, code, type, placement) : 0;
}
