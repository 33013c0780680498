/*
 * Keeps a stack of fixed-size records in a temporary file, with top_ as the byte offset just past
 * the newest one. Push writes at top_ and then advances it, Last reads the record below it without
 * moving, and DropLast lowers it and cuts the file there. When the file could not be created,
 * file_ stays null: pushes do nothing and reads report no record.
 */
#include "cad/views/view_history.h"

#include <QDir>
#include <cmath>
#include <cstring>

#include "platform/core/user_temp_folder.h"

namespace {

// The record's bytes, little-endian: kind, three doubles, then this length word.
constexpr int32_t kLengthWord = kViewHistoryRecordBytes - 4; // 28

void Put(uint8_t* at, const void* value, size_t n) {
    std::memcpy(at, value, n);
}

bool Sound(const ViewHistoryRecord& r) {
    return (r.kind == kViewHistoryZoom || r.kind == kViewHistoryPan) && std::isfinite(r.originX) &&
           std::isfinite(r.originY) && std::isfinite(r.scale) && r.scale > 0;
}

} // namespace

CViewHistory::CViewHistory() {
    const std::string folder = platform::UserTempFolder("torvelimax");
    if (folder.empty()) return;
    auto file =
        std::make_unique<QTemporaryFile>(QString::fromStdString(folder) + QStringLiteral("~NDXXXXXX"));
    if (!file->open()) return;
    file_ = std::move(file);
}

CViewHistory::~CViewHistory() = default;

QString CViewHistory::FileName() const {
    return file_ ? file_->fileName() : QString();
}

void CViewHistory::Clear() {
    top_ = 0;
    if (file_) file_->resize(0);
}

void CViewHistory::Push(const ViewHistoryRecord& record) {
    if (!file_) return;
    uint8_t bytes[kViewHistoryRecordBytes];
    // The fields are packed one by one because the compiler may pad the struct after kind, while
    // the file has originX at byte 4.
    Put(bytes, &record.kind, 4);
    Put(bytes + 4, &record.originX, 8);
    Put(bytes + 12, &record.originY, 8);
    Put(bytes + 20, &record.scale, 8);
    Put(bytes + 28, &kLengthWord, 4);
    if (!file_->seek(top_) ||
        file_->write(reinterpret_cast<const char*>(bytes), sizeof bytes) != sizeof bytes) {
        // A history that cannot be written is no history: start again from empty.
        Clear();
        return;
    }
    file_->flush();
    // Advances only after a whole write, so top_ never counts a partial record.
    top_ += kViewHistoryRecordBytes;
}

bool CViewHistory::Last(ViewHistoryRecord& record) {
    if (!HasRecord()) return false;
    // The top must lie inside the file and leave room for a whole record below it.
    const int64_t size = file_->size();
    int32_t length = 0;
    uint8_t bytes[kViewHistoryRecordBytes];
    // With two records top_ is 64: the length word is read at 60 and the record from 32. The chain
    // stops at the first failed test, so no seek goes below 0.
    bool ok = top_ <= size && top_ >= kViewHistoryRecordBytes && file_->seek(top_ - 4) &&
              file_->read(reinterpret_cast<char*>(&length), 4) == 4 && length == kLengthWord;
    ok = ok && file_->seek(top_ - kViewHistoryRecordBytes) &&
         file_->read(reinterpret_cast<char*>(bytes), sizeof bytes) == sizeof bytes;
    if (ok) {
        std::memcpy(&record.kind, bytes, 4);
        std::memcpy(&record.originX, bytes + 4, 8);
        std::memcpy(&record.originY, bytes + 12, 8);
        std::memcpy(&record.scale, bytes + 20, 8);
        // record already holds the bytes read even if this fails, so callers must go by the
        // result.
        ok = Sound(record);
    }
    if (!ok) Clear();
    return ok;
}

bool CViewHistory::DropLast() {
    ViewHistoryRecord record;
    if (!Last(record)) return false;
    top_ -= kViewHistoryRecordBytes;
    file_->resize(top_);
    return true;
}
