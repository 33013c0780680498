// The fixed headers that open every binary file of the drawing engine: the 224-byte document
// header (CodiciFile1) and the 64-byte header of module templates, style files and of each module
// inside a document file (CodiciFile2); their build, check and finish routines and the header
// checksum NumberCRC. All numbers little-endian 32-bit; positions 1-based.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/file.h"

inline constexpr int32_t kSizeCodiciFile1 = 224;
inline constexpr int32_t kSizeCodiciFile2 = 64;

// Document file kinds.
inline constexpr int32_t kFileDocumento = 10001;
inline constexpr int32_t kFileAppunti = 10002;
inline constexpr int32_t kFileTemplateDocumento = 10003;
inline constexpr int32_t kFileImportazione = 10004; // written and checked as 10001

inline constexpr int32_t kFormatoFile = 3;
inline constexpr int32_t kMaxLenNumberCRC = 290;

// Check modes of ControlCodiciFile1/2: before opening, before overwriting.
inline constexpr int32_t kControlloApertura = 1;
inline constexpr int32_t kControlloSovrascrittura = 2;

// Message codes of the header check.
inline constexpr int32_t kMsgVersionePrecedente = 14502;
inline constexpr int32_t kMsgSalvaVersionePrecedente = 14606;
inline constexpr int32_t kMsgFileIncompatibile = 14702;
inline constexpr int32_t kMsgLunghezzaFile = 14703;
inline constexpr int32_t kMsgCodiceControllo = 14704;
inline constexpr int32_t kMsgVersioneSuccessiva = 14705;

#pragma pack(push, 1)
struct CodiciFile2 {
    int32_t fisso1;        // 0x64614315
    int32_t fisso2;        // 0x06050403
    char magic[4];         // "Tezu"
    int32_t tipo;          // file or module kind
    int32_t formato;       // 3
    int32_t cento;         // 100, never checked
    int32_t versione;      // 0; negative older, positive newer format
    int32_t zero[2];
    int32_t posApplicazione; // document header only: the shell's block
    int32_t lenApplicazione;
    int32_t posMotore; // document header only: the engine block
    int32_t lenMotore;
    int32_t lenFile;
    int32_t tick;
    int32_t crc; // NumberCRC of the header with this field 0
};
struct CodiciFile1 {
    CodiciFile2 testa;
    uint8_t riservato[160];
};
#pragma pack(pop)
static_assert(sizeof(CodiciFile2) == kSizeCodiciFile2);
static_assert(sizeof(CodiciFile1) == kSizeCodiciFile1);
static_assert(offsetof(CodiciFile2, tipo) == 12 && offsetof(CodiciFile2, versione) == 24);
static_assert(offsetof(CodiciFile2, posApplicazione) == 36 && offsetof(CodiciFile2, posMotore) == 44);
static_assert(offsetof(CodiciFile2, lenFile) == 52 && offsetof(CodiciFile2, crc) == 60);
static_assert(offsetof(CodiciFile1, riservato) == 64);

// The weighted byte sum of at most 290 bytes (a longer string is the fatal error "NumberCRC").
int32_t NumberCRC(const void* bytes, int32_t length);

void GetCodiciFile1(CodiciFile1& header, int32_t kind);
void GetCodiciFile2(CodiciFile2& header, int32_t kind);

// Checks the header of an open file against the expected kind and shows the message the outcome
// calls for; result 0 lets the caller go on, 1 stops it. The file is only read, and no byte of it
// reaches a read beyond its end.
void ControlCodiciFile1(platform::FileHandle file, int32_t kind, int32_t mode, int32_t& result);
void ControlCodiciFile2(platform::FileHandle file, int32_t kind, int32_t mode, int32_t& result);
// The message code alone (0 when the file passes), without showing anything.
int32_t CheckCodiciFile1(platform::FileHandle file, int32_t kind, int32_t mode);
int32_t CheckCodiciFile2(platform::FileHandle file, int32_t kind, int32_t mode);

// Finishes a written document file: length, reserved block and checksum; the position afterwards
// is just behind the header.
void CloseCodiciFile1(platform::FileHandle file);
