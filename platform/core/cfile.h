// File objects read through virtual calls, so that a reader takes a file on disk (CFile) and a
// block of bytes in memory (CMemFile) alike. Positions count bytes from 0. Nothing here throws:
// a refusal of the system is reported as -1.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/file.h"

namespace platform {

// A file on disk opened for reading.
class CFile {
public:
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens path (UTF-8) for reading, closing any file held before; false when it cannot be opened.
    bool Open(const std::string& path);
    // Reads up to count bytes from the position; returns the bytes read (0 at the end), -1 on an error.
    virtual int64_t Read(void* buffer, int64_t count);
    // Moves the position to offset from the start, the position or the end; returns the new
    // position, or -1 (position unchanged) when it would fall before the start.
    virtual int64_t Seek(int64_t offset, SeekPosition from);
    // The length in bytes, -1 on an error.
    virtual int64_t GetLength() const;
    // Closes the file; later reads fail. Closing twice is harmless.
    virtual void Close();

private:
    FileHandle handle_ = kInvalidFile;
};

// A read-only file over a block of bytes that the caller owns and keeps alive.
class CMemFile : public CFile {
public:
    CMemFile(const void* data, int64_t size);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, SeekPosition from) override;
    int64_t GetLength() const override { return size_; }
    void Close() override;

private:
    const unsigned char* data_;
    int64_t size_;
    int64_t position_ = 0;
};

} // namespace platform
