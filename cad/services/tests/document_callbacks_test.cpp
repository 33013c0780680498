/*
 * Checks the import and save call-backs through a full cycle: defaults, installed handlers,
 * defaults again. The handlers are shared by the whole process, so the test puts back those it
 * found.
 */
#include "cad/services/document_callbacks.h"

#include <gtest/gtest.h>

namespace document_callbacks_test {

namespace {

int gSaves = 0;
void CountSave(RecordDocumento&, int32_t) {
    ++gSaves;
}
void Succeed(RecordDocumento&, int32_t, int32_t& failed) {
    failed = 0;
}

TEST(DocumentCallbacks, WithoutTheShellImportFailsAndSaveDoesNothingUntilHandlersAreInstalled) {
    // The handlers never look at the record; the reference only travels through.
    alignas(8) unsigned char storage[8] = {};
    auto& document = reinterpret_cast<RecordDocumento&>(storage);
    // Starts at 0, so the 1 expected next must come from the call.
    int32_t failed = 0;
    ImportDocFile(document, 10002, failed);
    EXPECT_EQ(failed, 1);
    SaveDocToTempFile(document, 10002);

    const ImportDocFileHandler previousImport = SetImportDocFileHandler(&Succeed);
    const SaveDocToTempFileHandler previousSave = SetSaveDocToTempFileHandler(&CountSave);
    ImportDocFile(document, 10004, failed);
    EXPECT_EQ(failed, 0);
    SaveDocToTempFile(document, 10002);
    EXPECT_EQ(gSaves, 1);

    // The restoring call also shows that the setter returns the handler it replaces.
    EXPECT_EQ(SetImportDocFileHandler(previousImport), &Succeed);
    EXPECT_EQ(SetSaveDocToTempFileHandler(previousSave), &CountSave);
    ImportDocFile(document, 10004, failed);
    EXPECT_EQ(failed, 1);
    SaveDocToTempFile(document, 10002);
    // Still 1 after another save, so CountSave is no longer installed.
    EXPECT_EQ(gSaves, 1);
}

} // namespace

} // namespace document_callbacks_test
