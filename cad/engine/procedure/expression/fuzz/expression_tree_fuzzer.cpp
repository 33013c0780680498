// Any bytes as a stored expression tree.
#include "cad/engine/procedure/expression/fuzz/expression_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    expression_fuzz::CheckStoredTree(data, size);
    return 0;
}
