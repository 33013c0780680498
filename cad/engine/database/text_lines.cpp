#include "cad/engine/database/text_lines.h"

#include <algorithm>
#include <cstring>

#include "cad/engine/database/byte_fields.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"

using byte_fields::ReadWord;

std::vector<RigaTesto> RigheTesto(const OggettoEspanso& text) {
    std::vector<RigaTesto> righe;
    if (text.tipo != kTipoTesto || !text.fissa || text.dimFissa <= kOffTestoTabella + 4 || !text.variabile)
        return righe;
    const int64_t caratteri = ReadWord(text.fissa + kOffTestoCaratteri);
    const int64_t tabella = ReadWord(text.fissa + kOffTestoTabella);
    if (caratteri < 0 || tabella < 4 || caratteri + tabella > text.dimVariabile) return righe;
    const uint8_t* table = text.variabile + caratteri;
    const int64_t count = std::min<int64_t>(ReadWord(table), (tabella - 4) / 4);
    int64_t record = 4 + 4 * count; // the first line record, from the table's start
    int64_t inizio = 0;             // bytes of the characters of the lines before
    for (int64_t i = 0; i < count; ++i) {
        if (record < 0 || record + 2 > tabella) break;
        int16_t bytes;
        std::memcpy(&bytes, table + record, 2);
        const int64_t length = std::max<int64_t>(0, bytes);
        const int64_t readable = std::clamp<int64_t>(std::min(length, caratteri - inizio), 0, length);
        righe.push_back(
            {static_cast<int32_t>(std::min(inizio, caratteri)), static_cast<int32_t>(readable / 2)});
        inizio += length;
        record += ReadWord(table + 4 + 4 * i);
    }
    return righe;
}

int32_t TestoNumeroRighe(const OggettoEspanso& text) {
    return static_cast<int32_t>(RigheTesto(text).size());
}
