// Descriptors and value exchange of the sections' thermal parameter masks.
#include "analysis/engine/masks/thermal_parameter_masks.h"

#include <cstring>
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

// Builds the descriptors for two families of thermal masks, tables (one per section) and forms
// (one field per section), and moves their values between the mask's buffer and the section
// records. InputPTMat chooses the masks from the sections present and hands them to the wizard
// with the describing and exchange routines. Both routines first sort the mask id into table or
// form. The byte layout set while describing is the one the exchange steps through, so the two
// must change together.
void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

constexpr int32_t kSections = 10;
constexpr int32_t kPoints = 13;
constexpr int32_t kAir = 5;
constexpr int32_t kConcrete = 1;

// Table ids map to sections by maskId - 10170, so 10171 is section 1 and 10180 is section 10; the
// bounds must follow kSections.
bool IsTableMask(int32_t maskId) { return maskId >= 10171 && maskId <= 10180; }
bool IsFormMask(int32_t maskId) { return maskId >= 10070 && maskId <= 10073; }

// The bytes of the eight columns have to add up to the row size set in TableMask: six doubles of 8
// bytes give 48, as the separators take none.
struct Column {
    int32_t label;
    int32_t width;
    int32_t type;
    int32_t bytes;
    int32_t unit;
    int32_t check;
};

// T and value of each table, a read-only separator between the pairs.
constexpr Column kTableColumns[8] = {
    {12160, 10, kMaskDouble, 8, 1500, 0},  {12161, 9, kMaskDouble, 8, -1300, 102},
    {18100, 1, kMaskInt32, 0, 0, 300},     {12160, 10, kMaskDouble, 8, 1500, 0},
    {12171, 9, kMaskDouble, 8, -1200, 102}, {18100, 1, kMaskInt32, 0, 0, 300},
    {12160, 10, kMaskDouble, 8, 1500, 0},  {12181, 9, kMaskDouble, 8, -1200, 102},
};

// Relies on the caller having cleared the descriptor. Rows and maxRows are both kPoints, matching
// the fixed number of points that the exchange copies for each table.
void TableMask(MaskDescriptor& d, int32_t section, const SezComponentInfo* components) {
    d.headerLineCount = 4;
    d.headerLines[0] = IdsPxr_(components[section - 1].materialKind, 3);
    d.headerLines[1] = 11721;
    d.headerLines[2] = 11722;
    d.headerLines[3] = 11723;
    d.options = kMaskNumberedRows | kMaskFixedRows | kMaskEngineColours;
    d.rows = kPoints;
    d.maxRows = kPoints;
    d.rowSize = 48;
    d.columns = 8;
    for (int i = 0; i < 8; ++i) {
        const Column& c = kTableColumns[i];
        d.labels[i] = c.label;
        d.helpTexts[i] = 18100;
        d.widths[i] = c.width;
        d.dataTypes[i] = c.type;
        d.byteSizes[i] = c.bytes;
        d.unitCodes[i] = c.unit;
        d.checkCodes[i] = c.check;
    }
}

// Per form: the label base, the help text, the check of an editable field and the material the
// quantity applies to.
struct Form {
    int32_t labelBase;
    int32_t help;
    int32_t check;
    int32_t kind;
};
// Indexed by maskId - 10070, so the entries must stay in mask id order; the last one, for 10073,
// is the only one that applies to concrete.
constexpr Form kForms[4] = {{12450, 13491, 101, kAir}, {12400, 0, 102, kAir}, {12410, 0, 102, kAir},
                            {12420, 0, 101, kConcrete}};

void FormMask(MaskDescriptor& d, int32_t maskId, const SezComponentInfo* components) {
    const Form& form = kForms[maskId - 10070];
    d.headerLines[0] = 18100;
    d.rows = 1;
    d.rowSize = 80;
    d.columns = kSections;
    for (int n = 1; n <= kSections; ++n) {
        // All ten sections get a column, even absent ones or those of another material. Their
        // field is made read-only instead of being dropped, which keeps the cell of section n at
        // byte 8 * (n - 1).
        const SezComponentInfo& section = components[n - 1];
        const bool applies = section.present == 1 && section.materialKind == form.kind;
        d.labels[n - 1] = form.labelBase + n;
        d.helpTexts[n - 1] = form.help;
        d.widths[n - 1] = 12;
        d.dataTypes[n - 1] = kMaskDouble;
        d.byteSizes[n - 1] = 8;
        d.unitCodes[n - 1] = -1200;
        d.checkCodes[n - 1] = applies ? form.check : 300;
    }
}

// The place of the form's value in the packed record, off a double's alignment: it is reached
// by copy only, so no reference to it is made.
void* FormValue(SezGeoRecord& record, int32_t maskId) {
    // The default branch stands for 10073 only because InputPTMat_Memory has already refused ids
    // outside the two families.
    switch (maskId) {
    case 10070: return &record.cavityCe;
    case 10071: return &record.cavityCc;
    case 10072: return &record.cavityCi;
    default: return &record.freeWater;
    }
}

// Copies between a buffer value and a record's double, in the direction asked.
void Move(uint8_t* cell, void* value, int32_t direction) {
    if (direction == 1) std::memcpy(cell, value, sizeof(double));
    else std::memcpy(value, cell, sizeof(double));
}

