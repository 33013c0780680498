// Dimension style records: stored stream, default record, clearances of the extension lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/style_record_test_bytes.h"
#include "testsupport/fatal_recorder.h"

namespace style_record_dimension_test {

using namespace style_test;

namespace {

// Checks how a dimension style record is packed into its byte stream and unpacked again, and how
// the four clearances of a line group follow from its two end symbols. Compress and Expand work in
// place in a zeroed buffer, while the truncation and in-place tests call the stream functions
// directly to watch the moving pointer. FullDimension supplies a 628-byte record whose lengths the
// other tests shorten, overstate or damage. The QuoteRiduzioni tests use no stream, only a group
// and its symbols.
const int32_t kRed = 255;
const int32_t kBlue = 0xFF0000;

Bytes Compress(RecordStileQuota record) {
    StileEspanso buffer{};
    std::memcpy(buffer.byte, &record, sizeof record);
    int32_t length = 0;
    ComprimiStile(buffer.byte, length, kStileQuota);
    return Bytes(buffer.byte, buffer.byte + length);
}

// Expands stored bytes the way a table's get does: copied into a buffer of the expanded size.
int32_t Expand(const Bytes& stored, RecordStileQuota& record) {
    StileEspanso buffer{};
    std::memcpy(buffer.byte, stored.data(), stored.size());
    const int32_t result = EspandiStile(buffer.byte, kStileQuota);
    std::memcpy(&record, buffer.byte, sizeof record);
    return result;
}

// A dimension style with every text in use, each at its slot's full length.
RecordStileQuota FullDimension() {
    RecordStileQuota record;
    InitStileQuota(record);
    record.TY = 80;
    record.Tm = 0.005;
    record.Tn = -0.001;
    record.To = 0.002;
    const std::u16string longText = u"ABCDEFGHIJKLMNOP";
    const std::u16string shortText = u"+0.1mm°±";
    record.NT[0] = 16;
    record.NT[1] = 16;
    record.NT[2] = 8;
    record.NT[3] = 8;
    std::memcpy(record.SP, longText.data(), 32);
    std::memcpy(record.SS, longText.data(), 32);
    std::memcpy(record.S1, shortText.data(), 16);
    std::memcpy(record.S2, shortText.data(), 16);
    record.ST.NN = 64;
    for (int i = 0; i < 64; ++i)
        record.ST.NF[i] = static_cast<char16_t>(u'a' + i % 26);
    record.UL.NA = 8;
    record.UL.NU = 32;
    record.UA.NA = 8;
    record.UA.NU = 32;
    for (int i = 0; i < 8; ++i)
        record.ULA[i] = record.UAA[i] = static_cast<char16_t>(u'0' + i);
    for (int i = 0; i < 32; ++i)
        record.ULU[i] = record.UAU[i] = static_cast<char16_t>(u'A' + i % 26);
    return record;
}

} // namespace

TEST(DimensionStyle, DefaultRecordStoredBytes) {
    RecordStileQuota record;
    // The junk fill shows up in the comparison below if InitStileQuota leaves a stored byte unset.
    std::memset(&record, 0xAB, sizeof record);
    InitStileQuota(record);
    // The expected stream spells out a one-letter abbreviation; another length would make it
    // differ for that reason alone, so the test stops here.
    ASSERT_EQ(record.UL.NA, 1) << "linear abbreviation \"m\"";

    const Bytes group = B({0, 100, 100, 0});
    const Bytes symbol = Cat({B({4, 6, 0, 0, 100, 40, 80, 10}), I(kBlue), I(kBlue), I(0)});
    // Each line group ends in its four clearances, derived from the default symbol of type 4 whose
    // third size is 80: a first mark of 1 puts 80 in the second byte, a second mark of 3 puts it
    // in the first. So marks 1, 0 give {0, 80, 0, 0} and marks 1, 3 give {80, 80, 0, 0}.
    const Bytes head =
        Layout(188, {
                        {0, D(1.0)},
                        {8, B({10, 1})},
                        {16, Cat({B({1, 0, 0, 7}), group, I(kRed), I(kRed), B({0, 80, 0, 0})})},
                        {36, Cat({B({1, 3, 0, 7}), group, I(kRed), I(kRed), B({80, 80, 0, 0})})},
                        {56, Cat({B({0, 3, 0, 7}), group, I(kRed), I(kRed), B({80, 0, 0, 0})})},
                        {76, symbol},
                        {96, symbol},
                        {116, Cat({B({7, 0, 100, 100, 100, 0, 0, 0}), I(kRed), I(kRed)})},
                        {132, B({0, 1, 1, 15, 0, 0, 0, 0, 75, 100, 0, 60, 100, 0, 60, 100, 0, 40, 100, 0})},
                        {152, Cat({I(32640), I(32640)})},
                    });
    const Bytes expected = Cat({
        head,
        B({0, 3, 0, 15}),
        D(1.0),
        B({100, 0, 100, 0}),
        U(u"Times New Roman"),
        D(1.0),
        B({1, 1, 2, 0, 0, 0, 1, 0}),
        U(u"m"),
        D(1.0),
        D(0.0),
        B({1, 1, 4, 0, 0, 0, 3, 0}),
        U(u"rad"),
    });
    EXPECT_EQ(Compress(record), expected);
}

TEST(DimensionStyle, DefaultRecordStoredLengthFollowsItsAbbreviation) {
    RecordStileQuota record;
    InitStileQuota(record);
    // 280 is 188 for the head, 16 + 30 for the font and its 15-letter name, 16 for the linear unit
    // and 24 + 6 for the angular unit with "rad". The linear abbreviation adds 2 bytes a letter.
    EXPECT_EQ(LunghezzaStileQuota(record), 280 + 2 * record.UL.NA);
    EXPECT_EQ(static_cast<int32_t>(Compress(record).size()), 280 + 2 * record.UL.NA);
    EXPECT_EQ(record.UA.NA, 3);
    EXPECT_EQ(std::u16string(record.UAA, 3), u"rad");
}

TEST(DimensionStyle, FullRecordRoundTripsAt628Bytes) {
    const RecordStileQuota record = FullDimension();
    const Bytes stored = Compress(record);
    // 188 head + 96 texts + 144 font (16 + 64 * 2) + 96 linear unit (16 + 80) + 104 angular unit
    // (24 + 80) = 628.
    EXPECT_EQ(stored.size(), 628u);
    EXPECT_EQ(LunghezzaStileQuota(record), 628);
    RecordStileQuota back;
    ASSERT_EQ(Expand(stored, back), kStileLetto);
    EXPECT_EQ(Of(back), Of(record));
}

TEST(DimensionStyle, TextSpaceBeyondEachLengthComesBackZero) {
    RecordStileQuota record = FullDimension();
    // Only the lengths shrink; the letters stay in the record, so zeros coming back show that the
    // surplus was not stored.
    record.NT[0] = 2;
    record.NT[3] = 0;
    record.ST.NN = 5;
    record.UL.NU = 1;
    record.UA.NA = 0;
    RecordStileQuota back;
    ASSERT_EQ(Expand(Compress(record), back), kStileLetto);
    EXPECT_EQ(std::u16string(back.SP, 16), std::u16string(u"AB") + std::u16string(14, u'\0'));
    EXPECT_EQ(std::u16string(back.S2, 8), std::u16string(8, u'\0'));
    EXPECT_EQ(std::u16string(back.SS, 16), std::u16string(record.SS, 16));
    EXPECT_EQ(std::u16string(back.ST.NF, 64), std::u16string(u"abcde") + std::u16string(59, u'\0'));
    EXPECT_EQ(std::u16string(back.ULU, 32), std::u16string(u"A") + std::u16string(31, u'\0'));
    EXPECT_EQ(std::u16string(back.UAA, 8), std::u16string(8, u'\0'));
    EXPECT_EQ(std::u16string(back.UAU, 32), std::u16string(record.UAU, 32));
}

// The stream writer may write over its own record: the stored bytes are those written
// elsewhere.
TEST(DimensionStyle, InPlaceCompressionMatchesCopy) {
    RecordStileQuota record = FullDimension();
    record.NT[0] = 3;
    record.NT[1] = 0;
    record.ST.NN = 7;
    record.UL.NA = 2;
    const Bytes copy = Compress(record);

    StileEspanso buffer{};
    std::memcpy(buffer.byte, &record, sizeof record);
    uint8_t* stream = buffer.byte;
    // Source and destination start at the same byte, so the writer must not cover a field it has
    // still to read. The shortened lengths above make later fields move toward the front.
    ComprimiStileQuota(stream, *reinterpret_cast<const RecordStileQuota*>(buffer.byte));
    EXPECT_EQ(Bytes(buffer.byte, stream), copy);
}

TEST(DimensionStyle, LengthBytesBeyondTheirSlotsAreStoredClamped) {
    RecordStileQuota record = FullDimension();
    record.NT[0] = 40;
    record.NT[2] = 200;
    record.UL.NA = 9;
    record.UA.NU = 255;
    const Bytes stored = Compress(record);
    // The overstated lengths are cut to 16, 8, 8 and 32, which the full record has already, so the
    // size stays 628. Writing clamps, whereas reading such a length refuses the record.
    EXPECT_EQ(stored.size(), 628u);
    EXPECT_EQ(stored[184], 16);
    EXPECT_EQ(stored[186], 8);
    RecordStileQuota back;
    EXPECT_EQ(Expand(stored, back), kStileLetto);
    EXPECT_EQ(back.UL.NA, 8);
    EXPECT_EQ(back.UA.NU, 32);
}

TEST(DimensionStyle, StoredRecordThatDoesNotFitIsRefused) {
    const Bytes good = Compress(FullDimension());
    struct Case {
        const char* name;
        // Adds up the parts before the patched byte: 188 head, 96 texts, 144 font, then 16 + 80
        // linear unit. The angular name length is thus byte 188 + 96 + 144 + 96 + 23 = 547. These
        // sums hold only while every text before the byte has its full length.
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"prefix length", 184, 17},
        {"tolerance text length", 187, 9},
        {"font name length", 188 + 96 + 3, 65},
        {"negative font name length", 188 + 96 + 3, 0xFF},
        {"linear abbreviation length", 188 + 96 + 144 + 14, 9},
        {"angular unit name length", 188 + 96 + 144 + 16 + 80 + 23, 33},
    };
    RecordStileQuota standard;
    InitStileQuota(standard);
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.offset] = c.value;
        RecordStileQuota back;
        EXPECT_EQ(Expand(bad, back), kStileNonValido) << c.name;
        EXPECT_EQ(Of(back), Of(standard)) << c.name;
    }
}

