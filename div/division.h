#pragma once

#include "fraction/fraction_op.h"

namespace fraction {

// The division program's op: its texts and its cross-product pairing.
extern const fraction_op division;

}  // namespace fraction
