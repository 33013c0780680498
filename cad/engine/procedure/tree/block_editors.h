// The edit dialogs of the blocks, installed by kind by the procedure window's layer, so that the
// tree reaches them without depending on the window system.
#pragma once

#include <cstdint>

class CCADPNode;
class ProcedureDrawView;

// Opens the dialog of node on copies of its fields and stores them back on OK; returns the
// dialog's result (1 for OK).
using BlockEditor = int32_t (*)(CCADPNode& node, ProcedureDrawView* view, CCADPNode* root, CCADPNode* parent);

// Installs (or with nullptr removes) the editor of a node kind.
void SetBlockEditor(int32_t kind, BlockEditor editor);
// The editor of a node kind, or nullptr.
BlockEditor GetBlockEditor(int32_t kind);
