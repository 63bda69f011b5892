// The pairing and the reduction chained as the dialogue chains them: each
// product must be rounded to single precision before the reduction sees
// it, also where the machine computes in a wider format (x87).

#include <gtest/gtest.h>

#include "div/division.h"
#include "fraction/lowest_terms.h"
#include "mul/multiplication.h"

namespace {

// Called with the ops themselves, so that a compiler that sees through
// them may inline the pairing into the reduction, as it could in the
// dialogue: the rounding must not depend on the call staying a call.
fraction::fraction paired_and_reduced(const fraction::fraction_op& op, fraction::fraction first,
                                      fraction::fraction second) {
    const auto three = op.pair(op.pair_context, first, second);
    return fraction::lowest_terms(three.num, three.dnum);
}

// 0x1.44cb62p-1 * 0x1.204f88p-1 is 0x1.6dc9b58f4a1p-2 exactly, rounded up to
// 0x1.6dc9b6p-2; a third of the rounded product is 0x1.e7b79ep-4, while a
// third of the exact one would round to 0x1.e7b79cp-4. The numerator is
// below 1, so the divisor is the whole denominator, 3.
TEST(SinglePrecision, EachProductIsRoundedBeforeTheReduction) {
    const auto product = paired_and_reduced(fraction::multiplication, {0x1.44cb62p-1f, 3},
                                            {0x1.204f88p-1f, 1});
    EXPECT_EQ(product.num, 0x1.e7b79ep-4f);
    EXPECT_EQ(product.dnum, 1);
    const auto quotient = paired_and_reduced(fraction::division, {0x1.44cb62p-1f, 3},
                                             {1, 0x1.204f88p-1f});
    EXPECT_EQ(quotient.num, 0x1.e7b79ep-4f);
    EXPECT_EQ(quotient.dnum, 1);
}

}  // namespace
