// The CAD program's resource tables: menus, accelerators and the main toolbar's buttons (texts
// in cad/app/resources), and the installation of its string table for the window layer.
#pragma once

#include "platform/ui/menu.h"

extern const MenuItemDef kMainMenu[];
extern const int kMainMenuCount;
extern const MenuItemDef kModuleMenu[];
extern const int kModuleMenuCount;
extern const AccelDef kAccelerators[];
extern const int kAcceleratorCount;
extern const UINT kMainToolbar[];
extern const int kMainToolbarCount;

// Makes the window layer take its texts from the CAD program's string table.
void InstallCADResourceStrings();
