// Stand-ins until the procedure tree view exists: no frame shows a module, so every notice is
// answered as the engine expects in that case.
#include "cad/services/procedure_tree_notices.h"

int32_t ProcessoReplayTreeUndo(RecordModulo&, const uint8_t*, void*&) {
    return 0;
}

void ProcessoRememberObjectNode(RecordModulo&, PosizioneDisegno&) {}

void ProcessoRestoreObjectNode(RecordModulo&, PosizioneDisegno&) {}

void ProcessoObjectDeleted(RecordModulo&, int32_t) {}

int32_t ProcessoObjectAdded(RecordModulo&, int32_t, int32_t, int32_t) {
    return 0;
}
