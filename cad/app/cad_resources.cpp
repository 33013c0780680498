/*
 * Compiles the menu and accelerator tables into this unit and counts their entries here, where the
 * array sizes are known; code that includes only the header sees arrays of unknown length.
 */
#include "cad/app/cad_resources.h"

#include <iterator>

#include "cad/services/string_table.h"
#include "platform/ui/resource_strings.h"

#include "cad/app/resources/menus.inc"

const int kMainMenuCount = static_cast<int>(std::size(kMainMenu));
const int kModuleMenuCount = static_cast<int>(std::size(kModuleMenu));
const int kAcceleratorCount = static_cast<int>(std::size(kAccelerators));

// Toolbar "Principale": new, open, save; about.
const UINT kMainToolbar[] = {57600, 57601, 57603, 0, 57664};
const int kMainToolbarCount = static_cast<int>(std::size(kMainToolbar));

void InstallCADResourceStrings() {
    platform::SetResourceStrings(&cad::FindString);
}
