// Hands the program's unit texts to the procedure language, so that variable values that are
// lengths and angles are shown and typed in the user's current units.
#pragma once

void InstallUnitTextHooks();
