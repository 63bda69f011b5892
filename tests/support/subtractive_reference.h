#pragma once

// The reduction as first written: Euclid's algorithm by repeated subtraction
// on single-precision values. It is exact, and ends, only while every
// difference is exact (for example whole values below 2^24), and it can take
// millions of steps, so it lives here as a reference for tests and
// benchmarks, never in the programs.

#include <cstdint>
#include <cstdlib>

#include "fraction/fraction_op.h"

namespace reference {

struct loop_result {
    fraction::fraction reduced;
    bool finished;  // false: stopped at the step limit, reduced is unset
};

// Only for |num3| < 2^31, where the truncation to a 32-bit integer is defined.
inline loop_result subtractive_reduction(float num3, float dnum3, std::uint64_t step_limit) {
    float X = static_cast<float>(std::abs(static_cast<std::int32_t>(num3)));
    float Y = dnum3;
    for (std::uint64_t steps = 0; X != Y; ++steps) {
        if (steps == step_limit) return {{0, 0}, false};
        if (X > Y)
            X = X - Y;
        else
            Y = Y - X;
    }
    return {{num3 / X, dnum3 / Y}, true};
}

}  // namespace reference
