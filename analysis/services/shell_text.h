// Text and file helpers shared by the classes of the PXR shell: the ANSI text of a string id,
// conversions between the engine's UTF-16 texts and the shell's ANSI (Windows-1252) strings, and
// unique temporary file names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The ANSI text of a string id, as the engine serves it through the text source it installs (the
// print-language table while a report is written in it, else the string table; at most 255 UTF-16
// characters). Empty while no text source is installed.
std::string DOCLoadString(int32_t id);

// Converts count UTF-16 characters to ANSI, cut at the first NUL, trailing white space removed.
std::string DOCWideToAnsi(const char16_t* text, int32_t count);

// Converts an ANSI string into field, at most maximum characters; returns the characters written.
// Nothing else of the field is touched (callers clear it and pass size / 2 - 1).
int32_t DOCAnsiToWide(std::string_view ansi, char16_t* field, int32_t maximum);

// Converts through a 256-character work buffer, copies at most n characters into field and
// returns how many were copied (the count byte of unit labels).
uint8_t DOCAnsiToWideCounted(std::string_view ansi, char16_t* field, int32_t n);

// Replaces, ignoring the case of a-z, the first (all false) or every (all true) occurrence of
// search, given in capitals, in text by replacement. Returns the number of replacements.
int32_t DOCReplaceText(std::string& text, std::string_view search, std::string_view replacement, bool all);

// A full path "<temp folder>/~$XXXXXX<extension>" of a file that does not exist yet; XXXXXX are the
// last six of the eight hex digits of the tick count, raised by one while the name is taken.
std::string DOCMakeTempFileName(std::string_view extension);

// True when a file or folder of that path (UTF-8) exists.
bool DOCFileExists(const std::string& path);

namespace pxr::shell {

// The routine that gives the UTF-16 text of a string id (capacity characters with the NUL; returns
// its length). The engine's store installs its own when it is linked in, so that this layer stays
// below the store.
using TextSource = int32_t (*)(const int32_t& id, char16_t* text, const int32_t& capacity);
void SetTextSource(TextSource source);

// The program's temporary folder: a folder of this user only (mode 0700) under $XDG_RUNTIME_DIR,
// else under $TMPDIR or /tmp, so that users never see each other's work files. With a trailing "/".
// Empty when no such folder can be made.
std::string TempFolder();

// The name DOCMakeTempFileName builds in folder (ending in "/") from a tick count.
std::string MakeTempFileName(const std::string& folder, uint32_t tick, std::string_view extension);

} // namespace pxr::shell
