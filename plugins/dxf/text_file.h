// CCIF_TextFile: the row layer under every text file the plug-in reads or writes. Reading takes
// the file in chunks of 131072 bytes and cuts each chunk into rows at their line ends in place;
// the readers walk the rows with a push-back of one row. Writing sends rows ended by CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/file.h"

inline constexpr int32_t kTextFileChunk = 131072;
// The rows a reader hands out may be read this many bytes from their start on, past their NUL
// (the bytes there are unspecified): short rows can then be copied in one piece.
inline constexpr int32_t kTextFileRowSlack = 16;

class CCIF_TextFile;

// Rows written into memory to be written to a file later, kept in blocks so that a large spool is
// neither copied as it grows nor held twice.
class CCIF_RowSpool {
  public:
    void Append(const char* bytes, size_t length);
    // Room for length more bytes at the end of the spool, inside one block; the caller fills
    // every one of them.
    char* Extend(size_t length) {
        if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < length) AddBlock(length);
        Block& last = blocks_.back();
        char* room = last.bytes.get() + last.used;
        last.used += length;
        size_ += length;
        return room;
    }
    // Writes every row kept, in order.
    void WriteTo(CCIF_TextFile& file) const;
    size_t Size() const { return size_; }
    // Hands the memory of block index to other, which fills it before it asks for new memory
    // (null frees it); the block stays in this spool, empty.
    void PassBlock(size_t index, CCIF_RowSpool* other);
    // The blocks in order; each Append lies whole inside one block.
    size_t BlockCount() const { return blocks_.size(); }
    const char* BlockBytes(size_t index, size_t& used) const {
        used = blocks_[index].used;
        return blocks_[index].bytes.get();
    }

  private:
    // Appends an empty block that can take length bytes.
    void AddBlock(size_t length);

    struct Block {
        struct Free {
            void operator()(char* bytes) const { std::free(bytes); }
        };
        std::unique_ptr<char, Free> bytes;
        size_t used = 0;
        size_t capacity = 0;
    };
    std::vector<Block> blocks_;
    std::vector<Block> spare_; // blocks handed over by another spool, not filled yet
    size_t size_ = 0;
};

class CCIF_TextFile {
  public:
    CCIF_TextFile() = default;
    CCIF_TextFile(const CCIF_TextFile&) = delete;
    CCIF_TextFile& operator=(const CCIF_TextFile&) = delete;
    ~CCIF_TextFile();

    // How the rows of a file read end. Exchange files: at CR LF only, and text after the last
    // CR LF is no row. DXF files: at LF with or without a CR before it, and text after the last
    // line end is the last row.
    static constexpr int32_t kRowsEndAtCrLf = 0;
    static constexpr int32_t kRowsEndAtLineFeed = 1;

    // mode 1 reads an existing file, mode 0 creates or truncates one; non-zero on success. The
    // path is UTF-8. The file is held exclusively while open.
    int32_t Open(const char* path, int32_t mode, int32_t rowEnds = kRowsEndAtCrLf);
    // Writes the rows into spool instead of a file, until Close.
    void OpenSpool(CCIF_RowSpool& spool);
    void FillBuffer();
    // The next row without its CR LF, or null at the end of the input.
    const char* NextRow() {
        if (pushedBack_ == 0 && nextRow_ < rowCount_) return rows_[nextRow_++];
        return NextRowAfterChunk();
    }
    // The same, with the row's length in bytes (up to its first NUL, as strlen counts).
    const char* NextRow(int32_t& length) {
        const char* row = NextRow();
        if (row != nullptr)
            length = chunkHasNul_ ? static_cast<int32_t>(std::strlen(row)) : rowLengths_[nextRow_ - 1];
        return row;
    }
    void PushBack() { pushedBack_ = 1; }
    // Writes text (nothing for null) and CR LF; only when open for writing.
    void WriteLine(const char* text);
    // Writes the bytes of a row piece (a key and its blank) in front of the next WriteLine.
    void WriteBytes(const char* bytes, int32_t length);
    // Room for the next length bytes written, for the caller to fill whole; null when the file
    // is not open for writing or the bytes do not fit the write buffer (WriteBytes takes them).
    char* WriteRoom(size_t length) {
        if (spool_ != nullptr) return spool_->Extend(length);
        if (writeBuffer_ != nullptr && length <= static_cast<size_t>(kWriteBufferSize - writeUsed_)) {
            char* room = writeBuffer_ + writeUsed_;
            writeUsed_ += static_cast<int32_t>(length);
            return room;
        }
        return WriteRoomAfterFlush(length);
    }
    // Frees the buffers and closes the file; harmless when already closed. Returns 0 when every
    // byte written reached the file, 1 after a write failure.
    int32_t Close();

    bool IsReading() const { return mode_ == 1 && handle_ != platform::kInvalidFile; }
    bool IsWriting() const { return mode_ == 0 && (handle_ != platform::kInvalidFile || spool_ != nullptr); }
    uint32_t FileSize() const { return fileSize_; }
    // The file position after the last chunk read: it advances by whole chunks.
    uint32_t Position() const { return position_; }
    // Some write did not reach the file (disk full, I/O error).
    bool WriteFailed() const { return writeFailed_; }
    // A reader above the rows found the input malformed in a way its own result cannot carry
    // (sub-blocks nested too deep); the file's reader then fails.
    void MarkMalformed() { malformed_ = true; }
    bool Malformed() const { return malformed_; }

  private:
    // Rows are gathered up to this many bytes before one write call.
    static constexpr int32_t kWriteBufferSize = 65536;

    // NextRow past the rows cut so far: the pushed-back row, the next chunk, or the end.
    const char* NextRowAfterChunk();
    char* WriteRoomAfterFlush(size_t length);
    void Flush();
    void AddRow(char* row, int32_t length);

    int32_t rowEnds_ = kRowsEndAtCrLf;
    int32_t mode_ = 0;
    char* buffer_ = nullptr;
    char** rows_ = nullptr;
    int32_t* rowLengths_ = nullptr; // of each row, unless the chunk holds a NUL byte
    bool chunkHasNul_ = false;
    int32_t rowCount_ = 0;
    int32_t rowCapacity_ = 0;
    int32_t nextRow_ = 0;
    uint32_t chunkOffset_ = 0;
    uint32_t fileSize_ = 0;
    uint32_t position_ = 0;
    platform::FileHandle handle_ = platform::kInvalidFile;
    int32_t pushedBack_ = 0;
    // Writing: rows are gathered and sent in large pieces.
    char* writeBuffer_ = nullptr;
    CCIF_RowSpool* spool_ = nullptr; // takes the rows unbuffered while set
    int32_t writeUsed_ = 0;
    bool writeFailed_ = false;
    bool malformed_ = false;
};
