// The shell's wizard for the names of incoming modules and styles of a merge. The engine calls
// ShowImportNameWizard between the mapping steps and the merge; the wizard may change the states
// and new names of the translation tables. Until the shell's window replaces it, the installed
// handler accepts the proposed states and names as they are (result 0, finished).
#pragma once

#include <cstdint>

struct RecordDocumento;
struct RecordModulo;
struct TabelleCodici;

// result: 0 when the wizard was finished, 1 when it was cancelled.
void ShowImportNameWizard(RecordDocumento& document, RecordModulo& target, TabelleCodici& tables,
                          int32_t& result);

// The wizard that ShowImportNameWizard runs. Installing nullptr restores the default, which
// accepts everything. Returns the handler that was installed before.
using ImportNameWizardHandler = void (*)(RecordDocumento& document, RecordModulo& target,
                                         TabelleCodici& tables, int32_t& result);
ImportNameWizardHandler SetImportNameWizardHandler(ImportNameWizardHandler handler);
