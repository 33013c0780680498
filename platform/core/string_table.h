// A program's string table: texts by numeric id, kept as a constant array sorted by id.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace platform {

struct StringEntry {
    int32_t id;
    const char* text; // UTF-8
};

// True when every id appears once, in increasing order (checked at compile time by the tables).
template <size_t N> constexpr bool StringIdsAscending(const StringEntry (&table)[N]) {
    for (size_t i = 1; i < N; ++i)
        if (table[i - 1].id >= table[i].id) return false;
    return true;
}

// The text of id, or nullptr when the table has no such id.
template <size_t N> const char* FindStringEntry(const StringEntry (&table)[N], int32_t id) {
    const StringEntry* end = std::end(table);
    const StringEntry* it = std::lower_bound(std::begin(table), end, id,
                                             [](const StringEntry& e, int32_t value) { return e.id < value; });
    return it != end && it->id == id ? it->text : nullptr;
}

} // namespace platform
