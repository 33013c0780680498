// Whole-character cuts of Qt texts, for the windows' own fields: see platform/core/whole_chars.h.
#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>
#include <string_view>

#include "platform/core/whole_chars.h"

namespace platform {

inline std::u16string_view Utf16View(QStringView text) {
    return {text.utf16(), static_cast<size_t>(text.size())};
}

// How many units of text a field of at most limit units keeps, never half a character.
inline qsizetype WholeCharsPrefix(QStringView text, qsizetype limit) {
    return static_cast<qsizetype>(
        WholeCharsPrefix(Utf16View(text), static_cast<size_t>(std::max<qsizetype>(limit, 0))));
}

// text cut to at most limit units, between whole characters.
inline QString LeftWholeChars(const QString& text, qsizetype limit) {
    return text.left(WholeCharsPrefix(QStringView(text), limit));
}

} // namespace platform
