/*
 * Serves reads and seeks from a disk handle or from a caller's memory block behind the same
 * virtual methods. Both Seek methods compute their goal in TargetPosition and move only when it is
 * valid. CFile keeps its handle until Close, the next Open or destruction.
 */
#include "platform/core/cfile.h"

#include <cstring>
#include <limits>

namespace platform {

namespace {

// The position that offset from `from` names, or -1 when it falls before 0 or overflows.
int64_t TargetPosition(int64_t offset, CFile::SeekPosition from, int64_t position, int64_t length) {
    int64_t base = 0;
    if (from == CFile::current) base = position;
    else if (from == CFile::end) base = length;
    // A failed GetLength arrives here as -1 and is refused as a base.
    if (base < 0) return -1;
    // Tested before adding because signed overflow is undefined; a negative offset cannot overflow
    // from a base of 0 or more.
    if (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset) return -1;
    const int64_t target = base + offset;
    return target < 0 ? -1 : target;
}

} // namespace

CFile::~CFile() { CloseFile(handle_); }

bool CFile::Open(const std::string& path) {
    Close();
    OpenError error = OpenError::None;
    handle_ = OpenFile(path, OpenMode::Read, false, error);
    return handle_ != kInvalidFile;
}

int64_t CFile::Read(void* buffer, int64_t count) {
    if (handle_ == kInvalidFile || count < 0) return -1;
    int64_t got = 0;
    // An error returns -1 even if some bytes had already arrived.
    return FileReadAll(handle_, buffer, count, got) ? got : -1;
}

int64_t CFile::Seek(int64_t offset, SeekPosition from) {
    if (handle_ == kInvalidFile) return -1;
    int64_t position = 0;
    if (!FileTell(handle_, position)) return -1;
    const int64_t target = TargetPosition(offset, from, position, from == end ? GetLength() : 0);
    if (target < 0 || !FileSeek(handle_, target)) return -1;
    return target;
}

int64_t CFile::GetLength() const {
    int64_t length = 0;
    if (handle_ == kInvalidFile || !FileLength(handle_, length)) return -1;
    return length;
}

void CFile::Close() {
    CloseFile(handle_);
    handle_ = kInvalidFile;
}

CMemFile::CMemFile(const void* data, int64_t size)
    : data_(static_cast<const unsigned char*>(data)), size_(data && size > 0 ? size : 0) {}

int64_t CMemFile::Read(void* buffer, int64_t count) {
    if (count < 0) return -1;
    // Seek may go past the end, such as to 120 in a 100-byte block; returning 0 here keeps the
    // remaining size below from turning negative.
    if (position_ >= size_ || count == 0) return 0;
    const int64_t n = count < size_ - position_ ? count : size_ - position_;
    std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t CMemFile::Seek(int64_t offset, SeekPosition from) {
    const int64_t target = TargetPosition(offset, from, position_, size_);
    if (target < 0) return -1;
    position_ = target;
    return target;
}

void CMemFile::Close() {
    data_ = nullptr;
    size_ = 0;
    position_ = 0;
}

} // namespace platform
