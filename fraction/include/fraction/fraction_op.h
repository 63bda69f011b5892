#pragma once

namespace fraction {

// A fraction as the user typed it or as the calculation left it: both terms
// are single-precision values, so a numerator or denominator may be non-whole.
struct fraction {
    float num;
    float dnum;
};

// What one program brings to the shared dialogue: its four texts, written
// exactly as they stand, how it combines the two fractions, and the name
// it signs its error messages with.
struct fraction_op {
    const char* heading;
    const char* underline;
    const char* invalid;
    const char* farewell;
    fraction (*pair)(fraction first, fraction second);
    const char* program;
};

}  // namespace fraction
