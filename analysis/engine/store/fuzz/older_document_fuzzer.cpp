// Feeds arbitrary bytes to the reader of older documents: the first byte chooses the format (2-4,
// 100-103), the rest follows a document header of that format. A document it accepts is saved as
// format 104 and read back, which must succeed.
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/file_header.h"
#include "analysis/engine/store/file_primitives.h"
#include "fuzz_engine.h"

namespace {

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
    static constexpr int32_t kFormats[] = {2, 3, 4, 100, 101, 102, 103};
    pxrfuzz::Engine& engine = pxrfuzz::Started();
    if (size < 1) return 0;
    FileHeader24 header{};
    DOCFileHeader(header);
    header.format = kFormats[data[0] % 7];
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string name = engine.root + "/old.pxr";
    pxrfuzz::Engine::Write(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (CheckAndLoad(name) != 0) return 0;

    const std::string copy = engine.root + "/converted.pxr";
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
