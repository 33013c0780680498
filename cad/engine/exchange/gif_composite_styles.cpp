// STYLE blocks, reference rows and inline sub-blocks of the two composite style kinds: dimension
// styles with their extension-line, mark, text and unit parts, and fill styles with their line
// families. Every key of a record or part is described once in a field table that both the
// reader and the writer walk, so a key is read with the same width and test it is written with.
#include <cmath>
#include <cstring>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/exchange/gif_context.h"
#include "cad/engine/exchange/gif_rows.h"
#include "cad/engine/exchange/gif_styles.h"

namespace {

// The kind fixes how a row is parsed, how lo and hi are understood and how many bytes are stored:
// eight for Reale, four for Colore and Intero, one for Byte, Bits and Posizione. A new kind needs
// a case in both LeggiCampo and ScriviCampi; their default branches treat it as a bad value and as
// a single byte.
enum class Tipo : uint8_t {
    Reale,      // real64; lo 0 any, 1 not below 0, 2 above 0
    Byte,       // byte in lo..hi (a signed range for the signed bytes)
    Bits,       // byte, only the bits of hi stored
    Colore,     // int32, high byte cleared
    Intero,     // int32 in lo..hi
    Posizione,  // byte: 1..9, 11..19 or 21..29
    Testo,      // fixed UTF-16 text of hi units at offset, its length in the byte at lo
};

// One key of a record or part. The offset counts from the base address given to the reader or
// writer, not always from the start of a whole style record. The key is two characters and a
// terminating zero.
struct Campo {
    char key[3];
    Tipo tipo;
    int16_t offset;
    int32_t lo;
    int32_t hi;
};

// Codes placed in lo of a Reale row. They select a test and are not limits themselves: kPositivo
// is 2 but accepts 0.5.
constexpr int32_t kQualsiasi = 0, kNonNegativo = 1, kPositivo = 2;

// Offsets are narrowed to 16 bits to fit Campo, so a described field must start below byte 32768
// of its record. The macro is undefined again after the last table.
#define OFF(type, field) static_cast<int16_t>(offsetof(type, field))

// The head of a dimension style, in the writer's order.
constexpr Campo kCampiQuota[] = {
    {"dm", Tipo::Reale, OFF(RecordStileQuota, dm), kPositivo, 0},
    {"TY", Tipo::Bits, OFF(RecordStileQuota, TY), 0, 0xFF},
    {"MD", Tipo::Bits, OFF(RecordStileQuota, MD), 0, 0x01},
    {"L1", Tipo::Bits, OFF(RecordStileQuota, L1), 0, 0x07},
    {"L2", Tipo::Byte, OFF(RecordStileQuota, L2), 0, 250},
    {"L3", Tipo::Byte, OFF(RecordStileQuota, L3), 0, 250},
    {"L4", Tipo::Byte, OFF(RecordStileQuota, L4), 0, 250},
    {"L5", Tipo::Byte, OFF(RecordStileQuota, L5), -125, 125},
    {"L6", Tipo::Bits, OFF(RecordStileQuota, L6), 0, 0x07},
    {"L7", Tipo::Byte, OFF(RecordStileQuota, L7), 0, 3},
    {"L8", Tipo::Colore, OFF(RecordStileQuota, L8), 0, 0},
    {"L9", Tipo::Colore, OFF(RecordStileQuota, L9), 0, 0},
    {"T1", Tipo::Bits, OFF(RecordStileQuota, T1), 0, 0x0F},
    {"T2", Tipo::Bits, OFF(RecordStileQuota, T2), 0, 0x03},
    {"T3", Tipo::Bits, OFF(RecordStileQuota, T3), 0, 0x07},
    {"T4", Tipo::Posizione, OFF(RecordStileQuota, T4), 0, 0},
    {"T5", Tipo::Bits, OFF(RecordStileQuota, T5), 0, 0x07},
    {"T6", Tipo::Byte, OFF(RecordStileQuota, T6), -125, 125},
    {"T7", Tipo::Byte, OFF(RecordStileQuota, T7), -125, 125},
    {"T8", Tipo::Byte, OFF(RecordStileQuota, T8), 0, 250},
    {"T9", Tipo::Byte, OFF(RecordStileQuota, T9), 1, 250},
    {"Ta", Tipo::Byte, OFF(RecordStileQuota, Ta), -128, 127},
    {"Tb", Tipo::Byte, OFF(RecordStileQuota, Tb), 0, 250},
    {"Tc", Tipo::Byte, OFF(RecordStileQuota, Tc), 1, 250},
    {"Td", Tipo::Byte, OFF(RecordStileQuota, Td), -128, 127},
    {"Te", Tipo::Byte, OFF(RecordStileQuota, Te), 0, 250},
    {"Tf", Tipo::Byte, OFF(RecordStileQuota, Tf), 1, 250},
    {"Tg", Tipo::Byte, OFF(RecordStileQuota, Tg), -128, 127},
    {"Th", Tipo::Byte, OFF(RecordStileQuota, Th), 0, 250},
    {"Ti", Tipo::Byte, OFF(RecordStileQuota, Ti), 1, 250},
    {"Tj", Tipo::Byte, OFF(RecordStileQuota, Tj), -128, 127},
    {"Tk", Tipo::Colore, OFF(RecordStileQuota, Tk), 0, 0},
    {"Tl", Tipo::Colore, OFF(RecordStileQuota, Tl), 0, 0},
    {"Tm", Tipo::Reale, OFF(RecordStileQuota, Tm), kNonNegativo, 0},
    {"Tn", Tipo::Reale, OFF(RecordStileQuota, Tn), kQualsiasi, 0},
    {"To", Tipo::Reale, OFF(RecordStileQuota, To), kQualsiasi, 0},
    {"SP", Tipo::Testo, OFF(RecordStileQuota, SP), OFF(RecordStileQuota, NT) + 0, kMaxTestoQuotaLungo},
    {"SS", Tipo::Testo, OFF(RecordStileQuota, SS), OFF(RecordStileQuota, NT) + 1, kMaxTestoQuotaLungo},
    {"S1", Tipo::Testo, OFF(RecordStileQuota, S1), OFF(RecordStileQuota, NT) + 2, kMaxTestoQuotaCorto},
    {"S2", Tipo::Testo, OFF(RecordStileQuota, S2), OFF(RecordStileQuota, NT) + 3, kMaxTestoQuotaCorto},
};

// R1 to R4 are neighbouring bytes of one array, hence the offsets R + 0 to R + 3. HK is not listed
// because LeggiParte takes it before looking in the table.
constexpr Campo kCampiSG[] = {
    {"M1", Tipo::Bits, OFF(GruppoLineeQuota, M1), 0, 0x03}, {"M2", Tipo::Bits, OFF(GruppoLineeQuota, M2), 0, 0x03},
    {"ME", Tipo::Bits, OFF(GruppoLineeQuota, ME), 0, 0x07}, {"L1", Tipo::Byte, OFF(GruppoLineeQuota, L1), 0, 250},
    {"L2", Tipo::Byte, OFF(GruppoLineeQuota, L2), 0, 250},  {"L3", Tipo::Byte, OFF(GruppoLineeQuota, L3), 0, 250},
    {"L4", Tipo::Byte, OFF(GruppoLineeQuota, L4), -125, 125}, {"C1", Tipo::Colore, OFF(GruppoLineeQuota, C1), 0, 0},
    {"C2", Tipo::Colore, OFF(GruppoLineeQuota, C2), 0, 0},  {"R1", Tipo::Byte, OFF(GruppoLineeQuota, R) + 0, 0, 250},
    {"R2", Tipo::Byte, OFF(GruppoLineeQuota, R) + 1, 0, 250}, {"R3", Tipo::Byte, OFF(GruppoLineeQuota, R) + 2, 0, 250},
    {"R4", Tipo::Byte, OFF(GruppoLineeQuota, R) + 3, 0, 250},
};

// TY starts at 1, so a zero TY in a part just read means that its row was missing; LeggiParteQuota
// relies on this.
constexpr Campo kCampiMK[] = {
    {"TY", Tipo::Byte, OFF(SimboloQuota, TY), 1, 9},         {"MD", Tipo::Bits, OFF(SimboloQuota, MD), 0, 0x07},
    {"SP", Tipo::Byte, OFF(SimboloQuota, SP), 0, 250},       {"D1", Tipo::Byte, OFF(SimboloQuota, D) + 0, 0, 250},
    {"D2", Tipo::Byte, OFF(SimboloQuota, D) + 1, 0, 250},    {"D3", Tipo::Byte, OFF(SimboloQuota, D) + 2, 0, 250},
    {"D4", Tipo::Byte, OFF(SimboloQuota, D) + 3, 0, 250},    {"C1", Tipo::Colore, OFF(SimboloQuota, C1), 0, 0},
    {"C2", Tipo::Colore, OFF(SimboloQuota, C2), 0, 0},       {"HB", Tipo::Intero, OFF(SimboloQuota, HB), 0, INT32_MAX},
};

// A unit part is its head and the two texts after it in the dimension record.
constexpr int16_t kUL = OFF(RecordStileQuota, UL);
constexpr int16_t kUA = OFF(RecordStileQuota, UA);
// The base for this table is the unit head. The texts lie outside that head, so their offsets are
// taken from the dimension record and reduced by kUL, while their length bytes are inside it.
constexpr Campo kCampiUL[] = {
    {"ms", Tipo::Reale, OFF(UnitaLineareQuota, ms), kPositivo, 0},
    {"CU", Tipo::Byte, OFF(UnitaLineareQuota, CU), 1, 5},
    {"FM", Tipo::Byte, OFF(UnitaLineareQuota, FM), 1, 3},
    {"ND", Tipo::Byte, OFF(UnitaLineareQuota, ND), 0, 8},
    {"MD", Tipo::Bits, OFF(UnitaLineareQuota, MD), 0, 0x01},
    {"NA", Tipo::Testo, OFF(RecordStileQuota, ULA) - kUL, OFF(UnitaLineareQuota, NA), kMaxSiglaUnita},
    {"NU", Tipo::Testo, OFF(RecordStileQuota, ULU) - kUL, OFF(UnitaLineareQuota, NU), kMaxNomeUnita},
};
// Built like the linear table, with kUA as the base. CU and DS cannot be read as zero, which lets
// the caller detect that they are missing.
constexpr Campo kCampiUA[] = {
    {"ms", Tipo::Reale, OFF(UnitaAngolareQuota, ms), kPositivo, 0},
    {"a0", Tipo::Reale, OFF(UnitaAngolareQuota, a0), kQualsiasi, 0},
    {"CU", Tipo::Byte, OFF(UnitaAngolareQuota, CU), 1, 4},
    {"DS", Tipo::Byte, OFF(UnitaAngolareQuota, DS), 1, 5},
    {"ND", Tipo::Byte, OFF(UnitaAngolareQuota, ND), 0, 8},
    {"MD", Tipo::Bits, OFF(UnitaAngolareQuota, MD), 0, 0x03},
    {"AL", Tipo::Byte, OFF(UnitaAngolareQuota, AL), 0, 2},
    {"NA", Tipo::Testo, OFF(RecordStileQuota, UAA) - kUA, OFF(UnitaAngolareQuota, NA), kMaxSiglaUnita},
    {"NU", Tipo::Testo, OFF(RecordStileQuota, UAU) - kUA, OFF(UnitaAngolareQuota, NU), kMaxNomeUnita},
};
// The linear part spans everything from UL up to UA, so its two texts must stay between those two
// fields. Moving them elsewhere would put their offsets outside the temporary buffer of this size.
constexpr int32_t kDimUL = OFF(RecordStileQuota, UA) - kUL;
// The angular part runs to the end of the dimension record. A field added after its texts would
// fall inside this span and be overwritten whenever a UA part is read.
constexpr int32_t kDimUA = kDimStileQuota - kUA;

constexpr Campo kCampiRiempimento[] = {
    {"dm", Tipo::Reale, OFF(RecordStileTratteggio, dm), kPositivo, 0},
    {"MD", Tipo::Bits, OFF(RecordStileTratteggio, MD), 0, 0x01},
};

// The six c values are doubles in one array, so their offsets go up in steps of 8: c3 is at c +
// 16. TY, NI, NL and fc have ranges without zero, so a zero after reading marks a missing row.
constexpr Campo kCampiFamiglia[] = {
    {"TY", Tipo::Byte, OFF(FamigliaTratteggio, TY), 1, 2},   {"MD", Tipo::Bits, OFF(FamigliaTratteggio, MD), 0, 0x0F},
    {"LC", Tipo::Byte, OFF(FamigliaTratteggio, LC), 0, 3},   {"LJ", Tipo::Byte, OFF(FamigliaTratteggio, LJ), 0, 3},
    {"NI", Tipo::Byte, OFF(FamigliaTratteggio, NI), 1, 10},  {"NL", Tipo::Byte, OFF(FamigliaTratteggio, NL), 1, 10},
    {"NC", Tipo::Byte, OFF(FamigliaTratteggio, NC), 0, 6},   {"fs", Tipo::Reale, OFF(FamigliaTratteggio, fs), kNonNegativo, 0},
    {"fc", Tipo::Reale, OFF(FamigliaTratteggio, fc), kPositivo, 0},
    {"tx", Tipo::Reale, OFF(FamigliaTratteggio, tx), kQualsiasi, 0},
    {"ty", Tipo::Reale, OFF(FamigliaTratteggio, ty), kQualsiasi, 0},
    {"px", Tipo::Reale, OFF(FamigliaTratteggio, px), kQualsiasi, 0},
    {"py", Tipo::Reale, OFF(FamigliaTratteggio, py), kQualsiasi, 0},
    {"xy", Tipo::Reale, OFF(FamigliaTratteggio, xy), kQualsiasi, 0},
    {"c1", Tipo::Reale, OFF(FamigliaTratteggio, c) + 0, kQualsiasi, 0},
    {"c2", Tipo::Reale, OFF(FamigliaTratteggio, c) + 8, kQualsiasi, 0},
    {"c3", Tipo::Reale, OFF(FamigliaTratteggio, c) + 16, kQualsiasi, 0},
    {"c4", Tipo::Reale, OFF(FamigliaTratteggio, c) + 24, kQualsiasi, 0},
    {"c5", Tipo::Reale, OFF(FamigliaTratteggio, c) + 32, kQualsiasi, 0},
    {"c6", Tipo::Reale, OFF(FamigliaTratteggio, c) + 40, kQualsiasi, 0},
};

#undef OFF

// Takes the row count from the array type, so the count passed with a table follows when rows are
// added to it.
template <size_t N>
constexpr int32_t Conta(const Campo (&)[N]) {
    return static_cast<int32_t>(N);
}

// Reads the current key row into base when the table holds its key: 1 read, 0 not in the table,
// -1 a bad value.
int32_t LeggiCampo(const ContestoGIF& c, int32_t n, const Campo* table, int32_t count, uint8_t* base) {
    // The first row with a matching key decides the result. Real and text rows are finished in the
    // first switch; the other kinds leave it to share a single integer parse.
    for (int32_t i = 0; i < count; ++i) {
        const Campo& f = table[i];
        if (!ChiaveGIF(c, n, f.key)) continue;
        uint8_t* at = base + f.offset;
        int32_t v = 0;
        switch (f.tipo) {
        case Tipo::Reale: {
            double r = 0.0;
            if (!LeggiRealeGIF(c, n, r)) return -1;
            // The positive test is written as a negation so that a NaN, for which every comparison
            // is false, is refused as well.
            if ((f.lo == kNonNegativo && r < 0.0) || (f.lo == kPositivo && !(r > 0.0))) return -1;
            // Copied bytewise because a packed record may hold the double at an unaligned address.
            std::memcpy(at, &r, sizeof r);
            return 1;
        }
        case Tipo::Testo: {
            // The text starts after the two key characters and one more, so a row of 10 characters
            // leaves 7. The call then changes length to what is stored in the byte at lo.
            int32_t length = n - 3;
            int32_t code = 1;
            TakeFixedTextGIF(c.Riga() + 3, length, reinterpret_cast<char16_t*>(at), f.hi, 0, code);
            if (code != 0) return -1;
            base[f.lo] = static_cast<uint8_t>(length);
            return 1;
        }
        default:
            break;
        }
        if (!LeggiInteroGIF(c, n, v)) return -1;
        switch (f.tipo) {
        // Out-of-range values are refused, not clamped. A negative value is stored as its low
        // byte: -5 becomes 251, and ScriviCampi turns it back because lo is negative.
        case Tipo::Byte:
            if (v < f.lo || v > f.hi) return -1;
            *at = static_cast<uint8_t>(v);
            return 1;
        // Unknown bits are dropped without refusing the row: 13 under a mask of 0x07 is stored as
        // 5.
        case Tipo::Bits:
            *at = static_cast<uint8_t>(v & f.hi);
            return 1;
        case Tipo::Posizione:
            // Excluding multiples of ten leaves the three groups of nine: 14 passes, while 10, 20
            // and 30 are refused. Zero is refused too, so it can mark a missing key.
            if (v < 1 || v > 29 || v % 10 == 0) return -1;
            *at = static_cast<uint8_t>(v);
            return 1;
        case Tipo::Colore:
            v &= 0xFFFFFF;
            std::memcpy(at, &v, sizeof v);
            return 1;
        case Tipo::Intero:
            if (v < f.lo || v > f.hi) return -1;
            std::memcpy(at, &v, sizeof v);
            return 1;
        default:
            return -1;
        }
    }
    // No table row has the key. The callers in this file accept only 1, so for them an unknown key
    // ends the style just as a bad value does.
    return 0;
}

// Writes the rows of a table from base, in its order; signed byte ranges are written signed.
void ScriviCampi(ContestoGIF& c, const Campo* table, int32_t count, const uint8_t* base) {
    // Walks the same table as LeggiCampo with the same base, so offsets, widths and signs agree
    // between writing and reading. Every row of the table is written, zero values included.
    for (int32_t i = 0; i < count; ++i) {
        const Campo& f = table[i];
        const uint8_t* at = base + f.offset;
        switch (f.tipo) {
        case Tipo::Reale: {
            double r = 0.0;
            std::memcpy(&r, at, sizeof r);
            SaveGIFReal(c, f.key, r);
            break;
        }
        case Tipo::Testo:
            // The reader takes at most hi bytes: the escapes of the text count in them.
            SaveGIFUText(c, f.key, reinterpret_cast<const char16_t*>(at), std::min<int32_t>(base[f.lo], f.hi),
                         f.hi);
            break;
        case Tipo::Colore:
        case Tipo::Intero: {
            int32_t v = 0;
            std::memcpy(&v, at, sizeof v);
            SaveGIFInt(c, f.key, v);
            break;
        }
        default:
            // The sign of lo decides how the byte is shown. Fields with a range up to 250 must
            // stay unsigned, as 250 taken as a signed byte would be written as -6.
            SaveGIFInt(c, f.key, f.lo < 0 ? static_cast<int32_t>(static_cast<int8_t>(*at)) : *at);
            break;
        }
    }
}

// Reads the rows of a part up to its ">>" into part: its HK (kept in hk, -1 when absent) and the
// keys of its table. False on anything else or the end of the block.
bool LeggiParte(ContestoGIF& c, const Campo* table, int32_t count, uint8_t* part, int32_t& hk, bool takesHK) {
    // Set before any row is read, so a part without HK fails the range test its caller makes on
    // hk.
    hk = -1;
    for (;;) {
        const int32_t n = TakeRowGIF(c);
        if (n == 0) return false;
        // The closing row is tested before nuovoRecord and before the keys, and it is the only way
        // to return true.
        if (RigaUgualeGIF(c, n, ">>")) return true;
        if (c.nuovoRecord) return false;
        // For a part that takes no number, HK falls through to the table and is refused there like
        // any other unknown key.
        if (takesHK && ChiaveGIF(c, n, "HK")) {
            if (!LeggiInteroGIF(c, n, hk)) return false;
            continue;
        }
        if (LeggiCampo(c, n, table, count, part) != 1) return false;
    }
}

// One part of a dimension style after its "<<" row. used: bits of the parts already read.
bool LeggiParteQuota(ContestoGIF& c, RecordStileQuota& r, uint32_t& used) {
    // The first row names the part, and the rest up to ">>" is read by the branch for it. Apart
    // from the text style, a part is filled in a zeroed local and copied into r only once it has
    // passed its checks. A second copy of the same part is refused through used.
    const int32_t n = TakeRowGIF(c);
    if (n < 2) return false;
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    int32_t hk = -1;
    if (ChiaveGIF(c, n, "SG")) {
        GruppoLineeQuota part{};
        if (!LeggiParte(c, kCampiSG, Conta(kCampiSG), reinterpret_cast<uint8_t*>(&part), hk, true)) return false;
        // The range is tested before the shift, so a missing HK of -1 never reaches it. Groups 1
        // to 3 use bits 1 to 3: HK 2 tests and sets the value 4.
        if (hk < 1 || hk > 3 || (used & (1u << hk))) return false;
        used |= 1u << hk;
        r.SG[hk - 1] = part;
        return true;
    }
    if (ChiaveGIF(c, n, "MK")) {
        SimboloQuota part{};
        if (!LeggiParte(c, kCampiMK, Conta(kCampiMK), reinterpret_cast<uint8_t*>(&part), hk, true)) return false;
        // Marks take the bits after the line groups: HK 1 and 2 become bits 4 and 5, so they
        // cannot clash with a group of the same number.
        if (part.TY == 0 || hk < 1 || hk > 2 || (used & (1u << (hk + 3)))) return false;
        used |= 1u << (hk + 3);
        r.MK[hk - 1] = part;
        return true;
    }
    // Single parts take the next free bits, 6 to 8. A new kind of part needs a bit of its own
    // above these.
    constexpr uint32_t kST = 1u << 6, kULBit = 1u << 7, kUABit = 1u << 8;
    if (ChiaveGIF(c, n, "ST")) {
        if (used & kST) return false;
        used |= kST;
        // The text style is read straight into r.ST, and its outcome comes back through result,
        // which starts as a failure.
        int32_t result = 1;
        ImportaGIF_SubStileTesto(c, r.ST, nullptr, result, 1);
        return result == 0;
    }
    if (ChiaveGIF(c, n, "UL")) {
        if (used & kULBit) return false;
        used |= kULBit;
        // The buffer holds the unit head and both texts after it, matching the base and the
        // offsets of kCampiUL.
        uint8_t part[kDimUL] = {};
        if (!LeggiParte(c, kCampiUL, Conta(kCampiUL), part, hk, false)) return false;
        const auto* head = reinterpret_cast<const UnitaLineareQuota*>(part);
        // The table refuses zero for these three, so a zero here shows that the row was absent.
        // The other keys of the part may be left out and then stay zero.
        if (!(head->ms > 0.0) || head->CU == 0 || head->FM == 0) return false;
        // Copies the head and the texts in one block to the place they have in the dimension
        // record.
        std::memcpy(bytes + kUL, part, sizeof part);
        return true;
    }
    if (ChiaveGIF(c, n, "UA")) {
        if (used & kUABit) return false;
        used |= kUABit;
        uint8_t part[kDimUA] = {};
        if (!LeggiParte(c, kCampiUA, Conta(kCampiUA), part, hk, false)) return false;
        // The same test for missing rows as in the linear part, with DS required here in place of
        // FM.
        const auto* head = reinterpret_cast<const UnitaAngolareQuota*>(part);
        if (!(head->ms > 0.0) || head->CU == 0 || head->DS == 0) return false;
        std::memcpy(bytes + kUA, part, sizeof part);
        return true;
    }
    return false;
}

// The row loop shared by both kinds: common keys at depth 0, the head keys, "<<" parts and the
// end (">>" at depth 1, the block's end at depth 0). True when the style ended where it may.
template <class Parte>
bool LeggiComposto(ContestoGIF& c, const Campo* table, int32_t count, uint8_t* record, char16_t* name,
                   int32_t depth, Parte parte) {
    for (;;) {
        const int32_t n = TakeRowGIF(c);
        // Depth 0 is a style block of its own, which ends when its rows run out; depth 1 is an
        // inline sub-block, for which that end comes too early because its ">>" is still due.
        if (n == 0) return depth == 0;
        if (RigaUgualeGIF(c, n, ">>")) return depth == 1;
        if (RigaUgualeGIF(c, n, "<<")) {
            // The callback consumes the rows of the part up to its own ">>", so a ">>" seen by
            // this loop always belongs to the style itself.
            if (!parte()) return false;
            continue;
        }
        if (c.nuovoRecord) return false;
        // Name and other common keys are looked for only in a style block of its own. In an inline
        // sub-block such a key goes to the table, and is refused if the table does not have it.
        if (depth == 0) {
            const int32_t common = ChiaviComuniStileGIF(c, n, name);
            if (common < 0) return false;
            if (common > 0) continue;
        }
        if (LeggiCampo(c, n, table, count, record) != 1) return false;
    }
}

// One line family of a fill style after its "<<" row.
bool LeggiFamiglia(ContestoGIF& c, RecordStileTratteggio& r) {
    const int32_t n = TakeRowGIF(c);
    if (n < 2 || !ChiaveGIF(c, n, "LF")) return false;
    FamigliaTratteggio f{};
    int32_t hk = -1;
    if (!LeggiParte(c, kCampiFamiglia, Conta(kCampiFamiglia), reinterpret_cast<uint8_t*>(&f), hk, true)) return false;
    // The mask serves both as the test for repeated numbers and as the lasting record of which
    // families are present. Family 3 uses bit 2, the value 4.
    if (hk < 1 || hk > kFamiglieTratteggio || (r.maschera & (1u << (hk - 1)))) return false;
    // Zero in TY, NI or fc means a missing row. NL must also not exceed NI: NI 4 with NL 5 is
    // refused although each lies within its own range.
    if (f.TY == 0 || f.NI == 0 || f.NL < 1 || f.NL > f.NI || !(f.fc > 0.0)) return false;
    // This is the cross product of (px, py) with the direction of angle xy, and it is zero when
    // the two are parallel. With xy = 0, the pair (5, 0) gives 0 and is refused, while (5, 2)
    // gives -2 and passes.
    if (f.px * std::sin(f.xy) - f.py * std::cos(f.xy) == 0.0) return false;
    // For type 2 the sizes of the c values must add up to 1 within a millionth, whatever their
    // signs: 0.5, -0.25 and 0.25 pass, 0.6 and -0.3 do not.
    if (f.TY == 2) {
        double sum = 0.0;
        // By index: the packed record's doubles are read by copy, never through a pointer.
        for (int32_t k = 0; k < kMaxTrattiFamiglia; ++k)
            sum += std::fabs(f.c[k]);
        if (sum < 0.999999 || sum > 1.000001) return false;
    }
    // The bit is set only after all checks, together with the copy, so a refused family leaves
    // neither a bit nor data behind.
    r.maschera |= 1u << (hk - 1);
    r.LF[hk - 1] = f;
    return true;
}

} // namespace

