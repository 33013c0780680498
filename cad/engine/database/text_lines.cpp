/*
 * Converts between typed text and the two blocks that store it, and reads those blocks back as
 * line positions. RigheTesto locates both blocks in an object's variable part and passes them to
 * RigheBlocchiTesto, which walks the line table. BlocchiTesto writes the same layout, so a change
 * to one side needs the matching change to the other. No break characters are stored; the lengths
 * alone separate the lines.
 */
#include "cad/engine/database/text_lines.h"

#include <algorithm>
#include <cstring>

#include "cad/engine/database/byte_fields.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"

using byte_fields::ReadWord;

// For "ab" and "c" the table holds count 2, sizes 4 and 4, then records at bytes 12 and 16 with
// lengths 4 and 2. The result is {0, 2} and {4, 1}.
std::vector<RigaTesto> RigheBlocchiTesto(const uint8_t* characters, int32_t characterBytes,
                                         const uint8_t* table, int32_t tableBytes) {
    std::vector<RigaTesto> righe;
    const int64_t caratteri = characterBytes;
    const int64_t tabella = tableBytes;
    if (!table || caratteri < 0 || tabella < 4 || (caratteri > 0 && !characters)) return righe;
    // The count is cut to the sizes the table has room for, and a negative one gives no lines.
    const int64_t count = std::min<int64_t>(ReadWord(table), (tabella - 4) / 4);
    int64_t record = 4 + 4 * count; // the first line record, from the table's start
    int64_t inizio = 0;             // bytes of the characters of the lines before
    for (int64_t i = 0; i < count; ++i) {
        // Sizes come from the table and may be negative, so the position is checked at both ends.
        if (record < 0 || record + 2 > tabella) break;
        int16_t bytes;
        std::memcpy(&bytes, table + record, 2);
        const int64_t length = std::max<int64_t>(0, bytes);
        // With 6 character bytes, a second line starting at 4 that claims 10 bytes gets 2 of them,
        // one character. A start beyond the end gives 0.
        const int64_t readable = std::clamp<int64_t>(std::min(length, caratteri - inizio), 0, length);
        righe.push_back(
            {static_cast<int32_t>(std::min(inizio, caratteri)), static_cast<int32_t>(readable / 2)});
        inizio += length;
        record += ReadWord(table + 4 + 4 * i);
    }
    return righe;
}

std::vector<RigaTesto> RigheTesto(const OggettoEspanso& text) {
    if (text.tipo != kTipoTesto || !text.fissa || text.dimFissa <= kOffTestoTabella + 4 || !text.variabile)
        return {};
    const int64_t caratteri = ReadWord(text.fissa + kOffTestoCaratteri);
    const int64_t tabella = ReadWord(text.fissa + kOffTestoTabella);
    // Both values are not negative and their 64-bit sum fits the variable part, so the casts below
    // lose nothing.
    if (caratteri < 0 || tabella < 4 || caratteri + tabella > text.dimVariabile) return {};
    return RigheBlocchiTesto(text.variabile, static_cast<int32_t>(caratteri), text.variabile + caratteri,
                             static_cast<int32_t>(tabella));
}

void BlocchiTesto(const char16_t* text, int32_t length, std::vector<uint8_t>& characters,
                  std::vector<uint8_t>& table) {
    // The line record of a text: the line's byte length in 16 bits, kept at four bytes.
    constexpr int32_t kDimRecordRiga = 4;
    std::vector<char16_t> chars;
    // One line exists from the start, so empty or null text still gives one empty line, and "a\n"
    // gives two.
    std::vector<int32_t> lines{0};
    for (int32_t i = 0; text && i < length; ++i) {
        const char16_t ch = text[i];
        if (ch == u'\r') continue;
        if (ch == u'\n') {
            lines.push_back(0);
            continue;
        }
        chars.push_back(ch);
        lines.back() += 2;
    }
    const auto count = static_cast<int32_t>(lines.size());
    characters.resize(2 * chars.size());
    if (!chars.empty()) std::memcpy(characters.data(), chars.data(), characters.size());
    table.assign(static_cast<size_t>(4 + count * (4 + kDimRecordRiga)), 0);
    std::memcpy(table.data(), &count, 4);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t size = kDimRecordRiga;
        const auto bytes =
            static_cast<int16_t>(std::min(lines[static_cast<size_t>(i)], 2 * kMaxCaratteriRigaTesto));
        std::memcpy(table.data() + 4 + 4 * i, &size, 4);
        std::memcpy(table.data() + 4 + 4 * count + kDimRecordRiga * i, &bytes, 2);
    }
}

int32_t TestoNumeroRighe(const OggettoEspanso& text) {
    return static_cast<int32_t>(RigheTesto(text).size());
}
