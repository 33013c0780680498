/*
 * Gives this running copy a number in a registration file, names its drawings after that number,
 * and hands them over through a request file. WriteCadDrawings leads the sequence: it checks the
 * number, removes the earlier files, has the installed writer produce each drawing, and writes the
 * request last, so that the request lists finished files. The number lives in GV().cadInstance and
 * enters each drawing name, which is also how the cleanup recognises this copy's drawings. Names
 * are kept in Windows-1252 for the request and converted to UTF-8 for the file system.
 */
#include "analysis/engine/store/exchange_folder.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "analysis/engine/store/file_header.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "platform/core/codepage.h"
#include "platform/core/file.h"
#include "platform/core/link_folder.h"

namespace {

CadDrawingWriter g_writer = nullptr;

constexpr char kInstanceFile[] = "GifApp";
constexpr char kRequestFile[] = "GifShow";
constexpr char kDrawingExtension[] = ".TXT";

std::string ProgramCode() {
    const char* code = GV().programCode;
    // The length is bounded because a code may fill all five bytes and then has no terminator.
    return std::string(code, strnlen(code, 5));
}

std::string CadBase() {
    const char* base = GV().cadBase;
    return std::string(base, strnlen(base, sizeof GV().cadBase));
}

// "NNN": the instance right-aligned in three places, blanks in front turned to "0"; "???" above 999.
std::string InstanceDigits(int32_t instance) {
    if (instance > 999 || instance < 0) return "???";
    char field[4] = {};
    // Instance 7 becomes "  7" here and "007" after the replacement.
    Int4ToString(instance, field, 3);
    std::replace(field, field + 3, ' ', '0');
    return std::string(field, 3);
}

// The prefix of every drawing file of this copy: program code, "_", instance, "_".
std::string OwnPrefix() {
    // GetCadFileName builds names with this prefix and DeleteCadFiles matches on it, so a change
    // of form leaves drawings under the old form behind.
    return ProgramCode() + "_" + InstanceDigits(GV().cadInstance) + "_";
}

// A Windows-1252 name as the UTF-8 bytes of its file on this system.
std::string FileNameOf(std::string_view ansi) {
    return platform::Utf16ToUtf8(platform::AnsiToUtf16(ansi));
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

} // namespace

CadDrawingWriter SetCadDrawingWriter(CadDrawingWriter writer) {
    const CadDrawingWriter previous = g_writer;
    g_writer = writer;
    return previous;
}

std::string CadExchangeFolder(bool makeIt) {
    return platform::CadLinkFolder(CadBase(), makeIt);
}

// Finds the last number registered under this program code and appends a line with the next one.
// The file stays open from the read to the append, and instance changes only when the whole append
// succeeds.
void RegisterCadInstance(int32_t& instance) {
    const std::string folder = CadExchangeFolder();
    if (folder.empty()) return;
    const std::string path = platform::FindNameNoCase(folder, kInstanceFile);
    platform::OpenError error = platform::OpenError::None;
    const platform::FileHandle file = platform::OpenFile(path, platform::OpenMode::OpenOrCreate, true, error);
    if (file == platform::kInvalidFile) return;
    int64_t size = 0;
    std::string text;
    // An empty file, a failed read or a size of 1 MiB and more leaves text empty. Numbering then
    // starts at 1, and the new line replaces the old content, because the seek below goes to
    // text.size().
    if (platform::FileLength(file, size) && size > 0 && size < (1 << 20)) {
        text.resize(static_cast<size_t>(size));
        int64_t got = 0;
        if (!platform::FileReadAll(file, text.data(), size, got)) got = 0;
        text.resize(static_cast<size_t>(got));
    }
    // The number of the last line of this program, plus one.
    const std::string code = ProgramCode();
    int32_t last = 0;
    // The last matching line counts, not the highest number: after "ABC=  1" and "ABC=  2" last is
    // 2 and this copy becomes 3. Stepping over "=" and three digits can pass the end of the text,
    // where find returns npos and ends the loop.
    for (size_t at = text.find(code); at != std::string::npos; at = text.find(code, at)) {
        at += code.size();
        if (at < text.size() && text[at] == '=') {
            int32_t value = 0;
            const std::string digits = text.substr(at + 1, 3);
            const int32_t status = StringToInt4(value, digits.data(), static_cast<int32_t>(digits.size()));
            if (status == 0 || status > 1) last = value;
            at += 4;
        }
    }
    char number[4] = {};
    Int4ToString(last + 1, number, 3);
    const std::string line = code + "=" + std::string(number, 3) + "\r\n";
    if (platform::FileSeek(file, static_cast<int64_t>(text.size())) &&
        platform::FileWriteAll(file, line.data(), static_cast<int64_t>(line.size())) &&
        platform::FileTruncateHere(file))
        instance = last + 1;
    platform::CloseFile(file);
}

void CheckCadInstance() {
    // Asking without creating keeps the check from making a folder; a missing folder simply counts
    // as not registered.
    const std::string folder = CadExchangeFolder(false);
    if (GV().cadInstance != 0 && !folder.empty() && Exists(platform::FindNameNoCase(folder, kInstanceFile)))
        return;
    // Clearing the number first means a failed registration leaves 0, so the next call tries
    // again.
    GV().cadInstance = 0;
    RegisterCadInstance(GV().cadInstance);
}

void GetDrawingTitleId(const int32_t& code, int32_t& titleId) {
    static constexpr int32_t kTitles[][2] = {{101, 10140},   {102, 10141}, {103, 10142},    {104, 10143},
                                             {105, 10148},   {106, 10147}, {107, 10160},    {108, 10145},
                                             {109, 10146},   {110, 10149}, {200101, 10097}, {200102, 10098},
                                             {200103, 10099}};
    // Set before the search, so that an unlisted code keeps this title.
    titleId = 10140;
    for (const auto& entry : kTitles)
        if (entry[0] == code) titleId = entry[1];
}

void GetCadFileName(const int32_t& titleId, char* name, int32_t& length) {
    char16_t title[kPathBytes + 1] = {};
    GetUCString(titleId, title, kPathBytes + 1);
    char document[kDocumentTitleBuffer] = {};
    DOCGetDocumentTitle(GV().mainWindow, document);
    std::string text = OwnPrefix() + platform::Utf16ToAnsi(title) + "__" + document;
    // Cuts at 255 bytes, which leaves four for ".TXT" and one for the NUL. The cut falls at the
    // end, so the prefix needed for cleanup survives.
    text.resize(std::min<size_t>(text.size(), kCadNameBytes - 5));
    std::memcpy(name, text.data(), text.size());
    name[text.size()] = '\0';
    length = static_cast<int32_t>(text.size());
}

void SanitizeFileName(char* text, const int32_t& length) {
    static constexpr std::string_view kRefused = "\"*/:<>?\\|";
    for (int32_t i = 0; i < length; ++i) {
        // Without the unsigned cast an accented letter such as 0xE0 could compare as negative,
        // fall below 0x20 and be replaced.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F || kRefused.find(text[i]) != std::string_view::npos) text[i] = '-';
    }
}

void WriteCadDrawings(CommandResult& result, const int32_t& first, const int32_t& second) {
    if (!g_writer) return;
    CheckCadInstance();
    const std::string folder = CadExchangeFolder();
    if (folder.empty()) return;
    CadShowRequest request{};
    request.firstLine = 0;
    request.secondLine = 1;
    // Must run before the loop: the new drawings carry the same prefix and would be deleted with
    // the old ones.
    CleanCadFiles();
    const int32_t codes[2] = {first, second};
    for (int32_t slot = 0; slot < 2; ++slot) {
        if (codes[slot] == 0) continue;
        int32_t titleId = 0;
        GetDrawingTitleId(codes[slot], titleId);
        char name[kCadNameBytes] = {};
        int32_t length = 0;
        GetCadFileName(titleId, name, length);
        SanitizeFileName(name, length);
        std::strcat(name, kDrawingExtension);
        // The path takes the UTF-8 form of the name, while the request slot below receives the
        // Windows-1252 bytes.
        const std::string path = folder + FileNameOf(name);
        // The request names only the files that were written: the CAD program never loads a
        // missing file, or an old drawing that happens to carry the name. It is asked to reread
        // the request either way, so that it drops the drawing it showed before instead of
        // going on showing it as if it were the new one.
        result.refresh = 1;
        if (g_writer(codes[slot], path.c_str())) {
            std::memcpy(request.names[slot], name, sizeof name);
        } else {
            MessageBoxFileName(path.c_str(), kTextDrawingNotWritten);
        }
    }
    // Also reached when both codes are 0; the request then lists eight empty slots.
    WriteGifShow(request);
}

void WriteGifShow(const CadShowRequest& request) {
    const std::string folder = CadExchangeFolder();
    if (folder.empty()) return;
    const std::string path = folder + kRequestFile;
    EngineFile file = 0;
    OpenFile(file, path.c_str(), kCreateAlways, kAccessWrite);
    if (file == 0) return;
    const EngineFile previous = GV().outputFile;
    // WriteOutputLine takes no file and writes to this shared one, so the previous file is put
    // back before returning.
    GV().outputFile = file;
    char line[kCadNameBytes + 8] = {};
    Int4ToString(request.firstLine, line, 4);
    WriteOutputLine(line, 4);
    Int4ToString(request.secondLine, line, 4);
    WriteOutputLine(line, 4);
    for (int32_t slot = 0; slot < kCadSlots; ++slot) {
        // Builds " 1=" and the name for slot 0. The "=" is set after the number, and the length
        // passed on keeps remains of a longer previous name out of the line.
        Int4ToString(slot + 1, line, 2);
        line[2] = '=';
        const char* name = request.names[slot];
        const int32_t length = StringLengthMax(name, kCadNameBytes);
        std::memcpy(line + 3, name, static_cast<size_t>(length));
        WriteOutputLine(line, 3 + length);
    }
    GV().outputFile = previous;
    CloseFile(file, path.c_str(), 0);
}

void CleanCadFiles() {
    const std::string folder = CadExchangeFolder(false);
    if (!folder.empty()) DeleteCadFiles(folder.c_str());
}

void DeleteCadFiles(const char* folder) {
    const std::string base(folder);
    const std::string own = FileNameOf(OwnPrefix());
    DIR* dir = ::opendir(base.c_str());
    if (!dir) return;
    // Names are collected first and deleted after closedir, because removing entries during a
    // readdir scan can affect what the scan returns.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        // The size test asks for at least one character between prefix and extension: with
        // "ABC_007_" a name needs 13 bytes or more.
        const bool drawing = name.size() > own.size() + 4 && name.substr(0, own.size()) == own &&
                             name.substr(name.size() - 4) == kDrawingExtension;
        if (name == kRequestFile || drawing) names.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string path = base + name;
        platform::OpenError error = platform::OpenError::None;
        // unlink would remove the name even of a file in use, so this trial opening is what leaves
        // such files in place.
        const platform::FileHandle file = platform::OpenFile(path, platform::OpenMode::Read, true, error);
        if (file == platform::kInvalidFile) continue; // held open by the CAD program
        platform::CloseFile(file);
        ::unlink(path.c_str());
    }
}
