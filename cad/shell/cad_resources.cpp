/*
 * Counts the menu and accelerator tables and hands the string lookup and the toolbar tables to the
 * window layer. The counts are taken here, where the arrays are complete: cad_resources.h declares
 * its arrays without a size, and std::size cannot work on those.
 */
#include "cad/shell/cad_resources.h"
#include "cad/shell/proc_edit_resources.h"

#include <iterator>

#include "cad/services/string_table.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/toolbar.h"

#include "cad/shell/resources/menus.inc"
#include "cad/shell/resources/toolbars.inc"

const int kMainMenuCount = static_cast<int>(std::size(kMainMenu));
const int kModuleMenuCount = static_cast<int>(std::size(kModuleMenu));
const int kVariableGridMenuCount = static_cast<int>(std::size(kVariableGridMenu));
const int kProcessBlockMenuCount = static_cast<int>(std::size(kProcessBlockMenu));
const int kProcessDebugMenuCount = static_cast<int>(std::size(kProcessDebugMenu));
const int kProcessAcceleratorCount = static_cast<int>(std::size(kProcessAccelerators));
const int kAcceleratorCount = static_cast<int>(std::size(kAccelerators));
const int kProcEditAcceleratorCount = static_cast<int>(std::size(kProcEditAccelerators));

void InstallCADResourceStrings() {
    // Passes the lookup function itself; no text is fetched at this point.
    platform::SetResourceStrings(&cad::FindString);
    SetToolbarResources(kToolbarResources, static_cast<int>(std::size(kToolbarResources)));
    SetToolbarIcons(kToolbarIcons, static_cast<int>(std::size(kToolbarIcons)));
}
