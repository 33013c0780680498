// Language files (*.LNG, read) and language-resource files (*.WQN, written).
#include "analysis/engine/store/language.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "analysis/engine/store/file_header.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"

namespace {

void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

#pragma pack(push, 1)
// One index entry as it lies in the file, hence the packing. Skip and length count characters of
// two bytes, and skip is measured from the end of the previous text.
struct IndexEntry {
    int32_t skip;
    int32_t length;
    int32_t id;
};
// The first 12 bytes are written to the file as they stand and the text separately, so the order
// of these fields is part of the file format.
struct CollectedText {
    int32_t length;
    int32_t zero;
    int32_t id;
    char16_t text[1024];
};
#pragma pack(pop)
static_assert(sizeof(IndexEntry) == 12 && sizeof(CollectedText) == 12 + 2048);

constexpr int32_t kCollectStep = 100;
constexpr int32_t kCollectedMax = 1024;

// The collection of report texts while language-resource mode is on.
struct Collection {
    // Non-zero while a collection is running; modes 2 and 3 of LanguageResource do nothing without
    // it.
    EngineFile file = 0;
    char name[kPathBytes] = {};
    CollectedText* records = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
};
Collection g_collection;

// The code indexes the suffixes unchecked, so callers must first make sure it is a language. The
// name comes back empty when there is no folder or when the path with its NUL exceeds kPathBytes:
// 259 bytes fit, 260 do not.
void LanguageFileName(int32_t code, char* name) {
    static const char* const kSuffixes[] = {"-Italiano.LNG", "-Inglese.LNG", "-Francese.LNG", "-Spagnolo.LNG",
                                            "-Tedesco.LNG"};
    std::string file =
        std::string(GV().programCode, strnlen(GV().programCode, 4)) + kSuffixes[code - kLanguageItalian];
    // A program code padded with blanks, such as "AB  ", gives "AB-Italiano.LNG".
    file.erase(std::remove(file.begin(), file.end(), ' '), file.end());
    char folder[kPathBytes] = {};
    GetFileCName(folder, GV().installRoot, 100);
    const std::string path = std::string(folder) + "/" + file;
    std::memset(name, 0, kPathBytes);
    if (folder[0] != '\0' && path.size() < static_cast<size_t>(kPathBytes))
        std::memcpy(name, path.data(), path.size());
}

// Reads the table of an opened, checked language file; false when the file does not hold what
// its index promises.
bool ReadTable(EngineFile file) {
    int32_t size = 0;
    GetFileSize(file, size);
    int32_t n = 0;
    // The count sits at bytes 25 to 28 and the index starts at 29. Bounding n by the file size, in
    // 64 bits, keeps 12 * n from overflowing in the allocation below.
    if (size < 28 || !TryReadFile(file, 25, &n, 4) || n < 0 || int64_t{12} * n > size - 28) return false;
    void* indexBlock = nullptr;
    Allocate(indexBlock, 12 * n);
    if (!indexBlock) return false;
    auto* index = static_cast<IndexEntry*>(indexBlock);
    bool fits = TryReadFile(file, 29, index, 12 * n);
    int64_t textBytes = 0;
    int64_t characters = 0;
    // The sums are 64-bit because the lengths come from the file; the first negative skip or
    // length ends the loop.
    for (int32_t i = 0; fits && i < n; ++i) {
        fits = index[i].skip >= 0 && index[i].length >= 0;
        textBytes += 2 * (int64_t{index[i].skip} + index[i].length);
        characters += index[i].length;
    }
    // Table in memory: the count, an id and length pair for each text, then all characters without
    // terminators. Two texts of 3 and 5 characters take 4 + 16 + 16 = 36 bytes.
    const int64_t tableBytes = 4 + 8 * int64_t{n} + 2 * characters;
    fits = fits && textBytes <= size - 28 - int64_t{12} * n && tableBytes < INT32_MAX;
    void* tableBlock = nullptr;
    if (fits) Allocate(tableBlock, static_cast<int32_t>(tableBytes));
    if (tableBlock) {
        auto* table = static_cast<int32_t*>(tableBlock);
        auto* text = reinterpret_cast<char16_t*>(table + 1 + 2 * n);
        table[0] = n;
        const int32_t textsAt = 29 + 12 * n;
        int32_t at = textsAt;
        for (int32_t i = 0; fits && i < n; ++i) {
            table[1 + 2 * i] = index[i].id;
            table[2 + 2 * i] = index[i].length;
            // Skipped characters are stepped over in the file but not kept, so the texts lie back
            // to back in the table, as FindLanguageText expects.
            at += 2 * index[i].skip;
            fits = TryReadFile(file, at, text, 2 * index[i].length);
            at += 2 * index[i].length;
            text += index[i].length;
        }
        // The current table is replaced only once every text has been read; a failure frees just
        // the new block.
        if (fits) {
            void* old = GV().languageTable;
            if (old) Deallocate(old);
            GV().languageTable = table;
        } else {
            Deallocate(tableBlock);
        }
    }
    Deallocate(indexBlock);
    return fits && tableBlock;
}

// Leaves the file and its name alone, so mode 1 can call it after opening the file.
void FreeCollection() {
    if (g_collection.records) {
        void* block = g_collection.records;
        Deallocate(block);
    }
    g_collection.records = nullptr;
    g_collection.capacity = 0;
    g_collection.count = 0;
}

// Adds room for 100 records, about 206 KB, by moving the kept ones to a larger block. Pointers
// into the old records are invalid afterwards.
bool GrowCollection() {
    const int64_t capacity = int64_t{g_collection.capacity} + kCollectStep;
    void* block = nullptr;
    Allocate(block, static_cast<int32_t>(capacity * static_cast<int64_t>(sizeof(CollectedText))));
    if (!block) return false;
    if (g_collection.records) {
        std::memcpy(block, g_collection.records,
                    sizeof(CollectedText) * static_cast<size_t>(g_collection.count));
        void* old = g_collection.records;
        Deallocate(old);
    }
    g_collection.records = static_cast<CollectedText*>(block);
    g_collection.capacity = static_cast<int32_t>(capacity);
    return true;
}

} // namespace

