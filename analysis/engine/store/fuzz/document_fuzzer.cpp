// Feeds arbitrary bytes to the document check and the format-104 reader; a document it accepts is
// saved again and read back, which must succeed.
#include <cstdlib>

#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/file_primitives.h"
#include "fuzz_engine.h"

namespace {

// Checks the file at path for an open and loads it: the load's status, or -1 when refused.
int32_t CheckAndLoad(const std::string& path) {
    EngineFile file = 0;
    OpenFile(file, path.c_str(), kOpenExisting, kAccessRead);
    if (file == 0) return -1;
    int32_t refused = 1;
    CheckDOCFile(file, path.c_str(), 1, refused);
    int32_t status = -1;
    if (refused == 0 && DocFileKind() == kDocBinary) {
        NewDOC();
        LoadDOC(file, status);
    }
    CloseFile(file, path.c_str(), 0);
    return status;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pxrfuzz::Engine& engine = pxrfuzz::Started();
    const std::string name = engine.root + "/input.pxr";
    pxrfuzz::Engine::Write(name, data, size);
    if (CheckAndLoad(name) != 0) return 0;

    const std::string copy = engine.root + "/copy.pxr";
    EngineFile file = 0;
    OpenFile(file, copy.c_str(), kCreateAlways, kAccessReadWrite);
    if (file == 0) std::abort();
    int32_t refused = 1;
    CheckDOCFile(file, copy.c_str(), 0, refused);
    int32_t status = -1;
    SaveDOC(file, status);
    CloseFile(file, copy.c_str(), 0);
    if (status != 0 || CheckAndLoad(copy) != 0) std::abort();
    return 0;
}
