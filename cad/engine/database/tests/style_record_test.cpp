// Colour, line, text and point style records, the dispatch by kind and the colour value.
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "cad/engine/database/tests/style_record_test_bytes.h"
#include "testsupport/fatal_recorder.h"

namespace style_record_test {

using namespace style_test;

// Each component is cut to its low byte and red takes the lowest place. 128 and 127 give 128 + 127
// * 256 = 32640. In the last case 257 becomes 0x01, -1 becomes 0xFF and 0x1234 becomes 0x34, so
// components out of range wrap instead of spilling into their neighbours.
TEST(RGBColore, PacksRedGreenBlueFromTheirLowBytes) {
    struct Case {
        int32_t r, g, b, colour;
    } cases[] = {
        {255, 0, 0, 0x0000FF},
        {0, 0, 255, 0xFF0000},
        {128, 127, 0, 32640},
        {256 + 1, -1, 0x1234, 0x34FF01},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RGBColore(c.r, c.g, c.b), c.colour) << c.r << " " << c.g << " " << c.b;
}

TEST(StyleRecordDefaults, LineStyleBytes) {
    RecordStileLinea line;
    // The garbage fill makes a byte that the initialiser leaves alone show up as 0xAB in the
    // comparison, gaps between the fields included.
    std::memset(&line, 0xAB, sizeof line);
    InitStileLinea(line);
    // The whole 32 bytes are fixed: a 1 at offset 0, the double 1.0 at offset 16 and zero
    // elsewhere.
    EXPECT_EQ(Of(line), Layout(32, {{0, B({1})}, {16, D(1.0)}}));
}

TEST(StyleRecordDefaults, PointStyleBytes) {
    RecordStilePunto point;
    std::memset(&point, 0xAB, sizeof point);
    InitStilePunto(point);
    // Offsets 13 to 19 are in no run, so they must be zero like the gaps of the line record.
    EXPECT_EQ(Of(point), Layout(24, {{0, D(1.0)}, {8, I(2)}, {12, B({1})}, {20, B({0, 50, 100, 150})}}));
}

TEST(StyleRecordDefaults, TextStyleStoredIn46Bytes) {
    StileEspanso buffer;
    std::memset(buffer.byte, 0xAB, sizeof buffer.byte);
    // The record is built inside a full StileEspanso because ComprimiStile works in place on the
    // buffer it is given.
    InitStileTesto(*reinterpret_cast<RecordStileTesto*>(buffer.byte));
    int32_t length = 0;
    ComprimiStile(buffer.byte, length, kStileTesto);
    // 16 bytes of head plus the 15 units of the default name at 2 bytes each make 46.
    ASSERT_EQ(length, 46);
    // The fourth byte, 15, is the number of name units. A reader needs it to know how much follows
    // the head, as no terminator is stored.
    const Bytes expected = Cat({B({0, 3, 0, 15}), D(1.0), B({100, 0, 100, 0}), U(u"Times New Roman")});
    EXPECT_EQ(Bytes(buffer.byte, buffer.byte + length), expected);
}

TEST(StyleRecord, ExpandedSizesByKind) {
    EXPECT_EQ(DimensioneStileEspanso(kStileColore), 8);
    EXPECT_EQ(DimensioneStileEspanso(kStileLinea), 32);
    EXPECT_EQ(DimensioneStileEspanso(kStileTesto), 144);
    EXPECT_EQ(DimensioneStileEspanso(kStileQuota), 628);
    EXPECT_EQ(DimensioneStileEspanso(kStileCampitura), 3600);
    EXPECT_EQ(DimensioneStileEspanso(kStilePunto), 24);
    // A number that is no style kind has size 0, which a caller can test for before it copies
    // anything.
    EXPECT_EQ(DimensioneStileEspanso(20107), 0);
}

// Compress then expand every kind: the stored length is what a table heap keeps of the record
// (the whole record for the colour, line and point kinds; the 16-byte head and the font name's
// units for a text; the head and the families in use, each with its dashes, for a fill; a
// dimension's varies with its contents and is not fixed here), and the expanded record comes
// back byte for byte.
TEST(StyleRecord, RoundTripOfEveryKind) {
    // The build function fills a buffer that is already zero, and stored is the expected
    // compressed length, with -1 where the length is not checked.
    struct Case {
        const char* name;
        int32_t kind;
        std::function<void(uint8_t*)> build;
        int32_t stored;
    } cases[] = {
        {"colour", kStileColore,
         [](uint8_t* r) {
             auto& c = *reinterpret_cast<RecordStileColore*>(r);
             c.C1 = RGBColore(1, 2, 3);
             c.C2 = RGBColore(250, 251, 252);
         },
         8},
        {"line", kStileLinea,
         [](uint8_t* r) {
             auto& l = *reinterpret_cast<RecordStileLinea*>(r);
             InitStileLinea(l);
             l.TY = 5;
             l.MD = 25;
             l.LC = 2;
             l.LJ = 3;
             l.sp = 0.35;
             l.lc = 12.5;
             l.P[0] = 100;
             l.P[1] = 56;
             l.P[2] = 20;
             l.P[3] = 24;
         },
         32},
        {"text", kStileTesto,
         [](uint8_t* r) {
             auto& t = *reinterpret_cast<RecordStileTesto*>(r);
             InitStileTesto(t);
             t.TY = 15;
             t.MD = 0xE3;
             t.FS = 9;
             t.hc = 2.5;
             t.NN = 5;
             // The slot is cleared first because InitStileTesto left a longer name there. Its
             // remaining units would not be stored with NN = 5, and the byte comparison after
             // expanding would fail. The stored length is 16 + 5 * 2 = 26.
             std::memset(t.NF, 0, sizeof t.NF);
             std::memcpy(t.NF, u"Arial", 10);
         },
         26},
        {"point", kStilePunto,
         [](uint8_t* r) {
             auto& p = *reinterpret_cast<RecordStilePunto*>(r);
             InitStilePunto(p);
             p.TY = 14;
             p.FS = 3;
             p.F3 = 0;
         },
         24},
        {"dimension", kStileQuota,
         [](uint8_t* r) { InitStileQuota(*reinterpret_cast<RecordStileQuota*>(r)); }, -1},
        {"fill", kStileCampitura,
         [](uint8_t* r) { InitStileTratteggio(*reinterpret_cast<RecordStileTratteggio*>(r)); }, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t size = DimensioneStileEspanso(c.kind);
        StileEspanso original{};
        c.build(original.byte);
        // Compression rewrites the buffer, so it runs on a copy and the original stays for the
        // final comparison.
        StileEspanso work = original;
        int32_t length = 0;
        ComprimiStile(work.byte, length, c.kind);
        if (c.stored >= 0) {
            EXPECT_EQ(length, c.stored);
        }
        // The stored record is what a table heap keeps: copy only its bytes into a fresh buffer.
        StileEspanso fresh{};
        std::memcpy(fresh.byte, work.byte, static_cast<size_t>(length));
        EXPECT_EQ(EspandiStile(fresh.byte, c.kind), kStileLetto);
        // Only the expanded size of the kind is compared, 24 bytes for a point for instance, since
        // the buffer is large enough for any kind.
        EXPECT_EQ(0, std::memcmp(fresh.byte, original.byte, static_cast<size_t>(size)));
    }
}

// Both directions report an unknown kind under their own name and leave the buffer as it was.
// Expanding also returns kStileNonValido, while compressing has no return value to check here and
// signals through a length of 0.
TEST(StyleRecord, UnknownKindIsFatalAndLeavesTheRecord) {
    testsupport::FatalErrorRecorder recorder;
    StileEspanso buffer;
    std::memset(buffer.byte, 0x5A, sizeof buffer.byte);
    const StileEspanso before = buffer;
    EXPECT_EQ(EspandiStile(buffer.byte, 20100), kStileNonValido);
    EXPECT_EQ(recorder.last(), "EspandiStile");
    EXPECT_EQ(0, std::memcmp(buffer.byte, before.byte, sizeof buffer.byte));

    // Starting from 99 shows that the length is really written on the error path, so a caller that
    // goes on stores no bytes.
    int32_t length = 99;
    ComprimiStile(buffer.byte, length, 20107);
    EXPECT_EQ(recorder.last(), "ComprimiStile");
    EXPECT_EQ(length, 0);
    EXPECT_EQ(0, std::memcmp(buffer.byte, before.byte, sizeof buffer.byte));
    // One report for each of the two calls and no second report from a nested helper.
    EXPECT_EQ(recorder.names().size(), 2u);
}

// The name slot holds 64 units, as 16 + 64 * 2 gives the expanded 144 bytes, so -1, 65 and 127
// fall outside it. Expanding refuses them and puts the default record in place of the input, so a
// caller that ignores the result still holds a usable style.
TEST(StyleRecord, TextNameLengthOutsideItsSlotIsRefusedOnExpand) {
    for (int8_t units : {int8_t{-1}, int8_t{65}, int8_t{127}}) {
        StileEspanso buffer{};
        auto& text = *reinterpret_cast<RecordStileTesto*>(buffer.byte);
        text.NN = units;
        // A value away from the default, so that a record which kept its old fields would fail the
        // comparison below.
        text.hc = 7.0;
        EXPECT_EQ(EspandiStile(buffer.byte, kStileTesto), kStileNonValido) << int(units);
        RecordStileTesto standard;
        InitStileTesto(standard);
        EXPECT_EQ(Of(text), Of(standard)) << int(units);
    }
}

// Compressing does not refuse a bad length as expanding does, but brings it into 0 to 64. So -3
// stores the head alone, 16 bytes, and 100 stores 64 units, 16 + 128 = 144. The case of 64 is the
// largest length that needs no change.
TEST(StyleRecord, TextNameLengthOutsideItsSlotIsStoredClamped) {
    struct Case {
        int8_t units;
        int32_t stored;
    } cases[] = {{-3, 16}, {64, 144}, {100, 144}};
    for (const Case& c : cases) {
        StileEspanso buffer{};
        auto& text = *reinterpret_cast<RecordStileTesto*>(buffer.byte);
        InitStileTesto(text);
        text.NN = c.units;
        int32_t length = 0;
        ComprimiStile(buffer.byte, length, kStileTesto);
        EXPECT_EQ(length, c.stored) << int(c.units);
        // The clamped count is also written back into the record, (144 - 16) / 2 = 64. If the old
        // count stayed, the expansion on the next line would refuse the record.
        EXPECT_EQ(buffer.byte[3], (c.stored - 16) / 2) << int(c.units);
        EXPECT_EQ(EspandiStile(buffer.byte, kStileTesto), kStileLetto);
    }
}

// Records embedded one after another (as in packed objects) are read back in turn; a reader
// stops exactly after its record.
TEST(StyleRecordStream, ReadersAdvancePastTheirRecord) {
    RecordStileColore colour{RGBColore(9, 8, 7), RGBColore(1, 2, 3)};
    RecordStileLinea line;
    InitStileLinea(line);
    line.sp = 0.5;
    RecordStileTesto text;
    InitStileTesto(text);
    // Cuts the default name to its first three units, so the stored text takes 16 + 3 * 2 = 22
    // bytes.
    text.NN = 3;
    RecordStilePunto point;
    InitStilePunto(point);
    point.dm = 4.0;

    // The five spare bytes lie behind the last record and are not part of the range given to the
    // readers.
    uint8_t stream[8 + 32 + 22 + 24 + 5];
    uint8_t* w = stream;
    ComprimiStileColore(w, colour);
    ComprimiStileLinea(w, line);
    ComprimiStileTesto(w, text);
    ComprimiStilePunto(w, point);
    ASSERT_EQ(w - stream, 8 + 32 + 22 + 24);

    const uint8_t* r = stream;
    // The limit is where the writers stopped, so the point record has to be accepted when it ends
    // exactly at the limit.
    const uint8_t* end = w;
    RecordStileColore colour2{};
    RecordStileLinea line2{};
    RecordStileTesto text2{};
    RecordStilePunto point2{};
    EXPECT_EQ(EspandiStileColore(r, end, colour2), kStileLetto);
    EXPECT_EQ(EspandiStileLinea(r, end, line2), kStileLetto);
    EXPECT_EQ(EspandiStileTesto(r, end, text2), kStileLetto);
    // The text is the only record here whose length depends on its content, so the position after
    // it shows that the reader moved by the stored 22 bytes and not by the expanded 144.
    EXPECT_EQ(r - stream, 8 + 32 + 22);
    EXPECT_EQ(EspandiStilePunto(r, end, point2), kStileLetto);
    EXPECT_EQ(r, end);
    EXPECT_EQ(Of(colour2), Of(colour));
    EXPECT_EQ(Of(line2), Of(line));
    // Only 22 bytes are compared, since the source slot still holds the rest of the default name,
    // which was not stored.
    EXPECT_EQ(Of(text2, 22), Of(text, 22));
    EXPECT_EQ(Of(point2), Of(point));
}

// Each case offers one byte less than its record needs. For the text there are two limits: 15
// bytes cut the head, and 45 bytes hold the head but only 29 of the 30 name bytes that it
// announces.
TEST(StyleRecordStream, TruncatedRecordIsRefusedWithoutMoving) {
    uint8_t stream[64] = {};
    RecordStileTesto text;
    InitStileTesto(text);
    uint8_t* w = stream;
    ComprimiStileTesto(w, text); // 46 bytes

    struct Case {
        const char* name;
        std::function<int32_t(const uint8_t*&, const uint8_t*)> read;
        int32_t available;
    } cases[] = {
        {"colour",
         [](const uint8_t*& s, const uint8_t* e) {
             RecordStileColore r;
             return EspandiStileColore(s, e, r);
         },
         7},
        {"line",
         [](const uint8_t*& s, const uint8_t* e) {
             RecordStileLinea r;
             return EspandiStileLinea(s, e, r);
         },
         31},
        {"point",
         [](const uint8_t*& s, const uint8_t* e) {
             RecordStilePunto r;
             return EspandiStilePunto(s, e, r);
         },
         23},
        {"text head",
         [](const uint8_t*& s, const uint8_t* e) {
             RecordStileTesto r;
             return EspandiStileTesto(s, e, r);
         },
         15},
        {"text name",
         [](const uint8_t*& s, const uint8_t* e) {
             RecordStileTesto r;
             return EspandiStileTesto(s, e, r);
         },
         45},
    };
    for (const Case& c : cases) {
        const uint8_t* r = stream;
        EXPECT_EQ(c.read(r, stream + c.available), kStileNonValido) << c.name;
        // The read pointer must stay at the start of the refused record, so the caller does not
        // continue in the middle of it.
        EXPECT_EQ(r, stream) << c.name;
    }
}

TEST(StyleRecordStream, RefusedTextBecomesTheDefaultRecord) {
    uint8_t stream[20] = {};
    stream[3] = 2; // two name units announced, none present
    RecordStileTesto text;
    std::memset(&text, 0xCD, sizeof text);
    const uint8_t* r = stream;
    // The limit is set right after the head. The two units would fit in the array, which ends at
    // 20, so the reader has to go by the limit it is given.
    EXPECT_EQ(EspandiStileTesto(r, stream + 16, text), kStileNonValido);
    RecordStileTesto standard;
    InitStileTesto(standard);
    EXPECT_EQ(Of(text), Of(standard));
}

} // namespace style_record_test