void FreeLanguageTable() {
    void* old = GV().languageTable;
    if (old) Deallocate(old);
    void* block = nullptr;
    // Allocate fills with zeros, so the count needs no assignment.
    Allocate(block, 4); // an empty table: count 0
    GV().languageTable = static_cast<int32_t*>(block);
}

// Searches in order, so the first of duplicate ids wins. A text starts at the sum of the lengths
// before it: after texts of 3 and 5 characters, the third starts at character 8. The result points
// into the table, has no NUL, and is valid only until the table is replaced.
const char16_t* FindLanguageText(int32_t id, int32_t& length) {
    length = 0;
    const int32_t* table = GV().languageTable;
    if (!table) return nullptr;
    const int32_t n = table[0];
    const auto* text = reinterpret_cast<const char16_t*>(table + 1 + 2 * n);
    for (int32_t i = 0; i < n; ++i) {
        if (table[1 + 2 * i] == id) {
            length = table[2 + 2 * i];
            return text;
        }
        text += table[2 + 2 * i];
    }
    return nullptr;
}

// A code outside the languages is a fatal error, whereas a missing folder or a file that does not
// open just leaves handle 0.
void LanguageOpen(const int32_t& code, EngineFile& handle) {
    handle = 0;
    if (code < kLanguageItalian || code > kLanguageGerman) {
        Fatal("LanguageOpen");
        return;
    }
    char name[kPathBytes] = {};
    LanguageFileName(code, name);
    if (name[0] == '\0') return;
    // Every running copy reads the installed language files: they are shared with other readers.
    OpenFile(handle, name, kOpenExisting, kAccessRead, kShareRead);
    if (handle == 0) return;
    int32_t refused = 0;
    CheckLanguageFile(handle, name, 1, refused);
    if (refused != 0) CloseFile(handle, name, 0);
}

