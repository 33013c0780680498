// The procedure tree of process and procedure modules as the engine reaches it: the shell
// builds, stores and owns the tree; the engine asks for it to be created, deleted, saved to a
// block, loaded from one, and whether it holds statements.
#pragma once

#include <cstdint>

struct RecordModulo;

void CreateProcessoTree(RecordModulo& module);
void DeleteProcessoTree(RecordModulo& module);
// 1 when the root holds more than one child or one child that is not the end-of-block node.
int32_t ProcessoHasStatements(const RecordModulo& module);
// Writes the tree into a zero-filled block it allocates; the caller releases the block.
void SaveProcessoTree(const RecordModulo& module, void*& block, int32_t& size);
// Rebuilds the module's tree (which already exists, empty) from a block of SaveProcessoTree.
void LoadProcessoTree(RecordModulo& module, const void* block, int32_t size);
