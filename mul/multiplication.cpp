/*
 * Supplies what is particular to multiplication: the texts shown and the function that combines
 * two fractions.
 */
#include "mul/multiplication.h"

#include "fraction/text.h"

namespace fraction {
namespace {

constexpr auto farewell = join(
    "\n\n\n                               < THANK YOU FOR USING. >",
    "\n\n   < PROGRAM TO FIND MULTIPLICATION OF FRACTION NUMBER, BUILT ON 12-04-2015. >",
    "\n\n                                -----< BY >-----",
    "\n\n         >----------------------> ", site_address, " <--------------------<",
    "                             \n");

// The product is not reduced: 2/3 and 3/4 give 6/12. The unnamed pointer is ignored.
fraction multiply(void*, fraction first, fraction second) {
    return {first.num * second.num, first.dnum * second.dnum};
}

}  // namespace

// The header's extern declaration gives this const object external linkage. farewell has static
// storage, so the pointer to its text stays valid.
const fraction_op multiplication{
    .heading = "\n\t\tYOUR WELCOME TO THE MULTIPLICATION OF FRACTION NUMBER.",
    .underline = "\n\t\t******************************************************",
    .invalid = "\n NOT A VALID FRACTION NUMBER !       ",
    .farewell = farewell.data(),
    .pair = multiply,
    .program = "fraction-multiplication",
};

}  // namespace fraction
