// The byte streams that expression trees and block texts are stored through: a reader over a
// block of bytes that refuses to read past its end, and a writer that appends to a byte array.
// Numbers are little-endian int32 and IEEE doubles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class NodeInStream {
  public:
    NodeInStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Each read takes the whole value or nothing: false when fewer bytes are left.
    bool ReadBytes(void* out, size_t count);
    bool ReadInt(int32_t& value) { return ReadBytes(&value, 4); }
    bool ReadReal(double& value) { return ReadBytes(&value, 8); }
    bool ReadByte(uint8_t& value) { return ReadBytes(&value, 1); }
    size_t Position() const { return position_; }
    size_t Remaining() const { return size_ - position_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

class NodeOutStream {
  public:
    void WriteBytes(const void* data, size_t count);
    void WriteInt(int32_t value) { WriteBytes(&value, 4); }
    void WriteReal(double value) { WriteBytes(&value, 8); }
    void WriteByte(uint8_t value) { WriteBytes(&value, 1); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    size_t Size() const { return bytes_.size(); }
    // Overwrites the four bytes at position (already written) with value: length fields that are
    // known only once what they frame has been written.
    void PatchInt(size_t position, int32_t value);

  private:
    std::vector<uint8_t> bytes_;
};

// Counted short text of the blocks: one byte n, then n UTF-16 units. The blocks hold their texts
// in UTF-8; the store keeps the first 255 UTF-16 units of one, never half of a character.
inline constexpr int32_t kMaxShortText = 255;
void WriteShortText(NodeOutStream& stream, std::string_view text);
int32_t ShortTextSize(std::string_view text);
// The UTF-16 units the text takes in full (what a field of the store counts against
// kMaxShortText).
int32_t ShortTextUnits(std::string_view text);
// Reads a counted short text back into UTF-8; false on a short stream.
bool ReadShortText(NodeInStream& stream, std::string& text);
