#pragma once

// What every reduction must satisfy, checked by both fuzz targets. A
// failed check aborts, which libFuzzer reports with the input.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>

#include "fraction/lowest_terms.h"
#include "subtractive_reference.h"

namespace properties {

inline void require(bool holds) {
    if (!holds) std::abort();
}

inline bool same_bits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

inline bool whole(float v) { return std::isfinite(v) && std::trunc(v) == v; }

// For whole, finite, non-negative values: gcd(a, b) == 1, worked out with
// frexp rather than the reduction's own bit reading.
inline bool coprime(float a, float b) {
    const auto odd_and_twos = [](float v, std::uint32_t& odd, int& twos) {
        int exponent;
        const float mantissa = std::frexp(v, &exponent);  // v = mantissa * 2^exponent
        odd = std::uint32_t(std::ldexp(mantissa, 24));
        twos = exponent - 24;
        while (odd % 2 == 0) odd /= 2, ++twos;
    };
    if (a == 0) return b == 1;
    if (b == 0) return a == 1;
    std::uint32_t odd_a, odd_b;
    int twos_a, twos_b;
    odd_and_twos(a, odd_a, twos_a);
    odd_and_twos(b, odd_b, twos_b);
    return std::gcd(odd_a, odd_b) == 1 && (twos_a == 0 || twos_b == 0);
}

// num3/dnum3 reduced to num4/dnum4.
inline void check_reduction(float num3, float dnum3, fraction::fraction reduced) {
    const float num4 = reduced.num, dnum4 = reduced.dnum;
    if (!std::isfinite(num3) || !std::isfinite(dnum3)) {
        require(same_bits(num4, num3) && same_bits(dnum4, dnum3));
        return;
    }
    require(!(dnum4 < 0));  // the sign sits in the numerator

    if (whole(num3) && whole(dnum3) && (num3 != 0 || dnum3 != 0)) {
        require(whole(num4) && whole(dnum4));
        require(coprime(std::fabs(num4), std::fabs(dnum4)));
        // The same value: float products are exact in double.
        require(double(num4) * double(dnum3) == double(num3) * double(dnum4));
    }

    // Where the subtraction loop is exact (whole terms below 2^24), it is
    // the reference to the bit. Long loops are left out to keep runs fast.
    if (whole(num3) && whole(dnum3) && num3 != 0 && dnum3 > 0 && std::fabs(num3) < 16777216.0f &&
        dnum3 < 16777216.0f) {
        const auto loop = reference::subtractive_reduction(num3, dnum3, 1u << 16);
        if (loop.finished) require(same_bits(loop.reduced.num, num4) && same_bits(loop.reduced.dnum, dnum4));
    }
}

}  // namespace properties
