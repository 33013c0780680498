/*
 * Serves each request by finding the first entry with the same three-part key, then reading,
 * appending or erasing; the caller's entry carries the question and, for a look-up, the answer.
 */
#include "cad/views/picture_cache.h"

#include <algorithm>

namespace {

bool SameKey(const VoceCacheDIB& a, const VoceCacheDIB& b) {
    return a.moduleKind == b.moduleKind && a.moduleCode == b.moduleCode && a.objectCode == b.objectCode;
}

} // namespace

CPictureCache::~CPictureCache() {
    Clear();
}

void CPictureCache::Clear() {
    for (const VoceCacheDIB& entry : entries_)
        RilasciaImmagineDecodificata(entry.block);
    entries_.clear();
}

LRESULT CPictureCache::Handle(WPARAM operation, VoceCacheDIB* entry) {
    if (!entry) return 0;
    const auto match = std::find_if(entries_.begin(), entries_.end(),
                                    [entry](const VoceCacheDIB& e) { return SameKey(e, *entry); });
    switch (operation) {
    case kCacheDIBCerca:
        entry->block = match != entries_.end() ? match->block : 0;
        return 1;
    case kCacheDIBMemorizza:
        // No check for the key is made here: a second entry under one key stays behind the first
        // in every search.
        entries_.push_back(*entry);
        return 1;
    case kCacheDIBRimuovi:
        if (match != entries_.end()) {
            // Freed before the erase, which invalidates match.
            RilasciaImmagineDecodificata(match->block);
            entries_.erase(match);
        }
        return 1;
    default:
        return 0;
    }
}
