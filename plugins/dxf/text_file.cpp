// CCIF_TextFile: chunked CR LF rows.
#include "plugins/dxf/text_file.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t kRowArrayStep = 512;
// Bytes allocated past a chunk, which the row search and the readers of rows may read.
constexpr int32_t kChunkPadding = kTextFileRowSlack;
static_assert(kChunkPadding >= 16, "the row search reads 16 bytes at a time");

} // namespace

void CCIF_RowSpool::Append(const char* bytes, size_t length) {
    if (length == 0) return;
    std::memcpy(Extend(length), bytes, length);
}

void CCIF_RowSpool::AddBlock(size_t length) {
    // Blocks start at 4 KB and double up to 2 MB, so that a small spool stays small (a drawing
    // of thousands of small blocks keeps a spool for each); a whole 2 MB block, aligned to its
    // size, asks for a huge page: a large spool then costs one page fault per 2 MB instead of
    // one per 4 KB.
    constexpr size_t kFirstBlock = 4u << 10;
    constexpr size_t kHugeBlock = 2u << 20;
    // Memory handed over by another spool has had its pages touched already: it comes first.
    while (!spare_.empty()) {
        Block spare = std::move(spare_.back());
        spare_.pop_back();
        if (spare.capacity >= length) {
            blocks_.push_back(std::move(spare));
            return;
        }
    }
    size_t capacity = blocks_.empty() ? kFirstBlock : blocks_.back().capacity * 2;
    if (capacity > kHugeBlock) capacity = kHugeBlock;
    if (capacity < length) capacity = length;
    void* memory = nullptr;
    if (capacity == kHugeBlock) {
        memory = std::aligned_alloc(kHugeBlock, kHugeBlock);
        if (memory != nullptr) madvise(memory, kHugeBlock, MADV_HUGEPAGE);
    } else {
        memory = std::malloc(capacity);
    }
    if (memory == nullptr) throw std::bad_alloc();
    Block block;
    block.bytes.reset(static_cast<char*>(memory));
    block.capacity = capacity;
    blocks_.push_back(std::move(block));
}

void CCIF_RowSpool::PassBlock(size_t index, CCIF_RowSpool* other) {
    Block& block = blocks_[index];
    size_ -= block.used;
    Block handed;
    handed.bytes = std::move(block.bytes);
    handed.capacity = block.capacity;
    block.used = 0;
    block.capacity = 0;
    if (other != nullptr && handed.bytes != nullptr) other->spare_.push_back(std::move(handed));
}

void CCIF_RowSpool::WriteTo(CCIF_TextFile& file) const {
    for (const Block& block : blocks_)
        file.WriteBytes(block.bytes.get(), static_cast<int32_t>(block.used));
}

CCIF_TextFile::~CCIF_TextFile() {
    Close();
}

int32_t CCIF_TextFile::Open(const char* path, int32_t mode, int32_t rowEnds) {
    Close();
    mode_ = mode == 1 ? 1 : 0;
    rowEnds_ = rowEnds;
    pushedBack_ = 0;
    writeFailed_ = false;
    malformed_ = false;
    if (path == nullptr) return 0;
    platform::OpenError error = platform::OpenError::None;
    if (mode_ == 1) {
        handle_ = platform::OpenFile(path, platform::OpenMode::Read, true, error);
        if (handle_ == platform::kInvalidFile) return 0;
        int64_t length = 0;
        // Sizes and offsets are 32-bit: larger files are refused rather than misread.
        if (!platform::FileLength(handle_, length) || length < 0 || length > 0xFFFFFFFFLL) {
            platform::CloseFile(handle_);
            handle_ = platform::kInvalidFile;
            return 0;
        }
        fileSize_ = static_cast<uint32_t>(length);
        chunkOffset_ = 0;
        position_ = 0;
        // Zeroed, so that the bytes past a short chunk that the row search reads hold no text.
        buffer_ = static_cast<char*>(std::calloc(kTextFileChunk + 1 + kChunkPadding, 1));
        if (buffer_ == nullptr) {
            Close();
            throw std::bad_alloc();
        }
        FillBuffer();
        return handle_ != platform::kInvalidFile ? 1 : 0;
    }
    handle_ = platform::OpenFile(path, platform::OpenMode::Create, true, error);
    if (handle_ == platform::kInvalidFile) return 0;
    writeBuffer_ = static_cast<char*>(std::malloc(kWriteBufferSize));
    if (writeBuffer_ == nullptr) {
        Close();
        throw std::bad_alloc();
    }
    writeUsed_ = 0;
    return 1;
}

