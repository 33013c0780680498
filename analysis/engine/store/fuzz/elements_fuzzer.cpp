// Feeds arbitrary bytes to the expansion of packed elements: the first byte chooses the kind, the
// rest is the packed data. An element it accepts packs and expands again to the same element.
#include <cstdlib>
#include <cstring>

#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/packed_elements.h"
#include "fuzz_engine.h"

namespace {

// Packs element and expands it again into a new block; aborts when the packed form is refused.
void* RoundTrip(const void* element, int32_t kind) {
    void* packed = nullptr;
    int32_t length = 0;
    ComprimiElem(element, packed, length, kind);
    void* again = nullptr;
    int32_t read = 0;
    if (!EspandiElem(again, packed, read, kind, length) || read != length) std::abort();
    Deallocate(packed);
    return again;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static constexpr int32_t kKinds[] = {kElementOutline, kElementBars, kElementTendons, 200201, 200205};
    constexpr size_t kTexts = 256; // name and description
    pxrfuzz::Started();
    if (size < 1) return 0;
    const int32_t kind = kKinds[data[0] % 5];
    const int32_t available = static_cast<int32_t>(size - 1);
    void* element = nullptr;
    int32_t consumed = 0;
    if (EspandiElem(element, data + 1, consumed, kind, available)) {
        if (consumed < 0 || consumed > available) std::abort();
        // Packing keeps the texts up to their terminator and everything after them: one round trip
        // changes at most the text bytes after a terminator, a second changes nothing.
        void* once = RoundTrip(element, kind);
        void* twice = RoundTrip(once, kind);
        const size_t bytes = static_cast<size_t>(ElementSize(kind));
        const auto* a = static_cast<const uint8_t*>(element);
        const auto* b = static_cast<const uint8_t*>(once);
        if (std::memcmp(a + kTexts, b + kTexts, bytes - kTexts) != 0 || std::memcmp(once, twice, bytes) != 0)
            std::abort();
        Deallocate(twice);
        Deallocate(once);
    }
    Deallocate(element);
    return 0;
}
