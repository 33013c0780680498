// Fuzzes the DXF group-code reader and the table reader, writing back the tables it read.
#include <string>
#include <unistd.h>

#include "plugins/dxf/fuzz/fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string prefix = "/tmp/dxf-fuzz-" + std::to_string(getpid());
    dxffuzz::DxfPairsInput(data, size, prefix + "-in.dxf", prefix + "-out.dxf");
    return 0;
}
