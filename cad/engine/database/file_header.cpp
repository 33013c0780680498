#include "cad/engine/database/file_header.h"

#include <bit>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_primitives.h"
#include "platform/core/ticks.h"

static_assert(std::endian::native == std::endian::little, "headers are byte-copied as little-endian words");

namespace {

constexpr int32_t kFisso1 = 0x64614315;
constexpr int32_t kFisso2 = 0x06050403;
constexpr char kMagic[4] = {'T', 'e', 'z', 'u'};
constexpr int32_t kCento = 100;
// Bytes compared with the expected header: the two fixed words, the magic and the kind.
constexpr int32_t kBytesConfrontati = 16;

bool IsDocumentKind(int32_t kind) {
    return kind >= kFileDocumento && kind <= kFileImportazione;
}
bool IsHeader2Kind(int32_t kind) {
    return kind == 10601 || (kind >= 20101 && kind <= 20106);
}

void FillHead(CodiciFile2& head, int32_t kind) {
    std::memset(&head, 0, sizeof head);
    head.fisso1 = kFisso1;
    head.fisso2 = kFisso2;
    std::memcpy(head.magic, kMagic, sizeof kMagic);
    head.tipo = kind;
    head.formato = kFormatoFile;
    head.cento = kCento;
    head.tick = platform::TickCount();
}

// The shared check of both headers over `size` bytes already read whole from a file of
// fileSize bytes; expected is the header built for the kind.
int32_t CheckHeader(const uint8_t* read, const uint8_t* expected, int32_t size, int32_t fileSize, int32_t mode) {
    CodiciFile2 head;
    std::memcpy(&head, read, sizeof head);
    if (std::memcmp(read, expected, kBytesConfrontati) != 0 || head.formato != kFormatoFile)
        return kMsgFileIncompatibile;
    if (mode == kControlloApertura) {
        if (head.lenFile != fileSize) return kMsgLunghezzaFile;
        uint8_t work[kSizeCodiciFile1];
        std::memcpy(work, read, static_cast<size_t>(size));
        const int32_t zero = 0;
        std::memcpy(work + offsetof(CodiciFile2, crc), &zero, 4);
        if (NumberCRC(work, size) != head.crc) return kMsgCodiceControllo;
        if (head.versione < 0) return kMsgVersionePrecedente;
        if (head.versione > 0) return kMsgVersioneSuccessiva;
        return 0;
    }
    return head.versione < 0 ? kMsgSalvaVersionePrecedente : 0;
}

// Reads the first `size` bytes of the file when it holds them; the code otherwise.
int32_t ReadHeaderBytes(platform::FileHandle file, uint8_t* buffer, int32_t size, int32_t& fileSize) {
    // The length is asked of the platform directly: a file too long for 32-bit positions is
    // refused like any other foreign file instead of reaching the file wrappers' fatal path.
    int64_t length = 0;
    if (!platform::FileLength(file, length) || length > INT32_MAX || length < size) return kMsgFileIncompatibile;
    fileSize = static_cast<int32_t>(length);
    ReadFile(file, 1, buffer, size);
    return 0;
}

} // namespace

int32_t NumberCRC(const void* bytes, int32_t length) {
    if (length > kMaxLenNumberCRC) {
        CADFatalError("NumberCRC");
        return 0;
    }
    const auto* b = static_cast<const uint8_t*>(bytes);
    uint32_t sum = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint32_t k = static_cast<uint32_t>(kMaxLenNumberCRC - i);
        sum += static_cast<uint32_t>(b[i]) * (k * k + k + 1);
    }
    return static_cast<int32_t>(sum);
}

void GetCodiciFile1(CodiciFile1& header, int32_t kind) {
    std::memset(&header, 0, sizeof header);
    FillHead(header.testa, kind == kFileImportazione ? kFileDocumento : kind);
}

void GetCodiciFile2(CodiciFile2& header, int32_t kind) {
    FillHead(header, kind);
}

int32_t CheckCodiciFile1(platform::FileHandle file, int32_t kind, int32_t mode) {
    if (!IsDocumentKind(kind) || (mode != kControlloApertura && mode != kControlloSovrascrittura)) {
        CADFatalError("ControlCodiciFile1");
        return kMsgFileIncompatibile;
    }
    CodiciFile1 read;
    int32_t fileSize = 0;
    if (const int32_t code = ReadHeaderBytes(file, reinterpret_cast<uint8_t*>(&read), kSizeCodiciFile1, fileSize))
        return code;
    CodiciFile1 expected;
    GetCodiciFile1(expected, kind);
    return CheckHeader(reinterpret_cast<const uint8_t*>(&read), reinterpret_cast<const uint8_t*>(&expected),
                       kSizeCodiciFile1, fileSize, mode);
}

int32_t CheckCodiciFile2(platform::FileHandle file, int32_t kind, int32_t mode) {
    if (!IsHeader2Kind(kind) || (mode != kControlloApertura && mode != kControlloSovrascrittura)) {
        CADFatalError("ControlCodiciFile2");
        return kMsgFileIncompatibile;
    }
    CodiciFile2 read;
    int32_t fileSize = 0;
    if (const int32_t code = ReadHeaderBytes(file, reinterpret_cast<uint8_t*>(&read), kSizeCodiciFile2, fileSize))
        return code;
    CodiciFile2 expected;
    GetCodiciFile2(expected, kind);
    return CheckHeader(reinterpret_cast<const uint8_t*>(&read), reinterpret_cast<const uint8_t*>(&expected),
                       kSizeCodiciFile2, fileSize, mode);
}

void ControlCodiciFile1(platform::FileHandle file, int32_t kind, int32_t mode, int32_t& result) {
    result = 0;
    MessageCode(CheckCodiciFile1(file, kind, mode), result);
}

void ControlCodiciFile2(platform::FileHandle file, int32_t kind, int32_t mode, int32_t& result) {
    result = 0;
    MessageCode(CheckCodiciFile2(file, kind, mode), result);
}

void CloseCodiciFile1(platform::FileHandle file) {
    CodiciFile1 header;
    ReadFile(file, 1, &header, kSizeCodiciFile1);
    CodiciFile2& head = header.testa;
    const int64_t endApplicazione = static_cast<int64_t>(head.posApplicazione) + head.lenApplicazione;
    const int64_t endMotore = static_cast<int64_t>(head.posMotore) + head.lenMotore;
    head.lenFile = static_cast<int32_t>((endApplicazione > endMotore ? endApplicazione : endMotore) - 1);
    head.crc = 0;
    // The reserved block repeats the header's first 56 bytes (no tick, no checksum), so that two
    // saves of the same document differ only in their tick and checksum.
    std::memset(header.riservato, 0, sizeof header.riservato);
    std::memcpy(header.riservato, &header, offsetof(CodiciFile2, tick));
    head.crc = NumberCRC(&header, kSizeCodiciFile1);
    WriteFile(file, 1, &header, kSizeCodiciFile1);
}
