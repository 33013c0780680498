/*
 * Checks that the wizard call answers 0 by default, that an installed handler decides the result,
 * and that putting the former handler back ends its influence.
 */
#include "cad/services/import_name_wizard.h"

#include <gtest/gtest.h>

namespace import_name_wizard_test {

namespace {

int gCalls = 0;
void Cancel(RecordDocumento&, RecordModulo&, TabelleCodici&, int32_t& result) {
    ++gCalls;
    result = 1;
}

TEST(ImportNameWizard, DefaultAcceptsAndAReplacementDecidesUntilRestored) {
    // The handler never looks at the records; the references only travel through.
    alignas(8) unsigned char storage[8] = {};
    auto& document = reinterpret_cast<RecordDocumento&>(storage);
    auto& module = reinterpret_cast<RecordModulo&>(storage);
    auto& tables = reinterpret_cast<TabelleCodici&>(storage);
    // Starts at 7, which is neither answer, so the 0 expected below has to be written by the call.
    int32_t result = 7;
    ShowImportNameWizard(document, module, tables, result);
    EXPECT_EQ(result, 0);

    const ImportNameWizardHandler previous = SetImportNameWizardHandler(&Cancel);
    ShowImportNameWizard(document, module, tables, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(gCalls, 1);

    EXPECT_EQ(SetImportNameWizardHandler(previous), &Cancel);
    ShowImportNameWizard(document, module, tables, result);
    EXPECT_EQ(result, 0);
    // The count is still 1, so the result of 0 came without the replaced handler being called.
    EXPECT_EQ(gCalls, 1);
    SetImportNameWizardHandler(nullptr);
}

} // namespace

} // namespace import_name_wizard_test
