// The body of the module-template fuzzer, shared with the test that replays the inputs kept from
// fuzzing: any bytes are loaded as a module template into a fresh drawing module, once with every
// part but the styles and once with every part.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cad/engine/database/fuzz/fuzz_file.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/templates.h"

namespace templatefuzz {

inline constexpr int32_t kAllButStyles =
    kModelloIcona | kModelloDescrizione | kModelloGrafica | kModelloStampa | kModelloLayer;
inline constexpr int32_t kMasks[] = {kAllButStyles, kAllButStyles | kModelloStili};

inline void LoadAnyModuleTemplate(const uint8_t* data, size_t size) {
    fuzzfile::SilentMessages silent;
    for (const std::vector<uint8_t>& bytes : fuzzfile::AsReadAndResealed(data, size, kSizeCodiciFile2)) {
        fuzzfile::MemoryFile file(bytes);
        if (file.handle() < 0) return;
        for (const int32_t mask : kMasks) {
            ::lseek(file.handle(), 0, SEEK_SET);
            RecordModulo module;
            CreateModulo(module, kModuloDisegno);
            void* undo = nullptr;
            int32_t result = 1;
            CaricaModelloModulo(file.handle(), module, undo, mask, result);
            TerminateModulo(module);
            // A file the header check refuses is refused under every mask.
            if (result != 0 && CheckCodiciFile2(file.handle(), kFileModelloModulo, kControlloApertura) != 0) break;
        }
    }
}

} // namespace templatefuzz
