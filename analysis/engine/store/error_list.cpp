// Error lists and their display.
#include "analysis/engine/store/error_list.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "analysis/services/engine_callbacks.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "platform/core/codepage.h"

namespace {

// Limits only what is shown: EntryText cuts its own copy, while the list keeps the whole text,
// which ErrorListEntryText still returns.
constexpr int32_t kShownUnits = 254; // per entry when shown

std::u16string EntryText(const ErrorList& list, const ErrorListEntry& entry) {
    std::u16string text = ErrorListEntryText(list, entry);
    if (text.size() > static_cast<size_t>(kShownUnits)) text.resize(kShownUnits);
    return text;
}

void WriteLine(EngineFile file, const std::u16string& text) {
    // The text is converted to the ANSI code page before its length is taken, so the count passed
    // on is in bytes and includes the line end.
    const std::string line = platform::Utf16ToAnsi(text) + "\r\n";
    WriteFile(file, 0, line.data(), static_cast<int32_t>(line.size()));
}

} // namespace

std::u16string ErrorListEntryText(const ErrorList& list, const ErrorListEntry& entry) {
    // Positions count bytes from 1, so the text at position 1 starts at offset 0. The stored texts
    // have no terminator; textBytes alone says where one ends, and 10 bytes give 5 units.
    const auto* bytes = reinterpret_cast<const uint8_t*>(list.text) + entry.textPosition - 1;
    std::u16string text(static_cast<size_t>(entry.textBytes / 2), u'\0');
    std::memcpy(text.data(), bytes, text.size() * sizeof(char16_t));
    return text;
}

void ErrorListInit(ErrorList& list) {
    list = {};
    void* entries = nullptr;
    Allocate(entries, 5 * static_cast<int32_t>(sizeof(ErrorListEntry)));
    void* text = nullptr;
    Allocate(text, 64);
    list.entries = static_cast<ErrorListEntry*>(entries);
    // A failed allocation leaves capacity 0, so the first ErrorListAddText allocates again instead
    // of writing through a null pointer.
    list.entryCapacity = entries ? 5 : 0;
    list.text = static_cast<char16_t*>(text);
    list.textCapacity = text ? 64 : 0;
    list.nextPosition = 1;
}

void ErrorListFree(ErrorList& list) {
    void* entries = list.entries;
    if (entries) Deallocate(entries);
    void* text = list.text;
    if (text) Deallocate(text);
    // This also sets nextPosition to 0, while adding counts from 1: call ErrorListInit before the
    // list is used again.
    list = {};
}

// Makes room for the entry first and for its text second, and changes the counters only once both
// are there. A failed allocation therefore drops the new message but leaves the earlier ones
// readable. A length of 0 is accepted and adds an empty entry; a negative one is ignored.
void ErrorListAddText(ErrorList& list, const char16_t* text, const int32_t& n, const int32_t& kind) {
    if (n < 0 || (n > 0 && !text)) return;
    if (!list.entries || list.count >= list.entryCapacity) {
        void* grown = nullptr;
        // Beyond the first five entries the array grows by one place at a time: with count 5 and
        // capacity 5 it is reallocated for 6.
        Allocate(grown, (list.count + 1) * static_cast<int32_t>(sizeof(ErrorListEntry)));
        if (!grown) return;
        if (list.entries) {
            std::memcpy(grown, list.entries, sizeof(ErrorListEntry) * static_cast<size_t>(list.count));
            void* old = list.entries;
            Deallocate(old);
        }
        list.entries = static_cast<ErrorListEntry*>(grown);
        list.entryCapacity = list.count + 1;
    }
    // Bytes in use once the text is added. With nextPosition 11 and n 5 that is 11 + 10 - 1 = 20:
    // ten old bytes and ten new ones.
    const int32_t needed = list.nextPosition + 2 * n - 1;
    if (!list.text || needed > list.textCapacity) {
        void* grown = nullptr;
        Allocate(grown, needed);
        if (!grown) return;
        if (list.text) {
            std::memcpy(grown, list.text, static_cast<size_t>(list.textLength));
            void* old = list.text;
            Deallocate(old);
        }
        list.text = static_cast<char16_t*>(grown);
        list.textCapacity = std::max<int32_t>(needed, 64);
    }
    // The entry must take nextPosition before it advances below, as it records where this text
    // starts.
    list.entries[list.count] = {list.nextPosition, 2 * n, kind};
    std::memcpy(reinterpret_cast<uint8_t*>(list.text) + list.nextPosition - 1, text,
                static_cast<size_t>(2 * n));
    ++list.count;
    list.nextPosition += 2 * n;
    list.textLength += 2 * n;
    if (kind == kEntryError) ++list.errorCount;
}

void ErrorListAdd(ErrorList& list, const int32_t& id, const int32_t& kind) {
    char16_t text[257] = {};
    const int32_t n = GetUCString(id, text, 257);
    ErrorListAddText(list, text, n, kind);
}

void ErrorListAddValues(ErrorList& list, const int32_t& id, const int32_t& first, const int32_t& second,
                        const int32_t& kind) {
    char16_t text[257] = {};
    GetUCString(id, text, 257);
    // The calls run in this order because each fills the first placeholder still open. The length
    // to store is the one the last call returns, since inserting a value changes it.
    InsertValuesToUCString(text, 257, &first, 1);
    const int32_t n = InsertValuesToUCString(text, 257, &second, 1);
    ErrorListAddText(list, text, n, kind);
}

int32_t ErrorListShow(ErrorList& list, const int32_t& titleId, const int32_t& summary) {
    const int32_t n = list.count;
    if (n == 0) return 0;
    int32_t errors = 0;
    for (int32_t i = 0; i < n; ++i)
        if (list.entries[i].kind == kEntryError) ++errors;
    if (n == 1) {
        const ErrorListEntry& entry = list.entries[0];
        // Only a warning gets the warning title and icon; a single plain entry is shown as an
        // error, although the result is then 0.
        const bool warning = entry.kind == kEntryWarning;
        char16_t caption[257] = {};
        GetUCString(warning ? kTitleWarning : kTitleError, caption, 257);
        const std::string text = platform::Utf16ToAnsi(EntryText(list, entry));
        DOCMessageBox(GV().mainWindow, text.c_str(), platform::Utf16ToAnsi(caption).c_str(),
                      kMbOk | (warning ? kMbIconExclamation : kMbIconHand));
        return errors > 0 ? 1 : 0;
    }
    EngineFile file = GV().sessionFile;
    // The listing is written over the session file from its first byte, so whatever the file held
    // before is lost.
    if (file != 0 && SetFilePosition(file, 1)) {
        for (int32_t i = 0; i < n; ++i)
            WriteLine(file, EntryText(list, list.entries[i]));
        if (summary == 1) {
            WriteLine(file, u"");
            char16_t text[257] = {};
            GetUCString(18431, text, 257);
            const int32_t length = InsertValuesToUCString(text, 257, &errors, 1);
            WriteLine(file, std::u16string(text, static_cast<size_t>(length)));
        }
        // The cut comes before the rewind, while the file stands behind the last line written;
        // otherwise the end of a longer earlier listing would stay visible.
        TruncateFile(file, 0);
        SetFilePosition(file, 1);
        int32_t title = titleId;
        DOCShowErrorFile(file, title);
    }
    return errors > 0 ? 1 : 0;
}
