// Any bytes as a style file of every kind: the reader must refuse what it cannot read with a
// message, never with a fatal error (the default fatal handler aborts, which the fuzzer reports).
#include <cstddef>
#include <cstdint>

#include "cad/engine/database/fuzz/style_file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stylefuzz::ReadAnyStyleFile(data, size);
    return 0;
}
