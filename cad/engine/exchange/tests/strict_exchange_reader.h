// A reader of exchange files that keeps the format's byte limits, as an older copy of the program
// reads them: a text value is taken only when its bytes as written (an escape "\U+XXXX" counts
// its seven) fit the field it fills, and a row only when it fits the 1024-byte row buffer with its
// CR LF. It reports every row that breaks a limit and gives the texts it takes, decoded, so that a
// test can hold a writer to the format rather than to the program's own, more lenient reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/codepage.h"

namespace gif_strict {

// A text value taken: the block's keyword (a STYLE block's kind row after it, "STYLE TEXT"), the
// sub-block it stands in ("" when none), the key and the characters.
struct StrictText {
    std::string block;
    std::string subBlock;
    std::string key;
    std::u16string text;
};

struct StrictReading {
    std::vector<std::string> faults; // one line per row past a limit: "row N: KEY of B bytes in BLOCK"
    std::vector<StrictText> texts;
};

// The characters of a value: "\U+XXXX" the unit XXXX, any other byte through Windows-1252.
inline std::u16string StrictDecode(std::string_view value) {
    std::u16string text;
    for (size_t i = 0; i < value.size();) {
        if (value.compare(i, 3, "\\U+") == 0 && i + 7 <= value.size()) {
            uint32_t unit = 0;
            bool hex = true;
            for (size_t k = i + 3; k < i + 7; ++k) {
                const char c = value[k];
                const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                hex = hex && digit >= 0;
                unit = unit * 16 + static_cast<uint32_t>(digit < 0 ? 0 : digit);
            }
            if (hex) {
                text += static_cast<char16_t>(unit);
                i += 7;
                continue;
            }
        }
        text += platform::AnsiToUnicode(static_cast<unsigned char>(value[i++]));
    }
    return text;
}

// The most bytes a text value of the key may hold in that block and sub-block; -1 for a key that
// holds no text there.
inline int32_t StrictTextLimit(const std::string& block, const std::string& subBlock,
                               const std::string& key) {
    if (key == "NS") return 31; // fewer than 32 bytes
    if (key == "NF" && (block == "STYLE TEXT" || subBlock == "ST")) return 64;
    if (block == "LAYER" && key == "LN") return 63;    // fewer than 64
    if (block == "MODULE" && key == "NM") return 127;  // fewer than 128
    if (block == "DATAFILE" && key == "NP") return 79; // fewer than 80
    if (key == "TX") {
        if (block == "RTEXT") return 255;                        // fewer than 256
        if (block == "DIMENSION" && subBlock == "PT") return 63; // fewer than 64
        if (block == "TTEXT") return 1016;                       // a whole row
    }
    if (block == "STYLE DIMENSION" || subBlock == "SQ") {
        if (key == "SP" || key == "SS") return 16;
        if (key == "S1" || key == "S2" || key == "NA") return 8;
        if (key == "NU") return 32;
    }
    return -1;
}

// Reads the rows of bytes (CR LF rows) and checks each; without byteLimits every text is taken
// whatever its bytes, as the DXF plug-in takes the rows of the reduced kind.
inline StrictReading ReadStrictly(const std::string& bytes, bool byteLimits = true) {
    StrictReading reading;
    std::string block, subBlock;
    bool atKeyword = false, atStyleKind = false, atSubKind = false;
    int32_t row = 0;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        std::string_view line(bytes.data() + start, end - start);
        start = end + 2;
        ++row;
        if (byteLimits && line.size() + 2 > 1024)
            reading.faults.push_back("row " + std::to_string(row) + ": " + std::to_string(line.size()) +
                                     " bytes");
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        if (line.empty()) continue;
        if (line.substr(0, 2) == "<>") {
            atKeyword = true;
            subBlock.clear();
            continue;
        }
        if (atKeyword) {
            block = std::string(line.substr(0, line.find(' ')));
            atKeyword = false;
            atStyleKind = block == "STYLE";
            continue;
        }
        if (atStyleKind) {
            block += " " + std::string(line);
            atStyleKind = false;
            continue;
        }
        if (line == "<<") {
            atSubKind = true;
            continue;
        }
        if (atSubKind) {
            subBlock = std::string(line);
            atSubKind = false;
            continue;
        }
        if (line == ">>") {
            subBlock.clear();
            continue;
        }
        if (line.size() < 3 || line[2] != ' ') continue;
        const std::string key(line.substr(0, 2));
        const std::string_view value = line.substr(3);
        const int32_t limit = StrictTextLimit(block, subBlock, key);
        if (limit < 0) continue;
        if (byteLimits && static_cast<int64_t>(value.size()) > limit) {
            reading.faults.push_back("row " + std::to_string(row) + ": " + key + " of " +
                                     std::to_string(value.size()) + " bytes in " + block +
                                     (subBlock.empty() ? "" : " " + subBlock));
            continue;
        }
        reading.texts.push_back({block, subBlock, key, StrictDecode(value)});
    }
    return reading;
}

// The texts of the key taken in blocks of that keyword, in order.
inline std::vector<std::u16string> StrictTexts(const StrictReading& reading, const std::string& block,
                                               const std::string& key) {
    std::vector<std::u16string> texts;
    for (const StrictText& t : reading.texts)
        if (t.block == block && t.key == key) texts.push_back(t.text);
    return texts;
}

} // namespace gif_strict
