// Any bytes as an exchange file imported into an empty document: the import must refuse what it
// cannot read with its message, never through the fatal path (the fuzzer reports the abort).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cad/engine/database/document_record.h"
#include "cad/engine/database/fuzz/fuzz_file.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/exchange/gif_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfile::SilentMessages silent;
    fuzzfile::MemoryFile file(std::vector<uint8_t>(data, data + size));
    if (file.handle() < 0) return 0;
    RecordDocumento document{};
    CreateDocumento(document);
    int32_t rootKind = 0, rootCode = 0, result = 0;
    ImportaGrInFile_CtrlCapStip(document, file.handle(), 10101, rootKind, rootCode, result);
    TerminateDocumento(document);
    return 0;
}
