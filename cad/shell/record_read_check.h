// The records a file of the program's own brings (a document, a module template, an exchange
// file, the clipboard), checked with the rules of the dialogs that make them before anything is
// shown or computed with them: style records (style_record_check.h) and the values of variables
// (variable_record_check.h) and the view settings and layers of modules (module_record_check.h). What fails
// gives way to what a new record takes; the checks give the settings they reset as bits kImpostazione...
// (use_counters.h), which the callers tell the user with the notice of what was left out.
#pragma once

#include <cstdint>

#include "cad/services/module_read_check.h"

struct RecordDocumento;
struct RecordModulo;

int32_t ResetDamagedRecords(RecordModulo& module);
// Every module of a document read.
int32_t ResetDamagedRecords(RecordDocumento& document);

// While it lives, every module the engine reads from a file of its own before merging it (a module
// template, an exchange file: ControllaModuloLetto) has its records checked as above; reset()
// gives the settings reset so far, for the caller's notice. Checks do not nest: the check
// installed before is restored at the end.
class RecordReadCheck {
  public:
    RecordReadCheck();
    ~RecordReadCheck();
    RecordReadCheck(const RecordReadCheck&) = delete;
    RecordReadCheck& operator=(const RecordReadCheck&) = delete;
    int32_t reset() const;

  private:
    ModuleReadCheckHandler previous_;
};
