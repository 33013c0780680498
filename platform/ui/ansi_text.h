// Byte strings in the ANSI code page (the engines' texts, the records' names) to and from the
// toolkit's strings.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/core/codepage.h"

namespace platform {

inline QString AnsiToQString(std::string_view ansi) {
    return QString::fromStdU16String(AnsiToUtf16(ansi));
}

inline std::string QStringToAnsi(const QString& text) {
    return Utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                           static_cast<size_t>(text.size())));
}

} // namespace platform
