// Colour BYBLOCK of an import: the entities of a block that take the colour of the INSERT placing
// the block, and likewise the entities of its layer "0" in colour BYLAYER, which take the colour
// of the layer the INSERT stands on. A module instance has no colour of its own in the drawing,
// so such an entity gets the one colour every INSERT of its block agrees on, or its layer's
// colour when they differ.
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

int32_t DxfImportSession::ByBlockColourRef(CCIF_Module& block, int32_t fallbackAci, int32_t from) {
    for (const ByBlockStyle& known : byBlockStyles_) {
        if (known.module == &block && known.fallbackAci == fallbackAci && known.from == from) {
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
    byBlockStyles_.push_back({&block, fallbackAci, from, style.get()});
    const int32_t serial = style->serial;
    block.AddStyle(style.release());
    return serial;
}

namespace {

void NoteColour(std::vector<DxfImportSession::InsertColour>& colours, int32_t aci,
                const CCIF_Module* within) {
    DxfImportSession::InsertColour colour{aci, aci == 0 ? within : nullptr};
    for (const DxfImportSession::InsertColour& known : colours)
        if (known.aci == colour.aci && known.within == colour.within) return;
    colours.push_back(colour);
}

} // namespace

void DxfImportSession::NoteInsertColour(const CCIF_Module* placed, int32_t aci, const CCIF_Module* within) {
    NoteColour(insertColours_[kFromInsertColour][placed], aci, within);
}

void DxfImportSession::NoteInsertLayerColour(const CCIF_Module* placed, int32_t aci,
                                             const CCIF_Module* within) {
    NoteColour(insertColours_[kFromInsertLayer][placed], aci, within);
}

int32_t DxfImportSession::InsertColourOf(const CCIF_Module* block, int32_t depth, int32_t from) const {
    auto found = insertColours_[from].find(block);
    if (found == insertColours_[from].end() || depth > kMostByBlockLevels) return 0;
    // Blocks placed from many blocks are asked again and again: each is worked out once.
    auto known = resolvedColours_[from].find(block);
    if (known != resolvedColours_[from].end()) return known->second;
    int32_t agreed = 0;
    for (const InsertColour& colour : found->second) {
        const int32_t aci =
            colour.within != nullptr ? InsertColourOf(colour.within, depth + 1, from) : colour.aci;
        if (aci == 0 || (agreed != 0 && aci != agreed)) {
            agreed = 0;
            break;
        }
        agreed = aci;
    }
    resolvedColours_[from].emplace(block, agreed);
    return agreed;
}

void DxfImportSession::ResolveByBlockColours() {
    for (const ByBlockStyle& byBlock : byBlockStyles_) {
        int32_t aci = InsertColourOf(byBlock.module, 0, byBlock.from);
        if (aci < 1 || aci > 255) aci = byBlock.fallbackAci;
        byBlock.style->SetKey("C1", std::to_string(AciToRgb(aci)).c_str());
        byBlock.style->SetKey("C2", std::to_string(AciToRgb(aci)).c_str());
    }
}
