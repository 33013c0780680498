/*
 * Checks the helpers that carry text between QString and the engine's form: UTF-16 characters
 * without line breaks, plus a byte table of line lengths. One test splits a text and joins the
 * result again, so its rows prove both directions; the next hands the joining step short or
 * damaged input. The others cover copying a wide text, tidying a typed name and finding the
 * display name of a type code.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cad/shell/engine_text.h"
#include "cad/shell/shell_message.h"
#include "testsupport/dialog_test_support.h"

namespace engine_text_test {

namespace {

// Decodes an int32 line count n, then n int32 field sizes, then n int16 lengths. With n = 2 the
// lengths start at byte 4 + 4 * 2 = 12 and the table ends at 16. memcpy is used because a byte
// buffer promises no alignment for wider integers.
std::vector<int16_t> LineLengths(const std::vector<uint8_t>& table) {
    int32_t n = 0;
    std::memcpy(&n, table.data(), 4);
    std::vector<int16_t> lengths(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        int32_t fieldSize = 0;
        std::memcpy(&fieldSize, table.data() + 4 + 4 * i, 4);
        EXPECT_EQ(fieldSize, 2);
        std::memcpy(&lengths[static_cast<size_t>(i)], table.data() + 4 + 4 * n + 2 * i, 2);
    }
    return lengths;
}

TEST(EngineText, SplitTextForEngineDropsLineBreaksAndRecordsLineLengths) {
    struct Case {
        QString text;
        std::u16string chars;
        std::vector<int16_t> lengths;
        QString joined;
    };
    // Lengths are in bytes, so "ab" gives 4. "\r\n" is one break but "\r\r" is two, with an empty
    // line between. A final break leaves a last line of length 0, and an empty text still has one
    // line.
    const Case cases[] = {
        {QStringLiteral("abc"), u"abc", {6}, QStringLiteral("abc")},
        {QStringLiteral("ab\r\ncde"), u"abcde", {4, 6}, QStringLiteral("ab\ncde")},
        {QStringLiteral("ab\ncde\n"), u"abcde", {4, 6, 0}, QStringLiteral("ab\ncde\n")},
        {QStringLiteral("a\r\rb"), u"ab", {2, 0, 2}, QStringLiteral("a\n\nb")},
        {QString(), u"", {0}, QString()},
        {QStringLiteral("\u00e8 \u03a9\r\n\u20ac"),
         u"\u00e8 \u03a9\u20ac",
         {6, 2},
         QStringLiteral("\u00e8 \u03a9\n\u20ac")},
    };
    for (const Case& c : cases) {
        std::u16string chars;
        int32_t bytes = -1, tableSize = -1;
        std::vector<uint8_t> table;
        SplitTextForEngine(c.text, chars, bytes, table, tableSize);
        EXPECT_EQ(chars, c.chars) << c.text.toStdString();
        EXPECT_EQ(bytes, static_cast<int32_t>(c.chars.size() * 2));
        EXPECT_EQ(tableSize, static_cast<int32_t>(table.size()));
        EXPECT_EQ(LineLengths(table), c.lengths) << c.text.toStdString();
        QString back;
        JoinEngineText(back, chars.data(), bytes, table.data(), tableSize);
        EXPECT_EQ(back, c.joined);
    }
}

TEST(EngineText, JoinEngineTextNeverReadsBeyondTheTextOrTheTable) {
    const std::u16string chars = u"abcdef";
    std::u16string ignored;
    int32_t bytes = 0, tableSize = 0;
    std::vector<uint8_t> table;
    SplitTextForEngine(QStringLiteral("ab\ncdef"), ignored, bytes, table, tableSize);

    QString out;
    // Without a table there are no breaks to restore, and the text comes back as one line.
    JoinEngineText(out, chars.data(), 12, nullptr, 0);
    EXPECT_EQ(out, QStringLiteral("abcdef"));
    // The table holds lengths 4 and 8, but 6 bytes are just three characters: "ab" takes two and
    // the second line gets the one left.
    JoinEngineText(out, chars.data(), 6, table.data(), tableSize); // lines longer than the text
    EXPECT_EQ(out, QStringLiteral("ab\nc"));
    std::vector<uint8_t> damaged = table;
    const int32_t hugeCount = 1000000;
    // A million lines cannot fit in a 16-byte table, so the count must be checked against the
    // table size before any length is read.
    std::memcpy(damaged.data(), &hugeCount, 4);
    JoinEngineText(out, chars.data(), 12, damaged.data(), tableSize);
    EXPECT_EQ(out, QStringLiteral("abcdef"));
    // Three bytes cannot even hold the int32 count.
    JoinEngineText(out, chars.data(), 12, table.data(), 3);
    EXPECT_EQ(out, QStringLiteral("abcdef"));
}

TEST(EngineText, WideToCStringStopsAtTheLengthOrTheFirstZero) {
    const char16_t text[] = u"ab\0cd";
    struct Case {
        int32_t length;
        QString expected;
    };
    // Length -1 means up to the first zero. Length 5 also ends there, although "cd" follows it.
    const Case cases[] = {
        {-1, QStringLiteral("ab")}, {1, QStringLiteral("a")}, {5, QStringLiteral("ab")}, {0, QString()}};
    for (const Case& c : cases) {
        // The old content shows that the output is replaced, even for length 0.
        QString out = QStringLiteral("old");
        WideToCString(c.length, text, out);
        EXPECT_EQ(out, c.expected) << c.length;
    }
}

TEST(EngineText, ValidateNameTextTrimsCutsAndRefusesAnEmptyName) {
    dialogtest::MessageRecorder messages;
    struct Case {
        QString name;
        int32_t max;
        bool ok;
        QString result;
    };
    // The name is changed in place. Cutting "abc   def" to 5 characters leaves "abc" and two
    // spaces, which must go too. A tab counts as blank, and a refused name is left empty.
    const Case cases[] = {
        {QStringLiteral("  Pianta  "), 63, true, QStringLiteral("Pianta")},
        {QStringLiteral("abc   def"), 5, true, QStringLiteral("abc")},
        {QStringLiteral("   "), 63, false, QString()},
        {QStringLiteral("\t"), 63, false, QString()},
    };
    for (const Case& c : cases) {
        dialogtest::MessageRecorder::Texts().clear();
        QString name = c.name;
        EXPECT_EQ(ValidateNameText(name, c.max), c.ok ? TRUE : FALSE);
        EXPECT_EQ(name, c.result);
        EXPECT_EQ(
            dialogtest::MessageRecorder::Texts(),
            c.ok ? std::vector<std::string>{}
                 : std::vector<std::string>{"Il nome inserito è vuoto o contiene solo caratteri spazio."});
    }
}

TEST(EngineText, EveryTypeAndModuleKindHasItsDisplayName) {
    struct Case {
        int32_t code;
        const char* name;
    };
    // Codes without a name, such as 201200 among the 20xxxx ones or -1, give the text "NULL" and
    // not an empty string.
    const Case cases[] = {
        {0, "Selezione Multipla"},
        {10101, "Modulo Disegno"},
        {10401, "Modulo Procedura"},
        {200200, "Punto"},
        {201220, "Spline Cubica"},
        {202350, "Ellisse Offset"},
        {205140, "Riempimento Sfumatura"},
        {205600, "Immagine"},
        {206120, "Testo"},
        {303300, "Cilindro"},
        {10501, "NULL"},
        {201200, "NULL"},
        {-1, "NULL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellString(ObjectTypeNameId(c.code)).toStdString(), c.name) << c.code;
}

} // namespace

} // namespace engine_text_test
