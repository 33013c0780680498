/*
 * Passes the engine's request for import names to a replaceable handler, which by default finishes
 * at once and leaves the tables unchanged.
 */
#include "cad/services/import_name_wizard.h"

namespace {

void AcceptProposedNames(RecordDocumento&, RecordModulo&, TabelleCodici&, int32_t& result) { result = 0; }

ImportNameWizardHandler gHandler = &AcceptProposedNames;

} // namespace

void ShowImportNameWizard(RecordDocumento& document, RecordModulo& target, TabelleCodici& tables,
                          int32_t& result) {
    gHandler(document, target, tables, result);
}

ImportNameWizardHandler SetImportNameWizardHandler(ImportNameWizardHandler handler) {
    ImportNameWizardHandler previous = gHandler;
    // Null becomes the default, so ShowImportNameWizard can call without a check.
    gHandler = handler ? handler : &AcceptProposedNames;
    return previous;
}