void ImportaGIF_StileQuota(ContestoGIF& c, RecordStileQuota& r, char16_t* name, int32_t& result, int32_t depth) {
    // The result stays 1 through every early return and becomes 0 only at the end. After a failure
    // r may hold part of the style and must not be used.
    result = 1;
    // Clearing the record is what makes the later tests for zero work as tests for missing keys.
    std::memset(&r, 0, sizeof r);
    uint32_t used = 0;
    if (!LeggiComposto(c, kCampiQuota, Conta(kCampiQuota), reinterpret_cast<uint8_t*>(&r), name, depth,
                       [&] { return LeggiParteQuota(c, r, used); }))
        return;
    if (!(r.dm > 0.0)) return;
    // TY is fixed here, whatever value a TY row may have given.
    r.TY = 10;
    // The table does not let any of these be read as zero, so a zero means that the style lacks a
    // required row.
    if (r.T4 == 0 || r.T9 == 0 || r.Tc == 0 || r.Tf == 0 || r.Ti == 0) return;
    result = 0;
}

void ImportaGIF_StileRiempimento(ContestoGIF& c, RecordStileTratteggio& r, char16_t* name, int32_t& result,
                                 int32_t depth) {
    result = 1;
    // Clears the family mask too; LeggiFamiglia would otherwise take old bits for repeated
    // families.
    std::memset(&r, 0, sizeof r);
    if (!LeggiComposto(c, kCampiRiempimento, Conta(kCampiRiempimento), reinterpret_cast<uint8_t*>(&r), name,
                       depth, [&] { return LeggiFamiglia(c, r); }))
        return;
    // A fill style needs a positive dm, which also catches a missing row, and at least one
    // accepted family.
    if (!(r.dm > 0.0) || r.maschera == 0) return;
    result = 0;
}

