// The single-byte code page of texts that cross as 8-bit characters (string resources, glyphs
// chosen by character code, exchange and DXF files): Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The UTF-16 character of a Windows-1252 byte. The five unassigned bytes map to themselves.
char16_t AnsiToUnicode(unsigned char byte);

// The Windows-1252 byte of a UTF-16 character; characters outside the code page become '?'.
unsigned char UnicodeToAnsi(char16_t ch);

// Upper and lower case of a Windows-1252 byte, fixed by the code page and never by the user's
// locale: ASCII letters, the accented letters 0xC0..0xFE (not the signs 0xD7 and 0xF7, not the
// sharp s) and the pairs 0x8A/0x9A, 0x8C/0x9C, 0x8E/0x9E, 0x9F/0xFF. Other bytes map to
// themselves.
unsigned char AnsiUpper(unsigned char byte);
unsigned char AnsiLower(unsigned char byte);
// True for a byte that is a letter of the code page (those above and the small letters without
// a capital: sharp s, micro sign, the ordinal indicators and the florin sign).
bool IsAnsiLetter(unsigned char byte);

// The case-folded form of a UTF-16 unit as names compare: the Latin letters (Latin-1, Latin
// Extended-A and B, Latin Extended Additional) folded to small ones, every other unit itself. Two
// names are the same name when their folded units are equal.
char16_t FoldNameUnit(char16_t c);

std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view text);

// UTF-8 <-> UTF-16 at the edges (file paths and source texts are UTF-8). Malformed UTF-8
// sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace platform
