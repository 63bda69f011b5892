// Arbitrary bytes as standard input to the whole dialogue of both
// programs, in-process, with a stand-in for the key wait.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogue_cases.h"
#include "div/division.h"
#include "fraction/dialogue.h"
#include "mul/multiplication.h"
#include "reduction_properties.h"

namespace {

using properties::require;

// The pairing of the op under test, wrapped so that the exact combined
// terms are known; the result line only shows six digits.
const fraction::fraction_op* op_under_test = nullptr;
bool paired = false;
fraction::fraction combined{};

fraction::fraction recording_pair(fraction::fraction first, fraction::fraction second) {
    paired = true;
    combined = op_under_test->pair(first, second);
    return combined;
}

std::string run(const fraction::fraction_op& op, const std::uint8_t* data, std::size_t size) {
    fraction::fraction_op wrapped = op;
    wrapped.pair = recording_pair;
    op_under_test = &op;
    paired = false;

    // fmemopen refuses an empty buffer, so empty input reads /dev/null.
    std::FILE* in = size ? fmemopen(const_cast<std::uint8_t*>(data), size, "r")
                         : std::fopen("/dev/null", "r");
    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&buffer, &length);
    require(in && out);
    // The dialogue closes its output itself; nothing may go to errors.
    require(fraction::run_dialogue(wrapped, {in, out, stderr, [](bool) {}, [](std::FILE*) { return false; }}) == 0);
    std::fclose(in);
    std::string output(buffer, length);
    std::free(buffer);
    return output;
}

void check(const fraction::fraction_op& op, const std::uint8_t* data, std::size_t size) {
    const std::string output = run(op, data, size);
    const std::string opening = std::string(op.heading) + op.underline + cases::first_prompt;
    require(output.starts_with(opening));
    if (!paired) {
        require(output.ends_with(op.invalid));
        return;
    }
    require(output.ends_with(op.farewell));
    const auto [num3, dnum3] = combined;
    const fraction::fraction reduced = fraction::lowest_terms(num3, dnum3);
    properties::check_reduction(num3, dnum3, reduced);

    // The line shows what was combined and what the reduction made of it,
    // a NaN as "nan" whatever its sign.
    const auto shown = [](float v) { return std::isnan(v) ? std::fabs(double(v)) : double(v); };
    char tail[256];
    std::snprintf(tail, sizeof tail, "\t\t=%g/%g\t\t=%g/%g", shown(num3), shown(dnum3),
                  shown(reduced.num), shown(reduced.dnum));
    require(output.ends_with(std::string(tail) + op.farewell));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(fraction::multiplication, data, size);
    check(fraction::division, data, size);
    return 0;
}
