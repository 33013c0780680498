// Descriptors and value exchange of the components' static parameter masks.
#include "analysis/engine/masks/static_parameter_masks.h"

#include <cstring>
#include <memory>
#include <vector>

#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/masks/mask_wizard.h"
#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/masks/material_parameter_checks.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/texts.h"
#include "analysis/services/engine_callbacks.h"

namespace {

// Rows of every static mask, and the number of points exchanged with each temperature table.
constexpr int32_t kPoints = 13;

// A value column: what it shows and which table of the component's record it holds.
struct ValueColumn {
    int32_t label;
    int32_t help;
    int32_t unit;
    int32_t check;
    int32_t table;
};

struct Layout {
    const ValueColumn* columns;
    int32_t count;
};

// Sections: SezGeoRecord::tables 3 dL/L, 4 strength, 5 proportional, 6 modulus, 7 ec1, 8 ecu1.
constexpr ValueColumn kConcrete[] = {{12433, 11736, -1300, 102, 4}, {12440, 11747, -1400, 104, 7},
                                     {12441, 11748, -1400, 104, 8}, {12447, 11751, -1400, 101, 3}};
constexpr ValueColumn kSteel[] = {{12434, 11737, -1400, 102, 4}, {12435, 11738, -1400, 102, 5},
                                  {12444, 11743, -1400, 102, 6}, {12447, 11751, -1400, 101, 3}};
constexpr ValueColumn kGeneric[] = {{12431, 11735, -1300, 102, 4}, {12447, 11751, -1400, 101, 3}};
// Bar groups: tables 0 dL/L, 1 strength, 2 proportional, 3 modulus.
constexpr ValueColumn kBars[] = {{12436, 11739, -1300, 102, 1}, {12437, 11740, -1300, 102, 2},
                                 {12445, 11744, -1300, 102, 3}, {12447, 11751, -1400, 101, 0}};
// Tendons: tables 0 dL/L, 1 strength, 2 proportional, 3 modulus, 4 ept, 5 epu.
constexpr ValueColumn kTendons[] = {{12438, 11741, -1300, 102, 1}, {12439, 11742, -1300, 102, 2},
                                    {12446, 11745, -1300, 102, 3}, {12442, 11749, -1300, 102, 4},
                                    {12443, 11750, -1300, 102, 5}, {12447, 11751, -1400, 101, 0}};

// The value columns of component c (1-10 sections of materialKind, 11-12 bar groups, 13 tendons);
// none for a section of a kind without static tables.
Layout LayoutOf(int32_t component, int32_t materialKind) {
    // The material kind matters only for components 1 to 10; the bar and tendon layouts are fixed.
    if (component == 13) return {kTendons, 6};
    if (component > 10) return {kBars, 4};
    switch (materialKind) {
    case 1: return {kConcrete, 4};
    case 2: return {kSteel, 4};
    case 3: return {kGeneric, 2};
    default: return {nullptr, 0};
    }
}

// Thirteen consecutive ids, one per component: InputPSMat builds them as 10190 plus the component
// number, so component 13 has mask 10203.
bool IsStaticMask(int32_t maskId) { return maskId >= 10191 && maskId <= 10203; }

void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

// The loaded record of a component, its tables and its packet.
struct ComponentRecord {
    std::unique_ptr<SezGeoRecord> section;
    std::unique_ptr<SezArmRecord> bars;
    std::unique_ptr<SezCavRecord> tendons;
    TemperatureTable* tables = nullptr;
    const void* data = nullptr;
    int32_t size = 0;
    int32_t code = 0;
    int32_t present = 0;
    int32_t materialKind = 0;
};

// Components 1 to 10 are sections, 11 and 12 are bar groups 1 and 2, and 13 is the tendons. The
// material kind stays 0 for bars and tendons, which LayoutOf does not need there.
ComponentRecord LoadComponent(int32_t component) {
    ComponentRecord r;
    if (component <= 10) {
        GetCodeGGEO(component, r.code);
        r.section = std::make_unique<SezGeoRecord>();
        LoadSezGeo(*r.section, r.code, r.present);
        r.tables = r.section->tables;
        r.data = r.section.get();
        r.size = sizeof(SezGeoRecord);
        r.materialKind = r.section->materialKind;
    } else if (component <= 12) {
        GetCodeGARM(component - 10, r.code);
        r.bars = std::make_unique<SezArmRecord>();
        LoadSezArm(*r.bars, r.code, r.present);
        r.tables = r.bars->tables;
        r.data = r.bars.get();
        r.size = sizeof(SezArmRecord);
    } else {
        GetCodeGCAV(1, r.code);
        r.tendons = std::make_unique<SezCavRecord>();
        LoadSezCav(*r.tendons, r.code, r.present);
        r.tables = r.tendons->tables;
        r.data = r.tendons.get();
        r.size = sizeof(SezCavRecord);
    }
    return r;
}

void StaticCheck(ErrorList& list, MaskDescriptor& descriptor) { ControlPSMat(list, descriptor.maskId); }

} // namespace

