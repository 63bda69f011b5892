#pragma once

#include "fraction/fraction_op.h"

namespace fraction {

// Brings numerator/denominator to lowest terms.
//
// The common divisor is the exact greatest common divisor of
// |trunc(numerator)| and |denominator|, both read as the binary fractions
// that floats are, so a non-whole denominator such as 0.3f reduces too. A
// negative denominator hands its sign to the numerator first, by the sign
// rule of the dialogue (sign_rule.h). Infinities and NaNs come back
// unchanged, and so does a fraction whose reduced terms would overflow.
fraction lowest_terms(float numerator, float denominator);

}  // namespace fraction
