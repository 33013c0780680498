/*
 * Connects the engine to the masks of components and materials. The installers of the mask
 * families run first, then the data-menu commands are tied to the routines that open the masks,
 * and last the check of an opened project is handed over. Routines that take only a status are
 * wrapped in Command, so that each registered entry has the same signature of code and status.
 */
#include "analysis/engine/masks/input_masks.h"

#include "analysis/engine/masks/arrangement_masks.h"
#include "analysis/engine/masks/component_masks.h"
#include "analysis/engine/masks/data_check.h"
#include "analysis/engine/masks/material_mask.h"
#include "analysis/engine/masks/material_type_masks.h"
#include "analysis/engine/masks/section_components_mask.h"
#include "analysis/engine/masks/section_geometry_mask.h"
#include "analysis/engine/masks/static_parameter_masks.h"
#include "analysis/engine/masks/thermal_parameter_masks.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/document_file.h"

namespace {

// The commands whose routine takes no command code.
template <void (*Routine)(int32_t&)> void Command(const int32_t&, int32_t& status) {
    Routine(status);
}

} // namespace

void InstallComponentAndMaterialMasks() {
    InstallSectionComponentsMaskRoutines();
    InstallSezGeoMaskRoutines();
    InstallArrangementMaskRoutines();
    InstallMaterialTypeMaskRoutines();
    InstallThermalParameterMaskRoutines();
    InstallStaticParameterMaskRoutines();

    SetInputRoutine(10047, &Command<InputESEZ>);
    // These three routines take the command code themselves, so they are registered without the
    // wrapper.
    SetInputRoutine(10001, &InputSezGeo);
    SetInputRoutine(10011, &InputSezArm);
    SetInputRoutine(10033, &InputSezCav);
    SetInputRoutine(10100, &Command<InputMAT>);
    SetInputRoutine(10019, &Command<InputPTMat>);
    SetInputRoutine(10041, &Command<InputPSMat>);
    SetOpenedProjectCheck(&ControlOpenedProject);
}
