// Colour BYBLOCK of an import: the entities of a block that take the colour of the INSERT placing
// the block. A module instance has no colour of its own in the drawing, so such an entity gets
// the one colour every INSERT of its block agrees on, or its layer's colour when they differ.
#include <memory>
#include <string>

#include "plugins/dxf/aci_palette.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/import_context.h"
#include "plugins/dxf/run_state.h"

namespace {

// Deeper chains of blocks placed in colour BYBLOCK (or blocks placing each other) give no colour.
constexpr int32_t kMostByBlockLevels = 64;

} // namespace

int32_t DxfImportSession::ByBlockColourRef(CCIF_Module& block, int32_t fallbackAci) {
    for (const ByBlockStyle& known : byBlockStyles_) {
        if (known.module == &block && known.fallbackAci == fallbackAci) {
            ++known.style->useCount;
            return known.style->serial;
        }
    }
    auto style = std::make_unique<CCIF_Style>(kStyleColor);
    style->moduleNumber = block.number;
    style->serial = ++runState.styleSerial;
    // No palette colour is negative: the style is never taken for a colour looked up by value
    // before ResolveByBlockColours gives it its own.
    style->AddKeyInt("C1", -1);
    style->AddKeyInt("C2", -1);
    style->useCount = 1;
    byBlockStyles_.push_back({&block, fallbackAci, style.get()});
    const int32_t serial = style->serial;
    block.AddStyle(style.release());
    return serial;
}

void DxfImportSession::NoteInsertColour(const CCIF_Module* placed, int32_t aci, const CCIF_Module* within) {
    InsertColour colour{aci, aci == 0 ? within : nullptr};
    std::vector<InsertColour>& colours = insertColours_[placed];
    for (const InsertColour& known : colours)
        if (known.aci == colour.aci && known.within == colour.within) return;
    colours.push_back(colour);
}

int32_t DxfImportSession::InsertColourOf(const CCIF_Module* block, int32_t depth) const {
    auto found = insertColours_.find(block);
    if (found == insertColours_.end() || depth > kMostByBlockLevels) return 0;
    int32_t agreed = 0;
    for (const InsertColour& colour : found->second) {
        const int32_t aci = colour.within != nullptr ? InsertColourOf(colour.within, depth + 1) : colour.aci;
        if (aci == 0 || (agreed != 0 && aci != agreed)) return 0;
        agreed = aci;
    }
    return agreed;
}

void DxfImportSession::ResolveByBlockColours() {
    for (const ByBlockStyle& byBlock : byBlockStyles_) {
        int32_t aci = InsertColourOf(byBlock.module, 0);
        if (aci < 1 || aci > 255) aci = byBlock.fallbackAci;
        byBlock.style->SetKey("C1", std::to_string(AciToRgb(aci)).c_str());
        byBlock.style->SetKey("C2", std::to_string(AciToRgb(aci)).c_str());
    }
}
