// Fill (hatch) style records: the stored stream keeps the 16-byte head and, for each family of
// the mask in ascending order, its first 64 bytes and only the dash values it uses.
#include <algorithm>
#include <cstring>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_record_stream.h"
#include "cad/engine/database/style_table.h"

using style_stream::Leggi;
using style_stream::Scrivi;

namespace {

bool FamigliaUsata(const RecordStileTratteggio& record, int32_t k) {
    return ((record.maschera >> k) & 1u) != 0;
}

// The dash values a family stores: NC clamped to the slot (a negative count as none).
int32_t TrattiFamiglia(const FamigliaTratteggio& family) {
    return std::clamp<int32_t>(family.NC, 0, kMaxTrattiFamiglia);
}

} // namespace

int32_t LunghezzaStileTratteggio(const RecordStileTratteggio& record) {
    int32_t length = kTestaStileTratteggio;
    for (int32_t k = 0; k < kFamiglieTratteggio; ++k) {
        if (FamigliaUsata(record, k)) length += kTestaFamigliaTratteggio + 8 * TrattiFamiglia(record.LF[k]);
    }
    return length;
}

int32_t EspandiStileTratteggio(const uint8_t*& stream, const uint8_t* end, RecordStileTratteggio& record) {
    const uint8_t* position = stream;
    RecordStileTratteggio read{};
    bool fits = Leggi(position, end, &read, kTestaStileTratteggio);
    for (int32_t k = 0; fits && k < kFamiglieTratteggio; ++k) {
        FamigliaTratteggio& family = read.LF[k];
        // Families not in the mask come back as default families.
        InitFamigliaTratteggio(family);
        if (!FamigliaUsata(read, k)) continue;
        fits = Leggi(position, end, &family, kTestaFamigliaTratteggio) && family.NC >= 0 &&
               family.NC <= kMaxTrattiFamiglia && Leggi(position, end, family.c, 8 * family.NC);
    }
    if (!fits) {
        InitStileTratteggio(record);
        return kStileNonValido;
    }
    record = read;
    stream = position;
    return kStileLetto;
}

void ComprimiStileTratteggio(uint8_t*& stream, const RecordStileTratteggio& record) {
    const auto* source = reinterpret_cast<const uint8_t*>(&record);
    const uint32_t mask = record.maschera;
    Scrivi(stream, source, kTestaStileTratteggio);
    for (int32_t k = 0; k < kFamiglieTratteggio; ++k) {
        if (((mask >> k) & 1u) == 0) continue;
        const uint8_t* family = source + offsetof(RecordStileTratteggio, LF) + sizeof(FamigliaTratteggio) * k;
        const int32_t dashes = TrattiFamiglia(record.LF[k]);
        uint8_t* written = stream;
        Scrivi(stream, family, kTestaFamigliaTratteggio);
        written[offsetof(FamigliaTratteggio, NC)] = static_cast<uint8_t>(dashes);
        Scrivi(stream, family + offsetof(FamigliaTratteggio, c), 8 * dashes);
    }
}

void InitFamigliaTratteggio(FamigliaTratteggio& family) {
    family = FamigliaTratteggio{};
    family.TY = 1;
    family.MD = 9;
    family.NI = 1;
    family.NL = 1;
    family.fc = 1.0;
    family.py = 1.0;
}

void InitStileTratteggio(RecordStileTratteggio& record) {
    record = RecordStileTratteggio{};
    record.dm = 1.0;
    record.MD = 1;
    record.maschera = 1;
    for (FamigliaTratteggio& family : record.LF)
        InitFamigliaTratteggio(family);
}
