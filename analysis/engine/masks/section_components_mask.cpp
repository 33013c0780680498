/*
 * Runs a two-page dialog that sets which of the thirteen section components are present and which
 * material type each present section has. A one-row mask carries the values: direction 1 or -1
 * fills the row from the box packets, and another direction writes it back. Presence is a packet's
 * attribute B, and the type is the first integer of a section's packet. The type page reads the
 * stored flags, so the presence page has to be stored before it is built. Copies of both rows
 * taken on entry are written back on cancel.
 */
#include "analysis/engine/masks/section_components_mask.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/error_list.h"

namespace {

constexpr int32_t kSections = 10;

// Box code and record size of component c (1-13).
struct Component {
    int32_t code;
    int32_t size;
};

// Sections map to 1001-1010, the two bar records to 2001 and 2002, the tendon record to 3001: c =
// 12 gives 2000 + 12 - 10 = 2002. There is no range check, and a c above 13 would also give 3001.
Component ComponentOf(int32_t c) {
    if (c <= kSections) return {1000 + c, static_cast<int32_t>(sizeof(SezGeoRecord))};
    if (c <= 12) return {2000 + c - kSections, static_cast<int32_t>(sizeof(SezArmRecord))};
    return {3001, static_cast<int32_t>(sizeof(SezCavRecord))};
}

// Copies the bytes because an address inside a row or packet need not be aligned for an int32_t.
int32_t ReadInt(const uint8_t* at) {
    int32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

void WriteInt(uint8_t* at, int32_t value) {
    std::memcpy(at, &value, 4);
}

void ComponentsMask(MaskDescriptor& d) {
    std::array<MaskColumn, kSezComponentCount> columns{};
    // Each section takes two consecutive ids: c = 1 gives 16031 and 16032, c = 10 gives 16049 and
    // 16050.
    for (int32_t c = 1; c <= kSections; ++c)
        columns[c - 1] = {16029 + 2 * c, 16030 + 2 * c, 0, kMaskBool32, 4, 0, c == 1 ? 502 : 501};
    columns[10] = {16051, 16052, 0, kMaskBool32, 4, 0, 501};
    columns[11] = {16053, 16054, 0, kMaskBool32, 4, 0, 501};
    // The ids jump here instead of going on from 16054, so this column does not fit the formula of
    // the loop.
    columns[12] = {16061, 16062, 0, kMaskBool32, 4, 0, 501};
    SetMaskColumns(d, columns);
}

void MaterialTypesMask(MaskDescriptor& d) {
    static constexpr int32_t kLines[] = {11706, 11707, 11708, 11709, 11710, 11711};
    d.headerLineCount = 6;
    std::copy(std::begin(kLines), std::end(kLines), d.headerLines);
    std::array<MaskColumn, kSections> columns{};
    for (int32_t i = 1; i <= kSections; ++i) columns[i - 1] = {12140 + i, 0, 8, kMaskInt32, 4, 0, 0};
    SetMaskColumns(d, columns);
}

// A component's flag stored: the record keeps its data whatever the flag, and is made whole.
void StorePresence(int32_t c, int32_t flag) {
    const Component component = ComponentOf(c);
    // The zero fill covers a component that has no packet yet, and the tail of a packet shorter
    // than the record.
    std::vector<uint8_t> record(static_cast<size_t>(component.size), 0);
    int32_t size = 0, a = 0, b = 0;
    // Read in place rather than through the loaders, which read a switched-off component as
    // zeros: switching it on again must give back its data.
    if (const uint8_t* data = GetBoxPacket(size, a, component.code, b); data && size > 0)
        std::memcpy(record.data(), data, static_cast<size_t>(std::min(size, component.size)));
    PutBoxPacket(record.data(), component.size, 0, component.code, flag == 1 ? 1 : 0);
}

void ComponentsExchange(MaskDescriptor& d, int32_t direction, uint8_t* row) {
    SezComponentInfo components[kSezComponentCount] = {};
    GetSezComponents(components);
    // Direction -1 takes the flags as stored, while 1 shows section 1 as present even if it is
    // not. Storing a shown row therefore switches a missing base section on, and storing the -1
    // row switches it off again.
    if (direction == 1 || direction == -1) {
        for (int32_t c = 0; c < kSezComponentCount; ++c) WriteInt(row + 4 * c, components[c].present != 0 ? 1 : 0);
        // The base section is always there.
        if (direction == 1) WriteInt(row, 1);
        return;
    }
    for (int32_t c = 1; c <= kSezComponentCount && c <= d.columns; ++c) {
        const int32_t flag = ReadInt(row + 4 * (c - 1)) != 0 ? 1 : 0;
        // Both sides are reduced to 0 or 1, so a packet is rewritten only when its presence really
        // changes.
        if (flag != (components[c - 1].present != 0 ? 1 : 0)) StorePresence(c, flag);
    }
}

void MaterialTypesExchange(MaskDescriptor& d, int32_t direction, uint8_t* row) {
    for (int32_t i = 1; i <= kSections && i <= d.columns; ++i) {
        int32_t size = 0, a = 0, b = 0;
        uint8_t* data = GetBoxPacket(size, a, 1000 + i, b);
        // The type is read and written inside the packet itself, so four bytes must be there. An
        // absent section loads as 0 and is skipped on storing.
        const bool present = b == 1 && data && size >= 4;
        if (direction == 1 || direction == -1) {
            WriteInt(row + 4 * (i - 1), present ? ReadInt(data) : 0);
            d.checkCodes[i - 1] = present ? 0 : 300;
        } else if (present) {
            WriteInt(data, ReadInt(row + 4 * (i - 1)));
        }
    }
}

void CheckComponentsPage(ErrorList& list, MaskDescriptor& descriptor) {
    ControlESEZ(list, descriptor.maskId);
}

void CheckMaterialTypes(ErrorList& list) {
    auto record = std::make_unique<SezGeoRecord>();
    for (int32_t i = 1; i <= kSections; ++i) {
        int32_t present = 0;
        LoadSezGeo(*record, 1000 + i, present);
        if (present == 0) continue;
        const int32_t type = record->materialKind;
        // Air (5) is refused for the base section only. A section switched on without earlier data
        // has type 0, so it gets 14200 with its number until a type from 1 to 5 is stored.
        if (i == 1 && type == 5)
            ErrorListAdd(list, 14203, kEntryError);
        else if (type < 1 || type > 5)
            ErrorListAddValues(list, 14200, i, 0, kEntryError);
    }
}

} // namespace

void InputESEZ_Mask(MaskDescriptor& descriptor, const int32_t& maskId) {
    // The reset comes before the id check, so an unknown id leaves an empty descriptor. Rows must
    // be allocated afterwards, before values are exchanged.
    descriptor = {};
    if (maskId != kMaskComponents && maskId != kMaskMaterialTypes) {
        MaskFatal("*");
        return;
    }
    descriptor.maskId = maskId;
    descriptor.key = maskId;
    descriptor.rows = 1;
    if (maskId == kMaskComponents)
        ComponentsMask(descriptor);
    else
        MaterialTypesMask(descriptor);
}

void InputESEZ_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    uint8_t* row = MaskValues(descriptor);
    if (!row) return;
    if (descriptor.maskId == kMaskComponents)
        ComponentsExchange(descriptor, direction, row);
    else if (descriptor.maskId == kMaskMaterialTypes)
        MaterialTypesExchange(descriptor, direction, row);
}

