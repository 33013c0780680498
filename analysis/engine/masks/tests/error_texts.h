// The texts of an error list, for comparing a check's findings as the user reads them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/engine/store/error_list.h"
#include "platform/core/codepage.h"

namespace pxrtest {

// Every entry, headings included.
inline std::vector<std::string> ListTexts(const ErrorList& list) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list.count; ++i) {
        const ErrorListEntry& entry = list.entries[i];
        const std::u16string_view text(list.text + (entry.textPosition - 1) / 2,
                                       static_cast<size_t>(entry.textBytes / 2));
        texts.push_back(platform::Utf16ToUtf8(text));
    }
    return texts;
}

// The entries of a list that holds errors only.
inline std::vector<std::string> ErrorTexts(const ErrorList& list) {
    for (int32_t i = 0; i < list.count; ++i) EXPECT_EQ(list.entries[i].kind, kEntryError);
    return ListTexts(list);
}

// The texts a check routine adds to a fresh list.
template <typename Check> std::vector<std::string> CheckTexts(Check check) {
    ErrorList list{};
    ErrorListInit(list);
    check(list);
    std::vector<std::string> texts = ErrorTexts(list);
    ErrorListFree(list);
    return texts;
}

} // namespace pxrtest
