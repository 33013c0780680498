#include <gtest/gtest.h>

#include <cmath>

#include "plugins/dxf/number_text.h"

TEST(NumberText, IntegersReadLikeAtoi) {
    struct Case {
        const char* text;
        int32_t value;
    };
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
    EXPECT_TRUE(std::isnan(dxf::TextToReal("nan")));
}

TEST(NumberText, RealTextIsShortestAndRightAligned) {
    EXPECT_EQ(dxf::RealToText(0.1), "0.1");
    EXPECT_EQ(dxf::RealToText(0.1, 6), "   0.1");
    EXPECT_EQ(dxf::RealToText(-1234.5, 3), "-1234.5");
}
