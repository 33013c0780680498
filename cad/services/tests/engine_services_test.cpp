/*
 * Checks the engine's number formatting, rounding, fatal-error reports and string loading through
 * their public calls. The formatting tests share one helper that returns the text and passes the
 * reported length out, so both can be compared with what is expected.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "cad/services/engine_services.h"
#include "testsupport/decimal_comma_locale.h"
#include "testsupport/fatal_recorder.h"

namespace engine_services_test {

namespace {

std::u16string Format(int32_t size, double value, int32_t style, int32_t decimals, int32_t sign, int32_t& length) {
    char16_t buffer[64];
    // The filler is not zero, so the terminator that ends the returned string has to come from the
    // call itself.
    for (auto& c : buffer) c = u'#';
    FormatNumberForEngine(buffer, length, size, value, style, decimals, sign);
    return std::u16string(buffer);
}

TEST(FormatNumberForEngine, FormatsByStyleDecimalsAndSign) {
    // Style 1 prints fixed decimals, 2 an exponent, and 3 drops trailing zeros: 1234.5 with 6
    // decimals stays 1234.5. A sign of 1 adds a plus to a positive value, while -2.5 keeps its
    // minus.
    struct Case {
        double value;
        int32_t style, decimals, sign;
        std::u16string text;
    } cases[] = {
        {150000, 2, 1, 0, u"1.5E+5"},     {-2.5, 1, 2, 1, u"-2.50"},   {2.5, 1, 2, 0, u"2.50"},
        {2.5, 1, 2, 1, u"+2.50"},        {0.000123, 2, 2, 0, u"1.23E-4"}, {1e100, 2, 1, 0, u"1.0E+100"},
        {1234.5, 3, 6, 0, u"1234.5"},    {1e-5, 3, 3, 0, u"1E-5"},    {0, 1, 0, 0, u"0"},
    };
    for (const auto& c : cases) {
        // Starts at -1, which no text can have as its length, so a length left unset fails.
        int32_t length = -1;
        EXPECT_EQ(Format(32, c.value, c.style, c.decimals, c.sign, length), c.text) << c.value;
        EXPECT_EQ(length, static_cast<int32_t>(c.text.size()));
    }
}

TEST(FormatNumberForEngine, TooSmallBufferGivesEmptyText) {
    int32_t length = -1;
    EXPECT_EQ(Format(4, 150000, 2, 1, 0, length), u"");
    EXPECT_EQ(length, 0);
    // The limit applies to the printed text before its exponent is shortened: "1.5e+05" needs 8.
    EXPECT_EQ(Format(7, 150000, 2, 1, 0, length), u"");
    // The result has 6 characters, but the printed form has 7 and needs room for its terminator.
    EXPECT_EQ(Format(8, 150000, 2, 1, 0, length), u"1.5E+5");
}

TEST(FormatNumberForEngine, UserLocaleNeverChangesTheDecimalPoint) {
    testsupport::DecimalCommaLocale italian(LC_ALL, "it_IT.UTF-8");
    ASSERT_TRUE(italian.set()) << "the locale it_IT.UTF-8 is missing: run scripts/setup";
    int32_t length = 0;
    EXPECT_EQ(Format(32, 1.5, 1, 1, 0, length), u"1.5");
}

TEST(CADFloorCeil, RoundTowardsInfinities) {
    EXPECT_EQ(CADFloor(-1.5), -2.0);
    EXPECT_EQ(CADFloor(1.5), 1.0);
    EXPECT_EQ(CADCeil(-1.5), -1.0);
    EXPECT_EQ(CADCeil(1.5), 2.0);
}

TEST(CADFatalError, ReportsTheGivenLengthOfTheName) {
    testsupport::FatalErrorRecorder recorder;
    // The 13 cuts off "XYZ"; the second call takes the length from its string view.
    CADFatalError("BoxElementInsXYZ", 13);
    CADFatalError(std::string_view("Allocate"));
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"BoxElementIns", "Allocate"}));
}

TEST(CADLoadString, MissingIdGivesZero) {
    char16_t text[8] = {};
    EXPECT_EQ(CADLoadString(nullptr, 987654, text, 8), 0);
}

} // namespace

} // namespace engine_services_test
