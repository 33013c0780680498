// Language files: the reports can be printed in a second language whose texts come from a
// "PXR-<language>.LNG" file in the program's System folder, and the texts used by the reports can
// be collected into a language-resource file for translation.
#pragma once

#include <cstdint>

#include "analysis/engine/store/file_primitives.h"

// Opens the language file of a code 16571-16575 and checks its header; handle 0 when the file is
// missing or refused.
void LanguageOpen(const int32_t& code, EngineFile& handle);
// Replaces the language table by that of the code's file (empty when none can be read).
void LoadLanguage(const int32_t& code);
// The next language of the list 0, 16571 ... 16575, 0 whose file can be opened.
void GetNextLanguage(int32_t& code);
// Mode 1 opens a new language-resource file, 2 collects one text, 3 writes and closes the file.
void LanguageResource(const int32_t& id, const char16_t* text, const int32_t& capacity, const int32_t& mode);

// The text of id in the language table, or nullptr; length receives its characters.
const char16_t* FindLanguageText(int32_t id, int32_t& length);
// Releases the language table and leaves an empty one.
void FreeLanguageTable();
