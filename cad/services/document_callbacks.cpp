/*
 * Routes three document operations through file-wide function pointers, so the callers need not
 * know who does the work. Each setter swaps one pointer and hands back the old one, which lets a
 * caller put it back later.
 */
#include "cad/services/document_callbacks.h"

namespace {

void SaveNothing(RecordDocumento&, int32_t) {}
void ReadNothing(RecordDocumento&, int32_t, int32_t& failed) {
    failed = 1;
}

SaveDocToTempFileHandler gSave = &SaveNothing;
ImportDocFileHandler gImport = &ReadNothing;
ExportModuleMetafileHandler gMetafile = nullptr;

} // namespace

void SaveDocToTempFile(RecordDocumento& document, int32_t kind) {
    gSave(document, kind);
}

void ImportDocFile(RecordDocumento& document, int32_t kind, int32_t& failed) {
    // Set before the call, so a handler that returns without touching failed still reports a
    // failure.
    failed = 1;
    gImport(document, kind, failed);
}

SaveDocToTempFileHandler SetSaveDocToTempFileHandler(SaveDocToTempFileHandler handler) {
    SaveDocToTempFileHandler previous = gSave;
    // The pointer is never null, so SaveDocToTempFile calls it unchecked.
    gSave = handler ? handler : &SaveNothing;
    return previous;
}

ImportDocFileHandler SetImportDocFileHandler(ImportDocFileHandler handler) {
    ImportDocFileHandler previous = gImport;
    gImport = handler ? handler : &ReadNothing;
    return previous;
}

void ExportModuleMetafile(RecordDocumento& document, RecordModulo& module, const int32_t* codes, int32_t count) {
    if (gMetafile) gMetafile(document, module, codes, count);
}

ExportModuleMetafileHandler SetExportModuleMetafileHandler(ExportModuleMetafileHandler handler) {
    ExportModuleMetafileHandler previous = gMetafile;
    // Null is stored as it is; ExportModuleMetafile tests for it.
    gMetafile = handler;
    return previous;
}
