// Dimension and fill styles of exchange files: their parts and families, the tests made while
// reading them, and the writer's rows read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cad/engine/database/style_record.h"
#include "cad/engine/exchange/gif_context.h"
#include "cad/engine/exchange/gif_rows.h"
#include "cad/engine/exchange/tests/mem_file.h"
#include "cad/engine/exchange/gif_styles.h"

namespace gif_composite_styles_test {

namespace {

using gif_test::MemFile;

// Reads body (the rows of an inline sub-block after its kind row, ">>" included) with reader.
template <class Record, class Reader>
int32_t ReadInline(const std::string& body, Record& record, Reader reader) {
    // The body sits between two block markers. The leading one lets SkipToBlockGIF and
    // TakeBlockGIF stop just before the first body row, and the trailing one ends the block for a
    // body that lacks its own ">>".
    MemFile f("\r\n<>\r\n" + body + "\r\n<>\r\n");
    ContestoGIF c;
    c.file = f.fd();
    int32_t code = 0;
    SkipToBlockGIF(c, code);
    // A non-void function cannot use ASSERT_GT, which returns without a value, so a failure here
    // is recorded and the reader still runs.
    EXPECT_GT(TakeBlockGIF(c), 0);
    // Starts at -1, which is neither accepted (0) nor refused (1), so a reader that never sets its
    // result fails each expectation.
    int32_t result = -1;
    reader(c, record, nullptr, result, 1);
    return result;
}

// The fixed rows are accepted on their own, as the empty case shows, so a case gives only the rows
// it adds or repeats. "T4 10" after "T4 15", for instance, is refused because of the 10.
int32_t ReadDimension(const std::string& extra, RecordStileQuota& r) {
    return ReadInline("dm 1\r\nT4 15\r\nT9 1\r\nTc 1\r\nTf 1\r\nTi 1\r\n" + extra + ">>\r\n", r,
                      ImportaGIF_StileQuota);
}

// Left without its closing ">>" so that a case can append rows that replace earlier ones, such as
// "TY 2" after "TY 1", before closing the family, or leave it open on purpose.
const std::string kFamily1 = "<<\r\nLF\r\nHK 1\r\nTY 1\r\nNI 2\r\nNL 1\r\nfc 1\r\npy 1\r\n";

int32_t ReadFill(const std::string& body, RecordStileTratteggio& r) {
    return ReadInline("dm 1\r\n" + body + ">>\r\n", r, ImportaGIF_StileRiempimento);
}

TEST(GifCompositeStyles, DimensionStyleTestsEachRowAndTheParts) {
    struct Case {
        const char* extra;
        // 0 when the rows are accepted, 1 when they are refused. The SP cases mark a length limit
        // with blanks counted: a blank, 14 letters and a blank make 16 and pass, while 17 letters
        // do not.
        int32_t result;
    } cases[] = {
        {"", 0},
        {"T4 10\r\n", 1},
        {"T4 29\r\n", 0},
        {"L5 -125\r\nT6 -125\r\nT7 125\r\n", 0},
        {"L5 -126\r\n", 1},
        {"Ta -5\r\nTd 7\r\nTg 1\r\nTj -128\r\n", 0}, // written by the writer, so read back
        {"T9 0\r\n", 1},
        {"<<\r\nSG\r\nHK 2\r\nL4 -3\r\n>>\r\n<<\r\nSG\r\nHK 1\r\n>>\r\n<<\r\nSG\r\nHK 3\r\n>>\r\n", 0},
        {"<<\r\nSG\r\nHK 2\r\n>>\r\n<<\r\nSG\r\nHK 2\r\n>>\r\n", 1},
        {"<<\r\nSG\r\nM1 3\r\n>>\r\n", 1},
        {"<<\r\nMK\r\nHK 1\r\n>>\r\n", 1}, // a mark part needs its symbol
        {"<<\r\nMK\r\nHK 1\r\nD1 20\r\n>>\r\n", 1},
        {"<<\r\nMK\r\nHK 1\r\nTY 10\r\n>>\r\n", 1},
        {"<<\r\nMK\r\nHK 2\r\nTY 9\r\nHB 4\r\n>>\r\n", 0},
        {"<<\r\nUL\r\nms 1\r\nCU 1\r\n>>\r\n", 1},
        {"<<\r\nUL\r\nms 1\r\nCU 1\r\nFM 1\r\n>>\r\n", 0},
        {"<<\r\nUL\r\nms 1\r\nCU 1\r\nFM 1\r\n>>\r\n<<\r\nUL\r\nms 1\r\nCU 1\r\nFM 1\r\n>>\r\n", 1},
        {"<<\r\nUA\r\nms 1\r\nCU 4\r\nDS 5\r\na0 -0.5\r\n>>\r\n", 0},
        {"<<\r\nST\r\nhc 2\r\nBC 100\r\nNF Arial\r\n>>\r\n", 0},
        {"<<\r\nST\r\nhc 2\r\nBC 100\r\n>>\r\n", 1},
        {"<<\r\nXX\r\n>>\r\n", 1},
        {"SP  abcdefghijklmn \r\n", 0},
        {"SP abcdefghijklmnopq\r\n", 1},
        {"HM 1\r\n", 1},
        {"ZZ 1\r\n", 1},
    };
    for (const Case& k : cases) {
        // A fresh record for each case, so parts read by one case cannot count as duplicates in
        // the next.
        RecordStileQuota r{};
        EXPECT_EQ(ReadDimension(k.extra, r), k.result) << k.extra;
    }
    RecordStileQuota r{};
    // Calls ReadInline directly because ReadDimension would add the Ti row, whose absence alone
    // must cause the refusal.
    ASSERT_EQ(ReadInline("dm 1\r\nT4 15\r\nT9 1\r\nTc 1\r\nTf 1\r\n>>\r\n", r, ImportaGIF_StileQuota), 1);
}

TEST(GifCompositeStyles, DimensionStyleKeepsSignedBytesBlanksAndReadsBackAsLinear) {
    RecordStileQuota r{};
    ASSERT_EQ(ReadDimension("TY 20\r\nL5 -5\r\nTa -5\r\nT5 3\r\nSP  ab \r\n<<\r\nSG\r\nHK 2\r\nL4 -3\r\n>>\r\n", r), 0);
    // Kind 20 is accepted but stored as 10.
    EXPECT_EQ(r.TY, 10);
    // L5 is an unsigned byte, so -5 is held as 251 and needs the cast to compare; Ta below is
    // compared as it is.
    EXPECT_EQ(static_cast<int8_t>(r.L5), -5);
    EXPECT_EQ(r.Ta, -5);
    EXPECT_EQ(r.T5, 3);
    // NT[0] holds the length of SP in characters, with the leading and trailing blanks counted: "
    // ab " gives 4.
    EXPECT_EQ(r.NT[0], 4);
    EXPECT_EQ(std::u16string(r.SP, 4), u" ab ");
    // HK counts parts from 1 and the array from 0, so "HK 2" fills SG[1].
    EXPECT_EQ(r.SG[1].L4, -3);
}

TEST(GifCompositeStyles, FillStyleTestsItsFamilies) {
    struct Case {
        std::string body;
        int32_t result;
    } cases[] = {
        {"", 1},
        {kFamily1 + ">>\r\n", 0},
        {kFamily1 + "TY 2\r\nc1 0.5\r\nc2 -0.5\r\n>>\r\n", 0},
        {kFamily1 + "TY 2\r\nc1 0.5\r\nc2 0.4\r\n>>\r\n", 1},
        {kFamily1 + "px 1\r\npy 0\r\n>>\r\n", 1},  // the step along the lines
        {kFamily1 + "NL 3\r\n>>\r\n", 1},
        {kFamily1 + ">>\r\n" + kFamily1 + ">>\r\n", 1}, // family 1 twice
        {"<<\r\nSG\r\n>>\r\n", 1},
        {kFamily1, 1}, // the block ends inside the family
    };
    for (const Case& k : cases) {
        RecordStileTratteggio r{};
        EXPECT_EQ(ReadFill(k.body, r), k.result) << k.body;
    }
}

// Both composite kinds written as STYLE blocks read back into the same records.
TEST(GifCompositeStyles, WrittenStylesReadBackEqual) {
    RecordStileQuota q{};
    q.dm = 2.5;
    q.TY = 10;
    q.L5 = static_cast<uint8_t>(-5);
    q.T4 = 15;
    q.T9 = q.Tc = q.Tf = q.Ti = 100;
    q.Ta = -7;
    q.Tj = 3;
    q.L8 = 0x123456;
    q.Tm = 0.01;
    // The texts are copied without a terminator, so each length must match its copy: 3 characters
    // here, 6 bytes in the memcpy. NN, NA and NU do the same for NF, ULA and UAU.
    q.NT[1] = 3;
    std::memcpy(q.SS, u" mm", 6);
    q.SG[2].L4 = -4;
    q.SG[0].C2 = 0xFF;
    q.MK[0].TY = 1; // a mark part without its symbol is refused: stored styles always have both
    q.MK[1].TY = 4;
    q.MK[1].HB = 12;
    q.ST.hc = 1.5;
    q.ST.BC = 90;
    q.ST.NN = 5;
    std::memcpy(q.ST.NF, u"Arial", 10);
    q.UL.ms = 0.001;
    q.UL.CU = 3;
    q.UL.FM = 1;
    q.UL.NA = 2;
    std::memcpy(q.ULA, u"mm", 4);
    q.UA.ms = 0.0174532; // reals travel with eight digits
    q.UA.CU = 2;
    q.UA.DS = 1;
    q.UA.NU = 5;
    std::memcpy(q.UAU, u"gradi", 10);

    RecordStileTratteggio t{};
    t.dm = 0.2;
    t.MD = 1;
    // Bits 0 and 2 mark the families in use and must agree with the indices filled below. They are
    // written as HK 1 and HK 3, and no HK 2 appears.
    t.maschera = 0b101;
    for (int k : {0, 2}) {
        t.LF[k].TY = 2;
        t.LF[k].NI = 3;
        t.LF[k].NL = 2;
        t.LF[k].fc = 1.0;
        t.LF[k].px = 0.5;
        t.LF[k].py = 1.0;
        // Gives 0 for the first family and 0.5 for the third, so families read back into each
        // other's place would show.
        t.LF[k].xy = 0.25 * k;
        t.LF[k].c[0] = 0.75;
        t.LF[k].c[1] = -0.25;
    }

    MemFile f;
    ContestoGIF w;
    w.file = f.fd();
    w.HM = 1;
    EsportaGIF_StileQuota(w, 0, q, nullptr, kModoOggettoStile);
    EsportaGIF_StileRiempimento(w, 0, t, nullptr, kModoOggettoStile);
    const std::string written = f.Contents();
    EXPECT_LT(written.find("HK 1\r\nTY 2"), written.find("HK 3\r\nTY 2"));
    // The search also covers the dimension's rows; its second mark has TY 4, so it cannot be taken
    // for a second fill family.
    EXPECT_EQ(written.find("HK 2\r\nTY 2"), std::string::npos);
    EXPECT_NE(written.find("Ta -7\r\n"), std::string::npos);

    // Each sub-block starts after its "<<" and kind rows (12 bytes).
    const size_t fill = written.find("<<\r\nSF\r\n");
    ASSERT_NE(fill, std::string::npos);
    RecordStileQuota qBack{};
    // Skips 8 bytes, four for "<<" and its line end and four for the kind row, because ReadInline
    // expects the body alone. The dimension ends where the fill begins, hence the length fill - 8.
    ASSERT_EQ(ReadInline(written.substr(8, fill - 8), qBack, ImportaGIF_StileQuota), 0);
    // Compares whole records byte by byte, so a field changed on the way shows even if it was left
    // at zero above, and reals must return bit for bit.
    EXPECT_EQ(std::memcmp(&qBack, &q, sizeof q), 0);
    RecordStileTratteggio tBack{};
    ASSERT_EQ(ReadInline(written.substr(fill + 8), tBack, ImportaGIF_StileRiempimento), 0);
    EXPECT_EQ(std::memcmp(&tBack, &t, sizeof t), 0);

    MemFile g;
    ContestoGIF r;
    r.file = g.fd();
    // With a style number other than 0 the writer puts out a single row naming that number, HQ for
    // the dimension and HF for the fill, and none of the record's own rows.
    EsportaGIF_StileQuota(r, 5, q, nullptr, kModoOggettoStile);
    EsportaGIF_StileRiempimento(r, 6, t, nullptr, kModoOggettoStile);
    EXPECT_EQ(g.Contents(), "HQ 5\r\nHF 6\r\n");
}

} // namespace

} // namespace gif_composite_styles_test
