/*
 * Supplies the texts and the pairing with which the shared dialogue divides fractions; reduction
 * is left to the dialogue.
 */
#include "div/division.h"

#include "fraction/text.h"

namespace fraction {
namespace {

constexpr auto heading = join("\n VISIT REGULAR ON ", site_address);

constexpr auto farewell = join(
    "\n\n\n                               < THANK YOU FOR USING. >",
    "\n\n     < PROGRAM TO FIND DIVISION OF FRACTION NUMBER, BUILT ON 12-04-2015. >",
    "\n\n                                -----< BY >-----",
    "\n\n         >----------------------> ", site_address, " <--------------------<");

// (a/b) / (c/d) as the cross products (a*d) / (b*c).
fraction divide(void*, fraction first, fraction second) {
    // 1/2 by -3/4 gives 4/-6; lowest_terms() then moves the sign and reduces it to -2/3.
    return {first.num * second.dnum, first.dnum * second.num};
}

}  // namespace

// The joined arrays have static storage, so these pointers hold for the whole run.
const fraction_op division{
    .heading = heading.data(),
    .underline = "\n**********************************",
    .invalid = "\n NOT A VALID FRACTION NUMBER !",
    .farewell = farewell.data(),
    .pair = divide,
    .program = "fraction-division",
};

}  // namespace fraction
