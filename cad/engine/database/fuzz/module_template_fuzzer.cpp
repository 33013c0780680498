// Any bytes as a module template: the loader must refuse what it cannot read with a message and
// leave the module as it was, never end in a fatal error (the default fatal handler aborts).
#include <cstddef>
#include <cstdint>

#include "cad/engine/database/fuzz/module_template_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    templatefuzz::LoadAnyModuleTemplate(data, size);
    return 0;
}