void EsportaGIF_StileQuota(ContestoGIF& c, int32_t number, const RecordStileQuota& r, const char16_t* name,
                           int32_t mode) {
    // When InizioStileGIF returns false nothing more is written, not even the end of the style.
    if (!InizioStileGIF(c, "DIMENSION", "SQ", "HQ", number, name, mode)) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    ScriviCampi(c, kCampiQuota, Conta(kCampiQuota), bytes);
    // The HK number counts from 1 while the array counts from 0, the same shift the reader undoes
    // with hk - 1.
    for (int32_t k = 1; k <= 3; ++k) {
        SaveGIFKey(c, "<<");
        SaveGIFKey(c, "SG");
        SaveGIFInt(c, "HK", k);
        ScriviCampi(c, kCampiSG, Conta(kCampiSG), reinterpret_cast<const uint8_t*>(&r.SG[k - 1]));
        SaveGIFKey(c, ">>");
    }
    for (int32_t k = 1; k <= 2; ++k) {
        SaveGIFKey(c, "<<");
        SaveGIFKey(c, "MK");
        SaveGIFInt(c, "HK", k);
        ScriviCampi(c, kCampiMK, Conta(kCampiMK), reinterpret_cast<const uint8_t*>(&r.MK[k - 1]));
        SaveGIFKey(c, ">>");
    }
    EsportaGIF_StileTesto(c, 0, r.ST, nullptr, kModoOggettoStile);
    SaveGIFKey(c, "<<");
    SaveGIFKey(c, "UL");
    // The base is moved to the unit head because the table's offsets count from there; passing the
    // start of the record would write other fields.
    ScriviCampi(c, kCampiUL, Conta(kCampiUL), bytes + kUL);
    SaveGIFKey(c, ">>");
    SaveGIFKey(c, "<<");
    SaveGIFKey(c, "UA");
    ScriviCampi(c, kCampiUA, Conta(kCampiUA), bytes + kUA);
    SaveGIFKey(c, ">>");
    FineStileGIF(c, mode);
}

