// Fuzzes the exchange file reader (rows, blocks, sub-blocks, fill ties) and writes back what it
// accepted.
#include <string>
#include <unistd.h>

#include "plugins/dxf/fuzz/fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string prefix = "/tmp/dxf-fuzz-" + std::to_string(getpid());
    dxffuzz::ExchangeInput(data, size, prefix + "-in.gif", prefix + "-out.gif");
    return 0;
}
