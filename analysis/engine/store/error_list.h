// Error lists: the messages of a check collected so that the user sees them all at once, shown as
// one message box or as a listing in the session file.
#pragma once

#include <cstdint>
#include <string>

// Kinds of entries.
inline constexpr int32_t kEntryPlain = 0;   // a heading line
inline constexpr int32_t kEntryWarning = 1; // "Attenzione"
inline constexpr int32_t kEntryError = 2;   // "Errore"

struct ErrorListEntry {
    int32_t textPosition; // 1-based byte position in the text buffer
    int32_t textBytes;    // 2 per UTF-16 unit
    int32_t kind;
};
static_assert(sizeof(ErrorListEntry) == 12);

struct ErrorList {
    ErrorListEntry* entries;
    int32_t entryCapacity;
    int32_t count;
    int32_t errorCount;
    char16_t* text;       // all texts one after another, without terminators
    int32_t textCapacity; // bytes
    int32_t textLength;   // bytes
    int32_t nextPosition; // 1-based byte position of the next text
};

void ErrorListInit(ErrorList& list);
void ErrorListFree(ErrorList& list);
void ErrorListAdd(ErrorList& list, const int32_t& id, const int32_t& kind);
// The text of id with its first "[§I]" filled by first and the next by second.
void ErrorListAddValues(ErrorList& list, const int32_t& id, const int32_t& first, const int32_t& second,
                        const int32_t& kind);
// Adds a text of n UTF-16 units with a kind.
void ErrorListAddText(ErrorList& list, const char16_t* text, const int32_t& n, const int32_t& kind);
// The whole text of an entry of list.
std::u16string ErrorListEntryText(const ErrorList& list, const ErrorListEntry& entry);
// Shows the list; 1 when it holds an error.
int32_t ErrorListShow(ErrorList& list, const int32_t& titleId, const int32_t& summary);
