/*
 * Compiles the included text list into a constant table and looks ids up in it; a repeated or
 * misplaced id stops the build.
 */
#include "cad/services/string_table.h"

#include "platform/core/string_table.h"

namespace cad {
namespace {

constexpr platform::StringEntry kStrings[] = {
#include "cad/shell/resources/strings.inc"
};
static_assert(platform::StringIdsAscending(kStrings), "strings.inc must list each id once, in increasing order");

} // namespace

const char* FindString(int32_t id) { return platform::FindStringEntry(kStrings, id); }

} // namespace cad
