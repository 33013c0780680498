// Fuzzes the DXF document reader: every input is read or refused with a result code, and what
// was read is written and reads back to the same file.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "plugins/dxf/fuzz/fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string prefix = "/tmp/dxf-fuzz-document-" + std::to_string(getpid());
    int32_t result = dxffuzz::DxfDocumentInput(data, size, prefix + "-in.dxf", prefix + "-out.dxf");
    if (result == -2) std::abort();
    return 0;
}
