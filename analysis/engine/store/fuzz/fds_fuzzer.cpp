// Feeds arbitrary text to the FdS reader, once as an opened document and once merged over the
// project it gave. Whatever the opening kept must export as a text that reads back without an
// error and exports again byte for byte, and a merge that is not taken must leave the project's
// export as it was.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/fds_export.h"
#include "analysis/engine/store/fds_import.h"
#include "analysis/engine/store/file_primitives.h"
#include "fuzz_engine.h"

namespace {

bool ReadFile(const std::string& path) {
    EngineFile file = 0;
    OpenFile(file, path.c_str(), kOpenExisting, kAccessRead);
    if (file == 0) std::abort();
    const bool clean = ReadFs(file);
    CloseFile(file, path.c_str(), 0);
    return clean;
}

std::string Export(const std::string& path) {
    CommandResult result{};
    pxrfuzz::SetChosenFile(path);
    EsportaFile(1, result);
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pxrfuzz::Engine& engine = pxrfuzz::Started();
    const std::string input = engine.root + "/input.FdS";
    const std::string exported = engine.root + "/export.FdS";
    pxrfuzz::Engine::Write(input, data, size);

    NewDOC();
    ReadFile(input);
    const std::string first = Export(exported);
    NewDOC();
    if (!ReadFile(exported) || Export(exported) != first) std::abort();

    // The merge: taken whole or not at all.
    const std::string before = Export(exported);
    pxrfuzz::SetChosenFile(input);
    int32_t merged = 0;
    ImportaFdS(merged);
    if (merged == 0 && Export(exported) != before) std::abort();
    return 0;
}
