// Cuts of UTF-16 texts between whole characters. A character beyond the basic plane (an emoji, a
// mathematical letter, a rare CJK letter) takes two units, a surrogate pair; every routine that
// cuts, splits or fits a text to a field goes through these, so that no cut keeps half of one.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace platform {

inline bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The units of the character that starts at unit at of text: 2 for a surrogate pair, else 1
// (a lone half counts as a character of its own); 0 at or past the end.
inline size_t CharUnitsAt(std::u16string_view text, size_t at) {
    if (at >= text.size()) return 0;
    return IsHighSurrogate(text[at]) && at + 1 < text.size() && IsLowSurrogate(text[at + 1]) ? 2 : 1;
}

// How many units of text a field of at most limit units keeps: all of them when they fit, else
// limit, or limit - 1 when the unit at limit - 1 opens a pair whose second half would be left out.
inline size_t WholeCharsPrefix(std::u16string_view text, size_t limit) {
    if (text.size() <= limit) return text.size();
    if (limit > 0 && IsHighSurrogate(text[limit - 1]) && IsLowSurrogate(text[limit])) return limit - 1;
    return limit;
}

// The first unit at or after at where a whole character starts: at + 1 when at falls on the
// second half of a pair; text.size() at or past the end.
inline size_t WholeCharsStart(std::u16string_view text, size_t at) {
    if (at >= text.size()) return text.size();
    return at > 0 && IsLowSurrogate(text[at]) && IsHighSurrogate(text[at - 1]) ? at + 1 : at;
}

// text cut to at most limit units, between whole characters.
inline std::u16string_view WholeCharsLeft(std::u16string_view text, size_t limit) {
    return text.substr(0, WholeCharsPrefix(text, limit));
}

// Ends a fixed slot of units UTF-16 units (at any byte address) that a text was copied into
// whole: its last unit becomes the terminating zero and, when that unit was the second half of
// a pair, the first half before it goes too, so the slot keeps whole characters only.
inline void EndWholeCharsSlot(void* slot, size_t units) {
    if (units == 0) return;
    auto* bytes = static_cast<unsigned char*>(slot);
    char16_t last = 0, before = 0;
    std::memcpy(&last, bytes + 2 * (units - 1), 2);
    std::memset(bytes + 2 * (units - 1), 0, 2);
    if (units < 2 || !IsLowSurrogate(last)) return;
    std::memcpy(&before, bytes + 2 * (units - 2), 2);
    if (IsHighSurrogate(before)) std::memset(bytes + 2 * (units - 2), 0, 2);
}

} // namespace platform
