// Style records of the six style kinds in their working (expanded) and stored (compressed) form.
//
// Each kind has one packed record that is the byte layout of its working form; the stored form
// is the same bytes for colour, line, text and point styles (a text style keeps only the units of
// its font name), while dimension and fill styles drop their unused text space and unused hatch
// families. Stored records go into style tables, files, undo records and packed objects, so every
// layout here is byte-exact and little-endian. The routines take a style kind
// (kStileColore .. kStilePunto of style_table.h) where the layout depends on it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "style records are stored little-endian");

// Expanded sizes of the six kinds; a caller's working buffer must hold the one of its kind.
constexpr int32_t kDimStileColore = 8;
constexpr int32_t kDimStileLinea = 32;
constexpr int32_t kDimStileTesto = 144;
constexpr int32_t kDimStileQuota = 628;
constexpr int32_t kDimStileTratteggio = 3600;
constexpr int32_t kDimStilePunto = 24;
// The largest expanded record (the fill style): the buffer that holds any kind.
constexpr int32_t kDimStileMassima = kDimStileTratteggio;

// Slot limits of the expanded records.
constexpr int32_t kMaxNomeFont = 64;        // text style font name, UTF-16 units
constexpr int32_t kMaxTestoQuotaLungo = 16; // dimension prefix SP and suffix SS
constexpr int32_t kMaxTestoQuotaCorto = 8;  // dimension tolerance texts S1 and S2
constexpr int32_t kMaxSiglaUnita = 8;       // unit abbreviation A
constexpr int32_t kMaxNomeUnita = 32;       // unit name U
constexpr int32_t kMaxTrattiFamiglia = 6;   // dash values of a hatch family
constexpr int32_t kFamiglieTratteggio = 32;

// Result of the stream readers: the record was read, or it does not fit its slots or the bytes
// that hold it (then the record is its kind's default and the stream has not moved).
inline constexpr int32_t kStileLetto = 0;
inline constexpr int32_t kStileNonValido = 1;

#pragma pack(push, 1)

// Colour style: C1 the drawing colour (pens, fill brushes), C2 the second colour (outlines,
// back faces). Colour values are red + 256 × green + 65536 × blue.
struct RecordStileColore {
    int32_t C1;
    int32_t C2;
};

struct RecordStileLinea {
    uint8_t TY; // 1 continuous, 2..5 dashed
    uint8_t MD; // bit 0 width zoom, bits 1-2 alignment, bit 3 solid, bit 4 dash cycle zoom
    uint8_t LC; // line end
    uint8_t LJ; // line join
    uint8_t riservato1[4];
    double sp;    // width
    double lc;    // dash cycle length
    uint8_t P[4]; // dash segments in half-percent of lc
    uint8_t riservato2[4];
};

// A text style in its working buffer: the 16-byte head and room for 64 name units.
struct RecordStileTesto {
    uint8_t TY; // bit 0 bold, bit 1 italic, bit 2 solid, bit 3 border
    uint8_t MD; // bit 0 height zoom, bit 1 proportional, bit 3 upside down, bit 4 mirrored, 5-7 signs
    uint8_t FS; // stroke thickness in 0.025 % of the height
    int8_t NN;  // number of UTF-16 units of the font name
    double hc;  // character height
    uint8_t BC;
    uint8_t DC;
    uint8_t PB;
    uint8_t PH;
    char16_t NF[kMaxNomeFont];
};

struct RecordStilePunto {
    double dm;  // symbol size
    int32_t TY; // symbol type
    uint8_t MD; // bit 0 size zoom, bit 1 filled
    uint8_t riservato[7];
    uint8_t FS; // line width in 0.05 % of dm
    uint8_t F1;
    uint8_t F2;
    uint8_t F3;
};

// One hatch family of a fill style; lengths are factors of the pattern size.
struct FamigliaTratteggio {
    uint8_t TY; // 1 continuous, 2 dashed
    uint8_t MD;
    uint8_t LC;
    uint8_t LJ;
    uint8_t NI; // intervals of the repeat
    uint8_t NL; // lines drawn in each repeat
    int8_t NC;  // dash values that follow, 0..6
    uint8_t riservato;
    double fs;
    double fc;
    double tx;
    double ty;
    double px;
    double py;
    double xy;
    double c[kMaxTrattiFamiglia];
};

