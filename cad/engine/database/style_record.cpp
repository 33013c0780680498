// Style records: the dispatch by kind between the working and the stored form, the colour, line,
// text and point streams (whose stored form is their working form) and the colour value.
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"

#include <algorithm>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/style_record_stream.h"

namespace style_stream {

bool Leggi(const uint8_t*& stream, const uint8_t* end, void* target, int32_t bytes) {
    if (bytes < 0 || end - stream < bytes) return false;
    std::memcpy(target, stream, static_cast<size_t>(bytes));
    stream += bytes;
    return true;
}

void Scrivi(uint8_t*& stream, const void* source, int32_t bytes) {
    // memmove: in-place compression moves blocks over the bytes they came from.
    std::memmove(stream, source, static_cast<size_t>(bytes));
    stream += bytes;
}

} // namespace style_stream

using style_stream::Leggi;
using style_stream::ScratchStile;
using style_stream::Scrivi;

int32_t DimensioneStileEspanso(int32_t kind) {
    switch (kind) {
    case kStileColore:
        return kDimStileColore;
    case kStileLinea:
        return kDimStileLinea;
    case kStileTesto:
        return kDimStileTesto;
    case kStileQuota:
        return kDimStileQuota;
    case kStileCampitura:
        return kDimStileTratteggio;
    case kStilePunto:
        return kDimStilePunto;
    default:
        return 0;
    }
}

int32_t RGBColore(int32_t red, int32_t green, int32_t blue) {
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

// ---- colour, line, point: fixed records -------------------------------------------------------

int32_t EspandiStileColore(const uint8_t*& stream, const uint8_t* end, RecordStileColore& record) {
    if (Leggi(stream, end, &record, kDimStileColore)) return kStileLetto;
    record = RecordStileColore{};
    return kStileNonValido;
}

void ComprimiStileColore(uint8_t*& stream, const RecordStileColore& record) {
    Scrivi(stream, &record, kDimStileColore);
}

int32_t EspandiStileLinea(const uint8_t*& stream, const uint8_t* end, RecordStileLinea& record) {
    if (Leggi(stream, end, &record, kDimStileLinea)) return kStileLetto;
    InitStileLinea(record);
    return kStileNonValido;
}

void ComprimiStileLinea(uint8_t*& stream, const RecordStileLinea& record) {
    Scrivi(stream, &record, kDimStileLinea);
}

int32_t EspandiStilePunto(const uint8_t*& stream, const uint8_t* end, RecordStilePunto& record) {
    if (Leggi(stream, end, &record, kDimStilePunto)) return kStileLetto;
    InitStilePunto(record);
    return kStileNonValido;
}

void ComprimiStilePunto(uint8_t*& stream, const RecordStilePunto& record) {
    Scrivi(stream, &record, kDimStilePunto);
}

void InitStileLinea(RecordStileLinea& record) {
    record = RecordStileLinea{};
    record.TY = 1;
    record.lc = 1.0;
}

void InitStilePunto(RecordStilePunto& record) {
    record = RecordStilePunto{};
    record.dm = 1.0;
    record.TY = 2;
    record.MD = 1;
    record.F1 = 50;
    record.F2 = 100;
    record.F3 = 150;
}

// ---- text -------------------------------------------------------------------------------------

namespace {

// The font name length that a stored text style carries: a length outside the name slot cannot
// have come from a working record, so it is stored clamped (a negative one as empty).
int32_t UnitaNomeFont(const RecordStileTesto& record) {
    return std::clamp<int32_t>(record.NN, 0, kMaxNomeFont);
}

} // namespace

int32_t LunghezzaStileTesto(const RecordStileTesto& record) {
    return kTestaStileTesto + 2 * UnitaNomeFont(record);
}

int32_t EspandiStileTesto(const uint8_t*& stream, const uint8_t* end, RecordStileTesto& record) {
    const uint8_t* position = stream;
    RecordStileTesto read{};
    if (Leggi(position, end, &read, kTestaStileTesto) && read.NN >= 0 && read.NN <= kMaxNomeFont &&
        Leggi(position, end, read.NF, 2 * read.NN)) {
        record = read;
        stream = position;
        return kStileLetto;
    }
    InitStileTesto(record);
    return kStileNonValido;
}

void ComprimiStileTesto(uint8_t*& stream, const RecordStileTesto& record) {
    const int32_t units = UnitaNomeFont(record);
    const uint8_t* source = reinterpret_cast<const uint8_t*>(&record);
    uint8_t* head = stream;
    Scrivi(stream, source, kTestaStileTesto);
    head[offsetof(RecordStileTesto, NN)] = static_cast<uint8_t>(units);
    Scrivi(stream, source + offsetof(RecordStileTesto, NF), 2 * units);
}

void InitStileTesto(RecordStileTesto& record) {
    static constexpr char16_t kFont[] = u"Times New Roman";
    record = RecordStileTesto{};
    record.MD = 3;
    record.NN = static_cast<int8_t>(std::size(kFont) - 1);
    record.hc = 1.0;
    record.BC = 100;
    record.PB = 100;
    std::memcpy(record.NF, kFont, sizeof kFont - sizeof(char16_t));
}

// ---- by kind ----------------------------------------------------------------------------------

int32_t EspandiStile(uint8_t* record, int32_t kind) {
    const int32_t size = DimensioneStileEspanso(kind);
    if (size == 0) {
        CADFatalError("EspandiStile");
        return kStileNonValido;
    }
    const uint8_t* stream = record;
    const uint8_t* end = record + size;
    ScratchStile scratch;
    int32_t result = kStileLetto;
    switch (kind) {
    case kStileTesto: {
        // Same bytes in both forms, but a name length outside its slot would send every reader
        // of the record past its end.
        const int8_t units = static_cast<int8_t>(record[offsetof(RecordStileTesto, NN)]);
        if (units >= 0 && units <= kMaxNomeFont) return kStileLetto;
        InitStileTesto(scratch.testo);
        result = kStileNonValido;
        break;
    }
    case kStileQuota:
        result = EspandiStileQuota(stream, end, scratch.quota);
        break;
    case kStileCampitura:
        result = EspandiStileTratteggio(stream, end, scratch.tratteggio);
        break;
    default:
        // Colour, line and point: the stored form is the working form.
        return kStileLetto;
    }
    std::memcpy(record, scratch.byte, static_cast<size_t>(size));
    return result;
}

void ComprimiStile(uint8_t* record, int32_t& length, int32_t kind) {
    const int32_t size = DimensioneStileEspanso(kind);
    if (size == 0) {
        length = 0;
        CADFatalError("ComprimiStile");
        return;
    }
    // The writers are safe in place, but reading the caller's bytes through a record type is
    // done on a typed copy.
    ScratchStile scratch;
    std::memcpy(scratch.byte, record, static_cast<size_t>(size));
    uint8_t* stream = record;
    switch (kind) {
    case kStileColore:
        ComprimiStileColore(stream, scratch.colore);
        break;
    case kStileLinea:
        ComprimiStileLinea(stream, scratch.linea);
        break;
    case kStileTesto:
        ComprimiStileTesto(stream, scratch.testo);
        break;
    case kStileQuota:
        ComprimiStileQuota(stream, scratch.quota);
        break;
    case kStileCampitura:
        ComprimiStileTratteggio(stream, scratch.tratteggio);
        break;
    case kStilePunto:
        ComprimiStilePunto(stream, scratch.punto);
        break;
    }
    length = static_cast<int32_t>(stream - record);
}
