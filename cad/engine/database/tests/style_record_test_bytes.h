// Helpers for writing the expected bytes of style records by hand in the style record tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace style_test {

using Bytes = std::vector<uint8_t>;

inline Bytes B(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

// A little-endian double.
inline Bytes D(double value) {
    Bytes out(8);
    std::memcpy(out.data(), &value, 8);
    return out;
}

// A little-endian 32-bit integer.
inline Bytes I(int32_t value) {
    Bytes out(4);
    std::memcpy(out.data(), &value, 4);
    return out;
}

// UTF-16LE units without terminator.
inline Bytes U(std::u16string_view text) {
    Bytes out;
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// size zero bytes with the given runs written at their offsets.
inline Bytes Layout(size_t size, std::initializer_list<std::pair<size_t, Bytes>> runs) {
    Bytes out(size, 0);
    for (const auto& [offset, run] : runs)
        std::memcpy(out.data() + offset, run.data(), run.size());
    return out;
}

template <typename T> Bytes Of(const T& record, size_t size = sizeof(T)) {
    Bytes out(size);
    std::memcpy(out.data(), &record, size);
    return out;
}

} // namespace style_test
