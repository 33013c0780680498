// Any bytes as the clipboard document, an imported document or a document template: the readers
// and merges must refuse what they cannot use with a message, never with a fatal error (the
// default fatal handler aborts, which the fuzzer reports).
#include <cstddef>
#include <cstdint>

#include "cad/app/fuzz/document_entry_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    entryfuzz::ReadAnyDocumentEntry(data, size);
    return 0;
}
