// The 24-byte header that marks every binary file of the analysis engine (documents, units files,
// section data bases, language files), its kinds, and the checks that accept, refuse, or accept
// after a question a file that is about to be read or overwritten.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Records are copied to and from files as they lie in memory.
static_assert(std::endian::native == std::endian::little);

#pragma pack(push, 1)
// Six little-endian 32-bit fields at position 1 of the file.
struct FileHeader24 {
    int32_t marker;     // the bytes 3, 4, 5, 6
    int32_t programTag; // four bytes: 0x15 "Pxr" for documents, "PXR " for the others
    int32_t kind; // 0x1CEDAE47 documents, 0x15 "UdM" units, 200101-200103 data bases, 0x15 "WQN" languages
    int32_t version;
    int32_t format;
    int32_t extra;
};
#pragma pack(pop)
static_assert(sizeof(FileHeader24) == 24);
static_assert(offsetof(FileHeader24, kind) == 8 && offsetof(FileHeader24, version) == 12 &&
              offsetof(FileHeader24, format) == 16);

// Four bytes read as one little-endian int32.
constexpr int32_t HeaderTag(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 |
                                static_cast<uint32_t>(c) << 16 | static_cast<uint32_t>(d) << 24);
}

inline constexpr int32_t kHeaderMarker = 0x06050403;
inline constexpr int32_t kDocumentKind = 0x1CEDAE47;
inline constexpr int32_t kUnitsKind = HeaderTag(0x15, 'U', 'd', 'M');
inline constexpr int32_t kLanguageKind = HeaderTag(0x15, 'W', 'Q', 'N');
inline constexpr int32_t kDocumentTag = HeaderTag(0x15, 'P', 'x', 'r');
inline constexpr int32_t kFileHeaderSize = 24;
inline constexpr int32_t kOwnProgramId = 17522; // GetExeName id of this program

// The four-letter code of a program id (blank-padded, no terminator) into code[4].
void GetExeName(const int32_t& id, char* code);

void DOCFileHeader(FileHeader24& header);
void UnitsFileHeader(FileHeader24& header);
void LanguageFileHeader(FileHeader24& header);
// The header of the section data base of code 200101-200103.
void GetCodesDBE(FileHeader24& header, const int32_t& code);

// Checks a header read from the file name of size bytes against the expected one. Mode 1 (read):
// a wrong kind or a newer version is refused with its message. Mode 2 (overwrite): the same, and an
// older version asks whether to overwrite it. Any other mode passes.
void CheckFileHeader(const FileHeader24& read, const FileHeader24& expected, const char* fileName,
                     const int64_t& fileSize, const int32_t& mode, int32_t& refused);
// Version checks of mode 1 after CheckFileHeader (other modes pass).
void CheckDOCVersion(const FileHeader24& read, const FileHeader24& expected, const char* fileName,
                     const int32_t& mode, int32_t& refused);
void CheckLanguageVersion(const FileHeader24& read, const FileHeader24& expected, const char* fileName,
                          const int32_t& mode, int32_t& refused);
void CheckUnitsVersion(const FileHeader24& read, const FileHeader24& expected, const char* fileName,
                       const int32_t& mode, int32_t& refused);
void CheckDBEVersion(const FileHeader24& read, const FileHeader24& expected, const char* fileName,
                     const int32_t& mode, int32_t& refused);
// Reads and checks the header of an open language file.
void CheckLanguageFile(const int32_t& handle, const char* fileName, const int32_t& mode, int32_t& refused);

// Error box of a string id with the file name (UTF-8 path) in place of "[§V]".
void MessageBoxFileName(const char* fileName, const int32_t& id);
