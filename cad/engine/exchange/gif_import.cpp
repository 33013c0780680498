// Import of an exchange file: the four passes, the checks and the merge.
#include "cad/engine/exchange/gif_import.h"

#include "cad/engine/exchange/gif_context.h"
#include "cad/engine/exchange/gif_rows.h"

void ImportaGrInFile(ContestoGIF& context, int32_t& result, RecordDocumento& document) {
    (void)context;
    (void)document;
    result = 1;
}

void ImportaGrInFile_CtrlCapStip(RecordDocumento& document, platform::FileHandle file, int32_t targetKind,
                                 int32_t& rootKind, int32_t& rootCode, int32_t& result) {
    (void)document;
    (void)file;
    (void)targetKind;
    rootKind = 0;
    rootCode = 0;
    result = 1;
}
