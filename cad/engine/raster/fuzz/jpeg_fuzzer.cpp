// Feeds arbitrary bytes to the JPEG decoder and size reader: a block or null, never a crash.
#include <cstddef>
#include <cstdint>

#include "cad/engine/raster/jpeg_decode.h"
#include "platform/core/cfile.h"
#include "platform/core/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::CMemFile file(data, static_cast<int64_t>(size));
    int32_t width = 0, height = 0;
    // A few hundred bytes can describe a picture of a billion pixels, which decodes correctly but
    // slowly; the size limits themselves are covered by the unit tests.
    if (JPEGGetSize(file, width, height) == 0 || int64_t{width} * height > (int64_t{1} << 20)) return 0;
    platform::CMemFile again(data, static_cast<int64_t>(size));
    platform::ReleaseBlock(JPEGToDIB(again));
    return 0;
}
