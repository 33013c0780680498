// The binary file header: its kinds and the checks before a file is read or overwritten.
#include "analysis/engine/store/file_header.h"

#include <cstring>
#include <string>

#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "platform/core/codepage.h"

namespace {

// The header fields of the engine's own files other than documents.
void OwnProgramHeader(FileHeader24& header, int32_t kind) {
    // Four bytes without a terminator, the exact size of programTag. They start as zeros, so an id
    // that GetExeName rejects leaves a zero tag.
    char code[4] = {};
    GetExeName(kOwnProgramId, code);
    // Clearing first leaves format and extra at 0, since these kinds set neither.
    header = {};
    header.marker = kHeaderMarker;
    std::memcpy(&header.programTag, code, 4);
    header.kind = kind;
    header.version = 100;
}

// The file name as the UTF-16 text of the messages (at most 260 characters with the NUL).
std::u16string FileNameText(const char* fileName) {
    if (!fileName) return {};
    std::u16string text = platform::Utf8ToUtf16(std::string(fileName, strnlen(fileName, kPathBytes)));
    // At most 259 units stay, so that with the NUL the callers count through size() + 1 the text
    // never passes 260.
    if (text.size() > 259) text.resize(259);
    return text;
}

// Acts in mode 1 only and otherwise leaves refused untouched, so CheckFileHeader must have set it
// before. With an expected version of 100, a file of version 99 gets message 18512 and is refused,
// while one of version 100 passes without a box.
void CheckOlderVersion(const FileHeader24& read, const FileHeader24& expected, const char* fileName,
                       const int32_t& mode, int32_t& refused) {
    if (mode != 1 || read.version >= expected.version) return;
    MessageBoxFileName(fileName, 18512);
    refused = 1;
}

} // namespace

void GetExeName(const int32_t& id, char* code) {
    // Only this program's own code is known here; the other ids of the maker's range name
    // programs that are not part of this system.
    if (id != kOwnProgramId) {
        DOCFatalError("GetExeName", 10);
        return;
    }
    // Copies the four letters only; the NUL of the literal stays out, because code has no room for
    // a fifth byte.
    std::memcpy(code, "PXR ", 4);
}

void DOCFileHeader(FileHeader24& header) {
    header = {};
    header.marker = kHeaderMarker;
    header.programTag = kDocumentTag;
    header.kind = kDocumentKind;
    // These three values come from the project record at the moment of the call, so the record
    // must already hold them when a header is built for writing or comparing.
    header.version = GV().programVersion;
    header.format = GV().documentFormat;
    header.extra = GV().headerExtra;
}

void UnitsFileHeader(FileHeader24& header) {
    OwnProgramHeader(header, kUnitsKind);
}
void LanguageFileHeader(FileHeader24& header) {
    OwnProgramHeader(header, kLanguageKind);
}

void GetCodesDBE(FileHeader24& header, const int32_t& code) {
    // The accepted code itself becomes the kind of the header. Any other code leaves header as the
    // caller passed it.
    if (code < 200101 || code > 200103) {
        DOCFatalError("GetCodesDBE", 11);
        return;
    }
    OwnProgramHeader(header, code);
}

void CheckFileHeader(const FileHeader24& read, const FileHeader24& expected, const char* fileName,
                     const int64_t& fileSize, const int32_t& mode, int32_t& refused) {
    // Cleared before the mode test, which is how any mode other than 1 and 2 passes.
    refused = 0;
    if (mode != 1 && mode != 2) return;
    // The size test makes a file shorter than 24 bytes the wrong kind, whatever read holds.
    const bool rightKind = fileSize >= kFileHeaderSize && read.marker == expected.marker &&
                           read.programTag == expected.programTag && read.kind == expected.kind;
    int32_t message = 0;
    // The kind is judged before the version, because the version field of a foreign file means
    // nothing here. One message at most is shown.
    if (!rightKind)
        message = 18511;
    else if (read.version > expected.version)
        message = 18514;
    if (message != 0) {
        MessageBoxFileName(fileName, message);
        refused = 1;
        return;
    }
    // In mode 1 an older version leaves here with refused at 0 and is left to the version check of
    // its kind. In mode 2 any answer but Yes refuses the overwrite.
    if (mode == 2 && read.version < expected.version) {
        const std::u16string name = FileNameText(fileName);
        if (MessageBoxYesNo(18515, 4, name.c_str(), static_cast<int32_t>(name.size() + 1)) != kIdYes)
            refused = 1;
    }
}

void CheckDOCVersion(const FileHeader24& read, const FileHeader24& expected, const char* fileName,
                     const int32_t& mode, int32_t& refused) {
    if (mode != 1 || read.version >= expected.version) return;
    // Older documents are split in two: with an expected version of 5, version 3 is accepted after
    // message 18503, while version 1 or below falls through to message 18512 and is refused.
    if (read.version > 1) {
        MessageBoxIds(18503, 2);
        return;
    }
    MessageBoxFileName(fileName, 18512);
    refused = 1;
}

void CheckLanguageVersion(const FileHeader24& read, const FileHeader24& expected, const char* fileName,
                          const int32_t& mode, int32_t& refused) {
    CheckOlderVersion(read, expected, fileName, mode, refused);
}

void CheckUnitsVersion(const FileHeader24& read, const FileHeader24& expected, const char* fileName,
                       const int32_t& mode, int32_t& refused) {
    CheckOlderVersion(read, expected, fileName, mode, refused);
}

void CheckDBEVersion(const FileHeader24& read, const FileHeader24& expected, const char* fileName,
                     const int32_t& mode, int32_t& refused) {
    CheckOlderVersion(read, expected, fileName, mode, refused);
}

void CheckLanguageFile(const int32_t& handle, const char* fileName, const int32_t& mode, int32_t& refused) {
    // Refused from the start, so a handle of 0 returns a refusal without showing a box.
    refused = 1;
    if (handle == 0) return;
    int32_t size = 0;
    GetFileSize(handle, size);
    FileHeader24 read{};
    // A failed read is turned into a zero header, whose marker cannot match, so it ends as message
    // 18511 instead of the fatal error ReadFile would raise. A file too short for a header is not
    // read at all and ends the same way.
    if (size >= kFileHeaderSize && !TryReadFile(handle, 1, &read, kFileHeaderSize)) read = {};
    FileHeader24 expected{};
    LanguageFileHeader(expected);
    CheckFileHeader(read, expected, fileName, size, mode, refused);
    // Runs only on an accepted header, which keeps a refused file from showing a second box.
    if (refused == 0) CheckLanguageVersion(read, expected, fileName, mode, refused);
}

void MessageBoxFileName(const char* fileName, const int32_t& id) {
    const std::u16string name = FileNameText(fileName);
    MessageBoxUCString(id, 1, name.c_str(), static_cast<int32_t>(name.size() + 1));
}
