// The accelerators of the expression fields of the block dialogs (table 219 of
// resources/menus.inc): F2 variables, F3 functions, F4 object pick.
#pragma once

#include "platform/ui/menu.h"

extern const AccelDef kProcEditAccelerators[];
extern const int kProcEditAcceleratorCount;
