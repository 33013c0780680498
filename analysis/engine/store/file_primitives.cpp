// Files with 1-based positions, memory blocks, installation paths and file dialogs.
#include "analysis/engine/store/file_primitives.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "analysis/services/engine_callbacks.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "platform/core/codepage.h"
#include "platform/core/file.h"
#include "platform/core/memory.h"

namespace {

void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

platform::FileHandle Descriptor(EngineFile handle) {
    // A handle is the descriptor plus one, which frees 0 to mean "no file" although 0 is a valid
    // descriptor. Descriptor 4 is handle 5; zero and negative handles become the invalid
    // descriptor.
    return handle > 0 ? handle - 1 : platform::kInvalidFile;
}

// Places the file pointer at a 1-based position; 0 or below leaves it where it stands.
bool Seek(platform::FileHandle fd, int32_t position) {
    if (fd < 0) return false;
    // Leaving the pointer alone lets callers pass position 0 to read or write on from where the
    // last call ended.
    if (position <= 0) return true;
    // Position 1 is offset 0.
    return platform::FileSeek(fd, static_cast<int64_t>(position) - 1);
}

} // namespace

void OpenFile(EngineFile& handle, const char* name, const int32_t& disposition, const int32_t& access,
              const int32_t& share) {
    // Failure is reported only through this 0: no path out of this function raises the fatal
    // error, so callers must test the handle.
    handle = 0;
    if (!name || name[0] == '\0') return;
    const std::string path(name, strnlen(name, kPathBytes));
    platform::OpenMode mode = platform::OpenMode::Read;
    // Access matters only for kOpenExisting; the other dispositions fix their open mode by
    // themselves.
    const bool writes = access == kAccessWrite || access == kAccessReadWrite;
    switch (disposition) {
    case kCreateNew: {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) return; // the file exists: "create new" fails
        mode = platform::OpenMode::Create;
        break;
    }
    case kCreateAlways:
        mode = platform::OpenMode::Create;
        break;
    case kOpenExisting:
        mode = writes ? platform::OpenMode::ReadWrite : platform::OpenMode::Read;
        break;
    case kOpenAlways:
        mode = platform::OpenMode::OpenOrCreate;
        break;
    default:
        return;
    }
    platform::OpenError error = platform::OpenError::None;
    // The share value says what others may still do, and the lock is its reverse: sharing reads
    // and writes takes no lock, sharing reads takes a shared one, and any other value an exclusive
    // one.
    const platform::FileLock lock = share == kShareReadWrite ? platform::FileLock::None
                                    : share == kShareRead    ? platform::FileLock::Shared
                                                             : platform::FileLock::Exclusive;
    const platform::FileHandle fd = platform::OpenFile(path, mode, lock, error);
    if (fd < 0) return;
    handle = fd + 1;
}

void CloseFile(EngineFile& handle, const char* name, const int32_t& mode) {
    // Tested before anything is closed, so a bad mode leaves the file open and the handle valid.
    if (mode != 0 && mode != 1) {
        Fatal("CloseFile");
        return;
    }
    const platform::FileHandle fd = Descriptor(handle);
    if (fd < 0 || ::close(fd) != 0) {
        Fatal("CloseFile");
        return;
    }
    // Cleared before the delete, so the handle no longer names the closed descriptor even when
    // unlink fails.
    handle = 0;
    // Mode 1 closes and then deletes the file; name is used for nothing else and may be null in
    // mode 0.
    if (mode == 1 && (!name || ::unlink(name) != 0)) Fatal("CloseFile");
}

// True only when all count bytes arrived: asking for 24 bytes at position 1 of a 10-byte file
// gives false. ReadFile is the same read with a failure made fatal.
bool TryReadFile(const EngineFile& handle, const int32_t& position, void* buffer, const int32_t& count) {
    const platform::FileHandle fd = Descriptor(handle);
    // A negative count is turned away before the pointer moves. A count of 0 still places the
    // pointer, then succeeds even with a null buffer.
    if (count < 0 || !Seek(fd, position)) return false;
    if (count == 0) return true;
    int64_t got = 0;
    return buffer && platform::FileReadAll(fd, buffer, count, got) && got == count;
}

