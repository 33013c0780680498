// The CAD program's resource tables: menus, accelerators and toolbars (texts in
// cad/shell/resources), and the installation of its string table and toolbars for the window layer.
#pragma once

#include "platform/ui/menu.h"

extern const MenuItemDef kMainMenu[];
extern const int kMainMenuCount;
extern const MenuItemDef kModuleMenu[];
extern const int kModuleMenuCount;
extern const MenuItemDef kVariableGridMenu[];
extern const int kVariableGridMenuCount;
extern const MenuItemDef kProcessBlockMenu[];
extern const int kProcessBlockMenuCount;
extern const MenuItemDef kProcessDebugMenu[];
extern const int kProcessDebugMenuCount;
extern const AccelDef kProcessAccelerators[];
extern const int kProcessAcceleratorCount;
extern const AccelDef kAccelerators[];
extern const int kAcceleratorCount;

// Makes the window layer take its texts from the CAD program's string table and its toolbars
// from the program's toolbar resources.
void InstallCADResourceStrings();
