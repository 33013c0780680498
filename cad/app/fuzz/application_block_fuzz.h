// The body of the application-block fuzzer, shared with the test that replays kept inputs: any
// bytes become the application block of an otherwise valid document file (its header made
// consistent again), which is then read with and without a document.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cad/app/document_file.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/fuzz/fuzz_file.h"
#include "cad/engine/database/module_store.h"

namespace blockfuzz {

// Reads with pread from offset 0, so the position left by lseek or by an earlier write does not
// matter. A failed or short read gives an empty vector, never half a file.
inline std::vector<uint8_t> FileBytes(int file) {
    const off_t length = ::lseek(file, 0, SEEK_END);
    std::vector<uint8_t> bytes(length > 0 ? static_cast<size_t>(length) : 0);
    if (!bytes.empty() && ::pread(file, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        bytes.clear();
    return bytes;
}

// The header and engine body of an empty document, written once.
inline const std::vector<uint8_t>& EmptyDocument() {
    // If no memory file can be made, the empty result is kept for the whole run, and
    // ReadAnyApplicationBlock then returns at once on its size test.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out;
        const int file = memfd_create("empty", 0);
        if (file < 0) return out;
        RecordDocumento document;
        CreateDocumento(document);
        WriteDocumentFile(file, nullptr, document, kFileDocumento);
        TerminateDocumento(document);
        out = FileBytes(file);
        ::close(file);
        return out;
    }();
    return bytes;
}

inline void ReadAnyApplicationBlock(const uint8_t* data, size_t size) {
    const std::vector<uint8_t>& empty = EmptyDocument();
    if (empty.size() < static_cast<size_t>(kSizeCodiciFile1) || size > (1u << 20)) return;
    CodiciFile1 header;
    std::memcpy(&header, empty.data(), sizeof header);
    // Positions in the header count from 1, so the engine body starts at posMotore - 1. With a
    // header of H bytes and a block of 10, the block starts at offset H, posApplicazione is H + 1
    // and posMotore is H + 11.
    const size_t body = static_cast<size_t>(header.testa.posMotore - 1);
    std::vector<uint8_t> file(empty.begin(), empty.begin() + kSizeCodiciFile1);
    file.insert(file.end(), data, data + size);
    file.insert(file.end(), empty.begin() + static_cast<std::ptrdiff_t>(body), empty.end());
    header.testa.posApplicazione = kSizeCodiciFile1 + 1;
    header.testa.lenApplicazione = static_cast<int32_t>(size);
    header.testa.posMotore = static_cast<int32_t>(kSizeCodiciFile1 + 1 + size);
    header.testa.lenFile = static_cast<int32_t>(file.size());
    // The order matters: the copy in riservato is taken while crc is 0 and the area is cleared,
    // and the checksum is then computed over the whole header, copy included, with its own field
    // still 0. Changing a header field after this would make the checksum wrong.
    header.testa.crc = 0;
    std::memset(header.riservato, 0, sizeof header.riservato);
    std::memcpy(header.riservato, &header, offsetof(CodiciFile2, tick));
    header.testa.crc = NumberCRC(&header, kSizeCodiciFile1);
    std::memcpy(file.data(), &header, sizeof header);

    fuzzfile::SilentMessages silent;
    const int fd = memfd_create("block", 0);
    if (fd >= 0 && ::write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size())) {
        // Each pass gets a new document, so what the first read leaves behind cannot affect the
        // second. A CArchiveException is an accepted refusal, after which the document is still
        // terminated; another exception would leave the function.
        for (const bool withDocument : {true, false}) {
            DocumentFileData data;
            RecordDocumento document;
            CreateDocumento(document);
            try {
                ReadDocumentFile(fd, QString(), withDocument ? &data : nullptr, document, kFileDocumento);
            } catch (const CArchiveException&) {
            }
            TerminateDocumento(document);
        }
    }
    if (fd >= 0) ::close(fd);
}

} // namespace blockfuzz
