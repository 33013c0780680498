// Feeds arbitrary bytes to the section data bases: the first byte chooses the kind (sections,
// bars, tendons), the rest is a store image. An image it accepts lists its names and expands or
// refuses every element without a fatal error, and its compacted image is accepted again with the
// same entries.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/packed_elements.h"
#include "analysis/engine/store/section_database.h"
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static constexpr int32_t kKinds[] = {kDataBaseSections, kDataBaseBars, kDataBaseTendons};
    pxrfuzz::Started();
    if (size < 1 || size > (1u << 24)) return 0;
    const int32_t kind = kKinds[data[0] % 3];
    DBStore store{};
    DBStoreInit(store);
    if (DBStoreLoadImage(store, data + 1, static_cast<int32_t>(size - 1))) {
        std::vector<char16_t> names = DBElemNames(store);
        DBSortNames(names.data(), store.count);
        void* element = nullptr;
        for (int32_t i = 0; i < store.count; ++i) {
            const DBIndexEntry& entry = store.index[i];
            int32_t consumed = 0;
            if (EspandiElem(element, store.data + entry.offset - 1, consumed, kind, entry.size) &&
                (consumed < 0 || consumed > entry.size))
                std::abort();
        }
        if (element) Deallocate(element);
        const std::vector<uint8_t> image = DBStoreImage(store);
        DBStore again{};
        DBStoreInit(again);
        if (!DBStoreLoadImage(again, image.data(), static_cast<int32_t>(image.size())) ||
            again.count != store.count || DBStoreImage(again) != image)
            std::abort();
        DBStoreFree(again);
    }
    DBStoreFree(store);
    return 0;
}
