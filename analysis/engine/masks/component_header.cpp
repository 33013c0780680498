/*
 * Moves the header page of a component dialog between its packed row and the element, taking both
 * as raw bytes so that one pair of functions serves several kinds of element.
 */
#include "analysis/engine/masks/component_header.h"

#include <cstring>

#include "analysis/engine/store/texts.h"

namespace {

constexpr int32_t kNameBytes = 42;
constexpr int32_t kDescriptionOffset = 128;
constexpr int32_t kDescriptionBytes = 128;
// The flags start at 4 + 42 + 128 = 174, which is no multiple of 4, so they are read and written
// with memcpy.
constexpr int32_t kFlags = 4 + kNameBytes + kDescriptionBytes;

} // namespace

void ComponentHeaderToMask(uint8_t* row, int32_t rowBytes, int32_t loadBox, const void* element,
                           std::span<const int32_t> types, int32_t current) {
    const auto* bytes = static_cast<const uint8_t*>(element);
    std::memset(row, 0, static_cast<size_t>(rowBytes));
    std::memcpy(row, &loadBox, 4);
    std::memcpy(row + 4, bytes, kNameBytes);
    std::memcpy(row + 4 + kNameBytes, bytes + kDescriptionOffset, kDescriptionBytes);
    const int32_t set = 1;
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i] == current) std::memcpy(row + kFlags + 4 * i, &set, 4);
}

int32_t ComponentHeaderToMemory(const uint8_t* row, int32_t& loadBox, void* element, std::span<const int32_t> types) {
    auto* bytes = static_cast<uint8_t*>(element);
    std::memcpy(&loadBox, row, 4);
    std::memcpy(bytes, row + 4, kNameBytes);
    char16_t name[64];
    // The row brought only 21 characters; the trim runs over all 64 the element holds for the
    // name.
    std::memcpy(name, bytes, sizeof name);
    TrimUCString(name, 64);
    std::memcpy(bytes, name, sizeof name);
    std::memcpy(bytes + kDescriptionOffset, row + 4 + kNameBytes, kDescriptionBytes);
    for (size_t i = 0; i < types.size(); ++i) {
        int32_t flag;
        std::memcpy(&flag, row + kFlags + 4 * i, 4);
        if (flag != 0) return types[i];
    }
    return 0;
}