struct RecordStileTratteggio {
    double dm; // pattern size
    uint8_t riservato1;
    uint8_t MD; // bit 0 size zoom
    uint8_t riservato2[2];
    uint32_t maschera; // bit k set when family k + 1 is used
    FamigliaTratteggio LF[kFamiglieTratteggio];
};

// Extension-line group of a dimension style.
struct GruppoLineeQuota {
    uint8_t M1; // bit 0 symbol 1 shown, bit 1 mirrored
    uint8_t M2; // the same for symbol 2
    uint8_t riservato;
    uint8_t ME; // bit 0 outer extension, bit 1 inner extension, bit 2 automatic size
    uint8_t L1; // width code
    uint8_t L2; // outer extension length
    uint8_t L3; // inner extension length
    int8_t L4;  // reduction
    int32_t C1;
    int32_t C2;
    uint8_t R[4]; // clearances R1..R4, computed by QuoteRiduzioni
};

// End symbol of a dimension style.
struct SimboloQuota {
    int8_t TY;  // symbol type 1..9
    uint8_t MD; // bit 0 filled, bit 1 force dimension lines, bit 2 force extension lines
    uint8_t riservato;
    uint8_t SP;   // width code
    uint8_t D[4]; // sizes D1..D4 in % of the dimension size
    int32_t C1;
    int32_t C2;
    int32_t HB;
};

// Linear unit format (head; its abbreviation and name follow it in the dimension record).
struct UnitaLineareQuota {
    double ms; // size of one unit in metres
    int8_t CU;
    int8_t FM;
    int8_t ND;
    uint8_t MD;
    uint8_t riservato[2];
    uint8_t NA; // abbreviation units
    uint8_t NU; // unit name units
};

// Angular unit format (head; its abbreviation and name follow it in the dimension record).
struct UnitaAngolareQuota {
    double ms; // size of one unit in radians
    double a0; // zero direction
    int8_t CU;
    int8_t DS;
    int8_t ND;
    uint8_t MD;
    int8_t AL;
    uint8_t riservato;
    uint8_t NA;
    uint8_t NU;
};

struct RecordStileQuota {
    double dm;  // dimension size D
    int8_t TY;  // 10 linear .. 80 angular from a base line
    uint8_t MD; // bit 0 size zoom
    uint8_t riservato1[6];
    GruppoLineeQuota SG[3];
    SimboloQuota MK[2];
    uint8_t L1;
    uint8_t L2;
    uint8_t L3;
    uint8_t L4;
    uint8_t L5;
    uint8_t L6;
    int8_t L7;
    uint8_t riservato2;
    int32_t L8;
    int32_t L9;
    uint8_t T1;
    uint8_t T2;
    uint8_t T3;
    int8_t T4;
    uint8_t T5;
    uint8_t riservato3;
    int8_t T6;
    int8_t T7;
    uint8_t T8;
    uint8_t T9;
    int8_t Ta;
    uint8_t Tb;
    uint8_t Tc;
    int8_t Td;
    uint8_t Te;
    uint8_t Tf;
    int8_t Tg;
    uint8_t Th;
    uint8_t Ti;
    int8_t Tj;
    int32_t Tk;
    int32_t Tl;
    double Tm;
    double Tn;
    double To;
    uint8_t NT[4]; // lengths in units of SP, SS, S1, S2
    char16_t SP[kMaxTestoQuotaLungo];
    char16_t SS[kMaxTestoQuotaLungo];
    char16_t S1[kMaxTestoQuotaCorto];
    char16_t S2[kMaxTestoQuotaCorto];
    RecordStileTesto ST;
    UnitaLineareQuota UL;
    char16_t ULA[kMaxSiglaUnita];
    char16_t ULU[kMaxNomeUnita];
    UnitaAngolareQuota UA;
    char16_t UAA[kMaxSiglaUnita];
    char16_t UAU[kMaxNomeUnita];
};

