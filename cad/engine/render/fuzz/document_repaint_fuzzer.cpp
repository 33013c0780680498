// Any bytes as a document that is then measured and repainted: stored data must be refused or
// skipped with a report, never reach the fatal path (the default fatal handler aborts).
#include <cstddef>
#include <cstdint>

#include "cad/engine/render/fuzz/document_repaint_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    repaintfuzz::ReadAndRepaint(data, size);
    return 0;
}
