// Any bytes as the application block of a document file: the reader must refuse what it cannot
// read with an archive exception, never crash, read out of bounds or make a huge allocation.
#include <cstddef>
#include <cstdint>

#include "cad/app/fuzz/application_block_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    blockfuzz::ReadAnyApplicationBlock(data, size);
    return 0;
}