// The descriptor is cleared first, so a wrong id or a section kind without static tables leaves it
// empty, with mask id 0. The components array is read only for sections, at index component - 1.
void InputPSMat_Mask(MaskDescriptor& descriptor, const int32_t& maskId, const SezComponentInfo* components) {
    descriptor = {};
    if (!IsStaticMask(maskId)) {
        Fatal("GetNumSez");
        return;
    }
    int32_t component = 0;
    GetNumSez(component, maskId);
    const int32_t kind = component <= 10 ? components[component - 1].materialKind : 0;
    const Layout layout = LayoutOf(component, kind);
    if (layout.count == 0) return;
    MaskDescriptor& d = descriptor;
    d.maskId = maskId;
    d.options = kMaskNumberedRows | kMaskFixedRows | kMaskEngineColours | kMaskCopyCommands;
    d.rows = kPoints;
    d.maxRows = kPoints;
    // One column more than the layout, for the temperature. Concrete has four value columns, hence
    // 5 columns and a row of 40 bytes.
    d.columns = layout.count + 1;
    d.rowSize = 8 * d.columns;
    // One heading for the component plus one line for each value column makes as many lines as
    // there are columns.
    d.headerLineCount = d.columns;
    d.headerLines[0] = component <= 10 ? IdsPxr_(kind, 3) : component <= 12 ? 10015 : 10016;
    d.labels[0] = 12160;
    d.helpTexts[0] = 18100;
    d.widths[0] = 14;
    d.unitCodes[0] = 1500;
    for (int32_t i = 0; i < d.columns; ++i) {
        d.dataTypes[i] = kMaskDouble;
        d.byteSizes[i] = 8;
    }
    // Index 0 of each array belongs to the temperature, so value column i is described at i + 1.
    for (int32_t i = 0; i < layout.count; ++i) {
        const ValueColumn& c = layout.columns[i];
        d.headerLines[i + 1] = c.help;
        d.labels[i + 1] = c.label;
        d.helpTexts[i + 1] = c.help;
        d.widths[i + 1] = 12;
        d.unitCodes[i + 1] = c.unit;
        d.checkCodes[i + 1] = c.check;
    }
}

void InputPSMat_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    if (!IsStaticMask(descriptor.maskId)) {
        Fatal("GetNumSez");
        return;
    }
    uint8_t* values = MaskValues(descriptor);
    if ((direction != 1 && direction != 2) || !values) return;
    int32_t component = 0;
    GetNumSez(component, descriptor.maskId);
    // The record is loaded afresh for each exchange. When storing, this also supplies the fields
    // and tables the mask does not show, which must survive because the whole record is written
    // back.
    ComponentRecord record = LoadComponent(component);
    const Layout layout = LayoutOf(component, record.materialKind);
    if (layout.count == 0) return;
    const int32_t rowSize = 8 * (layout.count + 1);
    // The layout comes from the record's present material kind, while the descriptor may have been
    // built for another. A generic descriptor has rows of 24 bytes; if the record now says
    // concrete, 40 are needed and the exchange is skipped instead of running past the row.
    if (descriptor.rowSize < rowSize || descriptor.rows < kPoints) return;
    for (int k = 0; k < kPoints; ++k) {
        uint8_t* row = values + descriptor.rowSize * k;
        if (direction == 1) {
            // The mask has one temperature column, filled from the table of the first value column
            // alone.
            std::memcpy(row, &record.tables[layout.columns[0].table].temperature[k], 8);
            for (int i = 0; i < layout.count; ++i)
                std::memcpy(row + 8 * (i + 1), &record.tables[layout.columns[i].table].value[k], 8);
        } else {
            // The single temperature is written to the table of every value column, so after a
            // store all the displayed tables share the same temperature points.
            for (int i = 0; i < layout.count; ++i) {
                TemperatureTable& table = record.tables[layout.columns[i].table];
                std::memcpy(&table.temperature[k], row, 8);
                std::memcpy(&table.value[k], row + 8 * (i + 1), 8);
            }
        }
    }
    // A component that is not present is never written, so the exchange cannot create a record.
    // The edits above were made to the loaded copy and take effect only through this call.
    if (direction == 2 && record.present == 1) PutBoxPacket(record.data, record.size, 0, record.code, 1);
}

void InstallStaticParameterMaskRoutines() {
    SetMaskRoutines(10191, {InputPSMat_Memory, nullptr, StaticCheck});
}

namespace {

bool HasStaticDefaults(int32_t maskId) {
    int32_t mode = 0;
    // The mode is both argument and answer: it goes in as 0, and a 1 coming back is taken as yes.
    // SetStaticDefaults passes 1 instead and ignores what comes back.
    InitPSMat(maskId, mode);
    return mode == 1;
}

void SetStaticDefaults(int32_t maskId) {
    int32_t mode = 1;
    InitPSMat(maskId, mode);
}

} // namespace

void InputPSMat(int32_t& result) {
    result = 0;
    SezComponentInfo components[kSezComponentCount] = {};
    GetSezComponents(components);
    // Without the first component there is nothing to parametrise: a message is shown and result
    // stays 0.
    if (components[0].present == 0) {
        MessageBoxIds(11002, 1);
        return;
    }
    std::vector<int32_t> masks;
    for (int32_t c = 1; c <= kSezComponentCount; ++c) {
        const SezComponentInfo& component = components[c - 1];
        // Sections of concrete, structural steel or generic resisting material; bar groups and
        // tendons always.
        const bool resisting = c > 10 || (component.materialKind >= 1 && component.materialKind <= 3);
        // The kinds accepted here are those for which LayoutOf has columns, so no listed mask gets
        // an empty descriptor; a new kind has to be added in both places. The masks follow
        // component order: components 1, 2 and 12 give 10191, 10192 and 10202.
        if (component.present != 0 && resisting) masks.push_back(10190 + c);
    }
    static constexpr MaskWizard kWizard = {"InputPSMat",       InputPSMat_Mask,   InputPSMat_Memory,
                                           HasStaticDefaults, SetStaticDefaults, true};
    result = RunMaskWizard(kWizard, masks);
}
