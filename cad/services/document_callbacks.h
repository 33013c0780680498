// The engine's call-backs for whole documents: writing the clipboard (or save) document into the
// program's temporary folder, and reading a document file into an engine document record (the
// clipboard document, or a file the user picks). The shell installs the handlers that do the
// work at start-up; without them a save does nothing and an import fails cleanly (flag 1).
#pragma once

#include <cstdint>

struct RecordDocumento;
struct RecordModulo;

// Writes "CADCLIP.GRC" (kind 10002) or "CADSAVE.SAV" (other kinds) in the temporary folder;
// nothing happens when the file cannot be made.
void SaveDocToTempFile(RecordDocumento& document, int32_t kind);
// Reads a document file into document, a record just made by CreateDocumento. failed: 0 when the
// file was read, 1 otherwise (not found, refused, cancelled).
void ImportDocFile(RecordDocumento& document, int32_t kind, int32_t& failed);
// Asks for an enhanced-metafile file and draws the objects with the given codes of module into
// it as the module's view shows them; nothing happens without a handler.
void ExportModuleMetafile(RecordDocumento& document, RecordModulo& module, const int32_t* codes, int32_t count);

// The handlers the two call-backs run. Installing nullptr restores the default. Each setter
// returns the handler installed before.
using SaveDocToTempFileHandler = void (*)(RecordDocumento& document, int32_t kind);
using ImportDocFileHandler = void (*)(RecordDocumento& document, int32_t kind, int32_t& failed);
SaveDocToTempFileHandler SetSaveDocToTempFileHandler(SaveDocToTempFileHandler handler);
ImportDocFileHandler SetImportDocFileHandler(ImportDocFileHandler handler);
using ExportModuleMetafileHandler = void (*)(RecordDocumento& document, RecordModulo& module, const int32_t* codes,
                                             int32_t count);
ExportModuleMetafileHandler SetExportModuleMetafileHandler(ExportModuleMetafileHandler handler);
