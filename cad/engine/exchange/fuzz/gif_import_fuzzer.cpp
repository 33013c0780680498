// Any bytes as an exchange file imported into an open document: the import must refuse what it
// cannot read with its message, never through the fatal path (the default fatal handler aborts,
// which the fuzzer reports).
#include <cstddef>
#include <cstdint>

#include "cad/engine/exchange/fuzz/gif_import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gifimportfuzz::ImportAnyFile(data, size);
    return 0;
}
