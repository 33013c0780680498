// Serialisation of objects into byte blocks: CMemFile (a growing block of bytes with a position),
// CArchive (a loading or storing stream of little-endian numbers and raw bytes over a CMemFile)
// and CObject (anything that can write itself to and read itself from an archive). An archive
// raises CArchiveException for a read past the end, a write to a loading archive and a read from
// a storing archive.
#pragma once

#include <QByteArray>
#include <cstdint>

class CDocument;

class CArchiveException {
  public:
    enum Cause {
        none = 0,
        genericException = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7
    };
    explicit CArchiveException(int cause) : m_cause(cause) {}
    int m_cause;
};

// A block of bytes in memory read and written like a file.
class CMemFile {
  public:
    explicit CMemFile(int growBytes = 1024);
    // A file over a copy of the bytes, positioned at the start.
    CMemFile(const uint8_t* data, int64_t length);

    // Bytes copied out from the position; fewer at the end.
    int64_t Read(void* buffer, int64_t count);
    void Write(const void* buffer, int64_t count);
    int64_t GetPosition() const { return position_; }
    int64_t GetLength() const { return bytes_.size(); }
    void SeekToBegin() { position_ = 0; }
    const QByteArray& Bytes() const { return bytes_; }
    // Hands the bytes to the caller and leaves the file empty.
    QByteArray Detach();

  private:
    QByteArray bytes_;
    int64_t position_ = 0;
    int growBytes_;
};

class CArchive {
  public:
    enum Mode { store = 0, load = 1 };
    CArchive(CMemFile* file, Mode mode, int bufferSize = 4096);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return mode_ == load; }
    bool IsStoring() const { return mode_ == store; }
    CMemFile* GetFile() const { return file_; }

    // Raw bytes: Read gives the number of bytes read (fewer at the end) and raises writeOnly on a
    // storing archive; Write raises readOnly on a loading archive.
    int64_t Read(void* buffer, int64_t count);
    void Write(const void* buffer, int64_t count);
    void Close() {}

    CArchive& operator<<(int32_t value);
    CArchive& operator<<(uint32_t value);
    CArchive& operator<<(double value);
    // Reads raise endOfFile when the bytes run out.
    CArchive& operator>>(int32_t& value);
    CArchive& operator>>(uint32_t& value);
    CArchive& operator>>(double& value);

    CDocument* m_pDocument = nullptr;

  private:
    void ReadExactly(void* buffer, int64_t count);

    CMemFile* file_;
    Mode mode_;
};

class CObject {
  public:
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& archive);
};
