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

std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view text);

// UTF-8 <-> UTF-16 at the edges (file paths and source texts are UTF-8). Malformed UTF-8
// sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace platform
