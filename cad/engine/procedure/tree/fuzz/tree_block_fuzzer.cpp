// Any bytes as the stored procedure tree of a module.
#include "cad/engine/procedure/tree/fuzz/tree_block_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tree_fuzz::CheckTreeBlock(data, size);
    return 0;
}