// A maskId of 0 goes through both pages.
void ControlESEZ(ErrorList& list, const int32_t& maskId) {
    for (const int32_t page : {kMaskComponents, kMaskMaterialTypes}) {
        if (maskId != 0 && maskId != page) continue;
        const int32_t before = list.count;
        ErrorListAdd(list, 18100, kEntryPlain);
        ErrorListAdd(list, page, kEntryPlain);
        const int32_t headed = list.count;
        if (page == kMaskMaterialTypes) CheckMaterialTypes(list);
        // With no error after the headings, setting the count back drops them. The presence page
        // adds no errors here, so its headings never stay.
        if (list.count == headed) list.count = before;
    }
}

void InputESEZ(int32_t& result) {
    result = 0;
    constexpr int32_t kPages[2] = {kMaskComponents, kMaskMaterialTypes};
    MaskDescriptor saved[2];
    for (int p = 0; p < 2; ++p) {
        InputESEZ_Mask(saved[p], kPages[p]);
        AllocateMaskRows(saved[p]);
        // Both copies are taken before the first page is shown, because closing a page stores it
        // whatever the button.
        InputESEZ_Memory(saved[p], -1);
    }
    int32_t page = 1;
    for (bool open = true; open;) {
        MaskDescriptor shown;
        InputESEZ_Mask(shown, kPages[page - 1]);
        AllocateMaskRows(shown);
        InputESEZ_Memory(shown, 1);
        const int32_t button = ShowMaskDialog(shown, page == 1 ? kDialogFirstPage : kDialogLastPage);
        // Whatever closed it, the page is taken, so that page 2 sees the presence of page 1.
        InputESEZ_Memory(shown, 2);
        FreeMaskValues(shown);
        switch (button) {
        case kMaskButtonCancel:
            result = 0;
            // Presence goes back first, since types are written only to present sections. If
            // section 3 had its type changed and was then switched off, it must be on again before
            // its old type can be stored.
            for (MaskDescriptor& copy : saved) InputESEZ_Memory(copy, 2);
            open = false;
            break;
        case kMaskButtonBack:
            page = 1;
            break;
        case kMaskButtonNext:
            page = 2;
            break;
        case kMaskButtonFinish:
            result = 1;
            open = false;
            break;
        default:
            MaskFatal("InputESEZ");
            open = false;
            break;
        }
    }
    for (MaskDescriptor& copy : saved) FreeMaskValues(copy);
}

void InstallSectionComponentsMaskRoutines() {
    SetMaskRoutines(kMaskComponents, {InputESEZ_Memory, nullptr, CheckComponentsPage});
    SetMaskRoutines(kMaskMaterialTypes, {InputESEZ_Memory, nullptr, CheckComponentsPage});
}
