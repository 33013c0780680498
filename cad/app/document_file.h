// The program's writer and readers of whole document files: documents (kind 10001), the
// clipboard document (10002) and document templates (10003). A file is the engine's 224-byte
// header, the program's own application block (the current linear and angle units, the
// document's printer blocks and its module window placements) and the engine body.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "cad/engine/database/document_file.h"
#include "cad/shell/document_data.h"
#include "platform/core/file.h"
#include "platform/ui/archive.h"
#include "platform/ui/window_placement.h"

struct RecordDocumento;

// A document file that cannot be read: an archive exception that also names the file.
class CDocumentFileException : public CArchiveException {
  public:
    CDocumentFileException(int cause, const QString& path) : CArchiveException(cause), m_strFileName(path) {}
    QString m_strFileName;
    QString m_strReason; // what was found wrong, when the reader's caller knows it
};

// Writes a complete document file of the kind into an open, empty file: header, application
// block (units from ApplicationUnits(), printer blocks and placements from document) and the
// engine body of engine. Throws CArchiveException (generic) when the file refuses a write.
void WriteDocumentFile(platform::FileHandle file, const DocumentFileData* document, RecordDocumento& engine,
                       int32_t kind);

// Reads a complete document file into engine, a record just made by CreateDocumento. With a
// document (a document opened, a template loaded) the file's units become the program's current
// units and its printer blocks and placements replace the document's; a file brought into the
// open document (an import, the clipboard) leaves the program's units as they are. Nothing of it
// is taken before the whole file has been read: a refused file changes none of them. Throws
// CDocumentFileException (bad index for a header or body the engine refuses, end of file or bad
// index for a damaged application block) naming path. Objects the engine leaves out of the
// document are listed in leftOut, for the caller to tell with the file's name; without leftOut
// the engine tells them itself. Unit records and printer blocks the program could not have made
// (IsLinearUnitSound, IsAngleUnitSound, ArePrinterBlocksSound) are not taken: with a document they
// give way to the records a program starts with and to the program's printer, and are listed in
// leftOut as settings reset.
void ReadDocumentFile(platform::FileHandle file, const QString& path, DocumentFileData* document,
                      RecordDocumento& engine, int32_t kind, OggettiTralasciati* leftOut = nullptr);

// Reads one printer section at the file's position; with a document its blocks are replaced
// (version 2 and later) or kept (versions 0 and 1, which name a printer that is not looked up).
// Throws CDocumentFileException naming path when the section does not fit the file.
void ReadPrinterFromFile(platform::FileHandle file, const QString& path, DocumentFileData* document);
