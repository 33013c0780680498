// The factory of the input and output blocks.
#include "cad/engine/procedure/tree/io_blocks.h"

#include "cad/engine/procedure/tree/action_blocks.h"
#include "cad/engine/procedure/tree/file_block.h"
#include "cad/engine/procedure/tree/output_blocks.h"

// Turns a kind number into a new block of the matching class, owned by the caller. newNumber goes
// unchanged to the constructor, and a kind without a case gives null, so the result has to be
// tested before the block is linked or loaded.
std::unique_ptr<CCADPNode> CreateIONode(int32_t kind, bool newNumber) {
    switch (kind) {
    case kNodoOutput:
        return std::make_unique<CCADPOutput>(newNumber);
    case kNodoDialog:
        return std::make_unique<CCADPDialog>(newNumber);
    case kNodoDlgArray:
        return std::make_unique<CCADPDlgArray>(newNumber);
    case kNodoFile:
        return std::make_unique<CCADPFile>(newNumber);
    case kNodoExecute:
        return std::make_unique<CCADPExecute>(newNumber);
    case kNodoDrawControl:
        return std::make_unique<CCADPDrawControl>(newNumber);
    case kNodoStampa:
        return std::make_unique<CCADPStampa>(newNumber);
    default:
        return nullptr;
    }
}
