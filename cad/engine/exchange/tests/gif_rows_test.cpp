// The row writer and the block reader of the exchange file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cad/engine/exchange/gif_rows.h"
#include "cad/engine/exchange/tests/mem_file.h"

namespace gif_rows_test {

namespace {

using gif_test::MemFile;

std::string Written(int32_t fileKind, const std::function<void(ContestoGIF&)>& write) {
    MemFile f;
    ContestoGIF c;
    c.file = f.fd();
    c.tipoFile = fileKind;
    write(c);
    return f.Contents();
}

// Every digit a real needs to read back as itself, and no more: survey coordinates keep their
// tenths of a millimetre.
TEST(GifRows, RealsAreWrittenWithEveryDigitAndShortExponent) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0.5, "0.5"},
                 {3.0, "3"},
                 {1234567.891, "1234567.891"},
                 {123456789.0, "123456789"},
                 {5820040.987654, "5820040.987654"},
                 {0.1 + 0.2, "0.30000000000000004"},
                 {0.00001, "1E-5"},
                 {1e20, "1E+20"},
                 {-2.5e-100, "-2.5E-100"}};
    for (const Case& c : cases) {
        MemFile f;
        ContestoGIF context;
        context.file = f.fd();
        SaveGIFReal(context, "ms", c.value);
        EXPECT_EQ(f.Contents(), std::string("ms ") + c.text + "\r\n") << c.value;
    }
}

TEST(GifRows, ZeroListMembersAreEmptyOnlyInNativeFiles) {
    auto write = [](ContestoGIF& c) {
        const int32_t v[] = {5, 0, 7};
        SaveGIFRow(c, kRigaListaInteri, "PT", 0, v, 0, nullptr, nullptr, nullptr, 3);
        SaveGIFInt(c, "HC", 0);
    };
    EXPECT_EQ(Written(kFileGIFNativo, write), "PT 5,,7\r\n");
    EXPECT_EQ(Written(kFileGIFRidotto, write), "PT 5,0,7\r\n");
}

// A 16-bit text goes through the code page; a character the code page lacks travels as its
// escape, and a backslash as one only where it would read as an escape; the reader gives back
// every character, and keeps a backslash that starts no escape of its own.
TEST(GifRows, SixteenBitTextKeepsTheCharactersTheCodePageLacks) {
    struct Case {
        std::u16string text;
        std::string row;
    } cases[] = {
        {u"5\u20AC\u0411", "5\x80\\U+0411"},
        {u"\u0416\u03A9\u6771?", "\\U+0416\\U+03A9\\U+6771?"},
        {u"\\U+0416 \\U+0041 \\P", "\\U+005CU+0416 \\U+0041 \\P"},
        {u"\\U+005C", "\\U+005CU+005C"},
        {u"\\U+003C>", "\\U+005CU+003C>"},
        {u"\U0001F600", "\\U+D83D\\U+DE00"},
    };
    for (const Case& c : cases) {
        auto write = [&c](ContestoGIF& context) {
            SaveGIFUText(context, "NS", c.text.data(), static_cast<int32_t>(c.text.size()));
        };
        EXPECT_EQ(Written(kFileGIFNativo, write), "NS " + c.row + "\r\n");
        EXPECT_EQ(TestoGIF(c.row), c.text);
    }
}

TEST(GifRows, MarkersInsideTextsAreBroken) {
    MemFile f;
    ContestoGIF c;
    c.file = f.fd();
    SaveGIFUText(c, "NS", u"a<>b!!!c", 8);
    EXPECT_EQ(f.Contents(), "NS a< >b!! !c\r\n");
    EXPECT_EQ(c.testiModificati, 1);
}

