// The input masks of the section components and their materials, plugged into the engine: the
// data-menu commands that open them and the exchange and checks the mask dialogs call.
#pragma once

// Called once at program start, before the first command.
void InstallComponentAndMaterialMasks();
