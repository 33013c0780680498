// The body of the metafile-picture fuzzer, shared with the test that replays the inputs kept from
// fuzzing: any bytes are played as the enhanced metafile of a picture object's data, and
// converted as a Windows metafile (a placeable one without its placeable header, as the picture
// command reads it) and played again, by the picture painter into a small raster view through a
// turned frame.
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
#include "platform/gdi/gdi_metafile.h"

namespace metafilefuzz {

inline constexpr int32_t kSide = 48;

inline void Paint(const uint8_t* bytes, size_t size) {
    std::vector<uint8_t> picture(4 + size);
    std::memcpy(picture.data(), &kImmagineMetafile, 4);
    if (size > 0) std::memcpy(picture.data() + 4, bytes, size);
    uint8_t* grc = nullptr;
    CreateGRC(grc);
    const HDC dc = CreateRasterDC(kSide, kSide);
    if (grc && dc) {
        SetDeviceGRC(grc, dc, 0);
        RecordModulo module{};
        module.grc = grc;
        OggettoEspanso object{};
        const int32_t colour = 1;
        std::memcpy(grc + kGRCAttributoColori, &colour, 4);
        POINT corners[4] = {{4, 6}, {44, 2}, {46, 44}, {2, 40}};
        POINT clip[4] = {{4, 6}, {44, 2}, {46, 44}, {2, 40}};
        int32_t count = 4;
        const uint8_t* data = picture.data();
        int32_t length = static_cast<int32_t>(picture.size());
        DisplayRasterImage(module, corners, clip, count, data, length, object);
    }
    if (dc) DeleteDC(dc);
    if (grc) TerminateGRC(grc);
}

inline void PaintAnyMetafile(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return;
    Paint(data, size);
    uint32_t key = 0;
    if (size >= 4) std::memcpy(&key, data, 4);
    const size_t skip = key == 0x9AC6CDD7u && size >= 22 ? 22 : 0;
    const auto windowsSize = static_cast<UINT>(size - skip);
    const HMETAFILE windows = SetMetaFileBitsEx(windowsSize, data + skip);
    if (!windows) return;
    if (const HENHMETAFILE enhanced = SetWinMetaFileBits(windowsSize, data + skip, 0, nullptr)) {
        std::vector<uint8_t> bits(GetEnhMetaFileBits(enhanced, 0, nullptr));
        GetEnhMetaFileBits(enhanced, static_cast<UINT>(bits.size()), bits.data());
        DeleteEnhMetaFile(enhanced);
        Paint(bits.data(), bits.size());
    }
    DeleteMetaFile(windows);
}

} // namespace metafilefuzz
