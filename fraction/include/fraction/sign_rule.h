#pragma once

namespace fraction {

// A negative denominator hands its sign to the numerator. Negation is
// exact, so the fraction keeps its value: 1/-2.5 is -1/2.5. A strict
// less-than leaves -0 and NaN alone.
inline void move_sign_to_numerator(float& numerator, float& denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
}

}  // namespace fraction
