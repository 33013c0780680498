// The history of views behind the "&Precedente" zoom command: a stack of 32-byte records in a
// temporary file of the view (kind, window origin x and y, view scale, then the length word 28 of
// the record before it). The file is private to the view and deleted with it. A record is read
// only when it lies whole inside the file and carries the record length and a known kind, so a
// damaged or foreign file never sends a read past its end: the history is then taken as empty.
#pragma once

#include <QTemporaryFile>
#include <cstdint>
#include <memory>

// One record of the history.
struct ViewHistoryRecord {
    int32_t kind; // 0 zoom, zoom window or rotation; 1 pan
    double originX;
    double originY;
    double scale;
};

inline constexpr int32_t kViewHistoryZoom = 0;
inline constexpr int32_t kViewHistoryPan = 1;
inline constexpr int32_t kViewHistoryRecordBytes = 32;

class CViewHistory {
  public:
    // Creates the file in the program's per-user temporary folder; IsOpen() tells whether it could.
    CViewHistory();
    ~CViewHistory();

    bool IsOpen() const { return file_ != nullptr; }
    int64_t Top() const { return top_; }
    bool HasRecord() const { return IsOpen() && top_ > 0; }
    QString FileName() const;
    // Empties the history (file length 0).
    void Clear();
    // Appends a record at the top.
    void Push(const ViewHistoryRecord& record);
    // The last record; false (and the history emptied) when it cannot be read whole and sound.
    bool Last(ViewHistoryRecord& record);
    // Removes the last record and truncates the file there; false when there was none readable.
    bool DropLast();

  private:
    std::unique_ptr<QTemporaryFile> file_;
    int64_t top_ = 0;
};
