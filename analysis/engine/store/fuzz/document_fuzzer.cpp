// Feeds arbitrary bytes to the document check and the format-104 reader; a document it accepts is
// saved again and read back, which must succeed.
#include <cstdlib>

#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/file_primitives.h"
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pxrfuzz::Engine& engine = pxrfuzz::Started();
    const std::string name = engine.root + "/input.pxr";
    pxrfuzz::Engine::Write(name, data, size);
    if (pxrfuzz::CheckAndLoad(name) != 0) return 0;

    pxrfuzz::SaveAndReadBack(engine.root + "/copy.pxr");
    return 0;
}
