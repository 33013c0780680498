// Fill (hatch) style records: stored stream of the used families and their dash values.
#include <gtest/gtest.h>

#include <cstring>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/style_record_test_bytes.h"

namespace style_record_fill_test {

using namespace style_test;

namespace {

// Checks the packed form of hatch style records: a 16-byte head holding a 32-bit mask, then 64
// bytes for each family named in the mask, each followed by its own dashes at 8 bytes apiece.
// Compress and Expand run the in-place conversion on a working buffer, and most tests start from
// Default and change the mask or dash counts. Writing clamps a dash count to 0..6, while reading
// refuses one outside that range and leaves the default record.
Bytes Compress(const RecordStileTratteggio& record) {
    StileEspanso buffer{};
    std::memcpy(buffer.byte, &record, sizeof record);
    int32_t length = 0;
    ComprimiStile(buffer.byte, length, kStileCampitura);
    return Bytes(buffer.byte, buffer.byte + length);
}

int32_t Expand(const Bytes& stored, RecordStileTratteggio& record) {
    StileEspanso buffer;
    std::memset(buffer.byte, 0xEE, sizeof buffer.byte); // stale bytes past the stored record
    std::memcpy(buffer.byte, stored.data(), stored.size());
    // The call is given no stored length, so the end of the record has to follow from the mask and
    // the dash counts; a 0xEE byte in the result means it read too far.
    const int32_t result = EspandiStile(buffer.byte, kStileCampitura);
    std::memcpy(&record, buffer.byte, sizeof record);
    return result;
}

// Family 64-byte part of the default family.
const Bytes kDefaultFamily =
    Cat({B({1, 9, 0, 0, 1, 1, 0, 0}), D(0.0), D(1.0), D(0.0), D(0.0), D(0.0), D(1.0), D(0.0)});

RecordStileTratteggio Default() {
    RecordStileTratteggio record;
    InitStileTratteggio(record);
    return record;
}

} // namespace

TEST(FillStyle, DefaultRecordStoredIn80Bytes) {
    // The mask sits at byte 12; its value 1 names the first family alone, which has no dashes,
    // hence 16 + 64 = 80.
    const Bytes expected = Cat({D(1.0), B({0, 1, 0, 0}), I(1), kDefaultFamily});
    EXPECT_EQ(Compress(Default()), expected);
    EXPECT_EQ(LunghezzaStileTratteggio(Default()), 80);
}

TEST(FillStyle, ExpandingTheDefault80BytesRestoresTheWholeRecord) {
    RecordStileTratteggio back;
    ASSERT_EQ(Expand(Compress(Default()), back), kStileLetto);
    EXPECT_EQ(Of(back), Of(Default()));
}

TEST(FillStyle, OnlyFamilyFiveWithTwoDashesComesBackInItsSlot) {
    RecordStileTratteggio record = Default();
    record.maschera = 1u << 4;
    FamigliaTratteggio& family = record.LF[4];
    family.TY = 2;
    family.NC = 2;
    family.xy = 0.7853981633974483;
    family.c[0] = -0.25;
    family.c[1] = 0.75;
    family.c[2] = 99.0;    // beyond NC: not stored
    record.LF[0].px = 3.0; // family 1 is not in the mask: not stored

    const Bytes stored = Compress(record);
    ASSERT_EQ(stored.size(), 16u + 64u + 16u);
    EXPECT_EQ(Bytes(stored.begin() + 12, stored.begin() + 16), I(16));
    EXPECT_EQ(Bytes(stored.begin() + 80, stored.end()), Cat({D(-0.25), D(0.75)}));

    RecordStileTratteggio back;
    ASSERT_EQ(Expand(stored, back), kStileLetto);
    FamigliaTratteggio expected = family;
    // The 99.0 lies past NC and was not stored, so its place comes back zero.
    expected.c[2] = 0.0;
    EXPECT_EQ(Of(back.LF[4]), Of(expected));
    // Slots outside the mask are refilled with defaults, so LF[0] does not keep its px of 3.0.
    for (int k : {0, 1, 2, 3, 5, 31}) {
        EXPECT_EQ(Of(back.LF[k]), Of(Default().LF[k])) << k;
    }
}

TEST(FillStyle, AllFamiliesWithSixDashesFillTheWholeRecord) {
    RecordStileTratteggio record = Default();
    record.maschera = 0xFFFFFFFFu;
    for (int k = 0; k < 32; ++k) {
        record.LF[k].NC = 6;
        record.LF[k].NI = static_cast<uint8_t>(k + 1);
        for (int i = 0; i < 6; ++i)
            record.LF[k].c[i] = k + i / 10.0;
    }
    const Bytes stored = Compress(record);
    // 16 + 32 * (64 + 6 * 8) = 3600. Values differ by family and by dash, so swapped slots would
    // show in the round trip.
    EXPECT_EQ(stored.size(), 3600u);
    RecordStileTratteggio back;
    ASSERT_EQ(Expand(stored, back), kStileLetto);
    EXPECT_EQ(Of(back), Of(record));
}

TEST(FillStyle, EmptyMaskStoresTheHeadAlone) {
    RecordStileTratteggio record = Default();
    record.maschera = 0;
    record.dm = 2.5;
    EXPECT_EQ(Compress(record).size(), 16u);
    RecordStileTratteggio back;
    ASSERT_EQ(Expand(Compress(record), back), kStileLetto);
    EXPECT_EQ(back.dm, 2.5);
    EXPECT_EQ(Of(back.LF[0]), Of(Default().LF[0]));
}

TEST(FillStyle, InPlaceCompressionMatchesCopy) {
    RecordStileTratteggio record = Default();
    record.maschera = (1u << 2) | (1u << 7) | (1u << 31);
    record.LF[2].NC = 4;
    record.LF[7].NC = 0;
    record.LF[31].NC = 6;
    for (int i = 0; i < 6; ++i)
        record.LF[2].c[i] = record.LF[31].c[i] = 1.5 + i;
    const Bytes copy = Compress(record);

    StileEspanso buffer{};
    std::memcpy(buffer.byte, &record, sizeof record);
    uint8_t* stream = buffer.byte;
    // The stream grows over the record it is read from, so each family must be read before output
    // covers it. Family 31 ends up at byte 16 + (64 + 32) + 64 = 176.
    ComprimiStileTratteggio(stream, *reinterpret_cast<const RecordStileTratteggio*>(buffer.byte));
    EXPECT_EQ(Bytes(buffer.byte, stream), copy);
    EXPECT_EQ(copy.size(), 16u + 3 * 64u + 8u * (4 + 0 + 6));
}

TEST(FillStyle, DashCountOutsideItsSlotIsStoredClamped) {
    RecordStileTratteggio record = Default();
    record.maschera = 3;
    record.LF[0].NC = -2;
    record.LF[1].NC = 9;
    const Bytes stored = Compress(record);
    // -2 becomes 0, so the second family starts right at byte 80; 9 becomes 6, which adds the 48
    // bytes of dashes.
    EXPECT_EQ(stored.size(), 16u + 64u + 64u + 48u);
    EXPECT_EQ(stored[16 + 6], 0);
    EXPECT_EQ(stored[80 + 6], 6);
}

TEST(FillStyle, StoredRecordThatDoesNotFitIsRefused) {
    RecordStileTratteggio record = Default();
    record.maschera = 3;
    record.LF[1].NC = 2;
    const Bytes good = Compress(record); // 16 + 64 + 64 + 16
    RecordStileTratteggio back;
    ASSERT_EQ(Expand(good, back), kStileLetto);

    // 7 is one more than a family's six dashes, and 0x80 is -128 as a signed count.
    for (uint8_t nc : {uint8_t{7}, uint8_t{0x80}}) {
        Bytes bad = good;
        bad[80 + 6] = nc;
        EXPECT_EQ(Expand(bad, back), kStileNonValido) << int(nc);
        EXPECT_EQ(Of(back), Of(Default())) << int(nc);
    }
    // Each cut is one byte short of a boundary: the head at 16, the first family at 80, the last
    // dash at 160.
    for (size_t cut : {size_t{15}, size_t{79}, size_t{159}}) {
        const uint8_t* stream = good.data();
        EXPECT_EQ(EspandiStileTratteggio(stream, good.data() + cut, back), kStileNonValido) << cut;
        EXPECT_EQ(stream, good.data()) << cut;
    }
}

// A mask naming every family with six dashes needs 3600 bytes; a stored record that claims so
// in a shorter stream must not be read past its end.
TEST(FillStyle, FullMaskInShortStreamIsRefused) {
    // All 32 mask bits are set and each family claims six dashes, yet no dashes are appended: 16 +
    // 32 * 64 = 2064 bytes are present.
    Bytes stored = Cat({D(1.0), B({0, 1, 0, 0}), I(-1)});
    for (int k = 0; k < 32; ++k) {
        Bytes family = kDefaultFamily;
        family[6] = 6;
        stored = Cat({stored, family});
    }
    const uint8_t* stream = stored.data();
    RecordStileTratteggio back;
    EXPECT_EQ(EspandiStileTratteggio(stream, stored.data() + stored.size(), back), kStileNonValido);
    EXPECT_EQ(stream, stored.data());
}

} // namespace style_record_fill_test
