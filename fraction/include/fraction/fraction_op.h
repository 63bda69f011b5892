#pragma once

namespace fraction {

// A fraction as the user typed it or as the calculation left it: both terms
// are single-precision values, so a numerator or denominator may be non-whole.
struct fraction {
    float num;
    float dnum;
};

// A program's op: what it brings to the shared dialogue, its four texts,
// written exactly as they stand, how it pairs the terms of the two
// fractions, and the name it signs its error messages with. Four fields
// are texts of one type, so each op names its fields where it fills them
// (.heading = ...): two texts swapped by mistake then read as swapped.
struct fraction_op {
    const char* heading;
    const char* underline;
    const char* invalid;
    const char* farewell;
    fraction (*pair)(void* context, fraction first, fraction second);
    const char* program;
    // Given to pair as it is: whatever a wrapped pairing (a test's, say)
    // needs, so that it needs no global.
    void* pair_context = nullptr;
};

}  // namespace fraction
