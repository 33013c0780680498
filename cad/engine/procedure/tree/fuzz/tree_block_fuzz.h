// The property the tree-block fuzzer checks, shared with the test that replays its finds: any
// bytes load as a whole tree or leave an empty procedure, and a tree that loaded saves into a
// block that loads back and saves to the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cad/engine/procedure/tree/node_stream.h"
#include "cad/engine/procedure/tree/procedure_node.h"

namespace tree_fuzz {

inline void Require(bool condition) {
    if (!condition) std::abort();
}

inline void CheckTreeBlock(const uint8_t* data, size_t size) {
    CCADPProcesso root(true);
    root.ResetToEmpty();
    const TreeBlockResult result = LoadTreeBlock(root, data, size);
    if (result != TreeBlockResult::kLoaded) {
        Require(root.children.size() == 1 && root.children[0]->GetKind() == kNodoFineBlocco);
        return;
    }
    const std::vector<uint8_t> saved = SaveTreeBlock(root);
    Require(static_cast<int32_t>(saved.size()) == root.GetStoreSize());
    CCADPProcesso again(true);
    Require(LoadTreeBlock(again, saved.data(), saved.size()) == TreeBlockResult::kLoaded);
    Require(SaveTreeBlock(again) == saved);
}

} // namespace tree_fuzz