void CCIF_TextFile::OpenSpool(CCIF_RowSpool& spool) {
    Close();
    mode_ = 0;
    writeFailed_ = false;
    malformed_ = false;
    spool_ = &spool;
}

void CCIF_TextFile::FillBuffer() {
    if (mode_ != 1 || handle_ == platform::kInvalidFile || buffer_ == nullptr) return;
    uint32_t left = fileSize_ - chunkOffset_;
    int64_t want = left < static_cast<uint32_t>(kTextFileChunk) ? left : kTextFileChunk;
    int64_t got = 0;
    if (!platform::FileSeek(handle_, chunkOffset_) || !platform::FileReadAll(handle_, buffer_, want, got))
        got = 0;
    position_ = chunkOffset_ + static_cast<uint32_t>(got);
    int32_t n = static_cast<int32_t>(got);
    buffer_[n] = '\0';
    // Row lengths are taken where the rows are cut; a NUL byte in the text would end a row
    // before its line end, so such a chunk leaves the lengths to strlen.
    chunkHasNul_ = std::memchr(buffer_, '\0', static_cast<size_t>(n)) != nullptr;
    rowCount_ = 0;
    // The first row of every chunk but the first repeats the row that ended the previous chunk.
    nextRow_ = chunkOffset_ != 0 ? 1 : 0;

    char* start = buffer_;
    char* const end = buffer_ + n;
    const bool lineFeedRows = rowEnds_ == kRowsEndAtLineFeed;
    bool rowsCut = false;
#if defined(__SSE2__)
    if (lineFeedRows) {
        rowsCut = true;
        // DXF rows are a few bytes long: the line feeds of 16 bytes at a time are found at once
        // (the buffer has room for the bytes read past its end; their line feeds are not taken).
        const __m128i lineFeed = _mm_set1_epi8('\n');
        for (char* block = buffer_; block < end; block += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
            auto found = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
            if (end - block < 16) found &= (uint32_t{1} << (end - block)) - 1;
            while (found != 0) {
                char* lf = block + std::countr_zero(found);
                found &= found - 1;
                char* lineEnd = lf > start && lf[-1] == '\r' ? lf - 1 : lf;
                if (rowCount_ < rowCapacity_) {
                    rowLengths_[rowCount_] = static_cast<int32_t>(lineEnd - start);
                    rows_[rowCount_++] = start;
                } else {
                    AddRow(start, static_cast<int32_t>(lineEnd - start));
                }
                *lineEnd = '\0';
                start = lf + 1;
            }
        }
    }
#endif
    for (char* p = start; !rowsCut && p < end;) {
        char* lineEnd = nullptr;
        char* next = nullptr;
        if (lineFeedRows) {
            char* lf = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (lf == nullptr) break;
            lineEnd = lf > start && lf[-1] == '\r' ? lf - 1 : lf;
            next = lf + 1;
        } else {
            if (p + 1 >= end) break;
            char* cr = static_cast<char*>(std::memchr(p, '\r', static_cast<size_t>(end - 1 - p)));
            if (cr == nullptr) break;
            if (cr[1] != '\n') {
                p = cr + 1; // a lone CR belongs to the row's text
                continue;
            }
            lineEnd = cr;
            next = cr + 2;
        }
        if (rowCount_ < rowCapacity_) {
            rowLengths_[rowCount_] = static_cast<int32_t>(lineEnd - start);
            rows_[rowCount_++] = start;
        } else {
            AddRow(start, static_cast<int32_t>(lineEnd - start));
        }
        *lineEnd = '\0';
        start = next;
        p = start;
    }

    uint32_t advance = rowCount_ > 0 ? static_cast<uint32_t>(rows_[rowCount_ - 1] - buffer_) : 0;
    const bool lastChunk = chunkOffset_ + static_cast<uint32_t>(got) >= fileSize_;
    if (n == kTextFileChunk && advance > 0 && !lastChunk) {
        // The next chunk starts again with the last complete row, so that the incomplete text
        // after it is read whole.
        chunkOffset_ += advance;
    } else {
        // A short chunk ends the file. A full chunk that cannot move on (no complete row after
        // its first) holds a row longer than a chunk, which the formats read here never
        // contain: the input ends after the rows already cut.
        chunkOffset_ = fileSize_;
        // In DXF files the text after the last line end is a row: a file may end with 0 / EOF
        // without a line end.
        if (lineFeedRows && lastChunk && start < end) {
            char* rowEnd = end;
            if (end[-1] == '\r') *--rowEnd = '\0';
            AddRow(start, static_cast<int32_t>(rowEnd - start));
        }
    }
}

