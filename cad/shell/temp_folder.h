// The program's folder for temporary files with fixed names (the clipboard document, the save
// document, undo stacks): private to the user, see platform/core/user_temp_folder.h.
#pragma once

#include <string>

// The folder's path with a closing "/"; empty when no private folder can be had.
std::string CadTempFolder();

// Removes the scratch files of runs that ended abnormally: undo stacks ("~UC…"), exchange files
// ("~CIF…") and message logs ("~LOG…") in the folder that no running program holds. A running
// program keeps its undo stacks and its log locked; its exchange files live within one command,
// and this runs at start-up, before any command of this program and with no other copy running.
void RemoveLeftoverScratchFiles();

// True when no running program holds the file at path (it exists and can be taken exclusively).
bool IsLeftOver(const std::string& path);
