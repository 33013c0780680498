// Any bytes as the packed DIB of a picture: the painter must draw it or leave it out, never read
// outside the data, crash or allocate without bound.
#include <cstddef>
#include <cstdint>

#include "cad/engine/render/fuzz/dib_picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dibfuzz::PaintAnyDIB(data, size);
    return 0;
}
