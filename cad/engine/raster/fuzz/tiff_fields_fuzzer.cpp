// Builds a well-formed TIFF directory from the first input bytes (size, kind, depth, samples,
// strips, colour map) around the remaining bytes as pixel data, so that every combination of
// fields reaches the decoder's own row conversion rather than stopping in the library's parser.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cad/engine/raster/tests/tiff_fixture.h"
#include "cad/engine/raster/tiff_decode.h"
#include "platform/core/cfile.h"
#include "platform/core/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    static const uint16_t kBits[] = {1, 2, 4, 8, 16, 12, 3, 32};
    const uint32_t width = 1 + data[0] % 40;
    const uint32_t height = 1 + data[1] % 40;
    const uint16_t photometric = data[2] % 9;
    const uint16_t bits = kBits[data[3] % 8];
    const uint16_t samples = static_cast<uint16_t>(1 + data[4] % 5);
    const uint16_t planar = 1 + data[5] % 2;
    const uint32_t rowsPerStrip = data[6];
    const uint8_t flags = data[7];
    tifftest::TiffBuilder b = tifftest::PlainImage(width, height, photometric, bits, samples);
    b.Short(284, {planar});
    if (rowsPerStrip != 0) b.Long(278, {rowsPerStrip});
    if (flags & 1) b.Short(296, {static_cast<uint16_t>(1 + flags / 2 % 3)}).Rational(282, 300, 1).Rational(283, 7, 3);
    if ((flags & 8) && bits <= 8) {
        std::vector<uint16_t> map(3u << bits);
        for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint16_t>(i * (flags | 1) * 257);
        b.Short(320, map);
    }
    const std::vector<uint8_t> bytes = b.Build(std::vector<uint8_t>(data + 8, data + size));
    platform::CMemFile file(bytes.data(), static_cast<int64_t>(bytes.size()));
    platform::ReleaseBlock(TIFFToDIB(file));
    return 0;
}
