// The program's side of the engine's document call-backs (SaveDocToTempFile, ImportDocFile):
// the clipboard document and the save document in the program's temporary folder, and the
// import of a document file the user picks. The program installs them at start-up.
#pragma once

#include <cstdint>

struct RecordDocumento;
struct RecordModulo;
class QString;

// Makes the engine's document call-backs run the two functions below.
void InstallDocumentCallbacks();

// Writes "CADCLIP.GRC" (kind 10002) or "CADSAVE.SAV" in the temporary folder, created afresh and
// held exclusively while it is written, without a document; nothing happens when it cannot be
// made or written. A clipboard document written whole is marked on the system clipboard.
void ShellSaveDocToTempFile(RecordDocumento& document, int32_t kind);
// Reads a document file into document without a document object: for kind 10002 the clipboard
// document of the temporary folder (silently failed when missing, held elsewhere or no longer
// marked on the system clipboard), for other
// kinds a file chosen in the "ImportDoc" open dialog (failures to open are shown). failed: 0
// when read, 1 otherwise. The file's units become the program's.
void ShellImportDocFile(RecordDocumento& document, int32_t kind, int32_t& failed);

// File > Export > Metafile: asks for the file in the "Metafile" save dialog and writes it with
// WriteModuleMetafile; a file that cannot be made or written is reported.
void ShellExportModuleMetafile(RecordDocumento& document, RecordModulo& module, const int32_t* codes,
                               int32_t count);
// Draws the objects with the given codes of module into an enhanced metafile at path, as the
// module's view shows them: the view's client area is the picture, its device the reference, and
// the frame that area in 0.01 mm. false when the file cannot be made or written (errno tells why).
bool WriteModuleMetafile(RecordDocumento& document, RecordModulo& module, const int32_t* codes, int32_t count,
                         const QString& path);
