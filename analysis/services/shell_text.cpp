/*
 * Turns string ids and UTF-16 text into trimmed ANSI strings, fills fixed UTF-16 fields from ANSI
 * text, and finds unused temporary file names. Loading by id goes through the one installed text
 * source and then through the same trimming conversion as other wide text. The file name functions
 * work in layers: one builds a name from a tick, and the other repeats it until no such path
 * exists.
 */
#include "analysis/services/shell_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "platform/core/codepage.h"
#include "platform/core/ticks.h"
#include "platform/core/user_temp_folder.h"

namespace {

// Constant-initialised, so that a source installed during static initialisation is never lost.
pxr::shell::TextSource gTextSource = nullptr;

} // namespace

void pxr::shell::SetTextSource(TextSource source) {
    gTextSource = source;
}

std::string DOCLoadString(int32_t id) {
    if (!gTextSource) return {};
    // Zeroed, so a source that writes nothing yields an empty string.
    char16_t text[256] = {};
    const int32_t textId = id;
    const int32_t capacity = 256;
    gTextSource(textId, text, capacity);
    return DOCWideToAnsi(text, 256);
}

std::string DOCWideToAnsi(const char16_t* text, int32_t count) {
    if (!text || count <= 0) return {};
    int32_t n = 0;
    while (n < count && text[n] != u'\0')
        ++n;
    std::string ansi = platform::Utf16ToAnsi(std::u16string_view(text, static_cast<size_t>(n)));
    while (!ansi.empty() && (ansi.back() == ' ' || ansi.back() == '\t' || ansi.back() == '\r' ||
                             ansi.back() == '\n' || ansi.back() == '\v' || ansi.back() == '\f'))
        ansi.pop_back();
    return ansi;
}

int32_t DOCAnsiToWide(std::string_view ansi, char16_t* field, int32_t maximum) {
    if (!field || maximum <= 0) return 0;
    // The cut leaves no room for a NUL and none is written, so the field must already hold one
    // after the text.
    const int32_t n = static_cast<int32_t>(std::min<size_t>(ansi.size(), static_cast<size_t>(maximum)));
    for (int32_t i = 0; i < n; ++i)
        field[i] = platform::AnsiToUnicode(static_cast<unsigned char>(ansi[i]));
    return n;
}

uint8_t DOCAnsiToWideCounted(std::string_view ansi, char16_t* field, int32_t n) {
    char16_t work[256] = {};
    const int32_t converted = DOCAnsiToWide(ansi.substr(0, std::min<size_t>(ansi.size(), 255)), work, 255);
    // The limit of 255 keeps the result within the uint8_t count, and a negative n copies nothing.
    // For "kN/m2" with n = 3, converted is 5 and copied is 3.
    const int32_t copied = std::clamp(std::min(converted, n), 0, 255);
    if (field && copied > 0) std::memcpy(field, work, static_cast<size_t>(copied) * sizeof(char16_t));
    return static_cast<uint8_t>(copied);
}

int32_t DOCReplaceText(std::string& text, std::string_view search, std::string_view replacement, bool all) {
    if (search.empty()) return 0;
    auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    };
    const std::string needle = upper(std::string(search));
    int32_t count = 0;
    size_t from = 0;
    for (;;) {
        // The text is capitalised again on each pass because the last replacement changed it.
        // Capitalising keeps the length, so at is valid in text itself.
        const size_t at = upper(text).find(needle, from);
        if (at == std::string::npos) break;
        text.replace(at, search.size(), replacement);
        ++count;
        // Searching resumes behind the inserted text; otherwise a replacement that contains the
        // search text would be found again without end.
        from = at + replacement.size();
        if (!all) break;
    }
    return count;
}

bool DOCFileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

namespace pxr::shell {

std::string TempFolder() {
    return platform::UserTempFolder("pxr");
}

std::string MakeTempFileName(const std::string& folder, uint32_t tick, std::string_view extension) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", tick);
    // The two top hex digits are overwritten: 0x12ABCDEF becomes "~$ABCDEF", so ticks that differ
    // only in their top byte share a name.
    hex[0] = '~';
    hex[1] = '$';
    return folder + hex + std::string(extension);
}

} // namespace pxr::shell

std::string DOCMakeTempFileName(std::string_view extension) {
    std::string folder = pxr::shell::TempFolder();
    if (folder.empty()) return {};
    uint32_t tick = static_cast<uint32_t>(platform::TickCount());
    std::string path = pxr::shell::MakeTempFileName(folder, tick, extension);
    // No file is created here, so a returned name counts as taken only once the caller has written
    // the file.
    while (DOCFileExists(path))
        path = pxr::shell::MakeTempFileName(folder, ++tick, extension);
    return path;
}
