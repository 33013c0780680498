// Message boxes built from string ids, over the engine's main window.
#include <algorithm>
#include <string>
#include <vector>

#include "analysis/services/engine_callbacks.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "platform/core/codepage.h"

namespace {

// Turns string ids into finished ANSI texts and shows them over the engine's main window. Texts
// are fetched as UTF-16 through GetUCString, filled with an inserted text or with numbers while
// still UTF-16, and converted by Ansi only after that. The entry points then pass through Show,
// which picks title and icon from the kind; the yes/no box calls DOCMessageBox itself with its own
// title and buttons.
std::string Ansi(const char16_t* text) {
    return platform::Utf16ToAnsi(std::u16string_view(text));
}

std::string TextOf(int32_t id, int32_t capacity) {
    // The extra zero unit keeps the buffer terminated even when all capacity units are filled.
    std::vector<char16_t> text(static_cast<size_t>(capacity) + 1, u'\0');
    GetUCString(id, text.data(), capacity);
    return Ansi(text.data());
}

// Kind 2 warning, 3 plain (only where allowed), anything else error.
int32_t Show(const std::string& text, int32_t kind, bool plainAllowed) {
    // The error title and icon are the starting choice, so kind 3 also shows as an error where
    // plainAllowed is false.
    int32_t titleId = kTitleError;
    uint32_t type = kMbOk | kMbIconHand;
    if (kind == 2) {
        titleId = kTitleWarning;
        type = kMbOk | kMbIconExclamation;
    } else if (kind == 3 && plainAllowed) {
        titleId = kTitleBlank;
        type = kMbOk;
    }
    return DOCMessageBox(GV().mainWindow, text.c_str(), TextOf(titleId, 256).c_str(), type);
}

// The text of id (256 characters) with its "[§V]" filled by insert.
std::string WithInsert(int32_t id, const char16_t* insert, int32_t insertCapacity) {
    char16_t text[257] = {};
    GetUCString(id, text, 257);
    InsertUCStringToUCString(text, 257, insert, insertCapacity);
    return Ansi(text);
}

} // namespace

int32_t MessageBoxIds(const int32_t& id, const int32_t& kind) {
    return Show(TextOf(id, 512), kind, true);
}

int32_t MessageBoxValue(const int32_t& id, const int32_t& kind, const int32_t& value) {
    return MessageBoxValues(id, kind, &value, 1);
}

int32_t MessageBoxValues(const int32_t& id, const int32_t& kind, const int32_t* values, const int32_t& n) {
    char16_t text[257] = {};
    GetUCString(id, text, 257);
    InsertValuesToUCString(text, 257, values, n);
    return Show(Ansi(text), kind, false);
}

int32_t MessageBoxIdList(const int32_t* ids, const int32_t& n, const int32_t& kind) {
    std::string text;
    for (int32_t i = 0; ids && i < n; ++i) {
        if (i > 0) text += "\r\n";
        text += TextOf(ids[i], 1024);
    }
    // The limit counts ANSI bytes, line breaks included: three texts of 500 bytes make 1504 with
    // their two breaks, and the last 480 are cut.
    if (text.size() > 1024) text.resize(1024);
    return Show(text, kind, false);
}

int32_t MessageBoxString(const int32_t& id, const int32_t& kind, const char* ansi, const int32_t& length) {
    // A null ansi counts as length 0, so the message still appears, with an empty insert.
    const int32_t n = ansi ? std::clamp(length, 0, 256) : 0;
    std::u16string insert = platform::AnsiToUtf16(std::string_view(ansi ? ansi : "", static_cast<size_t>(n)));
    insert.resize(std::min<size_t>(insert.size(), static_cast<size_t>(n)));
    const size_t nul = insert.find(u'\0');
    // The insert ends at its first zero; the capacity passed below is size() + 1 because it counts
    // the terminator.
    if (nul != std::u16string::npos) insert.resize(nul);
    return Show(WithInsert(id, insert.c_str(), static_cast<int32_t>(insert.size() + 1)), kind, false);
}

int32_t MessageBoxUCString(const int32_t& id, const int32_t& kind, const char16_t* text,
                           const int32_t& capacity) {
    return Show(WithInsert(id, text, capacity), kind, false);
}

// The kind is ignored: title and icon are the same for every question.
int32_t MessageBoxYesNo(const int32_t& id, const int32_t& /*kind*/, const char16_t* text,
                        const int32_t& capacity) {
    return DOCMessageBox(GV().mainWindow, WithInsert(id, text, capacity).c_str(),
                         TextOf(kTitleWarning, 256).c_str(), kMbYesNo | kMbIconQuestion);
}
