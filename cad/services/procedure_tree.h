// The procedure tree of process and procedure modules as the engine reaches it: the program
// builds, stores and owns the tree; the engine asks for it to be created, deleted, saved to a
// block, loaded from one, whether it holds statements, and for its uses of the variables.
// The procedure language installs the handlers at start-up; until then a module has no tree,
// saves an empty block and loads any block as an empty procedure.
#pragma once

#include <cstdint>

struct RecordModulo;

void CreateProcessoTree(RecordModulo& module);
void DeleteProcessoTree(RecordModulo& module);
// 1 when the root holds more than one child or one child that is not the end-of-block node.
int32_t ProcessoHasStatements(const RecordModulo& module);
// Writes the tree into a zero-filled block it allocates; the caller releases the block.
void SaveProcessoTree(const RecordModulo& module, void*& block, int32_t& size);
// Rebuilds the module's tree (which already exists, empty) from a block of SaveProcessoTree. A
// damaged block leaves the module an empty procedure and tells the user, naming the module.
void LoadProcessoTree(RecordModulo& module, const void* block, int32_t size);
// Adds the tree's uses of the module's variables to the counters of the 60-byte entries.
void ProcessoCountVarUses(RecordModulo& module, uint8_t* variables, int32_t count);

struct ProcedureTreeHandlers {
    void (*create)(RecordModulo& module) = nullptr;
    void (*destroy)(RecordModulo& module) = nullptr;
    int32_t (*hasStatements)(const RecordModulo& module) = nullptr;
    void (*save)(const RecordModulo& module, void*& block, int32_t& size) = nullptr;
    void (*load)(RecordModulo& module, const void* block, int32_t size) = nullptr;
    void (*countVarUses)(RecordModulo& module, uint8_t* variables, int32_t count) = nullptr;
};
// Installs the handlers (all of them; an empty one keeps the default) and returns those
// installed before.
ProcedureTreeHandlers SetProcedureTreeHandlers(const ProcedureTreeHandlers& handlers);
