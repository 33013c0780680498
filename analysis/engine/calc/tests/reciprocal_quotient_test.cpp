#include "analysis/engine/calc/reciprocal_quotient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace reciprocal_quotient_test {

namespace {

__extension__ typedef unsigned __int128 Wide;

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A value with the given significand (1 to 2) and power of two.
double Scaled(double significand, int32_t power) {
    return std::ldexp(significand, power);
}

TEST(ReciprocalQuotient, RangeHoldsNormalValuesFarFromTheLimitsOnly) {
    const double inside[] = {0x1p-400, -0x1p-400, 0x1p+400, -0x1p+400, 1.0, -0.0035, 1e-30, 1e30};
    for (double v : inside)
        EXPECT_TRUE(InReciprocalQuotientRange(v)) << v;
    const double outside[] = {0.0,
                              -0.0,
                              std::nextafter(0x1p-400, 0.0),
                              std::nextafter(0x1p+400, 1e300),
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (double v : outside)
        EXPECT_FALSE(InReciprocalQuotientRange(v)) << v;
}

#if defined(__x86_64__) && defined(__GNUC__)

// Every dividend of the list over d through the reciprocal, eight at a time; the count of those
// whose bits differ from the division's, the first of them reported.
__attribute__((target("avx512f"))) int32_t Mismatches(const std::vector<double>& dividends, double d) {
    const __m512d divisor = _mm512_set1_pd(d), y = _mm512_set1_pd(1.0 / d);
    int32_t wrong = 0;
    for (size_t i = 0; i + 8 <= dividends.size(); i += 8) {
        double q[8];
        _mm512_storeu_pd(q, ReciprocalQuotient(_mm512_loadu_pd(&dividends[i]), divisor, y));
        for (size_t k = 0; k < 8; ++k) {
            const double a = dividends[i + k];
            if (SameBits(q[k], a / d)) continue;
            if (wrong++ == 0) ADD_FAILURE() << std::hexfloat << a << " / " << d << " gave " << q[k];
        }
    }
    return wrong;
}

class ReciprocalQuotientLanes : public testing::Test {
  protected:
    void SetUp() override {
        if (!__builtin_cpu_supports("avx512f")) GTEST_SKIP() << "no eight-lane vectors on this processor";
    }
    // Pads the list to whole groups of eight with its first value.
    static std::vector<double> Groups(std::vector<double> values) {
        while (values.size() % 8 != 0)
            values.push_back(values.front());
        return values;
    }
};

// The divisors of the sweep: the peak strains of concrete from cold to hot (-0.0025 to about
// -0.025) and the spans of the falling branch, with random dividends of both signs over the
// strains a plane can give, from the largest down to ones far below a plane's step.
TEST_F(ReciprocalQuotientLanes, SweepStrainsGiveTheDivisionsBits) {
    std::mt19937_64 random(45);
    std::uniform_real_distribution<double> peak(-0.03, -0.0015), span(-0.04, -0.001), unit(-1.0, 1.0);
    std::uniform_int_distribution<int32_t> power(-60, 0);
    for (int32_t k = 0; k < 400; ++k) {
        const double d = k % 2 == 0 ? peak(random) : span(random);
        std::vector<double> dividends;
        for (int32_t i = 0; i < 4000; ++i) {
            const double strain = unit(random) * 0.05;
            dividends.push_back(i % 4 == 3 ? std::ldexp(strain, power(random)) : strain);
        }
        ASSERT_EQ(Mismatches(Groups(dividends), d), 0) << "divisor " << d;
        ASSERT_EQ(Mismatches(Groups(dividends), -d), 0) << "divisor " << -d;
    }
}

// Exact quotients, the dividend equal to the divisor, quotients at and next to powers of two, and
// the ends of the range.
TEST_F(ReciprocalQuotientLanes, ExactQuotientsAndPowersOfTwoGiveTheDivisionsBits) {
    for (double d : {-0.0025, -0.0035, -0.0175, -0.02, 0.001, 3.0, 0x1p-400, -0x1p+400}) {
        std::vector<double> dividends;
        for (int32_t k = -64; k <= 64; ++k) {
            dividends.push_back(d * k);
            dividends.push_back(std::ldexp(d, k));
            dividends.push_back(std::nextafter(std::ldexp(d, k % 8), 0.0));
            dividends.push_back(std::nextafter(std::ldexp(d, k % 8), 1e300));
            dividends.push_back(std::ldexp(1.0, k));
            dividends.push_back(-std::nextafter(std::ldexp(1.0, k), 0.0));
        }
        for (double a : {0x1p-400, -0x1p-400, 0x1p+400, 0x1.fffffffffffffp+399, d})
            dividends.push_back(a);
        std::vector<double> inRange;
        for (double a : dividends)
            if (InReciprocalQuotientRange(a) && std::isfinite(a / d) && InReciprocalQuotientRange(a / d))
                inRange.push_back(a);
        EXPECT_EQ(Mismatches(Groups(inRange), d), 0) << "divisor " << d;
    }
}

// Where a rounded product a · (1/d) can fall two steps from a / d: the dividend's significand
// next to 2, the divisor's between it and 2 (the pairs the argument for the single correction
// leaves to be checked), and the significands next to 1.
TEST_F(ReciprocalQuotientLanes, SignificandsNextToOneAndTwoGiveTheDivisionsBits) {
    const double step = 0x1p-52;
    for (int32_t j = 0; j < 64; ++j) {
        for (int32_t power : {-9, 0, 7}) {
            std::vector<double> dividends;
            for (int32_t k = 0; k < 64; ++k) {
                dividends.push_back(Scaled(2.0 - (k + 1) * step, power));
                dividends.push_back(-Scaled(1.0 + k * step, power + 1));
            }
            for (double d : {2.0 - (j + 1) * step, 1.0 + j * step, -(2.0 - (j + 1) * step)})
                EXPECT_EQ(Mismatches(Groups(dividends), Scaled(d, -8)), 0) << "divisor " << d;
        }
    }
}

// Quotients a hair from the midway point between two doubles, where a correction that errs the
// least rounds the wrong way: a = (K · d + 1) / 2^54 or (K · d - 1) / 2^54 for an odd
// significand d and K = ∓1 / d modulo 2^54.
TEST_F(ReciprocalQuotientLanes, QuotientsNextToAMidwayPointGiveTheDivisionsBits) {
    std::mt19937_64 random(7);
    const uint64_t below54 = (uint64_t(1) << 54) - 1;
    int32_t checked = 0;
    while (checked < 20000) {
        const uint64_t D = (random() & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52) | 1;
        uint64_t inverse = 1; // 1 / D modulo 2^64, by Newton's steps
        for (int32_t step = 0; step < 6; ++step)
            inverse *= 2 - D * inverse;
        const int32_t sign = random() % 2 == 0 ? 1 : -1;
        const uint64_t K = (sign > 0 ? inverse : 0 - inverse) & below54;
        if (K < (uint64_t(1) << 53)) continue;
        const Wide product = static_cast<Wide>(K) * D;
        const Wide shifted = sign > 0 ? product - 1 : product + 1;
        const uint64_t A = static_cast<uint64_t>(shifted >> 54);
        if (A < (uint64_t(1) << 52) || A >= D) continue;
        const double a = std::ldexp(double(A), -52), d = std::ldexp(double(D), -52);
        ++checked;
        const std::vector<double> dividends(8, a);
        ASSERT_EQ(Mismatches(dividends, d), 0);
        ASSERT_EQ(Mismatches(std::vector<double>(8, -std::ldexp(a, -10)), std::ldexp(d, 3)), 0);
    }
}

#endif

} // namespace

} // namespace reciprocal_quotient_test
