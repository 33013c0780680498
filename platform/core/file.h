// Open files for the engines: a POSIX descriptor with byte positions counted from 0.
// The engines' own routines add their 1-based positions on top of these.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using FileHandle = int;
inline constexpr FileHandle kInvalidFile = -1;

enum class OpenMode {
    Read,         // existing file, read only
    ReadWrite,    // existing file, read and write
    Create,       // new or truncated file, read and write
    OpenOrCreate, // existing or new file, read and write, contents kept
};

enum class OpenError { None, NotFound, AccessDenied, SharingViolation, Other };

// How an open file is locked against the other opens of it that ask for a lock (open-file-description
// locks, so that two opens in one process exclude each other as two processes do).
enum class FileLock {
    None,      // no lock: nothing keeps others out
    Shared,    // for reading only: other shared opens go ahead, exclusive ones fail while it is open
    Exclusive, // every other locking open fails while it is open
};

// Opens a file (path in UTF-8) and takes the lock asked for; a lock held elsewhere that conflicts
// with it gives SharingViolation and no handle. A shared lock is taken on a file opened for
// reading only (another mode gives Other and no handle).
FileHandle OpenFile(const std::string& path, OpenMode mode, FileLock lock, OpenError& error);
// The same with an exclusive lock, or none.
FileHandle OpenFile(const std::string& path, OpenMode mode, bool exclusive, OpenError& error);
// The same for regular files only: anything else (a FIFO, a device, a folder) gives Other and no
// handle, without blocking on it.
FileHandle OpenRegularFile(const std::string& path, OpenMode mode, bool exclusive, OpenError& error);
void CloseFile(FileHandle handle);

// All of these return false when the system refuses.
bool FileTell(FileHandle handle, int64_t& offset);
bool FileSeek(FileHandle handle, int64_t offset);          // from the start
bool FileSeekRelative(FileHandle handle, int64_t delta);   // from the current position
bool FileReadAll(FileHandle handle, void* buffer, int64_t n, int64_t& got); // got < n at the end
bool FileWriteAll(FileHandle handle, const void* buffer, int64_t n);
bool FileLength(FileHandle handle, int64_t& length);
bool FileTruncateHere(FileHandle handle);                  // end of file at the current position

// A file in memory, reached through a handle of its own by the routines above as a file on disk
// (CloseFile leaves it alone). It has no name and is no regular file of the system, so no limit on
// the size of files refuses its writes: what is written into it first can then be copied to disk,
// where a refusal is a failed copy instead of a failed write inside the writer.
class MemoryFile {
  public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    FileHandle Handle() const { return handle_; }
    const std::string& Bytes() const;

  private:
    FileHandle handle_;
};

} // namespace platform
