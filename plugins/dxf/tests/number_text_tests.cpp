/*
 * Checks the conversions between numbers and text in both directions: tables of inputs with
 * expected results, then a round trip of pseudo-random doubles through RealToText and TextToReal.
 * The reading tests fix the result for malformed, null and out-of-range text, the writing tests
 * the exact characters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "plugins/dxf/number_text.h"

namespace number_text_tests {

TEST(NumberText, IntegersReadLikeAtoi) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Reading stops at the first character that does not fit, so 12.9 gives 12 and --1 gives 0;
    // values beyond 32 bits clamp to the nearer limit.
    Case cases[] = {{"42", 42},
                    {"  -7x", -7},
                    {"+3", 3},
                    {"", 0},
                    {"abc", 0},
                    {"--1", 0},
                    {"12.9", 12},
                    {"99999999999", 2147483647},
                    {"-99999999999", -2147483647 - 1},
                    {nullptr, 0},
                    {"\t 0", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(dxf::TextToInt(c.text), c.value) << (c.text ? c.text : "(null)");
}

TEST(NumberText, RealsReadLikeAtofInTheCLocale) {
    struct Case {
        const char* text;
        double value;
    };
    Case cases[] = {
        {"1.5", 1.5}, {"  -2.25e2abc", -225.0}, {"+.5", 0.5},   {"1,5", 1.0},  {"x", 0.0}, {"", 0.0},
        {"--1", 0.0}, {"1e-400", 0.0},          {"0x10", 16.0}, {nullptr, 0.0}};
    for (const Case& c : cases)
        EXPECT_EQ(dxf::TextToReal(c.text), c.value) << (c.text ? c.text : "(null)");
    EXPECT_TRUE(std::isinf(dxf::TextToReal("1e999")));
    // NaN is unequal even to itself, so the table's comparison could not check it.
    EXPECT_TRUE(std::isnan(dxf::TextToReal("nan")));
}

TEST(NumberText, RealTextIsShortestAndRightAligned) {
    EXPECT_EQ(dxf::RealToText(0.1), "0.1");
    // The width is a minimum: 0.1 gets three spaces to fill 6, while the seven characters of
    // -1234.5 stay whole at width 3.
    EXPECT_EQ(dxf::RealToText(0.1, 6), "   0.1");
    EXPECT_EQ(dxf::RealToText(-1234.5, 3), "-1234.5");
}

TEST(NumberText, RealTextKeepsTheGeneralFormWithEveryNeededDigit) {
    struct Case {
        double value;
        const char* text;
    };
    Case cases[] = {{0.0005, "0.0005"},
                    {1e-5, "1e-05"},
                    {123000.0, "123000"},
                    {1e20, "1e+20"},
                    {0.0, "0"},
                    {-0.0, "-0"},
                    {123456.78901, "123456.78901"},
                    {0.1 + 0.2, "0.30000000000000004"},
                    {1234567.0, "1234567"},
                    {2.5, "2.5"}};
    for (const Case& c : cases)
        EXPECT_EQ(dxf::RealToText(c.value), c.text);
    // Every double reads back exactly.
    uint64_t bits = 0x9E3779B97F4A7C15ull;
    // The fixed seed makes each run test the same bit patterns.
    for (int i = 0; i < 20000; ++i) {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        // Random bits can also form infinities and NaN, and a NaN would fail the equality below.
        if (!std::isfinite(value)) continue;
        ASSERT_EQ(dxf::TextToReal(dxf::RealToText(value).c_str()), value) << dxf::RealToText(value);
    }
}

} // namespace number_text_tests
