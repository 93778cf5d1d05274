#pragma once
// The exact conversion: a decimal number of any length turned into the
// nearest single-precision value by big-integer arithmetic. Slow, and always
// right; the fast path falls back to it and the tests hold the fast path
// against it.
#include "numbers/decimal_scan.h"

namespace objmap {

// Converts the number from its digits where they stand: ties to even,
// overflow to infinity of the sign, underflow to zero of the sign. Allocates
// nothing.
float convert_decimal_exact(const decimal_number& number);

}  // namespace objmap
