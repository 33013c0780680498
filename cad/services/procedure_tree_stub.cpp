// The least procedure tree the engine needs until the procedure language takes it over: a root
// holding a list of child node kinds, created with its one end-of-block node. Saved blocks carry
// the stored header (-1, format version, root value) followed by the child count and kinds.
#include "cad/services/procedure_tree.h"

#include <algorithm>
#include <cstring>

#include "cad/engine/database/module_record.h"
#include "platform/core/memory.h"

namespace {

constexpr int32_t kNodoFineBlocco = 99;
// Version 9: calls of the text search store both of their texts.
constexpr int32_t kFormatVersion = 9;
constexpr int32_t kMaxChildren = 1024;

struct AlberoProcedura {
    int32_t valoreRadice;
    int32_t numFigli;
    int32_t figli[kMaxChildren];
};

AlberoProcedura* Tree(RecordModulo& module) {
    return static_cast<AlberoProcedura*>(module.alberoProcedura);
}
const AlberoProcedura* Tree(const RecordModulo& module) {
    return static_cast<const AlberoProcedura*>(module.alberoProcedura);
}

int32_t Word(const uint8_t* bytes, int32_t at) {
    int32_t v;
    std::memcpy(&v, bytes + at, 4);
    return v;
}

} // namespace

void CreateProcessoTree(RecordModulo& module) {
    DeleteProcessoTree(module);
    int64_t real = 0;
    auto* tree = static_cast<AlberoProcedura*>(platform::AllocateZeroed(sizeof(AlberoProcedura), real));
    if (!tree) return;
    tree->numFigli = 1;
    tree->figli[0] = kNodoFineBlocco;
    module.alberoProcedura = tree;
}

void DeleteProcessoTree(RecordModulo& module) {
    platform::ReleaseBlock(module.alberoProcedura);
    module.alberoProcedura = nullptr;
}

int32_t ProcessoHasStatements(const RecordModulo& module) {
    const AlberoProcedura* tree = Tree(module);
    if (!tree) return 0;
    return tree->numFigli > 1 || (tree->numFigli == 1 && tree->figli[0] != kNodoFineBlocco) ? 1 : 0;
}

void SaveProcessoTree(const RecordModulo& module, void*& block, int32_t& size) {
    const AlberoProcedura* tree = Tree(module);
    const int32_t children = tree ? tree->numFigli : 0;
    const int32_t bytes = 4 * (4 + children);
    int64_t real = 0;
    block = platform::AllocateZeroed(bytes, real);
    size = block ? bytes : 0;
    if (!block) return;
    const int32_t words[4] = {-1, kFormatVersion, tree ? tree->valoreRadice : 0, children};
    std::memcpy(block, words, sizeof words);
    if (children > 0)
        std::memcpy(static_cast<uint8_t*>(block) + 16, tree->figli, 4 * static_cast<size_t>(children));
}

void LoadProcessoTree(RecordModulo& module, const void* block, int32_t size) {
    AlberoProcedura* tree = Tree(module);
    if (!tree || !block || size < 4) return;
    const auto* bytes = static_cast<const uint8_t*>(block);
    int32_t at = 0;
    int32_t version = 1;
    if (Word(bytes, 0) == -1) {
        if (size < 8) return;
        version = Word(bytes, 4);
        at = 8;
    }
    int32_t root = 0;
    if (version >= 4) {
        if (size < at + 4) return;
        root = Word(bytes, at);
        at += 4;
    }
    if (size < at + 4) return;
    const int32_t declared = Word(bytes, at);
    at += 4;
    // A block is taken only when it holds every child it declares.
    if (declared < 0 || declared > kMaxChildren || (size - at) / 4 < declared) return;
    tree->valoreRadice = root;
    tree->numFigli = declared;
    std::memcpy(tree->figli, bytes + at, 4 * static_cast<size_t>(declared));
}
