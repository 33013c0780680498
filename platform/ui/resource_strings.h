// The string table of the running program as the window layer sees it: menus, status panes and
// toolbars name their items by string id. The program installs its table's look-up at start-up.
#pragma once

#include <QString>
#include <cstdint>

namespace platform {

using StringLookup = const char* (*)(int32_t id); // UTF-8 text, or nullptr when missing

void SetResourceStrings(StringLookup lookup);
// The text of id; empty when it is missing or no table is installed.
QString LoadResourceString(int32_t id);

} // namespace platform