// The reduced kind goes only to the DXF plug-in: its texts go whole whatever their bytes (a field
// the native kind holds to 31 bytes, a whole row), the "<" of a block marker and the first "!" of
// a comment's start as their escapes, which the reader decodes; nothing is counted as changed.
TEST(GifRows, TextsOfTheReducedKindGoWholeTheirMarkersEscaped) {
    struct Case {
        std::u16string text;
        int32_t limit;
        std::string row;
    } cases[] = {
        {u"a<>b!!!c", kMaxTestoRigaGIF, "a\\U+003C>b\\U+0021!!c"},
        {u"<<>>!!!!", 31, "<\\U+003C>>\\U+0021\\U+0021!!"},
        {std::u16string(40, u'\u0416'), 31,
         [] {
             std::string row;
             for (int i = 0; i < 40; ++i)
                 row += "\\U+0416";
             return row;
         }()},
        {std::u16string(2000, u'b'), kMaxTestoRigaGIF, std::string(2000, 'b')},
    };
    for (const Case& c : cases) {
        ContestoGIF context;
        context.tipoFile = kFileGIFRidotto;
        MemFile f;
        context.file = f.fd();
        SaveGIFUText(context, "TX", c.text.data(), static_cast<int32_t>(c.text.size()), c.limit);
        EXPECT_EQ(f.Contents(), "TX " + c.row + "\r\n");
        EXPECT_EQ(TestoGIF(c.row), c.text);
        EXPECT_EQ(context.testiModificati, 0);
    }
}

TEST(GifRows, TextsLongerThanARowAreCutAndCounted) {
    MemFile f;
    ContestoGIF c;
    c.file = f.fd();
    const std::u16string fits(kMaxTestoRigaGIF, u'a'), longer(2000, u'b');
    SaveGIFUText(c, "TX", fits.data(), static_cast<int32_t>(fits.size()));
    EXPECT_EQ(c.testiModificati, 0);
    SaveGIFUText(c, "TX", longer.data(), static_cast<int32_t>(longer.size()));
    EXPECT_EQ(c.testiModificati, 1);
    EXPECT_EQ(f.Contents(), "TX " + std::string(kMaxTestoRigaGIF, 'a') + "\r\nTX " +
                                std::string(kMaxTestoRigaGIF, 'b') + "\r\n");
}

