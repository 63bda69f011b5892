#include "fraction/lowest_terms.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace fraction {
namespace {

// A positive finite float is exactly odd * 2^exponent with odd < 2^24.
struct dyadic {
    std::uint32_t odd;
    int exponent;
};

// Reads the split straight from the representation, which is exact and
// cheap; v must be finite and non-zero.
dyadic split(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    const int biased = int(bits >> 23 & 0xff);
    std::uint32_t significand = bits & 0x7fffff;
    int exponent = -149;  // subnormals: significand * 2^-149
    if (biased != 0) {
        significand |= 0x800000;
        exponent = biased - 150;
    }
    const int zeros = std::countr_zero(significand);
    return {significand >> zeros, exponent + zeros};
}

// 2^exponent for a normal float's exponent range, built from its bits: a
// call to ldexp here took about a quarter of the whole reduction's time.
float power_of_two(int exponent) { return std::bit_cast<float>(std::uint32_t(exponent + 127) << 23); }

// odd * 2^exponent, for a product known to be a float. Below the normal
// range it takes two exact steps, the second into the subnormals.
float join(std::uint32_t odd, int exponent) {
    const int first = std::max(exponent, -126);
    return float(odd) * power_of_two(first) * power_of_two(exponent - first);
}

// gcd(m1 * 2^e1, m2 * 2^e2) = gcd(m1, m2) * 2^min(e1, e2) for odd m1, m2,
// and gcd(a, 0) = a. Never larger than either non-zero term, so the result
// is a float again.
float exact_gcd(float a, float b) {
    if (a == 0) return b;
    if (b == 0) return a;
    const dyadic x = split(a);
    const dyadic y = split(b);
    return join(std::gcd(x.odd, y.odd), std::min(x.exponent, y.exponent));
}

}  // namespace

fraction lowest_terms(float num3, float dnum3) {
    if (!std::isfinite(num3) || !std::isfinite(dnum3)) return {num3, dnum3};
    if (dnum3 < 0) {
        num3 = -num3;
        dnum3 = -dnum3;
    }
    const float divisor = exact_gcd(std::fabs(std::trunc(num3)), std::fabs(dnum3));
    const float num4 = num3 / divisor;
    const float dnum4 = dnum3 / divisor;
    // A divisor below 1 scales the terms up; where that leaves the range,
    // the fraction is shown as it stands rather than as infinities. A zero
    // divisor (0/0, or 0.5/0) gives what IEEE division gives.
    if (divisor != 0 && (std::isinf(num4) || std::isinf(dnum4))) return {num3, dnum3};
    return {num4, dnum4};
}

}  // namespace fraction
