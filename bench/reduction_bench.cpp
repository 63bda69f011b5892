// The reduction side by side with the subtraction loop it replaced and
// with std::gcd on the same values as 32-bit integers, the floor for any
// exact common divisor.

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
};

const pair_case pairs[] = {
    {"worst_inside_2^24:16777215/1", 16777215.0f, 1.0f},
    {"typical:6/12", 6.0f, 12.0f},
    {"non_whole:1/0.3f", 1.0f, 0.3f},
    {"huge:3e38/7", 3e38f, 7.0f},
    {"beyond_the_loop:33554436/3", 33554436.0f, 3.0f},
};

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
    if (!(std::fabs(pair.num3) < 2147483648.0f)) {
        state.SkipWithError("numerator outside the 32-bit truncation: the loop cannot start");
        return;
    }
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
    const bool whole = std::trunc(pair.num3) == pair.num3 && std::trunc(pair.dnum3) == pair.dnum3;
    if (!whole || !(std::fabs(pair.num3) < 2147483648.0f) || !(std::fabs(pair.dnum3) < 2147483648.0f)) {
        state.SkipWithError("not two 32-bit integers");
        return;
    }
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
        benchmark::RegisterBenchmark((std::string("std_gcd/") + pair.name).c_str(), integer_gcd, pair);
        benchmark::RegisterBenchmark((std::string("subtraction_loop/") + pair.name).c_str(), subtraction_loop, pair)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