#pragma pack(pop)

static_assert(sizeof(RecordStileColore) == kDimStileColore);
static_assert(sizeof(RecordStileLinea) == kDimStileLinea);
static_assert(offsetof(RecordStileLinea, sp) == 8 && offsetof(RecordStileLinea, lc) == 16);
static_assert(offsetof(RecordStileLinea, P) == 24);
static_assert(sizeof(RecordStileTesto) == kDimStileTesto);
static_assert(offsetof(RecordStileTesto, NN) == 3 && offsetof(RecordStileTesto, hc) == 4);
static_assert(offsetof(RecordStileTesto, BC) == 12 && offsetof(RecordStileTesto, NF) == 16);
static_assert(sizeof(RecordStilePunto) == kDimStilePunto);
static_assert(offsetof(RecordStilePunto, TY) == 8 && offsetof(RecordStilePunto, MD) == 12);
static_assert(offsetof(RecordStilePunto, FS) == 20 && offsetof(RecordStilePunto, F3) == 23);
static_assert(sizeof(FamigliaTratteggio) == 112);
static_assert(offsetof(FamigliaTratteggio, NC) == 6 && offsetof(FamigliaTratteggio, fs) == 8);
static_assert(offsetof(FamigliaTratteggio, xy) == 56 && offsetof(FamigliaTratteggio, c) == 64);
static_assert(sizeof(RecordStileTratteggio) == kDimStileTratteggio);
static_assert(offsetof(RecordStileTratteggio, MD) == 9 && offsetof(RecordStileTratteggio, maschera) == 12);
static_assert(offsetof(RecordStileTratteggio, LF) == 16);
static_assert(sizeof(GruppoLineeQuota) == 20 && offsetof(GruppoLineeQuota, C1) == 8);
static_assert(offsetof(GruppoLineeQuota, R) == 16);
static_assert(sizeof(SimboloQuota) == 20 && offsetof(SimboloQuota, D) == 4 &&
              offsetof(SimboloQuota, HB) == 16);
static_assert(sizeof(UnitaLineareQuota) == 16 && offsetof(UnitaLineareQuota, NA) == 14);
static_assert(sizeof(UnitaAngolareQuota) == 24 && offsetof(UnitaAngolareQuota, AL) == 20);
static_assert(offsetof(UnitaAngolareQuota, NA) == 22);
static_assert(sizeof(RecordStileQuota) == kDimStileQuota);
static_assert(offsetof(RecordStileQuota, TY) == 8 && offsetof(RecordStileQuota, SG) == 16);
static_assert(offsetof(RecordStileQuota, MK) == 76 && offsetof(RecordStileQuota, L1) == 116);
static_assert(offsetof(RecordStileQuota, L7) == 122 && offsetof(RecordStileQuota, L8) == 124);
static_assert(offsetof(RecordStileQuota, T1) == 132 && offsetof(RecordStileQuota, T5) == 136);
static_assert(offsetof(RecordStileQuota, T6) == 138 && offsetof(RecordStileQuota, Tj) == 151);
static_assert(offsetof(RecordStileQuota, Tk) == 152 && offsetof(RecordStileQuota, Tm) == 160);
static_assert(offsetof(RecordStileQuota, To) == 176 && offsetof(RecordStileQuota, NT) == 184);
static_assert(offsetof(RecordStileQuota, SP) == 188 && offsetof(RecordStileQuota, SS) == 220);
static_assert(offsetof(RecordStileQuota, S1) == 252 && offsetof(RecordStileQuota, S2) == 268);
static_assert(offsetof(RecordStileQuota, ST) == 284 && offsetof(RecordStileQuota, UL) == 428);
static_assert(offsetof(RecordStileQuota, ULA) == 444 && offsetof(RecordStileQuota, ULU) == 460);
static_assert(offsetof(RecordStileQuota, UA) == 524 && offsetof(RecordStileQuota, UAA) == 548);
static_assert(offsetof(RecordStileQuota, UAU) == 564);

