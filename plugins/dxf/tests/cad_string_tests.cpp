/*
 * Pins down what the plug-in's string class does at its edges: formatting, slicing, splitting at
 * commas, replacing, copying and moving. The tests fix results that callers can build on, such as
 * counts beyond the text, null arguments and empty results. The last test runs one text through a
 * chain of moves, assignments and appends at several lengths, since short and long texts are
 * stored differently.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "plugins/dxf/cad_string.h"
#include "testsupport/decimal_comma_locale.h"

namespace cad_string_tests {

// The second result is shorter than the first, so the length must drop from 9 to 1 and nothing of
// the old digits may show.
TEST(CADString, ShorterFormatReusesBufferWithExactLength) {
    CCADString text;
    EXPECT_EQ(text.Format("%d", 123456789), 9);
    EXPECT_EQ(text.Format("%d", 5), 1);
    EXPECT_STREQ(text.Text(), "5");
    EXPECT_EQ(text.Length(), 1);
}

TEST(CADString, FormatGrowsBeyondAThousandCharacters) {
    std::string long_text(1500, 'x');
    CCADString text;
    EXPECT_EQ(text.Format("%s!", long_text.c_str()), 1501);
    EXPECT_EQ(std::string(text.Text()), long_text + "!");
}

// An empty result returns 0 and leaves the old text standing, so Format cannot be used to clear a
// string.
TEST(CADString, EmptyFormatKeepsPreviousText) {
    CCADString text("keep");
    EXPECT_EQ(text.Format("%s", ""), 0);
    EXPECT_STREQ(text.Text(), "keep");
    EXPECT_EQ(text.Length(), 4);
}

TEST(CADString, FormatIgnoresTheUserLocale) {
    for (const char* name : {"it_IT.UTF-8", "de_DE.UTF-8"}) {
        CCADString text;
        {
            // Only Format runs while this locale object is in scope. A formatter that followed the
            // locale would give "1,5", and the comma would then split one number into two fields.
            testsupport::DecimalCommaLocale comma(LC_NUMERIC, name);
            ASSERT_TRUE(comma.set()) << "the locale " << name << " is missing: run scripts/setup";
            text.Format("%.12g", 1.5);
        }
        EXPECT_STREQ(text.Text(), "1.5") << name;
    }
}

// A negative start counts as 0 without shortening the count, so Mid(-2, 2) gives two characters. A
// negative count or a start past the end gives an empty text, and a count that is too large stops
// at the end.
TEST(CADString, SlicesLimitTheirCounts) {
    CCADString five("abcde");
    struct Case {
        CCADString result;
        const char* expected;
    };
    Case cases[] = {
        {five.Mid(3, 10), "de"}, {five.Mid(7, 1), ""},
        {five.Mid(-2, 2), "ab"}, {five.Mid(1, -1), ""},
        {five.Left(-1), ""},     {five.Left(2), "ab"},
        {five.Left(9), "abcde"}, {CCADString("abcd").Right(10), "abcd"},
        {five.Right(2), "de"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.result.Text(), c.expected);
    EXPECT_STREQ(five.Text(), "abcde");
}

// Each call returns the text before the first comma and keeps the rest, and the last field empties
// the string. A further call just gives an empty text, so only IsEmpty on the rest tells the end
// from an empty field.
TEST(CADString, SplitAtCommaTakesFieldsInOrder) {
    CCADString text("1,2.5,abc");
    EXPECT_STREQ(text.SplitAtComma().Text(), "1");
    EXPECT_STREQ(text.SplitAtComma().Text(), "2.5");
    EXPECT_STREQ(text.SplitAtComma().Text(), "abc");
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(text.SplitAtComma().IsEmpty());
}

TEST(CADString, SplitAtCommaKeepsEmptyFields) {
    CCADString text(",x");
    EXPECT_TRUE(text.SplitAtComma().IsEmpty());
    EXPECT_STREQ(text.Text(), "x");
}

TEST(CADString, ReplaceChangesEveryOccurrenceIncludingTheLast) {
    CCADString text("ab-ab-xab");
    CCADString replaced = text.Replace("ab", "Z");
    EXPECT_STREQ(replaced.Text(), "Z-Z-xZ");
    EXPECT_STREQ(text.Text(), "ab-ab-xab");
}

// The search goes on behind each match: "aaa" has one "aa" and a left-over "a", giving "ba". A
// null replacement deletes the match, and an empty search text changes nothing.
TEST(CADString, ReplaceNeitherOverlapsNorRescansTheReplacement) {
    EXPECT_STREQ(CCADString("aaa").Replace("aa", "b").Text(), "ba");
    EXPECT_STREQ(CCADString("ab").Replace("a", "aa").Text(), "aab");
    EXPECT_STREQ(CCADString("a%Pb").Replace("%P", nullptr).Text(), "ab");
    EXPECT_STREQ(CCADString("abc").Replace("", "x").Text(), "abc");
}

TEST(CADString, CopiesAreDeepAndAppendAndAssignChangeOnlyTheTarget) {
    CCADString a("one");
    CCADString b(a);
    b.Append("two");
    EXPECT_STREQ(a.Text(), "one");
    EXPECT_STREQ(b.Text(), "onetwo");
    EXPECT_EQ(b.Length(), 6);
    b.Append(nullptr);
    EXPECT_EQ(b.Length(), 6);
    a.Assign(CCADString());
    EXPECT_TRUE(a.IsEmpty());
    // Assigning an empty string leaves no buffer at all, so Buffer can be null where Text still
    // gives a readable text.
    EXPECT_EQ(a.Buffer(), nullptr);
    a.Assign(b);
    EXPECT_STREQ(a.Text(), "onetwo");
    EXPECT_TRUE(CCADString(nullptr).IsEmpty());
}

// Short texts live inside the string, long ones on the heap: moves, self-appends and slices must
// carry the text whole on both sides of that line.
TEST(CADString, MovesAppendsAndSlicesKeepTextsOfEveryLength) {
    for (const int length : {0, 1, 19, 20, 21, 40}) {
        SCOPED_TRACE(length);
        const std::string expected(static_cast<size_t>(length), 'x');
        CCADString source(expected.c_str());
        CCADString moved(std::move(source));
        // The moved-from string must be empty, not merely valid, whatever its length was.
        EXPECT_TRUE(source.IsEmpty());
        EXPECT_EQ(moved.Text(), expected);
        EXPECT_EQ(moved.Length(), length);

        CCADString target("previous text longer than sixteen bytes");
        target = std::move(moved);
        EXPECT_EQ(target.Text(), expected);
        CCADString copy;
        copy = target;
        EXPECT_EQ(copy.Text(), expected);

        // The argument points into the target's own text, so Append must not lose those bytes when
        // it has to grow: at length 20 the result needs 40 characters.
        target.Append(target.Text());
        EXPECT_EQ(target.Text(), expected + expected);
        EXPECT_EQ(target.Length(), 2 * length);
        target = target.Left(length);
        EXPECT_EQ(target.Text(), expected);
        // Assigning a string to itself must not release the text before it is copied.
        target.Assign(target);
        EXPECT_EQ(target.Text(), expected);

        // AssignBytes over a short and a long text before it.
        for (const char* before : {"ab", "a text on the heap, longer than twenty bytes"}) {
            CCADString bytes(before);
            // Length 0 is among the cases, so AssignBytes with no bytes must empty the earlier
            // text, unlike an empty Format.
            bytes.AssignBytes(expected.c_str(), length);
            EXPECT_EQ(bytes.Text(), expected);
            EXPECT_EQ(bytes.Length(), length);
        }
    }
}

} // namespace cad_string_tests
