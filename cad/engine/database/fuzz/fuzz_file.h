// What the drawing engine's file fuzzers share: the input as an open file in memory, message
// boxes that answer OK without showing anything, and a header made consistent again with the
// bytes behind it, so that a mutated body is read instead of being refused by its check code.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cad/engine/database/file_header.h"
#include "platform/core/message_box.h"

namespace fuzzfile {

// The bytes in an anonymous file, positioned at its start; handle() is -1 when none could be made.
class MemoryFile {
  public:
    explicit MemoryFile(const std::vector<uint8_t>& bytes) : handle_(memfd_create("input", 0)) {
        if (handle_ < 0) return;
        if (!bytes.empty() && ::write(handle_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            ::close(handle_);
            handle_ = -1;
            return;
        }
        ::lseek(handle_, 0, SEEK_SET);
    }
    MemoryFile() : handle_(memfd_create("output", 0)) {}
    ~MemoryFile() {
        if (handle_ >= 0) ::close(handle_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    int handle() const { return handle_; }

  private:
    int handle_;
};

// Answers every message box with OK while alive.
class SilentMessages {
  public:
    SilentMessages() : previous_(platform::SetMessageBoxHandler(&AnswerOk)) {}
    ~SilentMessages() { platform::SetMessageBoxHandler(previous_); }
    SilentMessages(const SilentMessages&) = delete;
    SilentMessages& operator=(const SilentMessages&) = delete;

  private:
    static int32_t AnswerOk(const platform::MessageBoxRequest&) { return platform::kMessageOk; }
    platform::MessageBoxHandler previous_;
};

// Writes the file's length and the check code into the header of headerSize bytes (64 or 224)
// at the start of bytes; false when the bytes are shorter than the header.
inline bool Reseal(std::vector<uint8_t>& bytes, int32_t headerSize) {
    if (bytes.size() < static_cast<size_t>(headerSize)) return false;
    const int32_t length = static_cast<int32_t>(bytes.size());
    const int32_t zero = 0;
    std::memcpy(bytes.data() + offsetof(CodiciFile2, lenFile), &length, 4);
    std::memcpy(bytes.data() + offsetof(CodiciFile2, crc), &zero, 4);
    const int32_t crc = NumberCRC(bytes.data(), headerSize);
    std::memcpy(bytes.data() + offsetof(CodiciFile2, crc), &crc, 4);
    return true;
}

// The input as it came and, when it holds a whole header, resealed: the header checks see the
// first, the body readers the second.
inline std::vector<std::vector<uint8_t>> AsReadAndResealed(const uint8_t* data, size_t size, int32_t headerSize) {
    std::vector<std::vector<uint8_t>> versions{std::vector<uint8_t>(data, data + size)};
    std::vector<uint8_t> resealed(data, data + size);
    if (Reseal(resealed, headerSize) && resealed != versions[0]) versions.push_back(std::move(resealed));
    return versions;
}

} // namespace fuzzfile
