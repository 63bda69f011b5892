#pragma once

#include "fraction/fraction_op.h"

namespace fraction {

// Brings num3/dnum3 to lowest terms.
//
// The common divisor is the exact greatest common divisor of |trunc(num3)|
// and |dnum3|, both read as the binary fractions that floats are, so a
// non-whole denominator such as 0.3f reduces too. A negative denominator
// hands its sign to the numerator first. Infinities and NaNs come back
// unchanged, and so does a fraction whose reduced terms would overflow.
fraction lowest_terms(float num3, float dnum3);

}  // namespace fraction
