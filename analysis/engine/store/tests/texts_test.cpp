/*
 * Exercises the text routines of the store: lookup of string ids, filling of bracketed
 * placeholders, number fields, text parsing and message boxes. The tests built on EngineTest use
 * engine state that the code under test reads, such as the domain type, the output file and the
 * main window, and then look at returned text, file bytes or the boxes the fixture recorded. Tests
 * that need no engine state use plain TEST. Wrong arguments are expected to be reported by name,
 * so those checks create a FatalErrorRecorder just before the faulty calls and read its names
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "analysis/engine/store/texts.h"
#include "engine_fixture.h"

namespace texts_test {

namespace {

using pxrtest::EngineTest;

// The array starts zeroed, so an id that yields no text gives an empty string.
std::u16string Text(int32_t id) {
    char16_t text[300] = {};
    GetUCString(id, text, 300);
    return text;
}

// Number fields carry no terminator, so the string is built from the width and not by searching
// for a null.
std::u16string Field(const char16_t* field, int width) {
    return std::u16string(field, static_cast<size_t>(width));
}

TEST_F(EngineTest, TextsComeFromTheStringTable) {
    EXPECT_EQ(Text(18402), u"Attenzione");
    EXPECT_EQ(Text(20303), u"m²");
    EXPECT_EQ(Text(4), u"");
    char16_t small[5];
    // A capacity of 5 leaves room for 4 characters and the terminator, and the result counts the
    // characters alone.
    EXPECT_EQ(GetUCString(18402, small, 5), 4);
    EXPECT_EQ(std::u16string(small), u"Atte");
}

TEST_F(EngineTest, TitleOfTheDomainFollowsItsType) {
    // Types 6 and 7 share one title. A type outside 4 to 7 keeps the general text of id 10051.
    struct Case {
        int32_t type;
        const char16_t* title;
    } cases[] = {{4, u"DOMINIO RESISTENTE N-Mx"},
                 {5, u"DOMINIO RESISTENTE N-My"},
                 {6, u"DOMINIO RESISTENTE N-Mx-My"},
                 {7, u"DOMINIO RESISTENTE N-Mx-My"},
                 {0, u"DOMINIO"},
                 {9, u"DOMINIO"}};
    for (const Case& c : cases) {
        DOC().domainType = c.type;
        char16_t text[64] = {};
        // The id is passed negative on purpose: the sign is dropped before the lookup, so -10051
        // and 10051 mean the same text.
        GetTitleUCString(-10051, text, 64);
        EXPECT_EQ(std::u16string(text), c.title) << c.type;
    }
}

TEST_F(EngineTest, EdgeAndMaterialIdsByTable) {
    // In table 2 the codes 1 to 4 and 101 to 104 give the same ids, so the cases mix both ranges.
    // Any other code there falls back to 18100, while table 3 answers 0.
    EXPECT_EQ(IdsPxr_(101, 2), 11016);
    EXPECT_EQ(IdsPxr_(2, 2), 11017);
    EXPECT_EQ(IdsPxr_(103, 2), 11018);
    EXPECT_EQ(IdsPxr_(4, 2), 11019);
    EXPECT_EQ(IdsPxr_(5, 2), 18100);
    EXPECT_EQ(IdsPxr_(4, 3), 11694);
    EXPECT_EQ(IdsPxr_(5, 3), 0);
    testsupport::FatalErrorRecorder recorder;
    // Table 1 is neither 2 nor 3, the case that is reported as a fatal error.
    IdsPxr_(1, 1);
    EXPECT_EQ(recorder.last(), "IdsPxr_");
}

TEST_F(EngineTest, IntegersFillTheirPlaceholdersInTurn) {
    char16_t text[64] = u"Riscontrati [§I] errori nei dati";
    // The text has 32 characters; the 4 of the placeholder give way to the single digit 3, hence
    // 29.
    EXPECT_EQ(InsertValuesToUCString(text, 64, std::array{3}.data(), 1), 29);
    EXPECT_EQ(std::u16string(text), u"Riscontrati 3 errori nei dati");

    char16_t two[64] = u"tra [§I] e [§I]";
    InsertValuesToUCString(two, 64, std::array{-12345678, 80, 7}.data(), 3); // the third is ignored
    EXPECT_EQ(std::u16string(two), u"tra -12345678 e 80");

    char16_t one[64] = u"[§I] e [§I]";
    // With fewer values than placeholders, those left over stay in the text as they are.
    InsertValuesToUCString(one, 64, std::array{1}.data(), 1);
    EXPECT_EQ(std::u16string(one), u"1 e [§I]");

    // Without "[§I]" the integers go into "[§V]"; with both, only "[§I]" is filled.
    char16_t values[64] = u"[§V] e [§V]";
    InsertValuesToUCString(values, 64, std::array{5, 6}.data(), 2);
    EXPECT_EQ(std::u16string(values), u"5 e 6");
    char16_t mixed[64] = u"[§V] [§I]";
    InsertValuesToUCString(mixed, 64, std::array{5, 6}.data(), 2);
    EXPECT_EQ(std::u16string(mixed), u"[§V] 5");
}

TEST_F(EngineTest, PlaceholderFillsStayWithinTheCapacity) {
    char16_t text[10] = u"ab[§I]cd";
    std::u16string before(text, 10);
    // The fill starts at index 2, so 8 of the 10 units are left for nine digits. The tail "cd" is
    // pushed out, and the terminator then takes the place of the digit 8, which leaves 9
    // characters.
    const int32_t length = InsertValuesToUCString(text, 10, std::array{123456789}.data(), 1);
    EXPECT_EQ(length, 9);
    EXPECT_EQ(std::u16string(text), u"ab1234567");
    char16_t shrink[12] = u"a[§I]bcdef";
    // Here the insert is shorter than the placeholder, so the tail moves down by three and the
    // units freed at the end must be zero, with no second copy of the last letters.
    InsertValuesToUCString(shrink, 12, std::array{7}.data(), 1);
    EXPECT_EQ(std::u16string(shrink), u"a7bcdef");
    EXPECT_EQ(shrink[10], u'\0');
}

TEST_F(EngineTest, RealsAndStringsFillValuePlaceholders) {
    char16_t text[64] = u"[§V] e [§V]";
    // One value for two placeholders, in fixed form with 2 decimals: 1.5 becomes 1.50 and the
    // second placeholder remains.
    InsertRValuesToUCString(text, 64, std::array{1.5}.data(), 1, 1, 2);
    EXPECT_EQ(std::u16string(text), u"1.50 e [§V]");
    char16_t file[64] = u"[§V]\nFile incompatibile.";
    // The 20 is only an upper bound for reading the insert, which ends earlier at its terminator.
    InsertUCStringToUCString(file, 64, u"/d/a.UdM", 20);
    EXPECT_EQ(std::u16string(file), u"/d/a.UdM\nFile incompatibile.");
    testsupport::FatalErrorRecorder recorder;
    // A capacity of 0 is refused before anything is read or written, so the null pointers passed
    // along do no harm and each call reports exactly one name.
    InsertValuesToUCString(file, 0, nullptr, 0);
    InsertRValuesToUCString(file, 0, nullptr, 0, 1, 1);
    InsertUCStringToUCString(file, 0, nullptr, 0);
    EXPECT_EQ(recorder.names(),
              (std::vector<std::string>{"InsertIValuesToUCString-0", "InsertRValuesToUCString-0",
                                        "InsertUCStringToUCString-0"}));
}

TEST(NumberFields, IntegersAreRightAlignedOrQuestionMarks) {
    // The width includes the sign: -99 just fits in 3 places, whereas -100 needs 4 and turns the
    // whole field into question marks.
    struct Case {
        int32_t value;
        int32_t width;
        const char* text;
    } cases[] = {{-5, 3, " -5"},  {12345, 3, "???"}, {0, 3, "  0"},
                 {-99, 3, "-99"}, {-100, 3, "???"},  {INT32_MIN, 11, "-2147483648"},
                 {7, 1, "7"}};
    for (const Case& c : cases) {
        char field[16];
        Int4ToString(c.value, field, c.width);
        EXPECT_EQ(std::string(field, static_cast<size_t>(c.width)), c.text) << c.value;
        char16_t wide[16];
        Int4ToUString(c.value, wide, c.width);
        // The expected texts are plain ASCII, so widening them byte by byte gives the 16-bit
        // field.
        std::u16string expected(c.text, c.text + c.width);
        EXPECT_EQ(Field(wide, c.width), expected);
    }
    testsupport::FatalErrorRecorder recorder;
    char field[4];
    Int4ToString(1, field, 0);
    char16_t wide[4];
    Int4ToUString(1, wide, 0);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"Int4ToString", "Int4ToUString"}));
}

TEST(NumberFields, RealsInFixedExponentAndAutomaticForm) {
    // A text shorter than its width stands for the same text with more spaces on its left; the
    // loop adds them before comparing.
    struct Case {
        double value;
        int32_t width, kind, decimals;
        const char16_t* text;
    } cases[] = {
        {123.4, 10, 2, 2, u"  1.23E+02"},
        {0.05, 10, 1, 3, u"     0.050"},
        {0.05, 10, 3, 3, u" 5.000E-02"},
        {0.0, 10, 3, 3, u"     0.000"},
        {9.9996, 10, 1, 3, u"    10.000"},
        {-2.5, 6, 1, 1, u"  -2.5"},
        {1234.5, 6, 1, 0, u"  1235"},
        {0.006, 6, 1, 2, u"  0.01"},
        {0.0001, 6, 1, 2, u"  0.00"},
        {1234567.0, 8, 3, 2, u"1.23E+06"},
        {1234.5, 10, 3, 2, u"   1234.50"},
        {-0.5, 5, 1, 2, u"-0.50"},
        {-0.5, 4, 1, 2, u"????"},
        {1.0, 3, 2, 1, u"???"},
        {123456789012.34, 16, 1, 2, u" 123456789000.00"},
        {99.99, 8, 2, 1, u"1.0E+02"},
        {1e-150, 10, 2, 2, u"1.00E-150"},
        // Digits that need a power of ten beyond the largest double to be shown.
        {1e-307, 10, 2, 2, u"1.00E-307"},
        {-2.5e-308, 12, 3, 3, u"-2.500E-308"},
    };
    for (const Case& c : cases) {
        char16_t field[32];
        Real8ToUString(c.value, field, c.width, c.kind, c.decimals);
        const std::u16string expected =
            std::u16string(c.text).size() < static_cast<size_t>(c.width)
                ? std::u16string(static_cast<size_t>(c.width) - std::u16string(c.text).size(), u' ') + c.text
                : std::u16string(c.text);
        EXPECT_EQ(Field(field, c.width), expected) << c.value << " kind " << c.kind;
    }
    testsupport::FatalErrorRecorder recorder;
    char16_t field[8];
    // Each call breaks one limit: width 0, then kind 4 where 3 is the highest, then 10 decimals
    // where 9 is the highest.
    Real8ToUString(1.0, field, 0, 1, 1);
    Real8ToUString(1.0, field, 8, 4, 1);
    Real8ToUString(1.0, field, 8, 1, 10);
    EXPECT_EQ(recorder.names().size(), 3u);
}

TEST(TextToInteger, SyntaxAndValue) {
    // The status is 0 for a well-formed number, -1 for no text, and otherwise the one-based
    // position of the first character that does not fit. Blank text also gives 1.
    struct Case {
        const char* text;
        int32_t status;
        int32_t value; // 99 when left unchanged
    } cases[] = {{"  -12  ", 0, -12},
                 {"1 2", 2, 1},
                 {"12a", 3, 12},
                 {"    ", 1, 99},
                 {"-", 1, 99},
                 {" +", 2, 0},
                 {"99999999999", 0, 2147483647},
                 {"-99999999999", 0, -2147483647},
                 {"-2147483648", 0, INT32_MIN},
                 {"+7", 0, 7}};
    for (const Case& c : cases) {
        // The start value 99 shows whether the call wrote a result or left the variable alone.
        int32_t value = 99;
        const int32_t length = static_cast<int32_t>(std::strlen(c.text));
        EXPECT_EQ(StringToInt4(value, c.text, length), c.status) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    int32_t value = 99;
    EXPECT_EQ(StringToInt4(value, "", 0), -1);
    EXPECT_EQ(value, 99);
}

TEST(TextHelpers, FindTrimAndConvert) {
    EXPECT_EQ(StringIndex("abcabc", "ca", 6, 2), 3);
    // Positions count from 1 and 0 means not found. With only 3 characters to search, the match at
    // position 3 would run past the end.
    EXPECT_EQ(StringIndex("abcabc", "ca", 3, 2), 0);
    EXPECT_EQ(UCStringIndex(u"xx[§V]", u"[§V]", 6, 4), 3);
    char16_t text[16] = u"  ab c  ";
    EXPECT_EQ(TrimUCString(text, 16), 4);
    EXPECT_EQ(std::u16string(text), u"ab c");
    char16_t left[16] = u"   x ";
    EXPECT_EQ(TrimLeftUCString(left, 16), 2);
    EXPECT_EQ(std::u16string(left), u"x ");
    // An array filled to its last unit has no terminator; trimming then returns 0 and changes
    // nothing.
    char16_t full[3] = {u' ', u'a', u' '};
    EXPECT_EQ(TrimUCString(full, 3), 0);
    EXPECT_EQ(full[0], u' ');
    char upper[] = "ab\xe8z";
    // The length 3 stops before the z, and the byte above ASCII is left as it is.
    UpperCaseString(upper, 3);
    EXPECT_STREQ(upper, "AB\xe8z");
    char16_t wide[4] = {};
    EXPECT_EQ(StringToUCString("\xb0"
                               "C",
                               wide, 2),
              2);
    EXPECT_EQ(std::u16string(wide), u"°C");
    char back[4] = {};
    UCStringToString(u"m²", back, 2);
    EXPECT_STREQ(back, "m\xb2");
    testsupport::FatalErrorRecorder recorder;
    TrimUCString(text, 0);
    TrimLeftUCString(text, 0);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"TrimUCString", "TrimLeftUCString"}));
}

TEST_F(EngineTest, OutputLinesEndWithCarriageReturnAndLineFeed) {
    EngineFile file = 0;
    OpenFile(file, Path("out.txt").c_str(), kCreateAlways, kAccessReadWrite);
    GV().outputFile = file;
    WriteOutputLine("Sezione 1", 9);
    // An empty line still writes its line end, which accounts for the second pair in the expected
    // bytes.
    WriteOutputLine("", 0);
    CloseFile(file, "", 0);
    EXPECT_EQ(pxrtest::ReadBytes(root_ / "out.txt"), "Sezione 1\r\n\r\n");
}

// Message boxes ----------------------------------------------------------------------------------

TEST_F(EngineTest, MessageBoxKindsChooseTitleAndIcon) {
    // The main window set here must come back as the owner of the box.
    GV().mainWindow = 3;
    MessageBoxIds(18431, 2);
    MessageBoxIds(18431, 3);
    MessageBoxIds(18431, 1);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Attenzione");
    EXPECT_EQ(boxes[0].type, kMbIconExclamation);
    EXPECT_EQ(boxes[1].caption, " ");
    EXPECT_EQ(boxes[1].type, 0u);
    EXPECT_EQ(boxes[2].caption, "Errore");
    EXPECT_EQ(boxes[2].type, kMbIconHand);
    EXPECT_EQ(boxes[2].owner, 3);
    // Without values the placeholder is shown unfilled, converted to the single-byte code page.
    EXPECT_EQ(boxes[2].text, "Riscontrati [\xa7I] errori nei dati");
}

TEST_F(EngineTest, MessageBoxesFillTheirTexts) {
    MessageBoxValue(18431, 2, 4);
    EXPECT_EQ(boxes.back().text, "Riscontrati 4 errori nei dati");
    MessageBoxValues(18531, 1, std::array{3, 80}.data(), 2);
    EXPECT_EQ(boxes.back().text, "Assegnare un valore compreso tra 3 e 80");
    MessageBoxString(18511, 1, "C:\\a\xe8.UdM", 9);
    EXPECT_EQ(boxes.back().text, "C:\\a\xe8.UdM\nFile incompatibile.");
    MessageBoxIdList(std::array{18400, 18402}.data(), 2, 2);
    // The texts of an id list are joined by a line break into one box.
    EXPECT_EQ(boxes.back().text, "Errore\r\nAttenzione");
    // The fixture hands out these answers in place of a user's click.
    answers = {kIdYes};
    EXPECT_EQ(MessageBoxYesNo(18515, 4, u"f.UdM", 6), kIdYes);
    EXPECT_EQ(boxes.back().type, kMbYesNo | kMbIconQuestion);
    EXPECT_EQ(boxes.back().caption, "Attenzione");
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(boxes.back().text.rfind("f.UdM\nFile di versione diversa", 0), 0u);
}

} // namespace

} // namespace texts_test
