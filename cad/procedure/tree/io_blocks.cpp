#include "cad/procedure/tree/io_blocks.h"

#include "cad/procedure/tree/procedure_node.h"

std::unique_ptr<CCADPNode> CreateIONode(int32_t, bool) {
    return nullptr;
}