TEST(DimensionStyle, TruncatedStreamIsRefusedWithoutMoving) {
    const Bytes stored = Compress(FullDimension());
    // Apart from the empty stream, each cut is one byte short of a part: 187 of the head, 283 of
    // the texts, 627 of the whole record.
    for (size_t cut : {size_t{0}, size_t{187}, size_t{188 + 95}, size_t{627}}) {
        const uint8_t* stream = stored.data();
        RecordStileQuota back;
        EXPECT_EQ(EspandiStileQuota(stream, stored.data() + cut, back), kStileNonValido) << cut;
        EXPECT_EQ(stream, stored.data()) << cut;
    }
    const uint8_t* stream = stored.data();
    RecordStileQuota back;
    EXPECT_EQ(EspandiStileQuota(stream, stored.data() + stored.size(), back), kStileLetto);
    EXPECT_EQ(stream, stored.data() + stored.size());
}

namespace {

SimboloQuota Symbol(int8_t type, uint8_t md, uint8_t d1, uint8_t d2, uint8_t d3) {
    SimboloQuota s{};
    s.TY = type;
    s.MD = md;
    s.D[0] = d1;
    s.D[1] = d2;
    s.D[2] = d3;
    return s;
}

} // namespace

TEST(QuoteRiduzioni, ClearancesByEndSymbol) {
    struct Case {
        const char* name;
        // Marks 1 and 3 let a symbol count, 0 and 2 leave it out. For a one-sided symbol, 1 puts
        // the push-back in r[1] and 3 puts it in r[0].
        uint8_t m1, m2;
        // In MD, bit 2 enables the push-back in r[0] and r[1], and bit 4 the side clearance in
        // r[2] and r[3]: type 8 with MD 4 and sizes 40, 90 gives {0, 0, 45, 45}.
        SimboloQuota first, second;
        // Types 6 to 8 take half a size, rounded down, so 51 gives 25. Where both symbols claim
        // the same entry the larger stays, as 70 does over 30.
        uint8_t r[4];
    } cases[] = {
        {"closed arrows, second mirrored",
         1,
         3,
         Symbol(2, 2, 100, 0, 0),
         Symbol(2, 2, 100, 0, 0),
         {100, 100, 0, 0}},
        {"default ticks of group 1",
         1,
         0,
         Symbol(4, 6, 100, 40, 80),
         Symbol(4, 6, 100, 40, 80),
         {0, 80, 0, 0}},
        {"default ticks of group 3",
         0,
         3,
         Symbol(4, 6, 100, 40, 80),
         Symbol(4, 6, 100, 40, 80),
         {80, 0, 0, 0}},
        {"no push-back bit", 1, 3, Symbol(2, 4, 100, 0, 0), Symbol(3, 0, 0, 0, 90), {0, 0, 0, 0}},
        {"types 1 and 5 need nothing",
         1,
         1,
         Symbol(1, 6, 99, 99, 99),
         Symbol(5, 6, 99, 99, 99),
         {0, 0, 0, 0}},
        {"type 9 uses D1, larger one wins",
         1,
         1,
         Symbol(9, 2, 30, 0, 0),
         Symbol(9, 2, 70, 0, 0),
         {0, 70, 0, 0}},
        {"type 6 both sides", 1, 0, Symbol(6, 6, 51, 0, 0), Symbol(6, 6, 99, 0, 0), {25, 25, 25, 25}},
        {"type 7 sides from D2", 3, 0, Symbol(7, 6, 40, 90, 0), Symbol(1, 0, 0, 0, 0), {20, 20, 45, 45}},
        {"type 8 side flag only", 1, 0, Symbol(8, 4, 40, 90, 0), Symbol(8, 4, 40, 90, 0), {0, 0, 45, 45}},
        {"hidden symbol adds nothing",
         2,
         2,
         Symbol(6, 6, 50, 50, 50),
         Symbol(7, 6, 50, 50, 50),
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        GruppoLineeQuota group{};
        group.M1 = c.m1;
        group.M2 = c.m2;
        // 222 exceeds every expected clearance, and since the larger value wins, a stale entry
        // would survive if R were not cleared first.
        group.R[0] = group.R[1] = group.R[2] = group.R[3] = 222; // recomputed from zero
        group.C1 = 77;
        const SimboloQuota symbols[2] = {c.first, c.second};
        QuoteRiduzioni(group, symbols);
        EXPECT_EQ(Bytes(group.R, group.R + 4), Bytes(c.r, c.r + 4)) << c.name;
        EXPECT_EQ(group.C1, 77) << c.name;
    }
}

TEST(QuoteRiduzioni, UnknownSymbolTypeIsFatalAndAddsNothing) {
    for (int8_t type : {int8_t{0}, int8_t{10}, int8_t{-1}}) {
        testsupport::FatalErrorRecorder recorder;
        GruppoLineeQuota group{};
        group.M1 = 1;
        group.M2 = 3;
        const SimboloQuota symbols[2] = {Symbol(type, 2, 100, 100, 100), Symbol(2, 2, 60, 0, 0)};
        QuoteRiduzioni(group, symbols);
        EXPECT_EQ(recorder.names(), std::vector<std::string>{"QuoteRiduzioni"}) << int(type);
        // The second symbol is still handled after the bad first one: its mark 3 puts 60 in R[0],
        // and the 100 of the unknown type appears nowhere.
        EXPECT_EQ(Bytes(group.R, group.R + 4), B({60, 0, 0, 0})) << int(type);
    }
}

} // namespace style_record_dimension_test
