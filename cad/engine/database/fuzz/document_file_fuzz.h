// The body of the document-file fuzzer, shared with the test that replays the inputs kept from
// fuzzing: any bytes as a document file are checked, read and, when read whole, written again.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "cad/engine/database/document_file.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/fuzz/fuzz_file.h"
#include "cad/engine/database/module_store.h"

namespace documentfuzz {

inline void ReadAnyDocumentFile(const uint8_t* data, size_t size) {
    fuzzfile::SilentMessages silent;
    const int file = memfd_create("document", 0);
    if (file >= 0) {
        if (size > 0 && ::write(file, data, size) != static_cast<ssize_t>(size)) size = 0;
        ::lseek(file, 0, SEEK_SET);
        CheckCodiciFile1(file, kFileDocumento, kControlloApertura);
        CheckCodiciFile1(file, kFileDocumento, kControlloSovrascrittura);
        RecordDocumento document;
        CreateDocumento(document);
        int32_t result = 0;
        ReadDocumento(file, document, result);
        if (result == 0) {
            const int copy = memfd_create("copy", 0);
            if (copy >= 0) {
                CodiciFile1 header;
                GetCodiciFile1(header, kFileDocumento);
                WriteFile(copy, 1, &header, kSizeCodiciFile1);
                WriteDocumento(copy, document);
                CloseCodiciFile1(copy);
                ::close(copy);
            }
        }
        TerminateDocumento(document);
        ::close(file);
    }
}

} // namespace documentfuzz
