// The engine's procedure-tree call-backs, forwarded to the handlers the procedure language
// installs.
#include "cad/services/procedure_tree.h"

namespace {

// Starts with all its pointers null, so each forwarder tests its own before calling.
ProcedureTreeHandlers g_handlers;

} // namespace

ProcedureTreeHandlers SetProcedureTreeHandlers(const ProcedureTreeHandlers& handlers) {
    const ProcedureTreeHandlers previous = g_handlers;
    // Replaces the whole set: a pointer left null in handlers also clears the one installed
    // before, it does not keep it.
    g_handlers = handlers;
    return previous;
}

void CreateProcessoTree(RecordModulo& module) {
    if (g_handlers.create) g_handlers.create(module);
}

void DeleteProcessoTree(RecordModulo& module) {
    if (g_handlers.destroy) g_handlers.destroy(module);
}

int32_t ProcessoHasStatements(const RecordModulo& module) {
    return g_handlers.hasStatements ? g_handlers.hasStatements(module) : 0;
}

void SaveProcessoTree(const RecordModulo& module, void*& block, int32_t& size) {
    // Cleared first, so the caller gets a null block of size 0 when no save handler is installed,
    // or when the handler returns without writing them.
    block = nullptr;
    size = 0;
    if (g_handlers.save) g_handlers.save(module, block, size);
}

void LoadProcessoTree(RecordModulo& module, const void* block, int32_t size) {
    if (g_handlers.load) g_handlers.load(module, block, size);
}

void ProcessoCountVarUses(RecordModulo& module, uint8_t* variables, int32_t count) {
    if (g_handlers.countVarUses) g_handlers.countVarUses(module, variables, count);
}
