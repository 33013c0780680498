// The string table of the running program as the window layer sees it: menus, status panes and
// toolbars name their items by string id. The program installs its table's look-up at start-up.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform {

using StringLookup = const char* (*)(int32_t id); // UTF-8 text, or nullptr when missing

void SetResourceStrings(StringLookup lookup);
// The text of id; empty when it is missing or no table is installed.
QString LoadResourceString(int32_t id);
// The text with each "%s" replaced by the next argument, in order; a "%s" inside an argument is
// left as it is, and extra "%s" stay.
QString FillStringArguments(QString text, const QStringList& arguments);

} // namespace platform