void ReadFile(const EngineFile& handle, const int32_t& position, void* buffer, const int32_t& count) {
    if (!TryReadFile(handle, position, buffer, count)) Fatal("ReadFile");
}

bool TryWriteFile(const EngineFile& handle, const int32_t& position, const void* buffer, const int32_t& count) {
    const platform::FileHandle fd = Descriptor(handle);
    // The tests run in order, so a zero count moves the pointer and writes nothing, and a null
    // buffer fails only when there are bytes to write.
    return count >= 0 && Seek(fd, position) && (count == 0 || (buffer && platform::FileWriteAll(fd, buffer, count)));
}

void WriteFile(const EngineFile& handle, const int32_t& position, const void* buffer, const int32_t& count) {
    if (!TryWriteFile(handle, position, buffer, count)) Fatal("WriteFile");
}

void MoveFilePointer(const EngineFile& handle, const int32_t& offset) {
    const platform::FileHandle fd = Descriptor(handle);
    if (fd < 0 || !platform::FileSeekRelative(fd, offset)) Fatal("MoveFilePointer");
}

void TruncateFile(const EngineFile& handle, const int32_t& position) {
    const platform::FileHandle fd = Descriptor(handle);
    // The position is that of the first byte dropped: 101 keeps 100 bytes and 1 empties the file.
    // A position of 0 cuts where the pointer stands.
    if (!Seek(fd, position) || !platform::FileTruncateHere(fd)) Fatal("TruncateFile");
}

void GetFileSize(const EngineFile& handle, int32_t& size) {
    const platform::FileHandle fd = Descriptor(handle);
    int64_t length = 0;
    if (fd < 0 || !platform::FileLength(fd, length)) {
        // Gives the caller a defined size in case the fatal error returns.
        size = 0;
        Fatal("GetFileSize");
        return;
    }
    // The engine's positions are 32-bit: a larger file counts as of the largest size it can address.
    size = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
}

bool SetFilePosition(const EngineFile& handle, const int32_t& position) {
    // Position 0 is refused here, whereas Seek would accept it as "stay where you are".
    return position >= 1 && Seek(Descriptor(handle), position);
}

int32_t FilePosition(const EngineFile& handle) {
    int64_t at = 0;
    const platform::FileHandle fd = Descriptor(handle);
    // The largest offset accepted is INT32_MAX - 1, so adding one cannot overflow. The 0 returned
    // on failure cannot be mistaken for a position, as those start at 1.
    if (fd < 0 || !platform::FileTell(fd, at) || at >= INT32_MAX) return 0;
    return static_cast<int32_t>(at + 1);
}

void Allocate(void*& block, const int32_t& size) {
    // The old pointer is overwritten without being released, so the caller must have given up any
    // earlier block.
    block = nullptr;
    int64_t real = 0;
    // The size is tested first, so a negative one never reaches the allocator. A block that came
    // back smaller than asked is released again, which leaves null as the one sign of failure.
    if (size < 0 || !(block = platform::AllocateZeroed(size, real)) || real < size) {
        if (block) platform::ReleaseBlock(block);
        block = nullptr;
        Fatal("Allocate");
    }
}

void Deallocate(void*& block) {
    if (!block) {
        Fatal("Deallocate");
        return;
    }
    platform::ReleaseBlock(block);
    // With the pointer nulled, a second call on the same variable ends in the fatal error above
    // instead of releasing the block twice.
    block = nullptr;
}

// A text with no NUL within maximum bytes counts as length 0, the same as an empty or null one.
// "abc" gives 3 with a maximum of 4, but 0 with a maximum of 3.
int32_t StringLengthMax(const char* text, const int32_t& maximum) {
    if (!text) return 0;
    for (int32_t i = 0; i < maximum; ++i)
        if (text[i] == '\0') return i;
    return 0;
}