void CCIF_TextFile::AddRow(char* row, int32_t length) {
    if (rowCount_ == rowCapacity_) {
        // At least 512 more entries, and doubling beyond that: a chunk of very short rows (up to
        // 131072 of them) would otherwise copy the array over and over.
        int32_t capacity = rowCapacity_ + (rowCapacity_ > kRowArrayStep ? rowCapacity_ : kRowArrayStep);
        auto** grown = static_cast<char**>(std::calloc(static_cast<size_t>(capacity), sizeof(char*)));
        auto* grownLengths =
            static_cast<int32_t*>(std::calloc(static_cast<size_t>(capacity), sizeof(int32_t)));
        if (grown == nullptr || grownLengths == nullptr) {
            std::free(grown);
            std::free(grownLengths);
            throw std::bad_alloc();
        }
        if (rows_ != nullptr) {
            std::memcpy(grown, rows_, static_cast<size_t>(rowCount_) * sizeof(char*));
            std::memcpy(grownLengths, rowLengths_, static_cast<size_t>(rowCount_) * sizeof(int32_t));
        }
        std::free(rows_);
        std::free(rowLengths_);
        rows_ = grown;
        rowLengths_ = grownLengths;
        rowCapacity_ = capacity;
    }
    rowLengths_[rowCount_] = length;
    rows_[rowCount_++] = row;
}

const char* CCIF_TextFile::NextRowAfterChunk() {
    if (!IsReading()) return nullptr;
    if (pushedBack_ != 0) {
        pushedBack_ = 0;
        if (nextRow_ < 1 || nextRow_ > rowCount_) return nullptr;
        return rows_[nextRow_ - 1];
    }
    if (rowCount_ == 0 || nextRow_ > rowCount_) return nullptr;
    if (nextRow_ == rowCount_) {
        if (chunkOffset_ == fileSize_) return nullptr;
        FillBuffer();
        if (nextRow_ >= rowCount_) return nullptr;
    }
    return rows_[nextRow_++];
}

void CCIF_TextFile::Flush() {
    if (writeUsed_ > 0 && handle_ != platform::kInvalidFile) {
        if (!platform::FileWriteAll(handle_, writeBuffer_, writeUsed_)) writeFailed_ = true;
    }
    writeUsed_ = 0;
}

void CCIF_TextFile::WriteBytes(const char* bytes, int32_t length) {
    if (!IsWriting() || bytes == nullptr || length <= 0) return;
    if (spool_ != nullptr) {
        spool_->Append(bytes, static_cast<size_t>(length));
        return;
    }
    if (length > kWriteBufferSize - writeUsed_) {
        Flush();
        if (length > kWriteBufferSize) {
            if (!platform::FileWriteAll(handle_, bytes, length)) writeFailed_ = true;
            return;
        }
    }
    std::memcpy(writeBuffer_ + writeUsed_, bytes, static_cast<size_t>(length));
    writeUsed_ += length;
}

char* CCIF_TextFile::WriteRoomAfterFlush(size_t length) {
    if (spool_ != nullptr || writeBuffer_ == nullptr || length > static_cast<size_t>(kWriteBufferSize))
        return nullptr;
    Flush();
    writeUsed_ = static_cast<int32_t>(length);
    return writeBuffer_;
}

void CCIF_TextFile::WriteLine(const char* text) {
    if (!IsWriting()) return;
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    if (char* room = WriteRoom(length + 2)) {
        if (length > 0) std::memcpy(room, text, length);
        room[length] = '\r';
        room[length + 1] = '\n';
        return;
    }
    WriteBytes(text, static_cast<int32_t>(length));
    WriteBytes("\r\n", 2);
}

int32_t CCIF_TextFile::Close() {
    if (mode_ == 0 && handle_ != platform::kInvalidFile) Flush();
    spool_ = nullptr;
    std::free(buffer_);
    buffer_ = nullptr;
    std::free(rows_);
    rows_ = nullptr;
    std::free(rowLengths_);
    rowLengths_ = nullptr;
    chunkHasNul_ = false;
    std::free(writeBuffer_);
    writeBuffer_ = nullptr;
    writeUsed_ = 0;
    rowCount_ = 0;
    rowCapacity_ = 0;
    nextRow_ = 0;
    chunkOffset_ = 0;
    fileSize_ = 0;
    if (handle_ != platform::kInvalidFile) {
        platform::CloseFile(handle_);
        handle_ = platform::kInvalidFile;
    }
    return writeFailed_ ? 1 : 0;
}
