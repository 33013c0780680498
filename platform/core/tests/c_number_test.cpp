/*
 * Checks that number formatting and reading keep to the C locale while the process runs under one
 * with a decimal comma. The fixture switches the locale around each test, and each test walks a
 * table of inputs and expected results. The it_IT.utf8 locale has to be installed, since one test
 * also checks that the comma is in force.
 */
#include "platform/core/c_number.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>

namespace c_number_test {

namespace {

// A user locale with a decimal comma changes none of these texts.
class CNumber : public ::testing::Test {
  protected:
    void SetUp() override { std::setlocale(LC_ALL, "it_IT.utf8"); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(CNumber, FormatsAsPrintfDoesInTheCLocale) {
    struct Case {
        double value;
        char conversion;
        int precision;
        bool plus;
        const char* text;
    };
    // -1.5 and 2.5 lie halfway between integers and go to the even one, -2 and 2. With 'g' and
    // precision 3, 1500 has exponent 3, which is not below the precision, so the exponent form is
    // used and its trailing zero dropped.
    const Case cases[] = {
        {1.5, 'f', 3, false, "1.500"},
        {-1.5, 'f', 0, false, "-2"},
        {2.5, 'f', 0, false, "2"},
        {1.5, 'f', 1, true, "+1.5"},
        {-0.0, 'f', 1, true, "-0.0"},
        {1500, 'e', 2, false, "1.50e+03"},
        {1500, 'g', 3, false, "1.5e+03"},
        {0.0004, 'g', 6, false, "0.0004"},
        {1e22, 'f', 0, false, "10000000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::FormatCNumber(c.value, c.conversion, c.precision, c.plus), c.text) << c.text;
}

TEST_F(CNumber, FormatsThroughAPrintfFormatAsInTheCLocale) {
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    // 1.25 is exact in binary, so one decimal gives the even digit, 1.2, padded on the left to 12
    // characters. A null text marks the row whose 302 characters are built in the loop instead.
    const Case cases[] = {
        {"%.2f", 0.3, "0.30"},
        {"%+.2f", -300000, "-300000.00"},
        {"%+.3e", 0.000314, "+3.140e-04"},
        {"%g", 1.5, "1.5"},
        {"%f", 2, "2.000000"},
        {"%12.1f m", 1.25, "         1.2 m"},
        {"%.300f", 1, nullptr}, // longer than any fixed buffer
    };
    for (const Case& c : cases) {
        const std::string text = platform::FormatCPrintf(c.format, c.value);
        if (c.text)
            EXPECT_EQ(text, c.text) << c.format;
        else
            EXPECT_EQ(text, "1." + std::string(300, '0')) << c.format;
    }
    // The user's locale is still in force afterwards.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

TEST_F(CNumber, ReadsTheLongestNumberAtTheStart) {
    struct Case {
        const char* text;
        size_t read;
        double value;
    };
    // The comma ends the number in "1,5" after one character, and a leading space is refused
    // rather than skipped. "1e-400" is too small for a double, yet its 6 characters count as read
    // and give 0.
    const Case cases[] = {
        {"2.5", 3, 2.5},
        {"+2.5 m", 4, 2.5},
        {"-3e2x", 4, -300},
        {".5", 2, 0.5},
        {"1,5", 1, 1},
        {"+-1", 0, 0},
        {"x", 0, 0},
        {"", 0, 0},
        {" 1", 0, 0},
        {"1e-400", 6, 0},
        {"-1e400", 6, -HUGE_VAL},
    };
    for (const Case& c : cases) {
        double value = 0;
        EXPECT_EQ(platform::ReadCNumber(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

} // namespace

} // namespace c_number_test
