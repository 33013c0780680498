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
    if (pxrfuzz::CheckAndLoad(name) != 0) return 0;

    pxrfuzz::SaveAndReadBack(engine.root + "/converted.pxr");
    return 0;
}
