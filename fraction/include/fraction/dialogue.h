#pragma once

#include <cstdio>

#include "fraction/fraction_op.h"

namespace fraction {

// Where a dialogue talks: by default the process's standard streams and
// console, in tests any pair of streams and a stand-in key wait.
struct console {
    std::FILE* in;
    std::FILE* out;
    void (*wait_for_key)();
};

// One whole calculation: heading, two prompted fractions, the zero test,
// the combination and its reduction, the result line, the farewell and the
// final key wait. Returns the process's exit status, which is always 0.
int run_dialogue(const fraction_op& op, const console& io);
int run_dialogue(const fraction_op& op);

}  // namespace fraction