// Head sizes of the stored streams.
constexpr int32_t kTestaStileTesto = 16;
constexpr int32_t kTestaStileQuota = 188;
constexpr int32_t kTestaStileTratteggio = 16;
constexpr int32_t kTestaFamigliaTratteggio = 64;

// A working buffer that holds the expanded record of any kind, suitably aligned.
struct alignas(8) StileEspanso {
    uint8_t byte[kDimStileMassima];
};

// The expanded size of a kind, 0 for an unknown kind.
int32_t DimensioneStileEspanso(int32_t kind);

// Expands in place a stored record copied into a buffer of its kind's expanded size. Colour,
// line, text and point records stay as they are; dimension and fill records are rebuilt. A record
// whose length bytes do not fit its slots becomes its kind's default record. Returns kStileLetto
// or kStileNonValido; an unknown kind is the fatal error "EspandiStile" (record untouched).
int32_t EspandiStile(uint8_t* record, int32_t kind);

// Compresses an expanded record in place and sets length to its stored length. An unknown kind
// is the fatal error "ComprimiStile" and sets length to 0.
void ComprimiStile(uint8_t* record, int32_t& length, int32_t kind);

// Stream readers: read one stored record at stream (never at or beyond end) into record and
// advance stream past it. A record that does not fit its slots or the bytes left is refused:
// the record becomes the kind's default, stream stays, and the result is kStileNonValido.
int32_t EspandiStileColore(const uint8_t*& stream, const uint8_t* end, RecordStileColore& record);
int32_t EspandiStileLinea(const uint8_t*& stream, const uint8_t* end, RecordStileLinea& record);
int32_t EspandiStileTesto(const uint8_t*& stream, const uint8_t* end, RecordStileTesto& record);
int32_t EspandiStileQuota(const uint8_t*& stream, const uint8_t* end, RecordStileQuota& record);
int32_t EspandiStileTratteggio(const uint8_t*& stream, const uint8_t* end, RecordStileTratteggio& record);
int32_t EspandiStilePunto(const uint8_t*& stream, const uint8_t* end, RecordStilePunto& record);

// Stream writers: write the stored form of record at stream and advance stream past it. The
// stream may start at the record itself (compression in place): each writer moves every block to
// a place at or before the one it reads from, and reads every length before it moves anything.
// Length bytes beyond their slots are written clamped to the slot, so a stored record always
// expands again.
void ComprimiStileColore(uint8_t*& stream, const RecordStileColore& record);
void ComprimiStileLinea(uint8_t*& stream, const RecordStileLinea& record);
void ComprimiStileTesto(uint8_t*& stream, const RecordStileTesto& record);
void ComprimiStileQuota(uint8_t*& stream, const RecordStileQuota& record);
void ComprimiStileTratteggio(uint8_t*& stream, const RecordStileTratteggio& record);
void ComprimiStilePunto(uint8_t*& stream, const RecordStilePunto& record);

// Stored lengths without writing.
int32_t LunghezzaStileTesto(const RecordStileTesto& record);
int32_t LunghezzaStileQuota(const RecordStileQuota& record);
int32_t LunghezzaStileTratteggio(const RecordStileTratteggio& record);

// Default records; each zero-fills its record first.
void InitStileLinea(RecordStileLinea& record);
void InitStileTesto(RecordStileTesto& record);
void InitStilePunto(RecordStilePunto& record);
void InitFamigliaTratteggio(FamigliaTratteggio& family);
void InitStileTratteggio(RecordStileTratteggio& record);
void InitStileQuota(RecordStileQuota& record);

// The colour value red + 256 × green + 65536 × blue, each argument taken as its low byte.
int32_t RGBColore(int32_t red, int32_t green, int32_t blue);

// Computes the clearances R1..R4 of one extension-line group from its symbol flags M1, M2 and
// the dimension style's two end symbols; writes only R1..R4. An end symbol type outside 1..9 is
// the fatal error "QuoteRiduzioni" and that end adds nothing.
void QuoteRiduzioni(GruppoLineeQuota& group, const SimboloQuota (&symbols)[2]);
