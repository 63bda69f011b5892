#include "fraction/lowest_terms.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "subtractive_reference.h"

namespace {

using fraction::lowest_terms;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Same value to the bit, so that -0 and 0 differ; any NaN matches any NaN.
::testing::AssertionResult same_float(float expected, float actual) {
    if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
    if (std::bit_cast<std::uint32_t>(expected) == std::bit_cast<std::uint32_t>(actual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

struct reduction_case {
    float num3, dnum3, num4, dnum4;
};

void expect_reduces(const reduction_case& c) {
    SCOPED_TRACE(::testing::Message() << c.num3 << "/" << c.dnum3);
    const auto [num4, dnum4] = lowest_terms(c.num3, c.dnum3);
    EXPECT_TRUE(same_float(c.num4, num4));
    EXPECT_TRUE(same_float(c.dnum4, dnum4));
}

TEST(LowestTerms, WorkedValues) {
    const reduction_case cases[] = {
        {6, 12, 1, 2},  {-3, 8, -3, 8},   {8, 9, 8, 9},
        {4, 2, 2, 1},   {1.5f, 1, 1.5f, 1}, {0, 0, nan, nan},
        // 0.3f is 5033165 * 2^-24, so the common divisor is 2^-24.
        {1, 0.3f, 16777216.0f, 5033165.0f},
    };
    for (const auto& c : cases) expect_reduces(c);
}

// Inputs the subtraction loop never finished, or finished wrongly.
TEST(LowestTerms, EndsExactlyWhereTheLoopCouldNot) {
    const reduction_case cases[] = {
        {0, 7, 0, 1},                            // zero numerator
        {-0.0f, 20, -0.0f, 1},                   // keeps the zero's sign
        {0.25f, 3, 0.25f / 3, 1},                // numerator below 1
        {4, -2, -2, 1},                          // sign moves to the numerator
        {-1, 2.5f, -2, 5},                       // 1/-2.5 after the sign rule
        {1, -0.5f, -2, 1},
        {33554436, 3, 11184812, 1},              // beyond 2^24
        {1073741952, 1, 1073741952, 1},          // 2^30 + 128
        {3e38f, 3e38f, 1, 1},
        {4, 0, 1, 0},                            // gcd(a, 0) = a
        {4, -0.0f, 1, -0.0f},                    // -0 is not negative
        {0.5f, 0, inf, nan},                     // zero divisor: IEEE division
    };
    for (const auto& c : cases) expect_reduces(c);
}

TEST(LowestTerms, LeavesWhatCannotBeReduced) {
    const float denormal = std::numeric_limits<float>::denorm_min();
    const reduction_case cases[] = {
        {inf, 2, inf, 2},
        {-inf, -2, -inf, -2},  // not even the sign moves
        {nan, 4, nan, 4},
        {6, nan, 6, nan},
        {8, inf, 8, inf},
        // A subnormal divisor that does fit: 6 * 2^-149.
        {3 * denormal, 6 * denormal, 0.5f, 1},
        // The last power of two below the normal range, 2^-127, as divisor.
        {0, 0x1p-127f, 0, 1},
        {0.5f, 0x1p-127f, 0x1p126f, 1},
        // The divisor 2^-149 would scale 3e38 past the largest float.
        {3e38f, denormal, 3e38f, denormal},
        {3e38f, -denormal, -3e38f, denormal},
    };
    for (const auto& c : cases) expect_reduces(c);
}

// Wherever the subtraction loop ends with every difference exact, the
// reduction must give its result to the bit.
void expect_agrees_with_loop(float num3, float dnum3) {
    const auto loop = reference::subtractive_reduction(num3, dnum3, std::uint64_t{1} << 25);
    ASSERT_TRUE(loop.finished) << num3 << "/" << dnum3;
    const auto [num4, dnum4] = lowest_terms(num3, dnum3);
    ASSERT_TRUE(same_float(loop.reduced.num, num4)) << num3 << "/" << dnum3;
    ASSERT_TRUE(same_float(loop.reduced.dnum, dnum4)) << num3 << "/" << dnum3;
}

TEST(LowestTerms, AgreesWithTheSubtractionLoopWhereItIsExact) {
    std::mt19937 random(20150412);
    const auto below = [&](std::uint32_t limit) {
        return std::uniform_int_distribution<std::uint32_t>(1, limit - 1)(random);
    };
    constexpr std::uint32_t whole_limit = 1u << 24;

    expect_agrees_with_loop(16777215, 1);  // the longest loop inside the limit
    expect_agrees_with_loop(1, 0.3f);
    for (int i = 0; i < 3000; ++i) {
        // Whole terms, with common factors made likely.
        const std::uint32_t factor = below(1u << (i % 12 + 1));
        const std::uint32_t x = below(whole_limit / factor) * factor;
        const std::uint32_t y = below(whole_limit / factor) * factor;
        expect_agrees_with_loop(float(x), float(y));
        // A negative, non-whole numerator: only its truncation counts.
        expect_agrees_with_loop(-(float(x % 4096 + 1) + 0.75f), float(y));
        // A denominator in steps of 2^-scale, with the numerator small enough
        // that every difference is a whole number of such steps below 2^24.
        const int scale = i % 20 + 1;
        const float fine_y = std::ldexp(float(below(whole_limit)), -scale);
        const float small_x = float(below(whole_limit >> scale) + 1);
        expect_agrees_with_loop(small_x, fine_y);
    }
}

}  // namespace
