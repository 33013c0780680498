// The escapes of the characters the host's code page lacks, in the plug-in's texts.
#include "plugins/dxf/text_escapes.h"

#include <cstdio>

#include "platform/core/codepage.h"

namespace {

// The unit of the escape at text[at], or -1 when none starts there.
int32_t EscapedUnit(const std::string& text, size_t at) {
    // An escape is exactly 7 bytes. The length test comes first so that the later reads stay
    // inside the text; it also answers -1 for a position past the end, which callers rely on when
    // they look for a second escape at at + 7.
    if (at + 7 > text.size() || text[at] != '\\' || text[at + 1] != 'U' || text[at + 2] != '+') return -1;
    int32_t value = 0;
    for (size_t k = at + 3; k < at + 7; ++k) {
        const char c = text[k];
        const int32_t digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
        // One character that isn't a hexadecimal digit makes the whole sequence ordinary text,
        // counted byte by byte.
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

std::string CharacterEscape(uint32_t code) {
    char text[16];
    if (code > 0xFFFF && code <= 0x10FFFF) {
        // For U+1F600, v is 0xF600: the upper ten bits give D83D, the lower ten DE00, so the text
        // is "\U+D83D\U+DE00". Its 14 characters and the NUL fit the 16 bytes.
        const uint32_t v = code - 0x10000;
        std::snprintf(text, sizeof text, "\\U+%04X\\U+%04X", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
    } else {
        std::snprintf(text, sizeof text, "\\U+%04X", code & 0xFFFF);
    }
    return text;
}

size_t CharacterBytes(const std::string& text, size_t at) {
    const int32_t unit = EscapedUnit(text, at);
    if (unit < 0) return 1;
    // Two escapes are one character only when a high surrogate is directly followed by a low one;
    // a lone surrogate stays a character of 7 bytes. The result is at least 1, so loops that step
    // by it always move on.
    const int32_t next = unit >= 0xD800 && unit < 0xDC00 ? EscapedUnit(text, at + 7) : -1;
    return next >= 0xDC00 && next < 0xE000 ? 14 : 7;
}

size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += CharacterBytes(text, at))
        ++count;
    return count;
}

size_t Utf16Length(const std::string& text) {
    size_t units = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t n = CharacterBytes(text, at);
        // Only a surrogate pair is 14 bytes long, so the byte count alone tells one unit from two.
        units += n == 14 ? 2 : 1;
        at += n;
    }
    return units;
}

size_t Utf16Prefix(const std::string& text, size_t units) {
    size_t at = 0, used = 0;
    while (at < text.size()) {
        const size_t n = CharacterBytes(text, at);
        const size_t more = n == 14 ? 2 : 1;
        // A pair isn't split: with one unit left and a pair next, the prefix ends before the pair
        // and uses fewer units than allowed.
        if (used + more > units) break;
        used += more;
        at += n;
    }
    return at;
}

std::u16string HostUnits(const std::string& text) {
    std::u16string units;
    // Every character takes at least as many bytes as units, so this reserve is enough.
    units.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t n = CharacterBytes(text, at);
        if (n == 1) {
            units += platform::AnsiToUnicode(static_cast<unsigned char>(text[at]));
        } else {
            units += static_cast<char16_t>(EscapedUnit(text, at));
            if (n == 14) units += static_cast<char16_t>(EscapedUnit(text, at + 7));
        }
        at += n;
    }
    return units;
}

size_t CharacterCut(const std::string& text, size_t limit) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t next = at + CharacterBytes(text, at);
        // For "ab\U+20AC" and limit 5 the escape would end at 9, so the cut falls back to 2.
        if (next > limit) break;
        at = next;
    }
    return at;
}

size_t CharacterPrefix(const std::string& text, size_t count) {
    size_t at = 0;
    for (size_t n = 0; n < count && at < text.size(); ++n)
        at += CharacterBytes(text, at);
    return at;
}

std::string ReversedCharacters(const std::string& text) {
    std::string reversed(text.size(), '\0');
    size_t end = text.size();
    for (size_t at = 0; at < text.size();) {
        const size_t n = CharacterBytes(text, at);
        // Fills the result from its end while reading from the start: "a\U+20ACb" puts a at 8, the
        // escape at 1 and b at 0.
        end -= n;
        reversed.replace(end, n, text, at, n);
        at += n;
    }
    return reversed;
}

// The position must lie inside the text and at the start of a character; within an escape the
// single byte found there would be returned.
uint32_t CharacterCode(const std::string& text, size_t at) {
    const int32_t unit = EscapedUnit(text, at);
    if (unit < 0) return platform::AnsiToUnicode(static_cast<unsigned char>(text[at]));
    if (CharacterBytes(text, at) == 14) {
        const int32_t low = EscapedUnit(text, at + 7);
        // Undoes the split in CharacterEscape: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        return 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
               (static_cast<uint32_t>(low) - 0xDC00);
    }
    return static_cast<uint32_t>(unit);
}
