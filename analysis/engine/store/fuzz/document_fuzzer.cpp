// Feeds arbitrary bytes to the document check and the format-104 reader; a document it accepts is
// saved again and read back, which must succeed. Then, as a user goes on with what opened, the
// project is meshed, analysed (thermal, static, shear), reported and drawn with the sizes made
// small enough for a run to stay short: whatever the file held, each command either runs or
// refuses with its message, and never reaches a fatal error.
#include <cstdlib>

#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/file_primitives.h"
#include "fuzz_engine.h"
#include "project_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pxrfuzz::Engine& engine = pxrfuzz::Started();
    static const bool installed = [&] {
        pxrfuzz::InstallProjectRun(engine.root);
        return true;
    }();
    (void)installed;
    const std::string name = engine.root + "/input.pxr";
    pxrfuzz::Engine::Write(name, data, size);
    if (pxrfuzz::CheckAndLoad(name) != 0) return 0;

    pxrfuzz::SaveAndReadBack(engine.root + "/copy.pxr");
    pxrfuzz::RunOpenedProject(engine.root);
    return 0;
}
