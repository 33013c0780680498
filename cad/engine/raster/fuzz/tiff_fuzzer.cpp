// Feeds arbitrary bytes to the TIFF decoder: it must return a block or null, never crash.
#include <cstddef>
#include <cstdint>

#include "cad/engine/raster/tiff_decode.h"
#include "platform/core/cfile.h"
#include "platform/core/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::CMemFile file(data, static_cast<int64_t>(size));
    platform::ReleaseBlock(TIFFToDIB(file));
    return 0;
}