void EsportaGIF_StileRiempimento(ContestoGIF& c, int32_t number, const RecordStileTratteggio& r,
                                 const char16_t* name, int32_t mode) {
    if (!InizioStileGIF(c, "FILL", "SF", "HF", number, name, mode)) return;
    ScriviCampi(c, kCampiRiempimento, Conta(kCampiRiempimento), reinterpret_cast<const uint8_t*>(&r));
    for (int32_t k = 1; k <= kFamiglieTratteggio; ++k) {
        // Absent families are skipped and the others keep their numbers: a mask of 5 writes HK 1
        // and HK 3, so reading it back gives the same mask.
        if ((r.maschera & (1u << (k - 1))) == 0) continue;
        SaveGIFKey(c, "<<");
        SaveGIFKey(c, "LF");
        SaveGIFInt(c, "HK", k);
        ScriviCampi(c, kCampiFamiglia, Conta(kCampiFamiglia), reinterpret_cast<const uint8_t*>(&r.LF[k - 1]));
        SaveGIFKey(c, ">>");
    }
    FineStileGIF(c, mode);
}

// Writes the dimension style held by an object: it has no name, and its number comes from entry 3
// of c.stile.
void EsportaGIF_StileQuotaOggetto(ContestoGIF& c, const RecordStileQuota& r) {
    EsportaGIF_StileQuota(c, c.stile[3], r, nullptr, kModoOggettoStile);
}
// The same for a fill style, whose number is entry 4 of c.stile.
void EsportaGIF_StileRiempimentoOggetto(ContestoGIF& c, const RecordStileTratteggio& r) {
    EsportaGIF_StileRiempimento(c, c.stile[4], r, nullptr, kModoOggettoStile);
}
