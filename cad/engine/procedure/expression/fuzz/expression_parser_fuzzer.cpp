// Any text as an expression of a module with a few variables of every type and shape.
#include "cad/engine/procedure/expression/fuzz/expression_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    expression_fuzz::CheckParsedText(data, size);
    return 0;
}
