// The shell's check of a module that the engine reads from a file of its own before applying any
// of it (a module template): the shell checks what it shows and computes with (the records of text
// and dimension styles) with the rules of its dialogs, resets what fails and tells the user. Until
// the shell installs its check, nothing is checked.
#pragma once

struct RecordModulo;

void ControllaModuloLetto(RecordModulo& module);

// The check that ControllaModuloLetto runs. Installing nullptr restores the default, which checks
// nothing. Returns the handler that was installed before.
using ModuleReadCheckHandler = void (*)(RecordModulo& module);
ModuleReadCheckHandler SetModuleReadCheckHandler(ModuleReadCheckHandler handler);
