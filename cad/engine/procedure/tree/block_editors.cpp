/*
 * Maps each node kind to its edit dialog in a table built on first use; a null editor removes the
 * entry, an unknown kind yields null.
 */
#include "cad/engine/procedure/tree/block_editors.h"

#include <map>

namespace {

std::map<int32_t, BlockEditor>& Editors() {
    static std::map<int32_t, BlockEditor> editors;
    return editors;
}

} // namespace

void SetBlockEditor(int32_t kind, BlockEditor editor) {
    if (editor)
        Editors()[kind] = editor;
    else
        Editors().erase(kind);
}

BlockEditor GetBlockEditor(int32_t kind) {
    const auto found = Editors().find(kind);
    return found == Editors().end() ? nullptr : found->second;
}
