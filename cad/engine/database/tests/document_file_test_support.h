// Helpers shared by the engine-file tests: a temporary file opened through the platform layer
// and an observer of the message boxes the engine asks for.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/message_box.h"

namespace filetest {

// Owns a temporary file: the destructor closes the platform handle and removes the file. Copies
// are barred, as two owners would close one handle twice.
class TempFile {
public:
    TempFile() {
        std::string pattern = "/tmp/engine_file_testXXXXXX";
        const int fd = mkstemp(pattern.data());
        // mkstemp has created the file and put its unique name into pattern. Only the name is
        // needed further, since the tests' handle is opened by path through the platform layer.
        if (fd >= 0) ::close(fd);
        path_ = pattern;
        platform::OpenError error = platform::OpenError::None;
        handle_ = platform::OpenFile(path_, platform::OpenMode::ReadWrite, false, error);
    }
    ~TempFile() {
        if (handle_ != platform::kInvalidFile) platform::CloseFile(handle_);
        ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    platform::FileHandle handle() const { return handle_; }
    const std::string& path() const { return path_; }

    // Replaces the whole content; the position is then at the start.
    void Set(const std::vector<uint8_t>& bytes) {
        // The file is cut at the current position, so the seek to 0 must come first or old bytes
        // would stay in front.
        platform::FileSeek(handle_, 0);
        platform::FileTruncateHere(handle_);
        if (!bytes.empty()) platform::FileWriteAll(handle_, bytes.data(), static_cast<int64_t>(bytes.size()));
        platform::FileSeek(handle_, 0);
    }
    std::vector<uint8_t> Bytes() const {
        int64_t length = 0, here = 0, got = 0;
        // The position is noted here and put back after reading, so looking at the bytes does not
        // move the place where the next read or write goes on.
        platform::FileTell(handle_, here);
        platform::FileLength(handle_, length);
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        platform::FileSeek(handle_, 0);
        if (length > 0) platform::FileReadAll(handle_, bytes.data(), length, got);
        platform::FileSeek(handle_, here);
        return bytes;
    }

private:
    std::string path_;
    platform::FileHandle handle_ = platform::kInvalidFile;
};

// While alive, records the text of every message box and answers with the given button.
class MessageObserver {
public:
    explicit MessageObserver(int32_t answer = platform::kMessageOk) {
        // Answer and list are static because the handler is a plain function without an object. A
        // second observer would empty the first one's list, so keep one alive at a time.
        answer_ = answer;
        texts_.clear();
        previous_ = platform::SetMessageBoxHandler(&Record);
    }
    ~MessageObserver() { platform::SetMessageBoxHandler(previous_); }
    MessageObserver(const MessageObserver&) = delete;
    MessageObserver& operator=(const MessageObserver&) = delete;
    const std::vector<std::string>& texts() const { return texts_; }
    void clear() { texts_.clear(); }

private:
    static int32_t Record(const platform::MessageBoxRequest& request) {
        texts_.emplace_back(request.text);
        return answer_;
    }
    static inline std::vector<std::string> texts_;
    static inline int32_t answer_ = platform::kMessageOk;
    platform::MessageBoxHandler previous_ = nullptr;
};

// Little-endian appenders for fixtures built by hand.
inline void PutI32(std::vector<uint8_t>& out, int32_t v) {
    // Shifting the unsigned value gives the same bytes on any host, also for negative numbers: -5
    // becomes FB FF FF FF.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
inline void PutF64(std::vector<uint8_t>& out, double v) {
    uint64_t bits = 0;
    static_assert(sizeof bits == sizeof v);
    // Copies the bit pattern, where a cast would convert the number: 1.0 ends up as six zero
    // bytes, then F0 3F.
    __builtin_memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}
// Overwrites four existing bytes and never grows the vector, so at + 3 must lie inside it.
inline void SetI32(std::vector<uint8_t>& out, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
inline int32_t GetI32(const std::vector<uint8_t>& in, size_t at) {
    // Gathered unsigned and converted at the end, so four FF bytes come back as -1.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(in[at + static_cast<size_t>(i)]) << (8 * i);
    return static_cast<int32_t>(v);
}

} // namespace filetest
