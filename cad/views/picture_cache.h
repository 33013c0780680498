// The drawing view's cache of decoded pictures: entries keyed by module kind, module code and the
// code of the picture object, each holding the block the picture painter decoded. The cache owns
// the blocks: it frees one when its entry is removed and all of them when it is destroyed.
// Look-up and removal are linear searches in insertion order, as the entries are few.
#pragma once

#include <vector>

#include "cad/engine/render/picture_painter.h"
#include "platform/ui/window_messages.h"

class CPictureCache {
  public:
    CPictureCache() = default;
    ~CPictureCache();
    CPictureCache(const CPictureCache&) = delete;
    CPictureCache& operator=(const CPictureCache&) = delete;

    // The WM_CAD_DIBCACHE operations on an entry: 1 look up (the entry's block := the first match,
    // 0 when none), 2 store (the entry is appended and its block taken over), 3 remove (the first
    // match, its block freed). 1 for these, 0 for another operation or no entry.
    LRESULT Handle(WPARAM operation, VoceCacheDIB* entry);
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    // Frees every block.
    void Clear();

  private:
    std::vector<VoceCacheDIB> entries_;
};
