// The wizard of the components' initial elastic strains.
#include "analysis/engine/masks/initial_strain_masks.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_forms.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"

namespace {

constexpr int32_t kStrainBytes = 24; // ez, cx, cy
constexpr int32_t kNoSection = 11002;
constexpr int32_t kMaxPages = 13;


bool IsStrainPage(int32_t pageId) { return pageId >= kFirstStrainPage && pageId <= kLastStrainPage; }

// The stored record's strains of a page: the packet's data and where the three values lie; nullptr
// when the component has no packet large enough.
uint8_t* StrainsOf(int32_t pageId) {
    const bool section = pageId <= 10130;
    const int32_t code = section ? 1000 + (pageId - 10120) : 2000 + (pageId - 10130);
    const size_t offset = section ? offsetof(SezGeoRecord, initialStrain) : offsetof(SezArmRecord, initialStrain);
    int32_t size = 0, a = 0, b = 0;
    uint8_t* data = GetBoxPacket(size, a, code, b);
    if (!data || size < 0 || static_cast<size_t>(size) < offset + kStrainBytes) return nullptr;
    return data + offset;
}

// The pages of the present components that carry strains, in component order.
std::vector<int32_t> StrainPages(const SezComponentInfo* components) {
    std::vector<int32_t> pages;
    for (int32_t s = 1; s <= 10; ++s) {
        const SezComponentInfo& c = components[s - 1];
        if (c.present != 0 && c.materialKind >= 1 && c.materialKind <= 3) pages.push_back(10120 + s);
    }
    for (int32_t g = 1; g <= 2; ++g)
        if (components[10 + g - 1].present != 0) pages.push_back(10130 + g);
    return pages;
}

// The paged button row (bit 0x01 clear) with the bit 0x02 every caller passes.
int32_t PageFlags(size_t index, size_t count) {
    int32_t flags = 2;
    if (index > 0) flags |= kDialogBack;
    flags |= index + 1 < count ? kDialogNext : kDialogFinish;
    return flags;
}

void StrainCommand(const int32_t&, int32_t& status) { InputCOAZ(status); }

} // namespace

void InputCOAZ_Mask(MaskDescriptor& d, const int32_t& pageId) {
    d = {};
    if (!IsStrainPage(pageId)) {
        MaskFatal("*");
        return;
    }
    d.maskId = pageId;
    d.headerLineCount = 1;
    d.headerLines[0] = 11133;
    d.rows = 1;
    d.rowSize = kStrainBytes;
    d.columns = 3;
    // A curvature the domain type does not use is shown disabled, its value kept.
    const int32_t type = DOC().domainType;
    SetMaskColumn(d, 1, {12056, 13052, 16, kMaskDouble, 8, -2420, 0});
    SetMaskColumn(d, 2, {12057, 13054, 16, kMaskDouble, 8, -2451, type == 5 ? 300 : 0});
    SetMaskColumn(d, 3, {12058, 13055, 16, kMaskDouble, 8, -2451, type == 4 ? 300 : 0});
}

void InputCOAZ_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    if (!IsStrainPage(descriptor.maskId)) return;
    uint8_t* strains = StrainsOf(descriptor.maskId);
    uint8_t* values = MaskValues(descriptor);
    if (!strains || !values || descriptor.rowSize < kStrainBytes) return;
    if (direction == 1)
        std::memcpy(values, strains, kStrainBytes);
    else
        std::memcpy(strains, values, kStrainBytes);
}

void InputCOAZ(int32_t& confirmed) {
    confirmed = 0;
    SezComponentInfo components[kSezComponentCount] = {};
    GetSezComponents(components);
    if (components[0].present == 0) {
        MessageBoxIds(kNoSection, 1);
        return;
    }
    const std::vector<int32_t> pages = StrainPages(components);
    if (pages.empty()) return;
    // The values of every page as they were, to put back on Annulla.
    std::vector<std::array<uint8_t, kStrainBytes>> backup(pages.size());
    for (size_t k = 0; k < pages.size(); ++k)
        if (const uint8_t* strains = StrainsOf(pages[k])) std::memcpy(backup[k].data(), strains, kStrainBytes);
        else backup[k].fill(0);
    size_t k = 0;
    bool done = false;
    while (!done) {
        MaskDescriptor d;
        InputCOAZ_Mask(d, pages[k]);
        if (!FillMaskValues(d, InputCOAZ_Memory)) break;
        const int32_t result = ShowMaskChecked(d, PageFlags(k, pages.size()), "InputCOAZ", kMaskButtonFinish);
        InputCOAZ_Memory(d, 2);
        FreeMaskValues(d);
        if (result == kMaskButtonOk) MaskFatal("InputCOAZ"); // the wizard has no OK button
        switch (result) {
        case kMaskButtonBack:
            if (k > 0) --k;
            break;
        case kMaskButtonNext:
            if (k + 1 < pages.size() && k + 1 < kMaxPages) ++k;
            break;
        case kMaskButtonFinish:
            confirmed = 1;
            done = true;
            break;
        default: // Annulla, or a result already reported as fatal
            done = true;
            break;
        }
    }
    if (confirmed == 1) return;
    for (size_t p = 0; p < pages.size(); ++p)
        if (uint8_t* strains = StrainsOf(pages[p])) std::memcpy(strains, backup[p].data(), kStrainBytes);
}

void InstallInitialStrainMaskRoutines() {
    SetMaskRoutines(kFirstStrainPage, {InputCOAZ_Memory, nullptr, nullptr});
    SetInputRoutine(10120, StrainCommand);
}
