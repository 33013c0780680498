// The body of the fuzzer of the document readers other than opening: any bytes are read as the
// clipboard document and as an imported document, each merged into a document that already holds
// a module of every kind, and as a document template, from which a new template is then made.
// Shared with the test that replays the inputs kept from fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cad/app/document_file.h"
#include "cad/engine/database/document_merge.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/fuzz/fuzz_file.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/templates.h"
#include "cad/services/document_callbacks.h"
#include "cad/shell/unit_records.h"

namespace entryfuzz {

// The open input that the import call-back reads.
inline int& InputFile() {
    static int handle = -1;
    return handle;
}

// Stands for the program's import call-back, which reads the file it was given the same way.
inline void ReadInput(RecordDocumento& document, int32_t kind, int32_t& failed) {
    failed = 1;
    ::lseek(InputFile(), 0, SEEK_SET);
    try {
        ReadDocumentFile(InputFile(), QString(), nullptr, document, kind);
        failed = 0;
    } catch (const CArchiveException&) {
    }
}

inline void MergeInto(int32_t kind) {
    RecordDocumento target;
    CreateDocumento(target);
    for (const int32_t moduleKind : {kModuloDisegno, kModuloBlocco, kModuloProcesso, kModuloProcedura}) {
        RecordModulo* module = nullptr;
        InsertNewModulo(target, module, moduleKind, u"Modulo");
    }
    ImportaDocumento(target, kind);
    TerminateDocumento(target);
}

inline void ReadAsTemplate(int file) {
    ::lseek(file, 0, SEEK_SET);
    DocumentFileData data;
    RecordDocumento document;
    CreateDocumento(document);
    try {
        ReadDocumentFile(file, QString(), &data, document, kFileTemplateDocumento);
        RecordDocumento modello;
        CreateDocumento(modello);
        CreateModelloDocumento(document, modello);
        TerminateDocumento(modello);
    } catch (const CArchiveException&) {
    }
    TerminateDocumento(document);
}

inline void ReadAnyDocumentEntry(const uint8_t* data, size_t size) {
    fuzzfile::SilentMessages silent;
    // A file read whole makes its units the program's: keep them from one input to the next.
    const CurrentUnits units = ApplicationUnits();
    const ImportDocFileHandler previous = SetImportDocFileHandler(&ReadInput);
    for (const std::vector<uint8_t>& bytes : fuzzfile::AsReadAndResealed(data, size, kSizeCodiciFile1)) {
        fuzzfile::MemoryFile file(bytes);
        if (file.handle() < 0) break;
        InputFile() = file.handle();
        MergeInto(kFileAppunti);
        MergeInto(kFileImportazione);
        ReadAsTemplate(file.handle());
        InputFile() = -1;
    }
    SetImportDocFileHandler(previous);
    ApplicationUnits() = units;
}

} // namespace entryfuzz
