/*
 * Finds a text by binary search in a constant table whose strictly rising ids are checked at
 * compile time.
 */
#include "analysis/app/services/string_table.h"

#include <algorithm>
#include <iterator>

namespace pxr {
namespace {

struct Entry {
    int32_t id;
    const char* text;
};

constexpr Entry kStrings[] = {
#include "analysis/app/resources/strings.inc"
};

constexpr bool SortedById() {
    for (size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id) return false;
    return true;
}
static_assert(SortedById(), "strings.inc must list each id once, in increasing order");

} // namespace

const char* FindString(int32_t id) {
    const auto* end = std::end(kStrings);
    const auto* it = std::lower_bound(std::begin(kStrings), end, id,
                                      [](const Entry& e, int32_t value) { return e.id < value; });
    // The search stops at the first id not below the wanted one: with ids 10 and 20, 15 lands on
    // 20 and gives nullptr.
    return it != end && it->id == id ? it->text : nullptr;
}

} // namespace pxr
