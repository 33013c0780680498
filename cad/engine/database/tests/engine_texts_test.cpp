/*
 * Exercises the UTF-16 name helpers: measuring, trimming, comparing without case, numbering
 * duplicates, searching, and copying or converting. Making a name unique builds on two of them: as
 * long as another name compares equal, the number suffix is added or advanced. The same rules are
 * tried on a single name against a Box, on all names inside a Box, and on fixed-width lists. Names
 * in a Box carry a byte length and no terminating NUL, while names in arrays end at a NUL within
 * their slot.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/engine_values.h"
#include "testsupport/fatal_recorder.h"

namespace engine_texts_test {

namespace {

// Runs ChangeUCNome on a copy and returns the text up to its first NUL. The filler characters make
// a missing terminator visible in the result, and the four extra units lie beyond the capacity
// passed on.
std::u16string Changed(const std::u16string& name, int32_t capacity) {
    std::vector<char16_t> array(static_cast<size_t>(capacity) + 4, u'#');
    std::copy(name.begin(), name.end(), array.begin());
    array[name.size()] = 0;
    ChangeUCNome(array.data(), capacity);
    return std::u16string(array.data());
}

// A kind-5 name Box holding the given names.
struct Names {
    Box box;
    explicit Names(const std::vector<std::u16string>& names) {
        CreateBox(box, kBoxDati);
        for (const auto& name : names) {
            // The second header field is the length in bytes, two for each char16_t; Texts halves
            // it again.
            int32_t head[2] = {0, static_cast<int32_t>(name.size() * 2)};
            // Positions in a Box count from 1, so inserting at count + 1 appends.
            BoxElementIns(box, box.count + 1, head, name.data());
        }
    }
    ~Names() { TerminateBox(box); }
    std::vector<std::u16string> Texts() const {
        std::vector<std::u16string> texts;
        for (int32_t pos = 1; pos <= box.count; ++pos) {
            int32_t size;
            // Skips the first header field to reach the byte length. The stored name has no NUL,
            // so this length is the only thing that ends it.
            std::memcpy(&size, BoxElementAt(box, pos) + 4, 4);
            texts.emplace_back(reinterpret_cast<const char16_t*>(BoxElementData(box, pos)),
                               static_cast<size_t>(size / 2));
        }
        return texts;
    }
};

// An array of eight letters without a NUL gives 0, not 8, so a caller cannot tell an unterminated
// name from an empty one by this result.
TEST(Names, UsedLengthStopsAtFirstNulAndIsZeroWithoutOne) {
    const char16_t full[8] = {u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h'};
    EXPECT_EQ(LenUCString(full, 8), 0);
    EXPECT_EQ(LenUCString(u"ab\0cd", 8), 2);
    EXPECT_EQ(LenUCString(u"", 8), 0);
}

// The text moves to the front of the same array and the new length is returned. Blanks alone give
// 0, a length of 0 gives -1, and a blank between letters stays.
TEST(Names, TrimRemovesBlanksFromBothEnds) {
    char16_t text[] = u"  ab  ";
    EXPECT_EQ(TrimUCArray(text, 6), 2);
    EXPECT_EQ(std::u16string(text, 2), u"ab");
    char16_t blanks[] = u"      ";
    EXPECT_EQ(TrimUCArray(blanks, 6), 0);
    EXPECT_EQ(TrimUCArray(blanks, 0), -1);
    char16_t inner[] = u"a b ";
    EXPECT_EQ(TrimUCArray(inner, 4), 3);
}

// Case is ignored but accents count, so è and e differ. The signs × and ÷ lie 32 apart, just like
// many Latin letter pairs, and must not be folded together.
TEST(Names, ComparisonIgnoresCaseAcrossTheLatinRange) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int32_t equal;
    } cases[] = {
        {u"Piano", u"PIANO", 1},   {u"città", u"CITTÀ", 1}, {u"perché", u"PERCHÉ", 1},
        {u"Ñandú", u"ñANDÚ", 1},   {u"ÿ", u"Ÿ", 1},         {u"Łódź", u"łÓDŹ", 1},
        {u"Œuvre", u"œuvre", 1},   {u"ẞ", u"ß", 1},         {u"×", u"÷", 0},
        {u"Piano", u"Piano_1", 0}, {u"è", u"e", 0},         {u"", u"", 1},
        {u"Ǎ", u"ǎ", 1},           {u"Ș", u"ș", 1},         {u"Ả", u"ả", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EqualUCNome(c.a, c.b), c.equal);
}

// One to six digits after the last underscore count as a number and keep their leading zeros: 007
// becomes 008. Seven digits are plain text and get a new suffix. Six digits are special: 999999
// wraps to 000000, and 000123 comes back padded to five digits as 00124, while 099999 grows to
// 100000.
TEST(Names, ChangeAddsOrAdvancesTheNumberSuffix) {
    struct Case {
        std::u16string before, after;
    } cases[] = {
        {u"", u"_1"},
        {u"Layer", u"Layer_1"},
        {u"Layer_1", u"Layer_2"},
        {u"Layer_9", u"Layer_10"},
        {u"Layer_99", u"Layer_100"},
        {u"Layer_09", u"Layer_10"},
        {u"Layer_007", u"Layer_008"},
        {u"Layer_", u"Layer_1"},
        {u"Layer_x", u"Layer_x_1"},
        {u"A_1234567", u"A_1234567_1"},
        {u"A_99999", u"A_100000"},
        {u"A_999999", u"A_000000"},
        {u"A_000123", u"A_00124"},
        {u"A_000000", u"A_00001"},
        {u"A_099999", u"A_100000"},
        {u"a_b_3", u"a_b_4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Changed(c.before, 64), c.after) << std::string(c.before.begin(), c.before.end());
}

// The capacity includes the NUL, so 9 leaves eight characters: _1 takes two and the base keeps
// six, while _100 takes four and the base keeps four. A capacity of 8 is reported and the name
// stays as it was.
TEST(Names, ChangeCutsTheBaseSoSuffixAndNulFit) {
    EXPECT_EQ(Changed(u"ABCDEFGH", 9), u"ABCDEF_1");
    EXPECT_EQ(Changed(u"ABCDE_99", 9), u"ABCD_100");
    testsupport::FatalErrorRecorder fatal;
    EXPECT_EQ(Changed(u"ABCDEFG", 8), u"ABCDEFG");
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"ChangeUCNome"});
}

// PIANO meets Piano and becomes PIANO_1, which meets piano_1 and becomes PIANO_2. The last
// argument is a position to leave out, so a name already in the Box does not clash with itself; 0
// leaves out none.
TEST(Names, UniqueNameAgainstBoxRestartsAfterEveryChange) {
    Names names({u"Piano", u"piano_1"});
    char16_t name[32] = u"PIANO";
    EXPECT_EQ(UniqueUCNomeBox(names.box, name, 32, 0), 1);
    EXPECT_EQ(std::u16string(name), u"PIANO_2");
    char16_t own[32] = u"Piano";
    EXPECT_EQ(UniqueUCNomeBox(names.box, own, 32, 1), 0);
    EXPECT_EQ(std::u16string(own), u"Piano");
}

// The sign sets the order of work, and the name reached last keeps its form. Forwards, the first A
// becomes A_1, then a finds a_1 taken and becomes a_2, and the last A no longer clashes. Direction
// 0 changes nothing.
TEST(Names, UniqueNamesOfABoxInEitherDirection) {
    {
        Names names({u"A", u"a", u"A"});
        UniqueUCNomiBox(names.box, 32, 1);
        EXPECT_EQ(names.Texts(), (std::vector<std::u16string>{u"A_1", u"a_2", u"A"}));
    }
    {
        Names names({u"A", u"a", u"A"});
        UniqueUCNomiBox(names.box, 32, -1);
        EXPECT_EQ(names.Texts(), (std::vector<std::u16string>{u"A", u"a_2", u"A_1"}));
    }
    {
        Names names({u"A", u"a"});
        UniqueUCNomiBox(names.box, 32, 0);
        EXPECT_EQ(names.Texts(), (std::vector<std::u16string>{u"A", u"a"}));
    }
}

TEST(Names, UniqueNamesOfAListAgainstAnother) {
    char16_t a[2][16] = {u"Rosso", u"Verde"};
    char16_t b[3][16] = {u"ROSSO", u"Blu", u"blu"};
    int32_t changed[3] = {9, 9, 9};
    // The function returns 0 although two names change, so the array of flags is what tells which
    // ones did.
    EXPECT_EQ(UniqueUCNomiLista(&a[0][0], &b[0][0], changed, 2, 3, 16), 0);
    EXPECT_EQ(std::u16string(b[0]), u"ROSSO_1");
    EXPECT_EQ(std::u16string(b[1]), u"Blu_1");
    EXPECT_EQ(std::u16string(b[2]), u"blu");
    EXPECT_EQ(std::vector<int32_t>(changed, changed + 3), (std::vector<int32_t>{1, 1, 0}));
}

// Each name of the second list is changed until no name of the first list and no other name of the
// second (those before it as already changed, those after it as they came) is the same name in any
// case; the names of the second list are worked on in their order.
TEST(Names, UniqueNamesOfAListAgainstAnotherAndItself) {
    struct Case {
        std::vector<std::u16string> a, b, expected;
        std::vector<int32_t> changed;
    };
    // Later names count too: in b, b_1, b the first skips b_1 because the second already has it.
    // The row with i shows that dotted capital İ and dotless ı both compare equal to i, so the
    // second has to go on to _2.
    const Case cases[] = {
        {{u"Rosso", u"rosso_1"}, {u"ROSSO"}, {u"ROSSO_2"}, {1}},
        {{}, {u"x", u"X", u"x"}, {u"x_1", u"X_2", u"x"}, {1, 1, 0}},
        {{}, {u"a_1", u"a", u"a"}, {u"a_1", u"a_2", u"a"}, {0, 1, 0}},
        {{}, {u"b", u"b_1", u"b"}, {u"b_2", u"b_1", u"b"}, {1, 0, 0}},
        {{u"Citt\u00e0"}, {u"CITT\u00c0", u"Citta"}, {u"CITT\u00c0_1", u"Citta"}, {1, 0}},
        {{u"i"}, {u"\u0130", u"\u0131"}, {u"\u0130_1", u"\u0131_2"}, {1, 1}},
        {{u"Uno", u"Due"}, {u"Tre", u"Quattro"}, {u"Tre", u"Quattro"}, {0, 0}},
        {{u"c", u"c_1", u"C_2", u"c_3"}, {u"c", u"C"}, {u"c_4", u"C_5"}, {1, 1}},
    };
    constexpr int32_t kWidth = 16;
    for (const Case& c : cases) {
        // At least one slot is reserved so that an empty first list still passes a real address.
        // The zero fill supplies the NUL after each copied name.
        std::vector<char16_t> a(std::max<size_t>(c.a.size(), 1) * kWidth, u'\0');
        std::vector<char16_t> b(c.b.size() * kWidth, u'\0');
        for (size_t i = 0; i < c.a.size(); ++i)
            std::copy(c.a[i].begin(), c.a[i].end(), a.begin() + i * kWidth);
        for (size_t i = 0; i < c.b.size(); ++i)
            std::copy(c.b[i].begin(), c.b[i].end(), b.begin() + i * kWidth);
        std::vector<int32_t> changed(c.b.size(), 9);
        UniqueUCNomiLista(a.data(), b.data(), changed.data(), static_cast<int32_t>(c.a.size()),
                          static_cast<int32_t>(c.b.size()), kWidth);
        std::vector<std::u16string> got;
        for (size_t i = 0; i < c.b.size(); ++i)
            got.emplace_back(b.data() + i * kWidth);
        EXPECT_EQ(got, c.expected) << testing::PrintToString(c.b);
        EXPECT_EQ(changed, c.changed) << testing::PrintToString(c.b);
    }
}

// Both searches return a position counted from 1, or 0 for no match. Leaving out position 1 makes
// UNO match the third entry instead.
TEST(Names, FindInBoxAndArraySkippingOnePosition) {
    Names names({u"Uno", u"Due", u"uno"});
    EXPECT_EQ(CompareBoxUCNome(names.box, u"UNO", 0), 1);
    EXPECT_EQ(CompareBoxUCNome(names.box, u"UNO", 1), 3);
    EXPECT_EQ(CompareBoxUCNome(names.box, u"Tre", 0), 0);
    char16_t array[3][8] = {u"Uno", u"Due", u"uno"};
    EXPECT_EQ(FindUCNomeArray(&array[0][0], 1, 3, u"UNO", 8), 3);
    EXPECT_EQ(FindUCNomeArray(&array[0][0], 0, 3, u"due", 8), 2);
    EXPECT_EQ(FindUCNomeArray(&array[0][0], 0, 3, u"x", 8), 0);
}

// The name of 512 characters stands before the one sought. The search stops there with 0 although
// Tre follows, so after a report 0 does not mean the name is absent.
TEST(Names, OverlongBoxNameIsReported) {
    Names names({u"Uno", std::u16string(512, u'x'), u"Tre"});
    testsupport::FatalErrorRecorder fatal;
    EXPECT_EQ(CompareBoxUCNome(names.box, u"Tre", 0), 0);
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"CompareBoxUCNome"});
}

// The cursor is passed by reference and moves past what was copied: three characters are six
// bytes, two are four. Only the requested characters are written; the NUL after xy comes from the
// zeroed target.
TEST(Names, CursorCopiesAdvanceByTwoBytesACharacter) {
    const char16_t source[] = u"abcdef";
    const uint8_t* from = reinterpret_cast<const uint8_t*>(source);
    char16_t got[3] = {};
    CopyUCFromCursor(from, got, 3);
    EXPECT_EQ(std::u16string(got, 3), u"abc");
    EXPECT_EQ(from, reinterpret_cast<const uint8_t*>(source) + 6);
    char16_t target[4] = {};
    uint8_t* to = reinterpret_cast<uint8_t*>(target);
    CopyUCToCursor(to, u"xyz", 2);
    EXPECT_EQ(std::u16string(target), u"xy");
    EXPECT_EQ(to, reinterpret_cast<uint8_t*>(target) + 4);
}

// The expected bytes are those of Windows-1252, where è is 0xE8 and the euro sign 0x80. Ł has no
// place there and becomes a question mark.
TEST(Names, SingleByteFormUsesTheCodePage) {
    char bytes[8] = {};
    EXPECT_EQ(UCStringToString(u"è€Ł", bytes, 3), 3);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xE8);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x80);
    EXPECT_EQ(bytes[2], '?');
}

// The result is the number of characters loaded. An unknown number gives 0 and an empty text,
// overwriting the start of whatever the buffer held.
TEST(Names, LoadStringOfMissingResourceIsEmpty) {
    InitValuePRO(nullptr);
    char16_t text[16];
    std::fill(std::begin(text), std::end(text), u'#');
    EXPECT_EQ(LoadUCString(14501, text, 16), 10);
    EXPECT_EQ(std::u16string(text, 10), u"Attenzione");
    EXPECT_EQ(LoadUCString(14502, text, 16), 15);
    EXPECT_EQ(LoadUCString(99999, text, 16), 0);
    EXPECT_EQ(text[0], 0);
}

} // namespace

} // namespace engine_texts_test
