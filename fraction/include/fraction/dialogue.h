#pragma once

#include <cstdio>

#include "fraction/fraction_op.h"

namespace fraction {

// Where a dialogue talks: by default the process's standard streams and
// console, in tests any streams and stand-ins for the console.
struct console {
    std::FILE* in;
    std::FILE* out;
    std::FILE* err;
    // Called only when out is a terminal; told whether out's last line is
    // still open, which it then ends.
    void (*wait_for_key)(void* context, bool last_line_open);
    bool (*is_terminal)(void* context, std::FILE* stream);
    // Given to both as it is, as fopencookie gives its cookie: whatever a
    // stand-in needs, so that it needs no global.
    void* context = nullptr;
};

// One whole calculation: heading, two prompted fractions, the zero test,
// the combination and its reduction, the result line, the farewell and,
// when out is a terminal, the final key wait.
//
// The dialogue owns the end of out: it closes it, so that output which
// never reached its file is seen. A failed write to out, or a failed read
// (not the end) of in, is reported on err as "program: write error: why"
// or "program: read error: why" before the key wait, and makes the status
// 1; otherwise it is 0, a rejected fraction included. When out and err are
// both terminals, such a message starts a line of its own.
int run_dialogue(const fraction_op& op, const console& io);
int run_dialogue(const fraction_op& op);

}  // namespace fraction
