/*
 * Converts text between Windows-1252, UTF-8 and UTF-16 and maps letter case, keeping no state
 * beyond one constant table. The byte converters read that table forwards by index and backwards
 * by search, and the ANSI string converters call them once per unit, so lengths carry over. The
 * UTF-8 pair works through a whole code point in between, joining or splitting surrogates on the
 * UTF-16 side. No conversion reports failure: '?' or U+FFFD stands in for what cannot be
 * converted.
 */
#include "platform/core/codepage.h"

#include <cstdint>

namespace platform {
namespace {

// Bytes 0x80..0x9F of Windows-1252; 0 marks the unassigned ones.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

char16_t AnsiToUnicode(unsigned char byte) {
    // Byte 0x80 gives U+20AC from slot 0; byte 0x81 finds 0 in slot 1 and falls through to U+0081.
    if (byte >= 0x80 && byte < 0xA0 && kHigh[byte - 0x80] != 0) return kHigh[byte - 0x80];
    return byte;
}

unsigned char UnicodeToAnsi(char16_t ch) {
    // These ranges have equal values in both encodings, so the table search is left to the rest.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<unsigned char>(ch);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == ch && ch != 0) return static_cast<unsigned char>(0x80 + i);
    // Keeps unassigned bytes reversible: U+0081 returns to 0x81, but U+0080 becomes '?' because
    // byte 0x80 already stands for U+20AC.
    if (ch >= 0x80 && ch < 0xA0 && kHigh[ch - 0x80] == 0) return static_cast<unsigned char>(ch);
    return '?';
}

unsigned char AnsiUpper(unsigned char byte) {
    if (byte >= 'a' && byte <= 'z') return static_cast<unsigned char>(byte - 0x20);
    // 0xFF stays out of this range: subtracting 0x20 would give 0xDF, the sharp s, instead of its
    // capital at 0x9F.
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) return static_cast<unsigned char>(byte - 0x20);
    if (byte == 0x9A || byte == 0x9C || byte == 0x9E) return static_cast<unsigned char>(byte - 0x10);
    if (byte == 0xFF) return 0x9F;
    return byte;
}

unsigned char AnsiLower(unsigned char byte) {
    if (byte >= 'A' && byte <= 'Z') return static_cast<unsigned char>(byte + 0x20);
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return static_cast<unsigned char>(byte + 0x20);
    if (byte == 0x8A || byte == 0x8C || byte == 0x8E) return static_cast<unsigned char>(byte + 0x10);
    if (byte == 0x9F) return 0xFF;
    return byte;
}

bool IsAnsiLetter(unsigned char byte) {
    // A byte that changes in either direction has a case partner; letters without one must be
    // listed by hand below.
    if (AnsiUpper(byte) != byte || AnsiLower(byte) != byte) return true;
    return byte == 0xDF || byte == 0xB5 || byte == 0xAA || byte == 0xBA || byte == 0x83;
}

std::u16string AnsiToUtf16(std::string_view ansi) {
    std::u16string out;
    out.reserve(ansi.size());
    // The cast to unsigned char matters where char is signed: byte 0x80 would otherwise arrive as
    // a negative value.
    for (char c : ansi)
        out.push_back(AnsiToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf16ToAnsi(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    // Works per unit, so a surrogate pair yields two '?' characters.
    for (char16_t c : text)
        out.push_back(static_cast<char>(UnicodeToAnsi(c)));
    return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: no byte yields more than one unit, and a four-byte sequence yields
    // two.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        // Stays U+FFFD for a stray continuation byte or a lead byte from 0xF8 up, which match no
        // branch below and advance by one.
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            // A sequence cut off by the end of the text costs only its lead byte; the bytes after
            // it are decoded afresh.
            if (i + len > utf8.size()) {
                len = 1;
            } else {
                // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for
                // three, 0x07 for four.
                uint32_t v = b0 & (0x7F >> len);
                bool ok = true;
                for (size_t k = 1; k < len; ++k) {
                    const auto b = static_cast<unsigned char>(utf8[i + k]);
                    if ((b & 0xC0) != 0x80) ok = false;
                    v = (v << 6) | (b & 0x3F);
                }
                // On failure only the lead byte is consumed, so a valid character after it
                // survives: E2 82 41 gives U+FFFD twice, then 'A'.
                if (ok && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
                    cp = v;
                else
                    len = 1;
            }
        }
        // U+1F600 leaves 0xF600 after the subtraction, whose upper and lower ten bits give D83D
        // and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        // A high surrogate joins only with a low one directly after it; the extra increment then
        // skips that second unit. Unpaired halves take the next branch.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+20AC splits into 2, 2 and 0x2C, giving the bytes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

char16_t FoldNameUnit(char16_t c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
    // Latin-1: capitals U+00C0..U+00DE except the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
    if (c == 0x178) return 0xFF;  // Y with diaeresis
    if (c == 0x17F) return u's';  // long s
    if (c == 0x1E9E) return 0xDF; // capital sharp s
    // Latin Extended-A: capital and small letters in pairs; capitals even except in the two runs
    // U+0139..U+0148 and U+0179..U+017E, where they are odd. Dotted I and dotless i pair with i.
    if (c == 0x130 || c == 0x131) return u'i';
    // Must precede the wider range below, whose parity is opposite: here U+0139 becomes U+013A,
    // while there U+0100 becomes U+0101.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? static_cast<char16_t>(c + 1) : c;
    // U+0138 has no capital; without the exclusion its even value would fold it onto U+0139.
    if (c >= 0x100 && c <= 0x177 && c != 0x138 && c != 0x149)
        return (c & 1) ? c : static_cast<char16_t>(c + 1);
    // Latin Extended-B runs of regular pairs.
    if (c >= 0x1CD && c <= 0x1DC) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
    if ((c >= 0x1DE && c <= 0x1EF) || (c >= 0x1F8 && c <= 0x21F) || (c >= 0x222 && c <= 0x233) ||
        (c >= 0x246 && c <= 0x24F))
        return (c & 1) ? c : static_cast<char16_t>(c + 1);
    // Latin Extended Additional (U+1E00..U+1EFF): pairs with even capitals.
    if (c >= 0x1E00 && c <= 0x1EFF && !(c >= 0x1E96 && c <= 0x1E9F))
        return (c & 1) ? c : static_cast<char16_t>(c + 1);
    return c;
}

} // namespace platform
