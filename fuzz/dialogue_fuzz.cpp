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
struct recorded_pair {
    const fraction::fraction_op* op = nullptr;
    bool paired = false;
    fraction::fraction combined{};
};

fraction::fraction recording_pair(void* context, fraction::fraction first,
                                  fraction::fraction second) {
    auto& record = *static_cast<recorded_pair*>(context);
    record.paired = true;
    record.combined = record.op->pair(record.op->pair_context, first, second);
    return record.combined;
}

std::string run(const fraction::fraction_op& op, const std::uint8_t* data, std::size_t size,
                recorded_pair& record) {
    record = {&op};
    fraction::fraction_op wrapped = op;
    wrapped.pair = recording_pair;
    wrapped.pair_context = &record;

    // fmemopen refuses an empty buffer, so empty input reads /dev/null.
    std::FILE* in = size ? fmemopen(const_cast<std::uint8_t*>(data), size, "r")
                         : std::fopen("/dev/null", "r");
    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&buffer, &length);
    require(in && out);
    // The dialogue closes its output itself; nothing may go to errors.
    const fraction::console io{in, out, stderr, [](void*, bool) {},
                               [](void*, std::FILE*) { return false; }};
    require(fraction::run_dialogue(wrapped, io) == 0);
    std::fclose(in);
    std::string output(buffer, length);
    std::free(buffer);
    return output;
}

void check(const fraction::fraction_op& op, const std::uint8_t* data, std::size_t size) {
    recorded_pair record;
    const std::string output = run(op, data, size, record);
    const std::string opening = std::string(op.heading) + op.underline + cases::first_prompt;
    require(output.starts_with(opening));
    if (!record.paired) {
        require(output.ends_with(op.invalid));
        return;
    }
    require(output.ends_with(op.farewell));
    const auto [num3, dnum3] = record.combined;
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
