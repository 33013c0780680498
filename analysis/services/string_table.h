// PXR's string table: every user text and message of the program and its engine, by id.
// The texts themselves are in analysis/app/resources/strings.inc.
#pragma once

#include <cstdint>

namespace pxr {

// The UTF-8 text of a string id, or nullptr when the table has no such id.
const char* FindString(int32_t id);

} // namespace pxr
