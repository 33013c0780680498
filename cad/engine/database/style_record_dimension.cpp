// Dimension style records: the stored stream (a 188-byte head, then only the used units of the
// prefix, suffix and tolerance texts, the text style and the two unit formats), the default
// record, and the clearances that the extension-line groups leave for the end symbols.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "cad/services/engine_services.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_record_stream.h"
#include "cad/engine/database/style_table.h"

using style_stream::Leggi;
using style_stream::Scrivi;

namespace {

constexpr int32_t kCapacitaTesti[4] = {kMaxTestoQuotaLungo, kMaxTestoQuotaLungo, kMaxTestoQuotaCorto,
                                       kMaxTestoQuotaCorto};
constexpr size_t kPosizioneTesti[4] = {offsetof(RecordStileQuota, SP), offsetof(RecordStileQuota, SS),
                                       offsetof(RecordStileQuota, S1), offsetof(RecordStileQuota, S2)};

// String ids of the default unit abbreviations: "m" for the linear unit (metres, ms 1.0) and
// "rad" for the angular unit (radians).
constexpr int32_t kIdSiglaMetri = 233;
constexpr int32_t kIdSiglaRadianti = 335;

// Reads a unit text of count units into its slot of capacity units.
bool LeggiTestoUnita(const uint8_t*& stream, const uint8_t* end, char16_t* slot, int32_t count,
                     int32_t capacity) {
    return count <= capacity && Leggi(stream, end, slot, 2 * count);
}

// Reads a unit-format head of headBytes bytes followed by its abbreviation and name, whose
// lengths are the head's last two bytes.
bool LeggiUnita(const uint8_t*& stream, const uint8_t* end, uint8_t* head, int32_t headBytes,
                char16_t* abbreviation, char16_t* name) {
    return Leggi(stream, end, head, headBytes) &&
           LeggiTestoUnita(stream, end, abbreviation, head[headBytes - 2], kMaxSiglaUnita) &&
           LeggiTestoUnita(stream, end, name, head[headBytes - 1], kMaxNomeUnita);
}

// Writes a unit-format head with its two texts; lengths beyond their slots are stored clamped.
void ScriviUnita(uint8_t*& stream, const uint8_t* head, int32_t headBytes, const char16_t* abbreviation,
                 const char16_t* name) {
    const int32_t na = std::min<int32_t>(head[headBytes - 2], kMaxSiglaUnita);
    const int32_t nu = std::min<int32_t>(head[headBytes - 1], kMaxNomeUnita);
    uint8_t* written = stream;
    Scrivi(stream, head, headBytes);
    written[headBytes - 2] = static_cast<uint8_t>(na);
    written[headBytes - 1] = static_cast<uint8_t>(nu);
    Scrivi(stream, abbreviation, 2 * na);
    Scrivi(stream, name, 2 * nu);
}

// Loads string id into text (at most capacity units); when the string table lacks it, the
// text the program ships with is used, so the default record never loses its abbreviation.
uint8_t SiglaUnita(int32_t id, const char16_t* fallback, char16_t* text, int32_t capacity) {
    int32_t n = CADLoadString(nullptr, id, text, capacity + 1);
    if (n <= 0) {
        n = 0;
        while (fallback[n] != 0 && n < capacity) {
            text[n] = fallback[n];
            ++n;
        }
    }
    return static_cast<uint8_t>(n);
}

} // namespace

int32_t LunghezzaStileQuota(const RecordStileQuota& record) {
    int32_t length = kTestaStileQuota;
    for (int i = 0; i < 4; ++i)
        length += 2 * std::min<int32_t>(record.NT[i], kCapacitaTesti[i]);
    length += LunghezzaStileTesto(record.ST);
    length += static_cast<int32_t>(sizeof(UnitaLineareQuota)) +
              2 * (std::min<int32_t>(record.UL.NA, kMaxSiglaUnita) +
                   std::min<int32_t>(record.UL.NU, kMaxNomeUnita));
    length += static_cast<int32_t>(sizeof(UnitaAngolareQuota)) +
              2 * (std::min<int32_t>(record.UA.NA, kMaxSiglaUnita) +
                   std::min<int32_t>(record.UA.NU, kMaxNomeUnita));
    return length;
}

int32_t EspandiStileQuota(const uint8_t*& stream, const uint8_t* end, RecordStileQuota& record) {
    const uint8_t* position = stream;
    // Built in a zeroed record: text space beyond each text's length stays zero.
    RecordStileQuota read{};
    auto* bytes = reinterpret_cast<uint8_t*>(&read);
    bool fits = Leggi(position, end, bytes, kTestaStileQuota);
    for (int i = 0; fits && i < 4; ++i) {
        fits = read.NT[i] <= kCapacitaTesti[i] &&
               Leggi(position, end, bytes + kPosizioneTesti[i], 2 * read.NT[i]);
    }
    fits = fits && EspandiStileTesto(position, end, read.ST) == kStileLetto;
    fits = fits && LeggiUnita(position, end, bytes + offsetof(RecordStileQuota, UL),
                              sizeof(UnitaLineareQuota), read.ULA, read.ULU);
    fits = fits && LeggiUnita(position, end, bytes + offsetof(RecordStileQuota, UA),
                              sizeof(UnitaAngolareQuota), read.UAA, read.UAU);
    if (!fits) {
        InitStileQuota(record);
        return kStileNonValido;
    }
    record = read;
    stream = position;
    return kStileLetto;
}

