// Any bytes as a sequence of edits of two documents, objects copied between them included: after
// each edit, both documents saved and read back must be the ones in memory, objects, variables and
// use counters alike, with no notice and no fatal error; a disagreement is reported with the edits
// that led to it and ends the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cad/engine/commands/fuzz/command_sequence_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = sequencefuzz::EseguiSequenza(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
