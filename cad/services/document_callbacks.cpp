#include "cad/services/document_callbacks.h"

namespace {

void SaveNothing(RecordDocumento&, int32_t) {}
void ReadNothing(RecordDocumento&, int32_t, int32_t& failed) {
    failed = 1;
}

SaveDocToTempFileHandler gSave = &SaveNothing;
ImportDocFileHandler gImport = &ReadNothing;

} // namespace

void SaveDocToTempFile(RecordDocumento& document, int32_t kind) {
    gSave(document, kind);
}

void ImportDocFile(RecordDocumento& document, int32_t kind, int32_t& failed) {
    failed = 1;
    gImport(document, kind, failed);
}

SaveDocToTempFileHandler SetSaveDocToTempFileHandler(SaveDocToTempFileHandler handler) {
    SaveDocToTempFileHandler previous = gSave;
    gSave = handler ? handler : &SaveNothing;
    return previous;
}

ImportDocFileHandler SetImportDocFileHandler(ImportDocFileHandler handler) {
    ImportDocFileHandler previous = gImport;
    gImport = handler ? handler : &ReadNothing;
    return previous;
}
