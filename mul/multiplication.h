#pragma once

#include "fraction/fraction_op.h"

namespace fraction {

// The multiplication program's op: its texts and its straight-across pairing.
extern const fraction_op multiplication;

}  // namespace fraction