void ThermalTableCheck(ErrorList& list, MaskDescriptor& descriptor) {
    int32_t section = 0;
    GetNumSez(section, descriptor.maskId);
    ControlPTMat(list, section, descriptor.maskId);
}

// A form holds a value for each section, so the check runs over all ten, whereas a table concerns
// the single section found from its mask id.
void ThermalFormCheck(ErrorList& list, MaskDescriptor& descriptor) {
    for (int32_t section = 1; section <= kSections; ++section) ControlPTMat(list, section, descriptor.maskId);
}

} // namespace

void InputPTMat_Mask(MaskDescriptor& descriptor, const int32_t& maskId, const SezComponentInfo* components) {
    // Clearing comes before the id test, so a refused id leaves an empty descriptor, not the
    // previous mask's.
    descriptor = {};
    if (!IsTableMask(maskId) && !IsFormMask(maskId)) {
        Fatal("InputPTMat_Mask");
        return;
    }
    descriptor.maskId = maskId;
    if (IsTableMask(maskId)) TableMask(descriptor, maskId - 10170, components);
    else FormMask(descriptor, maskId, components);
}

void InputPTMat_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    const int32_t maskId = descriptor.maskId;
    if (!IsTableMask(maskId) && !IsFormMask(maskId)) {
        Fatal("InputPTMat_Memory");
        return;
    }
    uint8_t* values = MaskValues(descriptor);
    if ((direction != 1 && direction != 2) || !values) return;
    // Whole records are loaded in both directions. When storing, the edited values are laid over
    // them, so the fields this mask does not show go back as they were read.
    std::vector<SezGeoRecord> records(kSections);
    int32_t present[kSections] = {};
    for (int32_t n = 1; n <= kSections; ++n) {
        int32_t code = 0;
        GetCodeGGEO(n, code);
        LoadSezGeo(records[n - 1], code, present[n - 1]);
    }
    if (IsTableMask(maskId)) {
        TemperatureTable* tables = records[maskId - 10171].tables;
        for (int k = 0; k < kPoints; ++k) {
            // Point k starts at byte 48 * k and table t at 16 * t within it. For k = 2 and t = 1
            // the temperature is at byte 112 and its value at 120.
            uint8_t* row = values + 48 * k;
            for (int t = 0; t < 3; ++t) {
                Move(row + 16 * t, &tables[t].temperature[k], direction);
                Move(row + 16 * t + 8, &tables[t].value[k], direction);
            }
        }
    } else {
        for (int n = 0; n < kSections; ++n) Move(values + 8 * n, FormValue(records[n], maskId), direction);
    }
    // Direction 1 has filled the buffer by now and must not write to the store.
    if (direction != 2) return;
    for (int32_t n = 1; n <= kSections; ++n) {
        // Cells of absent sections were copied into their local records too, but those records are
        // dropped here, so no packet is created for them.
        if (present[n - 1] != 1) continue;
        int32_t code = 0;
        GetCodeGGEO(n, code);
        PutBoxPacket(&records[n - 1], sizeof(SezGeoRecord), 0, code, 1);
    }
}

void InstallThermalParameterMaskRoutines() {
    // Both registrations share InputPTMat_Memory, which tells a table from a form by the
    // descriptor's mask id; only the check differs.
    SetMaskRoutines(10171, {InputPTMat_Memory, nullptr, ThermalTableCheck});
    SetMaskRoutines(10070, {InputPTMat_Memory, nullptr, ThermalFormCheck});
}

namespace {

bool HasThermalDefaults(int32_t maskId) {
    SezComponentInfo components[kSezComponentCount] = {};
    GetSezComponents(components);
    const int32_t kind = components[maskId - 10171].materialKind;
    return kind == kConcrete || kind == 2;
}

void SetThermalDefaults(int32_t maskId) {
    InitPTMat(maskId);
}

} // namespace

void InputPTMat(int32_t& result) {
    result = 0;
    SezComponentInfo components[kSezComponentCount] = {};
    GetSezComponents(components);
    // The result is already 0 here, so a missing section 1 reads to the caller like a cancelled
    // wizard, apart from the message.
    if (components[0].present == 0) {
        MessageBoxIds(11002, 1);
        return;
    }
    std::vector<int32_t> masks;
    bool air = false, concrete = false;
    for (int32_t n = 1; n <= kSections; ++n) {
        const SezComponentInfo& section = components[n - 1];
        if (section.present == 0) continue;
        if (section.materialKind != kAir) masks.push_back(10170 + n);
        air = air || section.materialKind == kAir;
        concrete = concrete || section.materialKind == kConcrete;
    }
    // Forms follow the tables and appear once however many sections need them. With section 1 of
    // concrete and section 2 of air the sequence is 10171, 10071, 10072, 10070, 10073.
    if (air) masks.insert(masks.end(), {10071, 10072, 10070});
    if (concrete) masks.push_back(10073);
    static constexpr MaskWizard kWizard = {"InputPTMat",        InputPTMat_Mask,    InputPTMat_Memory,
                                           HasThermalDefaults, SetThermalDefaults, false};
    result = RunMaskWizard(kWizard, masks);
}
