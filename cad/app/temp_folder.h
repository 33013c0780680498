// The program's folder for temporary files with fixed names (the clipboard document, the save
// document, undo stacks): private to the user, see platform/core/user_temp_folder.h.
#pragma once

#include <string>

// The folder's path with a closing "/"; empty when no private folder can be had.
std::string CadTempFolder();
