// Letters of scripts outside the Western European code page, for tests of texts and names that
// must keep them (or be cut at a whole letter) in files written for other programs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport {

// Ten letters each: two bytes each in UTF-8 for Greek and Cyrillic, three for the CJK ones.
inline constexpr std::u16string_view kGreekLetters =
    u"\u0391\u0392\u0393\u0394\u0395\u0396\u0397\u0398\u0399\u039A";
inline constexpr std::u16string_view kCyrillicLetters =
    u"\u0410\u0411\u0412\u0413\u0414\u0415\u0416\u0417\u0418\u0419";
inline constexpr std::u16string_view kCjkLetters =
    u"\u6771\u4EAC\u5927\u962A\u540D\u53E4\u5C4B\u4EAC\u90FD\u672D";

// n letters taken from letters over and over.
inline std::u16string RepeatLetters(std::u16string_view letters, size_t n) {
    std::u16string text;
    for (size_t i = 0; i < n; ++i)
        text += letters[i % letters.size()];
    return text;
}

} // namespace testsupport
