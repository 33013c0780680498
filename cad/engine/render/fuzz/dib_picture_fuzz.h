// The body of the DIB-picture fuzzer, shared with the test that replays the inputs kept from
// fuzzing: any bytes are the packed DIB of a picture object's data, painted by the picture
// painter into a small raster view, once in colour and once in grey, through a frame that is
// turned and stretched so that every source pixel can be sampled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/picture_painter.h"
#include "platform/gdi/gdi.h"

namespace dibfuzz {

inline constexpr int32_t kSide = 64;

inline void PaintAnyDIB(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return;
    std::vector<uint8_t> picture(4 + size);
    std::memcpy(picture.data(), &kImmagineDIB, 4);
    if (size > 0) std::memcpy(picture.data() + 4, data, size);

    uint8_t* grc = nullptr;
    CreateGRC(grc);
    const HDC dc = CreateRasterDC(kSide, kSide);
    if (grc && dc) {
        SetDeviceGRC(grc, dc, 0);
        RecordModulo module{};
        module.grc = grc;
        OggettoEspanso object{};
        for (const int32_t colour : {1, 0}) {
            std::memcpy(grc + kGRCAttributoColori, &colour, 4);
            POINT corners[4] = {{4, 6}, {58, 2}, {60, 60}, {2, 50}};
            POINT clip[4] = {{4, 6}, {58, 2}, {60, 60}, {2, 50}};
            int32_t count = 4;
            const uint8_t* bytes = picture.data();
            int32_t length = static_cast<int32_t>(picture.size());
            DisplayRasterImage(module, corners, clip, count, bytes, length, object);
        }
    }
    if (dc) DeleteDC(dc);
    if (grc) TerminateGRC(grc);
}

} // namespace dibfuzz
