#include "platform/core/file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The memory files, by handle: handles below kInvalidFile, so that they never meet a descriptor.
struct MemoryBuffer {
    std::string bytes;
    int64_t position = 0;
};
std::mutex g_memoryMutex;
std::map<FileHandle, MemoryBuffer> g_memoryFiles;
FileHandle g_nextMemoryHandle = kInvalidFile - 1;

// The memory file of a handle, or nullptr for a descriptor.
MemoryBuffer* Memory(FileHandle handle) {
    if (handle >= kInvalidFile) return nullptr;
    std::lock_guard<std::mutex> lock(g_memoryMutex);
    const auto found = g_memoryFiles.find(handle);
    return found == g_memoryFiles.end() ? nullptr : &found->second;
}

FileHandle Open(const std::string& path, OpenMode mode, FileLock lockKind, bool regularOnly,
                OpenError& error) {
    if (lockKind == FileLock::Shared && mode != OpenMode::Read) {
        error = OpenError::Other;
        return kInvalidFile;
    }
    const bool locks = lockKind != FileLock::None;
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::OpenOrCreate: flags |= O_RDWR | O_CREAT; break;
    }
    // Truncation waits until the lock is ours, so that a file held elsewhere is never emptied.
    const bool truncate = (flags & O_TRUNC) != 0;
    if (locks) flags &= ~O_TRUNC;
    // A FIFO or a device would block the open or the reads: it is refused before it can.
    const int fd = ::open(path.c_str(), regularOnly ? flags | O_NONBLOCK : flags, 0644);
    if (fd < 0) {
        error = errno == ENOENT ? OpenError::NotFound
              : (errno == EACCES || errno == EPERM || errno == EROFS) ? OpenError::AccessDenied
                                                                      : OpenError::Other;
        return kInvalidFile;
    }
    if (regularOnly) {
        struct stat status{};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            ::close(fd);
            error = OpenError::Other;
            return kInvalidFile;
        }
    }
    if (locks) {
        struct flock lock{};
        lock.l_type = mode == OpenMode::Read ? F_RDLCK : F_WRLCK;
        lock.l_whence = SEEK_SET;
        // A read lock alone would let a second exclusive reader in: an exclusive whole-file
        // lock of the same open file description (flock) keeps every other exclusive open out,
        // whatever its access, and needs no write access to the file. A shared open takes the
        // shared form of that lock, so that readers go ahead together while no exclusive open
        // (a writer, or a document held open) can come in, nor they in beside it.
        const int whole = lockKind == FileLock::Shared ? LOCK_SH : LOCK_EX;
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0 || ::flock(fd, whole | LOCK_NB) != 0) {
            ::close(fd);
            error = OpenError::SharingViolation;
            return kInvalidFile;
        }
        if (truncate && ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            error = OpenError::Other;
            return kInvalidFile;
        }
    }
    error = OpenError::None;
    return fd;
}

} // namespace

FileHandle OpenFile(const std::string& path, OpenMode mode, FileLock lock, OpenError& error) {
    return Open(path, mode, lock, false, error);
}

FileHandle OpenFile(const std::string& path, OpenMode mode, bool exclusive, OpenError& error) {
    return Open(path, mode, exclusive ? FileLock::Exclusive : FileLock::None, false, error);
}

FileHandle OpenRegularFile(const std::string& path, OpenMode mode, bool exclusive, OpenError& error) {
    return Open(path, mode, exclusive ? FileLock::Exclusive : FileLock::None, true, error);
}

void CloseFile(FileHandle handle) {
    if (handle >= 0) ::close(handle);
}

bool FileTell(FileHandle handle, int64_t& offset) {
    if (const MemoryBuffer* memory = Memory(handle)) {
        offset = memory->position;
        return true;
    }
    const off_t at = ::lseek(handle, 0, SEEK_CUR);
    if (at < 0) return false;
    offset = at;
    return true;
}

bool FileSeek(FileHandle handle, int64_t offset) {
    if (MemoryBuffer* memory = Memory(handle)) {
        if (offset < 0) return false;
        memory->position = offset;
        return true;
    }
    return offset >= 0 && ::lseek(handle, offset, SEEK_SET) >= 0;
}

bool FileSeekRelative(FileHandle handle, int64_t delta) {
    int64_t at = 0;
    if (!FileTell(handle, at) || at + delta < 0) return false;
    if (Memory(handle)) return FileSeek(handle, at + delta);
    return ::lseek(handle, delta, SEEK_CUR) >= 0;
}

bool FileReadAll(FileHandle handle, void* buffer, int64_t n, int64_t& got) {
    got = 0;
    auto* bytes = static_cast<char*>(buffer);
    if (MemoryBuffer* memory = Memory(handle)) {
        const int64_t size = static_cast<int64_t>(memory->bytes.size());
        got = n > 0 && memory->position < size ? std::min(n, size - memory->position) : 0;
        if (got > 0) std::memcpy(bytes, memory->bytes.data() + memory->position, static_cast<size_t>(got));
        memory->position += got;
        return n >= 0;
    }
    while (got < n) {
        const ssize_t r = ::read(handle, bytes + got, static_cast<size_t>(n - got));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) break;
        got += r;
    }
    return true;
}

bool FileWriteAll(FileHandle handle, const void* buffer, int64_t n) {
    int64_t done = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    if (MemoryBuffer* memory = Memory(handle)) {
        if (n < 0) return false;
        const auto end = static_cast<size_t>(memory->position + n);
        // A write past the end fills the gap with zeros, as on disk.
        if (memory->bytes.size() < end) memory->bytes.resize(end, '\0');
        if (n > 0) std::memcpy(memory->bytes.data() + memory->position, bytes, static_cast<size_t>(n));
        memory->position += n;
        return true;
    }
    while (done < n) {
        const ssize_t w = ::write(handle, bytes + done, static_cast<size_t>(n - done));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += w;
    }
    return true;
}

bool FileLength(FileHandle handle, int64_t& length) {
    if (const MemoryBuffer* memory = Memory(handle)) {
        length = static_cast<int64_t>(memory->bytes.size());
        return true;
    }
    struct stat st{};
    if (::fstat(handle, &st) != 0) return false;
    length = st.st_size;
    return true;
}

bool FileTruncateHere(FileHandle handle) {
    int64_t at = 0;
    if (MemoryBuffer* memory = Memory(handle)) {
        memory->bytes.resize(static_cast<size_t>(memory->position), '\0');
        return true;
    }
    return FileTell(handle, at) && ::ftruncate(handle, at) == 0;
}

MemoryFile::MemoryFile() {
    std::lock_guard<std::mutex> lock(g_memoryMutex);
    handle_ = g_nextMemoryHandle--;
    g_memoryFiles[handle_];
}

MemoryFile::~MemoryFile() {
    std::lock_guard<std::mutex> lock(g_memoryMutex);
    g_memoryFiles.erase(handle_);
}

const std::string& MemoryFile::Bytes() const {
    return Memory(handle_)->bytes;
}

} // namespace platform
