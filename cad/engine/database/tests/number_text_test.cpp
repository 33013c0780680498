/*
 * Checks conversions between text and numbers, mostly through tables of inputs and expected
 * results. The syntax checkers return 0 for well-formed text, the one-based position of the
 * character at fault, or -1 when there is no text. The readers return the same codes and also
 * store a value, while the writers fill a field of given width. The tests share no state, and
 * those that expect a fatal error set up a recorder first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cad/engine/database/number_text.h"
#include "testsupport/fatal_recorder.h"

namespace number_text_test {

namespace {

int32_t Length(const char* text) {
    return static_cast<int32_t>(std::strlen(text));
}

TEST(NumberText, DigitCheck) {
    EXPECT_EQ(CheckDigits("0123", 4), 0);
    EXPECT_EQ(CheckDigits("01a3", 4), 3);
    EXPECT_EQ(CheckDigits("", 0), -1);
}

TEST(NumberText, IntegerSyntax) {
    struct Case {
        const char* text;
        // Blanks may surround the number but not split it, so "1 2" gives 2, the inner blank. When
        // the text ends after a sign, the sign's position is returned: " +" gives 2.
        int32_t result;
    } cases[] = {
        {"  -12  ", 0}, {"1 2", 2}, {"12a", 3}, {"    ", 1}, {"-", 1},
        {" +", 2},      {"+7", 0},  {"--1", 2}, {"007", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckInt4Syntax(c.text, Length(c.text)), c.result) << c.text;
    EXPECT_EQ(CheckInt4Syntax("1", 0), -1);
}

TEST(NumberText, RealSyntax) {
    struct Case {
        const char* text;
        // An exponent without digits is reported at its letter, so "1E+" and "1Ex" both give 2,
        // whereas "1E1x" has a complete exponent and gives 4, the stray x. Either side of the
        // decimal point may be empty, but not both.
        int32_t result;
    } cases[] = {
        {"1.5E-3", 0}, {".5", 0},      {"5.", 0}, {".", 1},       {"1.2.3", 4}, {"1E", 2}, {"1E+", 2},
        {"1Ex", 2},    {"1E1x", 4},    {"E5", 1}, {" -2d10 ", 0}, {"-.", 2},    {"+", 1},  {"1 2", 2},
        {"  ", 1},     {"1.5D+02", 0}, {"x1", 1}, {"1e-", 2},     {"12.x5", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckReal8Syntax(c.text, Length(c.text)), c.result) << c.text;
    EXPECT_EQ(CheckReal8Syntax("1", -3), -1);
}

TEST(NumberText, TextToInteger) {
    struct Case {
        const char* text;
        // Out-of-range text is clamped and still returns 0. The lower clamp is -2147483647, one
        // above INT32_MIN, yet "-2147483648" is read exactly. On a stray character the digits
        // before it are kept: " 1 2" stores 1 and returns 3.
        int32_t value, result;
    } cases[] = {
        {"  -12", -12, 0},
        {"99999999999", 2147483647, 0},
        {"-99999999999", -2147483647, 0},
        {"-2147483648", INT32_MIN, 0},
        {"-2147483648  ", INT32_MIN, 0},
        {"12a", 12, 3},
        {"+0042", 42, 0},
        {" 1 2", 1, 3},
        {"7", 7, 0},
        {"-0", 0, 0},
        {"999999999", 999999999, 0},
        {"-999999999", -999999999, 0},
        {"2147483647", 2147483647, 0},
        // Ten digits beyond the integer's range: too many for the one-look reading of short
        // integers, whose sum would overflow on the way.
        {"3333333022", 2147483647, 0},
        {"9999999999", 2147483647, 0},
        {"+2147483648", 2147483647, 0},
        {"+", 777, 1},
        {"-1-", -1, 3},
    };
    for (const auto& c : cases) {
        // Shows whether the output was written: "+" has no digits and must leave 777.
        int32_t value = 777;
        EXPECT_EQ(StringToInt4(value, c.text, Length(c.text)), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    int32_t untouched = 5;
    EXPECT_EQ(StringToInt4(untouched, "   ", 3), 1);
    EXPECT_EQ(StringToInt4(untouched, "", 0), -1);
    EXPECT_EQ(untouched, 5);
}

TEST(NumberText, TextToReal) {
    struct Case {
        const char* text;
        double value;
        // At most three exponent digits count after leading zeros, so "1E0005" is 1e5 and "1E1234"
        // is 1e123. Results too large are clamped to 1e300 with their sign.
        // "0.1234567890123456789" keeps sixteen digits unrounded; the full value is over five
        // units in the last place away, beyond the four EXPECT_DOUBLE_EQ allows.
        int32_t result;
    } cases[] = {
        {"1.5D2", 150, 0},
        {"0.001", 0.001, 0},
        {"-2e-3", -0.002, 0},
        {"1e400", 1e300, 0},
        {"-1e400", -1e300, 0},
        {".5", 0.5, 0},
        {"5.", 5, 0},
        {"  3.25  ", 3.25, 0},
        {"12.5x", 12.5, 5},
        {"1.2.3", 1.2, 4},
        {"0", 0, 0},
        {"000.000", 0, 0},
        {"12345678901234567890", 1.2345678901234568e19, 0},
        {"0.1234567890123456789", 0.1234567890123456, 0},
        {"1E0005", 1e5, 0},
        {"1E1234", 1e123, 0},
        {"1e-400", 0, 0},
        {"+7", 7, 0},
    };
    for (const auto& c : cases) {
        double value = 777;
        EXPECT_EQ(StringToReal8(value, c.text, Length(c.text)), c.result) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    double untouched = 4.5;
    EXPECT_EQ(StringToReal8(untouched, "   ", 3), 1);
    EXPECT_EQ(untouched, 4.5);
}

// Plain decimals are read by a shorter way than those with blanks or an exponent: both give the
// same bits, rounding included, and the forms that are no number keep their results.
TEST(NumberText, PlainRealsReadAsWithAnExponent) {
    for (const char* text : {"0.10000000000000002", "-0.01875", "1250000.5", "0.7000000000000001", "-.5",
                             "5.", "+0.000001234", "12345678901234567890.125", "0.0000000000000000000000001",
                             "-0.0", "99999999999999999999999", "3.14159265358979323846"}) {
        const std::string exponent = std::string(text) + "E0";
        const std::string blanks = std::string(" ") + text + " ";
        // The start values differ, so calls that store nothing cannot pass as agreement.
        double plain = 777, viaExponent = 555, viaBlanks = 333;
        EXPECT_EQ(StringToReal8(plain, text, Length(text)), 0) << text;
        EXPECT_EQ(StringToReal8(viaExponent, exponent.c_str(), Length(exponent.c_str())), 0) << text;
        EXPECT_EQ(StringToReal8(viaBlanks, blanks.c_str(), Length(blanks.c_str())), 0) << text;
        // Comparing bytes also tells -0.0 from 0.0, which == treats as equal.
        EXPECT_EQ(std::memcmp(&plain, &viaExponent, sizeof plain), 0) << text;
        EXPECT_EQ(std::memcmp(&plain, &viaBlanks, sizeof plain), 0) << text;
    }
    struct Case {
        const char* text;
        int32_t result;
    } refused[] = {{".", 1}, {"-.", 2}, {"+", 1}, {"-", 1}, {"1.2.", 4}, {"--1", 2}};
    for (const auto& c : refused) {
        double value = 0;
        EXPECT_EQ(StringToReal8(value, c.text, Length(c.text)), c.result) << c.text;
    }
}

TEST(NumberText, IntegerToText) {
    struct Case {
        int32_t value, width, alignment;
        const char* text;
        // Alignment 0 pads on the left and returns the width, 1 pads on the right and returns the
        // text's length, and 2 is laid out like 0 but returns 0. A number that does not fit gives
        // question marks and the width: -1234 needs five characters and has four.
        int32_t result;
    } cases[] = {
        {-45, 5, 0, "  -45", 5},
        {-45, 5, 1, "-45  ", 3},
        {123456, 5, 0, "?????", 5},
        {-1234, 4, 1, "????", 4},
        {0, 3, 0, "  0", 3},
        {INT32_MIN, 11, 1, "-2147483648", 11},
        {INT32_MAX, 10, 0, "2147483647", 10},
        {7, 3, 2, "  7", 0},
        {-1, 2, 0, "-1", 2},
    };
    for (const auto& c : cases) {
        char text[16];
        EXPECT_EQ(Int4ToString(c.value, text, c.width, c.alignment), c.result) << c.value;
        EXPECT_EQ(std::string(text, static_cast<size_t>(c.width)), c.text) << c.value;
    }
}

TEST(NumberText, IntegerIntoNoFieldIsReported) {
    testsupport::FatalErrorRecorder fatal;
    char text[1] = {'x'};
    EXPECT_EQ(Int4ToString(5, text, 0, 0), 0);
    EXPECT_EQ(text[0], 'x');
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"Int4ToString"});
}

TEST(NumberText, RealToTextInStyles) {
    struct Case {
        double value;
        int32_t width, style, decimals, sign;
        const char* text;
        // The result counts the characters before the padding. Style 1 is fixed point, style 2
        // uses an exponent without leading zeros, and style 3 writes 1234.5 without trailing zeros
        // although decimals is 6.
        int32_t result;
    } cases[] = {
        {1.5, 8, 1, 2, 1, "+1.50   ", 5},       {-1.5, 8, 1, 2, 0, "-1.50   ", 5},
        {150000, 10, 2, 1, 0, "1.5E+5    ", 6}, {0.000123, 10, 2, 2, 0, "1.23E-4   ", 7},
        {1234.5, 10, 3, 6, 0, "1234.5    ", 6}, {2.0, 4, 1, 1, 0, "2.0 ", 3},
    };
    for (const auto& c : cases) {
        char text[16];
        EXPECT_EQ(Real8ToString(c.value, text, c.width, c.style, c.decimals, c.sign), c.result) << c.value;
        EXPECT_EQ(std::string(text, static_cast<size_t>(c.width)), c.text) << c.value;
    }
}

TEST(NumberText, RealThatDoesNotFitIsReportedAndFieldStaysBlank) {
    testsupport::FatalErrorRecorder fatal;
    char text[4];
    EXPECT_EQ(Real8ToString(1.5, text, 4, 1, 2, 0), 0); // "1.50" needs the whole width
    // Unlike Int4ToString, a real that does not fit leaves blanks, not question marks.
    EXPECT_EQ(std::string(text, 4), "    ");
    char16_t wide[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(Real8ToUCString(1.5, wide, 4, 1, 2, 0), 0);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"Real8ToString", "Real8ToUCString"}));
}

TEST(NumberText, RealIntoUtf16Array) {
    char16_t text[12];
    EXPECT_EQ(Real8ToUCString(-0.25, text, 12, 1, 3, 0), 6);
    EXPECT_EQ(std::u16string(text, 6), u"-0.250");
    // The array is not cleared beforehand, so this zero shows that the call ends the text itself.
    EXPECT_EQ(text[6], 0);
    // A very long fixed text still fits a wide enough field.
    char wide[400];
    // 1e300 has 301 digits, and with no decimals no point is added.
    EXPECT_EQ(Real8ToString(1e300, wide, 400, 1, 0, 0), 301);
}

} // namespace

} // namespace number_text_test
