/*
 * Moves numbers and raw bytes between objects and a growing block in memory. An archive holds no
 * bytes of its own: each operator copies the value's memory through Read or Write, which check the
 * direction, to the file, where one position serves both reading and writing. Values carry no
 * tags, so they must be read in the order and with the types they were written.
 */
#include "platform/ui/archive.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The operators copy memory as it stands, so a big-endian build would change the format.
static_assert(std::endian::native == std::endian::little, "archives are written little-endian");

// At least 1, because Write divides by it.
CMemFile::CMemFile(int growBytes) : growBytes_(std::max(1, growBytes)) {}

CMemFile::CMemFile(const uint8_t* data, int64_t length)
    : bytes_(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length)), growBytes_(1024) {}

int64_t CMemFile::Read(void* buffer, int64_t count) {
    const int64_t available = std::max<int64_t>(0, bytes_.size() - position_);
    // A negative count reads nothing; with 3 bytes left, a request for 8 gives 3.
    const int64_t n = std::clamp<int64_t>(count, 0, available);
    if (n > 0) std::memcpy(buffer, bytes_.constData() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

void CMemFile::Write(const void* buffer, int64_t count) {
    if (count <= 0) return;
    const int64_t end = position_ + count;
    if (end > bytes_.size()) {
        // Capacity grows in whole steps: with a step of 1024, an end at 1500 reserves 2048.
        if (end > bytes_.capacity())
            bytes_.reserve(static_cast<qsizetype>((end / growBytes_ + 1) * growBytes_));
        bytes_.resize(static_cast<qsizetype>(end));
    }
    std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
}

QByteArray CMemFile::Detach() {
    QByteArray bytes = std::move(bytes_);
    bytes_.clear();
    position_ = 0;
    return bytes;
}

CArchive::CArchive(CMemFile* file, Mode mode, int) : file_(file), mode_(mode) {}

int64_t CArchive::Read(void* buffer, int64_t count) {
    if (!IsLoading()) throw CArchiveException(CArchiveException::writeOnly);
    return file_->Read(buffer, count);
}

void CArchive::Write(const void* buffer, int64_t count) {
    if (!IsStoring()) throw CArchiveException(CArchiveException::readOnly);
    file_->Write(buffer, count);
}

// On a short read the bytes that remained are already copied and consumed when the exception
// leaves.
void CArchive::ReadExactly(void* buffer, int64_t count) {
    if (Read(buffer, count) != count) throw CArchiveException(CArchiveException::endOfFile);
}

CArchive& CArchive::operator<<(int32_t value) {
    Write(&value, sizeof value);
    return *this;
}
CArchive& CArchive::operator<<(uint32_t value) {
    Write(&value, sizeof value);
    return *this;
}
CArchive& CArchive::operator<<(double value) {
    Write(&value, sizeof value);
    return *this;
}
CArchive& CArchive::operator>>(int32_t& value) {
    ReadExactly(&value, sizeof value);
    return *this;
}
CArchive& CArchive::operator>>(uint32_t& value) {
    ReadExactly(&value, sizeof value);
    return *this;
}
CArchive& CArchive::operator>>(double& value) {
    ReadExactly(&value, sizeof value);
    return *this;
}

void CObject::Serialize(CArchive&) {}
