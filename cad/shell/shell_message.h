// Message boxes of the program's own texts: a string-table entry shown with the program's
// name as the title.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/core/message_box.h"

// Shows text (already filled in) and returns the pressed button.
int32_t ShellMessageBox(const QString& text, platform::MessageIcon icon,
                        platform::MessageButtons buttons = platform::MessageButtons::Ok);
// Shows string id of the program's string table.
int32_t ShellMessageBox(int32_t stringId, platform::MessageIcon icon,
                        platform::MessageButtons buttons = platform::MessageButtons::Ok);
// The text of string id, empty when the table has none.
QString ShellString(int32_t stringId);