void GetFileCName(char* name, const char* base, const int32_t& code) {
    static const struct {
        int32_t code;
        const char* word;
    } kWords[] = {{3, "/System"},    {12, "/Manuale"},    {13, "/Esempi"},
                  {14, "/*"},        {15, ".STI"},        {16, ".GIF"},
                  {17, "/CadFiles"}, {21, "/Torvelimax"}, {22, "/Torvelimax/GifData"}};
    if (!name) return;
    std::string text;
    // The base is copied before name is cleared further down, so both may be the same buffer and a
    // path can be extended in place.
    if (base) text.assign(base, strnlen(base, kPathBytes));
    // Adds the piece of one simple code to text and returns false for an unknown one. Codes 1 and
    // 2 take their piece from the project record, the others from the table: base "/a/b" with code
    // 15 gives "/a/b.STI".
    auto append = [&](int32_t simple) {
        if (simple == 1) {
            text += "/";
            text += std::string(GV().programCode, strnlen(GV().programCode, 4));
            return true;
        }
        if (simple == 2) {
            text += std::string(GV().programFolderName, strnlen(GV().programFolderName, kPathBytes));
            return true;
        }
        for (const auto& w : kWords)
            if (w.code == simple) {
                text += w.word;
                return true;
            }
        return false;
    };
    bool known = true;
    switch (code) {
    case 100:
        // The compound codes are the program folder followed by one of its subfolders, so 100 ends
        // in "/System". The order of the two calls is the order in the path.
        known = append(2) && append(3);
        break;
    case 300:
        known = append(2) && append(12);
        break;
    case 400:
        known = append(2) && append(13);
        break;
    default:
        known = append(code);
        break;
    }
    // The whole kPathBytes are cleared, so name must be at least that large. The zeros also end
    // the text copied below, and they leave an empty name when the code is unknown or the path too
    // long.
    std::memset(name, 0, kPathBytes);
    if (!known || text.size() >= static_cast<size_t>(kPathBytes)) {
        Fatal("GetFileCName");
        return;
    }
    std::memcpy(name, text.data(), text.size());
}

void BuildFileName(char* name, const char* base, const int32_t& code) {
    GetFileCName(name, base, code);
}

int32_t FileDialog(const int32_t& owner, const void* /*instance*/, const int32_t& filterNameId,
                   const int32_t& patternId, const int32_t& titleId, char* path, const int32_t& pathSize,
                   const int32_t& flags, const int32_t& kind) {
    // Any other kind is handed back unchanged as the result, with path untouched and no dialog
    // shown.
    if (kind != 1 && kind != 2) return kind;
    if (!path || pathSize <= 0) return 0;
    // Cleared first, so a cancelled dialog leaves an empty path and a chosen one is terminated by
    // the zeros behind it.
    std::memset(path, 0, static_cast<size_t>(pathSize));
    auto text = [](int32_t id) {
        char16_t buffer[261] = {};
        GetUCString(id, buffer, 261);
        return platform::Utf16ToAnsi(buffer);
    };
    pxr::shell::FileDialogRequest request;
    request.owner = owner;
    request.kind = kind;
    request.title = text(titleId);
    // Two pairs of name and pattern: the caller's own filter, then a fixed second one from texts
    // 17089 and 17090.
    request.filter = {text(filterNameId), text(patternId), text(17089), text(17090)};
    // Only bit 0 of flags counts, and only when saving: flags 3 asks before overwriting, flags 2
    // does not.
    request.overwritePrompt = kind == 2 && (flags & 1) != 0;
    request.pathSize = pathSize;
    std::string chosen;
    // A path that would leave no room for its NUL returns 0 just like a cancel, so it is never cut
    // short.
    if (!pxr::shell::RunFileDialog(request, chosen) || chosen.size() >= static_cast<size_t>(pathSize))
        return 0;
    std::memcpy(path, chosen.data(), chosen.size());
    return 1;
}

int32_t OpenFileDialog(const int32_t& owner, const void* instance, const int32_t& filterNameId,
                       const int32_t& patternId, const int32_t& titleId, char* path,
                       const int32_t& pathSize) {
    return FileDialog(owner, instance, filterNameId, patternId, titleId, path, pathSize, 0, 1);
}

int32_t SaveFileDialog(const int32_t& owner, const void* instance, const int32_t& filterNameId,
                       const int32_t& patternId, const int32_t& titleId, char* path, const int32_t& pathSize,
                       const int32_t& flags) {
    return FileDialog(owner, instance, filterNameId, patternId, titleId, path, pathSize, flags, 2);
}
