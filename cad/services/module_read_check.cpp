/*
 * Hands a module to one replaceable check, which does nothing by default.
 */
#include "cad/services/module_read_check.h"

namespace {

void ChecksNothing(RecordModulo&) {}

ModuleReadCheckHandler gHandler = &ChecksNothing;

} // namespace

void ControllaModuloLetto(RecordModulo& module) {
    gHandler(module);
}

ModuleReadCheckHandler SetModuleReadCheckHandler(ModuleReadCheckHandler handler) {
    ModuleReadCheckHandler previous = gHandler;
    // Keeps gHandler callable at all times, even after a null.
    gHandler = handler ? handler : &ChecksNothing;
    return previous;
}