void ComprimiStileQuota(uint8_t*& stream, const RecordStileQuota& record) {
    const auto* source = reinterpret_cast<const uint8_t*>(&record);
    int32_t units[4];
    for (int i = 0; i < 4; ++i)
        units[i] = std::min<int32_t>(record.NT[i], kCapacitaTesti[i]);

    uint8_t* head = stream;
    Scrivi(stream, source, kTestaStileQuota);
    for (int i = 0; i < 4; ++i)
        head[offsetof(RecordStileQuota, NT) + i] = static_cast<uint8_t>(units[i]);
    for (int i = 0; i < 4; ++i)
        Scrivi(stream, source + kPosizioneTesti[i], 2 * units[i]);
    ComprimiStileTesto(stream, record.ST);
    ScriviUnita(stream, source + offsetof(RecordStileQuota, UL), sizeof(UnitaLineareQuota), record.ULA,
                record.ULU);
    ScriviUnita(stream, source + offsetof(RecordStileQuota, UA), sizeof(UnitaAngolareQuota), record.UAA,
                record.UAU);
}

void InitStileQuota(RecordStileQuota& record) {
    record = RecordStileQuota{};
    const int32_t red = RGBColore(255, 0, 0);
    const int32_t blue = RGBColore(0, 0, 255);
    record.dm = 1.0;
    record.TY = 10;
    record.MD = 1;

    static constexpr uint8_t kGruppi[3][3] = {{1, 0, 7}, {1, 3, 7}, {0, 3, 7}}; // M1, M2, ME
    for (int g = 0; g < 3; ++g) {
        GruppoLineeQuota& group = record.SG[g];
        group.M1 = kGruppi[g][0];
        group.M2 = kGruppi[g][1];
        group.ME = kGruppi[g][2];
        group.L2 = 100;
        group.L3 = 100;
        group.C1 = red;
        group.C2 = red;
    }
    for (SimboloQuota& symbol : record.MK) {
        symbol.TY = 4;
        symbol.MD = 6;
        symbol.D[0] = 100;
        symbol.D[1] = 40;
        symbol.D[2] = 80;
        symbol.D[3] = 10;
        symbol.C1 = blue;
        symbol.C2 = blue;
    }
    record.L1 = 7;
    record.L3 = 100;
    record.L4 = 100;
    record.L5 = 100;
    record.L8 = red;
    record.L9 = red;
    record.T2 = 1;
    record.T3 = 1;
    record.T4 = 15; // centred, origin 5
    record.T8 = 75;
    record.T9 = 100;
    record.Tb = 60;
    record.Tc = 100;
    record.Te = 60;
    record.Tf = 100;
    record.Th = 40;
    record.Ti = 100;
    record.Tk = RGBColore(128, 127, 0);
    record.Tl = record.Tk;
    InitStileTesto(record.ST);

    record.UL.ms = 1.0;
    record.UL.CU = 1;
    record.UL.FM = 1;
    record.UL.ND = 2;
    record.UL.NA = SiglaUnita(kIdSiglaMetri, u"m", record.ULA, kMaxSiglaUnita);

    record.UA.ms = 1.0;
    record.UA.CU = 1;
    record.UA.DS = 1;
    record.UA.ND = 4;
    record.UA.NA = SiglaUnita(kIdSiglaRadianti, u"rad", record.UAA, kMaxSiglaUnita);

    for (GruppoLineeQuota& group : record.SG)
        QuoteRiduzioni(group, record.MK);
}

void QuoteRiduzioni(GruppoLineeQuota& group, const SimboloQuota (&symbols)[2]) {
    uint8_t r[4] = {0, 0, 0, 0};
    auto grow = [&r](int index, int32_t value) {
        r[index] = static_cast<uint8_t>(std::max<int32_t>(r[index], value));
    };
    const uint8_t flags[2] = {group.M1, group.M2};
    for (int end = 0; end < 2; ++end) {
        const SimboloQuota& symbol = symbols[end];
        const bool drawn = (flags[end] & 1) != 0;
        const bool mirrored = (flags[end] & 2) != 0;
        // The symbol pushes the extension line back only when it asks to (MD bit value 2);
        // its direction follows whether it is drawn mirrored.
        int q = 0;
        if ((symbol.MD & 2) != 0 && drawn) q = mirrored ? -1 : 1;
        const bool side = (symbol.MD & 4) != 0 && drawn;
        switch (symbol.TY) {
        case 1:
        case 5:
            break;
        case 2:
        case 9:
            if (q == 1) grow(1, symbol.D[0]);
            if (q == -1) grow(0, symbol.D[0]);
            break;
        case 3:
        case 4:
            if (q == 1) grow(1, symbol.D[2]);
            if (q == -1) grow(0, symbol.D[2]);
            break;
        case 6:
            if (q != 0) {
                grow(0, symbol.D[0] / 2);
                grow(1, symbol.D[0] / 2);
            }
            if (side) {
                grow(2, symbol.D[0] / 2);
                grow(3, symbol.D[0] / 2);
            }
            break;
        case 7:
        case 8:
            if (q != 0) {
                grow(0, symbol.D[0] / 2);
                grow(1, symbol.D[0] / 2);
            }
            if (side) {
                grow(2, symbol.D[1] / 2);
                grow(3, symbol.D[1] / 2);
            }
            break;
        default:
            CADFatalError("QuoteRiduzioni");
            break;
        }
    }
    std::copy(std::begin(r), std::end(r), group.R);
}
