// Any bytes as an enhanced or a Windows metafile of a picture: the player must draw what precedes
// any damage or nothing, never read outside the data, crash or allocate without bound.
#include <cstddef>
#include <cstdint>

#include "cad/engine/render/fuzz/metafile_picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    metafilefuzz::PaintAnyMetafile(data, size);
    return 0;
}
