#include "fraction/lowest_terms.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "fraction/sign_rule.h"

namespace fraction {
namespace {

// A float's representation as an integer, and back. Copied rather than
// std::bit_cast, which not every C++ library the programs are built with
// has; compilers make the same single move of it.
std::uint32_t bits_of(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

float float_of(std::uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A finite float's magnitude is exactly odd * 2^exponent, with odd < 2^24
// (odd is 0 for zero): every float is such a binary fraction.
struct dyadic {
    std::uint32_t odd;
    int exponent;
};

// A finite float's magnitude as its representation holds it:
// significand * 2^exponent. Read from the bits: exact, cheap, and with no
// conversion that could be out of range.
struct unpacked {
    std::uint32_t significand;
    int exponent;
};

unpacked unpack(float v) {
    const auto bits = bits_of(v);
    const int biased = int(bits >> 23 & 0xff);
    const std::uint32_t fraction_bits = bits & 0x7fffff;
    if (biased == 0) return {fraction_bits, -149};  // subnormal: fraction_bits * 2^-149
    return {fraction_bits | 0x800000, biased - 150};
}

// The factors of two of the significand moved into the exponent.
dyadic with_odd_part(unpacked u) {
    if (u.significand == 0) return {0, 0};
    const int zeros = std::countr_zero(u.significand);
    return {u.significand >> zeros, u.exponent + zeros};
}

// |v|, exactly. v must be finite.
dyadic magnitude(float v) { return with_odd_part(unpack(v)); }

// |trunc(v)|: the bits worth less than 1 dropped. v must be finite.
dyadic whole_part_magnitude(float v) {
    unpacked u = unpack(v);
    if (u.exponent < 0) {
        u.significand = u.exponent > -24 ? u.significand >> -u.exponent : 0;
        u.exponent = 0;
    }
    return with_odd_part(u);
}

// Binary gcd of two odd numbers: their difference is even, and none of its
// factors of two is common to both.
std::uint32_t odd_gcd(std::uint32_t a, std::uint32_t b) {
    while (a != b) {
        if (a > b) std::swap(a, b);
        b -= a;
        b >>= std::countr_zero(b);
    }
    return a;
}

// gcd(m1 * 2^e1, m2 * 2^e2) = gcd(m1, m2) * 2^min(e1, e2), and
// gcd(a, 0) = a. It divides a non-zero term exactly, so it is a float too.
dyadic exact_gcd(dyadic a, dyadic b) {
    if (a.odd == 0) return b;
    if (b.odd == 0) return a;
    return {odd_gcd(a.odd, b.odd), std::min(a.exponent, b.exponent)};
}

float power_of_two(int exponent) {  // for a normal float's exponent range
    return float_of(std::uint32_t(exponent + 127) << 23);
}

// odd converts exactly (odd < 2^24); a normal result then only needs the
// exponent added to its bits, the common case and the cheap one. A
// subnormal one, or zero, takes two exact multiplications.
float to_float(dyadic d) {
    const auto odd_bits = bits_of(float(d.odd));
    if (d.odd != 0 && int(odd_bits >> 23) + d.exponent > 0)
        return float_of(odd_bits + (std::uint32_t(d.exponent) << 23));
    return float(d.odd) * power_of_two(-126) * power_of_two(d.exponent + 126);
}

// An infinity or NaN has every exponent bit set.
bool finite(float v) { return (bits_of(v) & 0x7f800000) != 0x7f800000; }

}  // namespace

fraction lowest_terms(float numerator, float denominator) {
    if (!finite(numerator) || !finite(denominator)) return {numerator, denominator};
    move_sign_to_numerator(numerator, denominator);
    const dyadic common = exact_gcd(whole_part_magnitude(numerator), magnitude(denominator));
    const float divisor = to_float(common);
    const float num4 = numerator / divisor;
    const float dnum4 = denominator / divisor;
    // Only a divisor with a fractional part scales the terms up; where that
    // leaves the range, the fraction is shown as it stands rather than as
    // infinities. A zero divisor (0/0, or 0.5/0) gives what IEEE division
    // gives.
    if (common.exponent < 0 && (std::isinf(num4) || std::isinf(dnum4))) return {numerator, denominator};
    return {num4, dnum4};
}

}  // namespace fraction
