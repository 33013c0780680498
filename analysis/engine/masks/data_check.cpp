// The data check before an analysis.
#include "analysis/engine/masks/data_check.h"

#include <memory>

#include "analysis/engine/masks/arrangement_masks.h"
#include "analysis/engine/masks/boundary_masks.h"
#include "analysis/engine/masks/mask_forms.h"
#include "analysis/engine/masks/material_parameter_checks.h"
#include "analysis/engine/masks/section_checks.h"
#include "analysis/engine/masks/section_components_mask.h"
#include "analysis/engine/masks/section_geometry_mask.h"
#include "analysis/engine/masks/static_option_masks.h"
#include "analysis/engine/masks/thermal_option_masks.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/section_point.h"

namespace {

constexpr int32_t kDataCheckTitle = 18111;

void CheckComponents(ErrorList& list) {
    ControlESEZ(list, 0);
    // The ten records stay loaded for the bars' and tendons' checks.
    auto sections = std::make_unique<SezGeoRecord[]>(kSectionCount);
    for (int32_t s = 1; s <= kSectionCount; ++s) {
        int32_t code = 0, present = 0;
        GetCodeGGEO(s, code);
        LoadSezGeo(sections[s - 1], code, present);
        // The base section is checked even when it is switched off.
        if (present == 0 && s != 1) continue;
        ErrorHeadings headings(list, 10000 + s);
        ControlSezGeo(list, sections[s - 1].element, 1);
        ControlVuotoAria(list, sections[s - 1], s);
    }
    for (int32_t g = 1; g <= 2; ++g) {
        auto bars = std::make_unique<SezArmRecord>();
        int32_t code = 0, present = 0;
        GetCodeGARM(g, code);
        LoadSezArm(*bars, code, present);
        if (present == 0) continue;
        ErrorHeadings headings(list, 10010 + g);
        ControlSezArm(list, bars->element, 1);
        ControlSezArmAree(list, bars->element);
        ControlSezArmInterna(list, sections.get(), *bars);
    }
    {
        auto tendons = std::make_unique<SezCavRecord>();
        int32_t code = 0, present = 0;
        GetCodeGCAV(1, code);
        LoadSezCav(*tendons, code, present);
        if (present != 0) {
            ErrorHeadings headings(list, 10013);
            ControlSezCav(list, tendons->element, 1);
            ControlSezCavAree(list, tendons->element);
            ControlSezCavInterna(list, sections.get(), *tendons);
        }
    }
    ControlFrontiera(list);
    ErrorHeadings headings(list, 11073);
    ControlSezGeoIntersezioni(list);
    ControlSezGeoDomini(list);
}

void CheckMesh(ErrorList& list) {
    ErrorHeadings headings(list, 10141);
    ControlMESH(list);
    ControlMESHSize(list);
    ControlSezGeoForma(list);
    ControlSezGeoSpigoli(list);
    ControlFrontiereVicine(list);
}

void CheckThermal(ErrorList& list) {
    ControlPTFro(list);
    ControlNormativa(list);
    static constexpr int32_t kSectionForms[4] = {10071, 10072, 10070, 10073};
    for (int32_t s = 1; s <= kSectionCount; ++s) {
        ControlPTMat(list, s, 10170 + s);
        for (int32_t form : kSectionForms)
            ControlPTMat(list, s, form);
    }
    ControlCurTemp(list);
    ErrorHeadings headings(list, kMaskExposureTime);
    ControlREI(list);
}

void CheckStatic(ErrorList& list) {
    ErrorHeadings headings(list, 0);
    ControlTCALC(list);
    ControlMATAll(list);
    ControlPSMat(list, 0);
    ControlXYRIF(list);
    ControlCURMAT(list);
}

void CheckShear(ErrorList& list) {
    ErrorHeadings headings(list, kMaskShearMethod);
    ControlOPZVTAG(list);
}

} // namespace

namespace {

// True when any of count tables holds a value: the user (or AUTO SET DATI) has filled them in.
bool HoldsValues(const TemperatureTable* tables, int32_t count) {
    for (int32_t t = 0; t < count; ++t)
        for (int32_t p = 0; p < 13; ++p) {
            // By copy: the packed tables' doubles are never read through a reference.
            const TemperatureTable table = tables[t];
            if (table.temperature[p] != 0.0 || table.value[p] != 0.0) return true;
        }
    return false;
}

constexpr int32_t kFirstStaticMask = 10190;  // + component 1-13
constexpr int32_t kFirstThermalMask = 10170; // + section 1-10
constexpr int32_t kBarGroups = 2;

// The static tables of a component from index first of its tables (dL/L first, as the analysis
// reads them), when they hold a value.
void CheckHeldStatic(ErrorList& list, int32_t component, const TemperatureTable* tables, int32_t count) {
    if (HoldsValues(tables, count)) ControlPSMat(list, kFirstStaticMask + component);
}

} // namespace

void ControlOpenedProject() {
    ErrorList list{};
    ErrorListInit(list);
    {
        auto record = std::make_unique<SezGeoRecord>();
        for (int32_t s = 1; s <= kSectionCount; ++s) {
            int32_t code = 0, present = 0;
            GetCodeGGEO(s, code);
            LoadSezGeo(*record, code, present);
            if (present != 1) continue;
            // Conductivity, specific heat and density, then the static tables from dL/L on.
            if (HoldsValues(record->tables, 3)) ControlPTMat(list, s, kFirstThermalMask + s);
            CheckHeldStatic(list, s, record->tables + 3, 6);
        }
    }
    for (int32_t g = 1; g <= kBarGroups; ++g) {
        auto bars = std::make_unique<SezArmRecord>();
        int32_t code = 0, present = 0;
        GetCodeGARM(g, code);
        LoadSezArm(*bars, code, present);
        if (present == 1) CheckHeldStatic(list, kSectionCount + g, bars->tables, 4);
    }
    {
        auto tendons = std::make_unique<SezCavRecord>();
        int32_t code = 0, present = 0;
        GetCodeGCAV(1, code);
        LoadSezCav(*tendons, code, present);
        if (present == 1) CheckHeldStatic(list, kSectionCount + kBarGroups + 1, tendons->tables, 6);
    }
    // The thermal values of the boundary, once any of them was given.
    bool boundaryHeld = false;
    for (const double value : DOC().boundaryThermal)
        if (value != 0.0) boundaryHeld = true;
    if (boundaryHeld) ControlPTFro(list);
    if (list.errorCount > 0) ErrorListShow(list, kDataCheckTitle, 1);
    ErrorListFree(list);
}

void ControlloDati(const int32_t& group, int32_t& refused) {
    refused = 0;
    ErrorList list{};
    ErrorListInit(list);
    switch (group) {
    case kCheckComponents:
        CheckComponents(list);
        break;
    case kCheckMesh:
        CheckMesh(list);
        break;
    case kCheckThermal:
        CheckThermal(list);
        break;
    case kCheckStatic:
        CheckStatic(list);
        break;
    case kCheckShear:
        CheckShear(list);
        break;
    default:
        break;
    }
    if (ErrorListShow(list, kDataCheckTitle, 1) == 1) refused = 1;
    ErrorListFree(list);
}