// A text is held to its field's bytes as written, an escape counting its seven: it is cut at the
// last whole character that fits (never inside an escape or between the two of a surrogate
// pair), and only a text that lost characters is counted.
TEST(GifRows, TextsAreHeldToTheirFieldsBytesAfterEscaping) {
    const std::u16string greek = u"\u0391\u0392\u0393\u0394\u0395"; // 5 x 7 bytes
    const std::u16string cjk = u"\u6771\u4EAC\U0001F600";           // 7 + 7 + 14 bytes
    struct Case {
        const char* what;
        std::u16string text;
        int32_t limit;
        std::string row;
        int32_t counted;
    } cases[] = {
        {"fits exactly", greek, 35, "\\U+0391\\U+0392\\U+0393\\U+0394\\U+0395", 0},
        {"one byte short", greek, 34, "\\U+0391\\U+0392\\U+0393\\U+0394", 1},
        {"Latin before", u"ab" + greek, 31, "ab\\U+0391\\U+0392\\U+0393\\U+0394", 1},
        {"a surrogate pair stays whole", cjk, 27, "\\U+6771\\U+4EAC", 1},
        {"a surrogate pair that fits", cjk, 28, "\\U+6771\\U+4EAC\\U+D83D\\U+DE00", 0},
        {"a whole row of Cyrillic", std::u16string(300, u'\u0416'), kMaxTestoRigaGIF,
         [] {
             std::string row;
             for (int i = 0; i < kMaxTestoRigaGIF / 7; ++i)
                 row += "\\U+0416";
             return row;
         }(),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemFile f;
        ContestoGIF context;
        context.file = f.fd();
        SaveGIFUText(context, "NS", c.text.data(), static_cast<int32_t>(c.text.size()), c.limit);
        EXPECT_EQ(f.Contents(), "NS " + c.row + "\r\n");
        EXPECT_LE(static_cast<int32_t>(c.row.size()), c.limit);
        EXPECT_EQ(context.testiModificati, c.counted);
        EXPECT_EQ(TestoGIF(c.row), c.text.substr(0, TestoGIF(c.row).size()));
    }
}

TEST(GifRows, FramedFileReadsBackBlockByBlockWithLineNumbers) {
    MemFile f;
    {
        ContestoGIF c;
        c.file = f.fd();
        EsportaGIF_Start(c);
        SaveGIFKey(c, "<>");
        SaveGIFText(c, "LAYER");
        SaveGIFInt(c, "HM", 1);
        SaveGIFText(c, "  HL 5 !!! comment");
        EsportaGIF_End(c);
    }
    ::lseek(f.fd(), 0, SEEK_SET);
    ContestoGIF c;
    c.file = f.fd();
    int32_t code = -1;
    SkipToBlockGIF(c, code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(c.numeroRiga, 1);
    ASSERT_GT(TakeBlockGIF(c), 0);
    ASSERT_GT(TakeRowGIF(c), 0);
    int32_t frame = -1;
    CheckFrameGIF(c, frame);
    EXPECT_EQ(frame, 1);
    ASSERT_GT(TakeBlockGIF(c), 0);
    int32_t n = TakeRowGIF(c);
    EXPECT_TRUE(RigaUgualeGIF(c, n, "LAYER"));
    EXPECT_EQ(c.nuovoRecord, 1);
    n = TakeRowGIF(c);
    EXPECT_TRUE(ChiaveGIF(c, n, "HM"));
    EXPECT_EQ(c.nuovoRecord, 0);
    n = TakeRowGIF(c);
    int32_t v = 0;
    EXPECT_TRUE(LeggiInteroGIF(c, n, v));
    EXPECT_EQ(v, 5);
    EXPECT_EQ(std::string(c.Riga(), n), "HL 5 ");
    EXPECT_EQ(c.numeroRiga, 9);
    EXPECT_EQ(TakeRowGIF(c), 0);
    ASSERT_GT(TakeBlockGIF(c), 0);
    ASSERT_GT(TakeRowGIF(c), 0);
    CheckFrameGIF(c, frame);
    EXPECT_EQ(frame, 2);
}

TEST(GifRows, DamagedFramingIsRefused) {
    struct Case {
        const char* bytes;
        int32_t skipCode;
        bool block;
    } cases[] = {
        {"\t<>\r\nTorvelimax\r\n", kGIFParagrafoErrato, false},
        {"\xEF\xBB\xBF<>\r\nTorvelimax\r\n", kGIFParagrafoErrato, false},
        {"\r\n<>\r\nTorvelimax", 0, false},      // last row without CR LF
        {"\r\n<>\r\nNS a<>b\r\n", 0, false},     // marker inside a value leaves an unended row
        {"\r\n<>x\r\nTorvelimax\r\n", 0, false}, // marker row with more on it
        {"\r\n<>  \r\nTorvelimax\r\n", 0, true},
    };
    for (const Case& k : cases) {
        MemFile f(k.bytes);
        ContestoGIF c;
        c.file = f.fd();
        int32_t code = -1;
        SkipToBlockGIF(c, code);
        EXPECT_EQ(code, k.skipCode) << k.bytes;
        if (code == 0) {
            EXPECT_EQ(TakeBlockGIF(c) > 0, k.block) << k.bytes;
        }
    }
}

TEST(GifRows, SubBlockMarkersFollowedByTextAreDisarmed) {
    MemFile f("\r\n<>\r\n<<SC\r\n<< SC\r\n<<   \r\n>>\r\n");
    ContestoGIF c;
    c.file = f.fd();
    int32_t code = 0;
    SkipToBlockGIF(c, code);
    ASSERT_GT(TakeBlockGIF(c), 0);
    int32_t n = TakeRowGIF(c);
    EXPECT_EQ(std::string(c.Riga(), n), "**SC");
    EXPECT_EQ(c.nuovoRecord, 1);
    n = TakeRowGIF(c);
    EXPECT_EQ(std::string(c.Riga(), n), "** SC");
    EXPECT_EQ(c.nuovoRecord, 0);
    n = TakeRowGIF(c);
    EXPECT_TRUE(RigaUgualeGIF(c, n, "<<"));
    n = TakeRowGIF(c);
    EXPECT_TRUE(RigaUgualeGIF(c, n, ">>"));
}

TEST(GifRows, LongBlocksAreReadWhole) {
    std::string bytes = "\r\n<>\r\nLAYER\r\n";
    for (int i = 0; i < 3000; ++i)
        bytes += "LN abcdefgh\r\n";
    bytes += "\r\n<>\r\nTorvelimax\r\n";
    MemFile f(bytes);
    ContestoGIF c;
    c.file = f.fd();
    int32_t code = 0;
    SkipToBlockGIF(c, code);
    ASSERT_GT(TakeBlockGIF(c), 30000);
    int rows = 0;
    while (TakeRowGIF(c) > 0)
        ++rows;
    EXPECT_EQ(rows, 3001);
    EXPECT_GT(TakeBlockGIF(c), 0);
}

} // namespace

} // namespace gif_rows_test
