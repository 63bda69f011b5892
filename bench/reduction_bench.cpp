// The reduction side by side with the subtraction loop it replaced and
// with std::gcd on the same values as 32-bit integers, the floor for any
// exact common divisor. A pair is timed only by what can take it: std::gcd
// by whole 32-bit pairs, the loop where its 32-bit truncation is defined.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numeric>

#include "fraction/lowest_terms.h"
#include "subtractive_reference.h"

namespace {

struct pair_case {
    const char* name;
    float num3, dnum3;
    // The loop takes nanoseconds on some pairs and milliseconds on others.
    benchmark::TimeUnit loop_unit;
};

const pair_case pairs[] = {
    {"worst_inside_2^24:16777215/1", 16777215.0f, 1.0f, benchmark::kMillisecond},
    {"typical:6/12", 6.0f, 12.0f, benchmark::kNanosecond},
    {"non_whole:1/0.3f", 1.0f, 0.3f, benchmark::kMillisecond},
    {"huge:3e38/7", 3e38f, 7.0f, benchmark::kMillisecond},
    {"beyond_the_loop:33554436/3", 33554436.0f, 3.0f, benchmark::kMillisecond},
};

bool truncates_to_32_bits(float v) { return std::fabs(v) < 2147483648.0f; }

bool whole_32_bit_pair(const pair_case& pair) {
    return std::trunc(pair.num3) == pair.num3 && std::trunc(pair.dnum3) == pair.dnum3 &&
           truncates_to_32_bits(pair.num3) && truncates_to_32_bits(pair.dnum3);
}

// The loop never finishes some of these pairs; a cap far above the
// longest finishing loop here says so instead of spinning forever.
constexpr std::uint64_t loop_cap = std::uint64_t{1} << 26;

void lowest_terms(benchmark::State& state, pair_case pair) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(pair.num3);
        benchmark::DoNotOptimize(pair.dnum3);
        benchmark::DoNotOptimize(fraction::lowest_terms(pair.num3, pair.dnum3));
    }
}

void subtraction_loop(benchmark::State& state, pair_case pair) {
    reference::loop_result result{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(pair.num3);
        benchmark::DoNotOptimize(pair.dnum3);
        result = reference::subtractive_reduction(pair.num3, pair.dnum3, loop_cap);
        benchmark::DoNotOptimize(result);
    }
    const auto exact = fraction::lowest_terms(pair.num3, pair.dnum3);
    if (!result.finished)
        state.SetLabel("did not end: stopped at 2^26 subtractions");
    else if (result.reduced.num != exact.num || result.reduced.dnum != exact.dnum)
        state.SetLabel("ended, but not in lowest terms");
}

void integer_gcd(benchmark::State& state, pair_case pair) {
    auto x = static_cast<std::int32_t>(pair.num3);
    auto y = static_cast<std::int32_t>(pair.dnum3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(std::gcd(x, y));
    }
}

const int registered = [] {
    for (const auto& pair : pairs) {
        benchmark::RegisterBenchmark((std::string("lowest_terms/") + pair.name).c_str(), lowest_terms, pair);
        if (whole_32_bit_pair(pair))
            benchmark::RegisterBenchmark((std::string("std_gcd/") + pair.name).c_str(), integer_gcd, pair);
        if (truncates_to_32_bits(pair.num3))
            benchmark::RegisterBenchmark((std::string("subtraction_loop/") + pair.name).c_str(),
                                         subtraction_loop, pair)
                ->Unit(pair.loop_unit);
    }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
