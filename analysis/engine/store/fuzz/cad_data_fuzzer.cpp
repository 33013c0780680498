// Any bytes as the file that names the CAD program's folder: the start must take a usable path
// or refuse the file with a message and run on without the link, never end in a fatal error, and
// the base it keeps must end inside its field and be the start of the file's text.
#include <cstring>

#include "analysis/engine/store/project_record.h"
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pxrfuzz::Engine& engine = pxrfuzz::Started();
    pxrfuzz::Engine::Write(engine.root + "/Torvelimax/GifData", data, size);
    GetDirectoryInstall();
    const char* base = GV().cadBase;
    const size_t length = strnlen(base, sizeof GV().cadBase);
    if (length == sizeof GV().cadBase) std::abort();
    if (length > size || (length > 0 && std::memcmp(base, data, length) != 0)) std::abort();
    return 0;
}