void LoadLanguage(const int32_t& code) {
    // Emptied first, so every early return below leaves a table in which no text is found.
    FreeLanguageTable();
    if (code == 0 || GV().languageMode != 1) return;
    if (code < kLanguageItalian || code > kLanguageGerman) return; // not a language: no file to read
    EngineFile file = 0;
    LanguageOpen(code, file);
    if (file == 0) return;
    char name[kPathBytes] = {};
    LanguageFileName(code, name);
    const bool read = ReadTable(file);
    CloseFile(file, name, 0);
    if (!read) {
        FreeLanguageTable();
        MessageBoxFileName(name, 18511);
    }
}

// Steps through the languages: 0 gives Italian without looking for its file, then come the later
// ones whose file opens and passes its check, and after the last of them 0 again.
void GetNextLanguage(int32_t& code) {
    if (GV().languageMode != 1) return;
    if (code == 0) {
        code = kLanguageItalian;
        return;
    }
    for (int32_t next = std::max(code, kLanguageItalian - 1) + 1; next <= kLanguageGerman; ++next) {
        if (code >= kLanguageGerman) break;
        EngineFile file = 0;
        // Opened only to learn whether the language is usable; LoadLanguage reads it later.
        LanguageOpen(next, file);
        if (file != 0) {
            char name[kPathBytes] = {};
            LanguageFileName(next, name);
            CloseFile(file, name, 0);
            code = next;
            return;
        }
    }
    code = 0;
}

// Mode 1 asks for a file and starts collecting, mode 2 adds a text, mode 3 writes everything and
// ends. A wrong mode is fatal even when languageMode is not -1, because it is tested first.
void LanguageResource(const int32_t& id, const char16_t* text, const int32_t& capacity, const int32_t& mode) {
    if (mode < 1 || mode > 3) {
        Fatal("LanguageResource");
        return;
    }
    if (GV().languageMode != -1) return;
    if (mode == 1) {
        if (g_collection.file != 0) return; // already collecting into a file
        char path[kPathBytes] = {};
        if (SaveFileDialog(GV().mainWindow, GV().instance, 18155, 18156, 16979, path, kPathBytes, 1) == 0)
            return;
        OpenFile(g_collection.file, path, kCreateAlways, kAccessWrite);
        if (g_collection.file == 0) return;
        std::memcpy(g_collection.name, path, kPathBytes);
        FreeCollection();
        if (!GrowCollection()) CloseFile(g_collection.file, g_collection.name, 0);
        return;
    }
    if (mode == 2) {
        if (g_collection.file == 0 || DOC().textLanguageMode != 1 || !text) return;
        // The first text collected for an id is kept; later ones with the same id are ignored.
        for (int32_t i = 0; i < g_collection.count; ++i)
            if (g_collection.records[i].id == id) return;
        int32_t length = 0;
        // Stops at the NUL or at capacity, so a text filling its whole buffer needs no terminator.
        while (length < capacity && text[length] != u'\0')
            ++length;
        if (length == 0) return;
        if (g_collection.count == g_collection.capacity && !GrowCollection()) return;
        CollectedText& record = g_collection.records[g_collection.count++];
        // A record holds at most 1024 characters; a longer report text is collected cut.
        record.length = std::min(length, kCollectedMax);
        record.zero = 0;
        record.id = id;
        std::memcpy(record.text, text, static_cast<size_t>(record.length) * sizeof(char16_t));
        return;
    }
    if (g_collection.file == 0) return;
    FileHeader24 header{};
    LanguageFileHeader(header);
    WriteFile(g_collection.file, 1, &header, kFileHeaderSize);
    // Position 0 continues at the file pointer, so the order of these writes is the file's layout:
    // count, all 12-byte heads, then all texts. Two texts of 3 and 5 characters take 4 + 24 + 16 =
    // 44 bytes after the header.
    WriteFile(g_collection.file, 0, &g_collection.count, 4);
    for (int32_t i = 0; i < g_collection.count; ++i)
        WriteFile(g_collection.file, 0, &g_collection.records[i], 12);
    for (int32_t i = 0; i < g_collection.count; ++i)
        WriteFile(g_collection.file, 0, g_collection.records[i].text, 2 * g_collection.records[i].length);
    TruncateFile(g_collection.file, 0);
    CloseFile(g_collection.file, g_collection.name, 0);
    // Lets a later mode 1 start a new collection.
    g_collection.file = 0;
    FreeCollection();
}
