#include "analysis/engine/masks/material_mask.h"

#include <cstring>
#include <vector>

#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/masks/material_type_masks.h"
#include "analysis/engine/masks/material_work.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/texts.h"

namespace {

constexpr int32_t kFirstMask = 10101;
constexpr int32_t kLastMask = 10113;
constexpr int32_t kNoSection = 11002; // "Non è stata assegnata nessuna sezione"

// The component of a material mask: its packet, where its material lies and its material type.
struct MaterialSlot {
    uint8_t* material = nullptr; // in the packet, or nullptr when the packet is too short
    int32_t typeMask = 0;        // 10083-10087, 0 for a type without a material mask
};

MaterialSlot SlotOf(int32_t maskId) {
    MaterialSlot slot;
    int32_t code = 0;
    size_t offset = 0;
    if (maskId >= kFirstMask && maskId <= 10110) {
        code = maskId - 9100;
        offset = offsetof(SezGeoRecord, material);
    } else if (maskId == 10111 || maskId == 10112) {
        code = maskId == 10111 ? 2001 : 2002;
        offset = offsetof(SezArmRecord, material);
        slot.typeMask = kMaterialBars;
    } else if (maskId == kLastMask) {
        code = 3001;
        offset = offsetof(SezCavRecord, material);
        slot.typeMask = kMaterialTendons;
    } else {
        MaskFatal("InputMAT");
        return slot;
    }
    int32_t size = 0, a = 0, b = 0;
    uint8_t* data = GetBoxPacket(size, a, code, b);
    if (!data || static_cast<size_t>(size) < offset + sizeof(MaterialElement)) return slot;
    slot.material = data + offset;
    if (code <= 1010) {
        int32_t kind = 0;
        std::memcpy(&kind, data, 4);
        slot.typeMask = kind >= 1 && kind <= 3 ? kMaterialConcrete + kind - 1 : 0;
    }
    return slot;
}

// The type mask of component c (1-13) when it has a material mask, else 0.
int32_t TypeMaskOf(int32_t component, const SezComponentInfo& info) {
    if (info.present == 0) return 0;
    if (component > 10) return component == 13 ? kMaterialTendons : kMaterialBars;
    return info.materialKind >= 1 && info.materialKind <= 3 ? kMaterialConcrete + info.materialKind - 1 : 0;
}

void Build(MaskDescriptor& d, int32_t maskId, int32_t typeMask) {
    if (const MaterialTypeRoutines* type = FindMaterialType(typeMask)) type->build(d, maskId);
}

// Option flags of position p of n: "< &Indietro" after the first, "&Avanti >" before the last,
// "&Fine" on the last.
int32_t PageFlags(size_t p, size_t n) {
    int32_t flags = 2;
    if (p > 1) flags |= kDialogBack;
    if (p < n) flags |= kDialogNext;
    if (p == n) flags |= kDialogFinish;
    return flags;
}

} // namespace

void InputMAT_MemoryToMask(MaskDescriptor& descriptor) {
    const MaterialSlot slot = SlotOf(descriptor.key);
    std::memset(&MatCorrente(), 0, sizeof(MaterialElement));
    if (slot.material) std::memcpy(&MatCorrente(), slot.material, sizeof(MaterialElement));
    if (const MaterialTypeRoutines* type = FindMaterialType(slot.typeMask)) type->exchange(descriptor, 1);
}

void InputMAT_MaskToMemory(MaskDescriptor& descriptor) {
    const MaterialSlot slot = SlotOf(descriptor.key);
    const MaterialTypeRoutines* type = FindMaterialType(slot.typeMask);
    if (!type || !slot.material) return;
    // The work element still holds this component's material: the exchange only overwrites what
    // its mask shows.
    std::memcpy(&MatCorrente(), slot.material, sizeof(MaterialElement));
    type->exchange(descriptor, 2);
    std::memcpy(slot.material, &MatCorrente(), sizeof(MaterialElement));
}

void InputMAT(int32_t& result) {
    ModoInputSez() = 1;
    SezComponentInfo components[kSezComponentCount] = {};
    GetSezComponents(components);
    if (components[0].present == 0) {
        MessageBoxIds(kNoSection, 1);
        result = 0;
        return;
    }
    struct Page {
        int32_t maskId;
        int32_t typeMask;
        MaskDescriptor snapshot;
    };
    std::vector<Page> pages;
    for (int32_t c = 1; c <= kSezComponentCount; ++c) {
        const int32_t typeMask = TypeMaskOf(c, components[c - 1]);
        if (typeMask != 0) pages.push_back({kFirstMask + c - 1, typeMask, {}});
    }
    if (pages.empty()) return;
    // The snapshots ask for no class and no defaults, so that restoring them sets nothing.
    MatStatoDati() = 0;
    MatSelClasse() = 0;
    for (Page& page : pages) {
        Build(page.snapshot, page.maskId, page.typeMask);
        AllocateMaskRows(page.snapshot);
        InputMAT_MemoryToMask(page.snapshot);
    }
    size_t p = 1;
    for (bool open = true; open;) {
        const Page& page = pages[p - 1];
        MatStatoDati() = 0;
        MatSelClasse() = 0;
        MaskDescriptor shown;
        Build(shown, page.maskId, page.typeMask);
        AllocateMaskRows(shown);
        InputMAT_MemoryToMask(shown);
        const int32_t button = ShowMaskDialog(shown, PageFlags(p, pages.size()));
        InputMAT_MaskToMemory(shown);
        FreeMaskValues(shown);
        switch (button) {
        case kMaskButtonCancel:
            result = 0;
            open = false;
            break;
        case kMaskButtonBack:
            if (p > 1) --p;
            break;
        case kMaskButtonNext:
            if (p < pages.size()) ++p;
            break;
        case kMaskButtonFinish:
            result = 1;
            open = false;
            break;
        default:
            MaskFatal("InputMAT");
            result = 0;
            open = false;
            break;
        }
    }
    for (Page& page : pages) {
        if (result == 0) InputMAT_MaskToMemory(page.snapshot);
        FreeMaskValues(page.snapshot);
    }
}
