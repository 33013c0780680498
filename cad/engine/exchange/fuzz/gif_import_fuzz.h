// The body of the exchange-import fuzzer, shared with the test that replays the inputs kept from
// fuzzing: any bytes as an exchange file are imported into an empty document and into one that
// already holds a module of the same name, so the passes, the checks and the merge all run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cad/engine/database/document_record.h"
#include "cad/engine/database/fuzz/fuzz_file.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/exchange/gif_import.h"

namespace gifimportfuzz {

inline void ImportAnyFile(const uint8_t* data, size_t size) {
    fuzzfile::SilentMessages silent;
    fuzzfile::MemoryFile file(std::vector<uint8_t>(data, data + size));
    if (file.handle() < 0) return;
    for (const int32_t target : {kModuloDisegno, kModuloBlocco}) {
        RecordDocumento document{};
        CreateDocumento(document);
        if (target == kModuloBlocco) {
            RecordModulo* module = nullptr;
            InsertNewModulo(document, module, kModuloDisegno, u"Pianta");
        }
        int32_t rootKind = 0, rootCode = 0, result = 0;
        ImportaGrInFile_CtrlCapStip(document, file.handle(), target, rootKind, rootCode, result);
        TerminateDocumento(document);
    }
}

} // namespace gifimportfuzz
