// The CAD program's string table: every user text and message of the program, by id.
// The texts themselves are in cad/shell/resources/strings.inc.
#pragma once

#include <cstdint>

namespace cad {

// The UTF-8 text of a string id, or nullptr when the table has no such id.
const char* FindString(int32_t id);

} // namespace cad
