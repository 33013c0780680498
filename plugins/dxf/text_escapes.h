// Characters the host's code page (Windows-1252) lacks travel in the texts of the exchange file as
// "\U+XXXX", the UTF-16 unit in four hexadecimal digits, as DXF files write them. The plug-in keeps
// them so in the texts it converts, and every step that counts, cuts, turns round or measures the
// characters of a text takes such an escape (or the two of a surrogate pair) for one character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The escape of a Unicode character: "\U+XXXX", or the two escapes of its surrogate pair beyond
// 16 bits.
std::string CharacterEscape(uint32_t code);

// The bytes of the character at text[at]: those of its escape, else 1.
size_t CharacterBytes(const std::string& text, size_t at);

// The characters of text, an escaped one counted once.
size_t CharacterCount(const std::string& text);

// The UTF-16 units the host holds text in: a character beyond 16 bits takes two.
size_t Utf16Length(const std::string& text);

// The bytes of the longest start of text, ending between two characters, that the host holds in
// at most units UTF-16 units.
size_t Utf16Prefix(const std::string& text, size_t units);

// The UTF-16 units of text as the host reads them: a byte through the code page, an escape as its
// unit.
std::u16string HostUnits(const std::string& text);

// The greatest length up to limit that ends between two characters.
size_t CharacterCut(const std::string& text, size_t limit);

// The bytes of the first count characters of text (all of them when it has fewer).
size_t CharacterPrefix(const std::string& text, size_t count);

// The characters of text last first, each escape kept whole.
std::string ReversedCharacters(const std::string& text);

// The Unicode character at text[at]: an escape's, else the byte's in Windows-1252.
uint32_t CharacterCode(const std::string& text, size_t at);
